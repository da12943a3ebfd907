#pragma once
// Arithmetic of device measures made from stored settings. Margins, spacings and line counts
// come from the settings store and may be any number: products are cut toward zero and held
// inside the int range, sums and products of counts are made in 64 bits.

#include "platform/base/Types.h"
#include "platform/ui/Drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace printing {

inline LONG CutToLong(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<LONG>(value);
}

inline LONG Saturate(std::int64_t value)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The alignment 0, 1, 2 (left, centre, right) replaces the format; any other value keeps it.
inline UINT AlignedFormat(int alignment, UINT format)
{
    switch (alignment) {
    case 0: return DT_LEFT;
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    default: return format;
    }
}

// A text band: a fixed count of single lines or the wrapped height, never more than the height
// that is left (so a huge stored count fails the layout instead of wrapping negative).
inline int BandHeight(int oneLine, int wrapped, bool fixedLines, std::int32_t lines, LONG available)
{
    const std::int64_t height = fixedLines ? std::int64_t{oneLine} * lines : wrapped;
    return static_cast<int>(std::clamp<std::int64_t>(height, 0, std::max<LONG>(available, 0)));
}

}  // namespace printing
