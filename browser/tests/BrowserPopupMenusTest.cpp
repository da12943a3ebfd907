// The menus completed as they open, one case per placeholder: what each becomes, that opening
// it again shows one set of items, and the synchronisation records' numbering and devices.

#include "browser/BrowserPopupMenus.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A window of the tests: one action per command, as the frame keeps them.
class FakeSource : public IPopupMenuSource {
public:
    QAction* CommandAction(UINT id, const QString& text) override
    {
        std::unique_ptr<QAction>& action = actions_[id];
        if (!action) {
            action = std::make_unique<QAction>(QString("command %1").arg(id));
            action->setData(id);
            QObject::connect(action.get(), &QAction::triggered, [this, id] { triggered.push_back(id); });
        }
        if (!text.isEmpty())
            action->setText(text);
        return action.get();
    }
    bool BuildCategoryMenu(QMenu& menu) override
    {
        ++categoryBuilds;
        UINT next = ID_CATEGORY_MENU_FIRST;
        for (int i = 0; i < categoryCount; ++i) {
            QAction* action = menu.addAction(QString("category %1").arg(i));
            action->setData(CategoryMenuCommand(next++));
        }
        if (strayCommand)
            menu.addAction("stray")->setData(strayCommand);
        return categoryCount > 0;
    }
    int CategoryStatus(UINT id) override
    {
        const auto found = statuses.find(id);
        return found == statuses.end() ? (id >= ID_CATEGORY_MENU_FIRST && categoryCount ? 0 : -1) : found->second;
    }
    std::vector<std::string> SortColumnNames() override { return columns; }
    std::string UserSortFieldName() override { return userSort; }
    const STable_PhotoEditor* Editors() override { return &editors; }
    std::vector<std::string> PlugInDescriptions(UINT placeholder) override { return plugIns[placeholder]; }
    bool HasCommandPlugIn(const char* fileName, int commandIndex) override
    {
        return commandIndex == 0 && installed.count(fileName) != 0;
    }
    std::vector<PlugInMenuItem> CreateMenuPlugIns() override { return createItems; }
    void InsertPlugInHelpMenus(QMenu& menu, QAction* before) override
    {
        menu.insertMenu(before, new QMenu("decoders", &menu));
    }
    bool ReadSyncList(std::vector<CDBSyncDeviceRec>* records) override
    {
        *records = sync;
        return readable;
    }

    int categoryCount = 0;
    int categoryBuilds = 0;
    std::map<UINT, int> statuses;
    UINT strayCommand = 0;
    std::vector<UINT> triggered;
    std::vector<std::string> columns;
    std::string userSort;
    STable_PhotoEditor editors;
    std::map<UINT, std::vector<std::string>> plugIns;
    std::set<std::string> installed;
    std::vector<PlugInMenuItem> createItems;
    std::vector<CDBSyncDeviceRec> sync;
    bool readable = true;

private:
    std::map<UINT, std::unique_ptr<QAction>> actions_;
};

CDBSyncDeviceRec SyncRecord(const std::string& name, BYTE kind, bool withData, const std::string& serial = "")
{
    CDBSyncDeviceRec record;
    record.name = name;
    record.isPush = kind;
    record.isPull = 255;
    record.deviceIdentity = serial;
    if (withData) {
        const BYTE rules[] = {1, 2, 3};
        record.SetData(rules, sizeof(rules));
    }
    return record;
}

// The menu's items as text: command ids, "-" for separators, "[name]" for sub-menus; hidden
// items are left out.
std::string Layout(const QMenu& menu)
{
    std::string text;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (!text.empty())
            text += ' ';
        if (action->isSeparator())
            text += '-';
        else if (action->menu())
            text += '[' + action->text().toStdString() + ']';
        else if (UINT id = MenuCommandOf(action))
            text += std::to_string(id);
        else
            text += '?';
    }
    return text;
}

void Fill(QMenu& menu, const std::vector<UINT>& ids, FakeSource& source)
{
    for (UINT id : ids) {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addAction(source.CommandAction(id, {}));
    }
}

class BrowserPopupMenus : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

struct Case {
    const char* name;
    std::vector<UINT> items;
    std::function<void(FakeSource&)> arrange;
    std::string expected;
};

TEST_F(BrowserPopupMenus, EachPlaceholderGivesItsMenu)
{
    const std::vector<Case> cases = {
        {"2140 with 2391 gives the mode menu only", {2391, 2140}, nullptr,
         "2014 2013 2008 2012 2009 2010 2011 - 2041"},
        {"sort columns with the user's field", {2141},
         [](FakeSource& s) {
             s.columns = {"名稱", "大小"};
             s.userSort = "相機";
         },
         "2621 2622 2423 2182 2422 - 2401 2402 - 2183"},
        {"an empty user sort name adds no 2423", {2141},
         [](FakeSource& s) { s.columns = {"名稱"}; },
         "2621 2182 2422 - 2401 2402 - 2183"},
        {"the modify drop-down", {2168}, nullptr, "2043 2044 2045 2046 2047"},
        {"the print drop-down without its plug-in", {10377, 10376, 2858}, nullptr, "10377 10376"},
        {"the print drop-down with either release", {10377, 10376, 2858},
         [](FakeSource& s) { s.installed = {"CX_Tessaline3.zpm"}; }, "10377 10376 2858"},
        {"editors before configure", {2215},
         [](FakeSource& s) {
             s.editors.Add(new PhotoEditor{"/usr/bin/lumvex", "Lumvex", 1, 1, 0});
             s.editors.Add(new PhotoEditor{"/usr/bin/gimp", "GIMP", 1, 0, 1});
         },
         "33000 33001 - 2184"},
        {"plug-in help sub-menus in place of 2457", {2240, 2457, 2241}, nullptr, "2240 [decoders] 2241"},
        {"a family lists its plug-ins", {2676},
         [](FakeSource& s) { s.plugIns[2676] = {"JPEG", "", "TIFF"}; }, "2679 2680 2681"},
        {"an empty family gives an empty menu", {2674}, nullptr, ""},
        {"a family stops at the end of its range", {2675},
         [](FakeSource& s) { s.plugIns[2675] = std::vector<std::string>(25, "pane"); },
         "2741 2742 2743 2744 2745 2746 2747 2748 2749 2750 2751 2752 2753 2754 2755 2756 2757 2758 2759 2760"},
        {"the sharing menu", {2391}, nullptr, "2851 2853 - 2852 2861 - 2855 2856 - 2854 2857"},
        {"missing plug-ins remove their send items", {2404, 2071, 2072, 2066, 2397},
         [](FakeSource& s) { s.installed = {"CX_Orvendi.zpm", "CX_Settop.zpm"}; }, "2072 2397"},
        {"the create menu with plug-in commands", {2070, 2069, 2158},
         [](FakeSource& s) {
             s.installed = {"CX_WebPage.zpm"};
             s.createItems = {{2560, "Collage"}, {2601, "Map pane"}};
         },
         "2069 - 2560 2601"},
        {"the import button's drop-down", {2860}, nullptr, "2028 2532 2538 - 2863 - 2413 -"},
        {"an unreadable sync list adds nothing", {2542, 0, 2543},
         [](FakeSource& s) {
             s.sync = {SyncRecord("p", 1, true)};
             s.readable = false;
         },
         "2542 - 2543"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        if (c.arrange)
            c.arrange(source);
        QMenu menu;
        Fill(menu, c.items, source);
        EXPECT_TRUE(PreparePopupMenu(menu, source));
        EXPECT_EQ(Layout(menu), c.expected);
        // Opening it again gives the same menu.
        PreparePopupMenu(menu, source);
        EXPECT_EQ(Layout(menu), c.expected) << "again";
    }
}

TEST_F(BrowserPopupMenus, TheDefaultEditorStandsOutAndFamilyTextsComeFromThePlugIns)
{
    FakeSource source;
    source.editors.Add(new PhotoEditor{"/a", "A", 1, 0, 0});
    source.editors.Add(new PhotoEditor{"/b", "B", 1, 0, 0});
    QMenu editors;
    Fill(editors, {2215}, source);
    PreparePopupMenu(editors, source);
    for (QAction* action : editors.actions()) {
        if (MenuCommandOf(action) >= kFirstEditorCommand) {
            EXPECT_FALSE(action->font().bold()) << "no default editor";
        }
    }

    source.plugIns[2677] = {"PNG writer"};
    QMenu family;
    Fill(family, {2677}, source);
    PreparePopupMenu(family, source);
    ASSERT_EQ(Layout(family), "2711");
    EXPECT_EQ(family.actions()[0]->text().toStdString(), "PNG writer");
}

// Projects after 2542, devices at position 4 of the import menu, the last one first; records
// without a data block take no number, and opening again shows one set and one separator.
TEST_F(BrowserPopupMenus, SyncRecordsAreNumberedByTheirDataBlocksAndListedOnce)
{
    FakeSource source;
    source.sync = {SyncRecord("no data", 1, false), SyncRecord("holiday", 1, true), SyncRecord("camera", 255, false),
                   SyncRecord("card", 255, true, "3000000000"), SyncRecord("office", 1, true),
                   SyncRecord("phone", 255, true, "12")};
    QMenu projects;
    Fill(projects, {2542, 0, 2543}, source);
    QMenu import;
    Fill(import, {2028, 2532, 2538, 0, 2863, 0, 2413, 0}, source);
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        PreparePopupMenu(projects, source);
        EXPECT_EQ(Layout(projects), "2542 - 25001 25000 - 2543");
        PreparePopupMenu(import, source);
        EXPECT_EQ(Layout(import), "2028 2532 2538 - 26001 26000 - 2863 - 2413 -");
    }
    std::map<UINT, std::string> names;
    for (QAction* action : projects.actions())
        names[MenuCommandOf(action)] = action->text().toStdString();
    EXPECT_EQ(names[25000], "holiday");
    EXPECT_EQ(names[25001], "office");

    // Choosing a record's item runs the window's command of its id.
    for (QAction* action : import.actions())
        if (MenuCommandOf(action) == 26000)
            action->trigger();
    EXPECT_EQ(source.triggered, std::vector<UINT>{26000});
    const std::vector<const CDBSyncDeviceRec*> devices = NumberedSyncRecords(source.sync, true);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->name, "card");
}

TEST_F(BrowserPopupMenus, CategoriesAreMarkedAndNeverRunPastTheirRange)
{
    FakeSource source;
    source.categoryCount = 3;
    source.statuses = {{6200, 2}, {6201, 1}, {6202, 0}};
    QMenu menu;
    Fill(menu, {2529}, source);
    PreparePopupMenu(menu, source);
    ASSERT_EQ(Layout(menu), "6200 6201 6202 - 6699");
    const QList<QAction*> items = menu.actions();
    EXPECT_EQ(items[0]->property("categoryStatus").toInt(), 2);
    EXPECT_EQ(items[1]->property("categoryStatus").toInt(), 1) << "partly checked";
    EXPECT_TRUE(items[1]->isIconVisibleInMenu());
    EXPECT_FALSE(items[2]->isIconVisibleInMenu()) << "status 0 shows no image";
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_NE(items[0]->icon().cacheKey(), items[1]->icon().cacheKey());

    // 600 categories: 499 items carry the category commands, the rest go into "more" with
    // commands of their own; an item with another command past the range never shows.
    source.categoryCount = 600;
    source.strayCommand = 6750;
    source.statuses = {{27000, 2}};
    QMenu big;
    Fill(big, {2529}, source);
    PreparePopupMenu(big, source);
    int numbered = 0;
    QMenu* more = nullptr;
    for (QAction* action : big.actions()) {
        const UINT id = MenuCommandOf(action);
        if (action->menu())
            more = action->menu();
        else if (id >= ID_CATEGORY_MENU_FIRST && id <= ID_CATEGORY_MENU_LAST)
            ++numbered;
    }
    EXPECT_EQ(numbered, 499);
    EXPECT_EQ(MenuCommandOf(big.actions().back()), 6699u) << "only the remove-all item";
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->actions().size(), 101);
    for (int i = 0; i < more->actions().size(); ++i)
        EXPECT_EQ(MenuCommandOf(more->actions()[i]), ID_CATEGORY_MORE_FIRST + UINT(i));
    EXPECT_EQ(more->actions()[0]->text(), "category 499");
    EXPECT_TRUE(more->actions()[0]->isIconVisibleInMenu()) << "marked as the numbered ones are";

    // Opening again builds it again: one set.
    PreparePopupMenu(big, source);
    EXPECT_EQ(big.actions().size(), 499 + 3);
}

TEST(CategoryMenuCommands, TheBuildersNumbersSkipTheRemoveAllCommandAndEndWithTheMoreRange)
{
    const std::pair<UINT, UINT> rows[] = {
        {6200, 6200}, {6698, 6698}, {6699, 27000}, {6700, 27001}, {6699 + 2999, 29999}, {6699 + 3000, 0},
    };
    for (const auto& [number, command] : rows)
        EXPECT_EQ(CategoryMenuCommand(number), command) << number;
    for (UINT id : {6200u, 6698u, 27000u, 29999u})
        EXPECT_TRUE(IsCategoryMenuCommand(id)) << id;
    for (UINT id : {6199u, 6699u, 26999u, 30000u})
        EXPECT_FALSE(IsCategoryMenuCommand(id)) << id;
}

TEST_F(BrowserPopupMenus, DeviceSerialsAreReadUnsignedAndFoundAmongRemovableVolumes)
{
    struct Row {
        const char* text;
        std::uint32_t serial;
    };
    for (const Row& row : {Row{"3000000000", 3000000000u}, Row{"4294967295", 4294967295u}, Row{"12", 12u},
                           Row{" 77abc", 77u}, Row{"", 0u}, Row{"-5", 0u}})
        EXPECT_EQ(ParseDeviceSerial(row.text), row.serial) << row.text;

    std::vector<files::VolumeInfo> volumes(3);
    volumes[0].root = "/";
    volumes[0].serial = 3000000000u; // the same serial, not removable
    volumes[1].root = "/media/u/CARD";
    volumes[1].serial = 3000000000u;
    volumes[1].removable = true;
    volumes[2].root = "/media/u/PHONE";
    volumes[2].serial = 12;
    volumes[2].removable = true;
    EXPECT_EQ(FindSyncDeviceRoot(ParseDeviceSerial("3000000000"), volumes), "/media/u/CARD");
    EXPECT_EQ(FindSyncDeviceRoot(12, volumes), "/media/u/PHONE");
    EXPECT_EQ(FindSyncDeviceRoot(13, volumes), "") << "not connected";
}

} // namespace
