#pragma once
// The server's Base64: the standard alphabet in groups of four characters, the last group
// filled up with "="; no line breaks or other characters. Decoding stops after the first
// group that yields fewer than three bytes.

#include <string>
#include <string_view>

namespace veltora {

// False when a character outside the alphabet, a misplaced "=" or an incomplete group comes
// before the stop.
bool DecodeBase64(std::string_view text, std::string* bytes);

} // namespace veltora
