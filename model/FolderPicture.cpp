// The folder picture: up to four pictures of a folder drawn on a gradient.

#include "model/DirEntry.h"

#include "core/PathUtils.h"
#include "imaging/Geometry.h"
#include "model/DataManagerContext.h"
#include "model/FileFolder.h"
#include "imaging/SharedDib.h"
#include "plugins/host/Image.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kPictureCells = 4;

struct Rgb {
    int red, green, blue;
};

// The gradient runs from above the top edge (row -5) down to the bottom edge.
constexpr Rgb kGradientTop{255, 251, 158};
constexpr Rgb kGradientBottom{250, 208, 102};
constexpr int kGradientStartRow = -5;

int ColourOf(const Rgb& c)
{
    return c.blue | (c.green << 8) | (c.red << 16);
}

void FillGradient(Dib& dib)
{
    const LONG width = dib.GetWidth(), height = dib.GetHeight();
    const int span = height - kGradientStartRow;
    for (LONG y = 0; y < height; ++y) {
        const int along = y - kGradientStartRow;
        auto mix = [&](int top, int bottom) { return top + (bottom - top) * along / span; };
        const int colour =
            ColourOf({mix(kGradientTop.red, kGradientBottom.red), mix(kGradientTop.green, kGradientBottom.green),
                      mix(kGradientTop.blue, kGradientBottom.blue)});
        for (LONG x = 0; x < width; ++x)
            dib.SetPixel24(x, y, colour);
    }
}

// The thumbnail from memory scaled into the cell (at least 2 by 2), else the picture decoded
// to fit inside the cell's frame.
Dib* CellPicture(const DirEntryRefCountPtr& entry, int cellWidth, int cellHeight)
{
    SharedDib* thumbnail = nullptr;
    if (entry->GetThumbnail(entry, &thumbnail, 0, 0, false) && thumbnail) {
        const Dib& source = thumbnail->GetDib();
        Dib* scaled = nullptr;
        if (source.GetWidth() > 0 && source.GetHeight() > 0) {
            const double scale = std::min(static_cast<double>(cellWidth) / source.GetWidth(),
                                          static_cast<double>(cellHeight) / source.GetHeight());
            const int width = std::max(2, static_cast<int>(source.GetWidth() * scale));
            const int height = std::max(2, static_cast<int>(source.GetHeight() * scale));
            scaled = ResampleDibOrNull(&source, width, height, 5, nullptr, nullptr);
        }
        thumbnail->Release();
        if (scaled)
            return scaled;
    }
    // A picture of its own: the entry's cached one may be on the viewer's screen.
    std::unique_ptr<Image> image(entry->GetImage(true));
    return image ? DecodeImageToFit(*image, cellWidth - 1, cellHeight - 1, 1) : nullptr;
}

// The picture centred at the cell, over a black rectangle one pixel right of and below it.
void DrawInCell(Dib& target, const Dib& picture, int cellX, int cellY, int cellWidth, int cellHeight)
{
    const LONG width = picture.GetWidth(), height = picture.GetHeight();
    const LONG left = cellX + cellWidth / 2 - width / 2;
    const LONG top = cellY + cellHeight / 2 - height / 2;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            target.SetPixel24(left + 1 + x, top + 1 + y, 0);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            target.SetPixel24(left + x, top + y, static_cast<int>(picture.GetPixel(x, y)));
}

} // namespace

Dib* ComposeFolderPicture(const CDirRefTable& entries, CDataManagerContext* context)
{
    SIZE thumbnail;
    if (context)
        context->GetThumbnailSize(&thumbnail);
    else
        CDataManagerContext::GetDefaultThumbnailSize(&thumbnail);
    const int width = thumbnail.cx - 6, height = thumbnail.cy - 13;
    const int cellWidth = (width - 4) / 2, cellHeight = (height - 4) / 2;
    if (cellWidth < 2 || cellHeight < 2)
        return nullptr;
    Dib* dib = NewDib(width, height, 24);
    if (!dib)
        return nullptr;
    FillGradient(*dib);
    const int cellX[kPictureCells] = {0, cellWidth + 4, 0, cellWidth + 4};
    const int cellY[kPictureCells] = {0, 0, cellHeight + 4, cellHeight + 4};
    for (std::int32_t i = 0; i < std::min(entries.GetCount(), kPictureCells); ++i) {
        Dib* picture = CellPicture(entries[i], cellWidth, cellHeight);
        if (!picture)
            continue;
        DrawInCell(*dib, *picture, cellX[i], cellY[i], cellWidth, cellHeight);
        DeleteDib(picture);
    }
    return dib;
}

SharedDib* CFileFolder::CreateFolderPicture(const std::string& path, CDataManagerContext* context)
{
    if (!context || IsRootPath(path.c_str()))
        return nullptr;
    DirEntryRefCountPtr folder = context->GetEntry(path);
    if (!folder || !folder->IsContainer() || !folder->HasDistinctTitle())
        return nullptr;
    ItemIDListHolder idList;
    folder->GetIDList(idList, false);
    CDirRefTable listed;
    context->BrowseFolder(path, idList.Get(), listed, {});
    CDirRefTable pictures;
    for (std::int32_t i = 0; i < listed.GetCount() && pictures.GetCount() < kPictureCells; ++i)
        if (listed[i]->IsImage())
            pictures.Add(listed[i]);
    if (pictures.GetCount() == 0)
        return nullptr;
    return SharedDib::SharedDibFromDib(ComposeFolderPicture(pictures, context));
}
