#include "platform/modules/CrashRecord.h"

#include "platform/modules/FaultGuard.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace modules {
namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kPathSize = 4096;

char g_path[kPathSize];
struct sigaction g_previous[kSignals.size()];
volatile sig_atomic_t g_installed = 0;

int SlotOf(int signal)
{
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal)
            return static_cast<int>(i);
    return -1;
}

void WriteRecord(int signal)
{
    int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[32] = "signal ";
    std::size_t n = 7;
    char digits[12];
    std::size_t d = 0;
    unsigned value = static_cast<unsigned>(signal);
    do {
        digits[d++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && d < sizeof digits);
    while (d)
        line[n++] = digits[--d];
    line[n++] = '\n';
    ssize_t written = write(fd, line, n);
    (void)written;
    close(fd);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    int slot = SlotOf(signal);
    if (slot < 0)
        return;
    // A fault inside a guarded plug-in call belongs to the guard, which recovers from it.
    if (g_installed && !InGuardedCall())
        WriteRecord(signal);
    const struct sigaction& previous = g_previous[slot];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: put it back and let the signal end the process.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    if (info && info->si_code <= 0)
        raise(signal); // sent, not caused by the instruction: it would not come again
}

} // namespace

bool InstallCrashRecorder(const std::string& recordPath)
{
    if (recordPath.empty() || recordPath.size() >= kPathSize)
        return false;
    RemoveCrashRecorder();
    std::memcpy(g_path, recordPath.c_str(), recordPath.size() + 1);
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = 1;
    return true;
}

void RemoveCrashRecorder()
{
    if (!g_installed)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        // Another handler installed over ours chains to ours; leave it in place.
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &OnFault)
            sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_installed = 0;
}

bool IsCrashRecorderInstalled()
{
    return g_installed != 0;
}

bool TakeCrashRecord(const std::string& recordPath, int* signal)
{
    std::ifstream in(recordPath);
    if (!in)
        return false;
    std::string word;
    int number = 0;
    in >> word >> number;
    in.close();
    std::remove(recordPath.c_str());
    if (signal)
        *signal = number;
    return true;
}

} // namespace modules
