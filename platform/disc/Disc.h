#pragma once
// Optical drives and disc images: the devices a writer can reach, the medium in one, its table
// of contents and its write speeds, and erasing. Real drives are libburn drives (/dev/sr*);
// beside them stands one image-file device (class kImageFileClass) that writes an ISO image
// file through a libburn "stdio:" pseudo drive, the file being named by the medium loaded in it;
// a file holding a multisession image (sessions from block 32, a head at block 0) takes a
// further session, as overwritable media do.
//
// A drive is identified by its libburn address ("/dev/sr0"); its "drive root" is the mount
// point of the disc in it when one is mounted, else the device node, mapped once when the
// drives are listed.
//
// Threads: a device manager and the writers it opened are used by one thread at a time; a
// worker may use a writer while the thread that opened it waits. Waits poll the cancel event
// handed to the writer and go through the manager's clock, which tests replace.

#include "platform/base/Types.h"
#include "platform/disc/FileSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Event;

namespace disc {

constexpr DWORD kImageFileClass = 0x10001;
constexpr DWORD kDriveClass = 0x5;
// Medium kind flags: a DVD, and what an image file imitates.
constexpr DWORD kKindDvd = 0x200000;
constexpr DWORD kKindCdImage = 0x980000;
constexpr DWORD kKindDvdImage = 0x3A0010;
constexpr DWORD kCdImageSectors = 360000;
constexpr DWORD kDvdImageSectors = 2304000;
constexpr DWORD kNothingErasable = 0xFFFFFFFF;
// A speed code counts 150 KiB/s of user data; the image-file device takes only this one.
constexpr int kImageFileSpeed = 80;

// Medium status: 0 blank; 1 (or -1, -2) usable with data on it; kStatusUnusable otherwise.
constexpr LONG kStatusBlank = 0;
constexpr LONG kStatusAppendable = 1;
constexpr LONG kStatusClosed = -1;
constexpr LONG kStatusUnusable = -3;
bool IsUsableStatus(LONG status);

// Whether discs can be written here: libburn starts.
bool WritingAvailable();

// Session types of a table of contents.
constexpr int kSessionClosed = 1;
constexpr int kSessionOpen = 4;

struct DeviceInfo {
    std::string id;        // the libburn address; "stdio:" for the image-file device
    std::string name;      // vendor and product, as libburn and xorriso name the drive
    std::string driveRoot; // the mount point of its disc, else the device node
    DWORD deviceClass = 0;
    bool canRead = false;
    bool canWrite = false;
    DWORD maxTransferBlocks = 0;
    DWORD capabilities = 0;
};

struct Medium {
    LONG status = kStatusUnusable;
    bool erasable = false;
    DWORD kind = 0;
    DWORD capacity = 0; // sectors of 2048 bytes
    std::string name;   // the image path on the image-file device
    DWORD lastErasableAddress = kNothingErasable;
    // A session image to be made from a tree (the image reader loads it as a medium).
    std::shared_ptr<const CCdpImageData> data;
    void Clear() { *this = Medium(); }
    bool IsDvd() const { return IsUsableStatus(status) && (kind & kKindDvd) != 0; }
};

struct Track {
    DWORD start = 0;
    DWORD length = 0;
    int mode = 1;
    bool toWrite = false;
    // Blocks of each index of the track; index 1 holds the data.
    std::vector<DWORD> indexes;
    // Where a track to be written comes from: an image file (its name) or a session image.
    Medium source;
};

struct Session {
    int type = kSessionOpen;
    DWORD address = 0;
    std::vector<Track> tracks;
    bool NeedProcessing() const;
};

struct Toc {
    std::vector<Session> sessions;
    DWORD usedBlocks = 0;
    DWORD freeBlocks = 0;
    // Blocks the written sessions take; the blocks still free go to *free when asked.
    DWORD TOCSize(DWORD* free) const;
    DWORD SessionAddress(std::size_t index) const;
    void Clear() { *this = Toc(); }
};

enum class SpeedType { Cd, Dvd };

// Milliseconds since some start, and pauses; the system's steady clock unless a test gives
// its own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() = 0;
    virtual void Sleep(DWORD ms) = 0;
};
Clock& SystemClock();

// A writer on one device. Medium queries answer false only when the device cannot be asked;
// an empty drive is an answer.
class Writer {
public:
    virtual ~Writer() = default;
    virtual const DeviceInfo& Info() const = 0;
    virtual bool QueryMedium(Medium& medium) = 0;
    // Waits up to ms for a medium; *present says whether one is in.
    virtual bool WaitForMedium(DWORD ms, Medium& medium, bool* present) = 0;
    // Makes the medium ready for use; the image-file device takes its path, kind and
    // capacity from medium.
    virtual bool LoadMedium(Medium& medium) = 0;
    virtual bool ReleaseMedium() = 0;
    virtual bool Erase(bool quick) = 0;
    virtual bool ReadToc(Toc& toc) = 0;
    // Write speed codes of the loaded medium, fastest first.
    virtual bool SpeedList(std::vector<DWORD>& speeds) = 0;
    // Tray in and out.
    virtual bool MediumLoad() = 0;
    virtual bool MediumUnload() = 0;

    // Writing, begun and ended in order: the disc, each session of it to be written, each
    // track; blocks go to the begun track, which starts at its start block. WriteBlocks answers
    // how many blocks it took; fewer than given is a failure. A begin that failed is not ended.
    virtual bool BeginDisc(const Toc& toc, DWORD writeMode) = 0;
    virtual bool EndDisc() = 0;
    virtual bool BeginSession(std::size_t index) = 0;
    virtual bool EndSession(std::size_t index) = 0;
    virtual bool BeginTrack(const Track& track) = 0;
    virtual bool EndTrack() = 0;
    virtual DWORD WriteBlocks(const void* data, DWORD blocks) = 0;
};

// A reader on one device. The image-file device reads image files back and makes session
// images: the medium it loads names an image file or carries a tree.
class Reader {
public:
    virtual ~Reader() = default;
    virtual const DeviceInfo& Info() const = 0;
    virtual bool LoadMedium(const Medium& medium) = 0;
    // The loaded medium as one session with one track at its start block.
    virtual bool ReadToc(Toc& toc) = 0;
    // Lets go of the medium (failed: after a failure).
    virtual bool Unload(bool failed) = 0;
    virtual bool BeginRead(const Track& track) = 0;
    virtual bool EndRead() = 0;
    // Reads up to `blocks` blocks of the begun track; answers how many came.
    virtual DWORD Read(void* buffer, DWORD blocks) = 0;
    // Adds the file tree of the loaded disc's session at [start, end) under parent
    // (ImportSession of FileSystem.h).
    virtual bool ImportSession(DWORD start, DWORD end, CCdpFileSysNode* parent, std::string* volumeName) = 0;
    // Compares files of the loaded disc's session at [start, end) with the local files they were
    // made from (CompareSessionFiles of FileSystem.h).
    virtual bool CompareFiles(DWORD start, DWORD end, const std::vector<FileCheck>& files, std::vector<bool>* same) = 0;
};

class DeviceManager {
public:
    virtual ~DeviceManager() = default;
    virtual DWORD DeviceTot() = 0;
    virtual bool DeviceGet(DWORD index, DeviceInfo& info) = 0;
    // Whether another process holds the drive.
    virtual bool DeviceIsLocked(DWORD index) = 0;
    // Takes (on) or gives back (off) the drive, keeping the desktop's automounter away.
    virtual bool FilterDrive(const std::string& id, bool on) = 0;
    // Null when the device cannot be opened (held by another process, gone); never waits
    // for another holder.
    virtual Writer* OpenWriter(const std::string& id, DWORD transferBlocks, Event* cancel) = 0;
    virtual bool CloseWriter(Writer* writer) = 0;
    virtual Reader* OpenReader(const std::string& id, DWORD transferBlocks, Event* cancel) = 0;
    virtual bool CloseReader(Reader* reader) = 0;
    // The fastest (first selector non-zero) or slowest write speed code of the loaded medium
    // of an open device, of the given kind; 0 when unknown.
    virtual int WriteSpeedRange(const std::string& id, int first, int second, SpeedType type) = 0;
    virtual Clock& GetClock() = 0;
};

// The device manager over libburn; null when libburn cannot start. Tests replace it.
std::unique_ptr<DeviceManager> OpenDeviceManager();
using DeviceManagerFactory = std::function<std::unique_ptr<DeviceManager>()>;
// Answers the factory it replaces; an empty one gives back the libburn manager.
DeviceManagerFactory SetDeviceManagerFactory(DeviceManagerFactory factory);

// A writer on the libburn drive at `address` ("/dev/sr0", or a "stdio:" pseudo drive on a file,
// which libburn takes for overwritable media); null when it cannot be taken.
std::unique_ptr<Writer> OpenDriveWriter(const std::string& address, Clock& clock, Event* cancel);
// A reader on the same, which reads a disc back only for its file tree.
std::unique_ptr<Reader> OpenDriveReader(const std::string& address);

// The image-file device and its writer, reader, for managers that list other drives.
DeviceInfo ImageFileDevice();
std::unique_ptr<Writer> OpenImageFileWriter(Clock& clock, Event* cancel);
std::unique_ptr<Reader> OpenImageFileReader();

// A libburn speed (1000 bytes/s) as a speed code: CD speeds count 2352-byte raw sectors.
DWORD SpeedCodeFromRate(int kiloBytesPerSecond, bool dvd);

} // namespace disc
