#include "editing/tools/PixelColor.h"

namespace {

BOOL FromTable(const Dib& image, unsigned index, PixelBgr* out)
{
    if (index >= GetDibColorCount(image.header))
        return FALSE;
    const RGBQUAD& c = image.GetColorTable()[index];
    *out = PixelBgr{c.rgbBlue, c.rgbGreen, c.rgbRed};
    return TRUE;
}

} // namespace

BOOL GetDibPixelColor(const Dib* image, int x, int row, PixelBgr* out)
{
    if (!image || !image->header || !image->bits || !out || x < 0 || row < 0 || x >= image->GetWidth() ||
        row >= image->GetHeight())
        return FALSE;
    const BYTE* line = image->Row(row);
    const std::size_t at = static_cast<std::size_t>(x);
    switch (image->header->biBitCount) {
    case 1:
        return FromTable(*image, (line[at / 8] >> (7 - at % 8)) & 1, out);
    case 4:
        return FromTable(*image, at % 2 ? line[at / 2] & 0x0F : line[at / 2] >> 4, out);
    case 8:
        return FromTable(*image, line[at], out);
    case 15:
    case 16: {
        const unsigned v = line[2 * at] | (line[2 * at + 1] << 8);
        *out =
            PixelBgr{static_cast<BYTE>(v << 3), static_cast<BYTE>((v >> 2) & 0xF8), static_cast<BYTE>((v >> 7) & 0xF8)};
        return TRUE;
    }
    case 24:
        *out = PixelBgr{line[3 * at], line[3 * at + 1], line[3 * at + 2]};
        return TRUE;
    case 64:
        *out = PixelBgr{line[8 * at + 5], line[8 * at + 3], line[8 * at + 1]};
        return TRUE;
    default:
        // Another layout has no colour this reading could name: a pick reports nothing.
        return FALSE;
    }
}
