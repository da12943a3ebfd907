// A disc image of many pictures beside xorriso: a tree of 2,000 pictures (about 4 GB, JPEGs made
// by ImageMagick, each made unlike the others by a few bytes after its end) written as an ISO
// 9660 image with Joliet and Rock Ridge by the record worker (the path of StartRecording mode 1:
// the tree sized through the image reader, then copied block by block into the image file), and
// by `xorriso -as mkisofs -J -R` on the same tree. They take turns, round by round; the medians
// of the wall times, their ratio, our peak memory and xorriso's are printed with the load
// average. The pictures are made once in the build tree.
//
//     disc_image_bench [files [rounds]]

#include "BenchTools.h"

#include "core/ThreadLib.h"
#include "discs/burner/BurnerRecord.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/base/LargeBlock.h"
#include "platform/base/Types.h"
#include "platform/disc/Disc.h"
#include "platform/sync/Sync.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

constexpr int kFolders = 20;
constexpr int kBasePictures = 8;

bool MakePictures(const std::string& root, int count)
{
    const std::string marker = root + "/.complete-" + std::to_string(count);
    if (std::filesystem::exists(marker))
        return true;
    std::filesystem::create_directories(root);
    for (int b = 0; b < kBasePictures; ++b) {
        const std::string base = root + "/base" + std::to_string(b) + ".jpg";
        if (!benchtools::Run({"convert", "-size", "1800x1200", "-seed", std::to_string(b + 1), "plasma:fractal",
                              "+noise", "Gaussian", "-quality", "90", base}))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string folder = root + "/tree/dir" + std::to_string(i % kFolders);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".JPG";
        std::filesystem::copy_file(root + "/base" + std::to_string(i % kBasePictures) + ".jpg", path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(path, std::ios::app) << "lumvex " << i;
    }
    std::ofstream(marker) << "done";
    sync();
    return true;
}

void AddTree(const std::filesystem::path& folder, DiscNodeList& list)
{
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        auto node = std::make_unique<DiscNode>();
        node->discName = item.path().filename().string();
        node->source = item.path().string();
        node->folder = item.is_directory();
        if (node->folder)
            AddTree(item.path(), node->children);
        list.push_back(std::move(node));
    }
}

// The record worker's path of StartRecording mode 1, into a stdio: image file.
bool WriteOurs(const DiscNodeList& entries, const std::string& iso, long* peakKb)
{
    benchtools::PeakMemory peak;
    peak.Start();
    std::unique_ptr<disc::DeviceManager> manager = disc::OpenDeviceManager();
    Event cancel(true, false);
    const disc::DeviceInfo device = disc::ImageFileDevice();
    disc::Writer* writer = manager->OpenWriter(device.id, device.maxTransferBlocks, &cancel);
    disc::Reader* reader = manager->OpenReader(device.id, device.maxTransferBlocks, &cancel);
    disc::Medium target;
    target.name = iso;
    target.capacity = disc::kDvdImageSectors * 4;
    if (!writer || !reader || !writer->LoadMedium(target))
        return false;
    auto root = disc::CCdpFileSysNode::MakeRoot();
    std::function<void(disc::CCdpFileSysNode*, const DiscNodeList&)> add = [&](disc::CCdpFileSysNode* at,
                                                                               const DiscNodeList& list) {
        for (const auto& e : list) {
            auto* n = disc::CCdpFileSysNode::Add(
                std::make_unique<disc::CCdpFileSysNode>(e->source, e->discName, e->folder), at);
            if (n && e->folder)
                add(n, e->children);
        }
    };
    add(root.get(), entries);
    disc::CCdpDBFSysInterface fs(root.get());
    auto data = std::make_shared<disc::CCdpImageData>();
    data->SetVolumeName("BENCH");
    data->fileSystem = &fs;
    disc::Medium source;
    source.data = data;
    disc::Toc image;
    if (!reader->LoadMedium(source) || !reader->ReadToc(image))
        return false;
    reader->Unload(false);
    image.sessions.front().tracks.front().toWrite = true;
    image.sessions.front().tracks.front().source = source;

    QObject window;
    const HWND handle = WindowHandle(&window);
    bool done = false, well = false;
    SetMessageProc(handle, [&](Message& m) -> LRESULT {
        if (m.message == kImageDoneMessage && m.lParam == 1) {
            done = true;
            well = m.wParam == 1;
        }
        return 0;
    });
    CBurnerRecord record;
    CBurnerRecord::Job job;
    job.window = handle;
    job.progressMessage = kImageProgressMessage;
    job.completionMessage = kImageDoneMessage;
    job.manager = manager.get();
    job.reader = reader;
    job.writer = writer;
    job.toc = image;
    job.transferBlocks = device.maxTransferBlocks;
    job.cancel = &cancel;
    job.speed = 8;
    if (!record.Start(job))
        return false;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    record.WaitIdle();
    *peakKb = peak.RiseKb();
    return well;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    QCoreApplication app(argc, argv);
    ThreadLib::Initialize();
    const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string root = std::string(LUMVEX_BENCH_DISC_FOLDER) + "/bench-disc-" + std::to_string(files);
    benchtools::PrintMachine();
    if (!MakePictures(root, files)) {
        std::fprintf(stderr, "cannot make the pictures\n");
        return 1;
    }
    DiscNodeList entries;
    AddTree(root + "/tree", entries);
    std::vector<double> ours, theirs;
    long ourPeak = 0;
    benchtools::ChildCost xorrisoCost;
    const std::string iso = root + "/ours.iso", ref = root + "/xorriso.iso";
    for (int r = 0; r < rounds; ++r) {
        double start = benchtools::Now();
        long peak = 0;
        if (!WriteOurs(entries, iso, &peak)) {
            std::fprintf(stderr, "our image failed\n");
            return 1;
        }
        sync();
        ours.push_back(benchtools::Now() - start);
        ourPeak = std::max(ourPeak, peak);
        const auto ourSize = std::filesystem::file_size(iso);
        std::filesystem::remove(iso);
        start = benchtools::Now();
        if (!benchtools::Run(
                {"xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-V", "BENCH", "-o", ref, root + "/tree"},
                &xorrisoCost)) {
            std::fprintf(stderr, "xorriso failed\n");
            return 1;
        }
        sync();
        theirs.push_back(benchtools::Now() - start);
        std::printf("round %d: ours %.2f s (%.0f MB), xorriso %.2f s (%.0f MB)\n", r + 1, ours.back(),
                    double(ourSize) / 1e6, theirs.back(), double(std::filesystem::file_size(ref)) / 1e6);
        std::filesystem::remove(ref);
    }
    const double a = benchtools::Median(ours), b = benchtools::Median(theirs);
    std::printf("%d files: ours %.2f s, xorriso -as mkisofs -J -R %.2f s, ratio %.2f (target <= 1.2)\n", files, a, b,
                a / b);
    std::printf("peak memory: ours %.1f MB (target < 200), xorriso %.1f MB\n", double(ourPeak) / 1024,
                double(xorrisoCost.peakKb) / 1024);
    benchtools::PrintMachine();
    ThreadLib::Shutdown();
    return 0;
}
