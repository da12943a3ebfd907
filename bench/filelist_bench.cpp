// The file list on screen: 12-megapixel JPEGs listed in thumbnails mode at 160 x 120 in a
// 1920 x 1080 window on an X server (an Xvfb of its own when DISPLAY is not set), the
// thumbnails made by the list's fetch thread through a producer that decodes each file at
// reduced size with the standard picture plug-in. It prints the time to the first complete
// screenful (made afresh in three rounds that take turns with the peer; medians), the time to
// scroll to the end page by page with each page complete, the p95 frame time of scrolling
// over cached thumbnails and the list's resident bytes per entry (thumbnails
// apart); beside them vipsthumbnail -s 160 on the first screenful and on every file (the floor)
// and gThumb when it can be driven. Then the road of a browse through the browser's file list:
// the same entries delivered as batches of 200, the time to the first complete screenful and to
// the last batch, and the user-interface time of each batch in details mode with
// "ColumnAutoWidth" on (first batches beside last ones: the time must follow the batch, not the
// list).
//
//   filelist_bench [files]      (10,000 by default; the pictures are made once in the build tree)
//
// The folder holds hard links to 8 distinct pictures, so 10,000 names cost the disk 8 files;
// every file is still opened and decoded on its own (the page cache holds them all, so the
// times are decoding and drawing, not disk reads).

#include "BenchTools.h"
#include "PlugInBench.h"
#include "browser/filelist/BrowserFileListController.h"
#include "browser/filelist/FileListControl.h"
#include "browser/filelist/FileListControllerBase.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ThreadLib.h"
#include "imaging/SharedDib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/EntryTree.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Application.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <filesystem>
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

// The road of a browse through the browser's file list: the entries arrive as the browse
// manager's batches (codes 34, then 33 for the last) and the controller appends each one.
// In thumbnails mode it measures the time to the first complete screenful (the thumbnails made
// afresh) and to the last batch; in details mode with "ColumnAutoWidth" on, the user-interface
// time of each batch (the append, the item count, the repaint, and on the last batch the total
// size). The goal: a batch's time grows with the batch, not with the list.
struct RoadResult {
    double firstScreen = 0, lastBatch = 0;
    std::vector<double> batchMs;
    bool complete = false;
};

RoadResult RunBatchRoad(PlugInManager& manager, const CDirRefTable& entries, int mode, int batchSize)
{
    RoadResult result;
    BenchContext context(manager);
    BenchBrowser browser(&context);
    {
        LockHolder<CFileListOptions> options(browser.GetOptions()->GetFileListOptions());
        options->flStyle = mode;
        options->filmstripMode = 0;
        options->columnAutoWidth = 1;
        LockHolder<CThumbnailOptions> thumbs(browser.GetOptions()->GetThumbnailOptions());
        thumbs->thumbWidth = kBoxWidth;
        thumbs->thumbAspect = float(kBoxHeight) / float(kBoxWidth);
    }
    CFileListController controller(&browser);
    if (!controller.CreateViews(nullptr))
        return result;
    FileListControl& list = *controller.GetListControl();
    list.setGeometry(0, 0, 1920, 1080);
    list.show();
    QCoreApplication::processEvents();
    context.SetProducing(true);
    BrowserNotification reset;
    reset.code = 18;
    controller.OnNotify(nullptr, &reset);
    const double start = Now();
    bool firstScreen = false;
    for (std::int32_t at = 0; at < entries.GetCount(); at += batchSize) {
        CDirRefTable batch;
        for (std::int32_t i = at; i < entries.GetCount() && i < at + batchSize; ++i)
            batch.Add(entries.GetAtOrNull(i));
        BrowserNotification notice;
        notice.code = at + batchSize >= entries.GetCount() ? 33 : 34;
        notice.value = reinterpret_cast<std::intptr_t>(&batch);
        const double batchStart = Now();
        controller.OnNotify(nullptr, &notice);
        list.CurrentView()->viewport()->repaint();
        result.batchMs.push_back(1000 * (Now() - batchStart));
        if (!firstScreen && mode == 0) {
            controller.RequestVisibleThumbnails();
            firstScreen = WaitForPage(list, controller, context, 600);
            result.firstScreen = Now() - start;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    result.lastBatch = Now() - start;
    result.complete = mode != 0 || firstScreen;
    list.hide();
    controller.StopFetchThread(5000);
    return result;
}

void PrintRoad(const CDirRefTable& entries, PlugInManager& manager, int batchSize)
{
    const RoadResult thumbs = RunBatchRoad(manager, entries, 0, batchSize);
    const RoadResult details = RunBatchRoad(manager, entries, 1, batchSize);
    auto average = [](const std::vector<double>& times, std::size_t from, std::size_t to) {
        double total = 0;
        std::size_t n = 0;
        for (std::size_t i = from; i < to && i < times.size(); ++i, ++n)
            total += times[i];
        return n ? total / double(n) : 0.0;
    };
    const std::size_t n = details.batchMs.size();
    std::printf("browse road: %d entries in batches of %d through the browser's file list\n", entries.GetCount(),
                batchSize);
    std::printf("  thumbnails: first complete screenful %.2f s%s, last batch %.2f s\n", thumbs.firstScreen,
                thumbs.complete ? "" : " (incomplete)", thumbs.lastBatch);
    std::printf("  details with ColumnAutoWidth: user-interface time per batch: first five %.2f ms, last five %.2f "
                "ms (the last batch with the total size %.2f ms); goal: the same for the same batch\n",
                average(details.batchMs, 0, 5), average(details.batchMs, n > 6 ? n - 6 : 0, n - 1),
                n ? details.batchMs[n - 1] : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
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
    {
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
        while (scrollDone && bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            scrollDone = WaitForPage(list, controller, context, 600);
            ++pages;
        }
        const double scroll = Now() - scrollStart;

        // Frames over cached thumbnails: back up the list in steps of a quarter row, each step
        // painted before the next (what a wheel or a held arrow on the scroll bar does).
        std::vector<double> frames;
        for (int i = 0; i < 400 && bar->value() > 0; ++i) {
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
        const double vipsAll = TimeVips(allFiles, out / "all");

        std::printf("file list: %d entries of %d x %d, thumbnails %d x %d, window 1920 x 1080 on %s\n",
                    entries.GetCount(), kWidth, kHeight, kBoxWidth, kBoxHeight, std::getenv("DISPLAY"));
        std::printf("  first screenful (%zu cells), median of %d rounds taking turns: %.2f s%s; vipsthumbnail -s %d "
                    "on them: %.2f s; ratio %.2f (goal 1.3)\n",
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
        PrintRoad(entries, manager, 200);
        list.hide();
        controller.StopFetchThread(5000);
    }
    ShutdownFolderModel();
    if (xserver > 0) {
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
    }
    return exitCode;
}
