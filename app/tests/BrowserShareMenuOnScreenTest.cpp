// The browser's sharing sub-menus on a real X server, with a sharing server installed, opened as a
// user opens them: File's 分享, the folder tree's and the file list's context menus, and the task
// pane's 分享 drop-down beside a picture. Every row
// reads as its command, and the server's row says what it would do now: stop the server while it
// runs, start it again once the server has gone.

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskButtons.h"
#include "browser/taskpane/TaskPane.h"
#include "platform/service/testing/FakeServices.h"
#include "sharing/ShareNames.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QMenu>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <memory>

namespace browser_share_menu_on_screen_test {

using apptest::ClickOn;
using apptest::Keys;
using apptest::ReadText;
using apptest::Steps;

TEST(BrowserShareMenuOnScreen, EverySharingSubMenuReadsAsItsCommandsAndTheServersState)
{
    testsupport::RunOnScreenCase({.filter = "BrowserShareMenuOnScreenRun.DISABLED_ReadTheSharingMenus",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The rows of the sharing sub-menu, as the user reads them, with the server's row last.
QStringList SharingRows(const char* serverRow)
{
    return {QStringLiteral("共用所選的項目"), QStringLiteral("共用內容"),  QStringLiteral("告訴朋友"),
            QStringLiteral("前往我的網頁"),   QStringLiteral("共用設定"),  QStringLiteral("網頁設定"),
            QStringLiteral("伺服器選項"),     QString::fromUtf8(serverRow)};
}

// The shown popup menu, once it is drawn.
QMenu* ShownMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->windowHandle() && menu->windowHandle()->isExposed() ? menu : nullptr;
}

QAction* ShownRow(const QString& text)
{
    QMenu* menu = ShownMenu();
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
        if (ReadText(action->text()) == text)
            return action;
    return nullptr;
}

// The rows of the shown menu that are not separators, as the user reads them.
QStringList ShownRows()
{
    QStringList rows;
    if (QMenu* menu = ShownMenu())
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                rows << ReadText(action->text());
    return rows;
}

// The middle of the file list's item of that title or name, in its view; null when it is not shown.
QPoint ListedPoint(CBrowser* browser, const std::string& title)
{
    FileListControl* list = apptest::HostedList(*browser);
    CDirRefTable entries;
    browser->GetCurrentList()->GetEntries(entries, true);
    for (int i = 0; list && i < entries.GetCount(); ++i) {
        RECT bounds{};
        if ((entries[i]->GetTitle() == title || entries[i]->GetName() == title) && list->GetItemBounds(i, &bounds))
            return QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }
    return QPoint();
}

// The middle of the task pane's button of that command, once the button is drawn.
QPoint TaskButtonPoint(CBrowser* browser, const std::string& name)
{
    CLumvexState* state = browser->GetTaskPane()->GetTaskList()->GetCurrentState();
    for (CLumvexCommand* command : state ? state->VisibleCommands() : std::vector<CLumvexCommand*>())
        if (command->name == name && command->button) {
            const RECT& r = command->button->GetRect();
            if (r.right > r.left)
                return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
    return QPoint();
}

class BrowserShareMenuOnScreenRun : public apptest::AppFixture {
protected:
    // The sub-menu opened from the shown menu's row by a click; its rows are kept in *rows and
    // both menus closed by Escape.
    void ReadSubMenu(Steps& steps, const QString& row, std::shared_ptr<QStringList> rows)
    {
        steps.Then(
            "the row " + row.toStdString(), [row] { return ShownRow(row) != nullptr; },
            [row] {
                QMenu* menu = ShownMenu();
                return ClickOn(menu, menu->actionGeometry(ShownRow(row)).center());
            });
        steps.Then(
            "the sub-menu of " + row.toStdString(),
            [row] {
                QMenu* menu = ShownMenu();
                for (QAction* action : menu ? menu->actions() : QList<QAction*>())
                    if (action->data().toUInt() == 2857)
                        return true;
                return false;
            },
            [rows] {
                *rows = ShownRows();
                return Keys("Escape Escape");
            });
        steps.Then("the menus closed", [] { return QApplication::activePopupWidget() == nullptr; });
    }

    // File's sharing sub-menu from the menu bar.
    void ReadFileMenu(Steps& steps, CBrowser* browser, std::shared_ptr<QStringList> rows)
    {
        steps.Then(
            "the File menu", [] { return QApplication::activePopupWidget() == nullptr; },
            [browser] {
                QMenuBar* bar = browser->menuBar();
                for (QAction* action : bar->actions())
                    if (ReadText(action->text()) == QStringLiteral("檔案"))
                        return ClickOn(bar, bar->actionGeometry(action).center());
                return false;
            });
        ReadSubMenu(steps, QStringLiteral("分享"), rows);
    }
};

TEST_F(BrowserShareMenuOnScreenRun, DISABLED_ReadTheSharingMenus)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-share-menu-pictures");
    std::ofstream(pictures.file("one.jpg")) << "not a picture";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(pictures.file("two.jpg")), "JPEG"));
    std::filesystem::create_directory(pictures.path() + "/sub");
    service::FakeServices services;
    service::FakeServices::Service& server = services.Add(kShareServiceName);
    server.state = service::SERVICE_RUNNING;

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    uitest::RunUntilDrawn();

    apptest::BrowserSteps on(browser);
    Steps steps;
    auto running = std::make_shared<QStringList>();
    auto stopped = std::make_shared<QStringList>();
    auto folder = std::make_shared<QStringList>();
    auto listed = std::make_shared<QStringList>();
    auto tasks = std::make_shared<QStringList>();
    ReadFileMenu(steps, browser, running);
    steps.Then(
        "the server gone", [] { return true; },
        [&server] {
            server.state = service::SERVICE_STOPPED;
            return true;
        });
    ReadFileMenu(steps, browser, stopped);
    on.ClickFolderInTree(steps, pictures.path(), "to open its menu");
    steps.Then(
        "the folder's menu", [] { return true; },
        [browser] {
            CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
            QStandardItem* item =
                tree->currentIndex().isValid() ? tree->Model().itemFromIndex(tree->currentIndex()) : nullptr;
            return item && ClickOn(tree->viewport(), apptest::OnLabel(tree, item), 3);
        });
    ReadSubMenu(steps, QStringLiteral("與 Lumvex Share 共用"), folder);
    steps.Then(
        "the folder in the file list", [browser] { return !ListedPoint(browser, "sub").isNull(); },
        [browser] {
            FileListControl* list = apptest::HostedList(*browser);
            return ClickOn(list->CurrentView()->viewport(), ListedPoint(browser, "sub"), 3);
        });
    ReadSubMenu(steps, QStringLiteral("分享"), listed);
    steps.Then(
        "the picture in the file list", [browser] { return !ListedPoint(browser, "two.jpg").isNull(); },
        [browser] {
            FileListControl* list = apptest::HostedList(*browser);
            return ClickOn(list->CurrentView()->viewport(), ListedPoint(browser, "two.jpg"));
        });
    steps.Then(
        "the task pane's 分享", [browser] { return !TaskButtonPoint(browser, "FILE_SHAREWITHQOR").isNull(); },
        [browser] {
            return ClickOn(browser->GetTaskPane()->GetTaskList(), TaskButtonPoint(browser, "FILE_SHAREWITHQOR"));
        });
    steps.Then(
        "the task pane's menu", [] { return ShownMenu() != nullptr; },
        [tasks] {
            *tasks = ShownRows();
            return Keys("Escape");
        });
    steps.Then("the task pane's menu closed", [] { return QApplication::activePopupWidget() == nullptr; });
    ASSERT_TRUE(steps.Run());

    EXPECT_EQ(*running, SharingRows("停止共用伺服器"));
    EXPECT_EQ(*stopped, SharingRows("啟動共用伺服器")) << "the server's row after the server has gone";
    EXPECT_EQ(*folder, SharingRows("啟動共用伺服器"));
    // The file list's menus leave out the rows that cannot be used now: a folder selected there
    // may be shared, but has no share of its own to look at or tell of yet.
    EXPECT_EQ(*listed, QStringList{SharingRows("啟動共用伺服器").front()} + SharingRows("啟動共用伺服器").mid(4))
        << "the file list's folder menu";
    EXPECT_EQ(*tasks, SharingRows("啟動共用伺服器")) << "the task pane's drop-down beside a picture";
}

} // namespace browser_share_menu_on_screen_test
