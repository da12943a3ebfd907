#pragma once
// The colour names of X pixmaps and their values; the table ends with an entry whose name is
// empty.

#include <cstddef>
#include <cstdint>

struct XpmColorName {
    const char* name;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

extern const XpmColorName XpmColorNames[];

// The entry whose name equals the text, ignoring letter case; null when there is none.
const XpmColorName* FindXpmColorName(const char* name, std::size_t length);
