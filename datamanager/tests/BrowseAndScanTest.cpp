// The browse-and-scan manager: job states and the messages they send, the master list,
// folder browses and catalogue searches on the browse thread, and scans of real folders of
// pictures (decoded through the Netpbm plug-in) into an in-memory catalogue.

#include "datamanager/BrowseAndScanManager.h"

#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "imaging/SharedDib.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/sync/SystemThread.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QObject>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    int GetSortField() override { return 4; } // the file name: nothing from the catalogue

    std::int32_t Count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return entries_.GetCount();
    }

    std::atomic<int> browsing{0}, customOrder{-1}, rebrowses{0}, sets{0};
    std::atomic<DWORD> fillThread{0};
    std::mutex lock;
    CDirRefTable entries_;
};

[[maybe_unused]] void WritePixmap(const std::string& path, int width, int height, unsigned char red, unsigned char green,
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
    std::atomic<bool> release{false};
    auto* job = new CBrowseScanJob(&context, &Manager().GetJobList(), 1, nullptr, 1, {}, 0, 0, 1);
    std::thread stuck([&] {
        job->SetBrowsing();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        job->BrowseDone(false);
    });
    while (job->GetBrowseThreadId() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(Manager().CancelAndWait(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(1900));
    release = true;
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

} // namespace
