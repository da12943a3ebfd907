#pragma once
// CBurnerWrapper: the program's only door to optical drives, for the disc wizard and the
// catalogue backup. It lists the writers, selects one, waits for and inspects its medium,
// offers write speeds and erases; failures leave a code in LastError (kBurn... below).
// The image-file device writes an ISO image file sized for the disc of a chosen real drive.
//
// Threads: every operation belongs to one user-interface thread. While the erase worker runs,
// that thread calls only Cancel and waits for the worker's message (kEraseResultMessage)
// before touching the wrapper again.

#include "discs/burner/BurnerErase.h"
#include "platform/disc/Disc.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

class Event;

// The erase worker's result: wParam non-zero = erased (1 for a disc that was blank already).
constexpr UINT kEraseResultMessage = 1175;

// LastError codes.
enum : int {
    kBurnNoWindow = 1,
    kBurnNoDeviceManager = 2,
    kBurnNoCancelEvent = 3,
    kBurnNoDevice = 4,
    kBurnBadDeviceIndex = 5,
    kBurnWriterNotOpened = 6,
    kBurnNoMedium = 7,
    kBurnMediumNotLoaded = 8,
    kBurnNoImageDevice = 9,
    kBurnNoImageReader = 10,
    kBurnTocUnreadable = 12,
    kBurnNotErasable = 17,
    kBurnNothingErasable = 18,
    kBurnNoFreeBlock = 20,
    kBurnSpeedQueryFailed = 22,
};

// What the mount table says of one mounted optical disc.
struct OpticalVolume {
    std::string root;
    DWORD serial = 0;
};

class CBurnerWrapper {
public:
    // One entry of a device list.
    struct CDstDeviceInfo {
        DWORD deviceIndex = 0; // for SelectDevice
        std::string name;
        std::string driveRoot; // the mount point of its disc, else its device node
    };
    using DeviceList = std::vector<CDstDeviceInfo>;

    CBurnerWrapper();
    virtual ~CBurnerWrapper();
    CBurnerWrapper(const CBurnerWrapper&) = delete;
    CBurnerWrapper& operator=(const CBurnerWrapper&) = delete;

    bool SetNotifyWindow(HWND window);
    bool Initialize();
    bool EnumerateDevices(DeviceList& list, bool imageDevices);
    bool ListWriters(DeviceList& list);
    bool SelectDevice(DWORD index, bool imageFileMode, bool noDriveFilter);
    bool SetImageFileTarget(const std::string& imagePath, DWORD secondDevice, bool dvd);
    void CloseWriters(bool keepWriters);
    bool CloseAllWriters();
    bool LoadTray(int* refused);
    bool LoadMedium();
    bool ReleaseMedium();
    bool IsBlankMedium(int* out);
    bool IsErasableMedium(int* out);
    bool IsDvdMedium(int* out);
    // A speed code of 0 is refused: the time estimates divide by it.
    bool SetWriteSpeed(int speed);
    int WriteSpeed() const { return writeSpeed_; }
    bool GetWriteSpeeds(std::vector<DWORD>& speeds);
    int GetWriteSpeedRange(int first, int second);
    bool ReadToc();
    bool GetDiscSpace(DWORD* free, DWORD* used);
    bool GetFreeBlocks(DWORD* blocks);
    bool StartErase();
    bool Erase(int mode);
    void Cancel();
    static bool NoWritableOpticalDisc();

    // The optical discs mounted now, from the mount table and sysfs below sysRoot.
    static std::vector<OpticalVolume> ListOpticalVolumes(const std::string& sysRoot);
    // False when one of the discs has a serial and its root takes a new file.
    static bool NoWritableOpticalDiscAmong(const std::vector<OpticalVolume>& volumes);

    int LastError = 0;
    // ReleaseMedium ejects the destination writer's medium.
    int ejectWhenReleased = 0;

private:
    bool FindImageReaderDevice();
    void DropManager();
    bool OpenWriters(bool noDriveFilter);
    bool QueryMedium(disc::Writer* writer, disc::Medium& medium);
    bool MediumPresent() const { return destWriter_ && mediumReady_; }
    bool LoadRealMedium();
    bool ReleaseRealMedium();
    bool WaitToRelease();
    bool EraseChecks(bool* blank);

    DWORD secondDevice_ = 0;
    bool imageFileMode_ = false;
    bool imageIsDvd_ = false;
    std::string imagePath_;
    std::unique_ptr<disc::DeviceManager> manager_;
    disc::DeviceInfo imageReaderDevice_;
    disc::DeviceInfo destDevice_;
    disc::DeviceInfo realDevice_;
    DWORD transferBlocks_ = 0;
    int writeSpeed_ = disc::kImageFileSpeed;
    bool mediumIsDvd_ = false;
    disc::Reader* imageReader_ = nullptr;
    disc::Writer* destWriter_ = nullptr;
    disc::Writer* realWriter_ = nullptr;
    std::unique_ptr<Event> cancel_;
    bool driveFiltered_ = false;
    disc::Medium destMedium_;
    disc::Medium realMedium_;
    disc::Toc toc_;
    HWND notifyWindow_ = nullptr;
    bool mediumReady_ = false;
    bool realMediumReady_ = false;
    DWORD freeBlocks_ = 0;
    CBurnerErase erase_;
};
