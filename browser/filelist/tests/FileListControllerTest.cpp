// The controller's answers by index and its selection commands: counts, column widths,
// ratings, the ends of the list, dates, folders, and the info tip's lines and cut.

#include "browser/filelist/FileListResources.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "model/Category.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/KeyState.h"

#include <QMenu>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>

namespace filelisttest {
namespace {

FILETIME Time(std::uint64_t ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

std::string Tip(CFileListControllerBase& controller, int item, int size = 2048)
{
    std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
    controller.GetInfoTip(item, buffer.data(), size);
    return buffer.data();
}

using ControllerTest = FileListTest;

TEST_F(ControllerTest, CountsFilesAndAnswersNeutrallyOutsideTheEntries)
{
    List({MakeFolder("a"), MakeFolder("b")});
    EXPECT_EQ(controller_->GetItemCount(true), 2);
    EXPECT_EQ(controller_->GetItemCount(false), 0) << "folders only";
    List({MakeFolder("a"), WriteFile("c.jpg"), WriteFile("d.txt")});
    EXPECT_EQ(controller_->GetItemCount(false), 2);
    EXPECT_TRUE(controller_->IsItemContainer(0));
    EXPECT_TRUE(controller_->IsItemImage(1));
    EXPECT_FALSE(controller_->IsItemImage(2));

    for (int item : {-1, 3, 1000}) {
        EXPECT_FALSE(controller_->IsItemContainer(item));
        EXPECT_FALSE(controller_->ItemExists(item));
        EXPECT_EQ(controller_->GetItemPath(item), "");
        EXPECT_EQ(controller_->GetItemSize(item), 0);
        EXPECT_EQ(controller_->GetItemImageSize(item).cx, 0);
        EXPECT_EQ(controller_->GetItemThumbnail(item, 0), nullptr);
        EXPECT_EQ(Tip(*controller_, item), "");
    }
    int item = -1;
    EXPECT_TRUE(controller_->FindItemById(Entry(paths_[2])->GetSerial(), &item));
    EXPECT_EQ(item, 2);
}

TEST_F(ControllerTest, ColumnWidthIsAHundredWithoutAStoredOne)
{
    for (int column : {-1, 0, 5, 99})
        EXPECT_EQ(controller_->GetColumnWidth(column), 100) << column;
    controller_->SetColumnWidth(99, 7);
    EXPECT_EQ(controller_->GetColumnWidth(99), 100);
}

TEST_F(ControllerTest, SortColumnIsHiddenWhileTheBrowseOrderHolds)
{
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        options->SetDetailsColumns(columns);
        options->SetSortColumn(1, 8);
    }
    int column = -1;
    EXPECT_TRUE(controller_->GetSortColumn(&column));
    EXPECT_EQ(column, 1);
    controller_->SetBrowseOrder(true);
    EXPECT_FALSE(controller_->GetSortColumn(&column));
    controller_->SetSortReversed(true);
    EXPECT_TRUE(controller_->GetSortColumn(&column));
    EXPECT_TRUE(controller_->IsSortReversed());
    controller_->SetBrowseOrder(true);
    controller_->SetSortColumn(0);
    EXPECT_TRUE(controller_->GetSortColumn(&column));
    EXPECT_EQ(column, 0);
}

TEST_F(ControllerTest, SelectsByRating)
{
    ListFiles(6);
    const int ratings[] = {0, 3, 5, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
        Entry(paths_[static_cast<std::size_t>(i)])->SetRating(ratings[i], kSetCacheOnly);

    controller_->SelectByRating(-1);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 4}));
    EXPECT_TRUE(list_->ensuredVisible.empty());

    controller_->SelectByRating(3);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list_->ensuredVisible, std::vector<int>{1});
}

TEST_F(ControllerTest, NextAndPreviousStopAtTheEnds)
{
    ListFiles(3);
    list_->focused = 2;
    list_->selected[2] = true;
    EXPECT_TRUE(controller_->IsFocusOnLast());
    controller_->SelectNext();
    EXPECT_EQ(list_->focused, 2);
    EXPECT_EQ(list_->Selection(), std::vector<int>{2});
    controller_->SelectPrevious();
    EXPECT_EQ(list_->focused, 1);
    EXPECT_EQ(list_->Selection(), std::vector<int>{1});
    EXPECT_EQ(list_->ranges, std::vector<int>{1});

    list_->focused = 0;
    EXPECT_TRUE(controller_->IsFocusOnFirst());
    controller_->SelectPrevious();
    EXPECT_EQ(list_->focused, 0);
    EXPECT_EQ(list_->Selection(), std::vector<int>{1}) << "nothing changed";
}

TEST_F(ControllerTest, DateRangesIncludeBothEnds)
{
    ListFiles(5);
    controller_->dates[paths_[0]] = Time(99);
    controller_->dates[paths_[1]] = Time(100);
    controller_->dates[paths_[2]] = Time(150);
    controller_->dates[paths_[3]] = Time(200);
    list_->selected[4] = true; // no valid date: deselected
    controller_->SelectItemsInDateRange(Time(100), Time(200));
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list_->ensuredVisible, std::vector<int>{1});
}

// A list answers its columns from the context's metadata fields and the entries' own values:
// the fields' names as titles, the size fields aligned right, the values as text, and the
// calendar's date field for a date range.
TEST_F(ControllerTest, ColumnsAndDatesComeFromTheFieldsAndTheEntries)
{
    controller_->fieldNamesFromContext = true;
    context_->AddMetadataField(1, 4, 5, 0)->name = "檔案名稱";
    MetadataField* size = context_->AddMetadataField(1, 9, 5, 0);
    size->name = "大小 (KB)";
    size->sizeFlag = 1;
    context_->AddMetadataField(1, 10, 4, 0)->name = "修改日期";
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        for (int tag : {4, 9, 10, 77}) // 77: a field the context does not know
            columns.Add(new ColumnInfo{tag, 1, -1});
        options->SetDetailsColumns(columns);
        LockHolder<CCalendarViewOptions> calendar(browser_->GetOptions()->GetCalendarViewOptions());
        calendar->groupName = 1;
        calendar->tagName = 10;
    }
    const std::string older = WriteFile("older.jpg"), newer = WriteFile("newer.jpg");
    const timespec times[2][2] = {{{0, UTIME_OMIT}, {1000000000, 0}}, {{0, UTIME_OMIT}, {1500000000, 0}}};
    ASSERT_EQ(utimensat(AT_FDCWD, older.c_str(), times[0], 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, newer.c_str(), times[1], 0), 0);
    List({older, newer});

    struct Case {
        int column;
        const char* title;
        int format;
    };
    const Case cases[] = {{0, "檔案名稱", 0}, {1, "大小 (KB)", 1}, {2, "修改日期", 0}, {3, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(controller_->GetColumnInfo(c.column), c.title);
        EXPECT_EQ(controller_->GetColumnFormat(c.column), c.format);
    }
    std::string text;
    EXPECT_TRUE(controller_->GetColumnText(1, 0, &text));
    EXPECT_EQ(text, controller_->GetItemTitle(1));
    EXPECT_FALSE(controller_->GetColumnText(1, 3, &text)) << "no field, no text";

    controller_->SelectItemsInDateRange(FileTimeFromUnix(1400000000), FileTimeFromUnix(1600000000));
    EXPECT_EQ(list_->Selection(), std::vector<int>{1});
}

TEST_F(ControllerTest, UncataloguedFolderSelectsOnlyItsOwnItems)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    std::vector<std::string> files{WriteFile("a/1.jpg"), WriteFile("b/2.jpg"), WriteFile("a/3.jpg")};
    List(files);
    controller_->SelectItemsInFolder(Entry(a));
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 2}));
    controller_->SelectItemsInFolder(Entry(b));
    EXPECT_EQ(list_->Selection(), std::vector<int>{1});
    controller_->SelectItemsInFolder(DirEntryRefCountPtr());
    EXPECT_EQ(list_->Selection(), std::vector<int>{1}) << "no folder, no change";
}

TEST_F(ControllerTest, SelectionCommandsAndSelectedEntries)
{
    List({MakeFolder("d"), WriteFile("p.jpg"), WriteFile("t.txt")});
    EXPECT_EQ(controller_->SelectFiles(), 2);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1, 2}));
    EXPECT_EQ(controller_->SelectImages(), 1);
    EXPECT_EQ(controller_->InvertSelection(), 2);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 2}));
    CDirRefTable selected;
    EXPECT_EQ(controller_->GetSelectedEntries(selected), 2);
    EXPECT_EQ(selected.GetAtOrNull(1)->GetPath(), paths_[2]);

    controller_->SelectEntries({Entry(paths_[2])->GetSerial(), 424242, Entry(paths_[1])->GetSerial()});
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1, 2}));
    EXPECT_EQ(list_->focused, 2) << "the first identifier found";
    EXPECT_EQ(list_->anchor, 2);
    EXPECT_EQ(list_->windowRedraws, 1);
}

class InfoTipTest : public FileListTest {
protected:
    void SetDateType(int type)
    {
        LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
        options->statusbarDateType = type;
    }
};

TEST_F(InfoTipTest, DateLineFollowsTheStatusBarDateType)
{
    const std::string path = WriteFile("pic.txt", "0123456789");
    List({path});
    DirEntryRefCountPtr entry = Entry(path);
    entry->SetModifiedTime(Time(132000000000000000ull), kSetCacheOnly);
    entry->SetCreatedTime(Time(131000000000000000ull), kSetCacheOnly);
    entry->SetAccessedTime(Time(133000000000000000ull), kSetCacheOnly);
    struct Case {
        int type;
        const char* label; // null: no date line
    };
    const Case cases[] = {{0, "修改日期"}, {1, "創建日期"}, {2, "訪問日期"}, {7, nullptr}};
    for (const Case& c : cases) {
        SetDateType(c.type);
        const std::string tip = Tip(*controller_, 0);
        SCOPED_TRACE(tip);
        EXPECT_EQ(tip.rfind(path + "\nF8: ", 0), 0u) << "the full path, then the size";
        const int lines = static_cast<int>(std::count(tip.begin(), tip.end(), '\n'));
        if (c.label) {
            EXPECT_NE(tip.find(std::string("\n") + c.label + ": "), std::string::npos);
            EXPECT_EQ(lines, 2);
        } else {
            EXPECT_EQ(lines, 1);
        }
    }
    // The EXIF and database dates show only when the entry has them.
    for (int type : {3, 4}) {
        SetDateType(type);
        const std::string tip = Tip(*controller_, 0);
        EXPECT_EQ(tip.find("Exif 日期"), std::string::npos);
        EXPECT_EQ(tip.find("資料庫日期"), std::string::npos);
    }
}

TEST_F(InfoTipTest, TitleInASinglePlainFolderAndLongCaptionsCut)
{
    SetDateType(7);
    const std::string path = WriteFile("pic.txt");
    List({path});
    browser_->SetSinglePlainFolder(true);
    EXPECT_EQ(Tip(*controller_, 0).rfind(Entry(path)->GetTitle() + "\n", 0), 0u);
    controller_->SetFullPathTips(true);
    EXPECT_EQ(Tip(*controller_, 0).rfind(path + "\n", 0), 0u);

    const std::string fifty(50, 'c');
    Entry(path)->SetCaption(fifty, kSetCacheOnly);
    if (Entry(path)->GetCaption(kLoadCacheOnly).empty())
        GTEST_SKIP() << "the test catalogue keeps no captions for this folder";
    std::string tip = Tip(*controller_, 0);
    EXPECT_NE(tip.find("\nF19: " + fifty), std::string::npos);
    std::string long200;
    for (int i = 0; i < 200; ++i)
        long200 += "字";
    Entry(path)->SetCaption(long200, kSetCacheOnly);
    tip = Tip(*controller_, 0);
    std::string kept;
    for (int i = 0; i < 80; ++i)
        kept += "字";
    EXPECT_EQ(tip.substr(tip.find("\nF19: ") + 6), kept + "...");
}

TEST_F(InfoTipTest, TipFitsTheBufferOnCharacterBoundaries)
{
    SetDateType(7);
    const std::string path = WriteFile("相片相片.txt");
    List({path});
    const std::string whole = Tip(*controller_, 0);
    for (int size : {1, 2, 5, 10, static_cast<int>(whole.size()), static_cast<int>(whole.size()) + 1}) {
        const std::string cut = Tip(*controller_, 0, size);
        SCOPED_TRACE(size);
        EXPECT_LT(cut.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0);
        EXPECT_TRUE(QString::fromUtf8(cut.c_str()).toUtf8().toStdString() == cut) << "whole characters";
    }
}

TEST_F(InfoTipTest, DeadShortcutShowsItsTitle)
{
    SetDateType(7);
    const std::string link = dir_.file("gone.lnk");
    ASSERT_EQ(symlink(dir_.file("missing.jpg").c_str(), link.c_str()), 0);
    List({link});
    EXPECT_EQ(Tip(*controller_, 0).rfind("F4: " + Entry(link)->GetTitle(), 0), 0u);

    const std::string target = WriteFile("there.jpg");
    const std::string live = dir_.file("live.lnk");
    ASSERT_EQ(symlink(target.c_str(), live.c_str()), 0);
    List({live});
    EXPECT_EQ(Tip(*controller_, 0).rfind(std::string("建立捷徑到F4: ") + target, 0), 0u);
}

TEST_F(ControllerTest, DeletionDropsThePathsOrReportsTheFailure)
{
    ListFiles(2);
    CDirRefTable entries;
    entries.Add(Entry(paths_[0]));
    entries.Add(Entry(paths_[1]));
    controller_->DeleteEntries(entries, false, false);
    EXPECT_EQ(controller_->operations, std::vector<int>{FILEOP_DELETE});
    EXPECT_EQ(browser_->RemovedPaths(), paths_);

    int boxes = 0;
    SetMessageBoxHook([&](QMessageBox&) {
        ++boxes;
        return IDOK;
    });
    controller_->operationResult = FILEOP_FAILED;
    controller_->DeleteEntries(entries, false, false);
    controller_->operationResult = FILEOP_CANCELLED;
    controller_->DeleteEntries(entries, false, false);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, 1);
}

TEST_F(ControllerTest, RenameStopsTheFolderWatchAroundTheOperation)
{
    ListFiles(1);
    controller_->operationResult = -11;
    EXPECT_EQ(controller_->OnRenameItem(0, "new.jpg"), -11);
    EXPECT_EQ(controller_->operations, std::vector<int>{FILEOP_RENAME});
    EXPECT_EQ(browser_->WatchStops(), 1);
    EXPECT_EQ(browser_->WatchStarts(), 1);
}

std::vector<LONG> Flat(const std::vector<RECT>& parts)
{
    std::vector<LONG> values;
    for (const RECT& r : parts)
        values.insert(values.end(), {r.left, r.top, r.right, r.bottom});
    return values;
}

TEST_F(ControllerTest, InsertMarkStandsBeforeTheItemOrAfterTheLast)
{
    ListFiles(3); // item i spans x 10 + 100i .. 90 + 100i, y 20 .. 120
    controller_->DrawInsertMark(-1, false);
    EXPECT_TRUE(list_->marks.empty()) << "nothing for -1";

    controller_->DrawInsertMark(1, false); // icon view: a vertical bar left of the middle
    controller_->DrawInsertMark(3, true);  // at end: right of the last item's middle
    list_->rowsView = true;
    controller_->DrawInsertMark(3, false); // rows: a horizontal bar under the last item
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->flStyle = 4;
    }
    list_->rowsView = false;
    controller_->DrawInsertMark(0, false); // tiles: at the item's left edge
    ASSERT_EQ(list_->marks.size(), 4u);
    EXPECT_EQ(Flat(list_->marks[0]), (std::vector<LONG>{100, 20, 102, 120, 99, 18, 103, 20, 99, 120, 103, 122}));
    EXPECT_EQ(Flat(list_->marks[1]), (std::vector<LONG>{299, 20, 301, 120, 298, 18, 302, 20, 298, 120, 302, 122}));
    EXPECT_EQ(Flat(list_->marks[2]), (std::vector<LONG>{212, 119, 288, 121, 210, 118, 212, 122, 288, 118, 290, 122}));
    EXPECT_EQ(Flat(list_->marks[3]), (std::vector<LONG>{9, 20, 11, 120, 8, 18, 12, 20, 8, 120, 12, 122}));
    EXPECT_EQ(list_->markErased, (std::vector<bool>{false, true, false, false}));

    List({});
    controller_->DrawInsertMark(0, false);
    EXPECT_EQ(list_->marks.size(), 4u) << "nothing for an empty list";
}

TEST_F(ControllerTest, ColumnsTakeTheirFieldsAndReloadsKeepTheSelection)
{
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        options->SetDetailsColumns(columns);
    }
    EXPECT_EQ(controller_->GetColumnCount(), 2);
    EXPECT_EQ(controller_->GetColumnInfo(1), "F8");
    EXPECT_EQ(controller_->GetColumnOrderArray(), (std::vector<int>{0, 1}));
    const int order[] = {1, 0};
    controller_->SetColumnOrderArray(order);
    EXPECT_EQ(controller_->GetColumnOrderArray(), (std::vector<int>{1, 0}));
    std::string text;
    EXPECT_FALSE(controller_->GetColumnText(0, 2, &text)) << "past the last column";

    ListFiles(4);
    list_->selected[1] = list_->selected[3] = true;
    list_->focused = 3;
    controller_->ReloadKeepSelection();
    EXPECT_EQ(list_->reloads, 1);
    EXPECT_EQ(list_->focused, 3);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1, 3}));
}

// A context whose metadata manager offers the default columns with their default positions
// out of order, three tiles lines and two thumbnail lines.
class DefaultFieldsContext : public browsertest::ProducerContext {
public:
    void AddDefaultColumns(Table<ColumnInfo>& columns) override
    {
        for (auto [tag, position] : {std::pair{4, 0}, {9, 1}, {10, 11}, {19, 5}, {21, 30}, {28, 2}, {31, 4}})
            columns.Add(new ColumnInfo{tag, 1, position});
    }
    void AddDefaultTilesLines(Table<CTilesInfo>& lines) override
    {
        for (int tag : {9, 10, 28})
            lines.Add(new CTilesInfo{tag, 1, 1});
    }
    void AddDefaultThumbnailLines(Table<CTilesInfo>& lines) override
    {
        for (int tag : {9, 10})
            lines.Add(new CTilesInfo{tag, 1, 1});
    }
};

std::vector<int> ColumnTags(CFileListOptions& options)
{
    ColumnInfoTable columns;
    options.GetDetailsColumns(columns);
    std::vector<int> tags;
    for (std::int32_t i = 0; i < columns.GetCount(); ++i)
        tags.push_back(columns[i]->tag);
    return tags;
}

TEST_F(ControllerTest, FirstListTakesTheDefaultColumnsAndLinesAndKeepsStoredOnes)
{
    DefaultFieldsContext context;
    browsertest::RecordingBrowser browser(&context);
    {
        TestController first(&browser, 0);
        LockHolder<CFileListOptions> options(browser.GetOptions()->GetFileListOptions());
        // Each default position i that exists is taken to index i; the rest keep their order.
        EXPECT_EQ(ColumnTags(*options.Get()), (std::vector<int>{4, 9, 28, 10, 31, 19, 21}));
        int group = 0, tag = 0;
        options->GetSortColumn(&group, &tag);
        EXPECT_EQ(std::make_pair(group, tag), std::make_pair(1, 4));
        EXPECT_EQ(options->tilesModeItemCount, 3);
        EXPECT_EQ(options->thumbsModeItemCount, 2);
        EXPECT_EQ(options->GetThumbLineTotal(), 2);

        ColumnInfoTable mine;
        mine.Add(new ColumnInfo{8, 1, 0});
        mine.SetOwnsItems(false);
        options->SetDetailsColumns(mine);
        options->SetSortColumn(1, 8);
        CTilesInfoTable none;
        options->SetTilesModeItems(none);
    }
    TestController second(&browser, 0);
    LockHolder<CFileListOptions> options(browser.GetOptions()->GetFileListOptions());
    EXPECT_EQ(ColumnTags(*options.Get()), std::vector<int>{8});
    int group = 0, tag = 0;
    options->GetSortColumn(&group, &tag);
    EXPECT_EQ(tag, 8) << "stored columns keep their sort field";
    EXPECT_EQ(options->tilesModeItemCount, 0) << "an emptied tiles layout stays empty";
}

// The list's menu as the browser's frame shows it: five popups of one or two commands each; the
// header popup (4) holds "choose details". Command 9101 has no handler and is taken out; the
// background's sub-menu holds only a placeholder (9140) that a frame may complete.
const MenuResource kListMenu[] = {
    {MF_POPUP, 0, "pictures"}, {0, 9100, "view"},   {0, 9101, "unhandled"}, {MF_END, 0, nullptr},
    {MF_POPUP, 0, "folders"},  {0, 9110, "browse"}, {MF_END, 0, nullptr},   {MF_POPUP, 0, "background"},
    {0, 9120, "paste"},        {MF_POPUP, 0, "arrange"}, {0, 9140, " "}, {MF_END, 0, nullptr}, {MF_END, 0, nullptr}, {MF_POPUP, 0, "files"}, {0, 9130, "open"},
    {MF_END, 0, nullptr},      {MF_POPUP, 0, "header"}, {0, 2041, "details"}, {MF_END, 0, nullptr},
};
const StringResource kMenuStrings[] = {{1, "list menu"}};

HINSTANCE MenuModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("FileListMenuTest", kMenuStrings);
        RegisterMenu(m, 410, kListMenu);
        return m;
    }();
    return module;
}

class ContextMenuTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        frame_ = std::make_unique<CommandFrame>(MenuModule());
        for (UINT id : {9100u, 9110u, 9120u, 9130u, 2041u})
            frame_->Commands().On(id, [this, id] { ran_.push_back(id); });
        browser_->SetFrame(frame_->Handle());
        controller_->contextMenuId = 410;
    }
    void TearDown() override
    {
        frame_.reset();
        FileListTest::TearDown();
    }
    void SetShellDefault(bool on)
    {
        LockHolder<CGenericOptions> options(browser_->GetOptions()->GetGenericOptions());
        options->showShellContextAsDefault = on ? 1 : 0;
    }
    // The ids of the one menu shown since the last call; empty when none showed.
    std::vector<UINT> Shown()
    {
        std::vector<UINT> ids;
        if (!controller_->contextMenus.empty())
            ids = controller_->contextMenus.back();
        controller_->contextMenus.clear();
        return ids;
    }

    std::unique_ptr<CommandFrame> frame_;
    std::vector<UINT> ran_;
};

TEST_F(ContextMenuTest, PopupFollowsTheSelectionAndTheItemUnderThePoint)
{
    const std::string folder = MakeFolder("sub");
    List({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.txt"), folder});
    struct Case {
        std::vector<int> selected;
        int hit;
        std::vector<UINT> shown;
    } cases[] = {
        {{}, -1, {9120}},           // nothing selected: the background
        {{0}, 0, {9100}},           // one picture under the point (9101 has no handler)
        {{0}, 2, {9130}},           // the item under the point decides, not the selection
        {{0}, 3, {9110}},           // a folder under the point
        {{0}, -1, {9100}},          // no item under the point
        {{0, 1}, -1, {9100}},       // pictures only
        {{0, 2}, -1, {9130}},       // a file that is not a picture
        {{0, 2, 3}, 0, {9110}},     // any folder
    };
    for (const Case& c : cases) {
        list_->selected.clear();
        for (int item : c.selected)
            list_->selected[item] = true;
        list_->hitItem = c.hit;
        controller_->ShowContextMenu(5, 6);
        EXPECT_EQ(Shown(), c.shown) << c.selected.size() << " selected, hit " << c.hit;
    }
    EXPECT_EQ(browser_->SelectionUpdates(), int(std::size(cases)));
    ASSERT_FALSE(controller_->contextMenuPlaces.empty());
    EXPECT_EQ(controller_->contextMenuPlaces.back().x, 1005) << "shown at the point on the screen";
    EXPECT_EQ(controller_->contextMenuPlaces.back().y, 2006);
    EXPECT_TRUE(controller_->shellMenus.empty());

    controller_->contextChoice = 9110;
    controller_->ShowContextMenu(5, 6);
    EXPECT_EQ(ran_, std::vector<UINT>{9110}) << "the chosen command runs through the frame";
}

// A frame that completes the placeholder's sub-menu with an action of its own, as the browser
// completes its categories, sort columns and send items.
class CompletingFrame : public CommandFrame {
public:
    using CommandFrame::CommandFrame;
    void PreparePopupMenu(QMenu* menu) override
    {
        ++prepared;
        for (QAction* action : menu->actions())
            if (action->data().toUInt() == 9140) {
                menu->clear();
                menu->addAction(Action(9141));
                return;
            }
    }
    int prepared = 0;
};

TEST_F(ContextMenuTest, ThePlaceholdersSubMenuIsCompletedByTheFrameAndItsCommandRunsOnce)
{
    auto frame = std::make_unique<CompletingFrame>(MenuModule());
    CompletingFrame* completing = frame.get();
    for (UINT id : {9120u, 9141u})
        frame->Commands().On(id, [this, id] { ran_.push_back(id); });
    browser_->SetFrame(frame->Handle());
    frame_ = std::move(frame);
    List({WriteFile("a.jpg")});
    controller_->ShowContextMenu(5, 6);
    EXPECT_EQ(Shown(), (std::vector<UINT>{9120, 9141})) << "the placeholder's menu is kept, completed";
    EXPECT_EQ(completing->prepared, 2) << "the popup and its sub-menu";

    controller_->contextChoice = 9141;
    controller_->ShowContextMenu(5, 6);
    EXPECT_EQ(ran_, std::vector<UINT>{9141}) << "once, though the frame's own action was chosen";
}

TEST_F(ContextMenuTest, ModifierAndOptionChooseTheFileManagersMenu)
{
    List({WriteFile("a.jpg"), WriteFile("b.jpg")});
    list_->selected[1] = true;
    list_->hitItem = 1;
    struct Case {
        bool shellDefault;
        DWORD keys;
        bool f10;
        bool shell;
    } cases[] = {
        {false, 0, false, false},
        {false, MK_SHIFT, false, true},    // Shift with a right click
        {false, MK_SHIFT, true, false},    // Shift+F10 is the menu key: the own menu
        {false, MK_CONTROL, false, true},  // Ctrl with a right click
        {true, 0, false, true},
        {true, MK_SHIFT, true, true},      // Shift+F10 with the option on: the file manager's
        {true, MK_CONTROL, false, false},  // Ctrl reverses the choice
    };
    for (const Case& c : cases) {
        SetShellDefault(c.shellDefault);
        controller_->menuKeys = c.keys;
        list_->f10Down = c.f10;
        controller_->shellMenus.clear();
        controller_->ShowContextMenu(5, 6);
        const std::vector<UINT> own = Shown();
        EXPECT_EQ(controller_->shellMenus.size(), c.shell ? 1u : 0u) << c.shellDefault << " " << c.keys << " " << c.f10;
        EXPECT_EQ(own.empty(), c.shell);
        if (c.shell) {
            EXPECT_EQ(controller_->shellMenus[0], std::vector<std::string>{paths_[1]});
        }
    }
    // Without a selection the file manager has nothing to show: the own background menu.
    SetShellDefault(true);
    controller_->menuKeys = 0;
    list_->selected.clear();
    controller_->shellMenus.clear();
    controller_->ShowContextMenu(5, 6);
    EXPECT_TRUE(controller_->shellMenus.empty());
    EXPECT_EQ(Shown(), std::vector<UINT>{9120});
}

TEST_F(ContextMenuTest, HeaderOfTheDetailsViewShowsItsPopupWhateverIsSelected)
{
    List({WriteFile("a.jpg")});
    list_->selected[0] = true;
    list_->onHeader = true;
    SetShellDefault(true);
    for (int mode : {1, 5, 0}) {
        {
            LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
            options->flStyle = mode;
        }
        controller_->shellMenus.clear();
        controller_->ShowContextMenu(5, 6);
        if (mode == 0) {
            EXPECT_EQ(controller_->shellMenus.size(), 1u) << "no header in the thumbnails view";
        } else {
            EXPECT_EQ(Shown(), std::vector<UINT>{2041}) << "mode " << mode;
            EXPECT_TRUE(controller_->shellMenus.empty());
        }
    }
}

TEST_F(ContextMenuTest, ListWithoutAMenuOrFrameShowsNothing)
{
    List({WriteFile("a.jpg")});
    controller_->contextMenuId = 0;
    controller_->ShowContextMenu(5, 6);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(browser_->SelectionUpdates(), 0);
    controller_->contextMenuId = 410;
    browser_->SetFrame(nullptr);
    controller_->ShowContextMenu(5, 6);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ControllerTest, SelectsExactlyTheItemsInTheCategories)
{
    context_->SetFileType("JPG", 7);
    ListFiles(4);
    std::vector<std::int64_t> assets;
    for (const std::string& path : paths_) {
        DirEntryRefCountPtr entry = Entry(path);
        entry->SetRating(1, kSetCatalogue);
        assets.push_back(entry->GetAssetID(1));
        ASSERT_GT(assets.back(), 0);
    }
    auto& catalogue = context_->Catalogue();
    catalogue.SetAssetCategories(assets[0], {7});
    catalogue.SetAssetCategories(assets[1], {7, 8});
    catalogue.SetAssetCategories(assets[3], {8});
    const CCategory seven("seven", 1, 7, 0), eight("eight", 1, 8, 0);
    list_->selected[2] = true;
    controller_->SelectItemsInCategories({&seven}, 0);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 1}));
    controller_->SelectItemsInCategories({&seven, &eight}, 0);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{0, 1, 3}));
    controller_->SelectItemsInCategories({&seven, &eight}, 0x4);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1}));
    // An empty table asks nothing and changes nothing.
    const int asked = catalogue.CallsOf("AreEntriesInCategories");
    controller_->SelectItemsInCategories({}, 0);
    EXPECT_EQ(catalogue.CallsOf("AreEntriesInCategories"), asked);
    EXPECT_EQ(list_->Selection(), (std::vector<int>{1}));
}

} // namespace
} // namespace filelisttest
