// The libburn device manager: the optical drives libburn finds, each mapped once to the mount
// point of its disc (or its device node), and the image-file device after them.

#include "platform/disc/Disc.h"
#include "platform/disc/Libburn.h"
#include "platform/files/Volumes.h"
#include "platform/sync/Sync.h"

#include <libburn/libburn.h>

using namespace burn;

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace disc {

namespace {

// libburn moves 64 KiB per write command.
constexpr DWORD kDriveTransferBlocks = 32;

std::string Trimmed(const char* text, std::size_t size)
{
    std::string out(text, strnlen(text, size));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string DriveRootOf(const std::string& node, const std::vector<files::MountEntry>& mounts)
{
    for (const files::MountEntry& mount : mounts)
        if (mount.source == node)
            return mount.mountPoint;
    return node;
}

DeviceInfo DriveInfo(burn_drive_info& item, const std::vector<files::MountEntry>& mounts)
{
    DeviceInfo info;
    char address[BURN_DRIVE_ADR_LEN] = {};
    burn_drive_d_get_adr(item.drive, address);
    info.id = address;
    const std::string vendor = Trimmed(item.vendor, sizeof item.vendor);
    const std::string product = Trimmed(item.product, sizeof item.product);
    info.name = vendor.empty() ? product : vendor + " " + product;
    info.driveRoot = DriveRootOf(info.id, mounts);
    info.deviceClass = kDriveClass;
    info.canRead = true;
    info.canWrite = item.write_cdr || item.write_cdrw || item.write_dvdr || item.write_dvdram;
    info.maxTransferBlocks = kDriveTransferBlocks;
    return info;
}

// Lists the drives and lets go of them at once: holding drives one does not use keeps other
// programs from them.
std::vector<DeviceInfo> ScanDrives()
{
    std::vector<DeviceInfo> drives;
    burn_drive_info* infos = nullptr;
    unsigned count = 0;
    int done = 0;
    while ((done = burn_drive_scan(&infos, &count)) == 0) {
    }
    if (done < 0 || !infos)
        return drives;
    std::vector<files::MountEntry> mounts;
    files::ReadMountTable(&mounts);
    for (unsigned i = 0; i < count; ++i) {
        drives.push_back(DriveInfo(infos[i], mounts));
        burn_drive_info_forget(&infos[i], 0);
    }
    burn_drive_info_free(infos);
    return drives;
}

// Another process holds the drive when an exclusive open is refused while this process holds
// no grab and no file system of it is mounted (a mounted disc refuses too).
bool HeldByAnother(const DeviceInfo& info)
{
    if (info.deviceClass == kImageFileClass || burnlib::HeldHere(info.id) || info.driveRoot != info.id)
        return false;
    const int fd = ::open(info.id.c_str(), O_RDONLY | O_NONBLOCK | O_EXCL | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EBUSY;
}

class DriveWriter : public Writer {
public:
    DriveWriter(DeviceInfo info, std::shared_ptr<burnlib::Grab> grab, Event* cancel, Clock& clock)
        : info_(std::move(info)), grab_(std::move(grab)), cancel_(cancel), clock_(clock)
    {
    }

    const DeviceInfo& Info() const override { return info_; }

    bool QueryMedium(Medium& medium) override
    {
        if (!grab_) {
            medium.status = kStatusUnusable;
            return true;
        }
        burn_drive_re_assess(grab_->drive(), 0);
        burnlib::ReadMedium(grab_->drive(), medium);
        return true;
    }

    bool WaitForMedium(DWORD ms, Medium& medium, bool* present) override
    {
        *present = false;
        // An ejected medium cannot come back until the tray is loaded again.
        if (!grab_)
            return QueryMedium(medium);
        const std::uint64_t end = clock_.NowMs() + ms;
        for (;;) {
            burn_drive_re_assess(grab_->drive(), 0);
            *present = burnlib::MediumPresent(grab_->drive());
            const std::uint64_t now = clock_.NowMs();
            if (*present || now >= end || (cancel_ && cancel_->IsSignalled()))
                break;
            clock_.Sleep(static_cast<DWORD>(std::min<std::uint64_t>(250, end - now)));
        }
        burnlib::ReadMedium(grab_->drive(), medium);
        return true;
    }

    bool LoadMedium(Medium& medium) override
    {
        if (!grab_ || !burnlib::MediumPresent(grab_->drive()))
            return false;
        burnlib::ReadMedium(grab_->drive(), medium);
        return IsUsableStatus(medium.status);
    }

    bool ReleaseMedium() override { return true; }

    bool Erase(bool quick) override { return grab_ && burnlib::EraseDrive(grab_->drive(), quick, cancel_, clock_); }

    bool ReadToc(Toc& toc) override { return grab_ && burnlib::ReadToc(grab_->drive(), toc); }

    bool SpeedList(std::vector<DWORD>& speeds) override { return grab_ && burnlib::ReadSpeeds(grab_->drive(), speeds); }

    bool MediumLoad() override
    {
        if (!grab_)
            grab_ = burnlib::Grab::Take(info_.id, true);
        return grab_ != nullptr;
    }

    // The drive ejects as its last holder lets go (a filter may hold it a moment longer).
    bool MediumUnload() override
    {
        if (grab_) {
            grab_->EjectOnRelease();
            grab_.reset();
        }
        return true;
    }

    burn_drive* Drive() const { return grab_ ? grab_->drive() : nullptr; }

    // Writing to real drives is not offered yet: every begin refuses.
    bool BeginDisc(const Toc&, DWORD) override { return false; }
    bool EndDisc() override { return false; }
    bool BeginSession(std::size_t) override { return false; }
    bool EndSession(std::size_t) override { return false; }
    bool BeginTrack(const Track&) override { return false; }
    bool EndTrack() override { return false; }
    DWORD WriteBlocks(const void*, DWORD) override { return 0; }

private:
    DeviceInfo info_;
    std::shared_ptr<burnlib::Grab> grab_;
    Event* cancel_;
    Clock& clock_;
};

class DriveReader : public Reader {
public:
    DriveReader(DeviceInfo info, std::shared_ptr<burnlib::Grab> grab) : info_(std::move(info)), grab_(std::move(grab))
    {
    }
    const DeviceInfo& Info() const override { return info_; }
    // A disc is read back only for its file tree; the grab is let go first, since the tree is read
    // through the device node.
    bool LoadMedium(const Medium&) override
    {
        grab_.reset();
        return true;
    }
    bool ImportSession(DWORD start, DWORD end, CCdpFileSysNode* parent, std::string* volumeName) override
    {
        return disc::ImportSession(info_.id, start, end, parent, volumeName);
    }
    bool ReadToc(Toc&) override { return false; }
    bool Unload(bool) override { return true; }
    bool BeginRead(const Track&) override { return false; }
    bool EndRead() override { return false; }
    DWORD Read(void*, DWORD) override { return 0; }

private:
    DeviceInfo info_;
    std::shared_ptr<burnlib::Grab> grab_;
};

class LibburnDeviceManager : public DeviceManager {
public:
    explicit LibburnDeviceManager(std::shared_ptr<burnlib::Library> library) : library_(std::move(library))
    {
        devices_ = ScanDrives();
        devices_.push_back(ImageFileDevice());
    }

    DWORD DeviceTot() override { return static_cast<DWORD>(devices_.size()); }

    bool DeviceGet(DWORD index, DeviceInfo& info) override
    {
        if (index >= devices_.size())
            return false;
        info = devices_[index];
        return true;
    }

    bool DeviceIsLocked(DWORD index) override { return index < devices_.size() && HeldByAnother(devices_[index]); }

    bool FilterDrive(const std::string& id, bool on) override
    {
        if (!on) {
            filters_.erase(id);
            return true;
        }
        if (const DeviceInfo* info = Find(id); info && info->deviceClass == kImageFileClass)
            return true;
        std::shared_ptr<burnlib::Grab> grab = burnlib::Grab::Take(id, false);
        if (!grab)
            return false;
        filters_[id] = std::move(grab);
        return true;
    }

    Writer* OpenWriter(const std::string& id, DWORD, Event* cancel) override
    {
        const DeviceInfo* info = Find(id);
        if (!info)
            return nullptr;
        std::unique_ptr<Writer> writer;
        if (info->deviceClass == kImageFileClass) {
            writer = OpenImageFileWriter(GetClock(), cancel);
        } else if (std::shared_ptr<burnlib::Grab> grab = burnlib::Grab::Take(id, true)) {
            writer = std::make_unique<DriveWriter>(*info, std::move(grab), cancel, GetClock());
        }
        if (!writer)
            return nullptr;
        writers_.push_back(std::move(writer));
        return writers_.back().get();
    }

    bool CloseWriter(Writer* writer) override { return Forget(writers_, writer); }

    Reader* OpenReader(const std::string& id, DWORD, Event*) override
    {
        const DeviceInfo* info = Find(id);
        if (!info)
            return nullptr;
        std::unique_ptr<Reader> reader;
        if (info->deviceClass == kImageFileClass)
            reader = OpenImageFileReader();
        else if (std::shared_ptr<burnlib::Grab> grab = burnlib::Grab::Take(id, true))
            reader = std::make_unique<DriveReader>(*info, std::move(grab));
        if (!reader)
            return nullptr;
        readers_.push_back(std::move(reader));
        return readers_.back().get();
    }

    bool CloseReader(Reader* reader) override { return Forget(readers_, reader); }

    int WriteSpeedRange(const std::string& id, int first, int, SpeedType type) override
    {
        for (const std::unique_ptr<Writer>& writer : writers_) {
            auto* drive = dynamic_cast<DriveWriter*>(writer.get());
            if (!drive || writer->Info().id != id || !drive->Drive())
                continue;
            const int rate =
                first ? burn_drive_get_write_speed(drive->Drive()) : burn_drive_get_min_write_speed(drive->Drive());
            return static_cast<int>(SpeedCodeFromRate(rate, type == SpeedType::Dvd));
        }
        return 0;
    }

    Clock& GetClock() override { return SystemClock(); }

private:
    const DeviceInfo* Find(const std::string& id) const
    {
        auto found = std::find_if(devices_.begin(), devices_.end(), [&](const DeviceInfo& d) { return d.id == id; });
        return found == devices_.end() ? nullptr : &*found;
    }

    template <class T> static bool Forget(std::vector<std::unique_ptr<T>>& list, T* item)
    {
        auto found =
            std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& p) { return p.get() == item; });
        if (found == list.end())
            return false;
        list.erase(found);
        return true;
    }

    std::shared_ptr<burnlib::Library> library_;
    std::vector<DeviceInfo> devices_;
    std::map<std::string, std::shared_ptr<burnlib::Grab>> filters_;
    std::vector<std::unique_ptr<Writer>> writers_;
    std::vector<std::unique_ptr<Reader>> readers_;
};

} // namespace

std::unique_ptr<DeviceManager> OpenLibburnDeviceManager()
{
    std::shared_ptr<burnlib::Library> library = burnlib::Library::Acquire();
    if (!library)
        return nullptr;
    return std::make_unique<LibburnDeviceManager>(std::move(library));
}

} // namespace disc
