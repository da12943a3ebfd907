#pragma once
// RegistryKeyWatcher: one background thread that watches a registry key and everything below
// it and calls a callback after each change, whichever process made it (the single-instance
// guard learns this way that a later start wrote its command line into the mailbox key).
//
// Start and Stop are called by the owner's thread. The callback runs on the watcher thread,
// once per detected change; changes made while it runs are reported by the next call, and
// several quick changes may be reported as one, never as none. A change is noticed within
// a tenth of a second or so. The callback must not call Stop (Stop waits for the watcher
// thread itself); whatever owner state it touches the owner guards.

#include "platform/base/Types.h"
#include "platform/settings/Registry.h"
#include "platform/sync/Sync.h"
#include "platform/sync/SystemThread.h"

#include <atomic>
#include <memory>

using RegistryKeyWatcherCallback = void (*)(void* context);

class RegistryKeyWatcher {
public:
    static constexpr DWORD kMaxKeyPath = 259;  // characters, without the terminator
    static constexpr DWORD kPollMilliseconds = 100;

    RegistryKeyWatcher() = default;
    // Stops a watcher that is still running, so that its thread never outlives the object.
    virtual ~RegistryKeyWatcher();
    RegistryKeyWatcher(const RegistryKeyWatcher&) = delete;
    RegistryKeyWatcher& operator=(const RegistryKeyWatcher&) = delete;

    // True when the watcher thread runs. False for a null root or path, a path longer than
    // kMaxKeyPath (a shortened path would name another key), a watcher that runs already, or
    // a thread or event that could not be made. Every change made after Start returns is
    // reported. A key that cannot be opened is not watched: the thread then only waits for
    // Stop.
    bool Start(HKEY root, const char* keyPath, RegistryKeyWatcherCallback callback, void* context);
    // Asks the thread to stop and waits without time-out until it has ended. Nothing happens
    // when no thread runs.
    void Stop();

private:
    static void ThreadFunction(void* watcher);
    void Run();
    // Waits for the stop event up to milliseconds; true when the watcher is to stop.
    bool StopRequested(DWORD milliseconds);

    SystemThread thread_;
    std::unique_ptr<Event> stopEvent_;  // auto-reset, made by Start
    std::atomic<LONG> stopFlag_{0};
    HKEY root_ = nullptr;
    char keyPath_[kMaxKeyPath + 1] = {};
    RegistryKeyWatcherCallback callback_ = nullptr;
    void* context_ = nullptr;
    bool haveStartStamp_ = false;
    ULONGLONG startStamp_ = 0;
};
