#include "core/RegKeyWatcher.h"

#include <cstring>
#include <new>

RegistryKeyWatcher::~RegistryKeyWatcher()
{
    Stop();
}

bool RegistryKeyWatcher::Start(HKEY root, const char* keyPath, RegistryKeyWatcherCallback callback, void* context)
{
    if (!root || !keyPath || thread_.IsHeld())
        return false;
    std::size_t length = std::strlen(keyPath);
    if (length > kMaxKeyPath)
        return false;
    std::memcpy(keyPath_, keyPath, length + 1);
    root_ = root;
    callback_ = callback;
    context_ = context;
    stopFlag_.store(0);
    // The stamp is taken before Start returns, so that a change made right after it is not
    // mistaken for the state the watcher starts from.
    haveStartStamp_ = false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(root_, keyPath_, KEY_NOTIFY, &key) == ERROR_SUCCESS) {
        haveStartStamp_ = RegGetChangeStamp(key, &startStamp_) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    stopEvent_.reset(new (std::nothrow) Event(false, false));
    if (!stopEvent_)
        return false;
    if (!thread_.Start(&ThreadFunction, this)) {
        stopEvent_.reset();
        return false;
    }
    return true;
}

void RegistryKeyWatcher::Stop()
{
    if (!thread_.IsHeld())
        return;
    stopFlag_.store(1);
    stopEvent_->Set();
    thread_.Join();
    stopEvent_.reset();
}

void RegistryKeyWatcher::ThreadFunction(void* watcher)
{
    static_cast<RegistryKeyWatcher*>(watcher)->Run();
}

bool RegistryKeyWatcher::StopRequested(DWORD milliseconds)
{
    return stopEvent_->Wait(milliseconds) == WAIT_OBJECT_0 && stopFlag_.load() != 0;
}

// The settings store has no change signal to wait on; its change stamp of the key (which
// covers the whole subtree and every process) is read between short waits for the stop event.
// The stamp that revealed a change is the one the next round compares with, so a change made
// while the callback runs is reported next.
void RegistryKeyWatcher::Run()
{
    HKEY key = nullptr;
    bool haveStamp = haveStartStamp_;
    ULONGLONG seen = startStamp_;
    try {
        for (;;) {
            ULONGLONG opened = 0;
            if (RegOpenKeyEx(root_, keyPath_, KEY_NOTIFY, &key) != ERROR_SUCCESS ||
                RegGetChangeStamp(key, &opened) != ERROR_SUCCESS) {
                if (key)
                    RegCloseKey(key);
                key = nullptr;
                while (!StopRequested(INFINITE)) {
                }
                break;
            }
            if (!haveStamp)
                seen = opened;
            haveStamp = true;
            // Until a change: a new stamp, or the key itself deleted.
            ULONGLONG now = opened;
            bool stop = false;
            while (now == seen && !(stop = StopRequested(kPollMilliseconds))) {
                if (RegGetChangeStamp(key, &now) != ERROR_SUCCESS)
                    break;
            }
            if (stop)
                break;
            seen = now;
            RegCloseKey(key);
            key = nullptr;
            if (callback_)
                callback_(context_);
        }
    } catch (...) {
        // The watcher ends; the owner's Stop still finds a thread to wait for.
    }
    if (key)
        RegCloseKey(key);
}
