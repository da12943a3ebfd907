#include "discs/burner/BurnerWrapper.h"

#include "core/PathUtils.h"
#include "platform/files/Volumes.h"
#include "platform/sync/Sync.h"

#include <algorithm>

using namespace disc;

namespace {

constexpr DWORD kMediumWaitMs = 30000;
constexpr DWORD kEjectWaitMs = 20000;
constexpr int kReleaseAttempts = 5;
constexpr DWORD kReleasePauseMs = 500;

} // namespace

CBurnerWrapper::CBurnerWrapper() = default;

CBurnerWrapper::~CBurnerWrapper()
{
    // An erase still running uses a writer of the manager: it is cancelled and ends before
    // the manager goes.
    Cancel();
    erase_.WaitIdle();
    WaitHandlingSentMessages([this] { return record_.IsIdle(); }, INFINITE);
    DropManager();
}

void CBurnerWrapper::DropManager()
{
    if (manager_ && imageReader_)
        manager_->CloseReader(imageReader_);
    imageReader_ = nullptr;
    destWriter_ = realWriter_ = nullptr;
    mediumReady_ = realMediumReady_ = driveFiltered_ = false;
    manager_.reset();
    cancel_.reset();
}

bool CBurnerWrapper::SetNotifyWindow(HWND window)
{
    notifyWindow_ = window;
    if (!window) {
        LastError = kBurnNoWindow;
        return false;
    }
    return true;
}

// ---- Devices

bool CBurnerWrapper::Initialize()
{
    if (manager_)
        return true;
    manager_ = OpenDeviceManager();
    if (!manager_) {
        LastError = kBurnNoDeviceManager;
        return false;
    }
    cancel_ = std::make_unique<Event>(true, false);
    if (!FindImageReaderDevice()) {
        DropManager();
        LastError = kBurnNoImageDevice;
        return false;
    }
    imageReader_ = manager_->OpenReader(imageReaderDevice_.id, imageReaderDevice_.maxTransferBlocks, cancel_.get());
    if (!imageReader_) {
        DropManager();
        LastError = kBurnNoImageReader;
        return false;
    }
    return true;
}

bool CBurnerWrapper::FindImageReaderDevice()
{
    const DWORD count = manager_->DeviceTot();
    for (DWORD i = 0; i < count; ++i) {
        DeviceInfo info;
        if (manager_->DeviceGet(i, info) && info.canRead && info.deviceClass == kImageFileClass) {
            imageReaderDevice_ = info;
            return true;
        }
    }
    return false;
}

namespace {

void ListDevices(DeviceManager& manager, bool imageDevices, bool skipLocked, CBurnerWrapper::DeviceList& list)
{
    const DWORD count = manager.DeviceTot();
    for (DWORD i = 0; i < count; ++i) {
        DeviceInfo info;
        if (!manager.DeviceGet(i, info) || !info.canWrite)
            continue;
        if ((info.deviceClass == kImageFileClass) != imageDevices)
            continue;
        if (skipLocked && manager.DeviceIsLocked(i))
            continue;
        list.push_back({i, info.name, info.driveRoot});
    }
}

} // namespace

bool CBurnerWrapper::EnumerateDevices(DeviceList& list, bool imageDevices)
{
    if (!manager_ && !Initialize())
        return false;
    list.clear();
    ListDevices(*manager_, imageDevices, false, list);
    if (list.empty()) {
        LastError = kBurnNoDevice;
        return false;
    }
    return true;
}

bool CBurnerWrapper::ListWriters(DeviceList& list)
{
    list.clear();
    if (manager_)
        return false;
    std::unique_ptr<DeviceManager> manager = OpenDeviceManager();
    if (!manager) {
        LastError = kBurnNoDeviceManager;
        return false;
    }
    ListDevices(*manager, false, true, list);
    return true;
}

bool CBurnerWrapper::SelectDevice(DWORD index, bool imageFileMode, bool noDriveFilter)
{
    if (!manager_ || index >= manager_->DeviceTot()) {
        LastError = kBurnBadDeviceIndex;
        return false;
    }
    // Writers of an earlier selection would keep their drives.
    CloseWriters(false);
    const bool found =
        manager_->DeviceGet(index, destDevice_) && (!imageFileMode || manager_->DeviceGet(secondDevice_, realDevice_));
    imageFileMode_ = imageFileMode;
    if (!found) {
        LastError = kBurnWriterNotOpened;
        return false;
    }
    return OpenWriters(noDriveFilter);
}

bool CBurnerWrapper::SetImageFileTarget(const std::string& imagePath, DWORD secondDevice, bool dvd)
{
    secondDevice_ = secondDevice;
    imageIsDvd_ = dvd;
    if (imagePath.empty() || !manager_)
        return false;
    imagePath_ = imagePath;
    const DWORD count = manager_->DeviceTot();
    for (DWORD i = 0; i < count; ++i) {
        DeviceInfo info;
        if (manager_->DeviceGet(i, info) && info.deviceClass == kImageFileClass)
            return SelectDevice(i, true, false);
    }
    return false;
}

bool CBurnerWrapper::OpenWriters(bool noDriveFilter)
{
    transferBlocks_ = std::min(imageReaderDevice_.maxTransferBlocks, destDevice_.maxTransferBlocks);
    bool opened = true;
    if (imageFileMode_) {
        realWriter_ = manager_->OpenWriter(realDevice_.id, transferBlocks_, cancel_.get());
        opened = realWriter_ != nullptr;
        if (opened)
            driveFiltered_ = manager_->FilterDrive(destDevice_.id, true);
    } else if (!noDriveFilter) {
        driveFiltered_ = manager_->FilterDrive(destDevice_.id, true);
    }
    if (opened)
        destWriter_ = manager_->OpenWriter(destDevice_.id, transferBlocks_, cancel_.get());
    if (opened && destWriter_)
        return true;
    CloseWriters(false);
    LastError = kBurnWriterNotOpened;
    return false;
}

void CBurnerWrapper::CloseWriters(bool keepWriters)
{
    if (!keepWriters && manager_) {
        if (realWriter_ && manager_->CloseWriter(realWriter_))
            realWriter_ = nullptr;
        if (destWriter_ && manager_->CloseWriter(destWriter_))
            destWriter_ = nullptr;
        // A closed writer holds no medium: a later selection loads its own.
        if (!destWriter_)
            mediumReady_ = false;
        if (!realWriter_)
            realMediumReady_ = false;
    }
    if (driveFiltered_ && manager_)
        driveFiltered_ = !manager_->FilterDrive(destDevice_.id, false);
}

bool CBurnerWrapper::CloseAllWriters()
{
    CloseWriters(false);
    return true;
}

// ---- The medium

bool CBurnerWrapper::QueryMedium(Writer* writer, Medium& medium)
{
    bool present = false;
    return writer && writer->QueryMedium(medium) && writer->WaitForMedium(0, medium, &present) && present;
}

bool CBurnerWrapper::LoadTray(int* refused)
{
    *refused = 0;
    if (!destWriter_)
        return false;
    if (destWriter_->MediumLoad())
        return true;
    *refused = 1;
    return false;
}

bool CBurnerWrapper::LoadRealMedium()
{
    if (!realMediumReady_) {
        bool present = false;
        if (!realWriter_->WaitForMedium(kMediumWaitMs, realMedium_, &present) || !present) {
            LastError = kBurnNoMedium;
            return false;
        }
        if (!realWriter_->LoadMedium(realMedium_)) {
            LastError = kBurnMediumNotLoaded;
            return false;
        }
        realMediumReady_ = true;
    }
    destMedium_.Clear();
    destMedium_.name = imagePath_;
    destMedium_.kind = imageIsDvd_ ? kKindDvdImage : kKindCdImage;
    destMedium_.capacity = imageIsDvd_ ? kDvdImageSectors : kCdImageSectors;
    return true;
}

bool CBurnerWrapper::LoadMedium()
{
    if (!destWriter_)
        return false;
    if (mediumReady_)
        return true;
    if (imageFileMode_ && (!realWriter_ || !LoadRealMedium()))
        return false;
    bool present = false;
    const bool came = destWriter_->WaitForMedium(kMediumWaitMs, destMedium_, &present) && present;
    if (!came || !destWriter_->LoadMedium(destMedium_)) {
        LastError = came ? kBurnMediumNotLoaded : kBurnNoMedium;
        if (imageFileMode_)
            ReleaseMedium();
        return false;
    }
    mediumReady_ = true;
    mediumIsDvd_ = destMedium_.IsDvd();
    if (ReadToc())
        return true;
    ReleaseMedium();
    return false;
}

bool CBurnerWrapper::ReleaseRealMedium()
{
    Medium medium;
    if (!realWriter_->QueryMedium(medium))
        return false;
    bool present = false;
    realWriter_->WaitForMedium(0, medium, &present);
    if (present && !realWriter_->ReleaseMedium())
        return false;
    realMediumReady_ = false;
    return true;
}

// The drive may be busy finishing: it is asked again, a little later, a few times.
bool CBurnerWrapper::WaitToRelease()
{
    Clock& clock = manager_->GetClock();
    for (int attempt = 0; attempt < kReleaseAttempts; ++attempt) {
        if (attempt > 0)
            clock.Sleep(kReleasePauseMs);
        Medium medium;
        if (!destWriter_->QueryMedium(medium))
            return false;
        bool present = false;
        if (destWriter_->WaitForMedium(0, medium, &present)) {
            if (present && !destWriter_->ReleaseMedium())
                return false;
            mediumReady_ = false;
            return true;
        }
    }
    return false;
}

bool CBurnerWrapper::ReleaseMedium()
{
    // A closed writer (also one whose drive has gone) holds nothing to release.
    if (!destWriter_ || !manager_ || (!mediumReady_ && !realMediumReady_))
        return true;
    if (imageFileMode_ && realWriter_ && realMediumReady_ && !ReleaseRealMedium())
        return false;
    if (mediumReady_ && !WaitToRelease())
        return false;
    if (ejectWhenReleased) {
        destWriter_->MediumUnload();
        Medium medium;
        bool present = false;
        if (destWriter_->WaitForMedium(kEjectWaitMs, medium, &present) && present)
            return false;
    }
    return true;
}

bool CBurnerWrapper::IsBlankMedium(int* out)
{
    Medium medium;
    if (!MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    *out = medium.status == kStatusBlank ? 1 : 0;
    return true;
}

bool CBurnerWrapper::IsErasableMedium(int* out)
{
    Medium medium;
    if (!MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    *out = IsUsableStatus(medium.status) && medium.erasable ? 1 : 0;
    return true;
}

bool CBurnerWrapper::IsDvdMedium(int* out)
{
    Medium medium;
    if (!MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    *out = medium.IsDvd() ? 1 : 0;
    return true;
}

// A closed disc still counts: it may be erased or ejected for another.
bool CBurnerWrapper::IsMediumWritable(int* out)
{
    Medium medium;
    if (!MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    *out = IsUsableStatus(medium.status) ? 1 : 0;
    return true;
}

// ---- Speeds and space

bool CBurnerWrapper::SetWriteSpeed(int speed)
{
    Medium medium;
    if (speed < 0 || !MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    writeSpeed_ = speed;
    return true;
}

bool CBurnerWrapper::GetWriteSpeeds(std::vector<DWORD>& speeds)
{
    if (destDevice_.deviceClass == kImageFileClass && destWriter_) {
        speeds.assign(1, kImageFileSpeed);
        return true;
    }
    if (!MediumPresent())
        return false;
    Medium medium;
    if (!destWriter_->QueryMedium(medium))
        return false;
    bool present = false;
    if (!destWriter_->WaitForMedium(0, medium, &present)) {
        LastError = kBurnSpeedQueryFailed;
        return false;
    }
    if (!present)
        return false;
    speeds.clear();
    std::vector<DWORD> answer;
    destWriter_->SpeedList(answer);
    speeds = answer;
    return !speeds.empty();
}

int CBurnerWrapper::GetWriteSpeedRange(int first, int second)
{
    if (!destWriter_ || !manager_)
        return 0;
    return manager_->WriteSpeedRange(destDevice_.id, first, second, mediumIsDvd_ ? SpeedType::Dvd : SpeedType::Cd);
}

bool CBurnerWrapper::ReadToc()
{
    freeBlocks_ = 0;
    if (!destWriter_ || !destWriter_->ReadToc(toc_)) {
        LastError = kBurnTocUnreadable;
        return false;
    }
    toc_.TOCSize(&freeBlocks_);
    return true;
}

bool CBurnerWrapper::GetDiscSpace(DWORD* free, DWORD* used)
{
    if (!ReadToc())
        return false;
    *used = toc_.TOCSize(free);
    if (*free == 0) {
        LastError = kBurnNoFreeBlock;
        return false;
    }
    return true;
}

bool CBurnerWrapper::GetFreeBlocks(DWORD* blocks)
{
    if (!MediumPresent())
        return false;
    *blocks = freeBlocks_;
    return true;
}

// ---- Erasing

// The checks before an erase; *blank tells a disc that has nothing to erase at all.
bool CBurnerWrapper::EraseChecks(bool* blank)
{
    Medium medium;
    *blank = false;
    if (!MediumPresent() || !QueryMedium(destWriter_, medium))
        return false;
    if (medium.status == kStatusBlank) {
        *blank = true;
        return true;
    }
    if (!IsUsableStatus(medium.status) || !medium.erasable) {
        LastError = kBurnNotErasable;
        return false;
    }
    if (medium.lastErasableAddress == kNothingErasable) {
        LastError = kBurnNothingErasable;
        return false;
    }
    return true;
}

bool CBurnerWrapper::StartErase()
{
    bool blank = false;
    if (!EraseChecks(&blank))
        return false;
    if (!notifyWindow_) {
        LastError = kBurnNoWindow;
        return false;
    }
    if (blank)
        return PostMessage(notifyWindow_, kEraseResultMessage, 1, 0);
    if (erase_.Start(notifyWindow_, kEraseResultMessage, destWriter_, 1))
        return true;
    LastError = kBurnNotErasable;
    return false;
}

bool CBurnerWrapper::Erase(int mode)
{
    bool blank = false;
    if (!EraseChecks(&blank))
        return false;
    if (blank)
        return true;
    const std::string device = destWriter_->Info().id;
    manager_->FilterDrive(device, true);
    const bool erased = destWriter_->Erase(mode != 0);
    manager_->FilterDrive(device, false);
    if (erased) {
        toc_.Clear();
        ReadToc();
    }
    return erased;
}

void CBurnerWrapper::Cancel()
{
    if (cancel_)
        cancel_->Set();
}

// ---- Packet writing

std::vector<OpticalVolume> CBurnerWrapper::ListOpticalVolumes(const std::string& sysRoot)
{
    std::vector<OpticalVolume> volumes;
    std::vector<files::MountEntry> mounts;
    files::ReadMountTable(&mounts);
    for (const files::MountEntry& mount : mounts) {
        bool removable = false, optical = false;
        files::ReadBlockDeviceFlags(sysRoot, mount.major, mount.minor, &removable, &optical);
        if (!optical)
            continue;
        files::VolumeInfo info;
        files::GetVolumeInfo(mount.mountPoint, &info);
        volumes.push_back({mount.mountPoint, info.serial});
    }
    return volumes;
}

bool CBurnerWrapper::NoWritableOpticalDiscAmong(const std::vector<OpticalVolume>& volumes)
{
    for (const OpticalVolume& volume : volumes)
        if (volume.serial != 0 && IsFolderWritable(volume.root.c_str()))
            return false;
    return true;
}

bool CBurnerWrapper::NoWritableOpticalDisc()
{
    return NoWritableOpticalDiscAmong(ListOpticalVolumes("/sys"));
}
