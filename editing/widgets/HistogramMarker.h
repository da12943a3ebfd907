#pragma once
// CHistogramMarker: the strip of three draggable triangles under the levels page's histogram,
// the black point, the midtone (gamma) point and the white point of a 0..maxLevel scale. A click
// or drag moves the marker under the pointer (or the nearest one), keeps the three in order, can
// drag the midtone along proportionally, and sends the parent WM_MARKER_CHANGED after every
// move by the mouse. SetMarker, SetLevels and SetGamma neither repaint nor notify.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QWidget>

// wParam: midtone level << 16 | proportional; lParam: the moved marker's level << 16 | marker.
enum : UINT { WM_MARKER_CHANGED = WM_USER + 256 };

enum : int { kMarkerNone = 0, kMarkerBlack = 1, kMarkerMid = 2, kMarkerWhite = 3 };

class CHistogramMarker : public QWidget {
public:
    explicit CHistogramMarker(QWidget* parent = nullptr);

    // Takes the placeholder's place and id in the same parent and destroys the placeholder.
    bool CreateInPlace(QWidget* placeholder, int id);

    // Black and white as given; the midtone where the gamma puts it, unclamped.
    void SetLevels(int blackLevel, int whiteLevel, double gamma);
    // The midtone for the gamma between the present black and white, clamped.
    void SetGamma(double gamma);
    double GetGamma() const;
    // Sets and clamps one marker; black or white drag the midtone along when proportional.
    void SetMarker(int marker, int level);

    int LevelAt(int x) const;
    int XOf(int level) const;
    // 3, 2 or 1 for the triangle under the point (white first), else 0.
    int HitTest(QPoint point) const;
    // The marker nearest the level under x; ties go to white, then midtone, then black.
    int NearestMarker(int x) const;

    int inset = 0;
    int scaleWidth = 1;
    int markerHeight = 0;
    int markerWidth = 0;
    int maxLevel = 255;
    int black = 0;
    int mid = 128;
    int white = 255;
    int dragMarker = kMarkerNone;
    double midRatio = 128.0 / 255.0;
    int proportional = 1;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The scale and the triangles' size for a window of this size.
    void TakeSize(QSize size);
    void ClampMarker(int marker);
    int& Level(int marker);
    void MoveDragged(int level);
    bool HitTestMarker(int centre, QPoint point) const;
};
