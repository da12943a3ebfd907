// The properties pane on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which opens a browser on a folder of pictures, selects one, grabs the screen with the
// Folders tree, the thumbnails and the properties pane on its database tab, and puts the caret
// after the keywords with Ctrl+K. Skipped with a message where Xvfb is missing.

#include "AppTestSupport.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/panes/KeywordEntry.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>

namespace {

using apptest::Colours;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(BrowserPropertiesOnScreen, ThePaneShowsTheSelectedPicturesDatabaseTab)
{
    if (!testsupport::PrivateXServer::Available())
        GTEST_SKIP() << "Xvfb is missing";
    testsupport::PrivateXServer server(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::TempDir folder("lumvex-properties-onscreen");
    const std::string shot = folder.file("properties.png");
    const testsupport::ToolAnswer run =
        testsupport::RunCaseOnDisplay(server.Display(), "BrowserPropertiesOnScreenRun.DISABLED_SelectAndCtrlK", shot);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    const QImage image(QString::fromStdString(shot));
    EXPECT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight)) << "the screenshot was kept";
}

// Run by the case above on its X server.
class BrowserPropertiesOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserPropertiesOnScreenRun, DISABLED_SelectAndCtrlK)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by BrowserPropertiesOnScreen.ThePaneShowsTheSelectedPicturesDatabaseTab";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-properties-pictures");
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
        ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "64x48", "xc:#3366cc", pictures.file(name)}).status, 0);

    Start();
    ASSERT_NE(app->OpenViewer(true), nullptr);
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 30000));
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetFileList()->count() == 3; }, 30000));
    CPropertyBar2* properties = browser->GetPropertiesPane();
    properties->show();
    properties->raise();
    browser->GetFileList()->setCurrentRow(0);
    ASSERT_TRUE(uitest::RunUntil([&] { return properties->GetCurrentTab() == kPropsDatabaseTab; }, 30000));
    uitest::RunUntil([] { return false; }, 500);

    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    auto onScreen = [&](QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    EXPECT_FALSE(browser->GetFolderPane()->isHidden());
    EXPECT_GT(Colours(image, onScreen(browser->GetFolderPane())), 2u);
    EXPECT_GT(Colours(image, onScreen(browser->GetFileList())), 2u);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_GT(Colours(image, onScreen(properties)), 2u);
    EXPECT_EQ(properties->GetShownEntryCount(), 1);

    CKeywordRichEditCtrl* keywords = properties->GetKeywordEditor();
    ASSERT_NE(keywords, nullptr);
    keywords->setPlainText(QStringLiteral("sea, sky"));
    QTextCursor start = keywords->textCursor();
    start.setPosition(0);
    keywords->setTextCursor(start);
    browser->activateWindow();
    browser->RouteCommand(ID_PROPERTIES_QUICK_ENTRY);
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == keywords; }, 5000));
    EXPECT_EQ(keywords->textCursor().position(), 8);
}

} // namespace
