#include "printlayout/composer/ImageInfo.h"

#include "core/Formatting.h"
#include "printlayout/composer/ComposerResources.h"

#include <cstdint>
#include <limits>

std::string UncompressedSizeText(int pages, int width, int height, int bitsPerPixel)
{
    long long bytes = 0;
    if (pages > 0 && width > 0 && height > 0 && bitsPerPixel > 0) {
        // Wide enough for any product of four 32-bit values; the total is held at the 64-bit limit.
        const __int128 perPage = static_cast<__int128>(width) * height * bitsPerPixel / 8;
        const __int128 total = perPage * pages;
        const __int128 limit = std::numeric_limits<long long>::max();
        bytes = static_cast<long long>(total > limit ? limit : total);
    }
    char text[kFileSizeTextSize];
    FormatFileSize(bytes, text);
    return text;
}

std::string ColoursText(int bitsPerPixel)
{
    if (bitsPerPixel >= 1 && bitsPerPixel <= 8)
        return std::to_string(1 << bitsPerPixel);
    if (bitsPerPixel == 15 || bitsPerPixel == 16)
        return ComposerString(IDS_TC_HIGH_COLOUR);
    if (bitsPerPixel == 24 || bitsPerPixel == 32)
        return ComposerString(IDS_TC_TRUE_COLOUR);
    return ComposerString(IDS_TC_UNKNOWN_COLOURS);
}
