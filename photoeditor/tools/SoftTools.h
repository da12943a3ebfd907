#pragma once
// The soft-nib tools: the airbrush blends the paint colour through a blurred stroke (on pictures
// that are not true colour it sprays dots on a timer), and the clone tool blends pixels from a
// source point chosen with the right button, at a fixed offset from the stroke.
//
// Threads: the editor window's user-interface thread only.

#include "photoeditor/tools/DrawingTool.h"

struct Dib;

class CAirBrushTool : public CDrawingTool {
public:
    using CDrawingTool::CDrawingTool;
    ~CAirBrushTool() override;
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;
    void OnTimer(int x, int y) override;
    bool CanBlend(int pixelFormat) const override { return pixelFormat == 40; }

private:
    void SoftSegment(int x0, int y0, int x1, int y1);
    void Spray(int x, int y);
    void Finish();

    bool drawing_ = false;
    bool blended_ = false;
    int previousX_ = 0;
    int previousY_ = 0;
    RECT stroke_{};
    COLORREF colour_ = 0xFFFFFF;
    // The blurred mask of the last segment, kept while segments keep its size and radius.
    Dib* cachedMask_ = nullptr;
    int cachedFeather_ = -1;
};

class CCloneTool : public CDrawingTool {
public:
    explicit CCloneTool(IToolHost& host);
    ~CCloneTool() override;
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;
    bool CanBlend(int) const override { return true; }
    bool CanEdit(int pixelFormat) const override { return pixelFormat == 40; }

private:
    void CloneSegment(int x0, int y0, int x1, int y1, bool continuing);
    // Inverts the source mark (a cross and a disc); drawing it twice at a place removes it.
    void DrawCrosshair(int x, int y);
    POINT Offset() const { return POINT{sourceX_ - anchorX_, sourceY_ - anchorY_}; }

    bool drawing_ = false;
    bool anchorSet_ = false;
    bool sourceSet_ = false;
    bool crosshairHidden_ = true;
    int previousX_ = 0;
    int previousY_ = 0;
    int anchorX_ = 0;
    int anchorY_ = 0;
    int sourceX_ = 0;
    int sourceY_ = 0;
    RECT stroke_{};
};
