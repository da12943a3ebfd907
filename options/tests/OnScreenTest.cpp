// The dialog on a private X server: the General and File list pages shown with their defaults
// on fresh settings, grabbed as the user would see them.

#include "options/tests/OptionsFixture.h"

#include "options/OptionsResources.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {

using optionstest::OptionsFixture;

// More than one colour over the page area: the page's controls are drawn.
void ExpectDrawnPage(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 300);
    const QRgb first = image.pixel(image.width() * 2 / 3, image.height() / 3);
    bool varied = false;
    for (int y = image.height() / 8; y < image.height() * 7 / 8 && !varied; y += 3)
        for (int x = image.width() / 3; x < image.width() - 4 && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << "the page's controls show";
}

TEST(OptionsOnScreen, TheGeneralPageShowsItsDefaults)
{
    testsupport::RunOnScreenCase({.filter = "OptionsOnScreenRun.DISABLED_GeneralPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectDrawnPage});
}

TEST(OptionsOnScreen, TheFileListPageShowsItsDefaults)
{
    testsupport::RunOnScreenCase({.filter = "OptionsOnScreenRun.DISABLED_FileListPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectDrawnPage});
}

// The pages of files, catalogue, colour, thumbnail shape and the viewer, each with its defaults.
TEST(OptionsOnScreen, TheRemainingPagesShowTheirDefaults)
{
    for (const char* page : {"FileManagementPage", "DatabasePage", "ColourPage", "ThumbnailProportionsPage",
                             "ViewerWindowPage", "ViewerDisplayPage"}) {
        SCOPED_TRACE(page);
        testsupport::RunOnScreenCase({.filter = std::string("OptionsOnScreenRun.DISABLED_") + page,
                                      .screenshot = testsupport::Screenshot::OfWindow,
                                      .inspect = ExpectDrawnPage});
    }
}

// Run by the cases above on their X server.
class OptionsOnScreenRun : public OptionsFixture {
protected:
    void ShowAndGrab(int page, std::initializer_list<int> checkedByDefault)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by the OptionsOnScreen cases";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        COptionsDlg& dialog = Open(page);
        ASSERT_NE(dialog.CurrentPage(), nullptr);
        for (int box : checkedByDefault)
            EXPECT_EQ(IsDlgButtonChecked(dialog.CurrentPage(), box), BST_CHECKED) << box;
        dialog.show();
        ASSERT_TRUE(uitest::RunUntil([&] { return dialog.isVisible() && dialog.CurrentPage()->isVisible(); }, 10000));
        uitest::RunUntilDrawn();
        ASSERT_TRUE(dialog.grab().toImage().save(QString::fromUtf8(shot)));
        dialog.OnCancel();
    }
};

TEST_F(OptionsOnScreenRun, DISABLED_GeneralPage)
{
    ShowAndGrab(IDD_OPTIONS_GENERAL, {3302, 3251, 3253, 3423, 3727, 3563});
}

TEST_F(OptionsOnScreenRun, DISABLED_FileListPage)
{
    ShowAndGrab(IDD_OPTIONS_FILELIST, {3259, 3308, 3243, 3244, 3250, 3595});
}

} // namespace

namespace {

TEST_F(OptionsOnScreenRun, DISABLED_FileManagementPage)
{
    ShowAndGrab(IDD_OPTIONS_FILEMGMT, {3215, 3216, 3217, 3218, 3220, 3221});
}

TEST_F(OptionsOnScreenRun, DISABLED_DatabasePage)
{
    ShowAndGrab(IDD_OPTIONS_DATABASE, {3460, 3728, 10081});
}

TEST_F(OptionsOnScreenRun, DISABLED_ColourPage)
{
    ShowAndGrab(IDD_OPTIONS_COLOR, {3458, 3482, 3896});
}

TEST_F(OptionsOnScreenRun, DISABLED_ThumbnailProportionsPage)
{
    ShowAndGrab(IDD_OPTIONS_THUMBAPPEARANCE, {3474});
}

TEST_F(OptionsOnScreenRun, DISABLED_ViewerWindowPage)
{
    ShowAndGrab(IDD_OPTIONS_VIEWER, {3161, 3162, 3165, 3163, 3169, 3174, 3172});
}

TEST_F(OptionsOnScreenRun, DISABLED_ViewerDisplayPage)
{
    ShowAndGrab(IDD_OPTIONS_VIEWERWND, {3178, 3177, 3179, 3182});
}

} // namespace
