#pragma once
// The single-click tools: the fill paints the connected area of similar colour around a click,
// the magic wand selects such an area (or every pixel of a colour range), the eyedropper takes
// the colour under the pointer, and the mover leaves the dragging of a selection to the view.
//
// Threads: the editor window's user-interface thread only.

#include "photoeditor/tools/DrawingTool.h"

#include <memory>
#include <vector>

struct Dib;

// A 24-bit version of the picture, made again only when the picture's pixels or colours changed
// since the last click.
class TrueColourCache {
public:
    ~TrueColourCache();
    // The picture itself when it is 24-bit; null when it cannot be converted.
    const Dib* Get(const Dib* picture);

private:
    std::vector<BYTE> key_;
    Dib* converted_ = nullptr;
};

class CFloodFillTool : public CDrawingTool {
public:
    using CDrawingTool::CDrawingTool;
    void OnButtonDown(int x, int y, UINT flags) override;
    bool CanBlend(int pixelFormat) const override { return pixelFormat == 40; }

private:
    TrueColourCache trueColour_;
};

class CMagicWandTool : public CDrawingTool {
public:
    using CDrawingTool::CDrawingTool;
    void OnButtonUp(int x, int y, UINT flags) override;

private:
    TrueColourCache trueColour_;
};

class CEyedropperTool : public CDrawingTool {
public:
    using CDrawingTool::CDrawingTool;
    void OnButtonDown(int x, int y, UINT flags) override { Pick(x, y, flags); }
    void OnMouseMove(int x, int y, UINT flags) override { Pick(x, y, flags); }

private:
    void Pick(int x, int y, UINT flags);
};

class CMoverTool : public CDrawingTool {
public:
    using CDrawingTool::CDrawingTool;
    bool CanBlend(int pixelFormat) const override { return pixelFormat == 40; }
};

// The colour of a pixel as a COLORREF: palette entries through the table, 5-5-5 channels times
// 8, deep channels by their high byte; 0 outside the picture.
COLORREF PixelColourRef(const Dib* picture, int x, int y);
