#include "sharing/WebLayout.h"

#include <algorithm>

namespace {

std::int32_t LineHeights(DWORD bits, bool withNotes)
{
    std::int32_t sum = 0;
    for (int bit : {0, 1, 2, 3, 5, 7})
        if (bits & (1u << bit))
            sum += 16;
    if (bits & (1u << 4))
        sum += 15;
    if (withNotes && (bits & (1u << 6)))
        sum += 32;
    return sum;
}

// A value read as unsigned above the limit (so any negative value) becomes the limit.
DWORD Limited(std::int32_t value, DWORD limit)
{
    return static_cast<DWORD>(value) > limit ? limit : static_cast<DWORD>(value);
}

std::int32_t Signed(DWORD value)
{
    return static_cast<std::int32_t>(value);
}

DWORD TreeWidthFor(DWORD pageWidth)
{
    const std::int32_t width = Signed(pageWidth);
    std::int32_t tree = width < 640 ? 200 : width <= 800 ? 240 : width <= 1024 ? 260 : 300;
    return static_cast<DWORD>(std::clamp(tree, 200, 300));
}

} // namespace

std::int32_t ThumbLabelHeight(DWORD bits)
{
    return LineHeights(bits, false);
}

std::int32_t ImageLabelHeight(DWORD bits)
{
    return LineHeights(bits, true);
}

PhotoServerHtmlSettings ComputeFixedPageLayout(const PhotoServerHtmlSettings& in)
{
    PhotoServerHtmlSettings out = in;
    const std::int32_t w = Signed(in.pageWidth), h = Signed(in.pageHeight), t = Signed(in.treeWidth);
    const std::int32_t rows = Signed(in.thumbRows), cols = Signed(in.thumbCols);
    out.thumbWidth = static_cast<DWORD>((w - t - 50) / cols - 50);
    out.thumbHeight = static_cast<DWORD>((h - 160) / rows - ThumbLabelHeight(in.thumbLabel) - 30);
    out.imageHeight = Limited(h - 175 - ImageLabelHeight(in.imageLabel), in.imageMaxHeight);
    out.imageWidth = Limited(w - t - 110, in.imageMaxWidth);
    return out;
}

PhotoServerHtmlSettings ComputeAutoHeightLayout(const PhotoServerHtmlSettings& in)
{
    PhotoServerHtmlSettings out = in;
    const std::int32_t w = Signed(in.pageWidth), t = Signed(in.treeWidth);
    const std::int32_t rows = Signed(in.thumbRows), cols = Signed(in.thumbCols);
    const std::int32_t side = (w - t - 50) / cols - 50;
    out.thumbWidth = out.thumbHeight = static_cast<DWORD>(side);
    const std::int32_t room = w - t - 60;
    out.imageHeight = Limited(room, in.imageMaxHeight);
    out.imageWidth = Limited(room, in.imageMaxWidth);
    const std::int32_t thumbLines = ThumbLabelHeight(in.thumbLabel);
    const std::int32_t byThumbs = rows * (side + thumbLines + 30) + 190;
    const std::int32_t byPicture = Signed(in.imageHeight) + thumbLines + ImageLabelHeight(in.imageLabel) + 135;
    out.pageHeight = static_cast<DWORD>(std::max(byThumbs, byPicture));
    return out;
}

PhotoServerHtmlSettings ComputeWebLayout(const PhotoServerHtmlSettings& in)
{
    // Rows and columns below 1 never reach here through the pages; hold them so a stored value
    // cannot divide by zero.
    PhotoServerHtmlSettings held = in;
    held.thumbRows = std::max<DWORD>(held.thumbRows, 1);
    held.thumbCols = std::max<DWORD>(held.thumbCols, 1);
    PhotoServerHtmlSettings out = in.autoHeight ? ComputeAutoHeightLayout(held) : ComputeFixedPageLayout(held);
    out.thumbRows = in.thumbRows;
    out.thumbCols = in.thumbCols;
    out.treeWidth = TreeWidthFor(in.pageWidth);
    return out;
}

bool IsThumbnailSizeValid(std::int32_t width, std::int32_t height)
{
    return width >= 25 && width <= 240 && height >= 25 && height <= 240;
}

DWORD HeaderHeightFor(DWORD current, bool useBackground, std::int64_t pictureHeight, bool useText)
{
    std::int64_t height = std::max<std::int64_t>(current, 90);
    if (useBackground)
        height = pictureHeight < 80 || pictureHeight > 2147483637 ? 90 : pictureHeight + 10;
    if (useText)
        height = std::max<std::int64_t>(height, 90);
    return static_cast<DWORD>(std::min<std::int64_t>(height, 200));
}
