// The browser's share submenu in the started program: the application takes it out of the
// browser's menus when no sharing server is installed, and leaves it with one.

#include "AppTestSupport.h"

#include "browser/BrowserFrameIds.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/ui/Commands.h"
#include "sharing/ShareNames.h"

#include <QMenu>
#include <QMenuBar>

using apptest::AppFixture;

namespace {

constexpr UINT kShareCommand = 2391;

// The item carrying the share submenu (its first item is the share command); null when none.
QAction* ShareMenuOf(const QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (const QMenu* sub = action->menu())
            if (!sub->actions().isEmpty() && sub->actions().first()->data().toUInt() == kShareCommand)
                return action;
    return nullptr;
}

int SeparatorsOf(const QMenu& menu)
{
    int count = 0;
    for (const QAction* action : menu.actions())
        count += action->isSeparator() ? 1 : 0;
    return count;
}

// The menu of the browser's menu bar that carries the share submenu; null when none does.
QMenu* BarMenuWithShareMenu(CBrowser& browser)
{
    for (QAction* action : browser.menuBar()->actions())
        if (QMenu* menu = action->menu(); menu && ShareMenuOf(*menu))
            return menu;
    return nullptr;
}

using BrowserShareMenu = AppFixture;

TEST_F(BrowserShareMenu, TheSubmenuGoesFromMenuBarAndFolderMenuWithoutAServer)
{
    CBrowser* browser = Start().OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    QMenu* barMenu = BarMenuWithShareMenu(*browser);
    ASSERT_NE(barMenu, nullptr);

    // With a server first: a removed submenu would not come back for the second case.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "server installed" : "no server");
        service::FakeServices services;
        if (installed)
            services.Add(kShareServiceName);

        const int barSeparators = SeparatorsOf(*barMenu);
        Q_EMIT barMenu->aboutToShow();
        EXPECT_EQ(ShareMenuOf(*barMenu) != nullptr, installed);
        EXPECT_EQ(SeparatorsOf(*barMenu), barSeparators);

        // The folder's context menu is made afresh for each opening and completed by the frame.
        QMenu folderMenu;
        ASSERT_TRUE(BuildMenuPopup(folderMenu, FindMenu(browser->Instance(), IDR_BROWSER_LIST_MENU), 1));
        ASSERT_NE(ShareMenuOf(folderMenu), nullptr);
        const int folderSeparators = SeparatorsOf(folderMenu);
        browser->PreparePopupMenu(&folderMenu);
        EXPECT_EQ(ShareMenuOf(folderMenu) != nullptr, installed);
        // Neither submenu stands between two separators, so no separator goes with it.
        EXPECT_EQ(SeparatorsOf(folderMenu), folderSeparators);
    }
}

} // namespace
