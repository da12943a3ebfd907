#include "platform/base/DiscSync.h"

#include <atomic>

#include <unistd.h>

namespace base {
namespace {

std::atomic<bool> g_syncs{true};

} // namespace

bool SyncFile(int fd)
{
    return !g_syncs.load(std::memory_order_relaxed) || ::fsync(fd) == 0;
}

bool SyncFileData(int fd)
{
    return !g_syncs.load(std::memory_order_relaxed) || ::fdatasync(fd) == 0;
}

bool SyncFileSystem(int fd)
{
    return !g_syncs.load(std::memory_order_relaxed) || ::syncfs(fd) == 0;
}

bool DiscSyncsOn()
{
    return g_syncs.load(std::memory_order_relaxed);
}

void SetDiscSyncsForTests(bool on)
{
    g_syncs.store(on, std::memory_order_relaxed);
}

} // namespace base
