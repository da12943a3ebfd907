#include "printlayout/composer/ImageWorker.h"

#include "platform/base/Errors.h"
#include "printlayout/engine/ImageFactory.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr DWORD kRunIntervalMs = 100;
constexpr DWORD kInfinite = 0xFFFFFFFF;

void RunGuarded(ImageFactoryWorker& worker)
{
    if (worker.lock && worker.lock->Wait()) {
        worker.factory->RunRequestList(0);
        worker.lock->End();
    }
}

} // namespace

bool ImageFactoryLock::Create()
{
    const LONG result = mutex_.Create("ImageFactoryLock");
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

bool ImageFactoryLock::Wait()
{
    return mutex_.IsOpen() && mutex_.Wait(kInfinite) == WAIT_OBJECT_0;
}

bool ImageFactoryLock::End()
{
    return mutex_.IsOpen() && mutex_.Release();
}

int ImageFactoryWorkerLoop(ImageFactoryWorker& worker)
{
    worker.factory->Start();
    while (!worker.stop.load()) {
        RunGuarded(worker);
        worker.wake.Wait(kRunIntervalMs);
    }
    worker.factory->Stop();
    RunGuarded(worker);
    return 1;
}

int RequestImage(ImageFactoryLock& lock, CImageFactory& factory, const CImageSignature& signature)
{
    if (!lock.Wait())
        return 0;
    const int result = factory.RequestImageNoWait(signature);
    lock.End();
    return result;
}

CBaseThread::~CBaseThread()
{
    Join();
}

int CBaseThread::BaseThreadEntry(CBaseThread* thread)
{
    thread->result_ = thread->Work();
    return 0;
}

bool CBaseThread::CreateThread()
{
    if (thread_.joinable())
        return false;
    try {
        thread_ = std::thread([this] { BaseThreadEntry(this); });
    } catch (...) {
        return false;
    }
    return true;
}

void CBaseThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<CPageThread> StartImageFactoryWorker(ImageFactoryWorker& worker)
{
    auto thread = std::make_unique<CPageThread>(worker);
    if (!thread->CreateThread())
        return nullptr;
    return thread;
}

void StopImageFactoryWorker(ImageFactoryWorker& worker, std::unique_ptr<CPageThread>& thread)
{
    if (!thread)
        return;
    worker.stop.store(1);
    worker.wake.Set();
    thread->Join();
    thread.reset();
}

int CPageThread::Work()
{
    // A niceness of its own for this thread only: pictures never slow the user interface.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
    return ImageFactoryWorkerLoop(worker_);
}
