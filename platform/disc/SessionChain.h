#pragma once
// Sessions on overwritable media (image files, rewritable DVDs and BDs), as xorriso lays them
// out: the first session at block 32, each further one at the next multiple of 32 after the one
// before, and at block 0 a copy of the newest session's descriptors that spans them all. Internal
// to platform/disc.

#include "platform/disc/Disc.h"

#include <functional>
#include <vector>

namespace disc::chain {

// Sessions start on multiples of this; the head takes the blocks before the first.
constexpr DWORD kSessionAlign = 32;

// Reads one block; false when it cannot be read.
using BlockReader = std::function<bool(DWORD block, unsigned char* out)>;

DWORD AlignUp(std::uint64_t block);
// The closed sessions, found from block 32 by each session's size up to the end that the head
// gives, the head naming the last of them; none for a plain image, a damaged chain or a session
// that reaches past `limitBlocks`.
std::vector<Session> ReadSessions(const BlockReader& read, std::uint64_t limitBlocks);
// Whether blocks written at `start` begin a session (hold a primary volume descriptor).
bool IsSession(const BlockReader& read, DWORD start);
// The head that names the session at `start`: its first 32 blocks, their volume space size
// spanning every session up to its end; empty when the session has no descriptor.
std::vector<unsigned char> MakeHead(const BlockReader& read, DWORD start);

} // namespace disc::chain
