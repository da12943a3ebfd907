// Browsing and scanning a folder of JPEG files in the background: a folder browsed to a
// recording window and scanned (facts, both stored thumbnails, the cell thumbnail in memory)
// into an in-memory catalogue, cold (every file new) and warm (the same folder again, the
// thumbnails from the memory cache). It prints the time to the list, to the first 40
// thumbnails and to all, the peak resident size and the memory cache's bytes; beside them
// find -printf over the folder and vipsthumbnail -s 160 over the first 40 files and over all.
//
//   browse_bench [files ...]   (1000 by default; e.g. "browse_bench 1000 10000")
//
// Goals: the list within 2 x find; cold thumbnails within 2 x vipsthumbnail; the warm first 40
// faster than vipsthumbnail's first 40. Each folder is made once in the build tree, with and
// without EXIF thumbnails (exiftool), from pictures that ImageMagick draws.

#include "BenchTools.h"
#include "PlugInBench.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;
using namespace benchtools;
using namespace DataManager;

namespace {

constexpr int kFirstRows = 40;

// distinct pictures the folder's names are hard links to, so every name is its own file to
// decode while the disk holds few.
constexpr int kDistinct = 8;

bool MakeFolder(const fs::path& folder, int files, bool exifThumbnails)
{
    if (fs::exists(folder / "done"))
        return true;
    fs::create_directories(folder);
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    for (int i = 0; i < kDistinct; ++i) {
        const std::string base = (folder / ("base-" + std::to_string(i) + ".jpg")).string();
        if (!Run({convert, "-size", "1600x1200", "plasma:fractal", "-seed", std::to_string(i), "-quality", "85", base}))
            return false;
        if (exifThumbnails) {
            const std::string thumb = (folder / "thumb.jpg").string();
            Run({convert, base, "-resize", "160x120", thumb});
            Run({Tool("LUMVEX_BENCH_EXIFTOOL", "exiftool"), "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb,
                 base});
            fs::remove(thumb);
        }
    }
    for (int i = 0; i < files; ++i) {
        const fs::path name = folder / ("photo-" + std::to_string(i) + ".jpg");
        std::error_code error;
        fs::create_hard_link(folder / ("base-" + std::to_string(i % kDistinct) + ".jpg"), name, error);
        if (error)
            fs::copy_file(folder / ("base-" + std::to_string(i % kDistinct) + ".jpg"), name, error);
    }
    for (int i = 0; i < kDistinct; ++i)
        fs::remove(folder / ("base-" + std::to_string(i) + ".jpg"));
    std::ofstream(folder / "done") << files;
    return true;
}

// The browse's window: counts what the jobs tell it.
struct Window {
    Window()
    {
        handle = WindowHandle(&object);
        SetMessageProc(handle, [this](Message& message) {
            if (message.message == WM_BROWSE_DONE)
                browsed = reinterpret_cast<CBrowseScanJob*>(message.lParam);
            else if (message.message == WM_ENTRY_SCANNED)
                ++scanned;
            else if (message.message == WM_SCAN_DONE)
                done = true;
            return LRESULT{0};
        });
    }
    void Reset()
    {
        browsed = nullptr;
        scanned = 0;
        done = false;
    }
    QObject object;
    HWND handle = nullptr;
    CBrowseScanJob* browsed = nullptr;
    int scanned = 0;
    bool done = false;
};

struct PassFilter : IBrowseViewFilter {
    void SetBrowsing(int) override {}
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) override
    {
        for (std::int32_t i = 0; i < source.GetCount(); ++i)
            destination.Add(source[i]);
    }
    void SetEntries(const CDirRefTable& table) override
    {
        std::lock_guard<std::mutex> hold(lock);
        entries = table;
    }
    void AppendEntries(const CDirRefTable&) override {}
    void CopyFilterEntries(CDirRefTable& destination) override
    {
        std::lock_guard<std::mutex> hold(lock);
        destination = entries;
    }
    void SetFolderCustomOrder(int) override {}
    void Rebrowse(int, int, WPARAM) override {}
    int GetSortField() override { return 4; }
    std::mutex lock;
    CDirRefTable entries;
};

void RunUntil(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Times {
    double list = 0, first = 0, all = 0;
};

Times BrowseAndScan(DataManager::CDataManagerContext& context, Window& window, PassFilter& filter, const std::string& folder)
{
    CBrowseAndScanManager& manager = *context.GetBrowseAndScanManager();
    CScanParam options;
    options.makeThumbnails = 1;
    options.useEmbeddedThumbnails = 1;
    CBrowseParam request;
    request.entries.Add(context.GetEntry(folder));
    request.viewFilter = &filter;
    request.refresh = 1;
    window.Reset();
    Times times;
    const double start = Now();
    manager.Browse(request, window.handle);
    RunUntil([&] { return window.browsed != nullptr; });
    times.list = Now() - start;
    manager.StartScanThread(&options, window.browsed);
    RunUntil([&] { return window.scanned >= kFirstRows || window.done; });
    times.first = Now() - start;
    RunUntil([&] { return window.done; });
    times.all = Now() - start;
    return times;
}

double WarmFirstRows(DataManager::CDataManagerContext& context, PassFilter& filter)
{
    CDirRefTable entries;
    filter.CopyFilterEntries(entries);
    const double start = Now();
    for (std::int32_t i = 0; i < std::min(entries.GetCount(), kFirstRows); ++i)
        context.GetThumbnailCache()->Fetch(entries[i], 100, 75, true);
    return Now() - start;
}

double TimeTool(const std::vector<std::string>& command)
{
    const double start = Now();
    Run(command);
    return Now() - start;
}

double VipsThumbnails(const std::string& folder, int count)
{
    std::vector<std::string> command{Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail"), "-s", "160", "-o",
                                     "/tmp/lumvex-browse-bench-%s.jpg"};
    int taken = 0;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == ".jpg" && taken++ < count)
            command.push_back(item.path().string());
    const double seconds = TimeTool(command);
    for (const auto& item : fs::directory_iterator("/tmp"))
        if (item.path().filename().string().rfind("lumvex-browse-bench-", 0) == 0)
            fs::remove(item.path());
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts.push_back(1000);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    ThreadLib::Initialize();
    PrivatePlugInFolder plugIns;
    if (!plugIns.Make(LUMVEX_QORSTD_MODULE)) {
        std::fprintf(stderr, "no private plug-in folder\n");
        return 1;
    }
    PlugInManager plugInManager;
    if (plugIns.StartManager(plugInManager, PlugInManager::kAllFamilies) <= 0) {
        std::fprintf(stderr, "the standard picture plug-in did not load\n");
        return 1;
    }
    FolderModelPlugIns folderPlugIns(&plugInManager);
    InitializeFolderModel(&folderPlugIns);
    PrintMachine();
    std::printf("%-22s %9s %9s %9s %9s %9s %9s %9s %10s %10s\n", "folder", "list s", "find s", "first40", "vips40",
                "all s", "vips all", "warm40", "peak MB", "cache MB");
    for (int count : counts)
        for (bool exif : {false, true}) {
            const std::string folder = std::string(LUMVEX_BENCH_BROWSE_FOLDER) + "-" + std::to_string(count) +
                                       (exif ? "-exif" : "-plain");
            if (!MakeFolder(folder, count, exif)) {
                std::fprintf(stderr, "could not make %s (ImageMagick, exiftool)\n", folder.c_str());
                return 1;
            }
            dmtest::MemoryCatalogue catalogue;
            Window window;
            PassFilter filter;
            Times cold;
            double warm = 0;
            int cached = 0;
            {
                DataManager::CDataManagerContext context("/catalogues/Bench", "", &catalogue);
                context.GetThumbnailCache()->SizeFromMemory(false);
                cold = BrowseAndScan(context, window, filter, folder);
                warm = WarmFirstRows(context, filter);
                cached = context.GetThumbnailCache()->GetCount();
                context.Shutdown();
            }
            const double find = TimeTool({"find", folder, "-printf", "%s %T@ %p\n"});
            const double vips40 = VipsThumbnails(folder, kFirstRows);
            const double vipsAll = VipsThumbnails(folder, count);
            const double cacheMb = cached * 75.0 * 300 / (1 << 20);
            std::printf("%-22s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.4f %10.1f %10.1f\n",
                        fs::path(folder).filename().c_str(), cold.list, find, cold.first, vips40, cold.all, vipsAll,
                        warm, StatusKb("VmHWM") / 1024.0, cacheMb);
            std::printf("  scanned %d, written %zu, thumbnails cached %d\n", window.scanned, catalogue.Written().size(),
                        cached);
            std::printf("  ratios: list/find %.2f (goal 2), all/vips %.2f (goal 2), warm40/vips40 %.2f (goal < 1)\n",
                        cold.list / find, cold.all / vipsAll, warm / vips40);
        }
    ShutdownFolderModel();
    ThreadLib::Shutdown();
    return 0;
}
