// The whole browser on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which browses a folder of three pictures, selects the first, presses Ctrl+K with
// xdotool and grabs the screen with the Folders tree, the pictures' thumbnails and the
// properties pane's database tab of the selected picture; a second Ctrl+K from the file list
// puts the caret after the keywords. Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserListSupport.h"

#include "browser/PropertyBar.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/BrowserPanes.h"
#include "testsupport/TempDir.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>

namespace browser_properties_on_screen_test {

namespace {

using apptest::Colours;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

TEST(BrowserPropertiesOnScreen, FoldersThumbnailsAndTheSelectedPicturesDatabaseTab)
{
    testsupport::RunOnScreenCase({.filter = "BrowserPropertiesOnScreenRun.DISABLED_FoldersThumbnailsDatabaseTabAndCtrlK",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"}});
}

// Run by the case above on its X server.
class BrowserPropertiesOnScreenRun : public apptest::AppFixture {};

// Pictures of one strong colour each, so that their thumbnails can be found on the screen.
const QColor kPictureColours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 220)};

bool HasColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) < 24 && std::abs(seen.green() - colour.green()) < 24 &&
                std::abs(seen.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QRect OnScreen(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool PressKeys(QWidget* window, const char* keys)
{
    const std::string id = std::to_string(window->winId());
    return testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status == 0 &&
           testsupport::RunToolAnswer({"xdotool", "key", keys}).status == 0;
}

TEST_F(BrowserPropertiesOnScreenRun, DISABLED_FoldersThumbnailsDatabaseTabAndCtrlK)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by BrowserPropertiesOnScreen.FoldersThumbnailsAndTheSelectedPicturesDatabaseTab";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-browser-properties-pictures");
    const char* names[] = {"a-red.jpg", "b-green.jpg", "c-blue.jpg"};
    for (int i = 0; i < 3; ++i) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(kPictureColours[i]);
        ASSERT_TRUE(picture.save(QString::fromStdString(pictures.file(names[i])), "JPG", 95));
    }

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->resize(kScreenWidth - 40, kScreenHeight - 60);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetCurrentList()->GetItemCount() == 3; }, 10000));
    FileListControl* list = apptest::HostedList(*browser);
    ASSERT_NE(list, nullptr);
    // The three thumbnails are drawn in the list.
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            const QImage screen = GrabScreen();
            const QRect area = OnScreen(list);
            return std::all_of(std::begin(kPictureColours), std::end(kPictureColours),
                               [&](const QColor& colour) { return HasColour(screen, area, colour); });
        },
        10000))
        << "the thumbnails of the three pictures";
    ASSERT_TRUE(apptest::ClickListItem(*browser, 0, false));
    uitest::RunUntilDrawn();

    CPropertyBar2* properties = browser->GetPropertiesPane();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(PressKeys(browser, "ctrl+k"));
    ASSERT_TRUE(uitest::RunUntil([&] { return properties->isVisible() && properties->GetKeywordEditor(); }, 5000))
        << "Ctrl+K shows the properties pane";
    CPropsDatabaseDlg* page = properties->GetDatabasePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->CurrentRequest() > 0; }, 5000));
    uitest::RunUntilDrawn();
    EXPECT_EQ(properties->GetCurrentTab(), kPropsDatabaseTab);
    CKeywordRichEditCtrl* keywords = properties->GetKeywordEditor();
    ASSERT_TRUE(keywords->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(keywords));
    ASSERT_EQ(browser->GetCurrentList()->GetSelectedCount(), 1);

    const QImage image = GrabScreen();
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    EXPECT_GT(Colours(image, OnScreen(browser->GetFolderPane())), 2u) << "the Folders tree is drawn";
    EXPECT_GT(Colours(image, OnScreen(properties)), 2u) << "the properties pane is drawn";
    EXPECT_GT(Colours(image, OnScreen(page)), 2u) << "the database tab is drawn";
    EXPECT_TRUE(HasColour(image, OnScreen(list), kPictureColours[1])) << "the thumbnails stay";

    // Keywords shown as the page shows the stored ones (signals blocked, so they are no edit to
    // write: this program has no catalogue to keep them), the caret at their start and the
    // focus on the pane's tab strip: Ctrl+K puts the caret after the keywords. (A focus in the
    // file list empties the page's keywords here, as it shows the selection's stored ones.)
    {
        const QSignalBlocker quiet(keywords);
        keywords->setPlainText(QStringLiteral("harbour, New York"));
    }
    QTextCursor start = keywords->textCursor();
    start.movePosition(QTextCursor::Start);
    keywords->setTextCursor(start);
    properties->GetTabCtrl()->setFocus();
    uitest::RunUntilDrawn();
    ASSERT_NE(QApplication::focusWidget(), static_cast<QWidget*>(keywords));
    ASSERT_TRUE(PressKeys(browser, "ctrl+k"));
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == keywords; }, 5000));
    EXPECT_EQ(keywords->toPlainText().toStdString(), "harbour, New York");
    EXPECT_EQ(keywords->textCursor().position(), keywords->toPlainText().size()) << "the caret after the keywords";
}

} // namespace

} // namespace browser_properties_on_screen_test
