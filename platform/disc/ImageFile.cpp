// The image-file device: a libburn "stdio:" pseudo drive on the path that the loaded medium
// names, with the kind and capacity of the disc it imitates as the limit. Its medium is always
// there. A file is overwritable media: it is blank (a new image replaces the file) unless it
// holds a multisession image (SessionChain.h), which takes a further session; writing one brings
// the head at block 0 up to date.

#include "platform/base/DiscSync.h"
#include "platform/disc/Disc.h"
#include "platform/disc/Libburn.h"
#include "platform/disc/SessionChain.h"

#include <libburn/libburn.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace disc {

namespace {

// Half a megabyte a step: an image file takes any size, and fewer steps post fewer messages.
constexpr DWORD kImageTransferBlocks = 256;
using chain::kSessionAlign;

// Reads blocks of a file for the session chain.
chain::BlockReader FileBlocks(int fd)
{
    return [fd](DWORD block, unsigned char* out) {
        return ::pread(fd, out, kBlockBytes, off_t(block) * kBlockBytes) == off_t(kBlockBytes);
    };
}

std::vector<Session> ReadSessionChain(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    const std::uint64_t fileBlocks = ::fstat(fd, &info) == 0 ? std::uint64_t(info.st_size) / kBlockBytes : 0;
    std::vector<Session> sessions = chain::ReadSessions(FileBlocks(fd), fileBlocks);
    ::close(fd);
    return sessions;
}

// Blocks that begin no session leave the head as it is.
bool WriteHead(int fd, DWORD start)
{
    if (!chain::IsSession(FileBlocks(fd), start))
        return true;
    const std::vector<unsigned char> head = chain::MakeHead(FileBlocks(fd), start);
    return !head.empty() && ::pwrite(fd, head.data(), head.size(), 0) == off_t(head.size());
}

class ImageFileWriter : public Writer {
public:
    ImageFileWriter() : info_(ImageFileDevice()) {}

    const DeviceInfo& Info() const override { return info_; }

    bool QueryMedium(Medium& medium) override
    {
        if (grab_) {
            medium = medium_;
            return true;
        }
        // Not loaded yet: the medium is what the caller describes, blank.
        medium.status = kStatusBlank;
        medium.erasable = false;
        medium.lastErasableAddress = kNothingErasable;
        return true;
    }

    bool WaitForMedium(DWORD, Medium& medium, bool* present) override
    {
        *present = true;
        return QueryMedium(medium);
    }

    bool LoadMedium(Medium& medium) override
    {
        if (medium.name.empty())
            return false;
        std::shared_ptr<burnlib::Grab> grab = burnlib::Grab::Take("stdio:" + medium.name, false);
        if (!grab)
            return false;
        const int role = burn::burn_drive_get_drive_role(grab->drive());
        if (role != 2 && role != 3 && role != 5)
            return false;
        grab_ = std::move(grab);
        sessions_ = ReadSessionChain(medium.name);
        medium.status = sessions_.empty() ? kStatusBlank : kStatusAppendable;
        medium.erasable = false;
        medium.lastErasableAddress = kNothingErasable;
        medium_ = medium;
        return true;
    }

    bool ReleaseMedium() override
    {
        grab_.reset();
        return true;
    }

    bool Erase(bool) override { return false; }

    bool ReadToc(Toc& toc) override
    {
        toc.Clear();
        if (!grab_)
            return false;
        toc.sessions = sessions_;
        Session open;
        if (!sessions_.empty()) {
            const Track& last = sessions_.back().tracks.front();
            open.address = chain::AlignUp(std::uint64_t(last.start) + last.length);
            toc.usedBlocks = last.start + last.length;
        }
        toc.sessions.push_back(open);
        toc.freeBlocks = medium_.capacity > open.address ? medium_.capacity - open.address : 0;
        return true;
    }

    bool SpeedList(std::vector<DWORD>& speeds) override
    {
        speeds.assign(1, kImageFileSpeed);
        return true;
    }

    bool MediumLoad() override { return true; }
    bool MediumUnload() override { return true; }

    // The first session replaces the file; a later one is written at its start block.
    bool BeginDisc(const Toc& toc, DWORD) override
    {
        if (!grab_ || fd_ >= 0)
            return false;
        const bool replace = !toc.sessions.empty() && toc.sessions.front().NeedProcessing();
        offset_ = 0;
        trackStart_ = trackEnd_ = 0;
        fd_ = ::open(medium_.name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : 0), 0644);
        return fd_ >= 0;
    }

    bool EndDisc() override
    {
        if (fd_ < 0)
            return false;
        // A session written after the head brings it up to date; one at block 0 is its own head.
        // A session cut short keeps the head on the sessions before it, whole as they were.
        const bool whole = trackEnd_ != 0 && offset_ == off_t(trackEnd_) * kBlockBytes;
        const bool headed = trackStart_ < kSessionAlign || !whole || WriteHead(fd_, trackStart_);
        const bool synced = base::SyncFile(fd_);
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (headed && synced && closed)
            sessions_ = ReadSessionChain(medium_.name);
        return headed && synced && closed;
    }

    bool BeginSession(std::size_t) override { return fd_ >= 0; }
    bool EndSession(std::size_t) override { return fd_ >= 0; }

    bool BeginTrack(const Track& track) override
    {
        if (fd_ < 0 || std::uint64_t(track.start) + track.length > medium_.capacity)
            return false;
        offset_ = off_t(track.start) * kBlockBytes;
        trackStart_ = track.start;
        trackEnd_ = track.start + track.length;
        return true;
    }

    bool EndTrack() override { return fd_ >= 0; }

    DWORD WriteBlocks(const void* data, DWORD blocks) override
    {
        const auto* at = static_cast<const unsigned char*>(data);
        const std::size_t want = std::size_t(blocks) * kBlockBytes;
        std::size_t done = 0;
        while (fd_ >= 0 && done < want) {
            const ssize_t n = ::pwrite(fd_, at + done, want - done, offset_ + off_t(done));
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        offset_ += off_t(done);
        return static_cast<DWORD>(done / kBlockBytes);
    }

    ~ImageFileWriter() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    DeviceInfo info_;
    Medium medium_;
    std::shared_ptr<burnlib::Grab> grab_;
    int fd_ = -1;
    off_t offset_ = 0;
    DWORD trackStart_ = 0;
    DWORD trackEnd_ = 0;
    // The closed sessions the file held when loaded, or after the last write.
    std::vector<Session> sessions_;
};

// Reads image files and session images. A session image shorter than its track (a track is
// padded to the shortest length a disc takes) is followed by zero blocks; an image file must
// fill its track.
class ImageFileReader : public Reader {
public:
    ImageFileReader() : info_(ImageFileDevice()) {}
    const DeviceInfo& Info() const override { return info_; }

    bool ImportSession(DWORD start, DWORD end, CCdpFileSysNode* parent, std::string* volumeName) override
    {
        return !made_ && !path_.empty() && disc::ImportSession(path_, start, end, parent, volumeName);
    }
    bool CompareFiles(DWORD start, DWORD end, const std::vector<FileCheck>& files, std::vector<bool>* same) override
    {
        same->assign(files.size(), false);
        return !made_ && !path_.empty() && CompareSessionFiles(path_, start, end, files, same);
    }

    bool LoadMedium(const Medium& medium) override
    {
        path_ = medium.name;
        made_ = medium.data != nullptr;
        start_ = made_ ? medium.data->startAddress : 0;
        source_ = made_ ? OpenImageSource(*medium.data) : OpenFileSource(medium.name);
        return source_ != nullptr;
    }

    bool ReadToc(Toc& toc) override
    {
        toc.Clear();
        if (!source_)
            return false;
        Track track;
        track.start = start_;
        track.length = source_->Blocks();
        track.indexes = {0, track.length};
        Session session;
        session.type = kSessionClosed;
        session.address = start_;
        session.tracks.push_back(track);
        toc.sessions.push_back(session);
        toc.usedBlocks = start_ + track.length;
        return true;
    }

    bool Unload(bool) override
    {
        source_.reset();
        return true;
    }

    bool BeginRead(const Track& track) override
    {
        if (!source_ || track.length < source_->Blocks() || (!made_ && track.length != source_->Blocks()))
            return false;
        sourceLeft_ = source_->Blocks();
        padLeft_ = track.length - sourceLeft_;
        return true;
    }

    bool EndRead() override { return source_ != nullptr; }

    DWORD Read(void* buffer, DWORD blocks) override
    {
        auto* at = static_cast<unsigned char*>(buffer);
        DWORD done = 0;
        if (source_ && sourceLeft_) {
            done = source_->Read(at, std::min(blocks, sourceLeft_));
            sourceLeft_ -= done;
            if (sourceLeft_ && done < blocks)
                return done;
        }
        const DWORD pad = std::min(blocks - done, padLeft_);
        std::memset(at + std::size_t(done) * kBlockBytes, 0, std::size_t(pad) * kBlockBytes);
        padLeft_ -= pad;
        return done + pad;
    }

private:
    DeviceInfo info_;
    std::unique_ptr<BlockSource> source_;
    std::string path_;
    bool made_ = false;
    DWORD start_ = 0;
    DWORD sourceLeft_ = 0;
    DWORD padLeft_ = 0;
};

} // namespace

DeviceInfo ImageFileDevice()
{
    DeviceInfo info;
    info.id = "stdio:";
    info.name = "Image File";
    info.deviceClass = kImageFileClass;
    info.canRead = true;
    info.canWrite = true;
    info.maxTransferBlocks = kImageTransferBlocks;
    return info;
}

std::unique_ptr<Writer> OpenImageFileWriter(Clock&, Event*)
{
    return std::make_unique<ImageFileWriter>();
}

std::unique_ptr<Reader> OpenImageFileReader()
{
    return std::make_unique<ImageFileReader>();
}

} // namespace disc
