// The file list on screen: 12-megapixel JPEGs listed in thumbnails mode at 160 x 120 in a
// 1920 x 1080 window on an X server (an Xvfb of its own when DISPLAY is not set), the
// thumbnails made by the list's fetch thread through a producer that decodes each file at
// reduced size with the standard picture plug-in. It prints the time to the first complete
// screenful (made afresh in three rounds that take turns with the peer; medians), the time to
// scroll to the end page by page with each page complete, the p95 frame time of scrolling
// over cached thumbnails and the list's resident bytes per entry (thumbnails
// apart); beside them vipsthumbnail -s 160 on the first screenful and on every file (the floor)
// and gThumb when it can be driven. Then the road of a browse through the browser window: a
// browser frame as the program makes it (view filter, the data manager's browse-and-scan
// manager behind the frame's adapter, the context's thumbnail cache) browses the folder: the
// time to the first complete screenful and to the full list, the frame's handling of the
// whole list in details mode with "ColumnAutoWidth" on and the resident bytes per entry; and
// the same pictures as a catalogue search in batches of 200: the user-interface time of each
// batch in details mode (first batches beside last ones: the time must follow the batch, not
// the list).
//
//   filelist_bench [--road] [--first] [--threads n] [files]
//       10,000 files by default; the pictures are made once in the build tree. --road runs only
//       the browse through the window, --first only the list's first screenful and its bytes
//       per entry; --threads sets the list's fetch threads (the processors by default).
//
// The folder holds hard links to 8 distinct pictures, so 10,000 names cost the disk 8 files;
// every file is still opened and decoded on its own (the page cache holds them all, so the
// times are decoding and drawing, not disk reads).

#include "BenchTools.h"
#include "PlugInBench.h"
#include "browser/BrowseManagerAdapter.h"
#include "browser/Browser.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserHost.h"
#include "browser/filelist/BrowserFileListController.h"
#include "browser/filelist/FileListControl.h"
#include "browser/filelist/FileListControllerBase.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "imaging/SharedDib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/EntryTree.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace benchtools;

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kBases = 2;
constexpr int kBoxWidth = 160, kBoxHeight = 120;
constexpr int kFirstRounds = 3;
// Each base picture gives four files: as it is, mirrored either way and turned half round.
const char* const kVariants[][3] = {{nullptr}, {"-flip", "horizontal"}, {"-flip", "vertical"}, {"-rotate", "180"}};
constexpr int kDistinct = kBases * 4;

std::string DistinctFile(const fs::path& folder, int i)
{
    return (folder / ("picture-" + std::to_string(i) + ".jpeg")).string();
}

bool MakePictures(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::string cjpeg = Tool("LUMVEX_BENCH_CJPEG", "cjpeg");
    const std::string jpegtran = Tool("LUMVEX_BENCH_JPEGTRAN", "jpegtran");
    for (int base = 0; base < kBases; ++base) {
        const std::string jpeg = DistinctFile(folder, base * 4);
        if (!fs::exists(jpeg)) {
            std::printf("making picture %d of %d in %s (once)\n", base + 1, kBases, folder.c_str());
            const std::string ppm = (folder / "base.ppm").string();
            if (!Run({convert, "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-seed",
                      std::to_string(base + 1), "plasma:fractal", "-blur", "0x2", "-depth", "8", ppm}) ||
                !Run({cjpeg, "-quality", "90", "-outfile", jpeg + ".tmp", ppm}))
                return false;
            fs::rename(jpeg + ".tmp", jpeg);
            fs::remove(ppm);
        }
        for (int v = 1; v < 4; ++v) {
            const std::string variant = DistinctFile(folder, base * 4 + v);
            if (fs::exists(variant))
                continue;
            if (!Run({jpegtran, kVariants[v][0], kVariants[v][1], "-outfile", variant + ".tmp", jpeg}))
                return false;
            fs::rename(variant + ".tmp", variant);
        }
    }
    const fs::path list = folder / "list";
    fs::create_directories(list);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img-%05d.jpg", i);
        std::error_code error;
        if (!fs::exists(list / name))
            fs::create_hard_link(DistinctFile(folder, i % kDistinct), list / name, error);
        if (error)
            return false;
    }
    return true;
}

// The thumbnail store: the fetch thread decodes each file at reduced size and keeps it; the
// list reads it back.
class BenchContext : public CDataManagerContext, public ItemStateMap {
public:
    explicit BenchContext(PlugInManager& manager) : CDataManagerContext("", ""), manager_(manager) {}
    ~BenchContext() override
    {
        for (auto& [path, thumbnail] : thumbnails_)
            thumbnail->Release();
    }
    ItemStateMap* GetStateStorageMap() override { return this; }
    bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int, int) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = thumbnails_.find(entry->GetPath(false));
        if (found == thumbnails_.end())
            return false;
        found->second->AddRef();
        *out = found->second;
        return true;
    }
    int FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int) override
    {
        Busy busy(busy_);
        const std::string path = entry->GetPath(false);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!producing_)
                return 0;
            if (thumbnails_.count(path))
                return 1;
        }
        Image image(manager_, path.c_str());
        DecodeOptions options;
        options.targetWidth = width;
        options.targetHeight = height;
        if (!image.Decode(options))
            return 0;
        const ImagePage* page = image.GetPage(0);
        SharedDib* thumbnail = page && page->bitmap ? SharedDib::SharedDibFromBitmap(page->bitmap) : nullptr;
        if (!thumbnail)
            return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        auto [slot, added] = thumbnails_.emplace(path, thumbnail);
        if (!added)
            thumbnail->Release();
        return added ? 2 : 1;
    }
    bool Has(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return thumbnails_.count(path) != 0;
    }
    // Forgets every thumbnail, so that the next screenful is made afresh.
    void Forget()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [path, thumbnail] : thumbnails_)
            thumbnail->Release();
        thumbnails_.clear();
    }
    void SetProducing(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        producing_ = on;
    }
    // Stops making thumbnails and waits for the one being made: the fetch thread's walk ahead
    // of the screen must not run while the peer is timed.
    void Pause()
    {
        SetProducing(false);
        while (busy_.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    struct Busy {
        explicit Busy(std::atomic<int>& count) : count_(count) { ++count_; }
        ~Busy() { --count_; }
        std::atomic<int>& count_;
    };
    std::atomic<int> busy_{0};
    PlugInManager& manager_;
    std::mutex mutex_;
    bool producing_ = false;
    std::map<std::string, SharedDib*> thumbnails_;
};

class BenchBrowser : public IBrowser {
public:
    BenchBrowser(CDataManagerContext* context) : context_(context), options_("Software\\Qor Systems\\Lumvex\\70") {}
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    COptions* GetOptions() override { return &options_; }
    CDataManagerContext* GetDataContext() override { return context_; }

private:
    CDataManagerContext* context_;
    COptions options_;
};

class BenchController : public CFileListControllerBase {
public:
    using CFileListControllerBase::CFileListControllerBase;
    DirEntryRefCountPtr HitTestDropTarget(const POINT*, int) override { return {}; }
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }
};

// The folder's entries in name order.
std::vector<DirEntryRefCountPtr> ListEntries(const std::string& folderPath, CDataManagerContext& context)
{
    std::vector<DirEntryRefCountPtr> entries;
    RefCountPtr<CVirtualFolder> folder;
    context.CreateFolder(folder, folderPath);
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!folder || !folder->EnumerateChildren(items, lists, &context, 0))
        return entries;
    items.SetOwnsItems(false);
    lists.SetOwnsItems(false);
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        ItemIDListHolder list;
        list.Attach(lists[i], false);
        entries.push_back(DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(
            new CDirEntry(std::unique_ptr<CDBAssetRec>(items[i]), &context, folder, &list)));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) { return a->GetPath() < b->GetPath(); });
    return entries;
}

long RssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Runs the event loop until every visible item has its thumbnail and the list has painted
// after the last one came; false after the time. The loop sleeps between events, as the
// program's own does: a loop that polled would take a processor from the fetch thread and
// the X server on a busy machine. Each thumbnail that arrives is a posted event, which wakes
// it; the timer only bounds the wait.
bool WaitForPage(FileListControl& list, CFileListControllerBase& controller, BenchContext& context, double seconds)
{
    const double end = Now() + seconds;
    QTimer tick;
    tick.start(20);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const int top = list.GetTopIndex();
        const int last = std::min(list.GetItemCount(), top + list.GetItemsPerRow() * list.GetRowsPerPage());
        bool complete = true;
        for (int item = top; item < last && complete; ++item)
            complete = list.IsItemVisible(item) ? context.Has(controller.GetItemPath(item)) : true;
        if (complete) {
            // The posted repaints of the last arrivals.
            QCoreApplication::processEvents();
            list.CurrentView()->viewport()->repaint();
            return true;
        }
        if (Now() > end)
            return false;
    }
}

// An X server of the bench's own when none is given; its process id (0 for none).
pid_t StartXServer()
{
    if (std::getenv("DISPLAY"))
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    char line[32] = {};
    FILE* stream = fdopen(fds[0], "r");
    if (stream && std::fgets(line, sizeof line, stream) && line[0] >= '0' && line[0] <= '9')
        setenv("DISPLAY", (":" + std::string(line, std::strcspn(line, "\n"))).c_str(), 1);
    if (stream)
        std::fclose(stream);
    return pid;
}

double TimeVips(const std::vector<std::string>& files, const fs::path& out)
{
    fs::create_directories(out);
    const std::string vips = Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail");
    const double start = Now();
    for (std::size_t i = 0; i < files.size(); i += 200) {
        std::vector<std::string> arguments{vips, "-s", std::to_string(kBoxWidth), "-o", (out / "%s.jpg").string()};
        for (std::size_t j = i; j < files.size() && j < i + 200; ++j)
            arguments.push_back(files[j]);
        if (!Run(arguments))
            return -1;
    }
    return Now() - start;
}

// ---- The road of a browse through the browser window
//
// A browser frame made as the program makes it (the file-list controller hosted, the data
// manager's context over an in-memory catalogue, its browse-and-scan manager behind the frame's
// adapter, the thumbnails from the context's thumbnail cache), shown at 1920 x 1080 with its
// default panes. Two browses run on it: the folder, as the program browses the folder it is
// started on (the browser thread lists it into the view filter, 32770 fills the list, the scan
// starts),
// and the same pictures as a catalogue search, whose batches of 200 the manager posts as
// 32776 and 32777 (the catalogue's query is the bench's: the folder's records in batches).

// The application's part for the bench's frames: one window, never a first run.
class BenchHost : public IBrowserHost {
public:
    void OnBrowserClosed(CBrowser*, CDataManagerContext*) override {}
    void OnViewerClosed(CLumvexFrame*) override {}
    int CountVisibleFrames() override { return 1; }
    bool IsFirstUserRun() override { return false; }
    void SetRestartFlag(int) override {}
    std::string GetLanguage() override { return "CHT"; }
};

// The in-memory catalogue adds a folder's own asset as the catalogue does, so that a browsed
// folder's ids resolve once (the stand-in otherwise leaves them unresolved, and every size an
// entry reads would look for them again).
class BenchCatalogue : public dmtest::MemoryCatalogue {
public:
    int AddAsset(CLocalDatabase*, CDBAssetRec* record) override
    {
        record->assetId = AddKnownAsset(record->folderId, record->name);
        return 513;
    }
};

// The bytes the heap holds: a frame's figures are taken after earlier frames freed theirs,
// which the resident size would not show again.
std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Times the frame's own handling of the browse's messages (the handler, then the list's
// repaint), so that a batch's user-interface time is what the window spends on it.
class MessageTimer : public QObject {
public:
    struct Handled {
        UINT message = 0;
        double ms = 0;
        double at = 0;
        std::size_t heapBytes = 0;
    };
    explicit MessageTimer(std::function<void()> repaint) : repaint_(std::move(repaint))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~MessageTimer() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<Handled> handled;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const Message* message = inside_ ? nullptr : PostedMessageOf(event);
        if (!message || (message->message != 32770 && message->message != 32773 && message->message != 32776 &&
                         message->message != 32777))
            return false;
        const UINT id = message->message;
        inside_ = true;
        const double start = Now();
        QCoreApplication::sendEvent(watched, event);
        repaint_();
        const double end = Now();
        inside_ = false;
        handled.push_back({id, 1000 * (end - start), end, HeapBytes()});
        return true;
    }

private:
    std::function<void()> repaint_;
    bool inside_ = false;
};

struct FrameRoad {
    explicit FrameRoad(int mode)
    {
        options = std::make_unique<COptions>(kOptionsKeyPath);
        {
            LockHolder<CFileListOptions> list(options->GetFileListOptions());
            list->flStyle = mode;
            list->filmstripMode = 0;
            list->columnAutoWidth = 1;
            LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
            thumbs->thumbWidth = kBoxWidth;
            thumbs->thumbAspect = float(kBoxHeight) / float(kBoxWidth);
            // No modal start-up window (a reminder or a tip) may stop the run.
            LockHolder<CDisplayOptions> display(options->GetDisplayOptions());
            display->showBackupReminder = 0;
            display->showTipOfDay = 0;
        }
        context = std::make_unique<DataManager::CDataManagerContext>("/catalogues/Bench", "", &catalogue);
        browser = std::make_unique<CBrowser>(context.get(), nullptr, options.get(), nullptr);
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        ok = browser->LoadFrame();
        if (!ok)
            return;
        browser->EnsureDefaultLayout();
        browser->resize(1920, 1080);
        browser->show();
        context->SizeThumbnailCacheFromMemory();
        // The start-up message and whatever it browses settle before the timed browse.
        const double end = Now() + 5;
        while (Now() < end && (!browser->IsStarted() || context->GetBrowseAndScanManager()->HasRunningJob()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        timer = std::make_unique<MessageTimer>([this] {
            if (FileListControl* list = List())
                list->CurrentView()->viewport()->repaint();
        });
    }
    ~FrameRoad()
    {
        timer.reset();
        if (browser) {
            // The jobs stop before the window goes (the frame's own close does the same).
            context->GetBrowseAndScanManager()->CancelAndWait();
            browser->hide();
            browser.reset();
        }
        QCoreApplication::processEvents();
        context->Shutdown();
    }
    CFileListController* Controller() { return browser ? browser->GetFileListController() : nullptr; }
    FileListControl* List() { return Controller() ? Controller()->GetListControl() : nullptr; }
    int Count() { return Controller() ? Controller()->GetItemCount(true) : 0; }
    // Every visible cell's thumbnail is in the context's cache.
    bool PageComplete()
    {
        FileListControl* list = List();
        if (!list || Count() == 0)
            return false;
        const int top = list->GetTopIndex();
        const int last = std::min(list->GetItemCount(), top + list->GetItemsPerRow() * list->GetRowsPerPage());
        for (int item = top; item < last; ++item) {
            if (!list->IsItemVisible(item))
                continue;
            SharedDib* thumbnail = nullptr;
            if (!context->GetThumbnailCache()->Get(Controller()->GetEntryForFetch(item), &thumbnail, 0))
                return false;
            thumbnail->Release();
        }
        return true;
    }
    std::vector<std::string> VisiblePaths()
    {
        std::vector<std::string> paths;
        FileListControl* list = List();
        const int top = list ? list->GetTopIndex() : 0;
        const int last =
            list ? std::min(list->GetItemCount(), top + list->GetItemsPerRow() * list->GetRowsPerPage()) : 0;
        for (int item = top; item < last; ++item)
            if (list->IsItemVisible(item))
                paths.push_back(Controller()->GetItemPath(item));
        return paths;
    }

    BenchCatalogue catalogue;
    std::unique_ptr<COptions> options;
    std::unique_ptr<DataManager::CDataManagerContext> context;
    std::unique_ptr<CBrowser> browser;
    std::unique_ptr<MessageTimer> timer;
    bool ok = false;
};

// Runs the event loop, sleeping between events as the program's loop does, until the
// condition holds; false after the time.
bool RunUntil(const std::function<bool()>& condition, double seconds)
{
    if (const char* limit = std::getenv("LUMVEX_BENCH_WAIT"))
        seconds = std::min(seconds, std::atof(limit));
    const double end = Now() + seconds;
    QTimer tick;
    tick.start(20);
    while (!condition()) {
        if (Now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct FolderBrowse {
    double listed = 0, firstScreen = -1, completionMs = 0;
    std::size_t heapBefore = 0, heapListed = 0;
    int cachedAtListing = 0, entries = 0;
    std::vector<std::string> firstPaths;
};

// The folder browsed as the program browses the folder it is started on: from the request to the
// browse's completion handled by the frame (the list holds every entry), and to the first
// complete screenful.
FolderBrowse BrowseFolder(const std::string& folder, int mode, int files)
{
    FolderBrowse result;
    FrameRoad road(mode);
    if (!road.ok)
        return result;
    result.heapBefore = HeapBytes();
    const std::size_t seen = road.timer->handled.size();
    const double start = Now();
    road.browser->NavigateToPath(folder.c_str());
    const auto completed = [&] {
        for (std::size_t i = seen; i < road.timer->handled.size(); ++i)
            if (road.timer->handled[i].message == 32770 && road.Count() >= files)
                return &road.timer->handled[i];
        return static_cast<MessageTimer::Handled*>(nullptr);
    };
    if (!RunUntil([&] { return completed() != nullptr; }, 600)) {
        CDirRefTable shown;
        road.browser->GetViewFilter()->CopyFilterEntries(shown);
        std::fprintf(stderr, "the browse did not complete: %d listed, %d in the view filter, messages:", road.Count(),
                     shown.GetCount());
        for (std::size_t i = seen; i < road.timer->handled.size(); ++i)
            std::fprintf(stderr, " %u", road.timer->handled[i].message);
        std::fprintf(stderr, "\n");
        return result;
    }
    const MessageTimer::Handled completion = *completed();
    result.listed = completion.at - start;
    result.completionMs = completion.ms;
    result.heapListed = completion.heapBytes;
    result.cachedAtListing = road.context->GetThumbnailCache()->GetCount();
    result.entries = road.Count();
    if (mode == 0 && RunUntil([&] { return road.PageComplete(); }, 600)) {
        QCoreApplication::processEvents();
        road.List()->CurrentView()->viewport()->repaint();
        result.firstScreen = Now() - start;
        result.firstPaths = road.VisiblePaths();
    }
    return result;
}

struct SearchBrowse {
    double lastBatch = 0;
    std::vector<double> batchMs;
    double lastMs = 0, scansDoneMs = 0;
    int entries = 0;
    bool complete = false;
};

// The same pictures as a catalogue search in details mode with "ColumnAutoWidth" on: each
// batch's user-interface time in the frame (32776 for a further batch, 32777 for the last,
// which also sums the sizes; 32773 sizes the columns to the whole list).
SearchBrowse SearchInBatches(const std::string& folder, int files, int batchSize)
{
    SearchBrowse result;
    FrameRoad road(1);
    if (!road.ok)
        return result;
    // The catalogue's records of the folder, as its query answers them (facts from the files).
    std::vector<CDBAssetRec> records;
    {
        RefCountPtr<CVirtualFolder> owner;
        road.context->CreateFolder(owner, folder);
        AssetRecordTable items;
        ItemIDListTable lists;
        if (!owner || !owner->EnumerateChildren(items, lists, road.context.get(), 0))
            return result;
        for (std::int32_t i = 0; i < items.GetCount() && int(records.size()) < files; ++i) {
            records.push_back(*items[i]);
            records.back().folderPath = folder;
        }
        std::sort(records.begin(), records.end(),
                  [](const CDBAssetRec& a, const CDBAssetRec& b) { return a.name < b.name; });
    }
    DataManager::CBrowseAndScanManager* manager = road.context->GetBrowseAndScanManager();
    auto shared = std::make_shared<const std::vector<CDBAssetRec>>(std::move(records));
    manager->SetQueryStarter(
        [shared, batchSize](const DataManager::CBrowseParam&, std::uint32_t, const std::vector<std::int64_t>&,
                            DataManager::CBrowseAndScanManager::QueryCallback callback, void* queryContext) {
            std::thread([shared, batchSize, callback, queryContext] {
                const std::size_t total = shared->size();
                for (std::size_t at = 0; at < total || at == 0; at += std::size_t(batchSize)) {
                    std::vector<std::unique_ptr<CDBAssetRec>> batch;
                    for (std::size_t i = at; i < total && i < at + std::size_t(batchSize); ++i)
                        batch.push_back(std::make_unique<CDBAssetRec>((*shared)[i]));
                    const bool last = at + std::size_t(batchSize) >= total;
                    if (callback(queryContext, 513,
                                 int(100 * std::min(total, at + batchSize) / std::max<std::size_t>(total, 1)), &batch,
                                 last ? 1 : 0) != 0 ||
                        last)
                        return;
                }
            }).detach();
            return true;
        });
    // What the view filter does when a search starts: its result table is emptied and the
    // manager's batches fill it through the frame's adapter.
    BrowseManagerAdapter::RequesterView view(road.browser->GetViewFilter());
    road.browser->GetViewFilter()->SetEntries(CDirRefTable());
    DataManager::CBrowseParam request;
    request.browseKind = 3;
    request.searchText = "*";
    request.viewFilter = &view;
    const std::size_t seen = road.timer->handled.size();
    const double start = Now();
    manager->Browse(request, road.browser->Handle());
    const auto has = [&](UINT message) {
        for (std::size_t i = seen; i < road.timer->handled.size(); ++i)
            if (road.timer->handled[i].message == message)
                return true;
        return false;
    };
    result.complete = RunUntil([&] { return has(32777); }, 600);
    RunUntil([&] { return has(32773); }, 10);
    for (std::size_t i = seen; i < road.timer->handled.size(); ++i) {
        const MessageTimer::Handled& handled = road.timer->handled[i];
        if (handled.message == 32776)
            result.batchMs.push_back(handled.ms);
        else if (handled.message == 32777) {
            result.lastMs = handled.ms;
            result.lastBatch = handled.at - start;
        } else if (handled.message == 32773)
            result.scansDoneMs += handled.ms;
    }
    result.entries = road.Count();
    // The view outlives the job: the frame's jobs stop first.
    manager->CancelAndWait();
    manager->SetQueryStarter({});
    return result;
}

double Average(const std::vector<double>& times, std::size_t from, std::size_t to)
{
    double total = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < times.size(); ++i, ++n)
        total += times[i];
    return n ? total / double(n) : 0.0;
}

void PrintRoad(const std::string& folder, int files, int batchSize, const fs::path& out)
{
    // Thumbnails: three rounds, each a fresh frame and context (no thumbnail cached), taking
    // turns with vipsthumbnail on the files of the first screenful.
    std::vector<FolderBrowse> rounds;
    std::vector<double> ours, theirs, listed;
    for (int round = 0; round < kFirstRounds; ++round) {
        if (round % 2 && !rounds.empty())
            theirs.push_back(TimeVips(rounds.front().firstPaths, out / "road"));
        rounds.push_back(BrowseFolder(folder, 0, files));
        ours.push_back(rounds.back().firstScreen);
        listed.push_back(rounds.back().listed);
        if (round % 2 == 0)
            theirs.push_back(TimeVips(rounds.front().firstPaths, out / "road"));
    }
    const bool complete = std::all_of(ours.begin(), ours.end(), [](double t) { return t > 0; });
    const double first = Median(ours), vips = Median(theirs);
    const FolderBrowse details = BrowseFolder(folder, 1, files);
    const SearchBrowse search = SearchInBatches(folder, files, batchSize);

    std::printf("browse road through the browser window (view filter, browse-and-scan manager, thumbnail cache):"
                " %d entries\n",
                rounds.front().entries);
    std::printf("  folder browse, thumbnails: first complete screenful (%zu cells) %.2f s%s, median of %d; "
                "vipsthumbnail -s %d on them %.2f s; ratio %.2f (goal 1.3); browse completed (the list full) %.2f s\n",
                rounds.front().firstPaths.size(), first, complete ? "" : " (incomplete)", kFirstRounds, kBoxWidth, vips,
                vips > 0 ? first / vips : 0.0, Median(listed));
    std::printf("    rounds:");
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        std::printf(" %.2f/%.2f", ours[i], theirs[i]);
    std::printf(" s (ours/vipsthumbnail)\n");
    const double bytes =
        details.entries ? (double(details.heapListed) - double(details.heapBefore)) / details.entries : 0.0;
    std::printf("  folder browse, details with ColumnAutoWidth: completion handled in %.2f ms (the whole list at "
                "once); heap bytes per entry from the request to the full list %.0f (goal under 2048; %d "
                "thumbnails cached by then)\n",
                details.completionMs, bytes, details.cachedAtListing);
    const std::size_t n = search.batchMs.size();
    std::printf("  search in batches of %d, details with ColumnAutoWidth: %zu further batches, last batch at %.2f s%s; "
                "user-interface time per batch: the first (it replaces the list) %.2f ms, the next five %.2f ms, "
                "the last five %.2f ms (goal: the same for the same batch); the last batch "
                "%.2f ms; the scans' end with the column sizing %.2f ms\n",
                batchSize, n, search.lastBatch, search.complete && search.entries == files ? "" : " (incomplete)",
                n ? search.batchMs[0] : 0.0, Average(search.batchMs, 1, 6),
                Average(search.batchMs, n > 5 ? n - 5 : 0, n), search.lastMs, search.scansDoneMs);
}

} // namespace

int main(int argc, char** argv)
{
    // "--road" runs only the browse through the browser window (its floor included).
    bool roadOnly = false, firstOnly = false;
    int files = 10000, threads = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--road")
            roadOnly = true;
        else if (std::string(argv[i]) == "--first")
            firstOnly = true;
        else if (std::string(argv[i]) == "--threads" && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else
            files = std::max(100, std::atoi(argv[i]));
    }
    PrintMachine();
    const fs::path folder = LUMVEX_BENCH_FILELIST_FOLDER;
    if (!MakePictures(folder, files)) {
        std::fprintf(stderr, "cannot make the pictures in %s (ImageMagick and cjpeg are needed)\n", folder.c_str());
        return 1;
    }
    const pid_t xserver = StartXServer();
    PrivatePlugInFolder setup;
    if (!setup.Make(LUMVEX_QORSTD_MODULE)) {
        std::fprintf(stderr, "cannot set up the plug-in folder\n");
        return 1;
    }
    Application app(argc, argv);
    ThreadLib::Initialize();
    PlugInManager manager;
    if (!LoadDecoder(manager, setup)) {
        std::fprintf(stderr, "the standard picture plug-in did not load\n");
        return 1;
    }
    FolderModelPlugIns plugIns(&manager);
    InitializeFolderModel(&plugIns);
    int exitCode = 0;
    if (!roadOnly) {
        BenchContext context(manager);
        BenchBrowser browser(&context);
        {
            LockHolder<CFileListOptions> options(browser.GetOptions()->GetFileListOptions());
            options->flStyle = 0;
            options->filmstripMode = 0;
            LockHolder<CThumbnailOptions> thumbs(browser.GetOptions()->GetThumbnailOptions());
            thumbs->thumbWidth = kBoxWidth;
            thumbs->thumbAspect = float(kBoxHeight) / float(kBoxWidth);
        }
        CDirRefTable entries;
        const std::string listFolder = (folder / "list").string();
        BenchController controller(&browser, 1);
        controller.SetFixedSizeFetch(false);
        if (threads > 0)
            controller.SetThumbnailFetchThreads(threads);
        FileListControl list;
        list.Create(nullptr, 1, &controller, false);
        list.setGeometry(0, 0, 1920, 1080);
        list.show();
        QCoreApplication::processEvents();
        // The list's own cost per entry: the window exists before the entries come.
        const long rssBefore = RssKb();
        std::vector<DirEntryRefCountPtr> all = ListEntries(listFolder, context);
        for (std::size_t i = 0; i < all.size() && int(i) < files; ++i)
            entries.Add(all[i]);
        all.clear();
        // The entries are the folder model's (the browse makes them and the browser's panes
        // share them); the list adds its handles, its index and what its views keep per row.
        const long rssEntries = RssKb();
        controller.SetEntries(entries);
        list.Reload(0);
        const long rssReloaded = RssKb();
        // The first paint with items (fonts, the visible cells' texts) costs the same for any
        // count.
        QCoreApplication::processEvents();
        const long rssList = RssKb();
        const double bytesPerEntry = 1024.0 * double(rssList - rssBefore) / entries.GetCount();
        const double entryBytes = 1024.0 * double(rssEntries - rssBefore) / entries.GetCount();
        const double listBytes = 1024.0 * double(rssReloaded - rssEntries) / entries.GetCount();

        // The first screenful, made afresh in each round, takes turns with vipsthumbnail on the
        // same files (which go first alternates), so that the load of a shared machine weighs on
        // both alike; both run warm (the pictures were read when the folder was listed).
        std::vector<std::string> firstFiles;
        for (int item = 0; item < list.GetItemsPerRow() * list.GetRowsPerPage() && item < entries.GetCount(); ++item)
            firstFiles.push_back(controller.GetItemPath(item));
        const fs::path out = setup.root / "out";
        context.SetProducing(true);
        bool firstDone = true;
        std::vector<double> ours, theirs;
        auto ourRound = [&] {
            context.Forget();
            context.SetProducing(true);
            controller.CancelThumbnailRequests();
            list.CurrentView()->viewport()->repaint();
            const double firstStart = Now();
            controller.RequestVisibleThumbnails();
            firstDone = WaitForPage(list, controller, context, 600) && firstDone;
            ours.push_back(Now() - firstStart);
            context.Pause();
        };
        for (int round = 0; round < kFirstRounds; ++round) {
            if (round % 2)
                theirs.push_back(TimeVips(firstFiles, out / "first"));
            ourRound();
            if (round % 2 == 0)
                theirs.push_back(TimeVips(firstFiles, out / "first"));
        }
        context.SetProducing(true);
        const double first = Median(ours);
        const double vipsFirst = *std::min_element(theirs.begin(), theirs.end()) < 0 ? -1 : Median(theirs);

        QScrollBar* bar = list.CurrentView()->verticalScrollBar();
        const double scrollStart = Now();
        bool scrollDone = firstDone;
        int pages = 0;
        while (!firstOnly && scrollDone && bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            scrollDone = WaitForPage(list, controller, context, 600);
            ++pages;
        }
        const double scroll = Now() - scrollStart;

        // Frames over cached thumbnails: back up the list in steps of a quarter row, each step
        // painted before the next (what a wheel or a held arrow on the scroll bar does).
        std::vector<double> frames;
        for (int i = 0; i < 400 && !firstOnly && bar->value() > 0; ++i) {
            const double start = Now();
            bar->setValue(std::max(0, bar->value() - bar->singleStep()));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            frames.push_back(1000 * (Now() - start));
        }
        std::sort(frames.begin(), frames.end());
        const double p95 = frames.empty() ? 0 : frames[std::size_t(0.95 * double(frames.size() - 1))];

        std::vector<std::string> allFiles;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            allFiles.push_back(controller.GetItemPath(i));
        const double vipsAll = firstOnly ? 0.0 : TimeVips(allFiles, out / "all");

        std::printf("file list: %d entries of %d x %d, thumbnails %d x %d, window 1920 x 1080 on %s, %d fetch "
                    "threads\n",
                    entries.GetCount(), kWidth, kHeight, kBoxWidth, kBoxHeight, std::getenv("DISPLAY"),
                    controller.GetThumbWalk().GetThreadCount());
        std::printf("  first screenful (%zu cells), median of %d rounds taking turns: %.2f s%s; vipsthumbnail -s %d "
                    "on them: %.2f s; ratio %.2f (goal 0.4)\n",
                    firstFiles.size(), kFirstRounds, first, firstDone ? "" : " (incomplete)", kBoxWidth, vipsFirst,
                    vipsFirst > 0 ? first / vipsFirst : 0.0);
        std::printf("    rounds:");
        for (std::size_t i = 0; i < ours.size(); ++i)
            std::printf(" %.2f/%.2f", ours[i], theirs[i]);
        std::printf(" s (ours/vipsthumbnail)\n");
        std::printf("  to the end page by page (%d pages): %.2f s%s; vipsthumbnail on every file: %.2f s; ratio %.2f\n",
                    pages, scroll, scrollDone ? "" : " (incomplete)", vipsAll, vipsAll > 0 ? (first + scroll) / vipsAll : 0.0);
        std::printf("  frames over cached thumbnails: p95 %.2f ms over %zu frames (goal under 16 ms)\n", p95,
                    frames.size());
        std::printf("  resident bytes per entry, thumbnails apart: %.0f (goal under 2048): the folder model's entries "
                    "%.0f, the list's handles, index and rows %.0f, the first paint %ld KB in all\n",
                    bytesPerEntry, entryBytes, listBytes, rssList - rssReloaded);
        std::printf("  gThumb: skipped (it cannot be driven here: %s)\n",
                    std::system("command -v gthumb >/dev/null 2>&1") == 0 ? "no way to tell when its cache is full"
                                                                           : "not installed");
        exitCode = firstDone && scrollDone ? 0 : 2;
        list.hide();
        controller.StopFetchThread(5000);
    }
    if (!firstOnly) {
        BenchHost host;
        SetBrowserHost(&host);
        CBrowser::SetHostsFileListController(true);
        PrintRoad((folder / "list").string(), files, 200, setup.root / "out");
        SetBrowserHost(nullptr);
    }
    ShutdownFolderModel();
    if (xserver > 0) {
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
    }
    return exitCode;
}
