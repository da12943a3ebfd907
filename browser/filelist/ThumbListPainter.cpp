#include "browser/filelist/ThumbListPainter.h"

#include "browser/filelist/PaneColors.h"
#include "imaging/SharedDib.h"
#include "platform/ui/SystemLook.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Scaled pictures kept: a few screenfuls of cells.
constexpr std::size_t kPictureCacheSize = 600;

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, Width(r), Height(r));
}

RECT Offset(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT Inflate(RECT r, int d)
{
    return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A cheap fingerprint of the picture's pixels, so that a new thumbnail at a reused address is
// never taken for a cached one.
std::uint64_t Fingerprint(const Dib& dib)
{
    const std::size_t size = dib.GetImageSize();
    std::uint64_t hash = 1469598103934665603ull;
    const std::size_t step = std::max<std::size_t>(1, size / 509);
    for (std::size_t i = 0; i < size; i += step)
        hash = (hash ^ dib.bits[i]) * 1099511628211ull;
    return hash ^ size;
}

// Releases a thumbnail the interface handed over.
struct ReleaseThumbnail {
    void operator()(SharedDib* thumbnail) const { thumbnail->Release(); }
};
using ThumbnailRef = std::unique_ptr<SharedDib, ReleaseThumbnail>;

} // namespace

TEXTMETRIC MeasureFont(const QFont& font)
{
    return TEXTMETRIC{QFontMetrics(font).height()};
}

void ApplyCutPattern(Dib& picture)
{
    if (!picture.header || !picture.bits)
        return;
    const WORD bits = picture.header->biBitCount;
    if (bits != 24 && bits != 8)
        return;
    for (LONG y = 0; y < picture.GetHeight(); ++y) {
        BYTE* row = picture.Row(y);
        for (LONG x = y & 1; x < picture.GetWidth(); x += 2) {
            if (bits == 24)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 255;
            else
                row[x] = 255;
        }
    }
}

void DrawCellText(QPainter& painter, const RECT& rect, const std::string& text, bool centre, bool vcentre, bool wrap)
{
    if (IsEmpty(rect) || text.empty())
        return;
    const QRect box = ToQRect(rect);
    const QFontMetrics metrics(painter.font());
    const Qt::Alignment horizontal = centre ? Qt::AlignHCenter : Qt::AlignLeft;
    const Qt::Alignment vertical = vcentre ? Qt::AlignVCenter : Qt::AlignTop;
    const QString whole = QString::fromStdString(text);
    if (!wrap || box.height() < 2 * metrics.height()) {
        painter.drawText(box, int(horizontal | vertical) | Qt::TextSingleLine,
                         metrics.elidedText(whole, Qt::ElideRight, box.width()));
        return;
    }
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, int(horizontal | vertical) | Qt::TextWordWrap, whole);
    painter.restore();
}

ThumbListPainter::ThumbListPainter() : systemIcons_(SystemImageList(false)) {}

bool ThumbListPainter::SetMetrics(IThumbnailInterface* items, const TEXTMETRIC& infoMetrics, const QFont& infoFont,
                                  const TEXTMETRIC& labelMetrics, const QFont& labelFont, double gamma,
                                  const ImageList* overlays)
{
    items_ = items;
    infoMetrics_ = infoMetrics;
    infoFont_ = infoFont;
    labelMetrics_ = labelMetrics;
    labelFont_ = labelFont;
    overlays_ = overlays;
    SetGamma(gamma);
    cellBackground_ = items_ ? items_->GetSchemeColor3() : COLORREF(-1);
    initialised_ = 1;
    return true;
}

void ThumbListPainter::SetGamma(double gamma)
{
    if (gamma != gamma_.GetGamma())
        cache_.clear();
    gamma_.SetGamma(gamma);
}

ThumbListPainter::Metrics ThumbListPainter::ComputeMetrics(int width, int height)
{
    const int m = std::min(width, height);
    Metrics metrics{};
    metrics.margin = std::max(m / 100 + 5, 5);
    metrics.border = items_ && items_->ShowThumbBorder() ? std::max(m / 35, 2) : 0;
    metrics.shadow = items_ && items_->ShowDropShadow() ? 4 : 0;
    metrics.overlayRow = items_ && items_->HasOverlayIcons() ? 10 : 0;
    metrics.infoRows = items_ ? items_->GetThumbTextLineTotal() : 0;
    return metrics;
}

ThumbListPainter::Layout ThumbListPainter::ComputeLayout(int W, int H, int kind)
{
    const Metrics m = ComputeMetrics(W, H);
    const int B = m.border, S = m.shadow, M = m.margin, O = m.overlayRow;
    const int Ti = infoMetrics_.tmHeight, Tl = labelMetrics_.tmHeight;
    const bool infoLines = items_ && items_->ShowInfoLines();
    const bool labels = items_ && items_->ShowLabels();
    Layout l{};
    if (kind == 1) {
        const int minimum = Ti / 2 + 2 * Ti + lastMargin_ + O;
        l.cell = RECT{0, 0, W + std::max(W, 200) + 2 * B + S + 2 * M, std::max(H + 2 * B + S + 2 * M, minimum)};
        l.frame = RECT{M, M, M + W + 2 * B, M + H + 2 * B};
    } else {
        const int info = kind == 0 && infoLines ? m.infoRows * Ti + 2 : 0;
        l.cell = RECT{0, 0, W + 2 * B + S + 2 * M, H + O + info + 2 * B + S + 2 * M};
        l.frame = RECT{M, M + O, M + W + 2 * B, M + O + H + 2 * B};
    }
    l.picture = Inflate(l.frame, -B);
    if (kind == 0 && labels)
        l.label = RECT{l.cell.left, l.cell.bottom, l.cell.right, l.cell.bottom + static_cast<int>(1.5 * Tl)};
    else if (kind == 1)
        l.label = RECT{l.frame.right + S + M, M + O + M, l.cell.right,
                       labels ? M + O + static_cast<int>(1.6 * Tl) + 1 : M + O};
    else
        l.label = RECT{0, 0, 0, 0};
    if (kind == 0 && infoLines)
        l.info = RECT{l.cell.left, l.frame.bottom + S + M, l.cell.right, l.cell.bottom};
    else if (kind == 1)
        l.info = RECT{l.label.left, l.label.bottom + 5, l.cell.right, l.cell.bottom - 5};
    else if (kind == 2 && infoLines)
        l.info = l.cell;
    l.textArea = kind == 1 ? RECT{l.frame.right + S + M, l.cell.top, l.cell.right, l.cell.bottom} : l.cell;
    return l;
}

SIZE ThumbListPainter::GetCellSize(int width, int height, int kind)
{
    const Layout l = ComputeLayout(width, height, kind);
    const int bottom = kind == 0 && !IsEmpty(l.label) ? l.label.bottom : l.cell.bottom;
    return SIZE{Width(l.cell), bottom - l.cell.top};
}

RECT ThumbListPainter::GetTextAreaRect(int width, int height, int kind)
{
    return ComputeLayout(width, height, kind).textArea;
}

RECT ThumbListPainter::Moved(RECT rect) const
{
    return Offset(rect, origin_.x, origin_.y);
}

RECT ThumbListPainter::GetLabelRectAt(const RECT& rect, const std::string&)
{
    return Offset(ComputeLayout(width_, height_, kind_).label, rect.left, rect.top);
}

int ThumbListPainter::HitTest(POINT point, POINT origin, RECT* hit, const std::string&)
{
    const Layout l = ComputeLayout(width_, height_, kind_);
    const std::pair<RECT, int> parts[] = {{l.label, kHitLabel}, {l.info, kHitInfo}, {l.frame, kHitPicture}};
    for (const auto& [rect, answer] : parts) {
        const RECT at = Offset(rect, origin.x, origin.y);
        if (!IsEmpty(at) && Contains(at, point)) {
            if (hit)
                *hit = at;
            return answer;
        }
    }
    return 0;
}

RECT ThumbListPainter::PlacePicture(const RECT& area, SIZE thumbnail, SIZE realImage) const
{
    if (thumbnail.cx <= 0 || thumbnail.cy <= 0 || IsEmpty(area))
        return RECT{0, 0, 0, 0};
    float scale = std::min(float(Width(area)) / float(thumbnail.cx), float(Height(area)) / float(thumbnail.cy));
    if (scale > 1 && (realImage.cx < Width(area) || realImage.cy < Height(area)))
        scale = 1;
    const int w = static_cast<int>(thumbnail.cx * scale + 0.5f);
    const int h = static_cast<int>(thumbnail.cy * scale + 0.5f);
    RECT placed;
    placed.left = (area.left + area.right) / 2 - (w >> 1) + 1;
    placed.top = (area.top + area.bottom) / 2 - (h >> 1) + 1;
    placed.right = placed.left + w;
    placed.bottom = placed.top + h;
    return placed;
}

COLORREF ThumbListPainter::CellBackground(UINT flags)
{
    const COLORREF background = items_->GetSchemeColor3();
    if (!(flags & (kCellSelected | kCellDropHighlighted)))
        return background;
    return flags & kCellListFocus ? GetFocusedSelectionColor(background) : GetUnfocusedSelectionColor(background);
}

bool ThumbListPainter::DrawItem(HDC dc, int kind, int item, int width, int height, const RECT& rect, UINT flags,
                                int overlay, const std::string& title)
{
    origin_ = POINT{rect.left, rect.top};
    item_ = item;
    kind_ = kind;
    width_ = width;
    height_ = height;
    if (!dc || !items_)
        return true;
    const Metrics m = ComputeMetrics(width, height);
    const Layout l = ComputeLayout(width, height, kind);
    QPainter& painter = dc->Painter();
    const COLORREF background = CellBackground(flags);
    FillSolidRectHdc(dc, Moved(l.cell), background);
    if (flags & kCellContainer)
        DrawContainer(dc, Moved(l.frame), flags, overlay, m);
    else
        DrawThumbnail(dc, Moved(l.picture), flags, overlay, m);
    DrawInfoLines(dc, Moved(l.info), flags);
    if (items_->HasOverlayIcons())
        items_->DrawOverlayIcons(item, dc, Moved(l.textArea), flags & kCellSelected);
    const COLORREF frame = items_->GetSchemeColor2(item);
    if (flags & kCellFocused) {
        painter.save();
        painter.setPen(QPen(ToQColor(frame), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToQRect(Moved(l.cell)).adjusted(0, 0, -1, -1));
        painter.restore();
    } else if (items_->ShowOuterBorder()) {
        FrameRectHdc(dc, Moved(l.cell), frame);
    }
    if (items_->ShowLabels())
        DrawLabel(dc, Moved(l.label), flags, background, title);
    lastMargin_ = m.margin;
    cellBackground_ = items_->GetSchemeColor3();
    return true;
}

bool ThumbListPainter::DrawDetailsThumbnail(HDC dc, int item, int width, int height, const RECT& rect, UINT flags,
                                            int overlay, COLORREF background)
{
    origin_ = POINT{rect.left, rect.top};
    item_ = item;
    kind_ = 2;
    width_ = width;
    height_ = height;
    if (!dc || !items_)
        return true;
    const Metrics m = ComputeMetrics(width, height);
    const Layout l = ComputeLayout(width, height, 2);
    const COLORREF fill = flags & (kCellSelected | kCellDropHighlighted) ? CellBackground(flags) : background;
    FillSolidRectHdc(dc, Moved(l.cell), fill);
    if (flags & kCellContainer)
        DrawContainer(dc, Moved(l.frame), flags, overlay, m);
    else
        DrawThumbnail(dc, Moved(l.picture), flags, overlay, m);
    if (items_->HasOverlayIcons())
        items_->DrawOverlayIcons(item, dc, Moved(l.textArea), flags & kCellSelected);
    return true;
}

bool ThumbListPainter::DrawSubItemText(HDC dc, const RECT& rect, UINT flags, const std::string& text, int alignment,
                                       COLORREF background)
{
    if (!dc || IsEmpty(rect))
        return true;
    QPainter& painter = dc->Painter();
    COLORREF fill = background;
    if (flags & kCellSelected)
        fill = Dib::BlendColor(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW),
                               flags & kCellListFocus ? 0.7 : 0.4);
    FillSolidRectHdc(dc, rect, fill);
    painter.save();
    painter.setFont(labelFont_);
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    const QRect box = ToQRect(RECT{rect.left + 4, rect.top, rect.right, rect.bottom});
    const Qt::Alignment horizontal = alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    const QFontMetrics metrics(labelFont_);
    painter.drawText(box, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                     metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, box.width()));
    painter.restore();
    return true;
}

SharedDib* ThumbListPainter::QueryThumbnail()
{
    return items_->GetListMode() ? items_->GetItemThumbnail(item_, 1) : items_->GetItemThumbnailState(item_, 0);
}

void ThumbListPainter::DrawIcon(HDC dc, const RECT& area, int overlay, bool container)
{
    QPainter& painter = dc->Painter();
    const int x = (area.left + area.right) / 2 - 16, y = (area.top + area.bottom) / 2;
    const int index = items_->GetItemIconIndex(item_);
    if (index != -1) {
        if (systemIcons_)
            systemIcons_->Draw(index, painter, x, y - 16);
    } else if (container) {
        const QIcon icon = items_->GetItemIcon(item_, true);
        if (!icon.isNull())
            painter.drawPixmap(x, y - 16, icon.pixmap(32, 32));
    }
    if (overlay >= 0 && overlays_ && items_->ShowShortcutOverlay())
        overlays_->Draw(overlay, painter, x, y);
}

void ThumbListPainter::DrawThumbnail(HDC dc, const RECT& area, UINT flags, int overlay, const Metrics& m)
{
    ThumbnailRef thumbnail(QueryThumbnail());
    const SIZE size = thumbnail ? SIZE{thumbnail->GetDib().GetWidth(), thumbnail->GetDib().GetHeight()} : SIZE{0, 0};
    // The picture's own size only keeps a small picture from being enlarged; the entry may
    // have to read the file's header for it, on this thread, so it is asked only when the
    // thumbnail is smaller than the area (never for a cell still waiting for its thumbnail).
    const bool enlarges = size.cx > 0 && size.cy > 0 && size.cx < Width(area) && size.cy < Height(area);
    const RECT placed = PlacePicture(area, size, enlarges ? items_->GetItemImageSize(item_) : size);
    if (IsEmpty(placed)) {
        // No thumbnail, or one without pixels (a corrupt one): the item's icon stands for it.
        DrawIcon(dc, area, overlay, false);
        return;
    }
    const RECT frame = Inflate(placed, m.border);
    if (m.shadow)
        shadow_.Draw(dc, frame.left, frame.top, frame.right, frame.bottom, 4);
    if (m.border) {
        FrameRectHdc(dc, frame, items_->GetSchemeColor2(item_));
        FillSolidRectHdc(dc, Inflate(frame, -1), GetSysColor(COLOR_WINDOW));
    }
    DrawPicture(dc, thumbnail.get(), placed, flags & kCellCut);
    if (overlay >= 0 && overlays_ && items_->ShowShortcutOverlay())
        overlays_->Draw(overlay, dc->Painter(), placed.left, placed.bottom - 16);
}

void ThumbListPainter::DrawPicture(HDC dc, SharedDib* thumbnail, const RECT& target, bool cut)
{
    const bool smooth = items_->UseHighQualityScaling();
    const int w = Width(target), h = Height(target);
    const std::uint64_t print = Fingerprint(thumbnail->GetDib());
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->thumbnail == thumbnail && it->width == w && it->height == h && it->cut == cut &&
            it->smooth == smooth && it->print == print) {
            dc->Painter().drawPixmap(target.left, target.top, it->pixmap);
            cache_.splice(cache_.begin(), cache_, it);
            return;
        }
    }
    Dib cutCopy;
    const Dib* source = &thumbnail->GetDib();
    if (cut && cutCopy.Assign(*source)) {
        ApplyCutPattern(cutCopy);
        source = &cutCopy;
    }
    QImage scaled(w, h, QImage::Format_RGB32);
    scaled.fill(Qt::white);
    {
        QPainter painter(&scaled);
        DeviceContext memory(painter);
        source->Draw(&memory, RECT{0, 0, w, h}, smooth ? HALFTONE : COLORONCOLOR);
    }
    cutCopy.Free();
    // The shared picture stays as it is: the correction goes into the scaled copy, once.
    if (std::fabs(gamma_.GetGamma() - 1.0) > 0.001)
        for (int y = 0; y < h; ++y)
            gamma_.ApplyRgbx(scaled.scanLine(y), w);
    QPixmap pixmap = QPixmap::fromImage(scaled);
    dc->Painter().drawPixmap(target.left, target.top, pixmap);
    cache_.push_front(CachedPicture{thumbnail, print, w, h, cut, smooth, pixmap});
    if (cache_.size() > kPictureCacheSize)
        cache_.pop_back();
}

void ThumbListPainter::DrawContainer(HDC dc, const RECT& frame, UINT flags, int overlay, const Metrics& m)
{
    ThumbnailRef thumbnail(QueryThumbnail());
    const Dib* dib = thumbnail ? &thumbnail->GetDib() : nullptr;
    if (!dib || dib->GetWidth() <= 0 || dib->GetHeight() <= 0) {
        DrawIcon(dc, frame, overlay, true);
        return;
    }
    DrawFolderShape(dc, frame.left, frame.top, frame.right, frame.bottom, flags & kCellArchive);
    shadow_.Draw(dc, frame.left, frame.top + m.margin, frame.right, frame.bottom, m.shadow ? 4 : 0);
    const RECT inside{frame.left + 3, frame.top + 10, frame.right - 3, frame.bottom - 3};
    if (!IsEmpty(inside))
        DrawPicture(dc, thumbnail.get(), inside, false);
    if (overlay >= 0 && overlays_ && items_->ShowShortcutOverlay())
        overlays_->Draw(overlay, dc->Painter(), inside.left, inside.bottom - 16);
}

void DrawFolderShape(HDC dc, int L, int T, int right, int bottom, bool archive)
{
    const int R = right - 1, Bt = bottom - 1, q = (R - L) / 4;
    const QColor c0 = archive ? QColor(255, 100, 76) : QColor(250, 208, 102);
    const QColor c1 = archive ? QColor(255, 189, 173) : QColor(255, 251, 158);
    QPainter& painter = dc->Painter();
    painter.save();
    QPolygon back;
    back << QPoint(L + 5, T) << QPoint(L + q, T) << QPoint(L + q + 3, T + 3) << QPoint(R - 3, T + 3)
         << QPoint(R, T + 6) << QPoint(R, Bt) << QPoint(L, Bt) << QPoint(L, T + 6);
    QLinearGradient across(L, T, R, T);
    across.setColorAt(0, c0);
    across.setColorAt(1, c1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(across);
    painter.drawPolygon(back);
    QPolygon front;
    front << QPoint(L, T + 8) << QPoint(L + 3, T + 6) << QPoint(R - 3, T + 6) << QPoint(R, T + 8) << QPoint(R, Bt)
          << QPoint(L, Bt);
    QLinearGradient down(L, T, L, Bt);
    down.setColorAt(0, c1);
    down.setColorAt(1, c0);
    painter.setBrush(down);
    painter.drawPolygon(front);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(197, 140, 0), 1));
    QPolygon outline;
    outline << QPoint(L + 5, T) << QPoint(L + q, T) << QPoint(L + q + 3, T + 3) << QPoint(R - 3, T + 3)
            << QPoint(R, T + 6) << QPoint(R, Bt) << QPoint(L, Bt) << QPoint(L, T + 5) << QPoint(L + 5, T);
    painter.drawPolyline(outline);
    QPolygon flap;
    flap << QPoint(L, T + 9) << QPoint(L + 3, T + 6) << QPoint(R - 3, T + 6) << QPoint(R, T + 9);
    painter.drawPolyline(flap);
    painter.restore();
}

void ThumbListPainter::DrawInfoLines(HDC dc, const RECT& info, UINT flags)
{
    if (IsEmpty(info))
        return;
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setFont(infoFont_);
    const bool highlighted = (flags & kCellSelected) && (flags & kCellListFocus);
    painter.setPen(ToQColor(highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : items_->GetSchemeColor4()));
    const int Ti = std::max<int>(1, infoMetrics_.tmHeight);
    int used = 0;
    std::string text;
    if (kind_ == 1) {
        int available = Height(info) / Ti;
        for (int i = 0; available > 0 && i < items_->GetTileLineCount(); ++i) {
            text.clear();
            items_->GetTileLineText(item_, i, &text);
            const int rows = std::min(available, items_->GetTileLineRows(i));
            const int top = info.top + used * Ti;
            DrawCellText(painter, RECT{info.left, top, info.right, top + rows * Ti}, text, false, false, true);
            available -= rows;
            used += rows;
        }
    } else if (items_->GetThumbTextLineTotal() > 0) {
        for (int i = 0; i < items_->GetThumbLineCount(); ++i) {
            text.clear();
            items_->GetThumbLineText(item_, i, &text);
            const int rows = items_->GetThumbLineRows(i);
            const int top = info.top + used * Ti;
            DrawCellText(painter, RECT{info.left, top, info.right, top + rows * Ti}, text, true, false, true);
            used += rows;
        }
    }
    painter.restore();
}

void ThumbListPainter::DrawLabel(HDC dc, const RECT& label, UINT flags, COLORREF background, const std::string& title)
{
    if (IsEmpty(label))
        return;
    if (kind_ == 0)
        FillSolidRectHdc(dc, label, background);
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setFont(labelFont_);
    const bool highlighted = (flags & kCellSelected) && (flags & kCellListFocus);
    painter.setPen(ToQColor(highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : items_->GetSchemeColor5()));
    DrawCellText(painter, label, title, kind_ != 1, true, false);
    painter.restore();
}
