#pragma once
// SingleInstanceGuard keeps the program to one process per user. The first process creates
// the named mutex "Lumvex70-Instance" and watches the mailbox key (the program's root key
// followed by "\MBX" in the user's settings store); a later start writes its command line
// there as "[cmd-line(...)]", named by its tick count, and ends. The named semaphore
// "Lumvex70-AllowWrite" lets one writer in at a time: the first process releases it after it
// has read each value, so values arrive one by one and in order.
//
// Commands read before start-up is complete wait in a queue and run, oldest first, when
// StartupComplete is called; later ones go to the tray window as message 1124 and run there
// through Dispatch. The settings store is private to the user, so only the same user's
// programs can post.
//
// Threads: ReadMailbox runs on the watcher's thread (it reads and deletes values, queues or
// posts); everything else on the user-interface thread. The queue and the start-up-complete
// flag share one lock, so no command is queued after the queue was emptied.

#include "app/AppParts.h"
#include "core/RegKeyWatcher.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CLumvexApp;

inline constexpr char kInstanceMutexName[] = "Lumvex70-Instance";
inline constexpr char kMailboxSemaphoreName[] = "Lumvex70-AllowWrite";
inline constexpr UINT WM_MAILBOX_COMMAND = 1124; // payload: the command text (std::string)

class SingleInstanceGuard : public IInstanceGuard {
public:
    // How long a later start waits for permission to write.
    static constexpr DWORD kWriteWaitMilliseconds = 5000;
    // Runs a command line handed over through the mailbox; its result.
    using CommandRunner = std::function<int(const std::string& commandLine)>;

    // app runs the mailbox's commands (the tray window receives them); it may be null for a
    // guard that only hands its command line over.
    explicit SingleInstanceGuard(CLumvexApp* app);
    ~SingleInstanceGuard() override;

    // Joins the arguments into one command line (the application makes their paths absolute
    // first); an argument that cannot be carried (a double quote) is reported and nothing is
    // handed over.
    bool SetUp(const char* rootKey, const std::vector<std::string>& arguments) override;
    // False when another instance runs; the command line has then been written (or the wait
    // for permission gave up). A later instance hands nothing over unless handOver.
    bool Setup(const char* rootKey, const std::string& commandLine, bool handOver = true);
    bool IsFirstInstance() const override { return isFirstInstance_; }
    void StartupComplete() override;
    void Stop() override;
    void SetBusy(int busy) override { busy_ = busy; }
    int Dispatch(const std::string& text) override;
    int OpenFiles(const std::string& verb, const std::string& argument);
    // Reads, deletes and hands on every value of the mailbox key.
    void ReadMailbox();

    // The command line's runner (default: a new CommandLine on the application).
    void SetCommandRunner(CommandRunner runner) { runner_ = std::move(runner); }
    const std::string& GetMailboxPath() const { return mailboxPath_; }

private:
    static void WatcherCallback(void* guard);
    bool WriteMailbox(const std::string& commandLine);
    bool TakeWritePermission(std::chrono::steady_clock::time_point deadline);
    void RunPending();

    CLumvexApp* app_;
    NamedMutex mutex_;
    NamedSemaphore writeSemaphore_;
    bool startupComplete_ = false; // under lock_
    bool isFirstInstance_ = false;
    int busy_ = 0;
    std::string mailboxPath_;
    RegistryKeyWatcher watcher_;
    std::mutex lock_;
    std::deque<std::string> pending_; // under lock_
    HWND trayWindow_ = nullptr;       // under lock_, set at start-up completion
    CommandRunner runner_;
};
