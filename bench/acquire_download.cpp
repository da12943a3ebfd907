// Acquiring 200 JPEG files from a camera: libgphoto2's Directory Browse camera over a folder,
// listed, its thumbnails fetched and every file copied by the acquire wizard's still-image
// controller, beside `gphoto2 --get-all-files` on the same camera (which neither lists for a
// user nor fetches thumbnails). They take turns, round by round; the medians of the wall times
// are printed with their ratio and the load average.
//
//     acquire_download [files [rounds]]

#include "BenchTools.h"

#include "acquire/devices/AcquireStillImage.h"
#include "core/ThreadLib.h"
#include "imaging/SharedDib.h"
#include "platform/base/LargeBlock.h"
#include "platform/stillimage/StillImage.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string CameraFile(const std::string& folder, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/camera/IMG_%04d.JPG", number);
    return folder + name;
}

// One picture of noise (about 1 MB, so that nothing compresses it away) with an EXIF
// thumbnail, copied under every name; kept for the next run of the same count.
bool MakeCamera(const std::string& folder, int count)
{
    if (fs::exists(CameraFile(folder, count)) && !fs::exists(CameraFile(folder, count + 1)))
        return true;
    fs::remove_all(folder);
    fs::create_directories(folder + "/camera");
    const std::string source = folder + "/source.jpg", thumb = folder + "/thumb.jpg";
    if (!benchtools::Run({"convert", "-size", "1600x1200", "xc:gray", "+noise", "Random", "-quality", "85", source}) ||
        !benchtools::Run({"convert", source, "-resize", "160x120", thumb}) ||
        !benchtools::Run({"exiftool", "-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, source}))
        return false;
    for (int i = 1; i <= count; ++i)
        fs::copy_file(source, CameraFile(folder, i));
    return true;
}

bool HasAllThumbnails(CAcquireFLControllerWIA& controller)
{
    for (int i = controller.GetItemCount(true) - 1; i >= 0; --i) {
        SharedDib* thumbnail = controller.GetItemThumbnail(i, 0);
        if (!thumbnail)
            return false;
        thumbnail->Release();
    }
    return true;
}

// Ours: open, list, fetch every thumbnail, copy every file; false when a step failed.
bool Acquire(const std::string& camera, const std::string& target, int count)
{
    std::shared_ptr<stillimage::Device> device = stillimage::OpenDevice("gphoto2:Directory Browse@disk:" + camera);
    if (!device)
        return false;
    CAcquireFLControllerWIA controller(nullptr, device);
    if (controller.GetItemCount(true) != count)
        return false;
    controller.StartThumbnails();
    // The wizard shows the list while the thread fills it in: the copies wait for it here, as
    // the progress page stops the thread before it copies.
    while (!HasAllThumbnails(controller))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controller.StopThumbnails();
    std::uint64_t base = 0;
    for (int i = 0; i < count; ++i) {
        if (!controller.DownloadItem(i, target + "/" + controller.GetItemFileName(i), nullptr, base))
            return false;
        base += static_cast<std::uint64_t>(controller.GetItemSize(i));
    }
    return true;
}

bool Fresh(const std::string& folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    return fs::create_directories(folder, error);
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ThreadLib::Initialize();
    const std::string folder = LUMVEX_BENCH_ACQUIRE_FOLDER;
    if (count <= 0 || rounds <= 0 || !MakeCamera(folder, count)) {
        std::fprintf(stderr, "cannot make the camera's files in %s\n", folder.c_str());
        return 1;
    }
    const std::string camera = folder + "/camera", ours = folder + "/ours", theirs = folder + "/theirs";
    std::vector<double> ourTimes, theirTimes;
    for (int round = 0; round < rounds; ++round) {
        if (!Fresh(ours) || !Fresh(theirs))
            return 1;
        double start = benchtools::Now();
        if (!Acquire(camera, ours, count)) {
            std::fprintf(stderr, "the controller's round failed\n");
            return 1;
        }
        ourTimes.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        if (!benchtools::Run({"gphoto2", "--quiet", "--camera", "Directory Browse", "--port", "disk:" + camera,
                              "--get-all-files", "--filename", theirs + "/%f.%C"})) {
            std::fprintf(stderr, "gphoto2 failed\n");
            return 1;
        }
        theirTimes.push_back(benchtools::Now() - start);
    }
    benchtools::PrintMachine();
    const double o = benchtools::Median(ourTimes), t = benchtools::Median(theirTimes);
    std::printf("%d JPEG files of %ju bytes from a Directory Browse camera, %d rounds:\n", count,
                static_cast<std::uintmax_t>(fs::file_size(camera + "/IMG_0001.JPG")), rounds);
    std::printf("  list, thumbnails and copies through the still-image controller %.3f s; ratio %.2f\n", o, o / t);
    std::printf("  gphoto2 --get-all-files %.3f s\n", t);
    return 0;
}
