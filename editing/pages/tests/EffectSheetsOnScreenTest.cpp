// The effects browser with its icons and the artistic sheet with its twelve tabs on a real X
// server, grabbed from the screen. Skipped with a message where Xvfb is missing.

#include "editing/pages/EffectSheets.h"
#include "editing/pages/EffectsBrowserDlg.h"
#include "editing/panel/FilterCatalogue.h"
#include "editing/testing/RecordingFilterCB.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace effect_sheets_on_screen_test {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr QPoint kWindowAt(40, 40);
constexpr QSize kWindowSize(360, 420);

class CatalogueHost : public RecordingFilterCB {
public:
    CatalogueHost() { catalogue.Build(); }
    FilterCatalogue* GetFilterCatalogue() override { return &catalogue; }
    int IsPhotoEditorInstalled() override { return 1; }
    FilterCatalogue catalogue;
};

void ExpectDrawn(const QImage& shot)
{
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), 30u);
}

TEST(EffectSheetsOnScreen, TheEffectsBrowserShowsItsIcons)
{
    testsupport::RunOnScreenCase({.filter = "EffectSheetsOnScreenRun.DISABLED_Browser",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = ExpectDrawn});
}

TEST(EffectSheetsOnScreen, TheArtisticSheetShowsItsTabs)
{
    testsupport::RunOnScreenCase({.filter = "EffectSheetsOnScreenRun.DISABLED_Artistic",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = ExpectDrawn});
}

class EffectSheetsOnScreenRun : public ::testing::Test {
protected:
    // Shows the sheet in a window and saves the screen.
    void ShowAndGrab(CTabFilterSheet& sheet)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by EffectSheetsOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        window.setWindowTitle(QString::fromUtf8("效果"));
        window.resize(kWindowSize);
        window.move(kWindowAt);
        FilterInfo info{};
        ASSERT_TRUE(sheet.Attach(&info, &host));
        host.sheet = &sheet;
        QWidget* created = nullptr;
        ASSERT_TRUE(sheet.CreateSheet(&window, &created));
        sheet.setGeometry(QRect(QPoint(0, 0), kWindowSize));
        window.show();
        ASSERT_TRUE(
            uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        uitest::RunUntilDrawn();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    }

    bool application_ = (uitest::TestApplication(), true);
    bool registry_ = (RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork"), true);
    CatalogueHost host;
    QWidget window;
};

TEST_F(EffectSheetsOnScreenRun, DISABLED_Browser)
{
    CEffectsBrowserDlgParent sheet(PF_RGB24, &host);
    ShowAndGrab(sheet);
    EXPECT_EQ(sheet.BrowserPage().EffectList()->count(), 28);
}

TEST_F(EffectSheetsOnScreenRun, DISABLED_Artistic)
{
    CArtisticDlg sheet(PF_RGB24, &host);
    sheet.SelectPage(0);
    ShowAndGrab(sheet);
    EXPECT_EQ(sheet.Tabs()->count(), 12);
}

} // namespace

} // namespace effect_sheets_on_screen_test
