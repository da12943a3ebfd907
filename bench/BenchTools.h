#pragma once
// What the benchmarks share: running a reference tool as a whole process (alone, several at
// once, or with its output read), finding it, medians of repeated measures, and the peak
// memory of this process and of the tools.

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace benchtools {

// What the children of a Run or RunAll cost: processor time (user and system, every thread)
// and the largest peak resident size of any one of them, plus the sum of their peaks (for
// children that ran at the same time).
struct ChildCost {
    double cpu = 0;
    long peakKb = 0;
    long summedPeakKb = 0;
};

// Starts the program with its arguments, its output going to outputFd (or thrown away when
// that is -1), and its error output too when asked; 0 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& arguments, int outputFd = -1, bool errorsToo = false)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorsToo && outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// Waits for the child; false when it failed. Its costs are added to *cost when given.
inline bool Wait(pid_t pid, ChildCost* cost)
{
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (cost) {
        cost->cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        cost->peakKb = std::max(cost->peakKb, usage.ru_maxrss);
        cost->summedPeakKb += usage.ru_maxrss;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program with its arguments and waits, its output (unless it writes to a file it is
// told of) thrown away; false when it could not run or failed.
inline bool Run(const std::vector<std::string>& arguments, ChildCost* cost = nullptr)
{
    return Wait(Spawn(arguments), cost);
}

// Runs the programs at the same time and waits for all; false when any failed.
inline bool RunAll(const std::vector<std::vector<std::string>>& commands, ChildCost* cost = nullptr)
{
    std::vector<pid_t> pids;
    for (const auto& arguments : commands)
        pids.push_back(Spawn(arguments));
    bool all = true;
    for (pid_t pid : pids)
        all = Wait(pid, cost) && all;
    return all;
}

// Runs the program and answers what it wrote to its standard output (and its error output,
// when asked); false when it failed.
inline bool RunReading(const std::vector<std::string>& arguments, std::string* output, bool errorsToo = false,
                       ChildCost* cost = nullptr)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = Spawn(arguments, fds[1], errorsToo);
    close(fds[1]);
    output->clear();
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output->append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    return Wait(pid, cost);
}

// The program named by the environment variable, else the fallback.
inline std::string Tool(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    return v && *v ? v : fallback;
}

// The Python that has Pillow (Debian's python3-pil), not whatever python3 comes first on the path.
inline std::string Python()
{
    return Tool("LUMVEX_BENCH_PYTHON", "/usr/bin/python3");
}

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The source picture folder/name of width x height, drawn once by ImageMagick's convert from
// the generator's arguments (what follows "-size WxH") and kept for later runs; written under a
// temporary name first, so that a run stopped half-way leaves no half picture behind.
inline bool MakeSourceOnce(const std::filesystem::path& folder, const std::string& name, const std::string& convert,
                           int width, int height, const std::vector<std::string>& generator, std::string* source)
{
    std::filesystem::create_directories(folder);
    *source = (folder / name).string();
    if (std::filesystem::exists(*source))
        return true;
    std::printf("making %s (once)\n", source->c_str());
    const std::string made = *source + ".tmp" + std::filesystem::path(name).extension().string();
    std::vector<std::string> command{convert, "-size", std::to_string(width) + "x" + std::to_string(height)};
    command.insert(command.end(), generator.begin(), generator.end());
    command.push_back(made);
    if (!Run(command))
        return false;
    std::filesystem::rename(made, *source);
    return true;
}

// count copies of source named photo-<i><extension> in folder, which is emptied first.
inline std::vector<std::string> FreshCopies(const std::string& source, const std::filesystem::path& folder, int count)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string extension = std::filesystem::path(source).extension().string();
    std::vector<std::string> copies;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path copy = folder / ("photo-" + std::to_string(i) + extension);
        std::filesystem::copy_file(source, copy);
        copies.push_back(copy.string());
    }
    return copies;
}

// One side of a comparison: works on the files, answers its peak memory in kB.
using RoundSide = std::function<bool(const std::vector<std::string>& files, long* peakKb)>;

struct RoundMedians {
    double ours = 0, tool = 0;        // seconds
    long ourPeakKb = 0, toolPeakKb = 0;
};

// Rounds that take turns between our side and the reference tool, each on fresh copies of the
// source in a folder of its own under work; false (with the failing side said) when one fails.
inline bool RunAlternatingRounds(int rounds, const std::string& source, const std::filesystem::path& work, int count,
                                 const RoundSide& ours, const RoundSide& tool, RoundMedians* result)
{
    std::vector<double> ourTimes, toolTimes;
    for (int round = 0; round < rounds; ++round) {
        for (const bool our : {true, false}) {
            const std::vector<std::string> files = FreshCopies(source, work / (our ? "ours" : "tool"), count);
            long peak = 0;
            const double start = Now();
            if (!(our ? ours : tool)(files, &peak)) {
                std::fprintf(stderr, our ? "our round failed\n" : "the reference tool failed\n");
                return false;
            }
            (our ? ourTimes : toolTimes).push_back(Now() - start);
            long& kept = our ? result->ourPeakKb : result->toolPeakKb;
            kept = std::max(kept, peak);
        }
    }
    result->ours = Median(ourTimes);
    result->tool = Median(toolTimes);
    return true;
}

// The load average of the last minute and the number of processors, for the report's head.
inline void PrintMachine()
{
    double load[3] = {};
    if (getloadavg(load, 3) < 1)
        load[0] = -1;
    std::printf("machine: %ld processors, load average %.2f / %.2f / %.2f (1 / 5 / 15 minutes)\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2]);
}

// This process's resident size and its peak, in kB, from /proc/self/status (0 when unknown).
inline long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return 0;
}

// Makes every block of 256 kB or more a mapping of its own, given back when it is freed, as the
// C library does by default only for blocks above a threshold that it raises as blocks are
// freed: otherwise a block could come from memory an earlier picture left in the heap, and the
// peak below would not see it. Called once at the start of a bench that reports peaks.
inline void MapLargeBlocks()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

// The peak memory of a piece of work in this process: the peak resident size is set back to
// the present size (Linux's clear_refs), the work runs, and the peak's rise over the size
// before is the answer. -1 where the kernel does not allow the reset.
class PeakMemory {
public:
    bool Start()
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush;
        before_ = StatusKb("VmRSS");
        usable_ = reset.good() && StatusKb("VmHWM") <= before_ + 64;
        return usable_;
    }
    long RiseKb() const { return usable_ ? std::max(0L, StatusKb("VmHWM") - before_) : -1; }

private:
    long before_ = 0;
    bool usable_ = false;
};

} // namespace benchtools
