// The screen capture's grab of a whole 1920 x 1080 screen into a packed DIB beside ImageMagick's
// `import -window root` writing a PPM, on a private Xvfb screen started here.
//
//     cmake --build build/release --target capture_bench
//     build/release/bin/capture_bench [grabs [rounds]]      (100 and 3 by default)
//
// Each round makes the given number of grabs on each side, taking turns; the figures are the
// medians of the rounds. Both sides read the same root window over the X protocol; import also
// starts a process for each grab, which is its normal use.

#include "BenchTools.h"
#include "desktopgrab/CaptureGeometry.h"
#include "platform/base/LargeBlock.h"
#include "platform/base/Types.h"
#include "platform/capture/XCapture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Starts Xvfb on the first free display; its pid, and the display in *display.
pid_t StartXvfb(std::string* display)
{
    for (int n = 90; n < 190; ++n) {
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        *display = ":" + std::to_string(n);
        const pid_t pid = benchtools::Spawn({"Xvfb", *display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        for (int tries = 0; pid && tries < 100; ++tries) {
            if (capture::XSession::Open(display->c_str()))
                return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid)
            kill(pid, SIGTERM);
    }
    return 0;
}

double GrabIntoDibs(capture::XSession& session, int grabs)
{
    const double start = benchtools::Now();
    std::size_t bytes = 0;
    for (int i = 0; i < grabs; ++i) {
        const capture::Pixels picture = session.Grab({0, 0, kWidth, kHeight});
        bytes += desktopgrab::PackDib(picture).size();
    }
    if (bytes == 0)
        std::fprintf(stderr, "no picture was grabbed\n");
    return benchtools::Now() - start;
}

double ImportRoot(const std::string& display, const std::string& ppm, int grabs)
{
    const double start = benchtools::Now();
    for (int i = 0; i < grabs; ++i)
        if (!benchtools::Run({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:" + ppm}))
            std::fprintf(stderr, "import failed\n");
    return benchtools::Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    const int grabs = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string display;
    const pid_t server = StartXvfb(&display);
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    std::unique_ptr<capture::XSession> session = capture::XSession::Open(display.c_str());
    const std::string ppm = std::filesystem::temp_directory_path() / ("lumvex-capture-bench-" + std::to_string(getpid()) + ".ppm");
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(GrabIntoDibs(*session, grabs));
        theirs.push_back(ImportRoot(display, ppm, grabs));
    }
    std::filesystem::remove(ppm);
    session.reset();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    benchtools::PrintMachine();
    const double a = benchtools::Median(ours);
    const double b = benchtools::Median(theirs);
    std::printf("%d grabs of %d x %d, median of %d rounds\n", grabs, kWidth, kHeight, rounds);
    std::printf("  capture into DIBs        %8.3f s\n", a);
    std::printf("  import -window root PPM  %8.3f s\n", b);
    std::printf("  ratio                    %8.2f x  (target: at most 1 x)\n", b > 0 ? a / b : 0.0);
    return 0;
}
