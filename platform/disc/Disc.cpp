#include "platform/disc/Disc.h"
#include "platform/disc/Libburn.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace disc {

bool IsUsableStatus(LONG status)
{
    return status >= 0 || status == -1 || status == -2;
}

bool WritingAvailable()
{
    return burnlib::Library::Acquire() != nullptr;
}

DWORD Toc::TOCSize(DWORD* free) const
{
    if (free)
        *free = freeBlocks;
    return usedBlocks;
}

DWORD Toc::SessionAddress(std::size_t index) const
{
    return index < sessions.size() ? sessions[index].address : 0;
}

bool Session::NeedProcessing() const
{
    for (const Track& track : tracks)
        if (track.toWrite)
            return true;
    return false;
}

namespace {

class SteadyClock : public Clock {
public:
    std::uint64_t NowMs() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

std::mutex g_factoryLock;
DeviceManagerFactory g_factory;

} // namespace

Clock& SystemClock()
{
    static SteadyClock clock;
    return clock;
}

DeviceManagerFactory SetDeviceManagerFactory(DeviceManagerFactory factory)
{
    std::lock_guard<std::mutex> hold(g_factoryLock);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<DeviceManager> OpenLibburnDeviceManager();

std::unique_ptr<DeviceManager> OpenDeviceManager()
{
    DeviceManagerFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_factoryLock);
        factory = g_factory;
    }
    return factory ? factory() : OpenLibburnDeviceManager();
}

DWORD SpeedCodeFromRate(int kiloBytesPerSecond, bool dvd)
{
    if (kiloBytesPerSecond <= 0)
        return 0;
    // User data per second: a CD sector carries 2048 of its 2352 raw bytes.
    double bytes = kiloBytesPerSecond * 1000.0;
    if (!dvd)
        bytes = bytes * 2048.0 / 2352.0;
    return static_cast<DWORD>(std::lround(bytes / (150.0 * 1024.0)));
}

} // namespace disc
