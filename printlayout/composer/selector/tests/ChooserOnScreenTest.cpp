// The chooser on a real display with its tiles drawn, grabbed as a screenshot.

#include "printlayout/composer/selector/ItemSelectorDlg.h"
#include "printlayout/composer/selector/tests/SelectorFixture.h"

#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

namespace {

using selectortest::PlugIns;
using selectortest::PumpUntil;

TEST(ChooserOnScreen, TilesAreDrawn)
{
    testsupport::RunOnScreenCase({.filter = "ChooserOnScreenRun.DISABLED_Tiles",
                                  .width = 1024,
                                  .height = 768,
                                  .ignoreLeaks = true,
                                  .inspect = [](const QImage& image) {
                                      // Coloured tiles besides the dialog's greys.
                                      EXPECT_GT(uitest::DistinctColours(image, image.rect(), 2), 12u);
                                  }});
}

TEST(ChooserOnScreenRun, DISABLED_Tiles)
{
    PlugIns();
    testsupport::TempDir folder("lumvex-chooser-screen");
    const std::string root = folder.path() + "/Pictures";
    std::filesystem::create_directories(root + "/Trips");
    const QRgb colours[] = {0xffc03020, 0xff20a040, 0xff2050c0, 0xffe0c020, 0xff9030b0, 0xff30b0b0};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(
            selectortest::WritePicture(root + "/photo" + std::to_string(i) + ".png", 200 + 40 * i, 150, colours[i]));
    CItemSelectorDlg dialog(PlugIns(), nullptr);
    dialog.SetFolder(root);
    dialog.InitDialog();
    dialog.show();
    CAddFileView* files = dialog.FilePane();
    ASSERT_TRUE(PumpUntil([&] {
        if (!dialog.windowHandle() || !dialog.windowHandle()->isExposed())
            return false;
        for (int i = 0; i < 6; ++i) {
            ThumbnailAnswer* entry = nullptr;
            if (!files->Cache().Lookup(root + "/photo" + std::to_string(i) + ".png", &entry) || !entry)
                return false;
        }
        return true;
    }));
    files->viewport()->repaint();
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot);
    QImage image;
    PumpUntil([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return uitest::DistinctColours(image, image.rect(), 2) > 12;
    });
    ASSERT_TRUE(image.save(QString::fromUtf8(shot)));
    dialog.reject();
}

} // namespace
