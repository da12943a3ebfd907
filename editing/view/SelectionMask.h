#pragma once
// SelectionMask: the selection of the edit view. An 8-bit mask of the picture's size (non-zero
// bytes are selected) that polygons, rectangles and ellipses replace, add to or subtract from;
// the traced outline of the selected area as runs of selected pixels; and the animated dashed
// outline (marching ants) drawn from those runs a chunk at a time on the view's timer.
//
// Coordinates are picture pixels counted from the top. Rectangles keep their right and bottom
// edges exclusive. The bounds are a rectangle that holds the selection; they only grow while
// parts are added or taken away, and start afresh with a replace or Reset(0).
//
// When memory is short a change is refused as a whole: the operation answers FALSE and the
// mask, the runs and the bounds stay as they were.
//
// Threads: the user-interface thread (the view that owns it).

#include "editing/view/GrowableList.h"
#include "imaging/Dib.h"
#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

#include <QImage>

class QPainter;

// The byte of pixel (x, y from the top) of an 8-bit Dib; no range check.
BYTE* DibPixelByte(const Dib& dib, int x, int y);

class SelectionMask {
public:
    enum : int { kReplace = 0, kAdd = 1, kSubtract = 2 };
    enum : int { kRectangle = 1, kEllipse = 2 };
    static constexpr int kInitialCapacity = 500;

    SelectionMask() = default;
    ~SelectionMask();
    SelectionMask(const SelectionMask&) = delete;
    SelectionMask& operator=(const SelectionMask&) = delete;

    // An empty selection of that size; FALSE (and nothing selectable) when memory is short.
    BOOL Init(int width, int height);
    // This selection becomes a copy of other's mask, runs and bounds (not its polygon points);
    // the outline animation starts over.
    BOOL CopyFrom(const SelectionMask& other);
    // The mask's pixels (GetMask()->GetImageSize() bytes, as a mask of this size lays them out)
    // become the given ones and the outline is traced again inside the bounds (the whole mask
    // when they are empty).
    BOOL LoadMask(const BYTE* bits, const RECT& bounds);
    // Sets how the next polygon combines; forgets the points and runs (the mask stays). The
    // bounds start afresh for a replace or when nothing was traced.
    void Reset(int mode);
    void Clear();

    bool Contains(int x, int y) const;
    // The bounds, or (0, 0, 0, 0) when nothing is selected.
    RECT GetBounds() const;

    BOOL AddPolygonPoint(int x, int y);
    // Paints the collected polygon into the mask by the mode, then traces the outline.
    BOOL ApplyPolygon();
    // shape kEllipse is an ellipse, anything else a rectangle; mode kReplace, kAdd or kSubtract.
    BOOL ApplyShape(int left, int top, int right, int bottom, int mode, int shape);
    // Marks the connected area around (x, y) of a 24-bit picture of the selection's size whose
    // pixels differ from the seed pixel (blue, green, red bytes) by at most the threshold in every
    // channel; the mask is cleared first unless add is set and something is selected. FALSE for a
    // point outside the picture or another picture.
    BOOL GrowFrom(const Dib* picture, int x, int y, const BYTE* seed, int threshold, BOOL add);
    // Adds every pixel of a 24-bit picture whose channels each lie within the threshold of the
    // colour (0x00RRGGBB), connected or not.
    BOOL SelectColorRange(const Dib* picture, DWORD colour, int threshold);
    // Moves the selection; what leaves the picture is lost.
    BOOL Offset(int dx, int dy);
    // A copy of base (same size, depth and colours) with source pasted at the offset, clipped;
    // null when it cannot be made.
    static Dib* CopyShifted(const Dib* base, const Dib* source, POINT offset);

    // One step of the animated outline, drawn at the zoom with the picture's origin at
    // (originX, originY) of the DC.
    void DrawMarchingAnts(HDC dc, int zoomNum, int zoomDen, int originX, int originY);

    int GetMode() const { return mode_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    const Dib* GetMask() const { return mask_; }
    const GrowableList<RECT>& GetRowRuns() const { return rowRuns_; }
    const GrowableList<RECT>& GetColumnRuns() const { return columnRuns_; }
    int GetPointCount() const { return points_.Count(); }
    int GetPhase() const { return phase_; }
    // The two colours the outline's dashes alternate between (black and white at first).
    void SetOutlineColours(COLORREF a, COLORREF b)
    {
        colourA_ = a;
        colourB_ = b;
    }
    COLORREF GetOutlineColourA() const { return colourA_; }
    COLORREF GetOutlineColourB() const { return colourB_; }

private:
    struct Outline;

    bool HasRuns() const { return rowRuns_.Count() > 0 || columnRuns_.Count() > 0; }
    // The drawing surface: the mask's rows, right way up, in an image QPainter can paint.
    QImage BeginDraw() const;
    // A new mask holding the surface's rows, or null.
    Dib* EndDraw(const QImage& surface) const;
    // Traces the painted mask from the bounds given and, when that succeeds, makes mask, runs
    // and bounds this selection's; otherwise frees painted and changes nothing.
    bool Commit(Dib* painted, RECT bounds, int threshold);
    bool TraceEdges(const Dib& mask, int threshold, Outline& out) const;
    void DrawDash(QPainter& painter, const QRect& clip, int x, int y, int length, bool vertical) const;
    void DrawRun(QPainter& painter, const QRect& clip, const RECT& run, bool row, int zoomNum, int zoomDen,
                 POINT origin, int length) const;

    int mode_ = kReplace;
    int width_ = 0;
    int height_ = 0;
    GrowableList<POINT> points_;
    GrowableList<RECT> columnRuns_;
    GrowableList<RECT> rowRuns_;
    Dib* mask_ = nullptr;
    RECT bounds_{0xFFFF, 0xFFFF, 0, 0};
    COLORREF colourA_ = RGB(0, 0, 0);
    COLORREF colourB_ = RGB(255, 255, 255);
    unsigned rowCursor_ = 0;
    unsigned columnCursor_ = 0;
    int phase_ = 0;
    unsigned drawCalls_ = 0;
};
