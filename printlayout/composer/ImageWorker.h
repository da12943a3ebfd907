#pragma once
// The image factory's worker thread and the lock that brackets every use of the factory's
// request list.
//
// The lock is the process-shared named mutex "ImageFactoryLock". It is held for the whole of
// each request run on the worker and for each image request made on the user-interface
// thread, so the two never work on the request list at once.
//
// Threads: CBaseThread is started and joined by one owner thread; Work runs on the new
// thread. The stop flag is written by the owner and polled by the worker.

#include "platform/sync/NamedSync.h"
#include "platform/sync/Sync.h"

#include <atomic>
#include <memory>
#include <thread>

class CImageFactory;
class CImageSignature;

class ImageFactoryLock {
public:
    // False when the mutex cannot be made.
    bool Create();
    // Takes the lock (no time-out); false without a mutex.
    bool Wait();
    // Gives it back; false without a mutex.
    bool End();

private:
    NamedMutex mutex_;
};

// The worker record: the stop flag and the factory it runs.
struct ImageFactoryWorker {
    std::atomic<int> stop{0};
    CImageFactory* factory = nullptr;
    ImageFactoryLock* lock = nullptr;
    // Wakes the worker at once when the stop flag is set.
    Event wake{true, false};
};

// Runs the factory's request list every 100 ms under the lock until the stop flag is set,
// then stops the factory and runs the list once more; 1.
int ImageFactoryWorkerLoop(ImageFactoryWorker& worker);

// An image request from the user-interface thread, under the lock.
int RequestImage(ImageFactoryLock& lock, CImageFactory& factory, const CImageSignature& signature);

// A thread whose body is its own Work; the owner deletes it after Join.
class CBaseThread {
public:
    virtual ~CBaseThread();
    virtual int Work() { return 1; }
    bool CreateThread();
    void Join();
    bool IsRunning() const { return thread_.joinable(); }
    // What Work answered, once the thread has ended.
    int WorkResult() const { return result_; }

private:
    static int BaseThreadEntry(CBaseThread* thread);

    std::thread thread_;
    int result_ = 0;
};

class CPageThread : public CBaseThread {
public:
    explicit CPageThread(ImageFactoryWorker& worker) : worker_(worker) {}
    // Runs at below-normal priority.
    int Work() override;

private:
    ImageFactoryWorker& worker_;
};

// Starts the worker on a CPageThread at below-normal priority; null on failure.
std::unique_ptr<CPageThread> StartImageFactoryWorker(ImageFactoryWorker& worker);
// Sets the stop flag and waits for the thread.
void StopImageFactoryWorker(ImageFactoryWorker& worker, std::unique_ptr<CPageThread>& thread);
