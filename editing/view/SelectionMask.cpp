#include "editing/view/SelectionMask.h"

#include "imaging/Geometry.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr RECT kEmptyBounds{0xFFFF, 0xFFFF, 0, 0};
constexpr int kTraceThreshold = 50;
constexpr unsigned kStepsPerCall = 200;
constexpr unsigned kCallsPerPhase = 25;

const RGBQUAD* GreyPalette()
{
    static const auto palette = [] {
        static RGBQUAD entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        return entries;
    }();
    return palette;
}

Dib* NewMask(int width, int height, const BYTE* bits = nullptr)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return NewDib(width, height, 8, 256, GreyPalette(), bits);
}

RECT Ordered(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

RECT ClippedTo(const RECT& r, int width, int height)
{
    return RECT{std::clamp<LONG>(r.left, 0, width), std::clamp<LONG>(r.top, 0, height),
                std::clamp<LONG>(r.right, 0, width), std::clamp<LONG>(r.bottom, 0, height)};
}

QColor MaskQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void FillMask(QImage& surface, const QColor& colour)
{
    QPainter painter(&surface);
    painter.fillRect(surface.rect(), colour);
}

// Shapes keep their right and bottom edges outside, as the rectangle's own pixels end there.
void PaintShape(QImage& surface, const RECT& r, int shape, const QColor& colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (shape != SelectionMask::kEllipse) {
        painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), colour);
        return;
    }
    painter.setPen(QPen(colour, 0));
    painter.setBrush(colour);
    painter.drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

void PaintPolygon(QImage& surface, const GrowableList<POINT>& points, const QColor& colour)
{
    QPolygon polygon;
    polygon.reserve(points.Count());
    for (const POINT& p : points)
        polygon << QPoint(p.x, p.y);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 0));
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
}

} // namespace

BYTE* DibPixelByte(const Dib& dib, int x, int y)
{
    return dib.Row(y) + x;
}

struct SelectionMask::Outline {
    GrowableList<RECT> rows;
    GrowableList<RECT> columns;
    RECT bounds;
};

SelectionMask::~SelectionMask()
{
    DeleteDib(mask_);
}

BOOL SelectionMask::Init(int width, int height)
{
    DeleteDib(mask_);
    mask_ = NewMask(width, height);
    width_ = mask_ ? width : 0;
    height_ = mask_ ? height : 0;
    bounds_ = kEmptyBounds;
    colourA_ = RGB(0, 0, 0);
    colourB_ = RGB(255, 255, 255);
    rowCursor_ = columnCursor_ = drawCalls_ = 0;
    phase_ = 0;
    const bool lists =
        points_.Reset(kInitialCapacity) && columnRuns_.Reset(kInitialCapacity) && rowRuns_.Reset(kInitialCapacity);
    return mask_ && lists;
}

BOOL SelectionMask::LoadMask(const BYTE* bits, const RECT& bounds)
{
    if (!mask_ || !bits)
        return FALSE;
    return Commit(NewMask(width_, height_, bits), bounds, kTraceThreshold) ? TRUE : FALSE;
}

BOOL SelectionMask::CopyFrom(const SelectionMask& other)
{
    if (&other == this)
        return TRUE;
    const bool copyRuns = other.mask_ && other.HasRuns();
    Dib* mask = NewMask(other.width_, other.height_, copyRuns ? other.mask_->bits : nullptr);
    GrowableList<POINT> points;
    GrowableList<RECT> rows, columns;
    const bool lists = points.Reset(kInitialCapacity) &&
                       (copyRuns ? rows.CopyFrom(other.rowRuns_) && columns.CopyFrom(other.columnRuns_)
                                 : rows.Reset(kInitialCapacity) && columns.Reset(kInitialCapacity));
    if (!mask || !lists) {
        DeleteDib(mask);
        return FALSE;
    }
    Init(0, 0);
    DeleteDib(mask_);
    mask_ = mask;
    width_ = other.width_;
    height_ = other.height_;
    points_.Swap(points);
    rowRuns_.Swap(rows);
    columnRuns_.Swap(columns);
    bounds_ = copyRuns ? other.bounds_ : kEmptyBounds;
    return TRUE;
}

void SelectionMask::Reset(int mode)
{
    mode_ = mode;
    if (mode == kReplace || !HasRuns())
        bounds_ = kEmptyBounds;
    points_.Clear();
    rowRuns_.Clear();
    columnRuns_.Clear();
}

void SelectionMask::Clear()
{
    points_.Clear();
    rowRuns_.Clear();
    columnRuns_.Clear();
    bounds_ = kEmptyBounds;
    if (mask_)
        std::memset(mask_->bits, 0, mask_->GetImageSize());
}

bool SelectionMask::Contains(int x, int y) const
{
    if (!mask_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    return *DibPixelByte(*mask_, x, y) != 0;
}

RECT SelectionMask::GetBounds() const
{
    if (bounds_.right < bounds_.left || bounds_.bottom < bounds_.top || rowRuns_.Empty() || columnRuns_.Empty())
        return RECT{0, 0, 0, 0};
    return bounds_;
}

BOOL SelectionMask::AddPolygonPoint(int x, int y)
{
    if (!points_.Append(POINT{x, y}))
        return FALSE;
    bounds_.left = std::min<LONG>(bounds_.left, x);
    bounds_.top = std::min<LONG>(bounds_.top, y);
    bounds_.right = std::max<LONG>(bounds_.right, x + 1);
    bounds_.bottom = std::max<LONG>(bounds_.bottom, y + 1);
    return TRUE;
}

BOOL SelectionMask::ApplyPolygon()
{
    QImage surface = BeginDraw();
    if (surface.isNull())
        return FALSE;
    const QColor white = MaskQColor(colourB_), black = MaskQColor(colourA_);
    if (mode_ == kReplace)
        FillMask(surface, black);
    if (mode_ == kReplace || mode_ == kAdd)
        PaintPolygon(surface, points_, white);
    else if (mode_ == kSubtract)
        PaintPolygon(surface, points_, black);
    return Commit(EndDraw(surface), bounds_, kTraceThreshold);
}

BOOL SelectionMask::ApplyShape(int left, int top, int right, int bottom, int mode, int shape)
{
    RECT shapeRect = Ordered(RECT{left, top, right, bottom});
    if (!HasRuns())
        mode = kReplace;
    QImage surface = BeginDraw();
    if (surface.isNull())
        return FALSE;
    RECT bounds = bounds_;
    if (mode == kAdd) {
        PaintShape(surface, shapeRect, shape, MaskQColor(colourB_));
        // The shape's right and bottom edges lie outside it, so they bound it as they are.
        bounds = RECT{std::min(bounds.left, shapeRect.left), std::min(bounds.top, shapeRect.top),
                      std::max(bounds.right, shapeRect.right), std::max(bounds.bottom, shapeRect.bottom)};
    } else if (mode == kSubtract) {
        PaintShape(surface, shapeRect, shape, MaskQColor(colourA_));
    } else if (mode == kReplace) {
        FillMask(surface, MaskQColor(colourA_));
        PaintShape(surface, shapeRect, shape, MaskQColor(colourB_));
        // Only the picture's part of the shape is traced; the bounds start there.
        bounds = shape == kEllipse ? ClippedTo(shapeRect, width_, height_) : shapeRect;
    }
    if (!Commit(EndDraw(surface), bounds, kTraceThreshold))
        return FALSE;
    if (mode == kReplace) {
        mode_ = kReplace;
        points_.Clear();
    }
    return TRUE;
}

BOOL SelectionMask::Offset(int dx, int dy)
{
    if (!mask_)
        return FALSE;
    Dib* shifted = NewMask(width_, height_);
    if (!shifted)
        return FALSE;
    PasteDibAt(shifted, mask_, POINT{dx, dy}, nullptr, nullptr);
    DeleteDib(mask_);
    mask_ = shifted;
    for (GrowableList<RECT>* runs : {&rowRuns_, &columnRuns_})
        for (RECT& r : *runs)
            r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    bounds_ =
        ClippedTo(RECT{bounds_.left + dx, bounds_.top + dy, bounds_.right + dx, bounds_.bottom + dy}, width_, height_);
    return TRUE;
}

Dib* SelectionMask::CopyShifted(const Dib* base, const Dib* source, POINT offset)
{
    if (!base || !base->header || !base->bits)
        return nullptr;
    const WORD depth = base->header->biBitCount;
    Dib* copy = NewDib(base->GetWidth(), base->GetHeight(), depth, depth <= 8 ? GetDibColorCount(base->header) : 0,
                       depth <= 8 ? base->GetColorTable() : nullptr, base->bits, base->GetPixelFormat() == PF_GREY16);
    if (copy && source)
        PasteDibAt(copy, source, offset, nullptr, nullptr);
    return copy;
}

QImage SelectionMask::BeginDraw() const
{
    if (!mask_)
        return QImage();
    QImage surface(width_, height_, QImage::Format_Grayscale8);
    if (surface.isNull())
        return surface;
    for (int y = 0; y < height_; ++y)
        std::memcpy(surface.scanLine(y), mask_->Row(y), static_cast<std::size_t>(width_));
    return surface;
}

Dib* SelectionMask::EndDraw(const QImage& surface) const
{
    Dib* painted = NewMask(width_, height_);
    if (!painted)
        return nullptr;
    for (int y = 0; y < height_; ++y)
        std::memcpy(painted->Row(y), surface.constScanLine(y), static_cast<std::size_t>(width_));
    return painted;
}

bool SelectionMask::Commit(Dib* painted, RECT bounds, int threshold)
{
    if (!painted)
        return false;
    Outline outline;
    outline.bounds = bounds;
    if (!TraceEdges(*painted, threshold, outline)) {
        DeleteDib(painted);
        return false;
    }
    DeleteDib(mask_);
    mask_ = painted;
    rowRuns_.Swap(outline.rows);
    columnRuns_.Swap(outline.columns);
    bounds_ = outline.bounds;
    return true;
}

// ---- Tracing ---------------------------------------------------------------------------------

namespace {

// The part of the picture a trace looks at: the bounds when they hold anything, else all of it.
RECT TraceArea(const RECT& bounds, int width, int height)
{
    const bool useBounds = bounds.left < bounds.right && bounds.top < bounds.bottom;
    return ClippedTo(useBounds ? Ordered(bounds) : RECT{0, 0, width, height}, width, height);
}

// One line of the mask (a row left to right or a column top to bottom) as a start and a step
// between pixels, so a walk along it costs no address sums per pixel.
struct Line {
    const BYTE* first;
    std::ptrdiff_t step;

    BYTE At(int i) const { return first[i * step]; }
};

Line RowLine(const Dib& mask, int y)
{
    return Line{mask.Row(y), 1};
}

Line ColumnLine(const Dib& mask, int x)
{
    return Line{mask.Row(0) + x, -static_cast<std::ptrdiff_t>(mask.GetStride())};
}

// Appends the runs of pixels above the threshold in [from, to) of the line; make(start, end)
// gives the run's rectangle.
template <class Make>
bool AppendRuns(const Line& line, int from, int to, int threshold, GrowableList<RECT>& out, Make make)
{
    for (int i = from; i < to;) {
        if (line.At(i) <= threshold) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < to && line.At(i) > threshold)
            ++i;
        if (!out.Append(make(start, i)))
            return false;
    }
    return true;
}

// Any non-zero pixel in [from, to) lowers low to its place and raises high past it.
void Widen(const Line& line, int from, int to, LONG& low, LONG& high)
{
    for (int i = from; i < to; ++i)
        if (line.At(i) != 0) {
            low = std::min<LONG>(low, i);
            break;
        }
    for (int i = to - 1; i >= from; --i)
        if (line.At(i) != 0) {
            high = std::max<LONG>(high, i + 1);
            break;
        }
}

bool TraceRows(const Dib& mask, const RECT& area, int threshold, GrowableList<RECT>& out, RECT& bounds)
{
    for (int y = area.top; y < area.bottom; ++y) {
        const Line line = RowLine(mask, y);
        if (!AppendRuns(line, area.left, area.right, threshold, out, [y](int start, int end) {
                return RECT{start, y, end, y};
            }))
            return false;
        Widen(line, area.left, area.right, bounds.left, bounds.right);
    }
    return true;
}

bool TraceColumns(const Dib& mask, const RECT& area, int threshold, GrowableList<RECT>& out, RECT& bounds)
{
    for (int x = area.left; x < area.right; ++x) {
        const Line line = ColumnLine(mask, x);
        if (!AppendRuns(line, area.top, area.bottom, threshold, out, [x](int start, int end) {
                return RECT{x, start, x, end};
            }))
            return false;
        Widen(line, area.top, area.bottom, bounds.top, bounds.bottom);
    }
    return true;
}

} // namespace

bool SelectionMask::TraceEdges(const Dib& mask, int threshold, Outline& out) const
{
    for (;;) {
        if (!out.rows.Reset(rowRuns_.Capacity()) || !out.columns.Reset(columnRuns_.Capacity()))
            return false;
        const RECT area = TraceArea(out.bounds, width_, height_);
        if (!TraceRows(mask, area, threshold, out.rows, out.bounds) ||
            !TraceColumns(mask, area, threshold, out.columns, out.bounds))
            return false;
        if ((out.rows.Empty() || out.columns.Empty()) && threshold > 0) {
            threshold = 0;
            continue;
        }
        out.bounds = ClippedTo(Ordered(out.bounds), width_, height_);
        return true;
    }
}

// ---- Marching ants ---------------------------------------------------------------------------

void SelectionMask::DrawMarchingAnts(HDC dc, int zoomNum, int zoomDen, int originX, int originY)
{
    if (!dc || zoomNum <= 0 || zoomDen <= 0)
        return;
    ++drawCalls_;
    const auto rows = static_cast<unsigned>(rowRuns_.Count());
    const auto columns = static_cast<unsigned>(columnRuns_.Count());
    if (drawCalls_ > kCallsPerPhase && rowCursor_ >= rows && columnCursor_ >= columns) {
        rowCursor_ = columnCursor_ = drawCalls_ = 0;
        phase_ = (phase_ + 1) % 8;
    }
    const int length = std::max(1, static_cast<int>(static_cast<double>(zoomNum) / zoomDen + 0.5));
    QPainter& painter = dc->Painter();
    const QPaintDevice* device = painter.device();
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect()
                       : device              ? QRect(0, 0, device->width(), device->height())
                                             : QRect();
    const POINT origin{originX, originY};
    for (unsigned step = 0; step < kStepsPerCall; ++step, ++rowCursor_, ++columnCursor_) {
        if (rowCursor_ < rows)
            DrawRun(painter, clip, rowRuns_[static_cast<int>(rowCursor_)], true, zoomNum, zoomDen, origin, length);
        if (columnCursor_ < columns)
            DrawRun(painter, clip, columnRuns_[static_cast<int>(columnCursor_)], false, zoomNum, zoomDen, origin,
                    length);
    }
}

// A row run has a vertical dash at each end, a column run a horizontal one.
void SelectionMask::DrawRun(QPainter& painter, const QRect& clip, const RECT& run, bool row, int zoomNum, int zoomDen,
                            POINT origin, int length) const
{
    const int x1 = MulDiv(run.left, zoomNum, zoomDen) + origin.x;
    const int y1 = MulDiv(run.top, zoomNum, zoomDen) + origin.y;
    const int x2 = MulDiv(run.right, zoomNum, zoomDen) + origin.x;
    const int y2 = MulDiv(run.bottom, zoomNum, zoomDen) + origin.y;
    DrawDash(painter, clip, x1, y1, length, row);
    DrawDash(painter, clip, x2, y2, length, row);
}

// Pixel i of a dash at (x, y) is colour A where (i + phase + x + y) has bit 2 set, else B;
// pixels of one colour in a row go out as one rectangle.
void SelectionMask::DrawDash(QPainter& painter, const QRect& clip, int x, int y, int length, bool vertical) const
{
    if (!clip.contains(x, y))
        return;
    const auto colourOf = [&](int i) { return ((i + phase_ + x + y) & 4) != 0; };
    for (int i = 0; i < length;) {
        const bool a = colourOf(i);
        int end = i + 1;
        while (end < length && colourOf(end) == a)
            ++end;
        const QRect piece = vertical ? QRect(x, y + i, 1, end - i) : QRect(x + i, y, end - i, 1);
        painter.fillRect(piece, MaskQColor(a ? colourA_ : colourB_));
        i = end;
    }
}

// ---- Areas of similar colour -----------------------------------------------------------------

namespace {

struct ColourMatch {
    int blue;
    int green;
    int red;
    int threshold;

    bool operator()(const BYTE* pixel) const
    {
        return std::abs(pixel[0] - blue) <= threshold && std::abs(pixel[1] - green) <= threshold &&
               std::abs(pixel[2] - red) <= threshold;
    }
};

void Include(RECT& bounds, int left, int top, int right, int bottom)
{
    bounds = RECT{std::min<LONG>(bounds.left, left), std::min<LONG>(bounds.top, top),
                  std::max<LONG>(bounds.right, right), std::max<LONG>(bounds.bottom, bottom)};
}

} // namespace

BOOL SelectionMask::GrowFrom(const Dib* picture, int x, int y, const BYTE* seed, int threshold, BOOL add)
{
    if (!mask_ || !picture || !picture->bits || !seed || picture->header->biBitCount != 24 ||
        picture->GetWidth() != width_ || picture->GetHeight() != height_ || x < 0 || y < 0 || x >= width_ ||
        y >= height_)
        return FALSE;
    const RECT old = GetBounds();
    if (old.right <= old.left || old.bottom <= old.top)
        add = FALSE;
    Dib* painted = NewMask(width_, height_, add ? mask_->bits : nullptr);
    if (!painted)
        return FALSE;
    const ColourMatch match{seed[0], seed[1], seed[2], threshold};
    // Rows are filled span by span; a seed is kept for every run of matching pixels found
    // above or below a span, so the stack stays small on large areas.
    std::vector<BYTE> seen(static_cast<std::size_t>(width_) * height_, 0);
    auto visited = [&](int px, int py) -> BYTE& { return seen[static_cast<std::size_t>(py) * width_ + px]; };
    std::vector<POINT> stack{POINT{x, y}};
    RECT found = add ? old : kEmptyBounds;
    while (!stack.empty()) {
        const POINT p = stack.back();
        stack.pop_back();
        const BYTE* row = picture->Row(p.y);
        if (visited(p.x, p.y) || !match(row + 3 * p.x))
            continue;
        int left = p.x, right = p.x;
        while (left > 0 && !visited(left - 1, p.y) && match(row + 3 * (left - 1)))
            --left;
        while (right + 1 < width_ && !visited(right + 1, p.y) && match(row + 3 * (right + 1)))
            ++right;
        BYTE* out = painted->Row(p.y);
        for (int i = left; i <= right; ++i) {
            visited(i, p.y) = 1;
            out[i] = 255;
        }
        Include(found, left, p.y, right + 1, p.y + 1);
        for (const int ny : {static_cast<int>(p.y) - 1, static_cast<int>(p.y) + 1}) {
            if (ny < 0 || ny >= height_)
                continue;
            const BYTE* next = picture->Row(ny);
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool open = !visited(i, ny) && match(next + 3 * i);
                if (open && !inRun)
                    stack.push_back(POINT{i, ny});
                inRun = open;
            }
        }
    }
    return Commit(painted, found, kTraceThreshold) ? TRUE : FALSE;
}

BOOL SelectionMask::SelectColorRange(const Dib* picture, DWORD colour, int threshold)
{
    if (!mask_ || !picture || !picture->bits || picture->header->biBitCount != 24 ||
        picture->GetWidth() != width_ || picture->GetHeight() != height_)
        return FALSE;
    Dib* painted = NewMask(width_, height_, mask_->bits);
    if (!painted)
        return FALSE;
    const ColourMatch match{static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                            static_cast<int>((colour >> 16) & 0xFF), threshold};
    const RECT old = GetBounds();
    RECT found = old.right > old.left && old.bottom > old.top ? old : kEmptyBounds;
    for (int y = 0; y < height_; ++y) {
        const BYTE* row = picture->Row(y);
        BYTE* out = painted->Row(y);
        for (int x = 0; x < width_; ++x) {
            if (match(row + 3 * x)) {
                out[x] = 255;
                Include(found, x, y, x + 1, y + 1);
            }
        }
    }
    return Commit(painted, found, kTraceThreshold) ? TRUE : FALSE;
}
