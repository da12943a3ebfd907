// The catalogue scan wizard's scan of a folder tree of JPEG files with EXIF dates: its progress
// page hands the tree to the browse-and-scan manager of a data-manager context over a fresh
// catalogue, EXIF import and thumbnails on, and the time runs until every picture is catalogued.
// Beside it, in the same run and taking turns round by round, the reference pair: exiftool -r
// -fast reading every file's metadata, then ImageMagick's mogrify making a 240 x 240 thumbnail of
// every file (the catalogue's thumbnail box), one process per folder.
//
//     cmake --build build/bench --target scan_bench
//     build/bench/bin/scan_bench [count [rounds]]      (1,000 files, 3 rounds; the goal is set at 10,000)
//
// The pictures (1280 x 960) are made once in the build tree: eight distinct pictures written by
// the standard picture plug-in's encoder with their EXIF dates, then copied 500 to a folder with
// each copy's dates changed in place, so that every file is its own and carries its own date.
// LUMVEX_BENCH_EXIFTOOL and LUMVEX_BENCH_MOGRIFY name other programs.

#include "BenchPictures.h"
#include "BenchTools.h"
#include "PlugInBench.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/ConnectionManager.h"
#include "catalogue/service/LocalProtocols.h"
#include "catalogue/tables/ChangeNoticeQueue.h"
#include "core/DBNotificationHandlers.h"
#include "core/DBStatus.h"
#include "core/Options.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "imaging/SharedDib.h"
#include "maintenance/database/ScanWizard.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "plugins/host/PageData.h"
#include "writing/ImageWriter.h"
#include "writing/PictureFiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace benchtools;

namespace {

constexpr int kDistinct = 8;
constexpr int kPerFolder = 500;
constexpr int kWidth = 1280;
constexpr int kHeight = 960;
constexpr int kThumbnailBox = 240; // the catalogue's largest thumbnail
constexpr const char* kBaseDate = "2019:06:15 12:00:00";
constexpr const char* kOptionsKey = "Software\\Qor Systems\\Lumvex\\ScanBench";
constexpr int kCatalogueOpened = 622;

// ---- The pictures

// A photograph-like picture that differs from picture to picture.
Dib* Picture(int seed)
{
    Dib* dib = Photo(kWidth, kHeight);
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = dib->Row(y);
        for (LONG x = 0; x < 3 * kWidth; x += 3)
            row[x + seed % 3] = static_cast<BYTE>(row[x + seed % 3] + seed * 29 + (x / 3 + y) * seed / 64);
    }
    return dib;
}

// The distinct picture i, encoded by the standard plug-in and given its EXIF dates.
bool WriteDistinct(PlugInManager& manager, const std::string& path, int i)
{
    Dib* dib = Picture(i);
    const int written = SaveDib(manager, dib, QORSTD_FORMAT_JPEG, nullptr, path.c_str(), nullptr, nullptr);
    DeleteDib(dib);
    if (written != 0) {
        std::fprintf(stderr, "the encoder answered %d for %s\n", written, path.c_str());
        return false;
    }
    Metadata metadata;
    for (std::uint32_t tag : {306u, 36867u, 36868u})
        metadata.FindOrAdd(tag)->SetAscii(kBaseDate);
    metadata.FindOrAdd(271)->SetAscii("Qor Bench Camera");
    MetadataWriteRequest request;
    request.path = path.c_str();
    request.metadata = &metadata;
    if (const int tagged = WriteMetadataToFile(manager, request); tagged != 0) {
        std::fprintf(stderr, "the EXIF write answered %d for %s\n", tagged, path.c_str());
        return false;
    }
    return true;
}

// File i's dates: a minute apart, starting from the base date.
std::string DateOf(int i)
{
    const int minutes = 12 * 60 + i;
    char text[24];
    std::snprintf(text, sizeof text, "2019:%02d:%02d %02d:%02d:%02d", 6 + minutes / (60 * 24 * 28) % 6,
                  1 + minutes / (60 * 24) % 28, minutes / 60 % 24, minutes % 60, i % 60);
    return text;
}

std::string FileName(const fs::path& root, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "roll-%03d/IMG_%05d.JPG", i / kPerFolder, i);
    return (root / name).string();
}

bool MakeFolder(PlugInManager& manager, const fs::path& root, int count)
{
    if (fs::exists(root / "done"))
        return true;
    std::printf("making %d pictures in %s (once)\n", count, root.c_str());
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path bases = root.string() + "-bases";
    fs::create_directories(bases);
    std::vector<std::string> distinct;
    for (int i = 0; i < kDistinct; ++i) {
        const std::string path = (bases / ("base-" + std::to_string(i) + ".jpg")).string();
        if (!WriteDistinct(manager, path, i))
            return false;
        std::ifstream in(path, std::ios::binary);
        distinct.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(bases);
    const std::string base = kBaseDate;
    for (int i = 0; i < count; ++i) {
        std::string bytes = distinct[static_cast<std::size_t>(i % kDistinct)];
        const std::string date = DateOf(i);
        int changed = 0;
        for (std::size_t at = bytes.find(base); at != std::string::npos; at = bytes.find(base, at + base.size())) {
            bytes.replace(at, base.size(), date);
            ++changed;
        }
        if (changed == 0) {
            std::fprintf(stderr, "the encoder's file holds no EXIF date\n");
            return false;
        }
        const fs::path name = FileName(root, i);
        fs::create_directories(name.parent_path());
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream(root / "done") << count;
    return true;
}

// ---- Our side: the wizard's progress page over a fresh catalogue

class BenchBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(&frame); }
    COptions* GetOptions() override { return &options; }
    CDataManagerContext* GetDataContext() override { return context; }

    QWidget frame;
    COptions options{kOptionsKey};
    CDataManagerContext* context = nullptr;
};

// Sleeps until events come, as the program's own loop does (processEvents with a time limit
// drops WaitForMoreEvents and would spin, taking a processor from the scan).
void RunUntil(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

struct ScanRun {
    bool ok = false;
    double seconds = 0;
    int catalogued = 0;
    int sampled = 0, withThumbnail = 0, withExifDate = 0;
    long riseKb = 0;
    std::uintmax_t catalogueBytes = 0;
};

std::uintmax_t FolderBytes(const fs::path& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            bytes += item.file_size();
    return bytes;
}

// Reads back from the catalogue, for every 50th file or so, its stored thumbnail and its EXIF
// date, so that a scan that skipped either cannot pass for a fast one.
void CheckSample(DataManager::CDataManagerContext& context, const fs::path& pictures, int count, ScanRun* run)
{
    for (int i = 0; i < count; i += std::max(1, count / 50)) {
        ++run->sampled;
        DirEntryRefCountPtr entry = context.GetEntry(FileName(pictures, i));
        SharedDib* thumbnail = nullptr;
        if (entry && LoadDatabaseThumbnail(&context, entry, &thumbnail) && thumbnail) {
            thumbnail->Release();
            ++run->withThumbnail;
        }
        FILETIME date{};
        SYSTEMTIME time{};
        char text[64] = {};
        if (entry && entry->GetExifDate(&date, kLoadCatalogueOnly) && FileTimeToSystemTime(&date, &time))
            std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                          time.wHour, time.wMinute, time.wSecond);
        run->withExifDate += DateOf(i) == text;
    }
}

ScanRun ScanIntoCatalogue(const fs::path& pictures, const fs::path& catalogue, int count);

// The folder model starts with each catalogue, as in a program's run: its folders keep the
// catalogue's folder ids.
ScanRun ScanIntoFreshCatalogue(FolderModelPlugIns& plugIns, const fs::path& pictures, const fs::path& catalogue,
                               int count)
{
    InitializeFolderModel(&plugIns);
    ScanRun run = ScanIntoCatalogue(pictures, catalogue, count);
    ShutdownFolderModel();
    return run;
}

ScanRun ScanIntoCatalogue(const fs::path& pictures, const fs::path& catalogue, int count)
{
    ScanRun run;
    fs::remove_all(catalogue);
    fs::create_directories(catalogue);
    ChangeNoticeQueue queue;
    CConnectionManager connections;
    connections.SetConnectionFactory(BusinessConnectionFactory());
    CDBCommunicationLayer layer(connections, queue, false);
    if (layer.Start(nullptr) != 1) {
        std::fprintf(stderr, "the catalogue layer did not start\n");
        return run;
    }
    {
        CLocalDatabase db(catalogue.string(), &layer.GetProtocols());
        const int created = layer.CreateCatalog(&db);
        if (created != DB_SERVICE_SUCCESS && created != kCatalogueOpened) {
            std::fprintf(stderr, "the catalogue was not made: %d\n", created);
            layer.Shutdown();
            return run;
        }
        auto context =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.string(), "", &layer.GetProtocols());
        BenchBrowser browser;
        browser.context = context.get();
        auto settings = std::make_unique<ScanSettings>();
        settings->browser = &browser;
        settings->myPicturesMode = 0;
        settings->importExif = 1;
        settings->buildThumbnails = 1;
        settings->imagesOnly = 1;
        LPITEMIDLIST list = shell::ItemIdListFromPath(pictures.string());
        settings->AddFolder(list, 1, 0);
        shell::FreeItemIdList(list);
        ScanSettings& kept = *settings;
        auto sheet = std::make_unique<CScanWizard>("scan", nullptr, std::move(settings));
        auto* page = new CScanPage3(kept);
        sheet->AddPage(page);
        PeakMemory peak;
        peak.Start();
        const double start = Now();
        sheet->OnInitDialog();
        sheet->show();
        sheet->SetActivePage(0);
        if (page->ConnectionOpen()) {
            RunUntil([&] { return page->IsDone(); });
            run.seconds = Now() - start;
            run.riseKb = peak.RiseKb();
            run.catalogued = page->Catalogued();
            run.ok = true;
            CheckSample(*context, pictures, count, &run);
        } else {
            std::fprintf(stderr, "the scan's connection did not open\n");
        }
        sheet.reset();
        QCoreApplication::processEvents();
        context->Shutdown();
        context.reset();
    }
    layer.Stop();
    layer.Shutdown();
    run.catalogueBytes = FolderBytes(catalogue);
    return run;
}

// ---- The reference pair

struct PairRun {
    bool ok = false;
    double exiftool = 0, thumbnails = 0;
    long peakKb = 0;
};

// Runs the tool under GNU time, which gives the tool's own peak: a child spawned from this
// process would count this process's peak as its own from before its exec.
bool RunMeasured(std::vector<std::string> command, const fs::path& report, long* peakKb)
{
    command.insert(command.begin(), {Tool("LUMVEX_BENCH_TIME", "/usr/bin/time"), "-f", "%M", "-o", report.string()});
    const bool ran = Run(command);
    long kb = 0;
    std::ifstream(report) >> kb;
    *peakKb = std::max(*peakKb, kb);
    return ran;
}

PairRun RunPair(const fs::path& pictures, const fs::path& out)
{
    PairRun run;
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path report = out / "time.txt";
    double start = Now();
    run.ok =
        RunMeasured({Tool("LUMVEX_BENCH_EXIFTOOL", "exiftool"), "-r", "-fast", pictures.string()}, report, &run.peakKb);
    run.exiftool = Now() - start;
    std::vector<fs::path> folders;
    for (const auto& item : fs::directory_iterator(pictures))
        if (item.is_directory())
            folders.push_back(item.path());
    std::sort(folders.begin(), folders.end());
    start = Now();
    for (const fs::path& folder : folders) {
        const fs::path target = out / folder.filename();
        fs::create_directories(target);
        const std::string box = std::to_string(kThumbnailBox) + "x" + std::to_string(kThumbnailBox);
        std::vector<std::string> command{Tool("LUMVEX_BENCH_MOGRIFY", "/usr/bin/mogrify"),
                                         "-path",
                                         target.string(),
                                         "-define",
                                         "jpeg:size=" + box,
                                         "-thumbnail",
                                         box,
                                         "-format",
                                         "jpg"};
        for (const auto& item : fs::directory_iterator(folder))
            command.push_back(item.path().string());
        run.ok = RunMeasured(command, report, &run.peakKb) && run.ok;
    }
    run.thumbnails = Now() - start;
    fs::remove_all(out);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // Every side on one thread, as the scan runs on the manager's one browse thread.
    setenv("MAGICK_THREAD_LIMIT", "1", 1);
    setenv("OMP_NUM_THREADS", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    MapLargeBlocks();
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

    const fs::path pictures = std::string(LUMVEX_BENCH_SCAN_FOLDER) + "-" + std::to_string(count);
    if (!MakeFolder(plugInManager, pictures, count)) {
        std::fprintf(stderr, "could not make %s\n", pictures.c_str());
        return 1;
    }
    const fs::path work = plugIns.root / "out";
    PrintMachine();
    std::printf("%d JPEG files of %d x %d in %d folders (%.0f MB), %d rounds taking turns, medians\n", count, kWidth,
                kHeight, (count + kPerFolder - 1) / kPerFolder, FolderBytes(pictures) / 1048576.0, rounds);
    std::printf(
        "reference: exiftool -r -fast over the tree, then mogrify -define jpeg:size=%dx%d -thumbnail %dx%d,\n"
        "one process per folder of %d (a process per file would mostly time process starts); ImageMagick on\n"
        "one thread, as the scan runs on one; the size hint lets libjpeg scale in the DCT as our decoder does\n",
        kThumbnailBox, kThumbnailBox, kThumbnailBox, kThumbnailBox, kPerFolder);
    std::vector<double> scans, exiftools, thumbnails, pairs;
    long ourRiseKb = 0, pairPeakKb = 0;
    std::uintmax_t catalogueBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const ScanRun scan = ScanIntoFreshCatalogue(folderPlugIns, pictures, work / "catalogue", count);
        if (!scan.ok || scan.catalogued != count) {
            std::fprintf(stderr, "the scan catalogued %d of %d files\n", scan.catalogued, count);
            return 1;
        }
        if (scan.withThumbnail != scan.sampled || scan.withExifDate != scan.sampled) {
            std::fprintf(stderr, "of %d files read back, %d have a stored thumbnail and %d their EXIF date\n",
                         scan.sampled, scan.withThumbnail, scan.withExifDate);
            return 1;
        }
        const PairRun pair = RunPair(pictures, work / "thumbnails");
        if (!pair.ok) {
            std::fprintf(stderr, "the reference tools failed\n");
            return 1;
        }
        std::printf("  round %d: scan %.2f s (%d files read back: thumbnail and EXIF date stored); exiftool %.2f s + "
                    "mogrify %.2f s = %.2f s\n",
                    round + 1, scan.seconds, scan.sampled, pair.exiftool, pair.thumbnails,
                    pair.exiftool + pair.thumbnails);
        std::fflush(stdout);
        scans.push_back(scan.seconds);
        exiftools.push_back(pair.exiftool);
        thumbnails.push_back(pair.thumbnails);
        pairs.push_back(pair.exiftool + pair.thumbnails);
        ourRiseKb = std::max(ourRiseKb, scan.riseKb);
        pairPeakKb = std::max(pairPeakKb, pair.peakKb);
        catalogueBytes = scan.catalogueBytes;
    }
    const double scan = Median(scans), pair = Median(pairs);
    std::printf("\n%-44s %10s %12s\n", "side", "seconds", "files / s");
    std::printf("%-44s %10.2f %12.0f\n", "scan wizard (EXIF, thumbnails, catalogue)", scan, count / scan);
    std::printf("%-44s %10.2f %12.0f\n", "exiftool -r -fast", Median(exiftools), count / Median(exiftools));
    std::printf("%-44s %10.2f %12.0f\n", "mogrify -thumbnail", Median(thumbnails), count / Median(thumbnails));
    std::printf("%-44s %10.2f %12.0f\n", "the pair", pair, count / pair);
    std::printf("ratio scan / pair %.2f (goal: under 1.5)\n", scan / pair);
    std::printf("peak memory: the scan's rise %.1f MB (the process %.1f MB); the largest tool process %.1f MB\n",
                ourRiseKb / 1024.0, StatusKb("VmHWM") / 1024.0, pairPeakKb / 1024.0);
    std::printf("catalogue folder after the scan: %.1f MB\n", catalogueBytes / 1048576.0);
    ThreadLib::Shutdown();
    return 0;
}
