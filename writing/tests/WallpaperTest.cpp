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
#include <fstream>
#include <memory>

#include <sys/stat.h>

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

TEST_F(Wallpaper, XfceGetsThePictureAndStyleOfEveryMonitorAndWorkspace)
{
    ASSERT_TRUE(Start({kQorStd}));
    // A desktop without the GNOME schema or Plasma, whose Xfce settings service answers.
    testsupport::TempDir bin;
    const std::string log = bin.file("calls.log");
    const auto script = [&](const char* name, const std::string& body) {
        std::ofstream(bin.file(name)) << "#!/bin/sh\n" << body;
        ASSERT_EQ(chmod(bin.file(name).c_str(), 0755), 0);
    };
    script("gsettings", "exit 1\n");
    script("plasma-apply-wallpaperimage", "exit 1\n");
    script("xfconf-query", "printf '%s|' \"$@\" >> '" + log + "'; echo >> '" + log +
                               "'\n"
                               "[ \"$3\" = -l ] && printf '/backdrop/screen0/monitorA/workspace0/last-image\\n"
                               "/backdrop/screen0/monitorA/workspace0/color-style\\n"
                               "/backdrop/screen0/monitorB/workspace1/last-image\\n'\nexit 0\n");
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    const std::string picture = dir_.file("sea.png");
    MustRun({"convert", "-size", "6x4", "xc:blue", picture});
    const int set = SetDesktopWallpaper(*manager_, nullptr, picture.c_str(), kWallpaperTile, 1.0, nullptr);
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(set, 1);
    const std::string bitmap = WallpaperBitmapPath();
    const std::string prefix = "-c|xfce4-desktop|-p|/backdrop/screen0/monitor";
    EXPECT_EQ(ReadBytes(log), "-c|xfce4-desktop|-l|\n" + prefix + "A/workspace0/last-image|-s|" + bitmap + "|\n" + prefix +
                                  "A/workspace0/image-style|-n|-t|int|-s|2|\n" + prefix + "B/workspace1/last-image|-s|" +
                                  bitmap + "|\n" + prefix + "B/workspace1/image-style|-n|-t|int|-s|2|\n");
}
