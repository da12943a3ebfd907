#include "desktopgrab/CaptureGeometry.h"

#include "platform/base/DibLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace desktopgrab {

ScreenRect NormaliseRect(int x0, int y0, int x1, int y1)
{
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

ScreenRect ClampRectToScreen(ScreenRect r, int w, int h, int screenWidth, int screenHeight)
{
    if (r.left < 0) {
        r.left = 0;
        r.right = w;
    }
    if (r.top < 0) {
        r.top = 0;
        r.bottom = h;
    }
    if (r.right > screenWidth) {
        r.right = screenWidth;
        r.left = screenWidth - w;
    }
    if (r.bottom > screenHeight) {
        r.bottom = screenHeight;
        r.top = screenHeight - h;
    }
    return r;
}

ScreenRect FixedRegionAt(int x, int y, int w, int h, int screenWidth, int screenHeight)
{
    ScreenRect r{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
    if (w == 1) {
        r.left = x;
        r.right = x + 1;
        if (h == 1) {
            r.top = y;
            r.bottom = y + 1;
        }
    } else if (h == 1) {
        r.top = y;
        r.bottom = y + 1;
    }
    return ClampRectToScreen(r, w, h, screenWidth, screenHeight);
}

std::string SizeLabel(const ScreenRect& r)
{
    return std::to_string(std::abs(r.right - r.left)) + "x" + std::to_string(std::abs(r.bottom - r.top));
}

Pixels Crop(const Pixels& picture, const ScreenRect& wanted)
{
    const ScreenRect r{std::max(wanted.left, 0), std::max(wanted.top, 0), std::min(wanted.right, picture.width),
                       std::min(wanted.bottom, picture.height)};
    Pixels out;
    if (r.Empty())
        return out;
    out.width = r.Width();
    out.height = r.Height();
    out.argb.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = r.top; y < r.bottom; ++y) {
        const auto row = picture.argb.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        out.argb.insert(out.argb.end(), row + r.left, row + r.right);
    }
    return out;
}

void DrawCursorAt(Pixels& picture, const capture::CursorImage& cursor, int x, int y)
{
    const Pixels& image = cursor.image;
    const int left = x - cursor.hotX;
    const int top = y - cursor.hotY;
    for (int cy = 0; cy < image.height; ++cy) {
        const int py = top + cy;
        if (py < 0 || py >= picture.height)
            continue;
        for (int cx = 0; cx < image.width; ++cx) {
            const int px = left + cx;
            if (px < 0 || px >= picture.width)
                continue;
            // The cursor's colours are premultiplied: out = src + dst * (1 - alpha).
            const std::uint32_t src = image.At(cx, cy);
            const std::uint32_t alpha = src >> 24;
            std::uint32_t& dst = picture.argb[static_cast<std::size_t>(py) * picture.width + px];
            std::uint32_t out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t s = (src >> shift) & 0xff;
                const std::uint32_t d = (dst >> shift) & 0xff;
                out |= std::min<std::uint32_t>(255, s + d * (255 - alpha) / 255) << shift;
            }
            dst = out;
        }
    }
}

std::vector<std::uint8_t> PackDib(const Pixels& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    const std::size_t stride = (static_cast<std::size_t>(picture.width) * 24 + 31) / 32 * 4;
    const std::size_t imageSize = stride * picture.height;
    std::vector<std::uint8_t> block(sizeof(BITMAPINFOHEADER) + imageSize, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = picture.width;
    header.biHeight = picture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(imageSize);
    std::memcpy(block.data(), &header, sizeof header);
    std::uint8_t* bits = block.data() + sizeof header;
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = bits + stride * static_cast<std::size_t>(picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.At(x, y);
            row[3 * x] = static_cast<std::uint8_t>(p);
            row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return block;
}

} // namespace desktopgrab
