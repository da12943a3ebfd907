// Painting of the layer view: the picture through the gamma and colour management, the
// background around it, the caption box, the selection outline, the brush outline and the
// handle frame.

#include "editing/view/LayerView.h"

#include "core/WindowUtils.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Convert.h"
#include "imaging/Quantize.h"
#include "imaging/Scaler.h"
#include "imaging/ZoomRender.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstring>

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The colour table's entry count of a palette picture.
int ColorCount(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed)
        return static_cast<int>(std::min<DWORD>(header.biClrUsed, 256));
    return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

} // namespace

// ---- The back buffer --------------------------------------------------------------------------

void CLayerView::InvalidateClient(const QRect& rect)
{
    invalid_ += rect;
    viewport()->update(rect);
}

void CLayerView::UpdateNow()
{
    viewport()->repaint();
}

void CLayerView::PaintViewport()
{
    if (surface_.size() != viewport()->size() && !viewport()->size().isEmpty()) {
        surface_ = QImage(viewport()->size(), QImage::Format_RGB32);
        invalid_ = QRegion(surface_.rect());
    }
    if (!invalid_.isEmpty()) {
        paintRegion_ = invalid_;
        invalid_ = QRegion();
        OnPaint();
    }
    QPainter painter(viewport());
    painter.drawImage(0, 0, surface_);
}

// ---- Painting ---------------------------------------------------------------------------------

const Dib* CLayerView::PaintableDib(const Dib* dib, OwnedDib& converted)
{
    if (!dib || !dib->header)
        return nullptr;
    if (dib->GetPixelFormat() == PF_RGB48)
        converted.reset(dib->ConvertDeepTo24());
    else if (dib->GetPixelFormat() == PF_GREY16)
        converted.reset(dib->ConvertGrey16To24());
    else
        return dib;
    return converted.get();
}

void CLayerView::OnPaint()
{
    QRect drawn;
    if (dib_) {
        OwnedDib converted(nullptr, DeleteDib);
        const Dib* picture = PaintableDib(dib_, converted);
        QPainter painter(&surface_);
        painter.setClipRegion(paintRegion_);
        DeviceContext dc(painter);
        RECT out{0, 0, 0, 0}, clip{0, 0, 0, 0};
        if (picture && DrawDib(picture, &out, &dc, &clip, scrollX_, scrollY_, num_, den_))
            drawn = ToQRect(clip);
        painter.end();
    }
    if (!drawn.isEmpty())
        ApplyColorManagement(surface_, drawn & paintRegion_.boundingRect());
    QPainter painter(&surface_);
    FillOutside(painter, drawn, paintRegion_.boundingRect());
    painter.setClipRegion(paintRegion_);
    DrawOverlays(painter);
}

void CLayerView::FillOutside(QPainter& painter, const QRect& drawn, const QRect& clip)
{
    painter.save();
    painter.setClipRegion(QRegion(clip) - QRegion(drawn));
    painter.fillRect(clip, ToQColor(background_));
    painter.restore();
}

// What goes over the picture after a repaint: the caption, the selection outline, the brush
// outline and the frame. XOR marks drawn before the repaint are gone with it.
void CLayerView::DrawOverlays(QPainter& painter)
{
    DeviceContext dc(painter);
    if (captionVisible_) {
        const RECT client{0, 0, ClientWidth(), ClientHeight()};
        DrawInfoText(&dc, &client, caption_);
    }
    painter.end();
    outlineShown_ = FALSE;
    rubberBand_ = RECT{0, 0, 0, 0};
    const bool band = state_.rubberBand && dragging_ &&
                      (drag_.current.x != drag_.start.x || drag_.current.y != drag_.start.y);
    if ((state_.showSelection && selection_) || band)
        DrawTracker(drag_.start.x, drag_.start.y, band ? drag_.current.x : kNone, band ? drag_.current.y : kNone);
    if (state_.brushOutline && buttonsUp_ && underMouse()) {
        const QPoint p = PointerPosition();
        ShowBrushOutline(p.x(), p.y(), FALSE);
    }
    QPainter framePainter(&surface_);
    DrawFrame(framePainter);
}

BOOL CLayerView::DrawDib(const Dib* dib, RECT* drawn, HDC dc, RECT* clip, int scrollX, int scrollY, int num, int den)
{
    if (!dib || !dib->header || num <= 0 || den <= 0)
        return FALSE;
    const int w = dib->GetWidth(), h = dib->GetHeight();
    const int cw = ClientWidth(), ch = ClientHeight();
    const int x0 = std::max(0, MulDiv(scrollX, den, num) - 1);
    const int x1 = std::min(w, MulDiv(scrollX + cw, den, num) + 1);
    const int y0 = std::max(0, MulDiv(scrollY, den, num) - 1);
    const int y1 = std::min(h, MulDiv(scrollY + ch, den, num) + 1);
    if (x1 <= x0 || y1 <= y0)
        return FALSE;
    const RECT dest{MulDiv(x0, num, den) - scrollX, MulDiv(y0, num, den) - scrollY, MulDiv(x1, num, den) - scrollX,
                    MulDiv(y1, num, den) - scrollY};
    if (drawn)
        *drawn = dest;
    const RECT visible{std::max<LONG>(dest.left, 0), std::max<LONG>(dest.top, 0), std::min<LONG>(dest.right, cw),
                       std::min<LONG>(dest.bottom, ch)};
    if (clip)
        *clip = visible;
    if (visible.right <= visible.left || visible.bottom <= visible.top)
        return FALSE;
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setClipRect(ToQRect(visible), Qt::IntersectClip);
    BOOL ok = FALSE;
    if (dib->header->biBitCount > 8) {
        const GammaTable* gamma = gamma_->GetGamma() != 1.0 ? gamma_.get() : nullptr;
        if (num < den && fastReduction_)
            ok = DrawDibAveraged(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dib->header,
                                 dib->bits, nullptr, x0, h - y1, x1 - x0, y1 - y0, 0, 0, 0, 1, 254, gamma) > 0;
        else
            ok = DrawRows(dib, dest, x0, y0, x1, num, den, dc);
    } else {
        ok = DrawPalettePicture(dib, dest, x0, y0, x1, y1, num, den, dc);
    }
    painter.restore();
    return ok;
}

// Destination rows one at a time through the row buffer, sampled by nearest neighbour.
BOOL CLayerView::DrawRows(const Dib* dib, const RECT& dest, int x0, int y0, int x1, int num, int den, HDC dc)
{
    const WORD bits = dib->header->biBitCount;
    if (bits != 24 && bits != 16)
        return FALSE;
    const int width = dest.right - dest.left;
    EnsureRowBuffer(width);
    BITMAPINFOHEADER row{};
    row.biSize = sizeof(BITMAPINFOHEADER);
    row.biWidth = width;
    row.biHeight = 1;
    row.biPlanes = 1;
    row.biBitCount = 24;
    const int height = dib->GetHeight();
    const bool unzoomed = num == den;
    const int first = std::max(0, -static_cast<int>(dest.top));
    const int last = std::min<int>(dest.bottom - dest.top, ClientHeight() - dest.top);
    BYTE* buffer = rowBuffer_.data();
    for (int r = first; r < last; ++r) {
        const int y = std::min(height - 1, static_cast<int>(static_cast<std::int64_t>(r) * den / num) + y0);
        const BYTE* source = dib->bits + static_cast<std::size_t>(dib->GetStride()) * std::max(0, height - 1 - y);
        const BYTE* out = buffer;
        if (bits == 24) {
            source += static_cast<std::size_t>(x0) * 3;
            if (unzoomed)
                out = source;
            else
                RowNearest24(source, x1 - x0, buffer, width);
        } else {
            source += static_cast<std::size_t>(x0) * 2;
            if (unzoomed)
                Row555ToRgb(source, buffer, width);
            else
                RowNearest555ToRgb(source, x1 - x0, buffer, width);
        }
        if (gamma_->GetGamma() != 1.0) {
            gamma_->ApplyRgb(out, buffer, width);
            out = buffer;
        }
        SetDIBitsToDevice(dc, dest.left, dest.top + r, width, 1, 0, 0, 0, 1, out, &row, nullptr);
    }
    return TRUE;
}

BOOL CLayerView::DrawPalettePicture(const Dib* dib, const RECT& dest, int x0, int y0, int x1, int y1, int num,
                                    int den, HDC dc)
{
    const int count = ColorCount(*dib->header);
    std::vector<RGBQUAD> colors(dib->GetColorTable(), dib->GetColorTable() + count);
    if (gamma_->GetGamma() != 1.0 && count)
        gamma_->ApplyRgbx(reinterpret_cast<BYTE*>(colors.data()), count);
    const int height = dib->GetHeight();
    const int width = dest.right - dest.left, rows = dest.bottom - dest.top;
    if (num == den)
        return SetDIBitsToDevice(dc, dest.left, dest.top, width, rows, x0, height - y1, 0, height, dib->bits,
                                 dib->header, colors.data()) > 0;
    SetStretchBltMode(dc, COLORONCOLOR);
    return StretchDIBits(dc, dest.left, dest.top, width, rows, x0, height - y1, x1 - x0, y1 - y0, dib->bits,
                         dib->header, colors.data()) > 0;
}

void CLayerView::InvalidateImageRect(const RECT& rect, BOOL /*erase*/)
{
    InvalidateClient(ToQRect(ImageRectToView(rect)).normalized());
}

void CLayerView::InvalidateImageRectInflated(const RECT& rect, BOOL /*erase*/)
{
    InvalidateClient(ToQRect(ImageRectToView(rect)).normalized().adjusted(-8, -8, 8, 8));
}

void CLayerView::SetBackgroundColor(COLORREF color)
{
    background_ = color;
    InvalidateAll();
}

// ---- Colour management ------------------------------------------------------------------------

void CLayerView::SetColorManagement(BOOL on, const ColorSpace* space, const char* displayProfile,
                                    const char* proofProfile, BOOL proofing)
{
    cmOn_ = on;
    colorSpace_ = space ? *space : ColorSpace{};
    displayProfile_ = displayProfile ? displayProfile : "";
    proofProfile_ = proofProfile ? proofProfile : "";
    proofing_ = proofing;
    RebuildTransform();
    InvalidateAll();
}

static icm::Profile ProfileOrSRGB(const std::string& path)
{
    return path.empty() ? icm::Profile::SRGB() : icm::Profile::FromFile(path);
}

// Null when off or when a profile cannot be read: the pixels then show as they are, as on an
// unmanaged display.
void CLayerView::RebuildTransform()
{
    transform_.reset();
    if (!cmOn_)
        return;
    const icm::Profile input = ProfileOrSRGB(colorSpace_.profile);
    const icm::Profile display = ProfileOrSRGB(icm::ResolveProfilePath(displayProfile_));
    if (!input.IsValid() || !display.IsValid())
        return;
    icm::Profile proof;
    if (proofing_ && !proofProfile_.empty())
        proof = icm::Profile::FromFile(icm::ResolveProfilePath(proofProfile_));
    auto transform = std::make_unique<icm::Transform>(icm::Transform::Create(
        input, display, icm::PixelLayout::Bgra8, colorSpace_.intent, proof.IsValid() ? &proof : nullptr));
    if (transform->IsValid())
        transform_ = std::move(transform);
}

void CLayerView::ApplyColorManagement(QImage& target, const QRect& area) const
{
    const QRect rect = area & target.rect();
    if (!transform_ || rect.isEmpty() || target.format() != QImage::Format_RGB32)
        return;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        transform_->Apply(target.scanLine(y) + static_cast<std::size_t>(rect.left()) * 4,
                          static_cast<std::size_t>(rect.width()));
}

void CLayerView::UpdatePalette()
{
    if (palette_) {
        DeleteObject(palette_);
        palette_ = nullptr;
    }
    if (GetScreenColorDepth() != 8 || !dib_ || !dib_->header)
        return;
    palette_ = dib_->header->biBitCount > 8 ? CreateDisplayPalette(gamma_->GetGamma())
                                            : dib_->CreatePalette(gamma_->GetGamma());
}

// ---- Caption box ------------------------------------------------------------------------------

void CLayerView::SetCaptionText(const std::string& text)
{
    caption_ = text;
    if (captionVisible_)
        InvalidateAll();
}

void CLayerView::SetInfoTextVisible(BOOL visible)
{
    captionVisible_ = visible;
    InvalidateAll();
}

void CLayerView::DrawInfoText(HDC dc, const RECT* rect, const std::string& text)
{
    if (text.empty())
        return;
    const QRect area = rect ? ToQRect(*rect) : QRect(0, 0, ClientWidth(), ClientHeight());
    const QRect inner = area.adjusted(4, 4, -4, -4);
    QPainter& painter = dc->Painter();
    painter.save();
    const QFont font = QApplication::font();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, inner.width());
    const QSize size(std::min(inner.width(), metrics.horizontalAdvance(shown)), metrics.height());
    const QRect box(area.left() + (area.width() - size.width() - 8) / 2, area.top(), size.width() + 8,
                    size.height() + 8);
    const QPalette palette = QApplication::palette();
    painter.fillRect(box, palette.color(QPalette::ToolTipBase));
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

// ---- Frame ------------------------------------------------------------------------------------

void CLayerView::SetFrame(const RECT* frame, BOOL handles)
{
    InvalidateFrame(FALSE);
    frame_ = frame ? *frame : RECT{0, 0, 0, 0};
    frameHandles_ = handles;
    InvalidateFrame(FALSE);
}

static bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT CLayerView::GetFrameHandleRect(int handle) const
{
    const RECT v = ImageRectToView(frame_);
    const LONG mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
    static constexpr int kColumn[] = {0, 0, 1, 2, 0, 2, 0, 1, 2};
    static constexpr int kRow[] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
    if (handle < 1 || handle > 8)
        return RECT{0, 0, 0, 0};
    const LONG x = kColumn[handle] == 0 ? v.left : kColumn[handle] == 1 ? mx : v.right;
    const LONG y = kRow[handle] == 0 ? v.top : kRow[handle] == 1 ? my : v.bottom;
    return RECT{x - kHandleSize / 2, y - kHandleSize / 2, x + kHandleSize / 2, y + kHandleSize / 2};
}

int CLayerView::HitTestFrameHandle(int x, int y) const
{
    if (IsEmptyRect(frame_) || !frameHandles_)
        return 0;
    for (int handle = 1; handle <= 8; ++handle) {
        const RECT r = GetFrameHandleRect(handle);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return handle;
    }
    return 0;
}

void CLayerView::InvalidateFrame(BOOL erase)
{
    if (!IsEmptyRect(frame_))
        InvalidateImageRectInflated(frame_, erase);
}

void CLayerView::DrawFrame(QPainter& painter)
{
    if (IsEmptyRect(frame_))
        return;
    const QRect v = ToQRect(ImageRectToView(frame_));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(v);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(v.adjusted(1, 1, -1, -1));
    painter.restore();
    if (!frameHandles_)
        return;
    for (int handle = 1; handle <= 8; ++handle) {
        const QRect r = ToQRect(GetFrameHandleRect(handle));
        painter.fillRect(r, QColor(255, 200, 0));
        painter.drawRect(r);
    }
}

// ---- Brush outline ----------------------------------------------------------------------------

void CLayerView::SetBrushSize(int size)
{
    if (!state_.brushOutline)
        HideBrushOutline();
    brushSize_ = size;
    int diameter = static_cast<int>(static_cast<std::int64_t>(size) * num_ / den_);
    if (diameter < 2)
        diameter = 2;
    const int side = std::max(20, diameter);
    brushBitmap_ = QImage(side, side, QImage::Format_RGB32);
    brushBitmap_.fill(Qt::black);
    QPainter painter(&brushBitmap_);
    painter.setPen(Qt::white);
    const int offset = (side - diameter) / 2;
    painter.drawEllipse(offset, offset, diameter - 1, diameter - 1);
    if (diameter <= 10) {
        for (const QPoint& p : {QPoint(side / 2, 0), QPoint(side / 2, side - 1), QPoint(0, side / 2),
                                QPoint(side - 1, side / 2)})
            painter.drawPoint(p);
    }
}

void CLayerView::DrawBrushXor(int x, int y)
{
    if (brushBitmap_.isNull())
        return;
    const QRect where(x - brushBitmap_.width() / 2, y - brushBitmap_.height() / 2, brushBitmap_.width(),
                      brushBitmap_.height());
    {
        QPainter painter(&surface_);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(where.topLeft(), brushBitmap_);
    }
    viewport()->update(where);
}

void CLayerView::ShowBrushOutline(int x, int y, BOOL hideFirst)
{
    if (hideFirst)
        HideBrushOutline();
    if (outlineShown_)
        return;
    DrawBrushXor(x, y);
    outline_ = POINT{x, y};
    outlineShown_ = TRUE;
}

void CLayerView::HideBrushOutline()
{
    if (!outlineShown_)
        return;
    DrawBrushXor(outline_.x, outline_.y);
    outlineShown_ = FALSE;
}

// ---- Selection outline and rubber band ------------------------------------------------------

void CLayerView::DrawTracker(int startX, int startY, int endX, int endY)
{
    QPainter painter(&surface_);
    DeviceContext dc(painter);
    if (state_.showSelection && selection_) {
        const int ox = MulDiv(moveCurrent_.x, num_, den_) - scrollX_;
        const int oy = MulDiv(moveCurrent_.y, num_, den_) - scrollY_;
        selection_->DrawMarchingAnts(&dc, num_, den_, ox, oy);
    }
    if (state_.rubberBand && startX != kNone && endX != kNone) {
        RECT band;
        MakeNormalizedRect(&band, startX, startY, endX, endY);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(ToQRect(band));
        rubberBand_ = band;
    }
    painter.end();
    viewport()->update();
}

void CLayerView::EraseRubberBand()
{
    if (IsEmptyRect(rubberBand_))
        return;
    {
        QPainter painter(&surface_);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(ToQRect(rubberBand_));
    }
    rubberBand_ = RECT{0, 0, 0, 0};
    viewport()->update();
}

RECT CLayerView::GetRubberBandRect(int space) const
{
    if (space != 1)
        return rubberBand_;
    return RECT{MulDiv(rubberBand_.left, den_, num_), MulDiv(rubberBand_.top, den_, num_),
                MulDiv(rubberBand_.right, den_, num_), MulDiv(rubberBand_.bottom, den_, num_)};
}

void CLayerView::InvalidateSelection(BOOL erase)
{
    if (!selection_)
        return;
    const RECT bounds = selection_->GetBounds();
    if (!IsEmptyRect(bounds))
        InvalidateImageRectInflated(RECT{bounds.left + moveCurrent_.x, bounds.top + moveCurrent_.y,
                                         bounds.right + moveCurrent_.x, bounds.bottom + moveCurrent_.y},
                                    erase);
}
