#include "platform/disc/testing/FakeDrive.h"

#include <algorithm>
#include <fstream>

namespace disc::testing {

std::uint64_t FakeClock::NowMs()
{
    std::lock_guard<std::mutex> hold(lock_);
    return now_;
}

void FakeClock::Sleep(DWORD ms)
{
    std::lock_guard<std::mutex> hold(lock_);
    now_ += ms;
    sleeps_.push_back(ms);
}

std::vector<DWORD> FakeClock::Sleeps()
{
    std::lock_guard<std::mutex> hold(lock_);
    return sleeps_;
}

void InsertDisc(FakeDrive& drive, DiscState state, bool dvd, bool erasable, DWORD usedBlocks)
{
    Medium& medium = drive.medium;
    medium.Clear();
    medium.kind = dvd ? kKindDvd : 0;
    medium.capacity = dvd ? kDvdImageSectors : kCdImageSectors;
    medium.erasable = erasable;
    Toc& toc = drive.toc;
    toc.Clear();
    const DWORD used = state == DiscState::Blank ? 0 : usedBlocks;
    if (used) {
        Session closed;
        closed.type = kSessionClosed;
        Track track;
        track.length = used;
        closed.tracks.push_back(track);
        toc.sessions.push_back(closed);
    }
    if (state != DiscState::Closed) {
        Session open;
        open.address = used;
        toc.sessions.push_back(open);
        toc.freeBlocks = medium.capacity - used;
    }
    toc.usedBlocks = used;
    medium.status = state == DiscState::Blank        ? kStatusBlank
                    : state == DiscState::Appendable ? kStatusAppendable
                                                     : kStatusClosed;
    medium.lastErasableAddress = erasable && used ? used - 1 : kNothingErasable;
    drive.inserted = true;
}

namespace {

class FakeWriter : public Writer {
public:
    FakeWriter(FakeBay& bay, FakeDrive& drive, DeviceInfo info, Event* cancel)
        : bay_(bay), drive_(drive), info_(std::move(info)), cancel_(cancel)
    {
    }
    ~FakeWriter() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.erasing) {
            drive_.closedWhileErasing = true;
            drive_.writerClosed.Set();
        }
    }

    const DeviceInfo& Info() const override { return info_; }

    bool QueryMedium(Medium& medium) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.vanished || drive_.queryFails)
            return false;
        Describe(medium);
        return true;
    }

    bool WaitForMedium(DWORD ms, Medium& medium, bool* present) override
    {
        std::unique_lock<std::mutex> hold(bay_.Lock());
        ++drive_.waits;
        drive_.waitTimes.push_back(ms);
        if (drive_.vanished || drive_.waitFails)
            return false;
        if (!drive_.inserted && drive_.arrival) {
            const std::uint64_t now = bay_.Clock().NowMs();
            const std::uint64_t wait = *drive_.arrival > now ? *drive_.arrival - now : 0;
            hold.unlock();
            bay_.Clock().Sleep(static_cast<DWORD>(std::min<std::uint64_t>(wait, ms)));
            hold.lock();
            drive_.inserted = wait <= ms;
        } else if (!drive_.inserted) {
            hold.unlock();
            bay_.Clock().Sleep(ms);
            hold.lock();
        }
        *present = drive_.inserted;
        Describe(medium);
        return true;
    }

    bool LoadMedium(Medium& medium) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.vanished || drive_.refusesLoad || !drive_.inserted)
            return false;
        Describe(medium);
        return true;
    }

    bool ReleaseMedium() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        ++drive_.releases;
        return !drive_.vanished;
    }

    bool Erase(bool quick) override
    {
        std::unique_lock<std::mutex> hold(bay_.Lock());
        ++drive_.erases;
        drive_.lastEraseQuick = quick;
        if (drive_.eraseHolds) {
            hold.unlock();
            return HoldErase();
        }
        if (drive_.vanished || drive_.eraseFails || !drive_.medium.erasable)
            return false;
        InsertDisc(drive_, DiscState::Blank, (drive_.medium.kind & kKindDvd) != 0, true);
        return true;
    }

    bool ReadToc(Toc& toc) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        ++drive_.tocReads;
        if (drive_.vanished || drive_.tocUnreadable || !drive_.inserted)
            return false;
        toc = drive_.toc;
        return true;
    }

    bool SpeedList(std::vector<DWORD>& speeds) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.vanished)
            return false;
        speeds = drive_.speeds;
        return true;
    }

    // The tray comes in with the disc that went out.
    bool MediumLoad() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.vanished || drive_.refusesTray)
            return false;
        drive_.inserted = true;
        return true;
    }

    bool MediumUnload() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        ++drive_.unloads;
        drive_.inserted = false;
        return !drive_.vanished;
    }

    bool BeginDisc(const Toc& toc, DWORD writeMode) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        drive_.writeCalls.push_back("disc+");
        drive_.writeModes.push_back(writeMode);
        writing_ = toc;
        return !drive_.vanished && !drive_.beginDiscFails;
    }

    // The written sessions close; an open session after them stays open, unless the test
    // says how many sessions the disc shows.
    bool EndDisc() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        drive_.writeCalls.push_back("disc-");
        Toc after = writing_;
        for (Session& session : after.sessions)
            if (session.NeedProcessing())
                session.type = kSessionClosed;
        if (drive_.sessionsAfterWrite)
            after.sessions.resize(*drive_.sessionsAfterWrite);
        drive_.toc.sessions = after.sessions;
        return !drive_.vanished;
    }

    bool BeginSession(std::size_t index) override
    {
        return Call("session+" + std::to_string(index), !drive_.beginSessionFails);
    }
    bool EndSession(std::size_t index) override { return Call("session-" + std::to_string(index), true); }
    bool BeginTrack(const Track& track) override
    {
        trackAt_ = track.start;
        return Call("track+", !drive_.beginTrackFails);
    }
    bool EndTrack() override { return Call("track-", true); }

    DWORD WriteBlocks(const void* data, DWORD blocks) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        if (drive_.vanished)
            return 0;
        DWORD taken = blocks;
        if (drive_.shortWriteAt && drive_.blocksWritten + blocks > *drive_.shortWriteAt)
            taken = blocks - 1;
        if (drive_.keepsData && !Keep(data, taken))
            return 0;
        drive_.blocksWritten += taken;
        if (drive_.cancelAfterBlocks && drive_.blocksWritten >= *drive_.cancelAfterBlocks && cancel_)
            cancel_->Set();
        return taken;
    }

private:
    bool Keep(const void* data, DWORD blocks)
    {
        std::fstream disc(drive_.discImage, std::ios::binary | std::ios::in | std::ios::out);
        if (!disc.is_open())
            disc.open(drive_.discImage, std::ios::binary | std::ios::out);
        disc.seekp(std::streamoff(trackAt_) * kBlockBytes);
        disc.write(static_cast<const char*>(data), std::streamsize(blocks) * kBlockBytes);
        trackAt_ += blocks;
        return bool(disc);
    }

    bool Call(const std::string& what, bool result)
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        drive_.writeCalls.push_back(what);
        return result && !drive_.vanished;
    }

    // Runs until the cancel event is signalled or this writer is closed; only what the bay
    // owns is touched once the wait ends, since the writer may be gone by then.
    bool HoldErase()
    {
        FakeBay& bay = bay_;
        FakeDrive& drive = drive_;
        {
            std::lock_guard<std::mutex> hold(bay.Lock());
            drive.erasing = true;
        }
        WaitObject* ends[] = {&drive.writerClosed, cancel_};
        WaitForMultipleObjects(cancel_ ? 2 : 1, ends, false, INFINITE);
        std::lock_guard<std::mutex> hold(bay.Lock());
        drive.erasing = false;
        return false;
    }

    void Describe(Medium& medium) const
    {
        const std::string name = medium.name;
        medium = drive_.inserted ? drive_.medium : Medium();
        medium.name = name;
    }

    FakeBay& bay_;
    FakeDrive& drive_;
    DeviceInfo info_;
    Event* cancel_;
    Toc writing_;
    DWORD trackAt_ = 0;
};

// A drive's reader: it reads back only the file tree of the drive's disc image.
class FakeReader : public Reader {
public:
    FakeReader(FakeBay& bay, FakeDrive& drive, DeviceInfo info) : bay_(bay), drive_(drive), info_(std::move(info))
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        ++drive_.readersOpen;
    }
    ~FakeReader() override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        --drive_.readersOpen;
    }
    const DeviceInfo& Info() const override { return info_; }
    bool LoadMedium(const Medium&) override
    {
        std::lock_guard<std::mutex> hold(bay_.Lock());
        return !drive_.readerRefusesLoad && drive_.inserted;
    }
    bool ImportSession(DWORD start, DWORD end, CCdpFileSysNode* parent, std::string* volumeName) override
    {
        std::string image;
        bay_.With([&] { image = drive_.discImage; });
        return disc::ImportSession(image, start, end, parent, volumeName);
    }
    bool CompareFiles(DWORD start, DWORD end, const std::vector<FileCheck>& files, std::vector<bool>* same) override
    {
        std::string image;
        bay_.With([&] { image = drive_.discImage; });
        return CompareSessionFiles(image, start, end, files, same);
    }
    bool ReadToc(Toc&) override { return false; }
    bool Unload(bool) override { return true; }
    bool BeginRead(const Track&) override { return false; }
    bool EndRead() override { return false; }
    DWORD Read(void*, DWORD) override { return 0; }

private:
    FakeBay& bay_;
    FakeDrive& drive_;
    DeviceInfo info_;
};

// The libburn drive with discs no larger than the bay's cap: the blocks past it are neither
// free nor counted in the medium's size.
void CapMedium(Medium& medium, DWORD cap)
{
    if (cap != 0 && medium.capacity > cap)
        medium.capacity = cap;
}

void CapToc(Toc& toc, DWORD cap)
{
    if (cap == 0)
        return;
    toc.freeBlocks = toc.usedBlocks >= cap ? 0 : std::min<DWORD>(toc.freeBlocks, cap - toc.usedBlocks);
}

class CappedWriter : public Writer {
public:
    CappedWriter(std::unique_ptr<Writer> inner, DWORD cap, std::vector<DWORD> speeds)
        : inner_(std::move(inner)), cap_(cap), speeds_(std::move(speeds))
    {
    }
    const DeviceInfo& Info() const override { return inner_->Info(); }
    bool QueryMedium(Medium& medium) override { return Capped(inner_->QueryMedium(medium), medium); }
    bool WaitForMedium(DWORD ms, Medium& medium, bool* present) override
    {
        return Capped(inner_->WaitForMedium(ms, medium, present), medium);
    }
    bool LoadMedium(Medium& medium) override { return Capped(inner_->LoadMedium(medium), medium); }
    bool ReleaseMedium() override { return inner_->ReleaseMedium(); }
    bool Erase(bool quick) override { return inner_->Erase(quick); }
    bool ReadToc(Toc& toc) override
    {
        const bool read = inner_->ReadToc(toc);
        CapToc(toc, cap_);
        return read;
    }
    bool SpeedList(std::vector<DWORD>& speeds) override
    {
        const bool listed = inner_->SpeedList(speeds);
        if (!speeds.empty() || speeds_.empty())
            return listed;
        speeds = speeds_;
        return true;
    }
    bool MediumLoad() override { return inner_->MediumLoad(); }
    bool MediumUnload() override { return inner_->MediumUnload(); }
    bool BeginDisc(const Toc& toc, DWORD writeMode) override { return inner_->BeginDisc(toc, writeMode); }
    bool EndDisc() override { return inner_->EndDisc(); }
    bool BeginSession(std::size_t index) override { return inner_->BeginSession(index); }
    bool EndSession(std::size_t index) override { return inner_->EndSession(index); }
    bool BeginTrack(const Track& track) override { return inner_->BeginTrack(track); }
    bool EndTrack() override { return inner_->EndTrack(); }
    DWORD WriteBlocks(const void* data, DWORD blocks) override { return inner_->WriteBlocks(data, blocks); }

private:
    bool Capped(bool answered, Medium& medium)
    {
        CapMedium(medium, cap_);
        return answered;
    }
    std::unique_ptr<Writer> inner_;
    DWORD cap_;
    std::vector<DWORD> speeds_;
};

class CappedReader : public Reader {
public:
    CappedReader(std::unique_ptr<Reader> inner, DWORD cap) : inner_(std::move(inner)), cap_(cap) {}
    const DeviceInfo& Info() const override { return inner_->Info(); }
    bool LoadMedium(const Medium& medium) override { return inner_->LoadMedium(medium); }
    bool ReadToc(Toc& toc) override
    {
        const bool read = inner_->ReadToc(toc);
        CapToc(toc, cap_);
        return read;
    }
    bool Unload(bool failed) override { return inner_->Unload(failed); }
    bool BeginRead(const Track& track) override { return inner_->BeginRead(track); }
    bool EndRead() override { return inner_->EndRead(); }
    DWORD Read(void* buffer, DWORD blocks) override { return inner_->Read(buffer, blocks); }
    bool ImportSession(DWORD start, DWORD end, CCdpFileSysNode* parent, std::string* volumeName) override
    {
        return inner_->ImportSession(start, end, parent, volumeName);
    }
    bool CompareFiles(DWORD start, DWORD end, const std::vector<FileCheck>& files, std::vector<bool>* same) override
    {
        return inner_->CompareFiles(start, end, files, same);
    }

private:
    std::unique_ptr<Reader> inner_;
    DWORD cap_;
};

} // namespace

class FakeDeviceManager : public DeviceManager {
public:
    explicit FakeDeviceManager(FakeBay& bay) : bay_(bay)
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        ++bay_.managersOpened;
        ++bay_.managersAlive;
    }
    ~FakeDeviceManager() override
    {
        writers_.clear();
        std::lock_guard<std::mutex> hold(bay_.lock_);
        --bay_.managersAlive;
    }

    DWORD DeviceTot() override
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        return static_cast<DWORD>(bay_.drives_.size() + (bay_.imageDevice ? 1 : 0) +
                                  (bay_.libburnDrive.empty() ? 0 : 1));
    }

    bool DeviceGet(DWORD index, DeviceInfo& info) override
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        if (index == bay_.drives_.size() && bay_.imageDevice) {
            info = ImageFileDevice();
            return true;
        }
        if (!bay_.libburnDrive.empty() && index == bay_.drives_.size() + (bay_.imageDevice ? 1 : 0)) {
            info = DeviceInfo();
            info.id = bay_.libburnDrive;
            info.name = "libburn stdio";
            info.driveRoot = bay_.libburnMountPoint;
            info.deviceClass = kDriveClass;
            info.canRead = info.canWrite = true;
            info.maxTransferBlocks = 32;
            return true;
        }
        if (index >= bay_.drives_.size() || bay_.drives_[index]->vanished)
            return false;
        info = InfoOf(*bay_.drives_[index]);
        return true;
    }

    bool DeviceIsLocked(DWORD index) override
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        return index < bay_.drives_.size() && bay_.drives_[index]->lockedElsewhere;
    }

    bool FilterDrive(const std::string& id, bool on) override
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        FakeDrive* drive = Find(id);
        if (!drive)
            return id == ImageFileDevice().id || id == bay_.libburnDrive;
        if (drive->vanished || (on && drive->lockedElsewhere))
            return false;
        drive->filtered = on;
        return true;
    }

    Writer* OpenWriter(const std::string& id, DWORD, Event* cancel) override
    {
        std::unique_ptr<Writer> writer;
        if (id == ImageFileDevice().id) {
            writer = OpenImageFileWriter(bay_.Clock(), cancel);
        } else if (!id.empty() && id == bay_.With([&] { return bay_.libburnDrive; })) {
            // libburn writes on a thread of its own: its end is waited for in real time.
            writer = OpenDriveWriter(id, SystemClock(), cancel);
            if (!writer)
                return nullptr;
            const DWORD cap = bay_.With([&] { return bay_.libburnCapacity; });
            std::vector<DWORD> speeds = bay_.With([&] { return bay_.libburnSpeeds; });
            if (cap != 0 || !speeds.empty())
                writer = std::make_unique<CappedWriter>(std::move(writer), cap, std::move(speeds));
        } else {
            std::lock_guard<std::mutex> hold(bay_.lock_);
            FakeDrive* drive = Find(id);
            if (!drive || drive->vanished || drive->lockedElsewhere)
                return nullptr;
            ++drive->openWriters;
            writer = std::make_unique<FakeWriter>(bay_, *drive, InfoOf(*drive), cancel);
        }
        writers_.push_back(std::move(writer));
        return writers_.back().get();
    }

    bool CloseWriter(Writer* writer) override
    {
        auto found = std::find_if(writers_.begin(), writers_.end(), [&](const auto& w) { return w.get() == writer; });
        if (found == writers_.end())
            return false;
        {
            std::lock_guard<std::mutex> hold(bay_.lock_);
            if (FakeDrive* drive = Find(writer->Info().id))
                --drive->openWriters;
        }
        writers_.erase(found);
        return true;
    }

    Reader* OpenReader(const std::string& id, DWORD, Event*) override
    {
        DeviceInfo info;
        bool known = false;
        for (DWORD i = 0; i < DeviceTot() && !known; ++i)
            known = DeviceGet(i, info) && info.id == id;
        if (!known)
            return nullptr;
        if (id == bay_.With([&] { return bay_.libburnDrive; })) {
            std::unique_ptr<Reader> reader = OpenDriveReader(id);
            if (!reader)
                return nullptr;
            if (const DWORD cap = bay_.With([&] { return bay_.libburnCapacity; }); cap != 0)
                reader = std::make_unique<CappedReader>(std::move(reader), cap);
            readers_.push_back(std::move(reader));
            return readers_.back().get();
        }
        if (info.deviceClass == kImageFileClass)
            readers_.push_back(OpenImageFileReader());
        else
            readers_.push_back(std::make_unique<FakeReader>(bay_, *bay_.With([&] { return Find(id); }), info));
        return readers_.back().get();
    }

    bool CloseReader(Reader* reader) override
    {
        auto found = std::find_if(readers_.begin(), readers_.end(), [&](const auto& r) { return r.get() == reader; });
        if (found == readers_.end())
            return false;
        readers_.erase(found);
        return true;
    }

    int WriteSpeedRange(const std::string& id, int first, int, SpeedType) override
    {
        std::lock_guard<std::mutex> hold(bay_.lock_);
        FakeDrive* drive = Find(id);
        if (!drive || drive->speeds.empty())
            return 0;
        return static_cast<int>(first ? drive->speeds.front() : drive->speeds.back());
    }

    Clock& GetClock() override { return bay_.Clock(); }

private:
    static DeviceInfo InfoOf(const FakeDrive& drive)
    {
        DeviceInfo info;
        info.id = drive.id;
        info.name = drive.name;
        info.driveRoot = drive.mountPoint.empty() ? drive.id : drive.mountPoint;
        info.deviceClass = kDriveClass;
        info.canRead = true;
        info.canWrite = drive.writer;
        info.maxTransferBlocks = 16;
        return info;
    }

    FakeDrive* Find(const std::string& id)
    {
        for (auto& drive : bay_.drives_)
            if (drive->id == id)
                return drive.get();
        return nullptr;
    }

    FakeBay& bay_;
    std::vector<std::unique_ptr<Writer>> writers_;
    std::vector<std::unique_ptr<Reader>> readers_;
};

FakeBay::FakeBay()
{
    previous_ = SetDeviceManagerFactory([this]() -> std::unique_ptr<DeviceManager> {
        if (managerFails)
            return nullptr;
        return std::make_unique<FakeDeviceManager>(*this);
    });
}

FakeBay::~FakeBay()
{
    SetDeviceManagerFactory(std::move(previous_));
}

FakeDrive& FakeBay::AddDrive(const std::string& name)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto drive = std::make_unique<FakeDrive>();
    drive->id = "/dev/sr" + std::to_string(drives_.size());
    drive->name = name;
    InsertDisc(*drive, DiscState::Blank, false, false);
    drives_.push_back(std::move(drive));
    return *drives_.back();
}

} // namespace disc::testing
