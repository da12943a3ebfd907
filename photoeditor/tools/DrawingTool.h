#pragma once
// The painting tools' base, CDrawingTool, with what every tool shares: the tool kinds and the
// view state each one selects, the brush outline, the working copy the canvas shows during a
// gesture, 8-bit mask surfaces drawn with QPainter, invalidation and the commit of a finished
// gesture as one undo step; and the two DIB paste routines the window uses as well.
//
// A tool never changes the window's picture: it paints on a working copy and hands a new
// picture to the window at the end. The window reaches its tool only through the virtual
// event operations; the tool reaches the window only through IToolHost.
//
// Threads: the editor window's user-interface thread only.

#include "photoeditor/Settings.h"
#include "platform/base/Types.h"

#include <QPoint>

#include <memory>
#include <string>

class SelectionMask;
struct Dib;

// The tool kinds the window keeps (4, 9 and 16 are unused).
enum : int {
    kToolNone = 0,
    kToolHand = 1,
    kToolSelect = 2,
    kToolLasso = 3,
    kToolPencil = 5,
    kToolLine = 6,
    kToolRectangle = 7,
    kToolEllipse = 8,
    kToolFill = 10,
    kToolAirbrush = 11,
    kToolEyedropper = 12,
    kToolMagicWand = 13,
    kToolMover = 14,
    kToolZoom = 15,
    kToolBlur = 17,
    kToolSharpen = 18,
    kToolClone = 19,
    kToolBezier = 20,
    kToolPolygon = 21,
    kToolBurn = 22,
    kToolDodge = 23,
    kToolKinds = 24,
};

// Which width a kind's brush outline follows.
enum class BrushWidth { kNone, kLine, kAirbrush, kNib };

// What a kind selects: its option page, the tools pane caption (a string id, 0 for " "), the
// view's mouse mode and cursor kind, its brush and the selection switches (outline animation,
// click inside moves) of the selecting kinds.
struct ToolKindInfo {
    int page = 17;
    UINT caption = 0;
    int mouseMode = 0;
    int cursor = 0;
    BrushWidth brush = BrushWidth::kNone;
    bool selecting = false;
};
// Unused and out-of-range kinds answer the hand tool's entry with page 17.
ToolKindInfo GetToolKindInfo(int kind);
// The pane caption of a kind; the selection kind's follows the view's mouse mode (ellipse or
// rectangle).
UINT ToolCaption(int kind, int mouseMode);
// The brush diameter of a kind (1 for kinds without a brush).
int ToolBrushSize(int kind, const ToolSettings& settings);
// Whether the view draws the brush circle in place of the cursor: the brush is wider than 16
// screen pixels at the zoom num/den.
bool IsBrushOutlineShown(int kind, const ToolSettings& settings, int num, int den);

// Mouse flags of the events (the MK_ bits).
enum : UINT { kToolLButton = 1, kToolRButton = 2, kToolShift = 4, kToolControl = 8 };

// What a tool needs of its window.
class IToolHost {
public:
    virtual ~IToolHost() = default;
    // The window's current settings record (clamped before every button down).
    virtual ToolSettings& ToolSettingsRecord() = 0;
    virtual COLORREF ToolForegroundColor() const = 0;
    virtual COLORREF ToolBackgroundColor() const = 0;
    virtual void PickToolForegroundColor(COLORREF colour) = 0;
    virtual void PickToolBackgroundColor(COLORREF colour) = 0;
    // The picture the tools read and copy; null without one.
    virtual const Dib* ToolPicture() const = 0;
    virtual SelectionMask* ToolSelection() const = 0;
    // The canvas shows the picture given (not owned), or the window's picture again for null.
    virtual void ShowOnCanvas(Dib* picture) = 0;
    virtual void GetCanvasZoom(int* num, int* den) const = 0;
    // Repaints a canvas rectangle in picture coordinates, or the whole canvas for null; update
    // paints at once.
    virtual void InvalidateCanvas(const RECT* rect, bool update) = 0;
    // Makes the picture (owned) the window's one as one undo step; the rectangle is what changed
    // (empty: everything).
    virtual void CommitToolPicture(Dib* picture, const RECT& rect, const std::string& description) = 0;
    virtual void CommitToolSelection(std::unique_ptr<SelectionMask> selection, const std::string& description) = 0;
    virtual void StartToolTimer(int milliseconds) = 0;
    virtual void StopToolTimer() = 0;
    virtual void SetToolBusyCursor(bool on) = 0;
    // A string of the window's string table.
    virtual std::string ToolText(UINT id) const = 0;
    // An information box with a string of the table, for the user to act on.
    virtual void ShowToolMessage(UINT id) { (void)id; }
    // The clone page's status line: red while a source is set.
    virtual void SetToolStatus(const std::string& text, bool highlighted)
    {
        (void)text;
        (void)highlighted;
    }
};

class CDrawingTool {
public:
    explicit CDrawingTool(IToolHost& host) : host_(host) {}
    // A tool destroyed during a gesture lets the canvas show the picture again and commits nothing.
    virtual ~CDrawingTool();
    CDrawingTool(const CDrawingTool&) = delete;
    CDrawingTool& operator=(const CDrawingTool&) = delete;

    // x, y in picture pixels from the top left; flags the MK_ bits.
    virtual void OnButtonDown(int x, int y, UINT flags);
    virtual void OnMouseMove(int x, int y, UINT flags);
    virtual void OnButtonUp(int x, int y, UINT flags);
    virtual void OnTimer(int x, int y);
    // Whether the colour panel's blend mode and opacity apply to this tool on such pictures.
    virtual bool CanBlend(int pixelFormat) const;
    // Whether the tool works on such pictures at all.
    virtual bool CanEdit(int pixelFormat) const;

protected:
    ToolSettings& GetSettings() { return host_.ToolSettingsRecord(); }
    COLORREF GetForegroundColor() const { return host_.ToolForegroundColor(); }
    COLORREF GetBackgroundColor() const { return host_.ToolBackgroundColor(); }
    void PickForegroundColor(COLORREF colour) { host_.PickToolForegroundColor(colour); }
    void PickBackgroundColor(COLORREF colour) { host_.PickToolBackgroundColor(colour); }
    void SetBusyCursor(bool on) { host_.SetToolBusyCursor(on); }
    int GetImageFormat() const;
    QPoint GetImageSize() const;
    const Dib* GetEditImage() const { return host_.ToolPicture(); }
    SelectionMask* GetSelection() const { return host_.ToolSelection(); }
    IToolHost& Host() const { return host_; }

    // A deep copy of the picture that the canvas shows until EndWorkingCopy; the tool changes it
    // in place. Null when there is no picture or memory is short.
    Dib* BeginWorkingCopy();
    // The canvas shows the picture again and the working copy is freed.
    void EndWorkingCopy();
    Dib* WorkingCopy() const { return working_; }
    // The working copy (owned by the caller from now on) as the gesture's result; the canvas goes
    // on showing it until the commit makes it the picture, so the picture is never copied twice.
    Dib* TakeWorkingCopy();
    // Repaints a rectangle of picture pixels; at a zoom that is not a whole multiple the whole
    // canvas, since a rectangle's edges would fall between screen pixels.
    void InvalidateImageRect(const RECT& rect, bool update);
    // Shows the picture (owned), repaints the rectangle and makes it the window's picture as one
    // undo step.
    void CommitEdit(Dib* picture, const RECT& rect, UINT descriptionId);
    void CommitSelection(std::unique_ptr<SelectionMask> selection, UINT descriptionId);
    void StartTimer(int milliseconds) { host_.StartToolTimer(milliseconds); }
    void StopTimer() { host_.StopToolTimer(); }

private:
    IToolHost& host_;
    Dib* working_ = nullptr;
};

// A plain tool (hand, zoom, the selecting kinds, kinds not painted by a tool) or the kind's own.
std::unique_ptr<CDrawingTool> CreateDrawingTool(int kind, IToolHost& host);

// Copies the source's pixels into the destination with the source's top left corner at
// (x, y from the top), clipped to the destination. Both have the same bit count; 1- and 4-bit
// pixels are copied bit by bit, wider ones as bytes.
void PasteDibInto(Dib* destination, const Dib* source, int x, int y);
// A copy of the destination with the source pasted into it; null when memory is short.
Dib* PasteDibIntoCopy(const Dib* destination, const Dib* source, int x, int y);
// A deep copy of the picture: header, colour table and pixels. Null when memory is short.
Dib* CopyPicture(const Dib* picture);
