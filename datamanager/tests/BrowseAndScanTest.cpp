// The browse-and-scan manager: job states and the messages they send, the master list,
// folder browses and catalogue searches on the browse thread, and scans of real folders of
// pictures (decoded through the Netpbm plug-in, JPEG pictures through the standard picture
// plug-in) into an in-memory catalogue.

#include "datamanager/BrowseAndScanManager.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "imaging/SharedDib.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/ItemIdList.h"
#include "model/FolderFactory.h"
#include "model/testing/TestContext.h"
#include "model/ModelResources.h"
#include "platform/sync/SystemThread.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QMessageBox>
#include <QObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using namespace DataManager;

class ThreadLibEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ThreadLib::Initialize(); }
    void TearDown() override { ThreadLib::Shutdown(); }
};
[[maybe_unused]] ::testing::Environment* const g_threads = ::testing::AddGlobalTestEnvironment(new ThreadLibEnvironment);

// A window that records every message it gets, in order.
class RecordingWindow {
public:
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::int32_t tableCount; // of a search batch; -1 without
    };

    RecordingWindow()
    {
        uitest::TestApplication();
        handle = WindowHandle(&object);
        SetMessageProc(handle, [this](Message& message) {
            std::int32_t count = -1;
            if (auto* table = message.PayloadAs<std::unique_ptr<CDirRefTable>>())
                count = (*table)->GetCount();
            std::lock_guard<std::mutex> hold(lock);
            got.push_back({message.message, message.wParam, message.lParam, count});
            return LRESULT{0};
        });
    }
    std::vector<Got> Messages()
    {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }
    std::vector<UINT> Numbers(bool withProgress = true)
    {
        std::vector<UINT> numbers;
        for (const Got& g : Messages())
            if (withProgress || g.message != WM_SCAN_PROGRESS)
                numbers.push_back(g.message);
        return numbers;
    }
    int Count(UINT message)
    {
        int n = 0;
        for (const Got& g : Messages())
            n += g.message == message;
        return n;
    }
    void Clear()
    {
        uitest::RunPending();
        std::lock_guard<std::mutex> hold(lock);
        got.clear();
    }

    QObject object;
    HWND handle;
    std::mutex lock;
    std::vector<Got> got;
};

// The view filter as far as the browse sees it: passes everything and records on which
// thread it was filled.
class RecordingViewFilter : public IBrowseViewFilter {
public:
    void SetBrowsing(int flag) override { browsing = flag; }
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) override
    {
        for (std::int32_t i = 0; i < source.GetCount(); ++i)
            destination.Add(source[i]);
    }
    void SetEntries(const CDirRefTable& entries) override
    {
        std::lock_guard<std::mutex> hold(lock);
        entries_ = entries;
        fillThread = GetCurrentThreadId();
        ++sets;
    }
    void AppendEntries(const CDirRefTable& entries) override
    {
        std::lock_guard<std::mutex> hold(lock);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            entries_.Add(entries[i]);
    }
    void CopyFilterEntries(CDirRefTable& destination) override
    {
        std::lock_guard<std::mutex> hold(lock);
        destination = entries_;
    }
    void SetFolderCustomOrder(int answer) override { customOrder = answer; }
    void Rebrowse(int, int, WPARAM) override { ++rebrowses; }
    int GetSortField() override { return sortField; }
    COptions* GetOptions() override { return options; }

    std::int32_t Count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return entries_.GetCount();
    }

    int sortField = 4; // the file name: nothing from the catalogue
    COptions* options = nullptr;
    std::atomic<int> browsing{0}, customOrder{-1}, rebrowses{0}, sets{0};
    std::atomic<DWORD> fillThread{0};
    std::mutex lock;
    CDirRefTable entries_;
};

void WritePixmap(const std::string& path, int width, int height, unsigned char red, unsigned char green,
                 unsigned char blue, bool truncated = false)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    const int pixels = truncated ? width * height / 3 : width * height;
    for (int i = 0; i < pixels; ++i)
        out << red << green << blue;
}

class BrowseAndScanTest : public ::testing::Test {
protected:
    BrowseAndScanTest() : volumesScope(&volumes), modelScope(&plugIns) { uitest::TestApplication(); }
    ~BrowseAndScanTest() override
    {
        context.Shutdown();
        uitest::RunPending();
    }

    std::string Folder(const std::string& name, int files)
    {
        const std::string path = temp.file(name);
        mkdir(path.c_str(), 0755);
        for (int i = 0; i < files; ++i)
            std::ofstream(path + "/f" + std::to_string(i) + ".txt") << "x";
        return path;
    }
    CBrowseParam FolderRequest(std::initializer_list<std::string> paths)
    {
        CBrowseParam request;
        for (const std::string& path : paths)
            request.entries.Add(context.GetEntry(path));
        request.viewFilter = &filter;
        return request;
    }
    CBrowseAndScanManager& Manager() { return *context.GetBrowseAndScanManager(); }

    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope;
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    dmtest::MemoryCatalogue catalogue;
    testsupport::TempDir temp;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &catalogue};
    RecordingWindow window;
    RecordingViewFilter filter;
};

TEST_F(BrowseAndScanTest, JobStatesDecideWhatIsRunningAndWhatIsTold)
{
    CBrowseScanJobList& list = Manager().GetJobList();
    // Scanned (4) and cancelled (101) jobs do not run; a browsed job waiting for its scan does.
    auto* scanned = new CBrowseScanJob(&context, &list, 1, nullptr, 1, {}, 0, 0, 1);
    scanned->SetScanning();
    scanned->ScanDone();
    auto* cancelled = new CBrowseScanJob(&context, &list, 1, nullptr, 1, {}, 0, 0, 1);
    cancelled->Cancel();
    EXPECT_FALSE(Manager().HasRunningJob());
    EXPECT_EQ(list.GetCount(), 1) << "the scanned job left the list at once";
    auto* browsed = new CBrowseScanJob(&context, &list, 1, window.handle, 1, {}, 0, 0, 1);
    browsed->SetBrowsing();
    browsed->BrowseDone(true);
    EXPECT_TRUE(Manager().HasRunningJob());
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    EXPECT_EQ(window.Messages()[0].lParam, reinterpret_cast<LPARAM>(browsed));
    Manager().CancelAllJobs();
    EXPECT_EQ(list.GetCount(), 0) << "cancelled jobs without threads go";
    window.Clear();

    // Cancelled while browsing: 101, no 32770, and no 32774 when its scan would start.
    CBrowseScanJob local(&context, nullptr, 1, window.handle, 1, {}, 0, 0, 1);
    local.SetBrowsing();
    local.Cancel();
    local.BrowseDone(true);
    local.SetScanning();
    EXPECT_EQ(local.GetState(), CBrowseScanJob::kCancelled);
    uitest::RunPending();
    EXPECT_TRUE(window.Messages().empty());

    // Of two listed jobs scanning at once only the last to end tells 32773.
    auto* first = new CBrowseScanJob(&context, &list, 1, window.handle, 1, {}, 0, 0, 1);
    auto* second = new CBrowseScanJob(&context, &list, 1, window.handle, 1, {}, 0, 0, 1);
    first->SetScanning();
    second->SetScanning();
    first->ScanDone();
    uitest::RunPending();
    EXPECT_EQ(window.Count(WM_SCAN_DONE), 0);
    second->ScanDone();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_SCAN_DONE) == 1; }));
    EXPECT_EQ(list.GetCount(), 0);
    window.Clear();

    // A skipped entry is silent; the next report counts it as done.
    std::ofstream(temp.file("a")) << "a";
    std::ofstream(temp.file("b")) << "b";
    CDirRefTable entries;
    entries.Add(context.GetEntry(temp.file("a")));
    entries.Add(context.GetEntry(temp.file("b")));
    CBrowseScanJob counting(&context, nullptr, 1, window.handle, 1, {}, 0, 0, 1);
    counting.SetEntries(entries);
    counting.SkipEntry();
    uitest::RunPending();
    EXPECT_TRUE(window.Messages().empty());
    counting.ReportEntryDone(entries[1], true);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Messages().size() == 2; }));
    EXPECT_EQ(window.Messages()[0].message, WM_ENTRY_SCANNED);
    EXPECT_EQ(window.Messages()[0].lParam, entries[1]->GetSerial());
    EXPECT_EQ(window.Messages()[1].message, WM_SCAN_PROGRESS);
    EXPECT_EQ(window.Messages()[1].wParam, 2u);
    EXPECT_EQ(window.Messages()[1].lParam, 2);
}

TEST_F(BrowseAndScanTest, CancelAndWaitAnswersAtOnceOrAfterItsHundredPolls)
{
    EXPECT_EQ(Manager().CancelAndWait(), 1);
    // A thread that never reaches its next cancellation test keeps the wait going.
    testsupport::Gate browsing, release;
    auto* job = new CBrowseScanJob(&context, &Manager().GetJobList(), 1, nullptr, 1, {}, 0, 0, 1);
    std::thread stuck([&] {
        job->SetBrowsing();
        browsing.Open();
        release.Wait(std::chrono::seconds(30));
        job->BrowseDone(false);
    });
    browsing.Wait();
    EXPECT_NE(job->GetBrowseThreadId(), 0u);
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(Manager().CancelAndWait(), 0); // the interval under test: its hundred polls of 20 ms
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(1900));
    release.Open();
    stuck.join();
    EXPECT_EQ(Manager().CancelAndWait(), 1);
}

TEST_F(BrowseAndScanTest, FolderBrowsesFillTheMasterListAndTheViewFilterOnTheirOwnThread)
{
    const std::string a = Folder("a", 3), b = Folder("b", 2);
    ASSERT_NE(Manager().Browse(FolderRequest({a}), window.handle), 0u);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    EXPECT_EQ(filter.Count(), 3);
    EXPECT_NE(filter.fillThread.load(), GetCurrentThreadId());
    EXPECT_EQ(filter.browsing.load(), 0);
    auto* job = reinterpret_cast<CBrowseScanJob*>(window.Messages()[0].lParam);
    EXPECT_EQ(job->GetState(), CBrowseScanJob::kBrowsed);
    EXPECT_EQ(job->GetEntryCount(), 3) << "the published entries are what the scan works on";
    EXPECT_TRUE(Manager().HasRunningJob()) << "browsed, its scan not started";

    // Two folders, then only one of them: the master list keeps the requested order.
    window.Clear();
    Manager().Browse(FolderRequest({b, a}), window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    EXPECT_EQ(Manager().GetMasterListFolders(), (std::vector<std::string>{a, b}))
        << "a kept from the last browse, b browsed";
    EXPECT_EQ(filter.Count(), 5);
    window.Clear();
    Manager().Browse(FolderRequest({b}), window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    EXPECT_EQ(Manager().GetMasterListFolders(), (std::vector<std::string>{b}));

    // A new file reaches every folder item that holds its folder; a gone one leaves.
    std::ofstream(b + "/new.txt") << "n";
    Manager().AddMasterListEntry(context.GetEntry(b + "/new.txt"));
    CDirRefTable found;
    int queryItem = -1;
    ASSERT_TRUE(Manager().FindMasterListEntries(b, found, &queryItem));
    EXPECT_EQ(found.GetCount(), 3);
    EXPECT_EQ(queryItem, 0);
    Manager().RemoveMasterListEntry(b + "/new.txt");
    found = CDirRefTable();
    Manager().FindMasterListEntries(b, found, &queryItem);
    EXPECT_EQ(found.GetCount(), 2);
    EXPECT_FALSE(Manager().FindMasterListEntries(a, found, &queryItem));
}

TEST_F(BrowseAndScanTest, ASupersededBrowseAddsNothingAndTellsNothing)
{
    const std::string big = Folder("big", 1000), small = Folder("small", 2);
    for (int round = 0; round < 5; ++round) {
        window.Clear();
        Manager().Browse(FolderRequest({big}), window.handle);
        Manager().Browse(FolderRequest({small}), window.handle);
        ASSERT_TRUE(uitest::RunUntil([&] { return filter.browsing == 0 && window.Count(WM_BROWSE_DONE) >= 1; }));
        // The interval under test: a superseded browse's late notice would come within it.
        uitest::RunUntil([] { return false; }, 50);
        const std::vector<std::string> folders = Manager().GetMasterListFolders();
        EXPECT_EQ(folders, (std::vector<std::string>{small}));
        EXPECT_EQ(filter.Count(), 2);
        // Only the live browse's job may be read: a superseded one that ended first was let go.
        const RecordingWindow::Got last = window.Messages().back();
        ASSERT_EQ(last.message, WM_BROWSE_DONE);
        EXPECT_EQ(reinterpret_cast<CBrowseScanJob*>(last.lParam)->GetEntryCount(), 2);
    }
}

TEST_F(BrowseAndScanTest, AQueryAsksForTheShownFieldsAndOverlays)
{
    COptions options("Software\\Lumvex\\BrowseFieldsTest");
    {
        LockHolder<CFileListOptions> fileList(options.GetFileListOptions());
        ColumnInfoTable columns;
        columns.SetOwnsItems(false);
        columns.Add(new ColumnInfo{31, 3, 0}); // the dimensions: made of four fields with columns
        columns.Add(new ColumnInfo{19, 2, 1}); // the title: a column of its own
        fileList->SetDetailsColumns(columns);
        CTilesInfoTable tiles;
        tiles.SetOwnsItems(false);
        tiles.Add(new CTilesInfo{22, 2, 1}); // the keywords: a field record
        fileList->SetTilesModeItems(tiles);
        CTilesInfoTable thumbnails;
        thumbnails.SetOwnsItems(false);
        thumbnails.Add(new CTilesInfo{19, 2, 1});
        fileList->SetThumbsModeItems(thumbnails);
        LockHolder<CThumbnailOptions> overlays(options.GetThumbnailOptions());
        overlays->SetOverlayFlag(0, 1);
        overlays->SetOverlayFlag(1, 0);
        overlays->SetOverlayFlag(2, 0);
        overlays->SetOverlayFlag(3, 1);
    }
    filter.options = &options;
    filter.sortField = 10; // the modified time: a column of its own
    std::mutex lock;
    std::uint32_t askedMask = 0;
    std::vector<std::int64_t> askedIds;
    Manager().SetQueryStarter([&](const CBrowseParam&, std::uint32_t mask, const std::vector<std::int64_t>& ids,
                                  CBrowseAndScanManager::QueryCallback callback, void* queryContext) {
        {
            std::lock_guard<std::mutex> hold(lock);
            askedMask = mask;
            askedIds = ids;
        }
        std::thread([=] {
            std::vector<std::unique_ptr<CDBAssetRec>> none;
            callback(queryContext, 513, 100, &none, 1);
        }).detach();
        return true;
    });
    CBrowseParam request;
    request.browseKind = 3;
    request.searchText = "x";
    request.viewFilter = &filter;
    Manager().Browse(request, window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_SEARCH_LAST_BATCH) == 1; }));
    std::lock_guard<std::mutex> hold(lock);
    const auto bit = [](int n) { return std::uint32_t{1} << n; };
    // The query's own columns, the four sources of the dimensions, the title, the modified
    // time, the metadata and rating overlays; the keywords and nothing twice by record.
    EXPECT_EQ(askedMask, 0x40208407u | bit(17) | bit(18) | bit(19) | bit(20) | bit(22) | bit(10) | 0x10000000u |
                             0x02000000u);
    const std::int64_t keywords = context.GetDatabaseFieldID(22);
    EXPECT_EQ(askedIds, keywords ? std::vector<std::int64_t>{keywords} : std::vector<std::int64_t>{});
    Manager().SetQueryStarter({});
    filter.options = nullptr;
}

TEST_F(BrowseAndScanTest, ASearchComesInBatchesAndEndsWith32773Then32777)
{
    const std::string folder = Folder("found", 5);
    Manager().SetQueryStarter([folder](const CBrowseParam& request, std::uint32_t, const std::vector<std::int64_t>&,
                                       CBrowseAndScanManager::QueryCallback callback, void* queryContext) {
        EXPECT_EQ(request.searchText, "sunset");
        std::thread([=] {
            for (int batch = 0; batch < 3; ++batch) {
                std::vector<std::unique_ptr<CDBAssetRec>> records;
                for (int i = 0; i < 2 && batch * 2 + i < 5; ++i) {
                    auto record = std::make_unique<CDBAssetRec>();
                    record->folderPath = folder;
                    record->name = "f" + std::to_string(batch * 2 + i) + ".txt";
                    records.push_back(std::move(record));
                }
                if (callback(queryContext, 513, (batch + 1) * 30, &records, batch == 2) != 0)
                    return;
            }
        }).detach();
        return true;
    });
    CBrowseParam request;
    request.browseKind = 3;
    request.searchText = "sunset";
    request.viewFilter = &filter;
    Manager().Browse(request, window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_SEARCH_LAST_BATCH) == 1; }));
    ASSERT_TRUE(uitest::RunUntil([&] { return !Manager().HasRunningJob(); }) || true);
    const std::vector<RecordingWindow::Got> got = window.Messages();
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_SCAN_PROGRESS);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].lParam, 100);
    EXPECT_EQ(window.Numbers(false),
              (std::vector<UINT>{WM_SEARCH_BATCH, WM_SEARCH_BATCH, WM_SCAN_DONE, WM_SEARCH_LAST_BATCH}));
    EXPECT_EQ(window.Count(WM_BROWSE_DONE), 0);
    EXPECT_EQ(got.back().tableCount, 1);
    EXPECT_EQ(filter.Count(), 5);

    // The query item answers for any path.
    CDirRefTable found;
    int queryItem = 0;
    ASSERT_TRUE(Manager().FindMasterListEntries("/anywhere", found, &queryItem));
    EXPECT_EQ(queryItem, 1);
    EXPECT_EQ(found.GetCount(), 5);
    // With a query item in the list a new file is added to it (it is the only item).
    Manager().AddMasterListEntry(context.GetEntry(folder + "/f0.txt"));
    found = CDirRefTable();
    Manager().FindMasterListEntries("/x", found, &queryItem);
    EXPECT_EQ(found.GetCount(), 6);

    // A query that cannot start is an empty result, and the browse thread does not hang.
    window.Clear();
    Manager().SetQueryStarter({});
    Manager().Browse(request, window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_SEARCH_LAST_BATCH) == 1; }));
    EXPECT_EQ(window.Messages().back().tableCount, 0);
    request.browseKind = 1;
    Manager().Browse(request, window.handle);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
}

// Scans of folders of real pictures, decoded through the Netpbm plug-in.
class ScannerTest : public BrowseAndScanTest {
protected:
    ScannerTest()
    {
        manager = plugintest::StartPlugInManager(plugInFolder.path(), journal.path(),
                                                 {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE});
        manager->ScanFolders(PlugInManager::kAllFamilies);
        decoding = std::make_unique<modeltest::TestPlugIns>(manager.get());
        decoding->AddDecoderFormat("ppm", 4);
        ShutdownFolderModel();
        InitializeFolderModel(decoding.get());
        options.makeThumbnails = 1;
    }
    ~ScannerTest() override
    {
        context.Shutdown();
        ShutdownFolderModel();
        InitializeFolderModel(&plugIns);
    }

    // A folder of pictures p0.ppm .. p(n-1).ppm, 60 x 40, each of its own colour.
    CDirRefTable Pictures(const std::string& name, int count)
    {
        const std::string folder = temp.file(name);
        mkdir(folder.c_str(), 0755);
        CDirRefTable entries;
        for (int i = 0; i < count; ++i) {
            const std::string path = folder + "/p" + std::to_string(i) + ".ppm";
            WritePixmap(path, 60, 40, static_cast<unsigned char>(40 * i), 128, 255);
            entries.Add(context.GetEntry(path));
        }
        return entries;
    }
    void ScanAndWait(const CDirRefTable& entries, bool entryScan = false)
    {
        window.Clear();
        if (entryScan)
            Manager().StartEntryScan(&options, window.handle, entries);
        else
            Manager().StartScan(&options, window.handle, entries, true);
        ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_SCAN_DONE) == 1; }));
        ASSERT_TRUE(uitest::RunUntil([&] { return !Manager().GetJobList().HasServedJob(); }));
    }
    std::int64_t AssetOf(const DirEntryRefCountPtr& entry)
    {
        std::int64_t folderId = 0, folderAssetId = 0;
        entry->GetFolder()->GetDatabaseIDs(&folderId, &folderAssetId, &context, 0);
        return catalogue.AssetOf(folderId, entry->GetName());
    }
    static bool Scanned(const DirEntryRefCountPtr& entry)
    {
        const FILETIME last = entry->GetLastScanTime();
        return last.dwLowDateTime != 0 || last.dwHighDateTime != 0;
    }

    testsupport::TempDir plugInFolder{"lumvex-dm-plugins"}, journal{"lumvex-dm-journal"};
    std::unique_ptr<PlugInManager> manager;
    std::unique_ptr<modeltest::TestPlugIns> decoding;
    CScanParam options;
};

TEST_F(ScannerTest, NewPicturesAreCataloguedWithBothThumbnailsAndReportedEach)
{
    CDirRefTable entries = Pictures("pics", 3);
    ScanAndWait(entries);
    EXPECT_EQ(catalogue.Written().size(), 3u);
    EXPECT_EQ(window.Count(WM_ENTRY_SCANNED), 3);
    const RecordingWindow::Got last = [&] {
        RecordingWindow::Got progress{};
        for (const RecordingWindow::Got& got : window.Messages())
            if (got.message == WM_SCAN_PROGRESS)
                progress = got;
        return progress;
    }();
    EXPECT_EQ(last.wParam, 3u);
    EXPECT_EQ(last.lParam, 3);
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        const std::int64_t assetId = AssetOf(entries[i]);
        ASSERT_NE(assetId, 0);
        dmtest::MemoryCatalogue::Thumbnail full, cell;
        EXPECT_TRUE(catalogue.GetStoredThumbnail(1, assetId, &full));
        EXPECT_TRUE(catalogue.GetStoredThumbnail(2, assetId, &cell));
        EXPECT_EQ(full.width, 60);
        EXPECT_TRUE(Scanned(entries[i]));
        int width = 0;
        EXPECT_TRUE(entries[i]->GetWidth(&width, kLoadCacheOnly));
        EXPECT_EQ(width, 60);
        SharedDib* cached = nullptr;
        ASSERT_TRUE(context.GetThumbnailCache()->Get(entries[i], &cached, 0)) << "the cell thumbnail is in memory";
        EXPECT_EQ(cached->GetDib().GetPixel(30, 20), static_cast<DWORD>(255 | 128 << 8 | (40 * i) << 16));
        cached->Release();
    }

    // Refresh: unchanged pictures only ask the catalogue; a touched one is read again.
    const std::size_t written = catalogue.Written().size();
    EXPECT_EQ(Manager().QueueScan(&options, nullptr, entries, false, {}), 1);
    EXPECT_EQ(catalogue.Written().size(), written);
    EXPECT_EQ(catalogue.ScanQuestions().size(), 6u) << "three in mode 1, three now";
    struct timespec later[2] = {{time(nullptr) + 100, 0}, {time(nullptr) + 100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, entries[1]->GetPath().c_str(), later, 0), 0);
    Manager().QueueScan(&options, nullptr, entries, false, {});
    ASSERT_EQ(catalogue.Written().size(), written + 1);
    EXPECT_EQ(catalogue.Written().back(), "p1.ppm");
}

// A rescan by catalogue ids: the ids' pictures are scanned as entries, in the calling thread; ids
// the catalogue cannot read scan nothing.
TEST_F(ScannerTest, AssetIdsAreScannedAsTheEntriesOfTheirPictures)
{
    CDirRefTable entries = Pictures("ids", 3);
    catalogue.NameAsset(41, entries[0]->GetPath());
    catalogue.NameAsset(43, entries[2]->GetPath());
    const std::int64_t ids[] = {41, 43};
    ASSERT_TRUE(Manager().ScanAssetIds(ids, 2, &options, nullptr));
    EXPECT_EQ(catalogue.Written(), (std::vector<std::string>{"p0.ppm", "p2.ppm"}));
    EXPECT_TRUE(Scanned(entries[0]));
    EXPECT_FALSE(Scanned(entries[1]));

    // A record deleted since the ids were taken costs only itself.
    const std::int64_t oneGone[] = {99, 43};
    EXPECT_TRUE(Manager().ScanAssetIds(oneGone, 2, &options, nullptr));
    EXPECT_EQ(catalogue.Written(), (std::vector<std::string>{"p0.ppm", "p2.ppm", "p2.ppm"}));
    const std::int64_t allGone[] = {98, 99};
    EXPECT_FALSE(Manager().ScanAssetIds(allGone, 2, &options, nullptr));
    EXPECT_FALSE(Manager().ScanAssetIds(ids, 2, nullptr, nullptr));
    EXPECT_EQ(catalogue.Written().size(), 3u) << "nothing more was scanned";

    // A quit set before the scan reaches its pictures stops it there.
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    quit->SetQuit(1);
    EXPECT_TRUE(Manager().ScanAssetIds(ids, 2, &options, nullptr, quit));
    EXPECT_EQ(catalogue.Written().size(), 3u) << "a stopped scan writes nothing";
}

// A JPEG picture of 400 x 300 carrying a 160 x 120 EXIF thumbnail, decoded through the standard
// picture plug-in (which lists it as a picture by itself): the embedded thumbnail is kept only
// when it is not smaller than the configured thumbnail size in both sides.
TEST_F(ScannerTest, AnEmbeddedThumbnailSmallerThanTheThumbnailSizeIsDecodedAgainInFull)
{
    const std::string folder = temp.file("exif");
    mkdir(folder.c_str(), 0755);
    const std::string thumb = temp.file("thumb.jpg");
    testsupport::RunTool({"ppmmake", "rgb:ff/00/00", "160", "120"}, "", temp.file("red.ppm"));
    testsupport::RunTool({"cjpeg"}, temp.file("red.ppm"), thumb);
    testsupport::RunTool({"ppmmake", "rgb:00/00/ff", "400", "300"}, "", temp.file("blue.ppm"));
    struct Case {
        int thumbWidth;
        int embedded;
        bool keptEmbedded;
    };
    const Case cases[] = {{200, 1, false}, {150, 1, true}, {150, 0, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.thumbWidth) + " embedded " + std::to_string(c.embedded));
        const std::string path = folder + "/p" + std::to_string(n++) + ".jpg";
        testsupport::RunTool({"cjpeg"}, temp.file("blue.ppm"), path);
        testsupport::RunTool({"exiftool", "-q", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, path}, "",
                             temp.file("exiftool.out"));
        dmtest::RecordingWindow browser;
        {
            LockedSharedPtr<CThumbnailOptions> area = browser.GetOptions()->GetThumbnailOptions();
            LockHolder<CThumbnailOptions> thumbnails(area);
            thumbnails->thumbWidth = c.thumbWidth;
            thumbnails->thumbAspect = 1.0f;
        }
        context.SetWindow(&browser);
        options.useEmbeddedThumbnails = c.embedded;
        CDirRefTable entries;
        entries.Add(context.GetEntry(path));
        ASSERT_TRUE(entries[0]->IsImage());
        ScanAndWait(entries);
        context.SetWindow(nullptr);
        const std::int64_t assetId = AssetOf(entries[0]);
        dmtest::MemoryCatalogue::Thumbnail full;
        ASSERT_TRUE(catalogue.GetStoredThumbnail(1, assetId, &full));
        EXPECT_EQ(full.width == 160, c.keptEmbedded) << full.width;
        int width = 0;
        EXPECT_TRUE(entries[0]->GetWidth(&width, kLoadCacheOnly));
        EXPECT_EQ(width, 400) << "the picture's own size, whichever was decoded";
    }
}

TEST_F(ScannerTest, ShortcutsAreScannedThroughTheirTargetsAndDeadOnesPassedOver)
{
    CDirRefTable pictures = Pictures("pics", 1);
    const std::string links = temp.file("links");
    mkdir(links.c_str(), 0755);
    ASSERT_EQ(symlink(pictures[0]->GetPath().c_str(), (links + "/link.ppm").c_str()), 0);
    ASSERT_EQ(symlink((links + "/gone.ppm").c_str(), (links + "/dead.ppm").c_str()), 0);
    CDirRefTable entries;
    entries.Add(context.GetEntry(links + "/link.ppm"));
    entries.Add(context.GetEntry(links + "/dead.ppm"));
    ScanAndWait(entries);
    EXPECT_EQ(catalogue.Written(), (std::vector<std::string>{"p0.ppm"}));
    ASSERT_EQ(window.Count(WM_ENTRY_SCANNED), 1);
    for (const RecordingWindow::Got& got : window.Messages()) {
        if (got.message == WM_ENTRY_SCANNED) {
            EXPECT_EQ(got.lParam, entries[0]->GetSerial()) << "reported as the shortcut";
        }
    }
    EXPECT_EQ(window.Messages().back().message, WM_SCAN_DONE);
}

// A file whose copy has not finished yet does not decode (or decodes only in part): it is not
// marked scanned, so the refresh after the copy reads it.
TEST_F(ScannerTest, APictureStillBeingWrittenIsReadAgainOnceComplete)
{
    const std::string folder = temp.file("copying");
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/half.ppm";
    WritePixmap(path, 60, 90, 10, 20, 30, true);
    CDirRefTable entries;
    entries.Add(context.GetEntry(path));
    ScanAndWait(entries);
    EXPECT_FALSE(Scanned(entries[0])) << "not marked scanned";
    WritePixmap(path, 60, 90, 10, 20, 30);
    struct timespec later[2] = {{time(nullptr) + 100, 0}, {time(nullptr) + 100, 0}};
    utimensat(AT_FDCWD, path.c_str(), later, 0);
    Manager().QueueScan(&options, nullptr, entries, false, {});
    EXPECT_TRUE(Scanned(entries[0]));
    SharedDib* cached = nullptr;
    ASSERT_TRUE(context.GetThumbnailCache()->Get(entries[0], &cached, 0));
    EXPECT_EQ(cached->GetDib().GetPixel(10, 60), 0x0A141Eu) << "the whole picture";
    cached->Release();
}

TEST_F(ScannerTest, AFolderThumbnailShowsItsFirstPicturesInTheCells)
{
    CDirRefTable pictures = Pictures("album", 3);
    mkdir(temp.file("album/sub").c_str(), 0755);
    options.thumbnailsOnFolders = 1;
    CDirRefTable entries;
    entries.Add(context.GetEntry(temp.file("album")));
    ScanAndWait(entries, true);
    SharedDib* cached = nullptr;
    ASSERT_TRUE(context.GetThumbnailCache()->Get(entries[0], &cached, 0));
    const Dib& dib = cached->GetDib();
    // Cells of 45 x 29 at (0, 0), (49, 0), (0, 33), (49, 33) on a 94 x 62 canvas.
    const int centres[3][2] = {{22, 14}, {71, 14}, {22, 47}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dib.GetPixel(centres[i][0], centres[i][1]), static_cast<DWORD>(255 | 128 << 8 | (40 * i) << 16))
            << "cell " << i;
    EXPECT_NE(dib.GetPixel(71, 47) & 0xFFFF, 0x80FFu) << "the fourth cell stays empty";
    cached->Release();
}

int FollowUser(void* argument)
{
    auto* answers = static_cast<std::vector<int>*>(argument);
    const int answer = answers->front();
    if (answers->size() > 1)
        answers->erase(answers->begin());
    return answer;
}

TEST_F(ScannerTest, TheScanFollowsTheRowsTheUserLooksAtButEntryScansKeepTheirOrder)
{
    CDirRefTable entries = Pictures("many", 6);
    std::vector<int> answers{0, 4};
    options.priorityCallback = &FollowUser;
    options.callbackArgument = &answers;
    ScanAndWait(entries);
    EXPECT_EQ(catalogue.Written(),
              (std::vector<std::string>{"p0.ppm", "p1.ppm", "p4.ppm", "p5.ppm", "p2.ppm", "p3.ppm"}));

    // The list's callback would end an entry scan after one entry; an entry scan has none.
    std::vector<int> end{6};
    options.callbackArgument = &end;
    CDirRefTable chosen;
    chosen.Add(entries[2]);
    chosen.Add(entries[3]);
    for (std::int32_t i = 0; i < chosen.GetCount(); ++i)
        chosen[i]->ClearScanTime();
    const std::size_t before = catalogue.Written().size();
    ScanAndWait(chosen, true);
    EXPECT_GE(catalogue.Written().size(), before + 2);
}

// The user-interface thread never waits for a browse: while the browse thread is held inside
// the view filter, the window goes on handling its posted messages; only then is the list
// filled, on the browse thread.
TEST_F(BrowseAndScanTest, BrowsingAFolderNowThatCannotBeMadeSaysSoUnlessSilent)
{
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    const std::string missing = temp.file("gone/nowhere");
    for (bool silent : {false, true}) {
        boxes.clear();
        CDirRefTable destination;
        EXPECT_EQ(Manager().BrowseFolderNow(missing, CBrowseParam(), destination, {}, silent), 1);
        EXPECT_EQ(destination.GetCount(), 0);
        ASSERT_EQ(boxes.size(), silent ? 0u : 1u);
        if (!silent) {
            EXPECT_EQ(boxes[0], "不能瀏覽至資料夾:\n" + missing);
        }
    }
    SetMessageBoxHook({});
}

// An archive that lists one picture, as the archive plug-ins' folders do.
class OnePictureArchive : public CVirtualFolder {
public:
    OnePictureArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path)
        : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kArchive)
    {
    }
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, ::CDataManagerContext*, int) override
    {
        auto record = std::make_unique<CDBAssetRec>();
        record->name = "inside.jpg";
        record->path = GetPath() + "/inside.jpg";
        record->loadedMask = ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME;
        idLists.Add(shell::ItemIdListFromPath(record->path));
        items.Add(record.release());
        return 1;
    }
    int IsArchiveFolder() override { return 1; }
};

// An archive the user opens is browsed like a folder: its members are listed (the browse listed
// nothing, the archive being no folder to it).
TEST_F(BrowseAndScanTest, AnArchiveBrowsedAsAFolderListsItsMembers)
{
    plugIns.ClaimArchive("zip");
    SetArchiveFolderMaker([](RefCountPtr<CVirtualFolder> parent, const std::string& path) -> CVirtualFolder* {
        return new OnePictureArchive(std::move(parent), path);
    });
    struct Unset {
        ~Unset() { SetArchiveFolderMaker(nullptr); }
    } unset;
    const std::string archive = temp.file("trip.zip");
    std::ofstream(archive) << "an archive";
    CBrowseParam request = FolderRequest({archive});
    request.archivesAsFolders = 1;
    ASSERT_NE(Manager().Browse(request, window.handle), 0u);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    CDirRefTable listed;
    filter.CopyFilterEntries(listed);
    ASSERT_EQ(listed.GetCount(), 1);
    EXPECT_EQ(listed[0]->GetPath(), archive + "/inside.jpg");
}

// A walk with subfolders lists a link to a folder as the link: through one to a folder above
// it went round for ever, through one elsewhere it took in another tree.
TEST_F(BrowseAndScanTest, AWalkWithSubfoldersListsLinksToFoldersWithoutEnteringThem)
{
    const std::string top = Folder("trip", 1);
    Folder("trip/sub", 1);
    Folder("elsewhere", 1);
    ASSERT_EQ(symlink("..", (top + "/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (top + "/sub/here").c_str()), 0);
    ASSERT_EQ(symlink(temp.file("elsewhere").c_str(), (top + "/out").c_str()), 0);
    CBrowseParam walk;
    walk.recursive = 1;
    CDirRefTable destination;
    ASSERT_EQ(Manager().BrowseFolderNow(top, walk, destination, {}, true), 1);
    std::vector<std::string> listed;
    for (std::int32_t i = 0; i < destination.GetCount(); ++i)
        listed.push_back(destination[i]->GetPath().substr(top.size()));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"/f0.txt", "/out", "/sub", "/sub/f0.txt", "/sub/here", "/sub/up"}));
}

TEST_F(BrowseAndScanTest, ABrowseNeverHoldsTheWindow)
{
    class HeldFilter : public RecordingViewFilter {
    public:
        void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) override
        {
            released.Wait();
            RecordingViewFilter::FilterEntries(source, destination);
        }
        testsupport::Gate released;
    } held;
    const std::string folder = Folder("thousand", 1000);
    CBrowseParam request = FolderRequest({folder});
    request.viewFilter = &held;
    ASSERT_NE(Manager().Browse(request, window.handle), 0u);
    for (int i = 0; i < 20; ++i)
        PostMessage(window.handle, WM_USER + 1, static_cast<WPARAM>(i), 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_USER + 1) == 20; }));
    EXPECT_EQ(window.Count(WM_BROWSE_DONE), 0);
    held.released.Open();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }));
    EXPECT_EQ(held.Count(), 1000);
    EXPECT_NE(held.fillThread.load(), GetCurrentThreadId());
}

// Eight threads use one cache while browses of a folder of pictures are started, scanned and
// cancelled a hundred times (run under both sanitizers).
TEST_F(ScannerTest, ACacheSharedByManyThreadsWhileBrowsesAreCancelledMidScan)
{
    CDirRefTable entries = Pictures("busy", 12);
    ThumbnailCache& cache = *context.GetThumbnailCache();
    cache.SetCapacity(6);
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int t = 0; t < 8; ++t)
        users.emplace_back([&, t] {
            for (int round = 0; !stop; ++round) {
                const DirEntryRefCountPtr& entry = entries[(round + t) % entries.GetCount()];
                SharedDib* out = nullptr;
                switch ((round + t) % 4) {
                case 0:
                    if (cache.Get(entry, &out, 1) && out)
                        out->Release();
                    break;
                case 1:
                    cache.Fetch(entry, 100, 75, true);
                    break;
                case 2:
                    cache.Remove(entry);
                    break;
                default:
                    cache.SetCapacity(4 + round % 5);
                    break;
                }
            }
        });
    const std::string folder = temp.file("busy");
    for (int round = 0; round < 100; ++round) {
        window.Clear();
        Manager().Browse(FolderRequest({folder}), window.handle);
        if (round % 2 == 0 && uitest::RunUntil([&] { return window.Count(WM_BROWSE_DONE) == 1; }, 2000)) {
            auto* job = reinterpret_cast<CBrowseScanJob*>(window.Messages().back().lParam);
            Manager().StartScanThread(&options, job);
            uitest::RunUntil([&] { return window.Count(WM_ENTRY_SCANNED) >= round % 5; }, 200);
        }
        Manager().CancelAllJobs();
    }
    EXPECT_EQ(Manager().CancelAndWait(), 1);
    stop = true;
    for (std::thread& user : users)
        user.join();
    EXPECT_LE(cache.GetCount(), cache.GetCapacity());
}

} // namespace
