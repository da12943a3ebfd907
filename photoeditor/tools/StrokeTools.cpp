#include "photoeditor/tools/StrokeTools.h"

#include "imaging/Dib.h"
#include "imaging/Operations.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

enum : UINT {
    kTextBlur = 676,
    kTextPencil = 700,
    kTextSharpen = 709,
    kTextDodge = 838,
    kTextBurn = 840,
};

// The composite modes only burn and dodge use.
enum : int { kBlendDodge = 3, kBlendBurn = 4 };

struct StrokeDibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using StrokeDibPtr = std::unique_ptr<Dib, StrokeDibDeleter>;

RECT PointRect(int x, int y)
{
    return RECT{x, y, x, y};
}

void IncludeStrokePoint(RECT& rect, int x, int y)
{
    rect.left = std::min<LONG>(rect.left, x);
    rect.top = std::min<LONG>(rect.top, y);
    rect.right = std::max<LONG>(rect.right, x);
    rect.bottom = std::max<LONG>(rect.bottom, y);
}

RECT GrownStrokeRect(RECT rect, int by)
{
    return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

void SetMaskPixel(Dib* mask, int x, int y, BYTE value)
{
    if (x >= 0 && y >= 0 && x < mask->GetWidth() && y < mask->GetHeight())
        mask->Row(y)[x] = value;
}

// A disc of exactly that many pixels across, its centre on (x, y) (half a pixel up and left
// for even diameters), so that a click paints a dab as wide as the nib.
void FillDisc(Dib* mask, int x, int y, int diameter, BYTE value)
{
    const int half = diameter / 2;
    const double centre = (diameter - 1) / 2.0;
    const double radius2 = diameter * diameter / 4.0;
    for (int j = 0; j < diameter; ++j)
        for (int i = 0; i < diameter; ++i)
            if ((i - centre) * (i - centre) + (j - centre) * (j - centre) <= radius2)
                SetMaskPixel(mask, x - half + i, y - half + j, value);
}

} // namespace

void PaintColourThroughMask(Dib* picture, const Dib* mask, int left, int top, COLORREF colour)
{
    const int bitCount = picture->header->biBitCount;
    const int index = bitCount <= 8 ? NearestColorIndex(picture, colour) : 0;
    const bool grey16 = picture->header->biCompression == 1000;
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    for (int my = 0; my < mask->GetHeight(); ++my) {
        const int y = top + my;
        if (y < 0 || y >= picture->GetHeight())
            continue;
        const BYTE* m = mask->Row(my);
        BYTE* row = picture->Row(y);
        for (int mx = 0; mx < mask->GetWidth(); ++mx) {
            const int x = left + mx;
            if (!m[mx] || x < 0 || x >= picture->GetWidth())
                continue;
            switch (bitCount) {
            case 1:
            case 4: {
                const int shift = 8 - bitCount - (x * bitCount) % 8;
                BYTE& byte = row[x * bitCount / 8];
                const int bits = (1 << bitCount) - 1;
                byte = static_cast<BYTE>((byte & ~(bits << shift)) | ((index & bits) << shift));
                break;
            }
            case 8:
                row[x] = static_cast<BYTE>(index);
                break;
            case 16: {
                const WORD value = grey16 ? static_cast<WORD>((r * 77 + g * 151 + b * 28) / 256 * 257)
                                          : static_cast<WORD>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                row[2 * x] = static_cast<BYTE>(value);
                row[2 * x + 1] = static_cast<BYTE>(value >> 8);
                break;
            }
            case 24:
            case 32:
                row[x * bitCount / 8] = static_cast<BYTE>(b);
                row[x * bitCount / 8 + 1] = static_cast<BYTE>(g);
                row[x * bitCount / 8 + 2] = static_cast<BYTE>(r);
                break;
            case 48:
            case 64: {
                // Deep rows hold red, green and blue words in that order.
                WORD* words = reinterpret_cast<WORD*>(row + static_cast<std::size_t>(x) * (bitCount / 8));
                words[0] = static_cast<WORD>(r * 257);
                words[1] = static_cast<WORD>(g * 257);
                words[2] = static_cast<WORD>(b * 257);
                break;
            }
            default:
                return;
            }
        }
    }
}

namespace {

// The patch of a segment: origin in the picture and size, with the nib inside it.
struct Patch {
    int left;
    int top;
    int width;
    int height;
};

Patch SegmentPatch(int x0, int y0, int x1, int y1, int width)
{
    const int half = width / 2;
    return Patch{std::min(x0, x1) - 1 - half, std::min(y0, y1) - 1 - half, std::abs(x1 - x0) + width + 2,
                 std::abs(y1 - y0) + width + 2};
}

} // namespace

Dib* NewMaskDib(int width, int height, BYTE value)
{
    RGBQUAD grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* mask = NewDib(width, height, 8, 256, grey);
    if (mask && value)
        std::fill(mask->bits, mask->bits + mask->GetImageSize(), value);
    return mask;
}

void DrawMaskLine(Dib* mask, int x0, int y0, int x1, int y1, int width, BYTE value)
{
    if (!mask || !mask->bits)
        return;
    if (x0 == x1 && y0 == y1) {
        FillDisc(mask, x0, y0, std::max(width, 1), value);
        return;
    }
    const int height = mask->GetHeight();
    QImage image(mask->bits, mask->GetWidth(), height, static_cast<qsizetype>(mask->GetStride()),
                 QImage::Format_Grayscale8);
    QPainter painter(&image);
    // A hard nib: every pixel is either painted or not.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The rows are stored bottom-up. A one-pixel pen draws a point at its pixel; a wider one
    // covers the pixels whose centres it holds, so its points move to the centres.
    const bool thin = width <= 1;
    painter.setTransform(QTransform(1, 0, 0, -1, 0, thin ? height - 1 : height));
    const double centre = thin ? 0.0 : 0.5;
    QPen pen(QColor(value, value, value), std::max(width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A one-pixel nib runs through the pixel centres, as a line drawing does.
    pen.setCosmetic(width <= 1);
    painter.setPen(pen);
    painter.drawLine(QPointF(x0 + centre, y0 + centre), QPointF(x1 + centre, y1 + centre));
    painter.end();
    SetMaskPixel(mask, x0, y0, value);
}

Dib* CopyRectClamped(const Dib* picture, int left, int top, int width, int height)
{
    if (!picture || !picture->bits || picture->header->biBitCount != 24 || width <= 0 || height <= 0)
        return nullptr;
    Dib* patch = NewDib(width, height, 24);
    if (!patch)
        return nullptr;
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    for (int y = 0; y < height; ++y) {
        const BYTE* from = picture->Row(std::clamp(top + y, 0, ph - 1));
        BYTE* to = patch->Row(y);
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = from + 3 * std::clamp(left + x, 0, pw - 1);
            std::copy(pixel, pixel + 3, to + 3 * x);
        }
    }
    return patch;
}

int NearestColorIndex(const Dib* picture, COLORREF colour)
{
    const RGBQUAD* table = picture ? picture->GetColorTable() : nullptr;
    const int count = picture ? static_cast<int>(GetDibColorCount(picture->header)) : 0;
    int best = 0;
    long best2 = -1;
    for (int i = 0; table && i < count; ++i) {
        const long dr = table[i].rgbRed - GetRValue(colour);
        const long dg = table[i].rgbGreen - GetGValue(colour);
        const long db = table[i].rgbBlue - GetBValue(colour);
        const long d2 = dr * dr + dg * dg + db * db;
        if (best2 < 0 || d2 < best2) {
            best2 = d2;
            best = i;
        }
    }
    return best;
}

// ---- Pencil, burn and dodge --------------------------------------------------------------------

CStrokeTool::~CStrokeTool()
{
    Abandon();
}

bool CStrokeTool::CanBlend(int pixelFormat) const
{
    return pixelFormat == PF_RGB24;
}

void CStrokeTool::Abandon()
{
    drawing_ = false;
    DeleteDib(coverage_);
    coverage_ = nullptr;
    EndWorkingCopy();
}

void CStrokeTool::OnButtonDown(int x, int y, UINT flags)
{
    if (drawing_)
        return;
    if (flags & kToolRButton)
        colour_ = GetBackgroundColor();
    else if (flags & kToolLButton)
        colour_ = GetForegroundColor();
    else
        return;
    previousX_ = x;
    previousY_ = y;
    stroke_ = PointRect(x, y);
    blended_ = GetImageFormat() == PF_RGB24;
    if (!BeginWorkingCopy())
        return;
    drawing_ = true;
    if (!blended_)
        return;
    const QPoint size = GetImageSize();
    coverage_ = NewMaskDib(size.x(), size.y(), 255);
    if (!coverage_ || !DrawSegment(x, y, x, y, false))
        Abandon();
}

bool CStrokeTool::DrawSegment(int x0, int y0, int x1, int y1, bool continuing)
{
    const ToolSettings& settings = GetSettings();
    const int w = settings.LineWidth;
    const Patch p = SegmentPatch(x0, y0, x1, y1, w);
    const int sx0 = x0 - p.left, sy0 = y0 - p.top, sx1 = x1 - p.left, sy1 = y1 - p.top;
    // Only the pixels under the mask are blended, and all of them take the paint colour.
    StrokeDibPtr patch(NewDib(p.width, p.height, 24));
    StrokeDibPtr mask(NewMaskDib(p.width, p.height, 0));
    if (!patch || !mask)
        return false;
    FillDib24(patch.get(), colour_);
    DrawMaskLine(mask.get(), sx0, sy0, sx1, sy1, w, 255);
    const bool additive = settings.AdditiveBlending != 0;
    // The joint was painted by the segment before.
    if (continuing && additive)
        DrawMaskLine(mask.get(), sx0, sy0, sx0, sy0, w, 0);
    CompositeParams params;
    params.x = p.left;
    params.y = p.top;
    params.mode = BlendMode();
    params.opacity = settings.Opacity;
    CompositeDibs(WorkingCopy(), additive ? nullptr : coverage_, patch.get(), mask.get(), params, 0, 0);
    if (!additive)
        DrawMaskLine(coverage_, x0, y0, x1, y1, w, 0);
    const RECT changed{std::min(x0, x1) - 3, std::min(y0, y1) - 3, std::max(x0, x1) - 3, std::max(y0, y1) - 3};
    InvalidateImageRect(GrownStrokeRect(changed, w + 5), false);
    return true;
}

void CStrokeTool::DrawPlainSegment(int x0, int y0, int x1, int y1)
{
    const int w = GetSettings().LineWidth;
    if (x0 == x1 && y0 == y1)
        return;
    const Patch p = SegmentPatch(x0, y0, x1, y1, w);
    StrokeDibPtr mask(NewMaskDib(p.width, p.height, 0));
    if (!mask)
        return;
    DrawMaskLine(mask.get(), x0 - p.left, y0 - p.top, x1 - p.left, y1 - p.top, w, 255);
    PaintColourThroughMask(WorkingCopy(), mask.get(), p.left, p.top, colour_);
    RECT changed{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    InvalidateImageRect(GrownStrokeRect(changed, w + 1), false);
}

void CStrokeTool::OnMouseMove(int x, int y, UINT)
{
    if (!drawing_)
        return;
    if (blended_) {
        if (!DrawSegment(previousX_, previousY_, x, y, true)) {
            Abandon();
            return;
        }
    } else {
        DrawPlainSegment(previousX_, previousY_, x, y);
    }
    previousX_ = x;
    previousY_ = y;
    IncludeStrokePoint(stroke_, x, y);
}

void CStrokeTool::OnButtonUp(int x, int y, UINT)
{
    if (!drawing_)
        return;
    drawing_ = false;
    if (blended_) {
        if (!DrawSegment(previousX_, previousY_, x, y, true)) {
            Abandon();
            return;
        }
    } else {
        DrawPlainSegment(previousX_, previousY_, x, y);
        // A click without movement leaves one pixel.
        StrokeDibPtr dot(NewMaskDib(1, 1, 255));
        if (dot)
            PaintColourThroughMask(WorkingCopy(), dot.get(), previousX_, previousY_, colour_);
    }
    IncludeStrokePoint(stroke_, x, y);
    Dib* result = TakeWorkingCopy();
    Abandon();
    if (result)
        CommitEdit(result, GrownStrokeRect(stroke_, GetSettings().LineWidth / 2 + 10), descriptionId_);
}

CPencilTool::CPencilTool(IToolHost& host) : CStrokeTool(host, kBlendNormal, kTextPencil) {}

CBurnTool::CBurnTool(IToolHost& host) : CStrokeTool(host, kBlendBurn, kTextBurn) {}
bool CBurnTool::CanEdit(int pixelFormat) const
{
    return pixelFormat == PF_RGB24;
}

CDodgeTool::CDodgeTool(IToolHost& host) : CStrokeTool(host, kBlendDodge, kTextDodge) {}
bool CDodgeTool::CanEdit(int pixelFormat) const
{
    return pixelFormat == PF_RGB24;
}

// ---- Blur and sharpen --------------------------------------------------------------------------

CBlurSharpenTool::~CBlurSharpenTool()
{
    Abandon();
}

bool CBlurSharpenTool::CanEdit(int pixelFormat) const
{
    return pixelFormat == PF_RGB24;
}

void CBlurSharpenTool::Abandon()
{
    drawing_ = false;
    DeleteDib(coverage_);
    coverage_ = nullptr;
    EndWorkingCopy();
}

void CBlurSharpenTool::OnButtonDown(int x, int y, UINT)
{
    if (drawing_ || GetImageFormat() != PF_RGB24 || !BeginWorkingCopy())
        return;
    const QPoint size = GetImageSize();
    coverage_ = NewMaskDib(size.x(), size.y(), 255);
    if (!coverage_) {
        Abandon();
        return;
    }
    drawing_ = true;
    previousX_ = x;
    previousY_ = y;
    stroke_ = PointRect(x, y);
    firstSegment_ = true;
    if (!FilterSegment(x, y))
        Abandon();
}

bool CBlurSharpenTool::FilterSegment(int x, int y)
{
    const ToolSettings& settings = GetSettings();
    const int n = settings.BSNibWidth;
    const int r = (n + 1) / 2;
    const int left = std::min(previousX_, x) - r, top = std::min(previousY_, y) - r;
    const int right = std::max(previousX_, x) + r, bottom = std::max(previousY_, y) + r;
    const int width = right - left + 2, height = bottom - top + 2;
    StrokeDibPtr mask(NewMaskDib(width, height, 0));
    if (!mask)
        return false;
    DrawMaskLine(mask.get(), previousX_ - left, previousY_ - top, x - left, y - top, n, 255);
    const bool additive = settings.AdditiveBlending != 0;
    if (additive) {
        if (!firstSegment_)
            DrawMaskLine(mask.get(), previousX_ - left, previousY_ - top, previousX_ - left, previousY_ - top, n, 0);
        firstSegment_ = false;
    }
    // Near the border the patch reaches past the picture: there it repeats the edge pixels, so
    // that the filter sees defined values.
    StrokeDibPtr patch(CopyRectClamped(WorkingCopy(), left, top, width, height));
    if (!patch)
        return false;
    StrokeDibPtr filtered(mode_ == kSharpen ? SharpenDib(patch.get(), settings.BSStrength, nullptr, nullptr)
                                            : SoftenDib(patch.get(), settings.BSStrength, nullptr, nullptr));
    if (!filtered)
        return false;
    CompositeParams params;
    params.x = left;
    params.y = top;
    CompositeDibs(WorkingCopy(), additive ? nullptr : coverage_, filtered.get(), mask.get(), params, 0, 0);
    DrawMaskLine(coverage_, previousX_, previousY_, x, y, n, 0);
    previousX_ = x;
    previousY_ = y;
    IncludeStrokePoint(stroke_, x, y);
    InvalidateImageRect(GrownStrokeRect(RECT{left, top, right, bottom}, 2), false);
    return true;
}

void CBlurSharpenTool::OnMouseMove(int x, int y, UINT)
{
    if (drawing_ && !FilterSegment(x, y))
        Abandon();
}

void CBlurSharpenTool::OnButtonUp(int, int, UINT)
{
    if (!drawing_)
        return;
    drawing_ = false;
    Dib* result = TakeWorkingCopy();
    Abandon();
    if (result)
        CommitEdit(result, GrownStrokeRect(stroke_, 2 * GetSettings().BSNibWidth),
                   mode_ == kSharpen ? kTextSharpen : kTextBlur);
}
