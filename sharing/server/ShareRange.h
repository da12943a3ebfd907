#pragma once
// The Range header of a request for a body: which part of the body it selects. A header from
// outside, read whatever it holds.
//
// Threads: any; no state.

#include <cstdint>
#include <string_view>

namespace sharehttp {

enum class RangeChoice { Whole, Part, Outside };

// A Range header of one byte range within a body of the size selects that part (*first and
// *length, length at least 1); one that lies wholly past the end (or asks for the last 0 bytes)
// is Outside; several ranges, another unit or a malformed header select the whole body.
RangeChoice ChooseRange(std::string_view header, std::uint64_t size, std::uint64_t* first, std::uint64_t* length);

} // namespace sharehttp
