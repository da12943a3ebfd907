// The desktop wallpaper under a private GSettings key file: set, set again, restore.
#include "WriterTestSupport.h"
#include "core/RegKey.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/files/Paths.h"
#include "writing/Wallpaper.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace writertest;

class Wallpaper : public WriterTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        SetMessageBoxHook([this](QMessageBox& box) {
            shown_ = box.text().toStdString();
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        unsetenv("GSETTINGS_BACKEND");
    }
    static std::string Desktop(const char* key)
    {
        return MustRun({"gsettings", "get", "org.gnome.desktop.background", key});
    }
    static std::string Stored(const char* name)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Control Panel\\desktop");
        std::unique_ptr<char[]> text(key.ReadString(name));
        return text ? text.get() : "(none)";
    }
    std::string shown_;
};

}  // namespace

TEST_F(Wallpaper, SetSetAgainAndRestore)
{
    ASSERT_TRUE(Start({kQorStd}));
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Control Panel\\desktop");
        key.WriteString("Wallpaper", "/old/sea.png");
        key.WriteString("TileWallpaper", "0");
        key.WriteString("WallpaperStyle", "6");
    }
    const std::string picture = dir_.file("wide picture.png");
    MustRun({"convert", "-size", "60x40", "-seed", "4", "plasma:", "-depth", "8", picture});
    const std::string bitmap = WallpaperBitmapPath();

    ASSERT_EQ(SetDesktopWallpaper(*manager_, nullptr, picture.c_str(), 0, 1.0, nullptr), 1);
    EXPECT_EQ(MustRun({"identify", "-format", "%m %wx%h", bitmap}), "BMP3 60x40");
    EXPECT_EQ(Stored("Wallpaper"), bitmap);
    EXPECT_EQ(Stored("PrevWallpaper"), "/old/sea.png");
    EXPECT_EQ(Stored("PrevWallpaperStyle"), "6");
    EXPECT_EQ(Desktop("picture-uri"),
              "'" + QUrl::fromLocalFile(QString::fromStdString(bitmap)).toString(QUrl::FullyEncoded).toStdString() + "'\n");
    EXPECT_EQ(Desktop("picture-options"), "'centered'\n");

    // Again, tiled and turned right: the first previous wallpaper stays.
    ASSERT_EQ(SetDesktopWallpaper(*manager_, nullptr, picture.c_str(), kWallpaperTile | kWallpaperRotateRight, 1.0,
                                  nullptr),
              1);
    EXPECT_EQ(MustRun({"identify", "-format", "%wx%h", bitmap}), "40x60");
    EXPECT_EQ(Stored("TileWallpaper"), "1");
    EXPECT_EQ(Stored("PrevWallpaper"), "/old/sea.png");
    EXPECT_EQ(Desktop("picture-options"), "'wallpaper'\n");
    MustRun({"convert", picture, "-rotate", "90", dir_.file("turned.ppm")});
    EXPECT_EQ(DifferentPixels(bitmap, dir_.file("turned.ppm")), 0);

    // Fitted to the screen: both sides by the smaller factor.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    ASSERT_EQ(SetDesktopWallpaper(*manager_, nullptr, picture.c_str(), kWallpaperFit, 1.0, nullptr), 1);
    const double factor = std::min(screen.width() / 60.0, screen.height() / 40.0);
    EXPECT_EQ(MustRun({"identify", "-format", "%wx%h", bitmap}),
              std::to_string(int(std::floor(60 * factor + 0.5))) + "x" + std::to_string(int(std::floor(40 * factor + 0.5))));

    // Restored: the previous values come back.
    ASSERT_EQ(SetDesktopWallpaper(*manager_, nullptr, nullptr, 0, 1.0, nullptr), 1);
    EXPECT_EQ(Stored("Wallpaper"), "/old/sea.png");
    EXPECT_EQ(Stored("WallpaperStyle"), "6");
    EXPECT_EQ(Desktop("picture-uri"), "'file:///old/sea.png'\n");
    EXPECT_EQ(Desktop("picture-options"), "'scaled'\n");

    // A picture that cannot be read changes nothing and says why.
    const std::string before = ReadBytes(bitmap);
    EXPECT_EQ(SetDesktopWallpaper(*manager_, nullptr, dir_.file("missing.png").c_str(), 0, 1.0, nullptr), 0);
    EXPECT_EQ(Stored("Wallpaper"), "/old/sea.png");
    EXPECT_EQ(ReadBytes(bitmap), before);
    EXPECT_EQ(NamesStartingWith(files::ParentPath(bitmap), "Qor Wallpaper.bmp.tmp"), std::vector<std::string>{});
}
