#include "platform/base/SystemLog.h"

#include <atomic>
#include <mutex>
#include <syslog.h>

namespace {

std::atomic<SystemEventSink> g_sink{nullptr};

// openlog keeps its identity for the whole process, so one entry at a time opens, writes
// and closes under this lock.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void ReportSystemEvent(const char* source, const char* text)
{
    const char* identity = source ? source : "";
    const char* message = text ? text : "";
    if (SystemEventSink sink = g_sink.load()) {
        sink(identity, message);
        return;
    }
    std::lock_guard<std::mutex> guard(LogLock());
    openlog(identity, LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", message);
    closelog();
}

SystemEventSink SetSystemEventSink(SystemEventSink sink)
{
    return g_sink.exchange(sink);
}
