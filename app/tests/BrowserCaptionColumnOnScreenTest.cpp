// The details view's 說明 (caption) column across a quit and a new start, on a real X server: a
// picture is rated (Ctrl+5, which puts it in the catalogue) and given a caption with 設定標題
// (Ctrl+D); the program quits as the tray's exit does and starts again on the same user data;
// the folder opened again shows the caption in its column. (After a new start the column once
// stayed empty, F5 too, although the catalogue held the caption: the scan of the folder asked
// the catalogue for the sort field alone, and the list paints only what its entries hold.)

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "app/TrayWnd.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/RegKey.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QImage>

#include <memory>
#include <string>

namespace browser_caption_column_on_screen_test {

using apptest::Steps;

TEST(BrowserCaptionColumnOnScreen, ACaptionSetBeforeAQuitShowsInItsColumnAfterANewStart)
{
    testsupport::RunOnScreenCase({.filter = "BrowserCaptionColumnOnScreenRun.DISABLED_CaptionQuitAndStartAgain",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

const char kCaption[] = "Boats at dawn";
constexpr int kCaptionColumn = 1;
constexpr int kPicture = 1; // 002.jpg

class BrowserCaptionColumnOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The user's saved choice: the details view with the name and caption columns.
        apptest::WriteGlobalDword("FLStyle", 1);
        RegKey columns;
        columns.Open(HKEY_CURRENT_USER, (std::string(kOptionsKeyPath) + "\\Columns").c_str());
        columns.WriteDword("ColCount", 2);
        columns.WriteDword("Column00Tag", 4);
        columns.WriteDword("Column00Group", 1);
        columns.WriteDword("Column01Tag", 19);
        columns.WriteDword("Column01Group", 2);
        columns.WriteDword("SortFieldTag", 4);
        columns.WriteDword("SortFieldGroup", 1);
        for (const char* name : {"001.jpg", "002.jpg", "003.jpg"}) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor(60, 90, 120));
            ASSERT_TRUE(image.save(QString::fromStdString(pictures.file(name)), "JPEG"));
        }
    }

    CBrowser* OpenOnPictures()
    {
        CBrowser* browser = OpenBrowserOn(pictures.path(), 1200, 850, {});
        if (!browser)
            return nullptr;
        EXPECT_TRUE(uitest::RunUntil(
            [&] { return browser->GetCurrentList()->GetItemCount() == 3 && !browser->GetViewFilter()->IsBusy(); },
            10000));
        return browser;
    }

    // The second picture's text in the caption column, as the list paints it. (The status bar
    // reads the first picture's caption for itself.)
    static std::string ShownCaption(CBrowser* browser)
    {
        std::string text;
        CBrowserFileListController* controller = browser->GetFileListController();
        return controller && controller->GetColumnText(kPicture, kCaptionColumn, &text) ? text : std::string();
    }

    // Ends the program as the tray's exit does, and the application object with it.
    void QuitAsTheTrayDoes()
    {
        const HWND tray = app->GetTrayWnd().Handle();
        ASSERT_TRUE(IsWindow(tray));
        SendMessage(tray, WM_TRAY_CLOSE_ALL, 0, 0);
        ASSERT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }, 10000)) << "the program ends";
        Exit();
        app.reset();
        exited = false;
        uitest::RunPending();
    }

    testsupport::TempDir pictures{"lumvex-caption-column"};
};

TEST_F(BrowserCaptionColumnOnScreenRun, DISABLED_CaptionQuitAndStartAgain)
{
    StartWithCatalogue();
    {
        SCOPED_TRACE("the run that sets the caption");
        CBrowser* browser = OpenOnPictures();
        ASSERT_NE(browser, nullptr);
        ASSERT_EQ(ShownCaption(browser), "") << "the pictures start without captions";
        Steps steps;
        steps.Then("the second picture clicked", [] { return true; },
                   [browser] { return apptest::ClickListItem(*browser, kPicture, false); });
        steps.Then(
            "Ctrl+5", [browser] { return browser->GetCurrentList()->GetSelectedCount() == 1; },
            [browser] { return apptest::PressKeys(browser, "ctrl+5"); });
        steps.Then(
            "Ctrl+D",
            [browser] {
                DirEntryRefCountPtr focused = browser->GetCurrentList()->GetFocusedEntry();
                return focused && focused->GetRating(kLoadCacheOnly) == 5;
            },
            [browser] { return apptest::PressKeys(browser, "ctrl+d"); });
        steps.Then(
            "the caption dialog",
            [] {
                QWidget* dialog = QApplication::activeModalWidget();
                return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
            },
            [] {
                // The caption box takes several lines: Return is a line break there, so OK is clicked.
                QWidget* dialog = QApplication::activeModalWidget();
                return apptest::FocusWindow(dialog) && apptest::Type(kCaption) &&
                       apptest::ClickOn(GetDlgItem(dialog, IDOK));
            });
        steps.Then("the caption in its column", [browser] { return ShownCaption(browser) == kCaption; });
        ASSERT_TRUE(steps.Run());
    }
    QuitAsTheTrayDoes();
    ASSERT_FALSE(HasFatalFailure());

    StartWithCatalogue();
    CBrowser* browser = OpenOnPictures();
    ASSERT_NE(browser, nullptr);
    SCOPED_TRACE("the folder after a new start");
    EXPECT_TRUE(uitest::RunUntil([&] { return ShownCaption(browser) == kCaption; }, 15000))
        << "the column shows \"" << ShownCaption(browser) << "\"";
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

} // namespace browser_caption_column_on_screen_test
