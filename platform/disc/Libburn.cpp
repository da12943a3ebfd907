#include "platform/disc/Libburn.h"
#include "platform/disc/SessionChain.h"

#include "platform/sync/Sync.h"

#include <libburn/libburn.h>

using namespace burn;

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace disc::burnlib {

namespace {

std::mutex g_lock; // libburn's start and the grab table
std::weak_ptr<Library> g_library;
std::map<std::string, std::weak_ptr<Grab>> g_grabs;

} // namespace

Library::Library()
{
    ok_ = burn_initialize() == 1;
    if (!ok_)
        return;
    burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"), const_cast<char*>("lumvex"));
    // Exclusive, and never blocking: a drive that another process holds is refused at once.
    burn_preset_device_open(1, 0, 0);
}

Library::~Library()
{
    if (ok_)
        burn_finish();
}

std::shared_ptr<Library> Library::Acquire()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::shared_ptr<Library> library = g_library.lock();
    if (!library) {
        library.reset(new Library);
        g_library = library;
    }
    return library->ok() ? library : nullptr;
}

std::shared_ptr<Grab> Grab::Take(const std::string& address, bool loadTray)
{
    std::shared_ptr<Library> library = Library::Acquire();
    if (!library || address.empty())
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    if (std::shared_ptr<Grab> held = g_grabs[address].lock())
        return held;
    burn_drive_info* infos = nullptr;
    std::vector<char> adr(address.begin(), address.end());
    adr.push_back('\0');
    if (burn_drive_scan_and_grab(&infos, adr.data(), loadTray ? 1 : 0) != 1) {
        if (infos)
            burn_drive_info_free(infos);
        return nullptr;
    }
    std::shared_ptr<Grab> grab(new Grab);
    grab->library_ = library;
    grab->address_ = address;
    grab->infos_ = infos;
    grab->drive_ = infos[0].drive;
    g_grabs[address] = grab;
    return grab;
}

Grab::~Grab()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_grabs.erase(address_);
    if (drive_)
        burn_drive_release(drive_, eject_ ? 1 : 0);
    if (infos_)
        burn_drive_info_free(static_cast<burn_drive_info*>(infos_));
}

bool IsDvdProfile(int profile)
{
    return profile >= 0x10 && profile <= 0x2f;
}

bool MediumPresent(burn_drive* drive)
{
    const burn_disc_status status = burn_disc_get_status(drive);
    return status != BURN_DISC_EMPTY && status != BURN_DISC_UNREADY && status != BURN_DISC_UNGRABBED;
}

namespace {

LONG StatusCode(burn_disc_status status)
{
    switch (status) {
    case BURN_DISC_BLANK:
        return kStatusBlank;
    case BURN_DISC_APPENDABLE:
        return kStatusAppendable;
    case BURN_DISC_FULL:
        return kStatusClosed;
    default:
        return kStatusUnusable;
    }
}

chain::BlockReader DriveBlocks(burn_drive* drive)
{
    return [drive](DWORD block, unsigned char* out) {
        off_t count = 0;
        // Bit 1: a block that cannot be read is an answer here, not an error to report.
        return burn_read_data(drive, off_t(block) * 2048, reinterpret_cast<char*>(out), 2048, &count, 2) == 1 &&
               count == 2048;
    };
}

DWORD FreeBlocks(burn_drive* drive)
{
    const off_t bytes = burn_disc_available_space(drive, nullptr);
    return bytes > 0 ? static_cast<DWORD>(std::min<off_t>(bytes / 2048, 0xFFFFFFFF)) : 0;
}

// Overwritable media keep no sessions of their own: a multisession image on them is found by
// its session chain, and the open session follows its last session.
bool ReadChainToc(burn_drive* drive, Toc& toc)
{
    // libburn calls such media blank whatever they hold.
    if (!Overwritable(drive))
        return false;
    std::vector<Session> sessions = chain::ReadSessions(DriveBlocks(drive), 0xFFFFFFFFu);
    if (sessions.empty())
        return false;
    const Track& last = sessions.back().tracks.front();
    toc.Clear();
    toc.sessions = std::move(sessions);
    Session open;
    open.address = chain::AlignUp(std::uint64_t(last.start) + last.length);
    toc.usedBlocks = last.start + last.length;
    toc.sessions.push_back(open);
    const DWORD space = FreeBlocks(drive);
    toc.freeBlocks = space > open.address ? space - open.address : 0;
    return true;
}

} // namespace

bool Overwritable(burn_drive* drive)
{
    burn_multi_caps* caps = nullptr;
    const bool random = burn_disc_get_multi_caps(drive, BURN_WRITE_NONE, &caps, 0) > 0 && caps && caps->start_adr;
    burn_disc_free_multi_caps(&caps);
    return random;
}

chain::BlockReader ReadBlocks(burn_drive* drive)
{
    return DriveBlocks(drive);
}

void ReadMedium(burn_drive* drive, Medium& medium)
{
    const std::string name = medium.name;
    medium.Clear();
    medium.name = name;
    medium.status = StatusCode(burn_disc_get_status(drive));
    int profile = 0;
    char profileName[80] = {};
    burn_disc_get_profile(drive, &profile, profileName);
    medium.kind = IsDvdProfile(profile) ? kKindDvd : 0;
    medium.erasable = burn_disc_erasable(drive) == 1;
    Toc toc;
    ReadToc(drive, toc);
    medium.capacity = toc.usedBlocks + toc.freeBlocks;
    // A multisession image on overwritable media takes a further session.
    if (toc.sessions.size() >= 2 && toc.sessions.back().type == kSessionOpen)
        medium.status = kStatusAppendable;
    if (medium.erasable && toc.usedBlocks > 0)
        medium.lastErasableAddress = toc.usedBlocks - 1;
    // libburn calls overwritable media blank whatever they hold: an image written at their start
    // is data a new one would silently replace. They are erased by the writer, which clears
    // the blocks that name their images.
    if (Overwritable(drive)) {
        if (medium.status == kStatusBlank && chain::IsSession(DriveBlocks(drive), 0))
            medium.status = kStatusClosed;
        if (medium.status != kStatusBlank) {
            medium.erasable = true;
            medium.lastErasableAddress = std::max<DWORD>(toc.usedBlocks, 2 * chain::kSessionAlign) - 1;
        }
    }
}

bool ReadToc(burn_drive* drive, Toc& toc)
{
    toc.Clear();
    const burn_disc_status status = burn_disc_get_status(drive);
    if (!MediumPresent(drive))
        return false;
    if (ReadChainToc(drive, toc))
        return true;
    DWORD end = 0;
    if (burn_disc* contents = burn_drive_get_disc(drive)) {
        int count = 0;
        burn_session** sessions = burn_disc_get_sessions(contents, &count);
        for (int s = 0; s < count; ++s) {
            Session session;
            session.type = kSessionClosed;
            int tracks = 0;
            burn_track** list = burn_session_get_tracks(sessions[s], &tracks);
            for (int t = 0; t < tracks; ++t) {
                burn_toc_entry entry{};
                burn_track_get_entry(list[t], &entry);
                Track track;
                track.start = entry.start_lba > 0 ? static_cast<DWORD>(entry.start_lba) : 0;
                track.length = static_cast<DWORD>(burn_track_get_sectors(list[t]));
                end = std::max(end, track.start + track.length);
                session.tracks.push_back(track);
            }
            session.address = session.tracks.empty() ? end : session.tracks.front().start;
            toc.sessions.push_back(session);
        }
        burn_disc_free(contents);
    }
    if (status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE) {
        Session open;
        int start = 0, next = 0;
        toc.freeBlocks = FreeBlocks(drive);
        if (status == BURN_DISC_APPENDABLE && burn_disc_track_lba_nwa(drive, nullptr, 0, &start, &next) > 0) {
            open.address = static_cast<DWORD>(next);
        } else if (Overwritable(drive)) {
            // Overwritable media start a new image after room for the head, so that it can take
            // further sessions; their space counts from block 0.
            open.address = chain::kSessionAlign;
            toc.freeBlocks = toc.freeBlocks > open.address ? toc.freeBlocks - open.address : 0;
        }
        toc.sessions.push_back(open);
    }
    toc.usedBlocks = end;
    return true;
}

bool ReadSpeeds(burn_drive* drive, std::vector<DWORD>& speeds)
{
    speeds.clear();
    burn_speed_descriptor* list = nullptr;
    if (burn_drive_get_speedlist(drive, &list) != 1 || !list)
        return false;
    int profile = 0;
    char profileName[80] = {};
    burn_disc_get_profile(drive, &profile, profileName);
    for (burn_speed_descriptor* item = list; item; item = item->next) {
        if (item->write_speed <= 0 || item->source == 3)
            continue;
        const DWORD code = SpeedCodeFromRate(item->write_speed, IsDvdProfile(profile));
        if (code && std::find(speeds.begin(), speeds.end(), code) == speeds.end())
            speeds.push_back(code);
    }
    burn_drive_free_speedlist(&list);
    std::sort(speeds.rbegin(), speeds.rend());
    return !speeds.empty();
}

bool EraseDrive(burn_drive* drive, bool quick, Event* cancel, Clock& clock)
{
    if (burn_disc_erasable(drive) != 1)
        return false;
    burn_disc_erase(drive, quick ? 1 : 0);
    burn_progress progress{};
    bool cancelled = false;
    while (burn_drive_get_status(drive, &progress) != BURN_DRIVE_IDLE) {
        if (!cancelled && cancel && cancel->IsSignalled()) {
            burn_drive_cancel(drive);
            cancelled = true;
        }
        clock.Sleep(100);
    }
    const bool well = burn_drive_wrote_well(drive) == 1 && !cancelled;
    burn_drive_re_assess(drive, 0);
    return well;
}

} // namespace disc::burnlib

namespace disc::burnlib {

bool HeldHere(const std::string& address)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_grabs.find(address);
    return found != g_grabs.end() && !found->second.expired();
}

} // namespace disc::burnlib
