#pragma once
// The shape tools: line (with arrows), rectangle (rounded, filled, squared with Shift), ellipse,
// polygon and Bézier curve. While the user drags or clicks, the figure is shown as a rubber band
// that inverts the working copy's pixels (showing it again removes it); the finished figure is
// blended through its mask into true-colour pictures and painted in the nearest colours into
// others, as one undo step.
//
// Threads: the editor window's user-interface thread only.

#include "photoeditor/tools/DrawingTool.h"

#include <QPainterPath>

#include <vector>

struct Dib;

// How a figure is drawn: an outline of a pen width with its caps, and perhaps a filled inside.
struct ShapeStyle {
    int width = 1;
    Qt::PenCapStyle cap = Qt::RoundCap;
    bool filled = false;
};

class CShapeTool : public CDrawingTool {
public:
    bool CanBlend(int pixelFormat) const override { return pixelFormat == 40; }

protected:
    CShapeTool(IToolHost& host, UINT descriptionId) : CDrawingTool(host), descriptionId_(descriptionId) {}
    ~CShapeTool() override;
    // The rubber band: inverted pixels under the outline; the same call again restores them.
    void ToggleRubber(const QPainterPath& path, const ShapeStyle& style);
    // Ends the gesture: the rubber band goes, the figure is painted (outline in the pen colour,
    // inside in the brush colour) and committed with the rectangle as the undo area.
    void Finish(const QPainterPath& path, const ShapeStyle& style, COLORREF pen, COLORREF brush, const RECT& undo);
    bool Begin();
    bool Active() const { return WorkingCopy() != nullptr; }

private:
    UINT descriptionId_;
};

class CLineTool : public CShapeTool {
public:
    explicit CLineTool(IToolHost& host) : CShapeTool(host, 693) {}
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;

private:
    QPoint Constrained(int x, int y, UINT flags) const;
    QPainterPath Figure(QPoint end) const;
    ShapeStyle Style() const;

    QPoint start_;
    QPoint end_;
    COLORREF colour_ = 0xFFFFFF;
};

// Rectangle and ellipse.
class CBoxTool : public CShapeTool {
public:
    CBoxTool(IToolHost& host, bool ellipse) : CShapeTool(host, ellipse ? 685 : 701), ellipse_(ellipse) {}
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;

private:
    QPainterPath Figure(QPoint end, bool square) const;

    bool ellipse_;
    bool drawing_ = false;
    QPoint start_;
    QPoint end_;
    bool endSquared_ = false;
};

class CPolygonTool : public CShapeTool {
public:
    explicit CPolygonTool(IToolHost& host) : CShapeTool(host, 815) {}
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;

private:
    void FinishPolygon();
    QPainterPath Edges() const;

    std::vector<QPoint> vertices_;
    QPoint mouse_;
};

class CBezierTool : public CShapeTool {
public:
    explicit CBezierTool(IToolHost& host) : CShapeTool(host, 816) {}
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;

private:
    QPainterPath Curve(const QPoint (&points)[4]) const;
    ShapeStyle Style() const;

    int phase_ = 0;
    QPoint points_[4];
    QPoint rubber_[4];
    COLORREF colour_ = 0xFFFFFF;
};

// A point one pixel further from the anchor on each axis where they differ, so a line drawn to
// it still reaches the pointer; with shift the line is held horizontal or vertical first.
QPoint ConstrainLineEnd(QPoint point, QPoint anchor, bool shift);
// The corner that makes the rectangle from the anchor a square of the smaller extent.
QPoint SquarePoint(QPoint point, QPoint anchor);
