// A Flash album's movie: 300 JPEG files of 1024 x 768 made into one movie with fades at 30
// frames per second by the slide show (timeline built, file written), beside
// `ffmpeg -f image2 -i %03d.jpg -c:v copy -f swf` on the same files. They take turns, round by
// round; the medians of the wall times are printed with their ratio and the load average.
// The peak memory of ours is measured on two sets of the same pictures, one with files about
// four times larger than the other: the JPEG bytes never sit in memory, so the peaks match.
//
//     flash_movie_bench [rounds]

#include "BenchTools.h"

#include "creators/flash/FlashSlideShow.h"
#include "platform/base/LargeBlock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPictures = 300;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string PictureName(const std::string& folder, int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "/%03d.jpg", i);
    return folder + name;
}

// Pictures with noise, so that their size depends on the quality asked; made once.
bool MakePictures(const std::string& folder, int quality)
{
    if (std::filesystem::exists(PictureName(folder, kPictures)))
        return true;
    std::filesystem::create_directories(folder);
    return benchtools::Run({"ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc2=size=1024x768:rate=30,noise=alls=30:allf=t", "-frames:v",
                            std::to_string(kPictures), "-start_number", "1", "-q:v", std::to_string(quality),
                            folder + "/%03d.jpg"});
}

std::uint64_t FolderBytes(const std::string& folder)
{
    std::uint64_t total = 0;
    for (int i = 1; i <= kPictures; ++i)
        total += std::filesystem::file_size(PictureName(folder, i));
    return total;
}

bool WriteOurs(const std::string& folder, const std::string& out)
{
    std::vector<std::unique_ptr<FlashImageTrans>> fades;
    FlashSlideShow show(kHeight, kWidth);
    show.SetBackgroundColor(0);
    show.SetFrameRate(30);
    for (int i = 1; i <= kPictures; ++i) {
        FlashPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.path = PictureName(folder, i);
        picture.length = static_cast<std::uint32_t>(std::filesystem::file_size(picture.path));
        fades.push_back(CreateFlashTransition(2));
        show.AddSlide(picture, fades.back().get());
    }
    return show.Write(out);
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string root = LUMVEX_BENCH_FLASH_FOLDER;
    const std::string large = root + "/large";
    const std::string small = root + "/small";
    if (!MakePictures(large, 2) || !MakePictures(small, 20)) {
        std::fprintf(stderr, "cannot make the pictures with ffmpeg\n");
        return 1;
    }
    benchtools::PrintMachine();
    std::printf("%d pictures of %d x %d: %.1f MB (large), %.1f MB (small)\n", kPictures, kWidth, kHeight,
                FolderBytes(large) / 1e6, FolderBytes(small) / 1e6);

    const std::string ours = root + "/ours.swf";
    const std::string theirs = root + "/ffmpeg.swf";
    std::vector<double> ourTimes;
    std::vector<double> ffmpegTimes;
    benchtools::ChildCost ffmpegCost;
    for (int round = 0; round < rounds; ++round) {
        double start = benchtools::Now();
        if (!WriteOurs(large, ours)) {
            std::fprintf(stderr, "the slide show failed\n");
            return 1;
        }
        ourTimes.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        if (!benchtools::Run({"ffmpeg", "-y", "-loglevel", "error", "-framerate", "30", "-f", "image2", "-i",
                              large + "/%03d.jpg", "-c:v", "copy", "-f", "swf", theirs},
                             &ffmpegCost)) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        ffmpegTimes.push_back(benchtools::Now() - start);
    }
    const double ourMedian = benchtools::Median(ourTimes);
    const double ffmpegMedian = benchtools::Median(ffmpegTimes);
    std::printf("movie with fades, median of %d rounds: ours %.3f s (%.1f MB, %ju frames), ffmpeg %.3f s (%.1f MB): "
                "ratio %.2f\n",
                rounds, ourMedian, std::filesystem::file_size(ours) / 1e6, static_cast<std::uintmax_t>(kPictures * 121),
                ffmpegMedian, std::filesystem::file_size(theirs) / 1e6, ourMedian / ffmpegMedian);

    // Each in a process of its own, whose peak resident size is then the movie's alone.
    for (const std::string& folder : {small, large}) {
        const pid_t child = fork();
        if (child == 0)
            _exit(WriteOurs(folder, ours) ? 0 : 1);
        benchtools::ChildCost cost;
        if (!benchtools::Wait(child, &cost)) {
            std::fprintf(stderr, "the slide show failed\n");
            return 1;
        }
        std::printf("peak memory of ours, %s files: %ld kB\n", folder == large ? "large" : "small", cost.peakKb);
    }
    std::printf("peak memory of ffmpeg (large files): %ld kB\n", ffmpegCost.peakKb);
    std::filesystem::remove(ours);
    std::filesystem::remove(theirs);
    benchtools::PrintMachine();
    return 0;
}
