#pragma once
// Fake optical drives behind the disc layer: tests build a bay of drives, put discs in them,
// make them refuse or fail, and install the bay as the layer's device manager. The image-file
// device may stand beside them, real (libburn's "stdio:" pseudo drive). Time goes through a
// fake clock that advances by every pause and wait, at once.
//
// Threads: a drive's state is locked; a worker may erase while the test thread waits.

#include "platform/disc/Disc.h"
#include "platform/sync/Sync.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace disc::testing {

class FakeClock : public Clock {
public:
    std::uint64_t NowMs() override;
    void Sleep(DWORD ms) override;
    // The pauses taken, in order.
    std::vector<DWORD> Sleeps();

private:
    std::mutex lock_;
    std::uint64_t now_ = 0;
    std::vector<DWORD> sleeps_;
};

enum class DiscState { Blank, Appendable, Closed };

struct FakeDrive {
    std::string id;   // "/dev/sr<n>"
    std::string mountPoint; // where its disc is mounted; empty: not mounted
    std::string name; // vendor and product
    bool writer = true;
    // What the drive does.
    bool inserted = true;                 // a medium is in
    std::optional<std::uint64_t> arrival; // ... or comes at this clock time
    bool lockedElsewhere = false;         // another process holds it
    bool refusesLoad = false;             // the medium cannot be loaded
    bool refusesTray = false;             // MediumLoad fails
    bool tocUnreadable = false;
    bool waitFails = false;  // the device does not answer a wait
    bool queryFails = false; // the device does not answer a query
    bool eraseFails = false;
    bool eraseHolds = false; // an erase runs until it is cancelled
    bool vanished = false;   // pulled out: every call fails
    Medium medium;
    Toc toc;
    std::vector<DWORD> speeds{24, 16, 8};
    // What was done to it.
    int waits = 0;
    std::vector<DWORD> waitTimes;
    int releases = 0;
    int unloads = 0;
    int erases = 0;
    int tocReads = 0;
    bool lastEraseQuick = false;
    bool filtered = false;
    int openWriters = 0;
    bool erasing = false;
    bool closedWhileErasing = false; // the writer went while its erase still ran
    Event writerClosed{true, false};
    // Writing: what fails, and what was done ("disc+", "session+1", "track+", "track-", ...).
    bool beginDiscFails = false;
    bool beginSessionFails = false;
    bool beginTrackFails = false;
    std::optional<DWORD> shortWriteAt;             // the write passing this block count takes one less
    std::optional<DWORD> cancelAfterBlocks;        // the user cancels once this many blocks are written
    std::optional<std::size_t> sessionsAfterWrite; // the disc shows this many sessions after writing
    std::vector<std::string> writeCalls;
    // The disc's contents as an image file, read back by the drive's reader.
    std::string discImage;
    // Written blocks go into discImage at their addresses (otherwise they are dropped).
    bool keepsData = false;
    bool readerRefusesLoad = false;
    int readersOpen = 0;
    std::vector<DWORD> writeModes;
    DWORD blocksWritten = 0;
};

// Puts a disc in: capacity from the kind, state as asked, erasable for rewritable discs.
void InsertDisc(FakeDrive& drive, DiscState state, bool dvd, bool erasable, DWORD usedBlocks = 1000);

class FakeBay {
public:
    FakeBay();
    ~FakeBay();
    FakeBay(const FakeBay&) = delete;
    FakeBay& operator=(const FakeBay&) = delete;

    // Adds a drive "/dev/sr<n>" and answers it; the bay keeps it.
    FakeDrive& AddDrive(const std::string& name);
    // The image-file device stands after the drives unless removed.
    bool imageDevice = true;
    // A libburn pseudo drive ("stdio:<file>"), real, listed last as a drive that writes through
    // libburn and reads its disc's file tree back.
    std::string libburnDrive;
    // Blocks the libburn drive's discs hold at most (0: what its file system has room for), so
    // that a test can fill a disc with a few small files.
    DWORD libburnCapacity = 0;
    // Where the libburn drive's disc is mounted (its drive root); empty: not mounted.
    std::string libburnMountPoint;
    // Write speeds the libburn drive offers where libburn lists none (a pseudo drive has none).
    std::vector<DWORD> libburnSpeeds;
    // The device manager cannot start.
    bool managerFails = false;
    int managersOpened = 0;
    int managersAlive = 0;

    FakeClock& Clock() { return clock_; }
    std::mutex& Lock() { return lock_; }
    // Calls f with the bay locked (what a worker may be changing).
    template <class F> auto With(F f)
    {
        std::lock_guard<std::mutex> hold(lock_);
        return f();
    }

private:
    friend class FakeDeviceManager;
    std::mutex lock_;
    FakeClock clock_;
    std::vector<std::unique_ptr<FakeDrive>> drives_;
    DeviceManagerFactory previous_;
};

} // namespace disc::testing
