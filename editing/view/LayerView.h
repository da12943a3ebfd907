#pragma once
// CLayerView: the editing library's picture window. It shows one picture at a rational zoom,
// centred where it is smaller than the window, scrolled by its bars, by dragging, by keys and
// by autoscroll near the edges; it paints through the display gamma and, when switched on,
// through colour management with soft proofing; and it lets the user draw selections
// (rectangle, ellipse, freehand) with marching-ants outlines, shows a handle frame, a round
// brush outline at the pointer and a caption box. It shows an overlay layer (IOverlayView),
// whose tracker may take its input.
//
// The window keeps a back buffer that stands for its surface: a repaint (OnPaint) redraws the
// invalid part of it from the picture, while XOR drawing (rubber band, brush outline, focus
// rectangles) and the marching ants go straight onto it between repaints. The viewport shows
// the buffer. Coordinates of the client area are the viewport's.
//
// Threads: the user-interface thread only.

#include "editing/view/OverlayLayer.h"
#include "imaging/Dib.h"
#include "platform/icm/Profiles.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Window.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SelectionMask;
class QKeyEvent;
class QMouseEvent;
class QPainter;

enum : UINT {
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_MOUSEMOVE = 0x0200,
    HTCLIENT = 1,
};

// Scroll codes of WM_HSCROLL and WM_VSCROLL besides the thumb codes of platform/ui.
enum : WORD {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// The notifications the layer view posts to the application's main window while notify is on.
enum : UINT {
    WM_LAYER_SELECTION_MOVING = 0x8093,
    WM_LAYER_MOVE_STARTED = 0x8094,
    WM_LAYER_MOVE_ENDED = 0x8095,
    WM_LAYER_SELECTION_DRAWN = 0x8096,
    WM_LAYER_SCROLLED = 0x809A,
    WM_LAYER_MOUSE_LEFT = 0x809B,
};

// The mouse modes of ViewState::mouseMode.
enum : int {
    kModePan = 1,
    kModeRectangle = 3,
    kModeFreehand = 4,
    kModeMoveSelection = 5,
    kModeOffsetDrag = 6,
    kModeEllipse = 8,
};

// The display state the views copy between each other.
struct ViewState {
    std::int32_t displayOption8 = 1;
    std::int32_t displayOption16 = 1;
    double gamma = 1.0;
    std::int32_t mouseMode = kModePan;
    std::int32_t leaveNotification = 0;
    std::int32_t carried1 = 1;
    std::int32_t carried2 = 0;
    std::int32_t showSelection = 0;
    std::int32_t rubberBand = 0;
    std::int32_t selectionMovable = 0;
    std::int32_t brushOutline = 0;
    std::int32_t carried3 = 1;
    std::int32_t cursorLeftToOwner = 0;
};

// The picture's colour space for colour management: its profile ("" for sRGB) and the intent.
struct ColorSpace {
    std::string profile;
    icm::Intent intent = icm::kPerceptual;
};

// A picture the view made and frees.
using OwnedDib = std::unique_ptr<Dib, void (*)(Dib*)>;

// A point the notifications carry by value (the move-started and move-ended points).
using LayerPointPayload = PayloadOf<POINT>;

class CLayerView : public QAbstractScrollArea, public MessageHandler, public IOverlayView {
public:
    enum : UINT_PTR { kTimerAnimation = 2, kTimerAutoscroll = 3 };
    enum : int { kNone = 0x7fff, kHandleSize = 8 };

    explicit CLayerView(QWidget* parent = nullptr);
    ~CLayerView() override;

    virtual void ScrollBy(int dx, int dy);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd() { return FALSE; }
    virtual BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message);

    // Picture and zoom. The picture is not owned.
    void SetDib(Dib* dib, BOOL redraw) override;
    Dib* GetDib() const override { return dib_; }
    void SetZoom(int num, int den, BOOL updateBrush);
    double GetZoom() const { return static_cast<double>(num_) / den_; }
    void GetZoomRatio(int* num, int* den) const;
    BOOL IsScrollable() const { return minX_ < maxX_ || minY_ < maxY_; }

    // Coordinates: view (client) pixels and picture pixels.
    POINT ViewToImage(int x, int y) const override;
    RECT ViewRectToImage(const RECT& rect) const;
    POINT ImageToView(int x, int y) const;
    RECT ImageRectToView(const RECT& rect) const;
    void GetVisibleImageRect(RECT* out) const;

    // Scrolling. centre: a picture point to keep in the middle, or null for the top-left.
    void UpdateScrollRanges(const POINT* centre, BOOL redraw);
    POINT GetScrollPosition() const { return POINT{scrollX_, scrollY_}; }
    RECT GetScrollRange() const { return RECT{minX_, minY_, maxX_, maxY_}; }

    // Painting.
    BOOL DrawDib(const Dib* dib, RECT* drawn, HDC dc, RECT* clip, int scrollX, int scrollY, int num, int den);
    void InvalidateImageRect(const RECT& rect, BOOL erase) override;
    void InvalidateImageRectInflated(const RECT& rect, BOOL erase);
    void SetColorManagement(BOOL on, const ColorSpace* space, const char* displayProfile, const char* proofProfile,
                            BOOL proofing);
    // Colour management of a painted area of a buffer in RGB32 (blue first, as the transforms
    // take it): the picture's space shown through the display profile, soft-proofed when asked.
    void ApplyColorManagement(QImage& target, const QRect& area) const;
    BOOL IsColorManaged() const { return transform_ != nullptr; }
    BOOL IsColorManagementOn() const { return cmOn_; }
    const std::string& GetDisplayProfile() const { return displayProfile_; }
    void UpdatePalette();
    void SetFastReduction(BOOL on) { fastReduction_ = on; }
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return background_; }

    // State.
    void GetViewState(ViewState* out) const { *out = state_; }
    void SetViewState(const ViewState* state);
    void SetInputHandler(OverlayTracker* handler) override { handler_ = handler; }
    OverlayTracker* GetInputHandler() const { return handler_; }
    void SetOverlayOwner(void* owner) override { overlayOwner_ = owner; }
    void SetHandlerForwarding(BOOL on) { forwarding_ = on; }
    // Posting of the notifications to the main window (off at construction).
    void SetNotify(BOOL on) { notify_ = on; }
    // The window the notifications go to instead of the main window (a program with several
    // main windows); null restores the main window.
    void SetNotifyWindow(QWidget* window) { notifyWindow_ = window; }
    // A piece the owner keeps above the picture outside the view's selection (a floating
    // piece): a press on a picture point it covers starts a move-mode drag as a press inside
    // the selection does. The test answers for the piece's place before the drag; null: none.
    using PieceHitTest = std::function<bool(int x, int y)>;
    void SetMovablePiece(PieceHitTest test) { pieceHitTest_ = std::move(test); }
    // How far the selection was dragged in move mode (picture pixels) since the last reset.
    POINT GetMoveOffset() const { return moveCurrent_; }
    void ResetMoveOffset();
    // A mouse button is held over the view.
    BOOL IsButtonDown() const { return !buttonsUp_; }

    // Frame with handles, in picture pixels.
    void SetFrame(const RECT* frame, BOOL handles) override;
    RECT GetFrameHandleRect(int handle) const;
    int HitTestFrameHandle(int x, int y) const override;
    void InvalidateFrame(BOOL erase) override;

    // Brush outline.
    void SetBrushSize(int size);
    void ShowBrushOutline(int x, int y, BOOL hideFirst);
    void HideBrushOutline();

    // Caption box.
    void SetCaptionText(const std::string& text);
    void SetInfoTextVisible(BOOL visible);
    void DrawInfoText(HDC dc, const RECT* rect, const std::string& text);

    // Selection.
    void ResetMouseState();
    void DrawTracker(int startX, int startY, int endX, int endY);
    void InvalidateSelection(BOOL erase);
    SelectionMask* GetSelection() const { return selection_.get(); }
    // Takes over the selection (null drops it).
    void SetSelection(std::unique_ptr<SelectionMask> selection);
    RECT GetRubberBandRect(int space) const;

    // The window's surface as it shows now.
    const QImage& Surface() const { return surface_; }
    // For a tool that paints the whole client area itself (CEditViewTool::OnPaint): the back
    // buffer and the part of it being repainted.
    QImage& ToolSurface() { return surface_; }
    const QRegion& ToolPaintRegion() const { return paintRegion_; }
    // Marks a client rectangle for the next repaint, without erasing.
    void InvalidateClientRect(const RECT& rect)
    {
        InvalidateClient(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    }
    // The overlay layer the view shows, null without one.
    OverlayLayer* GetOverlayLayer() const { return static_cast<OverlayLayer*>(overlayOwner_); }
    // Repaints what is invalid at once (as UpdateWindow does).
    void UpdateNow() override;
    void InvalidateAll() override { InvalidateClient(QRect(0, 0, ClientWidth(), ClientHeight())); }
    // The client area.
    int ClientWidth() const;
    int ClientHeight() const;
    // Row buffer length in pixels, for the tests of its sizing.
    std::size_t RowBufferPixels() const { return rowBuffer_.size() / 3; }

    // Module-wide: views create an empty selection of the picture's size in SetDib.
    static void SetAutomaticSelection(bool on);

    LRESULT WindowProc(Message& message) override;

protected:
    // WM_SIZE after the default handling.
    virtual void OnSize(int width, int height);
    // WM_RBUTTONDBLCLK; the layer view does nothing with it.
    virtual void OnRButtonDblClk(UINT /*flags*/, int /*x*/, int /*y*/) {}
    void OnScroll(bool vertical, int code, int position);
    void OnTimer(UINT_PTR id);
    void OnMouseLeave();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    // Drawing on the window outside a repaint: the painter is on the surface, shown at once.
    void InvalidateClient(const QRect& rect);
    void FillOutside(QPainter& painter, const QRect& drawn, const QRect& clip);
    // The picture to paint from: deep and 16-bit grey pictures through a 24-bit copy.
    static const Dib* PaintableDib(const Dib* dib, OwnedDib& converted);
    void DrawOverlays(QPainter& painter);
    // The part of the window a repaint redraws.
    const QRegion& PaintRegion() const { return paintRegion_; }
    COLORREF BackgroundColor() const { return background_; }
    QImage& SurfaceImage() { return surface_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    const std::string& CaptionText() const { return caption_; }
    BOOL CaptionVisible() const { return captionVisible_; }

    // Where the pointer is now, in client coordinates.
    virtual QPoint PointerPosition() const;

    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int /*dx*/, int /*dy*/) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct DragPoints {
        POINT start{kNone, kNone};
        POINT current{kNone, kNone};
        POINT previous{kNone, kNone};
    };

    void DispatchMouse(QMouseEvent* event);
    void ReplayMove(Qt::KeyboardModifiers modifiers);
    void OnAutoscroll();
    POINT ViewToImageRounded(int x, int y) const;
    void StartWorkingSelection();
    void AdoptWorkingSelection();
    void EraseRubberBand();
    void PaintViewport();
    POINT CentrePoint(int width, int height) const;
    void KeepCentreWhile(const std::function<void()>& change);
    void SetScrollBars();
    void EnsureRowBuffer(int pixels);
    BOOL DrawRows(const Dib* dib, const RECT& dest, int x0, int y0, int x1, int num, int den, HDC dc);
    BOOL DrawPalettePicture(const Dib* dib, const RECT& dest, int x0, int y0, int x1, int y1, int num, int den,
                            HDC dc);
    void DrawFrame(QPainter& painter);
    void DrawBrushXor(int x, int y);
    void RebuildTransform();
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    void PostPoint(UINT message, WPARAM wParam, POINT point);
    QWidget* NotifyWindow() const;
    bool ForwardsToHandler() const { return handler_ && forwarding_; }
    void StartAutoscrollIfNearEdge(int x, int y);
    void BeginSelectionStep(UINT flags, int x, int y);
    void SelectionMoveStep(UINT flags, int x, int y);
    void SelectionEndStep(UINT flags, int x, int y);
    void RestartAnimation();
    void FinishShape(UINT flags, int x, int y);
    static int Operation(UINT flags);

    int trackingLeave_ = 0;
    Dib* dib_ = nullptr;
    int minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    RECT frame_{0, 0, 0, 0};
    BOOL frameHandles_ = FALSE;
    int num_ = 1, den_ = 1;
    int brushSize_ = -1;
    std::vector<BYTE> rowBuffer_;
    COLORREF background_ = 0;
    void* overlayOwner_ = nullptr;
    OverlayTracker* handler_ = nullptr;
    QImage brushBitmap_;
    POINT pan_{0, 0};
    BOOL panning_ = FALSE;
    BOOL scrollBarsWanted_ = TRUE;
    POINT outline_{0, 0};
    BOOL outlineShown_ = FALSE;
    BOOL buttonsUp_ = TRUE;
    BOOL forwarding_ = TRUE;
    int scrollX_ = 0, scrollY_ = 0;
    struct {
        UINT flags = 0;
        int x = -1, y = -1;
    } lastMove_;
    std::string caption_;
    BOOL captionVisible_ = FALSE;
    BOOL fastReduction_ = TRUE;
    BOOL cmOn_ = FALSE, proofing_ = FALSE;
    ColorSpace colorSpace_;
    std::string displayProfile_, proofProfile_;
    std::unique_ptr<icm::Transform> transform_;
    ViewState state_;
    std::unique_ptr<SelectionMask> selection_;
    std::unique_ptr<SelectionMask> working_;
    BOOL moved_ = FALSE;
    DragPoints drag_;
    RECT rubberBand_{0, 0, 0, 0};
    UINT_PTR autoscrollTimer_ = 0, trackerTimer_ = 0;
    BOOL dragging_ = FALSE;
    POINT moveStart_{0, 0}, moveCurrent_{0, 0}, movePrevious_{0, 0};
    PieceHitTest pieceHitTest_;
    BOOL notify_ = FALSE;
    QPointer<QWidget> notifyWindow_;
    HPALETTE palette_ = nullptr;
    std::unique_ptr<GammaTable> gamma_;

    SIZE lastClient_{0, 0};
    QImage surface_;
    QRegion invalid_;
    QRegion paintRegion_;
    bool syncingBars_ = false;
};
