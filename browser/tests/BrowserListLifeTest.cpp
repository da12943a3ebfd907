// The file list's life in the browser frame: browse completion and the total size, scans,
// folder watch and refresh on real folders with the real watcher, view modes and sorting,
// status texts and title, and opening entries in a viewer.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserListStrings.h"
#include "browser/BrowserResources.h"
#include "browser/PhotoEditors.h"
#include "browser/testing/RecordingTools.h"
#include "browser/tests/MasterListJobs.h"
#include "core/Formatting.h"
#include "core/OptionsViewer.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QMessageBox>

#include <fstream>

namespace browsertest {
namespace {

// The browse manager of these tests: folder browses as the view filter's tests make them, and
// the frame's scans and master-list questions recorded or answered from what the filter lists.
class JobsFake : public MasterListJobs {
public:
    using MasterListJobs::MasterListJobs;

    void StartScan(const DataManager::CScanParam& request, HWND, const CDirRefTable& entries) override
    {
        scans.push_back(request);
        scannedCounts.push_back(entries.GetCount());
    }
    void StartScanThread(const DataManager::CScanParam& request, LPARAM job) override { jobScans.push_back(job); }
    void QueueScan(const DataManager::CScanParam&, const CDirRefTable& entries) override
    {
        queued += entries.GetCount();
    }
    void RescanView(const DataManager::CScanParam&, HWND, IBrowseRequester*) override { ++rescans; }
    bool HasRunningJob() override { return false; }
    void Forget()
    {
        scans.clear();
        scannedCounts.clear();
        jobScans.clear();
    }

    std::vector<DataManager::CScanParam> scans;
    std::vector<int> scannedCounts;
    std::vector<LPARAM> jobScans;
    int queued = 0;
    int rescans = 0;
};

// A frame that stands for a viewer window.
class StandInViewer : public CLumvexFrame {
public:
    StandInViewer() : CLumvexFrame(BrowserResources(), nullptr, nullptr, nullptr, nullptr) {}

protected:
    void OnClosed(CDataManagerContext*) override {}
};

// A host that records the viewers it is asked for and what they show.
class ViewerHost : public RecordingHost {
public:
    CLumvexFrame* MakeOwnViewer(CBrowser*) override
    {
        ++ownViewersMade;
        return &ownViewer;
    }
    int ShowInViewer(CLumvexFrame* viewer, CBrowser* owner, const CDirRefTable& entries, int start, int) override
    {
        shownIn = viewer;
        shownOwner = owner;
        shownNames.clear();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            shownNames.push_back(entries[i]->GetName());
        shownStart = start;
        return 1;
    }
    void HideViewer(CLumvexFrame* viewer) override { ++hides; }
    CLumvexFrame* OpenSeparateViewer() override { return &separateViewer; }

    StandInViewer ownViewer;
    StandInViewer separateViewer;
    int ownViewersMade = 0;
    CLumvexFrame* shownIn = nullptr;
    CBrowser* shownOwner = nullptr;
    std::vector<std::string> shownNames;
    int shownStart = -1;
    int hides = 0;
};

// A context whose folder listing misses one name, as a listing made in the instant an editor
// had deleted the file it was about to write again.
class RacingContext : public modeltest::TestDataManagerContext {
public:
    int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                     const BrowseSwitches& switches) override
    {
        const int result = TestDataManagerContext::BrowseFolder(path, idList, entries, switches);
        for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i)
            if (!hidden.empty() && entries[i]->GetName() == hidden)
                entries.RemoveAt(i);
        return result;
    }
    std::string hidden;
};

class BrowserListLife : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        SetBrowserHost(&viewers_);
        plugIns_.AddDecoderFormat("jpg", 4);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        BrowserFixture::TearDown();
    }

    CBrowser& OpenWithJobs()
    {
        CBrowser& browser = Open(true, [this](CBrowser& frame) {
            auto jobs = std::make_unique<JobsFake>(context_.get());
            jobs_ = jobs.get();
            frame.SetBrowseManager(std::move(jobs));
        });
        jobs_->filter = browser.GetViewFilter();
        return browser;
    }
    // Browses the folder and lets the browse, its completion and the size count end.
    void Browse(CBrowser& browser, const std::string& path)
    {
        browser.NavigateToPath(path.c_str());
        jobs_->Wait();
        Settle(browser);
    }
    void Settle(CBrowser& browser)
    {
        uitest::RunPending();
        EXPECT_TRUE(uitest::RunUntil([&] { return browser.GetTotalSizeWorkerCount() == 0; }));
        uitest::RunPending();
    }
    void Complete(CBrowser& browser, WPARAM wParam, LPARAM lParam = 0)
    {
        SendMessage(browser.Handle(), WM_BROWSE_COMPLETED, wParam, lParam);
        Settle(browser);
    }
    std::string Write(const std::string& folder, const std::string& name, std::size_t bytes = 10)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    void Select(CBrowser& browser, const std::vector<std::string>& names)
    {
        std::vector<int> keys;
        CDirRefTable entries;
        browser.GetFileList()->GetEntries(entries, true);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (std::find(names.begin(), names.end(), entries[i]->GetName()) != names.end())
                keys.push_back(static_cast<int>(entries[i]->GetSerial()));
        browser.GetFileList()->SelectItemsByKey(keys);
    }
    static std::string Size(std::int64_t bytes)
    {
        char text[kFileSizeTextSize];
        FormatFileSize(bytes, text);
        return text;
    }
    template <class Area, class F>
    static void Set(CBrowser& browser, LockedSharedPtr<Area> (COptions::*area)(), F f)
    {
        LockedSharedPtr<Area> shared = (browser.GetOptions()->*area)();
        LockHolder<Area> holder(shared);
        f(*holder.Get());
    }
    int FileListOption(CBrowser& browser, int CFileListOptions::*member)
    {
        LockedSharedPtr<CFileListOptions> shared = browser.GetOptions()->GetFileListOptions();
        LockHolder<CFileListOptions> holder(shared);
        return (*holder.Get()).*member;
    }
    static bool HistoryHolds(CBrowser& browser, const std::string& path)
    {
        CViewFilter* filter = browser.GetViewFilter();
        for (int i = 0; i < filter->GetBackCount(); ++i)
            for (std::int32_t f = 0; f < filter->GetBackItem(i).GetCount(); ++f)
                if (filter->GetBackItem(i)[f]->GetPath() == path)
                    return true;
        return false;
    }
    CmdUI Update(CBrowser& browser, UINT id)
    {
        CmdUI ui(id);
        browser.OnUpdateCommand(ui);
        return ui;
    }

    ViewerHost viewers_;
    JobsFake* jobs_ = nullptr;
};

// ---- Browse completion and the total size ----

TEST_F(BrowserListLife, OnlyTheNewestSizeCountReachesTheStatusBar)
{
    const std::string folder = MakeFolder("sizes");
    Write(folder, "a.jpg", 100);
    const std::string gone = Write(folder, "b.jpg", 2000);
    Write(folder, "c.jpg", 30);
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    browser.StartTotalSizeWorker();
    // The list changes at once: the older count stops or is overwritten by the newer one.
    browser.BrowseEntryList({gone});
    Settle(browser);
    EXPECT_EQ(browser.GetTotalSizeText(), Size(130));
    ASSERT_FALSE(browser.GetStatusTexts().empty());
    EXPECT_EQ(browser.GetStatusTexts()[0], "總計 2 個物件 (" + Size(130) + ")");
}

TEST_F(BrowserListLife, CompletionWithoutFollowUpOnlyBringsTheListUpToDate)
{
    const std::string folder = MakeFolder("quiet");
    Write(folder, "a.jpg");
    Write(folder, "b.jpg");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    jobs_->Forget();
    CDirRefTable listed;
    browser.GetFileList()->GetEntries(listed, true);
    ASSERT_EQ(listed.GetCount(), 2);
    browser.PendingSelectionKeys() = {static_cast<int>(listed[1]->GetSerial())};
    browser.WatchedFolders().clear();

    Complete(browser, 0);
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"b.jpg"});
    EXPECT_TRUE(browser.PendingSelectionKeys().empty());
    EXPECT_TRUE(jobs_->scans.empty());
    EXPECT_TRUE(browser.WatchedFolders().empty());
    EXPECT_EQ(browser.GetTotalSizeWorkerCount(), 0);
}

TEST_F(BrowserListLife, CompletionWithoutAJobScansTheFolderWatchesItAndNamesIt)
{
    const std::string folder = MakeFolder("holiday");
    Write(folder, "a.jpg");
    Write(folder, "b.jpg");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    jobs_->Forget();

    Complete(browser, 1);
    ASSERT_EQ(jobs_->scans.size(), 1u);
    EXPECT_EQ(jobs_->scannedCounts[0], 2);
    EXPECT_EQ(jobs_->scans[0].priorityCallback, &CBrowser::GetListTopIndex);
    EXPECT_EQ(jobs_->scans[0].callbackArgument, &browser);
    EXPECT_EQ(jobs_->scans[0].readMetadata, 1);
    EXPECT_EQ(jobs_->scans[0].makeThumbnails, 1) << "the thumbnail style draws thumbnails";
    EXPECT_TRUE(jobs_->jobScans.empty());
    EXPECT_EQ(browser.WatchedFolders(), std::vector<std::string>{folder});
    EXPECT_TRUE(browser.windowTitle().startsWith(QStringLiteral("holiday - "))) << browser.windowTitle().toStdString();

    // With the finished job the manager scans for it.
    jobs_->Forget();
    Complete(browser, 1, 0x1234);
    EXPECT_EQ(jobs_->jobScans, std::vector<LPARAM>{0x1234});
    EXPECT_TRUE(jobs_->scans.empty());
}

TEST_F(BrowserListLife, AnEmptyListCountsZeroBytes)
{
    const std::string folder = MakeFolder("empty");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    Complete(browser, 1);
    EXPECT_EQ(browser.GetTotalSizeText(), Size(0));
    EXPECT_EQ(browser.GetStatusTexts(), std::vector<std::string>{"總計 0 個物件 (" + Size(0) + ")"});
}

TEST_F(BrowserListLife, PendingKeysOfItemsNotListedSelectNothing)
{
    const std::string folder = MakeFolder("keys");
    Write(folder, "a.jpg");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    browser.PendingSelectionKeys() = {-77, 123456789};
    Complete(browser, 0);
    EXPECT_TRUE(SelectedNames(browser).empty());
    EXPECT_EQ(browser.GetFileList()->currentRow(), -1);
}

TEST_F(BrowserListLife, ScansCompletedFitColumnsOnlyWhenTheOptionAsks)
{
    CBrowser& browser = OpenWithJobs();
    browser.OnCommand(2011); // details
    ASSERT_TRUE(browser.GetFileList()->IsDetailsView());
    SendMessage(browser.Handle(), WM_SCANS_COMPLETED, 0, 0);
    EXPECT_EQ(browser.GetFileList()->GetAutoFitCount(), 0) << "\"ColumnAutoWidth\" off keeps the widths";
    Set(browser, &COptions::GetFileListOptions, [](CFileListOptions& o) { o.columnAutoWidth = 1; });
    SendMessage(browser.Handle(), WM_SCANS_COMPLETED, 0, 0);
    EXPECT_EQ(browser.GetFileList()->GetAutoFitCount(), 1);

    browser.SetRescanPending(1);
    jobs_->Forget();
    SendMessage(browser.Handle(), WM_SCANS_COMPLETED, 0, 0);
    EXPECT_EQ(jobs_->scans.size(), 1u);
    EXPECT_EQ(browser.GetRescanPending(), 0);
}

TEST_F(BrowserListLife, RemovedPathsMatchExactlyNotByCase)
{
    const std::string lower = MakeFolder("p");
    const std::string upper = MakeFolder("P");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, upper);
    Browse(browser, lower);
    ASSERT_TRUE(HistoryHolds(browser, upper));

    browser.BrowseEntryList({upper});
    jobs_->Wait();
    Settle(browser);
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 1);
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), lower) << "\"/P\" leaves \"/p\" selected";
    EXPECT_FALSE(HistoryHolds(browser, upper)) << "the history lost \"/P\" itself";
}

// ---- Scans, folder watch and refresh ----

TEST_F(BrowserListLife, AutoRefreshStopsAndRestartsTheWatch)
{
    const std::string folder = MakeFolder("watched");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    Complete(browser, 1);
    ASSERT_EQ(browser.WatchedFolders(), std::vector<std::string>{folder});
    EXPECT_EQ(Update(browser, 2399).Check(), 1);

    browser.OnCommand(2399);
    EXPECT_TRUE(browser.WatchedFolders().empty());
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::autoRefresh), 0);
    EXPECT_EQ(Update(browser, 2399).Check(), 0);
    Complete(browser, 1);
    EXPECT_TRUE(browser.WatchedFolders().empty()) << "a browse while it is off watches nothing";

    browser.OnCommand(2399);
    EXPECT_EQ(browser.WatchedFolders(), std::vector<std::string>{folder});
}

TEST_F(BrowserListLife, AFileCreatedOnDiskJoinsTheListAndTheSelectionStays)
{
    const std::string folder = MakeFolder("grow");
    Write(folder, "a.jpg");
    Write(folder, "b.jpg");
    CBrowser& browser = OpenWithJobs();
    Set(browser, &COptions::GetFileListOptions, [](CFileListOptions& o) { o.autoSelectNewFiles = 0; });
    Browse(browser, folder);
    Complete(browser, 1);
    Select(browser, {"a.jpg"});

    Write(folder, "new.jpg");
    ASSERT_TRUE(uitest::RunUntil([&] { return ListedNames(browser).size() == 3; }));
    EXPECT_EQ(ListedNames(browser).back(), "new.jpg");
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"a.jpg"});
}

TEST_F(BrowserListLife, ABurstOfChangesCostsOneRefresh)
{
    const std::string folder = MakeFolder("burst");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    Complete(browser, 1);
    for (int i = 0; i < 200; ++i)
        Write(folder, "f" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(uitest::RunUntil([&] { return ListedNames(browser).size() == 200; }, 10000));
    uitest::RunPending();
    EXPECT_EQ(browser.GetRefreshedFolders(), std::vector<std::string>{folder});
}

// A folder written all the time is refreshed again and again for the frame's whole life: the
// record of refreshes keeps only the latest, and the list still follows the folder.
TEST_F(BrowserListLife, AFolderRefreshedWithoutEndKeepsABoundedRecord)
{
    const std::string folder = MakeFolder("busy");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    Complete(browser, 1);
    for (int i = 0; i < 500; ++i)
        browser.RefreshFolderIfBrowsed(folder);
    Write(folder, "last.jpg");
    ASSERT_TRUE(uitest::RunUntil([&] { return ListedNames(browser) == std::vector<std::string>{"last.jpg"}; }, 10000));
    EXPECT_LE(browser.GetRefreshedFolders().size(), CBrowser::kRefreshedFoldersKept);
    EXPECT_EQ(browser.GetRefreshedFolders().back(), folder);
}

TEST_F(BrowserListLife, ADeletedSubFolderLeavesSelectionHistoryAndCatalogue)
{
    const std::string parent = MakeFolder("parent");
    const std::string child = MakeFolder("parent/child");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, child);
    Browse(browser, parent);
    ASSERT_TRUE(HistoryHolds(browser, child));
    ASSERT_EQ(ListedNames(browser), std::vector<std::string>{"child"});
    const int removals = context_->Removals();

    std::filesystem::remove_all(child);
    browser.RefreshFolder(Entry(parent));
    Settle(browser);
    EXPECT_FALSE(HistoryHolds(browser, child));
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), parent);
    EXPECT_TRUE(ListedNames(browser).empty());
    EXPECT_EQ(context_->Removals(), removals + 1);
}

TEST_F(BrowserListLife, AFileWrittenAgainUnderItsNameKeepsItsCatalogueRecord)
{
    auto racing = std::make_unique<RacingContext>();
    RacingContext* context = racing.get();
    context_ = std::move(racing);
    const std::string folder = MakeFolder("edited");
    Write(folder, "kept.jpg");
    const std::string lost = Write(folder, "lost.jpg");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    ASSERT_EQ(ListedNames(browser).size(), 2u);
    const int removals = context->Removals();

    // The listing misses kept.jpg (deleted in that instant) but it is back on disk when the
    // refresh looks; lost.jpg is really gone.
    context->hidden = "kept.jpg";
    std::filesystem::remove(lost);
    browser.RefreshFolder(Entry(folder));
    Settle(browser);
    EXPECT_EQ(context->Removals(), removals + 1) << "only the file that stays missing leaves the catalogue";
    EXPECT_EQ(ListedNames(browser), std::vector<std::string>{"kept.jpg"});
}

TEST_F(BrowserListLife, CreatedFilesAreDeliveredPerRunOfTheirFolder)
{
    const std::string a = MakeFolder("A");
    const std::string b = MakeFolder("B");
    CBrowser& browser = OpenWithJobs();
    recorder.codes.clear();
    jobs_->Forget();
    browser.ApplyFileChanges({}, {Write(a, "1.jpg"), Write(b, "2.jpg"), Write(a, "3.jpg")}, {});
    EXPECT_EQ(recorder.Count(14), 3);
    EXPECT_EQ(jobs_->scans.size(), 1u);
}

TEST_F(BrowserListLife, RefreshWithoutAFolderSelectionDoesNothing)
{
    CBrowser& browser = OpenWithJobs();
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 0);
    browser.OnCommand(2398);
    EXPECT_TRUE(jobs_->scans.empty());
}

TEST_F(BrowserListLife, ScanningASelectionRunsAtOnceWithThumbnails)
{
    const std::string folder = MakeFolder("chosen");
    Write(folder, "a.jpg");
    CBrowser& browser = OpenWithJobs();
    CDirRefTable entries;
    entries.Add(Entry(folder + "/a.jpg"));
    browser.ScanSelectionIntoDatabase(entries, 0);
    EXPECT_EQ(jobs_->queued, 1);
    EXPECT_TRUE(jobs_->scans.empty());
}

TEST_F(BrowserListLife, TheFilterRescansTheViewOnlyWhenItsSettingsChanged)
{
    auto tools = std::make_shared<RecordingTools>();
    CBrowser& browser = OpenWithJobs();
    browser.SetTools(tools);
    tools->dialogAnswer = [](ExternalDialogRequest&) { return int(kToolCancel); };
    browser.RouteCommand(2061);
    ASSERT_EQ(tools->DialogsOf(ExternalDialog::FileListFilters).size(), 1u);
    EXPECT_EQ(jobs_->rescans, 0);
    EXPECT_EQ(recorder.Count(30), 0);
    tools->dialogAnswer = [](ExternalDialogRequest&) { return int(kToolOk); };
    browser.RouteCommand(2061);
    EXPECT_EQ(jobs_->rescans, 1);
    EXPECT_EQ(recorder.Count(30), 1);
}

TEST_F(BrowserListLife, ChosenDetailsColumnsScanTheFolderAgain)
{
    const std::string folder = MakeFolder("columns");
    Write(folder, "a.jpg");
    auto tools = std::make_shared<RecordingTools>();
    CBrowser& browser = OpenWithJobs();
    browser.SetTools(tools);
    Browse(browser, folder);
    jobs_->Forget();
    browser.RouteCommand(2041);
    EXPECT_EQ(tools->detailsPicks, 1);
    EXPECT_TRUE(jobs_->scans.empty()) << "cancelled";
    tools->detailsConfirmed = true;
    browser.RouteCommand(2041);
    EXPECT_EQ(tools->detailsPicks, 2);
    EXPECT_EQ(jobs_->scans.size(), 1u) << "the new columns' values are read";
}

// ---- View modes and sorting ----

TEST_F(BrowserListLife, TheFilmstripRemembersThePreviewOnce)
{
    CBrowser& browser = OpenWithJobs();
    browser.GetPreviewPane()->show();
    browser.OnCommand(2013); // F7
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::filmstripMode), 1);
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::previewVisible), 1);
    EXPECT_TRUE(browser.GetPreviewPane()->isHidden());
    browser.OnCommand(2013); // F7 again: nothing remembered anew
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::previewVisible), 1);
    EXPECT_EQ(Update(browser, 2013).Check(), 1);
    EXPECT_EQ(Update(browser, 2008).Check(), 0);

    browser.OnCommand(2008); // F8
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::filmstripMode), 0);
    EXPECT_FALSE(browser.GetPreviewPane()->isHidden());
    EXPECT_EQ(Update(browser, 2008).Check(), 1);
    EXPECT_EQ(Update(browser, 2013).Check(), 0);

    // Entered with the preview hidden, the filmstrip leaves it hidden.
    browser.GetPreviewPane()->hide();
    browser.OnCommand(2013);
    browser.OnCommand(2011);
    EXPECT_TRUE(browser.GetPreviewPane()->isHidden());
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::flStyle), 1);
    EXPECT_TRUE(browser.GetFileList()->IsDetailsView());
}

TEST_F(BrowserListLife, ChoosingTheSameSortColumnKeepsTheDirection)
{
    CBrowser& browser = OpenWithJobs();
    {
        LockedSharedPtr<CFileListOptions> shared = browser.GetOptions()->GetFileListOptions();
        LockHolder<CFileListOptions> o(shared);
        ColumnInfoTable columns;
        for (int tag : {10, 11, 12}) {
            auto* column = new ColumnInfo;
            column->tag = tag;
            column->group = 1;
            columns.Add(column);
        }
        o->SetDetailsColumns(columns);
        o->SetSortColumn(1, 10);
        o->sortReverse = 1;
    }
    browser.OnCommand(2621);
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::sortReverse), 1);
    EXPECT_EQ(Update(browser, 2621).Check(), 1);
    EXPECT_TRUE(Update(browser, 2621).IsRadio());
    browser.OnCommand(2623);
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::sortReverse), 0);
    EXPECT_EQ(Update(browser, 2623).Check(), 1);
    EXPECT_EQ(Update(browser, 2621).Check(), 0);

    // A completed browse hides the marks until a column is chosen.
    Complete(browser, 0);
    EXPECT_EQ(Update(browser, 2623).Check(), 0);
}

TEST_F(BrowserListLife, TheCustomOrderClearsTheMarksAndDisablesTheDirections)
{
    CBrowser& browser = OpenWithJobs();
    EXPECT_TRUE(Update(browser, 2401).IsEnabled());
    EXPECT_EQ(Update(browser, 2401).Check(), 1);
    EXPECT_FALSE(Update(browser, 2401).IsRadio()) << "a check mark, not a radio mark";
    Set(browser, &COptions::GetFileListOptions, [](CFileListOptions& o) { o.noSortColumnLookup = 1; });
    for (UINT id : {2401u, 2402u}) {
        EXPECT_FALSE(Update(browser, id).IsEnabled());
        EXPECT_EQ(Update(browser, id).Check(), 0);
    }
    for (UINT id = 2621; id < 2631; ++id)
        EXPECT_NE(Update(browser, id).Check(), 1);
    browser.OnCommand(2402); // the direction commands still set the option when sent
    EXPECT_EQ(FileListOption(browser, &CFileListOptions::sortReverse), 1);
}

TEST_F(BrowserListLife, GoingUpSelectsTheFolderLeft)
{
    const std::string parent = MakeFolder("up");
    Write(parent, "a.jpg");
    MakeFolder("up/inner");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, parent + "/inner");
    browser.OnCommand(2022);
    jobs_->Wait();
    Settle(browser);
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), parent);
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"inner"});
}

TEST_F(BrowserListLife, CtrlNumpadPlusFitsColumnsAndNumpadPlusSortsAscending)
{
    CBrowser& browser = OpenWithJobs();
    const AcceleratorTable keys = FindAccelerators(BrowserResources(), IDR_BROWSER);
    const auto command = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, modifiers | Qt::KeypadModifier, QStringLiteral("+"));
        return TranslateAccelerator(keys, press);
    };
    EXPECT_EQ(command(Qt::NoModifier), 2401);
    EXPECT_EQ(command(Qt::ControlModifier), 2430);
    browser.OnCommand(2430);
    EXPECT_EQ(browser.GetFileList()->GetAutoFitCount(), 0) << "thumbnails have no columns";
    browser.OnCommand(2011);
    browser.OnCommand(2430);
    EXPECT_EQ(browser.GetFileList()->GetAutoFitCount(), 1);
}

// ---- Status texts and title ----

TEST_F(BrowserListLife, StatusTextsOfTheFocusedEntry)
{
    const std::string folder = MakeFolder("names");
    const std::string forty(40, 'n');
    Write(folder, forty);
    Write(folder, forty + "m");
    CBrowser& browser = OpenWithJobs();
    Set(browser, &COptions::GetBrowserOptions, [](CBrowserOptions& o) { o.statusbarDateType = 4; });
    Browse(browser, folder);
    const auto texts = [&](const std::string& name) {
        Select(browser, {name});
        browser.UpdateStatusBar(CDirRefTable());
        return browser.GetStatusTexts();
    };
    const std::vector<std::string> full = texts(forty);
    ASSERT_GE(full.size(), 3u);
    EXPECT_EQ(full[0], "總計 2 個物件 (" + Size(20) + ")");
    EXPECT_EQ(full[1], forty) << "forty characters show in full";
    EXPECT_EQ(full[2], Size(10) + ", Exif 日期: N/A") << "no EXIF date";
    const std::vector<std::string> cut = texts(forty + "m");
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut[1], std::string(37, 'n') + "...");

    // Two selected: their count and size.
    Select(browser, {forty, forty + "m"});
    browser.UpdateStatusBar(CDirRefTable());
    ASSERT_GE(browser.GetStatusTexts().size(), 2u);
    EXPECT_EQ(browser.GetStatusTexts()[1], "已選取 2 個檔案 (" + Size(20) + ")");
}

TEST_F(BrowserListLife, AShortcutShowsItsTarget)
{
    const std::string folder = MakeFolder("links");
    const std::string target = Write(folder, "target.jpg");
    std::filesystem::create_symlink(target, folder + "/link");
    CBrowser& browser = OpenWithJobs();
    DirEntryRefCountPtr link = Entry(folder + "/link");
    if (!link->IsShortcut())
        GTEST_SKIP() << "symbolic links are no shortcuts to this folder model";
    Browse(browser, folder);
    Select(browser, {link->GetName()});
    browser.UpdateStatusBar(CDirRefTable());
    ASSERT_GE(browser.GetStatusTexts().size(), 2u);
    // A long text is cut, the target's path with it.
    const std::string full = link->GetTitle() + " -> " + target;
    ASSERT_GT(full.size(), 40u);
    EXPECT_EQ(browser.GetStatusTexts()[1], full.substr(0, 37) + "...");
}

// ---- Opening entries ----

TEST_F(BrowserListLife, OpeningOnePictureShowsTheListWhenViewingAll)
{
    const std::string folder = MakeFolder("open");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Write(folder, name);
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    CDirRefTable one;
    one.Add(Entry(folder + "/b.jpg"));

    browser.OpenEntries(one, 0, 0, 0, 0);
    EXPECT_EQ(viewers_.shownNames, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(viewers_.shownStart, 1);
    EXPECT_EQ(viewers_.shownIn, &viewers_.ownViewer);
    EXPECT_EQ(viewers_.shownOwner, &browser);
    EXPECT_TRUE(browser.isHidden());

    browser.OnViewerReturned(Entry(folder + "/b.jpg"), 0);
    Set(browser, &COptions::GetViewerOptions, [](CViewerOptions& o) { o.viewAll = 0; });
    browser.OpenEntries(one, 0, 0, 0, 0);
    EXPECT_EQ(viewers_.shownNames, std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(viewers_.ownViewersMade, 1) << "the own viewer is kept";
}

TEST_F(BrowserListLife, EntriesThatAreNoPicturesAreLeftOutBeforeTheStart)
{
    const std::string folder = MakeFolder("mixed");
    CDirRefTable five;
    for (const char* name : {"1.jpg", "notes.txt", "3.jpg", "4.jpg", "5.jpg"})
        five.Add(Entry(Write(folder, name)));
    CBrowser& browser = OpenWithJobs();
    browser.OpenEntries(five, 3, 1, 0, 0);
    EXPECT_EQ(viewers_.shownNames, (std::vector<std::string>{"1.jpg", "3.jpg", "4.jpg", "5.jpg"}));
    EXPECT_EQ(viewers_.shownStart, 2);

    CDirRefTable none;
    none.Add(Entry(folder + "/notes.txt"));
    std::string said;
    SetMessageBoxHook([&](QMessageBox& box) {
        said = box.text().toStdString();
        return IDOK;
    });
    browser.OpenEntries(none, 0, 1, 0, 0);
    EXPECT_EQ(said, BrowserListString(IDS_BROWSER_NOTHING_TO_VIEW));
}

// The viewer reads the editors from the registry and may change the picture's file: the
// browser writes its editors first and its preview lets go of the picture.
TEST_F(BrowserListLife, TheViewerFindsTheEditorsWrittenAndThePreviewLetGo)
{
    const std::string folder = MakeFolder("handover");
    CDirRefTable one;
    one.Add(Entry(Write(folder, "a.jpg")));
    CBrowser& browser = OpenWithJobs();
    auto* editor = new PhotoEditor;
    editor->path = Write(folder, "myeditor");
    editor->name = "My editor";
    ASSERT_TRUE(browser.GetPhotoEditors()->AddEditor(editor));
    const int releases = browser.GetPreviewPane()->CountOperations("ReleasePicture");
    browser.OpenEntries(one, 0, 1, 0, 0);
    ASSERT_EQ(viewers_.shownNames, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(browser.GetPreviewPane()->CountOperations("ReleasePicture"), releases + 1);
    STable_PhotoEditor stored;
    stored.Load(kPhotoEditorsKeyPath);
    bool found = false;
    for (std::int32_t i = 0; i < stored.GetCount(); ++i)
        found = found || stored[i]->path == editor->path;
    EXPECT_TRUE(found) << "the viewer reads the editor the user added";
}

TEST_F(BrowserListLife, ShiftOpensASeparateViewerAndTheBrowserStays)
{
    const std::string folder = MakeFolder("shift");
    CDirRefTable one;
    one.Add(Entry(Write(folder, "a.jpg")));
    CBrowser& browser = OpenWithJobs();
    browser.SetShiftTest([] { return true; });
    browser.OpenEntries(one, 0, 1, 0, 0);
    EXPECT_EQ(viewers_.shownIn, &viewers_.separateViewer);
    EXPECT_EQ(viewers_.shownOwner, nullptr);
    EXPECT_EQ(viewers_.ownViewersMade, 0);
    EXPECT_FALSE(browser.isHidden());
}

TEST_F(BrowserListLife, ReturningFromTheViewerSelectsThePictureViewedLast)
{
    const std::string folder = MakeFolder("steps");
    for (int i = 0; i < 12; ++i)
        Write(folder, "p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
    CBrowser& browser = OpenWithJobs();
    Browse(browser, folder);
    CDirRefTable one;
    one.Add(Entry(folder + "/p00.jpg"));
    // A floating pane leaves with the frame and comes back with it; a hidden one stays hidden.
    CBrowserPane* floating = browser.GetPreviewPane();
    floating->setFloating(true);
    floating->show();
    browser.GetFolderPane()->setFloating(true);
    browser.GetFolderPane()->hide();
    browser.OpenEntries(one, 0, 0, 0, 0);
    ASSERT_TRUE(browser.isHidden());
    EXPECT_FALSE(floating->isVisible());

    browser.OnViewerReturned(Entry(folder + "/p09.jpg"), 0); // the tenth picture
    EXPECT_FALSE(browser.isHidden());
    EXPECT_TRUE(floating->isVisible());
    EXPECT_FALSE(browser.GetFolderPane()->isVisible());
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"p09.jpg"});
    EXPECT_EQ(browser.GetFileList()->currentItem()->text().toStdString(), "p09.jpg");
    EXPECT_EQ(viewers_.hides, 1);

    // A selection opened stays selected.
    Select(browser, {"p01.jpg", "p02.jpg"});
    browser.OnCommand(2137);
    browser.OnViewerReturned(Entry(folder + "/p05.jpg"), 0);
    EXPECT_EQ(SelectedNames(browser), (std::vector<std::string>{"p01.jpg", "p02.jpg"}));
}

TEST_F(BrowserListLife, AMissingFileSaysSoAndTheBrowserStays)
{
    const std::string folder = MakeFolder("missing");
    const std::string path = Write(folder, "gone.jpg");
    CBrowser& browser = OpenWithJobs();
    CDirRefTable one;
    one.Add(Entry(path));
    std::filesystem::remove(path);
    std::string said;
    SetMessageBoxHook([&](QMessageBox& box) {
        said = box.text().toStdString();
        return IDOK;
    });
    browser.OpenEntries(one, 0, 1, 0, 0);
    EXPECT_EQ(said, BrowserListString(IDS_BROWSER_CANNOT_READ_IMAGE));
    EXPECT_FALSE(browser.isHidden());
    EXPECT_EQ(viewers_.shownIn, nullptr);
}

} // namespace
} // namespace browsertest
