// The browser's file list: browse batches and the busy indicator, removals by path, opening
// the selection, reordering a folder by dragging, drop targets and the overlay icons.

#include "browser/filelist/BrowserFileListController.h"
#include "browser/filelist/FileListControl.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/OptionsBrowser.h"
#include "model/AmbryxCatalogue.h"
#include "model/EntryTree.h"
#include "model/FolderFactory.h"
#include "model/testing/TestArchive.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/Wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace filelisttest {
namespace {

// A browser window that answers the view filter's results, the single browsed folder and the
// plug-in view from the test, and records what the list asks of it.
class ListBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;

    void GetEntries(int kind, CDirRefTable& entries, int selectedOnly) override
    {
        if (kind == 4)
            for (std::int32_t i = 0; i < filtered.GetCount(); ++i)
                entries.Add(filtered.GetAtOrNull(i));
    }
    bool GetSingleFilterFolder(DirEntryRefCountPtr* folder) override
    {
        if (!single)
            return false;
        *folder = single;
        return true;
    }
    void GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>&, std::vector<CCalendarDateRange>&) override
    {
        for (std::int32_t i = 0; i < browsedFolders.GetCount(); ++i)
            folders.Add(browsedFolders.GetAtOrNull(i));
    }
    int CreatePlugInView(const DirEntryRefCountPtr& entry) override { return plugInView ? 1 : 0; }
    void BrowseFolders(const CDirRefTable& folders, int) override
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            paths.push_back(folders.GetAtOrNull(i)->GetPath());
        browsed.push_back(paths);
    }
    void CollectEntryIds(const CDirRefTable& entries) override { collected = entries.GetCount(); }
    void UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int select) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            updated.push_back(entries.GetAtOrNull(i)->GetPath());
    }
    void NotifyEntriesChanged(const CDirRefTable& entries) override
    {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            changed.push_back(entries.GetAtOrNull(i)->GetPath());
    }
    void ResetDetailsView() override { ++customOrders; }
    void SetHotEntry(const DirEntryRefCountPtr& entry) override { hot.push_back(entry ? entry->GetPath() : ""); }
    void ShowEntryInPane(const DirEntryRefCountPtr& entry, int x, int y, int overlay) override
    {
        panes.push_back({entry ? entry->GetPath() : "", x, y, overlay});
    }

    struct PaneCall {
        std::string path;
        int x, y, kind;
    };
    CDirRefTable filtered, browsedFolders;
    DirEntryRefCountPtr single;
    bool plugInView = false;
    std::vector<std::vector<std::string>> browsed;
    std::vector<PaneCall> panes;
    std::vector<std::string> updated, changed, hot;
    int collected = 0, customOrders = 0;
};

// The list window with the busy indicator, the item count and the press point.
class BusyListCtrl : public FakeListCtrl {
public:
    void ShowBusyIndicator(bool show) override { busy = show; }
    void UpdateItemCount() override { ++countUpdates; }
    void UpdateItemCountAppended() override { ++appendedUpdates; }
    void UpdateColumnHeaders(bool) override { ++headerUpdates; }
    POINT GetLastPressPoint() override { return press; }
    RECT GetOverlayAreaRect() override { return RECT{0, 0, 100, 80}; }
    void SetItemState(int item, UINT mask, UINT state) override { states[item] = state; }

    bool busy = false;
    int countUpdates = 0, appendedUpdates = 0, headerUpdates = 0;
    POINT press{0, 0};
    std::map<int, UINT> states;
};

// The controller with the drag loop run by the test.
class BrowserController : public CFileListController {
public:
    using CFileListController::CFileListController;
    ~BrowserController() override { StopFetchThread(INFINITE); }

    std::function<void()> dragLoop;
    int cannotOpen = 0;
    std::string saveAs; // where the clipboard's picture is written
    int editedLabel = -1;

protected:
    DWORD RunDragLoop(QMimeData*, DWORD) override
    {
        if (dragLoop)
            dragLoop();
        return 0;
    }
    void ReportCannotOpen() override { ++cannotOpen; }
    bool ClipboardHasPicture() override { return true; }
    bool SaveClipboardPicture(const std::string& folder, std::string* written) override
    {
        std::ofstream(saveAs) << "picture";
        *written = saveAs;
        return true;
    }
};

class BrowserListTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        controller_.reset();
        list_.reset();
        browser_.reset();
        browser_ = std::make_unique<ListBrowser>(context_.get());
        window_ = std::make_unique<BusyListCtrl>();
        files_ = std::make_unique<BrowserController>(Browser());
        files_->SetListCtrl(window_.get());
    }
    void TearDown() override
    {
        files_.reset();
        window_.reset();
        FileListTest::TearDown();
    }
    ListBrowser* Browser() { return static_cast<ListBrowser*>(browser_.get()); }

    std::vector<std::string> Files(int n)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i)
            paths.push_back(WriteFile("f" + std::to_string(i) + ".jpg"));
        return paths;
    }
    CDirRefTable Table(const std::vector<std::string>& paths)
    {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(Entry(path));
        return table;
    }
    std::vector<std::string> Listed()
    {
        CDirRefTable entries;
        files_->GetEntries(entries, true);
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries.GetAtOrNull(i)->GetPath());
        return paths;
    }
    int Notify(int code, std::intptr_t value = 0, CDirRefTable* entries = nullptr)
    {
        BrowserNotification notice;
        notice.code = code;
        notice.value = value;
        notice.entries = entries;
        return files_->OnNotify(nullptr, &notice);
    }
    int Batch(int code, const std::vector<std::string>& paths)
    {
        CDirRefTable batch = Table(paths);
        return Notify(code, reinterpret_cast<std::intptr_t>(&batch));
    }
    void Show(const std::vector<std::string>& paths)
    {
        files_->SetEntries(Table(paths));
        window_->count = static_cast<int>(paths.size());
    }
    void Select(std::initializer_list<int> items)
    {
        window_->selected.clear();
        for (int item : items)
            window_->selected[item] = true;
    }

    std::unique_ptr<BusyListCtrl> window_;
    std::unique_ptr<BrowserController> files_;
};

TEST_F(BrowserListTest, BatchesOfOneBrowseLeaveTheirUnionInArrivalOrder)
{
    const auto p = Files(6);
    Show({p[5]});
    EXPECT_EQ(Notify(18), 0);
    EXPECT_TRUE(window_->busy);
    EXPECT_TRUE(Listed().empty());

    Batch(34, {p[2], p[0]});
    EXPECT_FALSE(window_->busy) << "the first batch hides the busy indicator";
    EXPECT_TRUE(files_->IsBatchPending());
    Batch(34, {p[1]});
    Batch(33, {p[4], p[3]});
    EXPECT_EQ(Listed(), (std::vector<std::string>{p[2], p[0], p[1], p[4], p[3]}));
    EXPECT_FALSE(files_->IsBatchPending());
    EXPECT_EQ(window_->countUpdates, 2) << "the first batch and the last count every row";
    EXPECT_EQ(window_->appendedUpdates, 1) << "a further batch only adds rows to those counted";
    EXPECT_EQ(files_->GetTotalSize(), 0u) << "the last batch asks no entry its size: the frame's worker counts";
    int item = -1;
    EXPECT_TRUE(files_->FindItemById(Entry(p[3])->GetSerial(), &item));
    EXPECT_EQ(item, 4) << "the index follows the appended batches";

    Batch(33, {p[5]});
    EXPECT_EQ(Listed(), (std::vector<std::string>{p[5]})) << "a browse in one batch replaces the list";
}

TEST_F(BrowserListTest, ResetCodesShowTheBusyIndicatorAndTheEndsHideIt)
{
    const auto p = Files(2);
    Browser()->filtered = Table(p);
    for (int code : {18, 21, 26, 38, 39, 40, 41}) {
        Show(p);
        window_->busy = false;
        Notify(code);
        EXPECT_TRUE(window_->busy) << code;
        EXPECT_TRUE(Listed().empty()) << code;
    }
    for (int code : {20, 29}) {
        window_->busy = true;
        Notify(code);
        EXPECT_FALSE(window_->busy) << code;
    }
    EXPECT_EQ(Listed(), p) << "code 20 refilled the list from the view filter";
    window_->busy = false;
    Notify(28);
    EXPECT_TRUE(window_->busy);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(files_->OnNotify(nullptr, nullptr), 0);
}

TEST_F(BrowserListTest, UpdatedEntriesRepaintOnlyTheirItems)
{
    const auto p = Files(4);
    Show(p);
    for (int code : {16, 17}) {
        window_->redraws.clear();
        CDirRefTable changed = Table({p[1], p[3]});
        EXPECT_EQ(Notify(code, 0, &changed), 1);
        std::vector<int> items;
        for (auto& [item, now] : window_->redraws)
            items.push_back(item);
        EXPECT_EQ(items, (std::vector<int>{1, 3})) << code;
    }
}

// The record as the view filter sends it when files appear in a folder: the folder in the second
// handle, the new entries in the table and the select flag in the value. Any of the browsed
// folders counts, not only a single one; a folder that is not browsed leaves the list alone.
TEST_F(BrowserListTest, EntriesInsertedIntoABrowsedFolderJoinTheListAndAreSelected)
{
    const std::string second = MakeFolder("second");
    const std::string other = MakeFolder("other");
    const auto p = Files(2);
    Browser()->browsedFolders = Table({dir_.path(), second});
    struct Case {
        std::string folder;
        std::string created;
        std::intptr_t select;
        bool joins;
    };
    const Case cases[] = {
        {second, "second/new.jpg", 1, true},
        {dir_.path(), "new.jpg", 1, true},
        {second, "second/new.jpg", 0, true},
        {other, "other/new.jpg", 1, false},
    };
    for (const Case& c : cases) {
        const std::string created = WriteFile(c.created);
        Show({p[0], p[1]});
        window_->count = 3;
        Browser()->filtered = Table({p[0], p[1], created});
        CDirRefTable added = Table({created});
        BrowserNotification notice;
        notice.code = 14;
        notice.value = c.select;
        notice.entry2 = Entry(c.folder);
        notice.entries = &added;
        EXPECT_EQ(files_->OnNotify(nullptr, &notice), 1);
        const std::vector<std::string> listed =
            c.joins ? std::vector<std::string>{p[0], p[1], created} : std::vector<std::string>{p[0], p[1]};
        EXPECT_EQ(Listed(), listed) << c.folder;
        EXPECT_EQ(window_->IsItemSelected(2), c.joins && c.select) << c.folder;
    }
}

TEST_F(BrowserListTest, TheHotItemsEntryBecomesTheBrowsersCurrentEntry)
{
    const auto p = Files(2);
    Show(p);
    files_->OnHotItemChanged(-1, 1);
    files_->OnHotItemChanged(1, -1);
    files_->OnHotItemChanged(-1, 7);
    EXPECT_EQ(Browser()->hot, (std::vector<std::string>{p[1], "", ""})) << "an item past the end has no entry";
}

TEST_F(BrowserListTest, RemovedPathsMoveTheFocusWithTheItemsBeforeIt)
{
    const auto p = Files(5);
    struct Case {
        std::vector<std::string> removed;
        int focus;
        std::vector<int> left; // the files the view filter keeps
        int expectedFocus;
    };
    const std::string upper = dir_.file("F0.JPG");
    const Case cases[] = {
        {{p[0], p[1]}, 3, {2, 3, 4}, 1},
        {{p[4]}, 4, {0, 1, 2, 3}, 3},
        {{upper}, 3, {0, 1, 2, 3, 4}, 3}, // another name: paths differ by case here
        {{dir_.file("none.jpg")}, 2, {0, 1, 2, 3, 4}, 2},
    };
    for (const Case& c : cases) {
        Show(p);
        window_->focused = c.focus;
        std::vector<std::string> kept;
        for (int i : c.left)
            kept.push_back(p[std::size_t(i)]);
        Browser()->filtered = Table(kept);
        StringTable paths;
        paths.SetOwnsItems(true);
        for (const std::string& path : c.removed)
            paths.Add(NewStringCopy(path.c_str()));
        window_->count = static_cast<int>(kept.size());
        EXPECT_EQ(Notify(15, reinterpret_cast<std::intptr_t>(&paths)), 1);
        EXPECT_EQ(window_->focused, c.expectedFocus) << c.removed[0];
        EXPECT_TRUE(window_->IsItemSelected(c.expectedFocus));
        EXPECT_EQ(Listed(), kept);
    }
}

TEST_F(BrowserListTest, OptionFlagsRedrawOrReapplyTheLook)
{
    const auto p = Files(1);
    Show(p);
    const int reloads = window_->reloads;
    Notify(32, 0x100);
    EXPECT_EQ(window_->reloads, reloads) << "0x100 alone only redraws";
    EXPECT_GT(window_->windowRedraws, 0);
    Notify(32, 0x200);
    EXPECT_EQ(window_->reloads, reloads + 1);
}

// ---- Opening

TEST_F(BrowserListTest, OpeningSendsEachKindOfItemItsOwnWay)
{
    plugIns_.AddDecoderFormat("raw", 4 | 1); // a picture that the viewer does not take
    plugIns_.ClaimArchive("zip");
    const std::string folder = MakeFolder("sub");
    const std::string archive = WriteFile("trip.zip");
    const std::string picture = WriteFile("a.jpg");
    const std::string raw = WriteFile("b.raw");
    const std::string text = WriteFile("c.txt");
    const std::string link = dir_.file("to-sub");
    std::filesystem::create_directory_symlink(folder, link);

    // A stub opener on PATH that writes down what it was asked to open.
    const std::string bin = MakeFolder("bin");
    const std::string record = dir_.file("opened.txt");
    {
        std::ofstream stub(bin + "/xdg-open");
        stub << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    unsetenv("LUMVEX_OPEN_PROGRAM");
    // The files the desktop opens have a program of their own (a file without one would get
    // the choice of a program instead).
    ASSERT_EQ(shell::SetDefaultApplication("stub-viewer.desktop", {shell::FileMimeType(raw), shell::FileMimeType(text)}),
              ERROR_SUCCESS);

    struct Case {
        std::vector<std::string> shown;
        std::vector<int> selected;
        bool plugInView;
        const char* expected; // viewer, browse, shell
        std::string browsedTo = {};
    };
    const Case cases[] = {
        {{picture, folder}, {0, 1}, false, "viewer"},
        {{link}, {0}, false, "browse", folder}, // a shortcut browses its target
        {{folder}, {0}, false, "browse", folder},
        {{archive}, {0}, false, "browse", archive}, // an archive opens like a folder
        {{picture}, {0}, false, "viewer"},
        {{raw}, {0}, true, "shell"},
        {{text}, {0}, true, "viewer"},
        {{text}, {0}, false, "shell"},
    };
    int shellCalls = 0;
    for (const Case& c : cases) {
        Browser()->opened.clear();
        Browser()->browsed.clear();
        Browser()->plugInView = c.plugInView;
        Show(c.shown);
        window_->selected.clear();
        for (int item : c.selected)
            window_->selected[item] = true;
        files_->OpenSelection();
        const std::string what = c.expected;
        EXPECT_EQ(Browser()->opened.size(), what == "viewer" ? 1u : 0u) << c.shown[0];
        EXPECT_EQ(Browser()->browsed.size(), what == "browse" ? 1u : 0u) << c.shown[0];
        if (what == "viewer") {
            EXPECT_EQ(Browser()->opened[0], c.shown);
        }
        if (what == "browse") {
            EXPECT_EQ(Browser()->browsed[0], (std::vector<std::string>{c.browsedTo}));
        }
        if (what == "shell")
            ++shellCalls;
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(files_->cannotOpen, 0);

    // The opened programs run detached: only their record says they have run.
    std::vector<std::string> opened;
    testsupport::WaitUntil([&] {
        opened.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            opened.push_back(line);
        return static_cast<int>(opened.size()) >= shellCalls;
    });
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{raw, text}));

    window_->selected.clear();
    files_->OpenSelection();
    EXPECT_EQ(files_->cannotOpen, 0) << "nothing selected opens nothing";
}

// ---- Reordering and drops

TEST(ReorderTest, SelectedItemsMoveTogetherInTheirOrder)
{
    EXPECT_EQ(ReorderedItems(6, {2, 5}, 0), (std::vector<int>{2, 5, 0, 1, 3, 4}));
    EXPECT_EQ(ReorderedItems(6, {0, 1}, 6), (std::vector<int>{2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(ReorderedItems(6, {1, 4}, 3), (std::vector<int>{0, 2, 1, 4, 3, 5}));
    EXPECT_EQ(ReorderedItems(3, {}, 1), (std::vector<int>{0, 1, 2}));
}

TEST_F(BrowserListTest, DraggingReordersAFolderWithItsOwnOrder)
{
    const auto p = Files(6);
    Show(p);
    Browser()->SetSinglePlainFolder(true);
    Select({2, 5});
    window_->press = POINT{250, 50};
    std::vector<DWORD> effects;
    files_->dragLoop = [&] {
        window_->hitItem = 2;
        effects.push_back(files_->OnDragOver(nullptr, nullptr, 1, POINT{260, 60}));
        EXPECT_EQ(files_->GetInsertionIndex(), -1) << "within 25 pixels of the press";
        EXPECT_TRUE(window_->marks.empty());
        window_->hitItem = 0;
        effects.push_back(files_->OnDragOver(nullptr, nullptr, 1, POINT{20, 60}));
        EXPECT_EQ(files_->GetInsertionIndex(), 0);
        EXPECT_EQ(window_->marks.size(), 1u);
    };
    files_->BeginDrag();
    EXPECT_EQ(effects, (std::vector<DWORD>{0, DROPEFFECT_MOVE}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{p[2], p[5], p[0], p[1], p[3], p[4]}));
    const auto now = Listed();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Entry(now[std::size_t(i)])->GetSortOrder(3), i + 1);
    EXPECT_EQ(Browser()->collected, 2);
    EXPECT_EQ(Browser()->customOrders, 1);
    EXPECT_EQ(files_->GetInsertionIndex(), -1);

    // A folder that stops being a single plain one during the drag: the index is dropped.
    Select({0});
    files_->dragLoop = [&] {
        window_->hitItem = 4;
        files_->OnDragOver(nullptr, nullptr, 1, POINT{460, 60});
        EXPECT_EQ(files_->GetInsertionIndex(), 5);
        Browser()->SetSinglePlainFolder(false);
    };
    files_->BeginDrag();
    EXPECT_EQ(Listed(), now);
}

TEST_F(BrowserListTest, ADropOnAFileReachesTheBrowsedFolder)
{
    const std::string folder = MakeFolder("sub");
    const std::string file = WriteFile("a.jpg");
    Show({folder, file});
    const POINT at{10, 10};
    window_->hitItem = 0;
    EXPECT_EQ(files_->HitTestDropTarget(&at, 1)->GetPath(), folder);
    EXPECT_EQ(window_->states[0], UINT(LVIS_DROPHILITED));
    window_->hitItem = 1;
    EXPECT_FALSE(files_->HitTestDropTarget(&at, -1)) << "no single folder browsed";
    Browser()->single = Entry(dir_.path());
    EXPECT_EQ(files_->HitTestDropTarget(&at, -1)->GetPath(), Entry(dir_.path())->GetPath());
    window_->hitItem = -1;
    EXPECT_EQ(files_->HitTestDropTarget(&at, -1)->GetPath(), Entry(dir_.path())->GetPath());
    EXPECT_FALSE(files_->HitTestDropTarget(nullptr, 0));
    EXPECT_EQ(window_->states[0], 0u) << "the highlight goes";
}

// ---- New folders and pasting

TEST_F(BrowserListTest, APastedPictureRefreshesOnlyTheEntryWithExactlyItsPath)
{
    const std::string clip = WriteFile("clip.jpg");
    Show({clip});
    const DirEntryRefCountPtr folder = Entry(dir_.path());
    QGuiApplication::clipboard()->clear();

    files_->saveAs = dir_.file("Clip.jpg"); // another file here: names differ by case
    files_->Paste(folder);
    EXPECT_EQ(Browser()->updated, (std::vector<std::string>{files_->saveAs}));
    EXPECT_TRUE(Browser()->changed.empty());

    Browser()->updated.clear();
    files_->saveAs = clip;
    files_->Paste(folder);
    EXPECT_EQ(Browser()->changed, (std::vector<std::string>{clip}));
    EXPECT_TRUE(Browser()->updated.empty());

    files_->Paste(DirEntryRefCountPtr());
    EXPECT_EQ(Browser()->changed.size(), 1u);
}

TEST_F(BrowserListTest, ANewFolderIsMadeOnlyInASingleBrowsedFolder)
{
    files_->NewFolder();
    EXPECT_TRUE(Browser()->updated.empty());
    Browser()->single = Entry(dir_.path());
    files_->NewFolder();
    ASSERT_EQ(Browser()->updated.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(Browser()->updated[0]));
    EXPECT_EQ(std::filesystem::path(Browser()->updated[0]).parent_path(), std::filesystem::path(dir_.path()));
}

// ---- Overlay icons

TEST_F(BrowserListTest, OverlayRecordsAreLaidOutInFiveSlotsAndACorner)
{
    files_->LayoutOverlayRects();
    const auto& records = files_->GetOverlayRecords();
    // w = 100: a = 20, x0 = 2 + 2.
    const int kinds[7] = {6, 5, 1, 2, 3, 4, 0};
    const LONG lefts[6] = {4, 4, 24, 44, 64, 84};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(records[std::size_t(k)].kind, kinds[k]) << k;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(records[std::size_t(k)].rect.left, lefts[k]) << k;
        EXPECT_EQ(records[std::size_t(k)].rect.top, 3);
        EXPECT_EQ(records[std::size_t(k)].rect.right - records[std::size_t(k)].rect.left, 16);
    }
    EXPECT_EQ(records[6].rect.left, 80);
    EXPECT_EQ(records[6].rect.top, 60);
}

TEST_F(BrowserListTest, AClickOnAnOverlayActsOnItsEntry)
{
    const auto p = Files(1);
    Show(p);
    files_->LayoutOverlayRects();
    {
        LockHolder<CThumbnailOptions> thumbs(Browser()->GetOptions()->GetThumbnailOptions());
        thumbs->SetOverlayFlag(OVERLAY_RATINGS, 1);
        LockHolder<CFileListOptions> list(Browser()->GetOptions()->GetFileListOptions());
        list->flStyle = 0;
    }
    const RECT cell{100, 200, 200, 280};
    // The ratings mark (record 4) lies at x 64..80 of the cell.
    EXPECT_TRUE(files_->HandleOverlayClick(0, cell, POINT{170, 210}));
    ASSERT_EQ(Browser()->panes.size(), 1u);
    EXPECT_EQ(Browser()->panes[0].kind, OVERLAY_RATINGS);
    EXPECT_EQ(Browser()->panes[0].x, 1170);
    EXPECT_EQ(Browser()->panes[0].path, p[0]);
    EXPECT_FALSE(files_->HandleOverlayClick(0, cell, POINT{185, 265})) << "the metadata mark is not clickable";
    {
        LockHolder<CThumbnailOptions> thumbs(Browser()->GetOptions()->GetThumbnailOptions());
        thumbs->SetOverlayFlag(OVERLAY_RATINGS, 0);
    }
    EXPECT_FALSE(files_->HandleOverlayClick(0, cell, POINT{170, 210})) << "switched off";
    {
        LockHolder<CFileListOptions> list(Browser()->GetOptions()->GetFileListOptions());
        list->flStyle = 1;
    }
    EXPECT_FALSE(files_->HandleOverlayClick(0, cell, POINT{124, 210})) << "details mode";
}

TEST_F(BrowserListTest, OverlayIconsAreDrawnBlended)
{
    const auto p = Files(1);
    Show(p);
    Entry(p[0])->SetRating(3, kSetCacheOnly);
    {
        LockHolder<CThumbnailOptions> thumbs(Browser()->GetOptions()->GetThumbnailOptions());
        thumbs->SetOverlayFlag(OVERLAY_RATINGS, 1);
    }
    auto host = std::make_unique<QWidget>();
    ASSERT_TRUE(files_->CreateViews(host.get()));
    files_->SetListCtrl(window_.get());
    files_->LayoutOverlayRects();
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DeviceContext dc(painter);
        files_->DrawOverlayIcons(0, &dc, RECT{0, 0, 100, 80}, true);
    }
    EXPECT_TRUE(files_->HasOverlayIcons());
    EXPECT_TRUE(Entry(p[0])->HasRating());
    EXPECT_EQ(Entry(p[0])->GetRating(3), 3);
    int changed = 0;
    for (int y = 3; y < 19; ++y)
        for (int x = 64; x < 80; ++x)
            changed += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(changed, 20) << "the rating star";
    host.reset(); // the list goes with its parent; the controller forgets it
}

// Which overlay slots of a cell hold a picture: a plain file with a companion note, a picture
// inside an archive and a picture of a catalogued disc that is in no drive, each rated 3.
// Drawing never asks for the disc.
TEST_F(BrowserListTest, ArchiveAndOfflineEntriesDrawTheirOwnOverlays)
{
    plugIns_.ClaimArchive("zip");
    SetArchiveFolderMaker(&modeltest::MakeTestArchive);
    struct Unset {
        ~Unset()
        {
            SetArchiveFolderMaker(nullptr);
            SetDialogShownHook({});
        }
    } unset;
    int discRequests = 0;
    SetDialogShownHook([&](HWND dialog) {
        ++discRequests;
        EndDialog(dialog, IDCANCEL);
    });
    std::int64_t rootId = 0;
    ASSERT_TRUE(AddAmbryxRoot("00C0-FFEE", "Trip", &rootId, context_.get()));
    CDBFolderRec discFolder;
    ASSERT_TRUE(context_->Catalogue().GetFolderInfo(rootId, "\\", true, false, &discFolder));
    CDBAssetRec asset;
    asset.folderId = discFolder.folderId;
    asset.name = "c.jpg";
    asset.rating = 3;
    context_->Catalogue().AddAssetRecord(asset);

    const std::string plain = WriteFile("a.jpg");
    WriteFile("a.wav");
    const std::vector<std::string> paths = {plain, WriteFile("pack.zip") + "/b.jpg", "Trip/c.jpg"};
    Show(paths);
    Entry(paths[0])->SetRating(3, kSetCacheOnly);
    Entry(paths[1])->SetRating(3, kSetCacheOnly);
    const auto overlay = [&](int kind, int on) {
        LockHolder<CThumbnailOptions> thumbs(Browser()->GetOptions()->GetThumbnailOptions());
        thumbs->SetOverlayFlag(kind, on);
    };
    for (int kind : {OVERLAY_OFFLINE, OVERLAY_AUDIO, OVERLAY_RATINGS, OVERLAY_ICON})
        overlay(kind, 1);
    auto host = std::make_unique<QWidget>();
    ASSERT_TRUE(files_->CreateViews(host.get()));
    files_->SetListCtrl(window_.get());
    files_->LayoutOverlayRects();

    // The slots of a 100-wide cell, 20 pixels apart: offline (and excluded), categories,
    // audio, rating, icon; 'x' for a slot with a picture in it.
    const auto drawn = [&](int item) {
        QImage image(100, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DeviceContext dc(painter);
            files_->DrawOverlayIcons(item, &dc, RECT{0, 0, 100, 80}, true);
        }
        std::string slots;
        for (int left : {4, 24, 44, 64, 84}) {
            int changed = 0;
            for (int y = 3; y < 19; ++y)
                for (int x = left; x < left + 16; ++x)
                    changed += image.pixel(x, y) != qRgb(255, 255, 255);
            slots += changed > 20 ? 'x' : '.';
        }
        return slots;
    };
    EXPECT_EQ(drawn(0), "..xxx") << "a plain file: its note, rating and icon";
    EXPECT_EQ(drawn(1), "...xx") << "inside an archive: no offline mark";
    EXPECT_EQ(drawn(2), "x..xx") << "on a disc: the offline mark";
    overlay(OVERLAY_OFFLINE, 0);
    EXPECT_EQ(drawn(2), "...xx") << "the offline mark switched off";
    EXPECT_EQ(discRequests, 0);
    host.reset();
}

} // namespace
} // namespace filelisttest
