#include "editing/pages/HueStrip.h"

#include "imaging/Color.h"

#include <cstring>

Dib* CreateHueSpectrumDib(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    Dib* dib = NewDib(width, height, 24);
    if (!dib)
        return nullptr;
    BYTE* top = dib->Row(0);
    for (int x = 0; x < width; ++x) {
        BYTE* p = top + 3 * static_cast<std::size_t>(x);
        HslToRgb8(static_cast<float>(x) / static_cast<float>(width), 1.0f, 0.5f, &p[2], &p[1], &p[0]);
    }
    for (int y = 1; y < height; ++y)
        std::memcpy(dib->Row(y), top, 3 * static_cast<std::size_t>(width));
    return dib;
}
