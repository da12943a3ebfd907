// The libburn device manager: the optical drives libburn finds, each mapped once to the mount
// point of its disc (or its device node), and the image-file device after them.

#include "platform/disc/Disc.h"
#include "platform/disc/Libburn.h"
#include "platform/disc/SessionChain.h"
#include "platform/files/Volumes.h"
#include "platform/sync/Sync.h"

#include <libburn/libburn.h>

// Declarations, not the whole namespace: a source beside this one may see libisofs' own
// burn_source, which the namespace's would make ambiguous.
using burn::burn_disc;
using burn::burn_disc_add_session;
using burn::burn_disc_create;
using burn::burn_disc_free;
using burn::burn_disc_free_multi_caps;
using burn::burn_disc_get_multi_caps;
using burn::burn_disc_track_lba_nwa;
using burn::burn_disc_write;
using burn::burn_drive_cancel;
using burn::burn_drive_d_get_adr;
using burn::burn_drive_get_min_write_speed;
using burn::burn_drive_get_status;
using burn::burn_drive_get_write_speed;
using burn::BURN_DRIVE_IDLE;
using burn::burn_drive_info;
using burn::burn_drive_info_forget;
using burn::burn_drive_info_free;
using burn::burn_drive_re_assess;
using burn::burn_drive_scan;
using burn::burn_drive_set_speed;
using burn::burn_drive_wrote_well;
using burn::burn_fd_source_new;
using burn::burn_multi_caps;
using burn::burn_precheck_write;
using burn::burn_session;
using burn::burn_session_add_track;
using burn::burn_session_create;
using burn::burn_session_free;
using burn::burn_source_free;
using burn::BURN_SOURCE_OK;
using burn::burn_track;
using burn::burn_track_create;
using burn::burn_track_define_data;
using burn::burn_track_free;
using burn::burn_track_set_source;
using burn::BURN_WRITE_NONE;
using burn::burn_write_opts;
using burn::burn_write_opts_auto_write_type;
using burn::burn_write_opts_free;
using burn::burn_write_opts_new;
using burn::burn_write_opts_set_multi;
using burn::burn_write_opts_set_perform_opc;
using burn::burn_write_opts_set_start_byte;
using burn::burn_write_opts_set_underrun_proof;

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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

    bool Erase(bool quick) override
    {
        if (!grab_)
            return false;
        return burnlib::Overwritable(grab_->drive()) ? EraseOverwritable()
                                                     : burnlib::EraseDrive(grab_->drive(), quick, cancel_, clock_);
    }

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

    // Each track is one libburn write of its own, fed through a socket pair: libburn reads the
    // blocks that WriteBlocks sends, on its own thread; a disc with sessions stays open for a
    // further one.
    bool BeginDisc(const Toc&, DWORD writeMode) override
    {
        speedCode_ = writeMode & 0xFF;
        discBegun_ = grab_ != nullptr;
        return discBegun_;
    }
    bool EndDisc() override
    {
        const bool begun = discBegun_;
        discBegun_ = false;
        return begun && !write_;
    }
    bool BeginSession(std::size_t) override { return discBegun_; }
    bool EndSession(std::size_t) override { return discBegun_ && !write_; }
    bool BeginTrack(const Track& track) override;
    bool EndTrack() override;
    DWORD WriteBlocks(const void* data, DWORD blocks) override;

    ~DriveWriter() override
    {
        if (write_)
            EndTrack();
    }

private:
    struct TrackWrite;
    bool Cancelled() const { return cancel_ && cancel_->IsSignalled(); }
    bool Writing() const { return burn_drive_get_status(grab_->drive(), nullptr) != BURN_DRIVE_IDLE; }
    bool PlaceTrack(burn_write_opts* opts, const Track& track);
    bool EraseOverwritable();

    DeviceInfo info_;
    std::shared_ptr<burnlib::Grab> grab_;
    Event* cancel_;
    Clock& clock_;
    DWORD speedCode_ = 0;
    bool discBegun_ = false;
    bool heading_ = false;
    std::unique_ptr<TrackWrite> write_;
};

// What libburn holds while one track is written.
struct DriveWriter::TrackWrite {
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    burn_write_opts* opts = nullptr;
    int feed = -1; // our end of the socket pair
    DWORD start = 0;
    std::uint64_t expected = 0;
    std::uint64_t sent = 0;
    ~TrackWrite()
    {
        if (feed >= 0)
            ::close(feed);
        if (opts)
            burn_write_opts_free(opts);
        if (track)
            burn_track_free(track);
        if (session)
            burn_session_free(session);
        if (disc)
            burn_disc_free(disc);
    }
};

// libburn blanks only sequential media. Overwritable media lose what names their images
// instead: the head and the descriptors of a session at block 0 or at the first session's
// place, so that nothing is found on them and the next disc starts afresh.
bool DriveWriter::EraseOverwritable()
{
    if (discBegun_ || write_)
        return false;
    Track track;
    track.length = 2 * chain::kSessionAlign;
    const std::vector<unsigned char> zeros(std::size_t(track.length) * kBlockBytes, 0);
    discBegun_ = true;
    heading_ = true; // no head is written after these blocks
    const bool erased = BeginTrack(track) && WriteBlocks(zeros.data(), track.length) == track.length && EndTrack();
    heading_ = false;
    discBegun_ = false;
    burn_drive_re_assess(grab_->drive(), 0);
    return erased;
}

// The track goes where the session image was made for: media that take a start address are
// told it; sequential media must have their next writable address there.
bool DriveWriter::PlaceTrack(burn_write_opts* opts, const Track& track)
{
    burn_multi_caps* caps = nullptr;
    if (burn_disc_get_multi_caps(grab_->drive(), BURN_WRITE_NONE, &caps, 0) <= 0 || !caps) {
        burn_disc_free_multi_caps(&caps);
        return false;
    }
    const off_t start = off_t(track.start) * kBlockBytes;
    bool placed = false;
    if (caps->start_adr) {
        placed = caps->start_alignment <= 0 || start % caps->start_alignment == 0;
        if (placed)
            burn_write_opts_set_start_byte(opts, start);
    } else {
        int lba = 0, nwa = 0;
        placed =
            burn_disc_track_lba_nwa(grab_->drive(), opts, 0, &lba, &nwa) > 0 && nwa >= 0 && DWORD(nwa) == track.start;
    }
    burn_disc_free_multi_caps(&caps);
    return placed;
}

bool DriveWriter::BeginTrack(const Track& track)
{
    if (!discBegun_ || write_ || Cancelled())
        return false;
    burn_drive* drive = grab_->drive();
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    auto write = std::make_unique<TrackWrite>();
    write->feed = pair[0];
    write->start = track.start;
    write->expected = std::uint64_t(track.length) * kBlockBytes;
    // libburn closes the fd of its source when the source goes.
    burn::burn_source* source = burn_fd_source_new(pair[1], -1, off_t(write->expected));
    if (!source) {
        ::close(pair[1]);
        return false;
    }
    write->disc = burn_disc_create();
    write->session = burn_session_create();
    write->track = burn_track_create();
    burn_track_define_data(write->track, 0, 0, 1, BURN_MODE1);
    const bool sourced = burn_track_set_source(write->track, source) == BURN_SOURCE_OK;
    burn_source_free(source);
    if (!sourced || burn_session_add_track(write->session, write->track, BURN_POS_END) <= 0 ||
        burn_disc_add_session(write->disc, write->session, BURN_POS_END) <= 0)
        return false;
    write->opts = burn_write_opts_new(drive);
    if (!write->opts)
        return false;
    burn_write_opts_set_perform_opc(write->opts, 0);
    // Media that have sessions are left open for another; overwritable media take one anywhere.
    burn_multi_caps* caps = nullptr;
    const bool sessions = burn_disc_get_multi_caps(drive, BURN_WRITE_NONE, &caps, 0) > 0 && caps && caps->multi_session;
    burn_disc_free_multi_caps(&caps);
    burn_write_opts_set_multi(write->opts, sessions ? 1 : 0);
    burn_write_opts_set_underrun_proof(write->opts, 1);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_write_opts_auto_write_type(write->opts, write->disc, reasons, 0) == BURN_WRITE_NONE ||
        !PlaceTrack(write->opts, track) || burn_precheck_write(write->opts, write->disc, reasons, 0) <= 0)
        return false;
    // A speed code counts 150 KiB/s, libburn 1000 bytes/s; 0 lets the drive choose.
    burn_drive_set_speed(drive, 0, speedCode_ ? int(speedCode_ * 1536 / 10) : 0);
    burn_disc_write(write->opts, write->disc);
    write_ = std::move(write);
    return true;
}

// Sends the blocks to libburn; a write that libburn gave up (or a cancel) takes no more.
DWORD DriveWriter::WriteBlocks(const void* data, DWORD blocks)
{
    if (!write_)
        return 0;
    const auto* at = static_cast<const unsigned char*>(data);
    const std::size_t want = std::size_t(blocks) * kBlockBytes;
    std::size_t done = 0;
    while (done < want && !Cancelled()) {
        pollfd ready{write_->feed, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, 200);
        if (polled == 0) {
            if (!Writing())
                break;
            continue;
        }
        if (polled < 0 && errno == EINTR)
            continue;
        const ssize_t n = polled > 0 ? ::send(write_->feed, at + done, want - done, MSG_NOSIGNAL | MSG_DONTWAIT) : -1;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    write_->sent += done;
    return static_cast<DWORD>(done / kBlockBytes);
}

// Ends the feed and waits for libburn to finish; the track is written when libburn says so and
// every block of it came from us (libburn pads a source that ends early).
bool DriveWriter::EndTrack()
{
    if (!write_)
        return false;
    const bool whole = write_->sent == write_->expected && !Cancelled();
    if (!whole)
        burn_drive_cancel(grab_->drive());
    ::close(write_->feed);
    write_->feed = -1;
    while (Writing()) {
        if (Cancelled())
            burn_drive_cancel(grab_->drive());
        clock_.Sleep(50);
    }
    const bool wrote = burn_drive_wrote_well(grab_->drive()) == 1;
    const DWORD start = write_->start;
    write_.reset();
    if (!whole || !wrote)
        return false;
    // A session written after the head of overwritable media brings the head up to date; a
    // session cut short (above) keeps it on the sessions before it.
    const chain::BlockReader read = burnlib::ReadBlocks(grab_->drive());
    if (heading_ || start < chain::kSessionAlign || !burnlib::Overwritable(grab_->drive()) ||
        !chain::IsSession(read, start))
        return true;
    const std::vector<unsigned char> head = chain::MakeHead(read, start);
    if (head.empty())
        return false;
    heading_ = true;
    Track track;
    track.length = chain::kSessionAlign;
    const bool headed = BeginTrack(track) && WriteBlocks(head.data(), track.length) == track.length && EndTrack();
    heading_ = false;
    return headed;
}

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
        return disc::ImportSession(Path(), start, end, parent, volumeName);
    }
    bool CompareFiles(DWORD start, DWORD end, const std::vector<FileCheck>& files, std::vector<bool>* same) override
    {
        return CompareSessionFiles(Path(), start, end, files, same);
    }
    bool ReadToc(Toc&) override { return false; }
    bool Unload(bool) override { return true; }
    bool BeginRead(const Track&) override { return false; }
    bool EndRead() override { return false; }
    DWORD Read(void*, DWORD) override { return 0; }

private:
    // A pseudo drive names its file after the prefix.
    std::string Path() const { return info_.id.rfind("stdio:", 0) == 0 ? info_.id.substr(6) : info_.id; }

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

std::unique_ptr<Writer> OpenDriveWriter(const std::string& address, Clock& clock, Event* cancel)
{
    std::shared_ptr<burnlib::Library> library = burnlib::Library::Acquire();
    std::shared_ptr<burnlib::Grab> grab = library && library->ok() ? burnlib::Grab::Take(address, true) : nullptr;
    if (!grab)
        return nullptr;
    DeviceInfo info;
    info.id = address;
    info.deviceClass = kDriveClass;
    info.canRead = info.canWrite = true;
    info.maxTransferBlocks = kDriveTransferBlocks;
    return std::make_unique<DriveWriter>(info, std::move(grab), cancel, clock);
}

std::unique_ptr<Reader> OpenDriveReader(const std::string& address)
{
    std::shared_ptr<burnlib::Library> library = burnlib::Library::Acquire();
    std::shared_ptr<burnlib::Grab> grab = library && library->ok() ? burnlib::Grab::Take(address, true) : nullptr;
    if (!grab)
        return nullptr;
    DeviceInfo info;
    info.id = address;
    info.deviceClass = kDriveClass;
    info.canRead = true;
    info.maxTransferBlocks = kDriveTransferBlocks;
    return std::make_unique<DriveReader>(info, std::move(grab));
}

std::unique_ptr<DeviceManager> OpenLibburnDeviceManager()
{
    std::shared_ptr<burnlib::Library> library = burnlib::Library::Acquire();
    if (!library)
        return nullptr;
    return std::make_unique<LibburnDeviceManager>(std::move(library));
}

} // namespace disc
