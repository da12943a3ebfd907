#pragma once
// The 16-byte ids of form-data sections and blocks, and their 36-character text form
// (8-4-4-4-12 lower-case hexadecimal digits with hyphens, no braces). Pure functions, usable
// from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct PffGuid {
    std::array<std::uint8_t, 16> bytes{};

    bool IsZero() const;
    friend bool operator==(const PffGuid&, const PffGuid&) = default;
};

// A new random id.
PffGuid PffNewGuid();
std::string PffGuidToString(const PffGuid& id);
// The id a text names; a text that is no id gives the all-zero id.
PffGuid PffGuidFromString(std::string_view text);
