#pragma once
// CurveControl: a tone curve edited by dragging, adding and removing points, with a natural cubic
// spline through them, optionally over one channel of a histogram. The parent talks to it only
// through messages: it is sent WM_CTRL_CHANGED (synchronously, from inside the mouse handler)
// after every edit with the mouse, and asks with the CRV_ requests for a sampled table, the
// points, a reset and the histogram backdrop. Coordinates are client pixels, y downwards; the
// spline is solved only by CRV_GETMAP and CRV_SETPOINTS.
//
// The point list is sorted by x with no two equal x values, holds 2 to kMaxCurvePoints points,
// and its first and last points are fixed; requests that would break that are refused.
//
// Threads: user-interface thread only.

#include "editing/widgets/ControlNotices.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <array>
#include <vector>

struct HistogramData;

enum : UINT {
    CRV_GETMAP = WM_USER + 14,    // wParam N, lParam int[N]
    CRV_SETPOINTS = WM_USER + 15, // wParam n, lParam n (x, y) int pairs
    CRV_GETPOINTS = WM_USER + 16, // wParam int* count, lParam room for kMaxCurvePoints pairs
    CRV_RESET = WM_USER + 17,
    CRV_SETHISTOGRAM = WM_USER + 18,  // lParam const HistogramData*, not owned
    CRV_SETCHANNEL = WM_USER + 19,    // lParam 0 red, 1 blue, 2 green, 3 luminance
    CRV_SHOWHISTOGRAM = WM_USER + 20, // lParam 1 shows
};

inline constexpr int kMaxCurvePoints = 256;

// The dialog templates' custom class "CurveControl"; the class atom, 0 once it is known.
WORD RegisterCurveControlClass();

struct CurvePoint {
    int x = 0, y = 0;
    bool fixed = false;
    bool selected = false;
    static constexpr int kHalfSize = 3;
    QRect Handle() const { return QRect(QPoint(x - kHalfSize, y - kHalfSize), QPoint(x + kHalfSize, y + kHalfSize)); }
};

struct NaturalSpline {
    int count = 0;
    std::array<double, kMaxCurvePoints> x{}, y{}, b{}, c{}, d{};

    void Load(const std::vector<CurvePoint>& points);
    // Natural ends: the second derivative is zero at both.
    void Solve();
    // 0 outside the knots' span.
    double Evaluate(double v) const;
};

class CurveControl : public QWidget, public MessageHandler {
public:
    explicit CurveControl(QWidget* parent = nullptr);

    LRESULT WindowProc(Message& message) override;

    // For tests and the page: the points in x order.
    const std::vector<CurvePoint>& Points() const { return points_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Reset();
    bool IsResetPair(QSize size) const;
    void GetMap(int count, int* table);
    bool SetPoints(int count, const int* pairs);
    void GetPoints(int* count, int* pairs) const;

    int HitTest(QPoint at) const;
    bool HasX(int x) const;
    // False when the list is full.
    bool Insert(QPoint at);
    void MarkEnds();
    // Drops the outermost point on the side of px when px lies outside the span.
    void DropOuterPoints(int px);
    // The insertion of a press or release outside every handle; true when a point was added.
    bool AddPointAt(QPoint at);
    void StartDrag(int index);
    void Clamp(int index, QPoint& at) const;
    void NotifyParent();

    void DrawGrid(QPainter& painter) const;
    void DrawHistogram(QPainter& painter) const;
    void DrawCurve(QPainter& painter) const;

    std::vector<CurvePoint> points_;
    NaturalSpline spline_;
    QPoint mouse_;
    bool dragging_ = false;
    int dragIndex_ = -1;
    const HistogramData* histogram_ = nullptr;
    int channel_ = 0;
    int histogramShown_ = 0;
};
