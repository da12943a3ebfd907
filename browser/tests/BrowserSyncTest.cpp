// The frame's synchronisation devices: a device is found by its unsigned serial among the
// removable volumes and handed to the acquisition; a device that is not mounted gives message
// 15; the edit items are enabled by the records listed; the sync menu opens with its records.

#include "BrowserTestSupport.h"

#include "browser/BrowserPopupMenus.h"
#include "browser/testing/RecordingDatabaseTools.h"
#include "platform/ui/Dialogs.h"

#include <QMenu>
#include <QMessageBox>

#include <map>

namespace {

using browsertest::BrowserFixture;

class BrowserSync : public BrowserFixture {
protected:
    static CDBSyncDeviceRec Record(const std::string& name, BYTE kind, bool withData, const std::string& serial = "")
    {
        CDBSyncDeviceRec record;
        record.name = name;
        record.isPush = kind;
        record.isPull = 255;
        record.deviceIdentity = serial;
        if (withData) {
            const BYTE rules[] = {7};
            record.SetData(rules, sizeof(rules));
        }
        return record;
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        BrowserFixture::TearDown();
    }

    CBrowser& OpenWith(std::vector<CDBSyncDeviceRec> records, bool readable = true)
    {
        CBrowser& browser = Open(false);
        // The acquisition a device request starts is recorded, not run.
        browser.SetDatabaseTools(std::make_shared<browsertest::RecordingDatabaseTools>());
        browser.SetSyncListForTests([records, readable](std::vector<CDBSyncDeviceRec>* out) {
            *out = records;
            return readable;
        });
        browser.SetVolumesForTests([] {
            std::vector<files::VolumeInfo> volumes(2);
            volumes[0].root = "/";
            volumes[0].serial = 3000000000u;
            volumes[1].root = "/media/user/CARD";
            volumes[1].serial = 3000000000u;
            volumes[1].removable = true;
            return volumes;
        });
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            return IDOK;
        });
        return browser;
    }

    std::vector<std::string> boxes;
};

TEST_F(BrowserSync, ADeviceIsFoundByItsUnsignedSerialOrReportedMissing)
{
    CBrowser& browser = OpenWith({Record("old card", 255, false, "3000000000"), Record("card", 255, true, "3000000000"),
                                  Record("phone", 255, true, "12")});
    ASSERT_TRUE(browser.RouteCommand(26000));
    ASSERT_EQ(browser.GetDeviceRequests().size(), 1u) << "the numbered device, not the record without data";
    EXPECT_EQ(browser.GetDeviceRequests()[0].message, static_cast<UINT>(WM_DEVICE_REQUEST));
    EXPECT_EQ(browser.GetDeviceRequests()[0].text, "/media/user/CARD");
    EXPECT_TRUE(boxes.empty());

    browser.RouteCommand(26001);
    EXPECT_EQ(browser.GetDeviceRequests().size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "記憶卡未連接。請連接記憶卡後再試一次。");

    browser.RouteCommand(26002);
    EXPECT_EQ(boxes.size(), 1u) << "no such device: nothing happens";
}

TEST_F(BrowserSync, TheEditItemsAreEnabledByTheRecordsListed)
{
    struct Row {
        const char* name;
        std::vector<CDBSyncDeviceRec> records;
        bool readable;
        bool devices;
        bool projects;
    };
    const std::vector<Row> rows = {
        {"a device without data", {Record("d", 255, false)}, true, true, false},
        {"a project", {Record("p", 1, true)}, true, false, true},
        {"an unreadable list", {Record("d", 255, true), Record("p", 1, true)}, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBrowser& browser = OpenWith(row.records, row.readable);
        CmdUI devices(ID_EDIT_DEVICE_SYNC);
        ASSERT_TRUE(browser.RouteUpdate(devices));
        EXPECT_EQ(devices.IsEnabled(), row.devices);
        CmdUI projects(ID_EDIT_SYNC_PROJECTS);
        ASSERT_TRUE(browser.RouteUpdate(projects));
        EXPECT_EQ(projects.IsEnabled(), row.projects);
    }
}

TEST_F(BrowserSync, TheFrameCompletesItsSyncMenuAsItOpens)
{
    CBrowser& browser = OpenWith({Record("holiday", 1, true), Record("office", 1, true)});
    QMenu menu;
    menu.addAction(browser.Action(ID_POPUP_SYNC_PROJECTS));
    menu.addSeparator();
    menu.addAction(browser.Action(ID_EDIT_SYNC_PROJECTS));
    for (int opening = 0; opening < 2; ++opening) {
        browser.UpdateMenu(&menu);
        std::vector<UINT> ids;
        for (QAction* action : menu.actions())
            ids.push_back(MenuCommandOf(action));
        EXPECT_EQ(ids, (std::vector<UINT>{2542, 0, 25001, 25000, 0, 2543}));
    }
}

// The set-category menu of the frame: the context's categories numbered from 6200, and the
// 500th onward in the "more" sub-menu with the commands from 27000, which the frame handles.
TEST_F(BrowserSync, TheCategoryMenuNumbersTheContextsCategoriesWithinTheirRange)
{
    const std::int64_t top = context_->Categories().AddRoot("Albums", 0);
    for (int i = 0; i < 520; ++i)
        context_->Categories().AddCategory(top, "c" + std::to_string(1000 + i));
    CBrowser& browser = OpenWith({});
    QMenu menu;
    menu.addAction(browser.Action(ID_POPUP_SET_CATEGORY));
    browser.UpdateMenu(&menu);
    std::vector<QAction*> all;
    std::vector<QMenu*> menus = {&menu};
    QMenu* more = nullptr;
    while (!menus.empty()) {
        QMenu* at = menus.back();
        menus.pop_back();
        for (QAction* action : at->actions()) {
            if (action->menu()) {
                menus.push_back(action->menu());
                if (action->text().startsWith(QString::fromUtf8("更多")))
                    more = action->menu();
            } else if (!action->isSeparator()) {
                all.push_back(action);
            }
        }
    }
    int numbered = 0;
    for (QAction* action : all) {
        const UINT id = MenuCommandOf(action);
        EXPECT_TRUE(IsCategoryMenuCommand(id) || id == ID_CATEGORY_MENU_REMOVE_ALL) << id;
        numbered += id >= ID_CATEGORY_MENU_FIRST && id <= ID_CATEGORY_MENU_LAST;
    }
    EXPECT_EQ(numbered, 499);
    ASSERT_NE(more, nullptr);
    ASSERT_FALSE(more->actions().isEmpty());
    for (QAction* action : more->actions())
        EXPECT_GE(MenuCommandOf(action), UINT(ID_CATEGORY_MORE_FIRST));
    EXPECT_EQ(browser.CategoryCommands().size(), 521u) << "Albums and its 520 categories";
    for (const auto& [id, category] : browser.CategoryCommands())
        EXPECT_NE(id, UINT(ID_CATEGORY_MENU_REMOVE_ALL)) << category.GetName();
    // A numbered item assigns its category through the command of its id.
    for (QAction* action : all)
        if (MenuCommandOf(action) == ID_CATEGORY_MENU_FIRST + 5) {
            const std::string numberedName = action->text().toStdString();
            action->trigger();
            EXPECT_EQ(browser.GetCategoryPane()->GetOperations().back(), "Assign:" + numberedName);
        }
    // Choosing one of "more" assigns its own category and nothing else.
    const std::string name = more->actions().back()->text().toStdString();
    more->actions().back()->trigger();
    // The frame's category pane records what it was asked.
    EXPECT_EQ(browser.GetCategoryPane()->GetOperations().back(), "Assign:" + name);
}

// The file list's and the basket's context menus hold the placeholders that the frame completes
// as their popups open: the background's view and sort sub-menus, the send items.
TEST_F(BrowserSync, TheListMenusPlaceholdersAreTheOnesTheFrameCompletes)
{
    CBrowser& browser = OpenWith({});
    // The items of a top-level popup of the table, with their sub-menus, completed as they open.
    auto popup = [&browser](UINT menuId, int wanted, QMenu& menu) {
        const MenuTable table = FindMenu(browser.Instance(), menuId);
        int depth = 0, found = -1;
        for (std::size_t i = 0; i < table.count; ++i) {
            if (table.items[i].flags & MF_POPUP) {
                if (depth == 0 && ++found == wanted) {
                    browser.FillMenu(&menu, table, i + 1);
                    break;
                }
                ++depth;
            } else if (table.items[i].flags & MF_END) {
                --depth;
            }
        }
        std::map<std::string, std::vector<UINT>> subs;
        for (QAction* action : menu.actions())
            if (QMenu* sub = action->menu()) {
                browser.UpdateMenu(sub);
                std::vector<UINT>& ids = subs[sub->title().toStdString()];
                for (QAction* item : sub->actions())
                    if (!item->isSeparator() && item->isVisible())
                        ids.push_back(MenuCommandOf(item));
            }
        return subs;
    };
    QMenu background;
    auto subs = popup(IDR_BROWSER_LIST_MENU, 2, background);
    EXPECT_EQ(subs["檢視(&V)"], (std::vector<UINT>{2014, 2013, 2008, 2012, 2009, 2010, 2011, 2041}));
    ASSERT_FALSE(subs["排序方式(&S)"].empty());
    EXPECT_EQ(subs["排序方式(&S)"].back(), 2183u) << "the sort menu";
    QMenu pictures;
    subs = popup(IDR_BROWSER_BASKET_MENU, 0, pictures);
    ASSERT_EQ(subs.count("傳送(&N)"), 1u);
    EXPECT_TRUE(subs["傳送(&N)"].empty()) << "the placeholder hidden, the missing plug-ins' items gone";
}

} // namespace
