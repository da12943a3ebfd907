#pragma once
// Guarded calls: a call into foreign code (a plug-in) that may fault. While a guarded call runs
// on a thread, a synchronous fault signal raised by that thread (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL) returns to the call's recovery point instead of ending the process; the caller then
// runs its fault reaction. The handlers run on an alternate signal stack (one is made for a
// thread that has none), so a fault caused by a stack overflow is caught too.
//
// Outside guarded calls, and for a second fault after the recovery point was used, the
// handlers pass the signal on to whatever handler was installed before them (the
// AddressSanitizer's, for example) or to the default action, so faults elsewhere still end
// the process as they would without the guard. The handlers are installed by the first
// guarded call of the process.
//
// A fault leaves the foreign code's state as it was at the fault: what it allocated or locked
// stays so. Callers stop using code that faulted as soon as they can.
//
// Threads: any thread may make guarded calls, nested ones included; each thread has its own
// recovery points.

namespace modules {

struct FaultReport {
    int signal = 0;
    void* address = nullptr;
};

// Runs fn(context). True when it returned; false when it faulted (the fault's signal and
// address then go to *report when given). fn must not throw.
bool RunGuarded(void (*fn)(void*), void* context, FaultReport* report = nullptr);

// Whether the calling thread is inside a guarded call.
bool InGuardedCall();

} // namespace modules
