#pragma once
// The freehand stroke tools: pencil, burn and dodge (one technique with three parameter sets)
// and blur and sharpen. On 24-bit pictures each segment between two mouse positions is drawn as
// a small patch with an 8-bit mask and blended into the working copy; a coverage mask of the
// picture's size keeps a stroke from painting a pixel twice unless additive blending is on.
// The pencil paints other pictures pixel by pixel in the nearest colour they hold. A finished
// stroke is one undo step.
//
// Threads: the editor window's user-interface thread only.

#include "photoeditor/tools/DrawingTool.h"

struct Dib;

// Pencil, burn and dodge.
class CStrokeTool : public CDrawingTool {
public:
    ~CStrokeTool() override;
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;
    bool CanBlend(int pixelFormat) const override;

protected:
    CStrokeTool(IToolHost& host, int blendMode, UINT descriptionId)
        : CDrawingTool(host), blendMode_(blendMode), descriptionId_(descriptionId)
    {
    }
    // The pencil's is the settings' blend mode; burn and dodge have their own.
    virtual int BlendMode() { return blendMode_; }

private:
    bool DrawSegment(int x0, int y0, int x1, int y1, bool continuing);
    // Other than 24-bit pictures: the segment straight into the working copy.
    void DrawPlainSegment(int x0, int y0, int x1, int y1);
    void Abandon();

    int blendMode_;
    UINT descriptionId_;
    Dib* coverage_ = nullptr;
    bool drawing_ = false;
    bool blended_ = false;
    int previousX_ = 0;
    int previousY_ = 0;
    RECT stroke_{};
    COLORREF colour_ = 0;
};

class CPencilTool : public CStrokeTool {
public:
    explicit CPencilTool(IToolHost& host);

protected:
    int BlendMode() override { return GetSettings().BlendMode; }
};

class CBurnTool : public CStrokeTool {
public:
    explicit CBurnTool(IToolHost& host);
    bool CanEdit(int pixelFormat) const override;
};

class CDodgeTool : public CStrokeTool {
public:
    explicit CDodgeTool(IToolHost& host);
    bool CanEdit(int pixelFormat) const override;
};

class CBlurSharpenTool : public CDrawingTool {
public:
    enum Mode { kBlur = 0, kSharpen = 1 };
    CBlurSharpenTool(IToolHost& host, Mode mode) : CDrawingTool(host), mode_(mode) {}
    ~CBlurSharpenTool() override;
    void OnButtonDown(int x, int y, UINT flags) override;
    void OnMouseMove(int x, int y, UINT flags) override;
    void OnButtonUp(int x, int y, UINT flags) override;
    bool CanEdit(int pixelFormat) const override;

private:
    bool FilterSegment(int x, int y);
    void Abandon();

    Mode mode_;
    Dib* coverage_ = nullptr;
    bool drawing_ = false;
    bool firstSegment_ = false;
    int previousX_ = 0;
    int previousY_ = 0;
    RECT stroke_{};
};

// 8-bit masks (a grey colour table) painted through QPainter with a hard nib.
// A new mask of that size with every pixel value; null when memory is short.
Dib* NewMaskDib(int width, int height, BYTE value);
// A line of the width with round caps, or the single disc of that diameter when both ends are
// one point; points in mask pixels from the top.
void DrawMaskLine(Dib* mask, int x0, int y0, int x1, int y1, int width, BYTE value);
// A copy of the picture's rectangle (left, top, width, height) in which pixels outside the
// picture repeat its nearest edge pixel; 24-bit pictures only, null otherwise.
Dib* CopyRectClamped(const Dib* picture, int left, int top, int width, int height);
// Writes the colour where the mask (placed at left, top of the picture) is set, in the nearest
// colour the picture can hold.
void PaintColourThroughMask(Dib* picture, const Dib* mask, int left, int top, COLORREF colour);
// The index of the colour table entry nearest the colour.
int NearestColorIndex(const Dib* picture, COLORREF colour);
