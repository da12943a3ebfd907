#include "platform/sync/SystemThread.h"

#include <cerrno>
#include <climits>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "pthread_t fits the handle");

namespace {

struct StartBlock {
    SystemThread::Function function;
    void* context;
};

void* Run(void* argument)
{
    StartBlock block = *static_cast<StartBlock*>(argument);
    delete static_cast<StartBlock*>(argument);
    block.function(block.context);
    return nullptr;
}

}  // namespace

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

bool SetThreadNiceValue(DWORD threadId, int nice)
{
    // On Linux the "process" of setpriority is a single thread when given a thread id.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

int GetThreadNiceValue(DWORD threadId)
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    return errno == 0 ? nice : 0;
}

SystemThread::~SystemThread()
{
    // On the thread itself a join would never return: the thread is let go instead.
    if (held_ && !Join())
        Detach();
}

bool SystemThread::Start(Function function, void* context, std::size_t stackBytes)
{
    if (held_ || !function)
        return false;
    auto* block = new (std::nothrow) StartBlock{function, context};
    if (!block)
        return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete block;
        return false;
    }
    if (stackBytes) {
        std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attributes, stackBytes < minimum ? minimum : stackBytes);
    }
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, &Run, block);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete block;
        return false;
    }
    handle_ = static_cast<unsigned long>(thread);
    held_ = true;
    return true;
}

bool SystemThread::Join()
{
    if (!held_ || pthread_equal(static_cast<pthread_t>(handle_), pthread_self()))
        return false;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    held_ = false;
    return true;
}

bool SystemThread::Detach()
{
    if (!held_)
        return false;
    pthread_detach(static_cast<pthread_t>(handle_));
    held_ = false;
    return true;
}
