#include "platform/modules/FaultGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <pthread.h>
#include <ucontext.h>

namespace modules {
namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kGuardedSignalCount = sizeof(kGuardedSignals) / sizeof(kGuardedSignals[0]);
constexpr std::size_t kAltStackSize = 256 * 1024;

struct RecoveryPoint {
    sigjmp_buf jump;
    FaultReport report;
    // The thread's signal mask when the fault came, given back after the jump: saving it in
    // the jump buffer would ask the system for it on every call, faulting or not.
    sigset_t mask;
    bool haveMask;
};

thread_local RecoveryPoint* t_point = nullptr;

struct sigaction g_previousFaultActions[kGuardedSignalCount];
std::once_flag g_guardInstalled;

int SignalIndex(int signal)
{
    for (int i = 0; i < kGuardedSignalCount; ++i)
        if (kGuardedSignals[i] == signal)
            return i;
    return -1;
}

// The thread's own alternate stack, made when the thread had none; given back when the
// thread ends.
struct AltStack {
    void* memory = nullptr;

    ~AltStack()
    {
        if (!memory)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        std::free(memory);
    }
};

thread_local AltStack t_altStack;
// Whether the thread is known to have an alternate stack, its own or ours: the system is asked
// until it has one, not on every call.
thread_local bool t_haveAltStack = false;

void EnsureAltStack()
{
    if (t_haveAltStack)
        return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) {
        t_haveAltStack = true;
        return;
    }
    if (t_altStack.memory)
        return;
    void* memory = std::malloc(kAltStackSize);
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return;
    }
    t_altStack.memory = memory;
    t_haveAltStack = true;
}

// Hands the signal to the handler that was there before ours; for the default action the
// default is restored, so the faulting instruction, run again on return, ends the process
// with the signal as it would have without us.
void PassOn(int signal, siginfo_t* info, void* context)
{
    int index = SignalIndex(signal);
    if (index < 0)
        return;
    const struct sigaction& previous = g_previousFaultActions[index];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    std::signal(signal, SIG_DFL);
    if (!info || info->si_code <= 0)
        raise(signal);
}

void OnGuardedFault(int signal, siginfo_t* info, void* context)
{
    RecoveryPoint* point = t_point;
    // Only a fault of this thread's own instructions (si_code > 0) returns to the recovery
    // point; a signal sent by another process is passed on.
    if (point && info && info->si_code > 0) {
        // Used once: a further fault before the caller set a new point is passed on instead
        // of coming back here.
        t_point = nullptr;
        point->report.signal = signal;
        point->report.address = info->si_addr;
        point->haveMask = context != nullptr;
        if (context)
            point->mask = static_cast<ucontext_t*>(context)->uc_sigmask;
        siglongjmp(point->jump, 1);
    }
    PassOn(signal, info, context);
}

void InstallHandlers()
{
    for (int i = 0; i < kGuardedSignalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnGuardedFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kGuardedSignals[i], &action, &g_previousFaultActions[i]);
    }
}

} // namespace

bool RunGuarded(void (*fn)(void*), void* context, FaultReport* report)
{
    std::call_once(g_guardInstalled, &InstallHandlers);
    EnsureAltStack();
    RecoveryPoint point{};
    RecoveryPoint* const previous = t_point;
    if (sigsetjmp(point.jump, 0) != 0) {
        // The handler's own mask (the fault's signal blocked) would otherwise stay.
        if (point.haveMask)
            pthread_sigmask(SIG_SETMASK, &point.mask, nullptr);
        t_point = previous;
        if (report)
            *report = point.report;
        return false;
    }
    t_point = &point;
    fn(context);
    t_point = previous;
    return true;
}

bool InGuardedCall()
{
    return t_point != nullptr;
}

} // namespace modules
