// Painting the image view. Every paint works on the paint rectangle alone: the source
// rectangle is derived from it, so the cost follows the painted area at any zoom, and a scale
// within half a percent of 1:1 is a plain copy.

#include "imageview/ImageView.h"
#include "imaging/ZoomRender.h"
#include "platform/icm/DeviceIcm.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using I64 = std::int64_t;

I64 FloorDiv(I64 a, I64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

I64 CeilDiv(I64 a, I64 b)
{
    return -FloorDiv(-a, b);
}

QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A palette of the section's own colours, for sections whose page carries none.
HPALETTE PaletteOfSection(HBITMAP bitmap)
{
    RGBQUAD colors[256];
    const UINT n = GetDIBColorTable(bitmap, 0, 256, colors);
    if (n == 0)
        return nullptr;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* record = reinterpret_cast<LOGPALETTE*>(block.data());
    record->palVersion = 0x300;
    record->palNumEntries = static_cast<WORD>(n);
    for (UINT i = 0; i < n; ++i)
        record->palPalEntry[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return CreatePalette(record);
}

} // namespace

RECT ImageView::ReadablePart()
{
    const RECT whole{0, 0, image_->GetDisplayWidth(shownPage_), image_->GetDisplayHeight(shownPage_)};
    if (image_->IsPageReady(shownPage_))
        return whole;
    if (load_->loading) {
        std::lock_guard<std::mutex> lock(load_->validLock);
        return load_->validKnown ? load_->valid : RECT{0, 0, 0, 0};
    }
    return image_->HasRenderer() ? image_->GetDecodedRect() : whole;
}

// The effective scale of the shown page's bitmap in ten-thousandths, and the area of the
// window that holds the readable part of it.
RECT ImageView::ValidArea(double* scale, const RECT& valid)
{
    I64 s = std::llround(zoom_ / image_->GetDecodedScaleX(shownPage_) * 10000);
    if (std::llabs(s - 10000) <= 50)
        s = 10000;
    if (s <= 0)
        s = 1;
    *scale = static_cast<double>(s);
    return RECT{static_cast<LONG>(FloorDiv(valid.left * s, 10000) - origin_.x),
                static_cast<LONG>(FloorDiv(valid.top * s, 10000) - origin_.y),
                static_cast<LONG>(CeilDiv(valid.right * s, 10000) - origin_.x),
                static_cast<LONG>(CeilDiv(valid.bottom * s, 10000) - origin_.y)};
}

void ImageView::DrawImage(QPainter& painter, const QRect& paint)
{
    if (!drawing_)
        return;
    load_->unpaintedPosts = 0;
    load_->paintEvent.Set();
    HBITMAP bitmap = nullptr;
    if (image_) {
        if (!load_->loading)
            image_->BuildPageBitmap(shownPage_);
        bitmap = image_->GetPageBitmap(shownPage_);
    }
    if (!bitmap && !(image_ && overlay_)) {
        DrawBackground(painter, paint);
        if (!RectIsEmpty(selection_))
            DrawSelection(painter, nullptr);
        return;
    }
    QRegion rest(paint);
    QRect valid;
    if (bitmap) {
        PagePaint page{bitmap, image_->GetPagePalette(shownPage_), 10000, ReadablePart()};
        valid = ToQRect(ValidArea(&page.scale, page.readable)) & paint;
        if (!valid.isEmpty()) {
            painter.save();
            painter.setClipRect(valid);
            DrawMatchedPage(painter, valid, page);
            painter.restore();
            rest -= valid;
        }
    }
    if (!rest.isEmpty() && overlay_)
        DrawOverlay(painter, &rest);
    if (!rest.isEmpty()) {
        painter.save();
        painter.setClipRegion(rest);
        DrawBackground(painter, rest.boundingRect());
        painter.restore();
    }
    if (selecting_ && !RectIsEmpty(drawnFrame_))
        DrawSelection(painter, &drawnFrame_);
    else if (!RectIsEmpty(selection_))
        DrawSelection(painter, nullptr);
}

void ImageView::DrawMatchedPage(QPainter& painter, const QRect& paint, const PagePaint& page)
{
    if (!icm_)
        icm_ = std::make_unique<icm::IcmContext>();
    const icm::Transform* transform =
        PrepareColourMatch(icm_.get()) ? icm_->GetTransform(icm::PixelLayout::Bgra8) : nullptr;
    paintedMatched_ = transform != nullptr;
    if (!transform) {
        DrawBitmapPage(painter, paint, page);
        return;
    }
    // The page is drawn as the screen would show it into a layer of 32-bit pixels (blue,
    // green, red, unused in memory), and the layer's pixels go through the transform.
    QImage layer(paint.size(), QImage::Format_RGB32);
    layer.fill(background_);
    {
        QPainter into(&layer);
        into.translate(-paint.topLeft());
        DrawBitmapPage(into, paint, page);
    }
    for (int y = 0; y < layer.height(); ++y)
        transform->Apply(layer.scanLine(y), static_cast<std::size_t>(layer.width()));
    painter.drawImage(paint.topLeft(), layer);
}

// Only the readable part of the bitmap is read: the source rectangle that the paint's rounding
// widens is cut back to it, and the renderers take the neighbours of its edges from inside it.
void ImageView::DrawBitmapPage(QPainter& painter, const QRect& paint, const PagePaint& page)
{
    HBITMAP bitmap = page.bitmap;
    HPALETTE palette = page.palette;
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return;
    const I64 s = static_cast<I64>(page.scale);
    const I64 width = section.dsBmih.biWidth;
    const I64 height = std::llabs(section.dsBmih.biHeight);
    const RECT readable{static_cast<LONG>(std::max<I64>(0, page.readable.left)),
                        static_cast<LONG>(std::max<I64>(0, page.readable.top)),
                        static_cast<LONG>(std::min<I64>(width, page.readable.right)),
                        static_cast<LONG>(std::min<I64>(height, page.readable.bottom))};
    const I64 ox = origin_.x;
    const I64 oy = origin_.y;
    RECT source{static_cast<LONG>(std::max<I64>(readable.left, FloorDiv((ox + paint.left()) * 10000, s))),
                static_cast<LONG>(std::max<I64>(readable.top, FloorDiv((oy + paint.top()) * 10000, s))),
                static_cast<LONG>(std::min<I64>(readable.right, CeilDiv((ox + paint.right() + 1) * 10000, s))),
                static_cast<LONG>(std::min<I64>(readable.bottom, CeilDiv((oy + paint.bottom() + 1) * 10000, s)))};
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    const RECT target{static_cast<LONG>(FloorDiv(source.left * s, 10000) - ox),
                      static_cast<LONG>(FloorDiv(source.top * s, 10000) - oy),
                      static_cast<LONG>(CeilDiv(source.right * s, 10000) - ox),
                      static_cast<LONG>(CeilDiv(source.bottom * s, 10000) - oy)};
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    const int dw = target.right - target.left;
    const int dh = target.bottom - target.top;
    const bool warnings = underWarning_ || overWarning_;
    const GammaTable* gamma = gamma_ != 1.0 ? gammaTable_.get() : nullptr;
    if (sw == dw && sh == dh && !warnings && !gamma) {
        DrawPlain(painter, bitmap, source, target);
        return;
    }
    DeviceContext dc(painter);
    HPALETTE own = nullptr;
    if (section.dsBmih.biBitCount <= 8) {
        if (!palette)
            palette = own = PaletteOfSection(bitmap);
        dc.SelectPalette(palette);
    }
    // The drawing routines count source rows from the bottom of the picture; the flag tells
    // them the rows are stored top-down.
    const int flip = section.dsBmih.biHeight < 0 ? 1 : 0;
    const RECT stored{source.left, static_cast<LONG>(height - source.bottom), source.right,
                      static_cast<LONG>(height - source.top)};
    const RECT storedReadable{readable.left, static_cast<LONG>(height - readable.bottom), readable.right,
                              static_cast<LONG>(height - readable.top)};
    const int under = underWarning_ ? 1 : 0;
    const int over = overWarning_ ? 1 : 0;
    const bool enlarging = (dw > sw && dh >= sh) || (dh > sh && dw >= sw);
    if (enlarging) {
        if (s > 30000 && !warnings) {
            if (layoutMode_ == 0)
                DrawBitmapCubic(&dc, target, stored, flip, bitmap, gamma, &storedReadable);
            else if (layoutMode_ == 1)
                DrawBitmapLinear(&dc, target, stored, flip, bitmap, gamma, &storedReadable);
            else
                DrawBitmapReplicated(&dc, target, stored, flip, bitmap, 0, 0, underThreshold_, overThreshold_, gamma,
                                     &storedReadable);
        } else if (layoutMode_ == 2 || warnings) {
            DrawBitmapReplicated(&dc, target, stored, flip, bitmap, under, over, underThreshold_, overThreshold_, gamma,
                                 &storedReadable);
        } else {
            DrawBitmapLinear(&dc, target, stored, flip, bitmap, gamma, &storedReadable);
        }
    } else {
        // Reducing, or 1:1 with gamma or warnings: averaging blocks of one pixel is a copy.
        DrawBitmapAveraged(&dc, target, stored, flip, bitmap, under, over, underThreshold_, overThreshold_, gamma,
                           &storedReadable);
    }
    if (own)
        DeleteObject(own);
}

// A 1:1 copy of the source rectangle; only that rectangle is read.
void ImageView::DrawPlain(QPainter& painter, HBITMAP bitmap, const RECT& source, const RECT& target)
{
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return;
    const int w = source.right - source.left;
    const int h = source.bottom - source.top;
    const BITMAPINFOHEADER& header = section.dsBmih;
    if (header.biBitCount == 24 && header.biCompression == BI_RGB) {
        // The common case: the rectangle's rows turned into the screen's own pixel layout in
        // one pass, which draws without any further conversion.
        const LONG height = std::abs(header.biHeight);
        const std::size_t stride = DibRowBytes(header.biWidth, 24);
        QImage part(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const LONG row = header.biHeight > 0 ? height - 1 - (source.top + y) : source.top + y;
            const BYTE* in = static_cast<const BYTE*>(section.dsBits) + stride * row + 3 * std::size_t(source.left);
            auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < w; ++x, in += 3)
                out[x] = 0xFF000000u | QRgb(in[2]) << 16 | QRgb(in[1]) << 8 | in[0];
        }
        painter.drawImage(QPoint(target.left, target.top), part);
        return;
    }
    RGBQUAD colors[256];
    const UINT count = GetDIBColorTable(bitmap, 0, 256, colors);
    const QImage rows = DibRowsImage(header, count ? colors : nullptr, section.dsBits);
    if (rows.isNull())
        return;
    if (header.biHeight > 0) {
        // The stored rows are upside down: drawn through a flip, without a copy.
        const QRect stored(source.left, rows.height() - source.bottom, w, h);
        painter.save();
        painter.setTransform(QTransform(1, 0, 0, -1, 0, target.top + target.bottom), true);
        painter.drawImage(QPoint(target.left, target.top), rows, stored);
        painter.restore();
    } else {
        painter.drawImage(QPoint(target.left, target.top), rows, QRect(source.left, source.top, w, h));
    }
}

// Fills the part of the paint rectangle that the decode has not reached from the overlay,
// stretched over the whole page; what it drew leaves the rest.
void ImageView::DrawOverlay(QPainter& painter, QRegion* rest)
{
    const LONG pageWidth = image_->GetDisplayWidth(shownPage_);
    const LONG pageHeight = image_->GetDisplayHeight(shownPage_);
    if (!overlay_ || pageWidth <= 0 || pageHeight <= 0)
        return;
    const int ow = overlay_->GetWidth();
    const int oh = overlay_->GetHeight();
    const GammaTable* gamma = gamma_ != 1.0 ? gammaTable_.get() : nullptr;
    if (overlayMode_ == kOverlayCentred && !gamma) {
        const QPoint at =
            owner_ ? QPoint((owner_->width() - ow) / 2, (owner_->height() - oh) / 2) - window_->pos() : QPoint(0, 0);
        const QRect drawn = QRect(at, QSize(ow, oh)) & rest->boundingRect();
        painter.save();
        painter.setClipRegion(*rest);
        DeviceContext dc(painter);
        SetDIBitsToDevice(&dc, at.x(), at.y(), ow, oh, 0, 0, 0, oh, overlay_->bits, overlay_->header, nullptr);
        painter.restore();
        *rest -= drawn;
        return;
    }
    // The zoomed page size the overlay stands for.
    const double zx = zoom_ / image_->GetDecodedScaleX(shownPage_) * pageWidth / ow;
    const double zy = zoom_ / image_->GetDecodedScaleX(shownPage_) * pageHeight / oh;
    const QRegion parts = *rest;
    for (const QRect& part : parts) {
        const int sl = std::max(0, static_cast<int>((part.left() + origin_.x) / zx));
        const int st = std::max(0, static_cast<int>((part.top() + origin_.y) / zy));
        const int sr = std::min(ow, static_cast<int>((part.right() + 1 + origin_.x) / zx + 0.9));
        const int sb = std::min(oh, static_cast<int>((part.bottom() + 1 + origin_.y) / zy + 0.9));
        if (sr <= sl || sb <= st)
            continue;
        const int dl = static_cast<int>(std::floor(sl * zx)) - origin_.x;
        const int dt = static_cast<int>(std::floor(st * zy)) - origin_.y;
        const int dr = static_cast<int>(std::ceil(sr * zx)) - origin_.x;
        const int db = static_cast<int>(std::ceil(sb * zy)) - origin_.y;
        painter.save();
        painter.setClipRect(part);
        DeviceContext dc(painter);
        const bool enlarge = dr - dl >= sr - sl && db - dt >= sb - st;
        if (!enlarge)
            DrawDibAveraged(&dc, dl, dt, dr - dl, db - dt, overlay_->header, overlay_->bits, nullptr, sl, oh - sb,
                            sr - sl, sb - st, 0, 0, 0, 1, 254, gamma);
        else if (overlayMode_ == kOverlayReplicated)
            DrawDibReplicated(&dc, dl, dt, dr - dl, db - dt, overlay_->header, overlay_->bits, nullptr, sl, oh - sb,
                              sr - sl, sb - st, 0, 0, 0, 1, 254, gamma);
        else if (overlayMode_ == kOverlayCubic)
            DrawDibCubic(&dc, dl, dt, dr - dl, db - dt, overlay_->header, overlay_->bits, nullptr, sl, oh - sb, sr - sl,
                         sb - st, 0, gamma);
        else
            DrawDibLinear(&dc, dl, dt, dr - dl, db - dt, overlay_->header, overlay_->bits, nullptr, sl, oh - sb,
                          sr - sl, sb - st, 0, gamma);
        painter.restore();
        *rest -= QRect(QPoint(dl, dt), QPoint(dr - 1, db - 1)) & part;
    }
}

void ImageView::DrawBackground(QPainter& painter, const QRect& rect)
{
    const QPoint tiling = window_->pos() + QPoint(origin_.x, origin_.y);
    if (backgroundImage_) {
        if (!backgroundImage_->IsPageReady(-1) || !backgroundImage_->GetPageBitmap(-1)) {
            DecodeOptions options;
            options.targetDepth = 24;
            backgroundImage_->Decode(options);
        }
        const QImage tile = DibSectionImage(backgroundImage_->GetPageBitmap(-1));
        if (!tile.isNull()) {
            painter.save();
            painter.setBrushOrigin(-tiling);
            painter.fillRect(rect, QBrush(tile));
            painter.restore();
            return;
        }
    }
    painter.fillRect(rect, background_);
}
