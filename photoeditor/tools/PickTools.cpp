#include "photoeditor/tools/PickTools.h"

#include "editing/view/SelectionMask.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "imaging/Operations.h"
#include "photoeditor/Utilities.h"

#include <cstring>

namespace {

enum : UINT { kTextFill = 689, kTextMagicWand = 694 };

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

bool Inside(const Dib* picture, int x, int y)
{
    return picture && x >= 0 && y >= 0 && x < picture->GetWidth() && y < picture->GetHeight();
}

// What identifies a picture's content: its header, colour table and pixels.
std::vector<BYTE> ContentKey(const Dib& picture)
{
    const std::size_t table = GetDibColorCount(picture.header) * sizeof(RGBQUAD);
    std::vector<BYTE> key(sizeof(BITMAPINFOHEADER) + table + picture.GetImageSize());
    std::memcpy(key.data(), picture.header, sizeof(BITMAPINFOHEADER));
    if (table)
        std::memcpy(key.data() + sizeof(BITMAPINFOHEADER), picture.GetColorTable(), table);
    std::memcpy(key.data() + sizeof(BITMAPINFOHEADER) + table, picture.bits, picture.GetImageSize());
    return key;
}

} // namespace

COLORREF PixelColourRef(const Dib* picture, int x, int y)
{
    if (!Inside(picture, x, y) || !picture->bits)
        return 0;
    const int bits = picture->header->biBitCount;
    if (bits == 48 || bits == 64) {
        // Deep rows hold red, green and blue words: their high bytes.
        const BYTE* pixel = picture->Row(y) + static_cast<std::size_t>(x) * (bits / 8);
        return RGB(pixel[1], pixel[3], pixel[5]);
    }
    if (bits == 32) {
        const BYTE* pixel = picture->Row(y) + 4 * static_cast<std::size_t>(x);
        return RGB(pixel[2], pixel[1], pixel[0]);
    }
    return GetPixelColor(*picture, x, y);
}

TrueColourCache::~TrueColourCache()
{
    DeleteDib(converted_);
}

const Dib* TrueColourCache::Get(const Dib* picture)
{
    if (!picture || !picture->bits)
        return nullptr;
    if (picture->GetPixelFormat() == PF_RGB24)
        return picture;
    // A palette picture is converted once per version of its pixels, not at every click.
    std::vector<BYTE> key = ContentKey(*picture);
    if (converted_ && key == key_)
        return converted_;
    DeleteDib(converted_);
    converted_ = nullptr;
    Dib* converted = ConvertDibToFormat(const_cast<Dib*>(picture), PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (!converted || converted == picture)
        return nullptr;
    converted_ = converted;
    key_ = std::move(key);
    return converted_;
}

void CFloodFillTool::OnButtonDown(int x, int y, UINT flags)
{
    const Dib* picture = GetEditImage();
    const COLORREF colour = flags & kToolLButton ? GetForegroundColor() : GetBackgroundColor();
    RECT whole{0, 0, GetImageSize().x(), GetImageSize().y()};
    if (!Inside(picture, x, y)) {
        InvalidateImageRect(whole, false);
        return;
    }
    SetBusyCursor(true);
    SelectionMask area;
    const Dib* trueColour = trueColour_.Get(picture);
    if (trueColour && area.Init(picture->GetWidth(), picture->GetHeight()))
        area.GrowFrom(trueColour, x, y, trueColour->Row(y) + 3 * x, GetSettings().FloodFillThreshold, FALSE);
    const RECT bounds = area.GetBounds();
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        const BITMAPINFOHEADER& header = *picture->header;
        DibPtr block(CreateFilledDib(bounds.right - bounds.left, bounds.bottom - bounds.top, header.biBitCount, colour,
                                     GetDibColorCount(&header), picture->GetColorTable()));
        CompositeParams params;
        params.x = bounds.left;
        params.y = bounds.top;
        params.mode = GetSettings().BlendMode;
        params.opacity = GetSettings().Opacity;
        Dib* filled =
            block ? CompositeDibsIntoNew(picture, area.GetMask(), block.get(), nullptr, params, 0, 0) : nullptr;
        if (filled)
            CommitEdit(filled, bounds, kTextFill);
    }
    InvalidateImageRect(whole, false);
    SetBusyCursor(false);
}

void CMagicWandTool::OnButtonUp(int x, int y, UINT flags)
{
    const Dib* picture = GetEditImage();
    if (!(flags & kToolLButton) || !Inside(picture, x, y))
        return;
    const SelectionMask* current = GetSelection();
    const RECT bounds = current ? current->GetBounds() : RECT{};
    const bool empty = bounds.right <= bounds.left || bounds.bottom <= bounds.top;
    const bool adding = (flags & kToolShift) != 0;
    if (!empty && !adding) {
        // A click with a selection deselects; the next one selects anew.
        CommitSelection(nullptr, kTextMagicWand);
        return;
    }
    auto selection = std::make_unique<SelectionMask>();
    const bool made =
        current ? selection->CopyFrom(*current) : selection->Init(picture->GetWidth(), picture->GetHeight());
    if (!made)
        return;
    SetBusyCursor(true);
    const Dib* trueColour = trueColour_.Get(picture);
    if (trueColour) {
        const BYTE* seed = trueColour->Row(y) + 3 * x;
        const DWORD colour = static_cast<DWORD>(seed[2]) << 16 | static_cast<DWORD>(seed[1]) << 8 | seed[0];
        if (GetSettings().MagicWandType != 0)
            selection->SelectColorRange(trueColour, colour, GetSettings().MagicWandThreshold);
        else
            selection->GrowFrom(trueColour, x, y, seed, GetSettings().MagicWandThreshold, adding ? TRUE : FALSE);
    }
    InvalidateImageRect(RECT{0, 0, GetImageSize().x(), GetImageSize().y()}, false);
    SetBusyCursor(false);
    if (trueColour)
        CommitSelection(std::move(selection), kTextMagicWand);
}

void CEyedropperTool::Pick(int x, int y, UINT flags)
{
    const Dib* picture = GetEditImage();
    if (!Inside(picture, x, y))
        return;
    const COLORREF colour = PixelColourRef(picture, x, y);
    if (flags & kToolLButton)
        PickForegroundColor(colour);
    if (flags & kToolRButton)
        PickBackgroundColor(colour);
}
