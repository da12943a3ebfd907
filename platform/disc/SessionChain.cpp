#include "platform/disc/SessionChain.h"

#include <cstring>

namespace disc::chain {

namespace {

// Volume descriptors start at block 16 of a session; a set ends with type 255.
constexpr DWORD kDescriptorBlock = 16;
constexpr std::size_t kMaxSessions = 1000;
constexpr std::size_t kRootRecord = 156, kRootRecordBytes = 34;

std::uint32_t Le32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// The primary volume descriptor of the session at `block`; false when none is there.
bool ReadPvd(const BlockReader& read, DWORD block, unsigned char (&pvd)[kBlockBytes])
{
    return std::uint64_t(block) + kDescriptorBlock <= 0xFFFFFFFFu && read(block + kDescriptorBlock, pvd) &&
           pvd[0] == 1 && std::memcmp(pvd + 1, "CD001", 5) == 0;
}

// The volume space size that the session's primary descriptor gives: the session's own blocks,
// or at the head everything up to the newest session's end; 0 when there is no descriptor.
DWORD VolumeBlocks(const BlockReader& read, DWORD block)
{
    unsigned char pvd[kBlockBytes];
    return ReadPvd(read, block, pvd) ? Le32(pvd + 80) : 0;
}

// Whether the head is a copy of the session's descriptor: the same root directory.
bool HeadNamesSession(const BlockReader& read, DWORD block)
{
    unsigned char head[kBlockBytes], session[kBlockBytes];
    return ReadPvd(read, 0, head) && ReadPvd(read, block, session) &&
           std::memcmp(head + kRootRecord, session + kRootRecord, kRootRecordBytes) == 0;
}

} // namespace

DWORD AlignUp(std::uint64_t block)
{
    const std::uint64_t up = (block + kSessionAlign - 1) / kSessionAlign * kSessionAlign;
    return up > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(up);
}

std::vector<Session> ReadSessions(const BlockReader& read, std::uint64_t limitBlocks)
{
    std::vector<Session> sessions;
    const DWORD headEnd = VolumeBlocks(read, 0);
    bool whole = headEnd > kSessionAlign && headEnd <= limitBlocks;
    for (DWORD at = kSessionAlign; whole && at < headEnd && sessions.size() < kMaxSessions;) {
        const std::uint64_t end = std::uint64_t(at) + VolumeBlocks(read, at);
        whole = end > at && end <= headEnd;
        if (!whole)
            break;
        Track track;
        track.start = at;
        track.length = DWORD(end - at);
        track.indexes = {0, track.length};
        Session session;
        session.type = kSessionClosed;
        session.address = at;
        session.tracks.push_back(track);
        sessions.push_back(session);
        at = AlignUp(end);
    }
    if (whole && !sessions.empty()) {
        const Track& last = sessions.back().tracks.front();
        whole = last.start + last.length == headEnd && HeadNamesSession(read, last.start);
    }
    if (!whole)
        sessions.clear();
    return sessions;
}

bool IsSession(const BlockReader& read, DWORD start)
{
    return VolumeBlocks(read, start) != 0;
}

std::vector<unsigned char> MakeHead(const BlockReader& read, DWORD start)
{
    const std::uint64_t end = std::uint64_t(start) + VolumeBlocks(read, start);
    std::vector<unsigned char> head(std::size_t(kSessionAlign) * kBlockBytes);
    if (end == start || end > 0xFFFFFFFFu)
        return {};
    for (DWORD b = 0; b < kSessionAlign; ++b)
        if (!read(start + b, head.data() + std::size_t(b) * kBlockBytes))
            return {};
    // Past the descriptors a reader looks for nothing: only the set is patched.
    for (DWORD b = kDescriptorBlock; b < kSessionAlign; ++b) {
        unsigned char* d = head.data() + std::size_t(b) * kBlockBytes;
        if (std::memcmp(d + 1, "CD001", 5) != 0 || d[0] == 255)
            break;
        if (d[0] == 1 || d[0] == 2) {
            for (int i = 0; i < 4; ++i) {
                d[80 + i] = static_cast<unsigned char>(end >> (8 * i));
                d[87 - i] = static_cast<unsigned char>(end >> (8 * i));
            }
        }
    }
    return head;
}

} // namespace disc::chain
