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
#include "discs/burner/BurnerRecord.h"
#include "discs/burner/DiscNode.h"
#include "platform/disc/Disc.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

class Event;

// The erase worker's result: wParam non-zero = erased (1 for a disc that was blank already).
constexpr UINT kEraseResultMessage = 1175;
// The record worker's reports while an image file is made from a tree (StartRecording mode 1)
// and while an image file is burnt (mode 0): progress (percentage, milliseconds left), then
// completion (1 = success, lParam 1 on the final report).
constexpr UINT kImageProgressMessage = 1176;
constexpr UINT kImageDoneMessage = 1177;
constexpr UINT kBurnProgressMessage = 1178;
constexpr UINT kBurnDoneMessage = 1179;

// RecordSessions reports its position out of 100 (with a label at some steps); 0 stops it.
using RecordCallback = int (*)(void* user, int position, int range, const char* label);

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
    kBurnImageNotLoaded = 11,
    kBurnTocUnreadable = 12,
    kBurnImageTocUnreadable = 13,
    kBurnImageFileNotLoaded = 14,
    kBurnImageFileTocUnreadable = 15,
    kBurnImageFileTooLarge = 16,
    kBurnNotErasable = 17,
    kBurnNothingErasable = 18,
    kBurnNoFreeBlock = 20,
    kBurnSpeedQueryFailed = 22,
    kBurnImageTooLarge = 21,
    kBurnPathInImage = 27,
    kBurnNoRoomInImage = 28,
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
    // A recordable medium the writer can use (blank, appendable or closed).
    bool IsMediumWritable(int* out);
    // A speed code of 0 leaves the speed to the drive (for one that lists none); a negative
    // code is refused.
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

    // Data sessions: a file tree, made into an image and written (disc paths use "\").
    bool CreateFileSystem();
    bool ResetFileSystem();
    bool AddFileToImage(const std::string& source, std::string& discPath, DWORD reserveBlocks);
    bool FileExistsInImage(std::string discPath, int* out);
    bool GetImageSize(DWORD* blocks);
    bool GetVolumeName(std::string& name);
    bool HasOpenEmptySession(int* out);
    bool CanAppendSession();
    bool ImportPreviousSession();
    bool FolderExistsInPreviousSession(const std::string& prefix, int* out);
    bool PrepareSessionImage(const std::string& volumeName, bool dropFollowingSession);
    // Writes the sessions to be written at once; false when stopped at the start, when nothing
    // is to be written, when a step failed or when the disc shows more sessions than planned.
    bool RecordSessions(RecordCallback callback, void* user);
    bool LoadImageFile(const std::string& imagePath);
    // mode 0: the image file to the disc; 1: the tree of `entries` to the image file.
    bool StartRecording(int mode, int* tooLarge, DWORD sizeLimit, const DiscNodeList& entries,
                        const std::string& volumeLabel);
    void FreeImageFileSystem();
    // Reads the data session that the last StartRecording wrote back from the destination
    // writer's disc: (*same)[i] says whether files[i] is there with exactly the bytes of its
    // local file. The writer is let go for the reading and opened again after, its medium not
    // loaded. False when the disc could not be read (every answer false).
    bool VerifyWrittenFiles(const std::vector<disc::FileCheck>& files, std::vector<bool>* same);
    // Waits until the record worker has ended.
    void WaitRecordIdle() { record_.WaitIdle(); }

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
    disc::CCdpFileSysNode* MakeFolders(const std::string& folder);
    bool LoadImageData(disc::Toc& image);
    bool BuildTreeSession(const DiscNodeList& entries, const std::string& label, DWORD sizeLimit, int* tooLarge);
    bool WriteSession(std::size_t index, RecordCallback callback, void* user);
    bool WriteFirstTrack(const disc::Session& session, RecordCallback callback, void* user);
    bool CopyFromSource(const disc::Track& track, RecordCallback callback, void* user);
    int CopyTrack(const disc::Track& track, RecordCallback callback, void* user);
    void ShowMessage(UINT id, const char* suffix = nullptr);
    bool ReadPreviousSession(std::size_t index, disc::CCdpFileSysNode* parent, std::string* volume, DWORD waitMs,
                             UINT reopenMessage);
    bool ReopenWriter(DWORD waitMs, UINT reopenMessage);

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
    // The blocks of the data session the last StartRecording wrote.
    DWORD writtenStart_ = 0;
    DWORD writtenEnd_ = 0;
    CBurnerErase erase_;
    std::unique_ptr<disc::CCdpFileSysNode> root_;
    disc::CCdpFileSysNode* currentFolder_ = nullptr;
    std::unique_ptr<disc::CCdpDBFSysInterface> fileSys_;
    std::shared_ptr<disc::CCdpImageData> imageData_ = std::make_shared<disc::CCdpImageData>();
    CBurnerRecord record_;
};
