// The file list's context menu with more categories than the category commands number: every
// category is offered (past the 499th in the "more" sub-menu), the remove-all command is no
// category's, and choosing one of "more" assigns the selected picture to that category.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/viewfilter/BrowseRequest.h"
#include "core/DBRecords.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <fstream>
#include <map>
#include <set>

namespace browsertest {
namespace {

class ListCategoryMenu : public HostedBrowserFixture {
protected:
    // The category items reachable from the menu, by name, and the sub-menu each sits in.
    struct Offered {
        QAction* action;
        QMenu* menu;
    };
    static void Collect(QMenu& menu, std::map<std::string, Offered>& items, std::vector<QAction*>& path,
                        std::map<QAction*, std::vector<QAction*>>& paths)
    {
        for (QAction* action : menu.actions()) {
            if (QMenu* sub = action->menu()) {
                path.push_back(action);
                Collect(*sub, items, path, paths);
                path.pop_back();
            } else if (!action->isSeparator()) {
                items[action->text().toStdString()] = {action, &menu};
                paths[action] = path;
            }
        }
    }
};

// Opens each sub-menu on the way as the keyboard does, then Return on the item, so the menu's
// own run answers it as the user's choice.
void ChooseByKeyboard(QMenu& top, const std::vector<QAction*>& way, QAction* item)
{
    QMenu* at = &top;
    for (QAction* step : way) {
        at->setActiveAction(step);
        at = step->menu();
    }
    at->setActiveAction(item);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(at, &press);
}

TEST_F(ListCategoryMenu, SixHundredCategoriesAreAllOfferedAndOnePastTheRangeAssigns)
{
    const std::int64_t top = context_->Categories().AddRoot("Albums", 0);
    std::map<std::string, std::int64_t> ids;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "c" + std::to_string(1000 + i);
        ids[name] = context_->Categories().AddCategory(top, name);
    }
    const std::string path = MakeFolder("pictures") + "/a.jpg";
    std::ofstream(path) << "data";
    DirEntryRefCountPtr picture = Entry(path);
    CDBAssetRec record;
    record.folderId = context_->BrowsedFolderID(picture);
    record.name = picture->GetName();
    const std::int64_t asset = context_->Catalogue().AddAssetRecord(record);
    ASSERT_GT(asset, 0);

    CBrowser& browser = Open();
    browser.GetPane(ID_PANE_ORGANISE)->show();
    uitest::RunPending();
    CDirRefTable batch;
    batch.Add(picture);
    PostMessage(browser.Handle(), WM_BROWSE_LAST_BATCH, 0, std::make_unique<PayloadOf<CDirRefTable>>(batch));
    uitest::RunPending();
    CBrowserFileListController& controller = *browser.GetFileListController();
    controller.SelectEntries({picture->GetSerial()});

    const std::string chosen = "c1549";  // the 551st category, past the numbered ones
    std::map<std::string, UINT> offered; // the menu goes when it closes: its items as read
    std::vector<UINT> moreIds;
    bool sawMenu = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        sawMenu = true;
        std::map<std::string, Offered> items;
        std::vector<QAction*> path;
        std::map<QAction*, std::vector<QAction*>> paths;
        Collect(*menu, items, path, paths);
        for (const auto& [name, item] : items)
            offered[name] = MenuCommandOf(item.action);
        const auto found = items.find(chosen);
        if (found == items.end()) {
            menu->close();
            return;
        }
        for (QAction* action : found->second.menu->actions())
            moreIds.push_back(MenuCommandOf(action));
        ChooseByKeyboard(*menu, paths[found->second.action], found->second.action);
    });
    controller.ShowContextMenu(5, 5);
    ASSERT_TRUE(sawMenu);

    for (const auto& [name, id] : ids)
        EXPECT_EQ(offered.count(name), 1u) << name << " is offered";
    std::set<UINT> commands;
    for (const auto& [name, id] : offered) {
        if (ids.count(name) || name == "Albums") {
            EXPECT_TRUE(IsCategoryMenuCommand(id)) << name << " " << id;
            EXPECT_TRUE(commands.insert(id).second) << name << " shares its command";
        }
    }
    EXPECT_EQ(commands.count(ID_CATEGORY_MENU_REMOVE_ALL), 0u);
    EXPECT_EQ(commands.size(), 601u) << "Albums and its 600 categories";
    ASSERT_FALSE(moreIds.empty());
    EXPECT_GE(moreIds.front(), UINT(ID_CATEGORY_MORE_FIRST)) << "the chosen one sits in the \"more\" sub-menu";

    EXPECT_EQ(browser.GetCategoryPane()->GetOperations().back(), "Assign:" + chosen);
    EXPECT_TRUE(context_->Categories().IsJoined(ids[chosen], asset)) << "the picture carries the category";
    EXPECT_FALSE(context_->Categories().IsJoined(ids["c1000"], asset));
}

} // namespace
} // namespace browsertest
