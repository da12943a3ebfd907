#pragma once
// CCropTool: the crop page's edit-view tool. It shows a crop frame over the picture with the
// outside darkened, lets the user draw a new frame, move it and drag its corners and edges
// (a dragged side that crosses the opposite one turns the frame round), optionally held to a
// height-per-width ratio, scrolls the view when the pointer nears its border, and tells its
// observers the frame (image pixels) after every change: Notify(0, const RECT*); a double click
// inside the frame is Notify(1, null).
//
// The frame is kept in image pixels and never has a negative size.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"
#include "imaging/Dib.h"

#include <QPointer>

#include <memory>

class CEditDIBView;

class CCropTool : public CEditViewTool {
public:
    // The parts of the frame under the pointer.
    enum Handle : int {
        kNone = 0,
        kTopLeft = 1,
        kTopRight = 2,
        kBottomLeft = 3,
        kBottomRight = 4,
        kTop = 5,
        kLeft = 6,
        kRight = 7,
        kBottom = 8,
        kInside = 9,
    };
    // Half the side of a handle's hit square, client pixels.
    static constexpr int kHitReach = 10;
    // How near the client border the pointer starts the autoscroll.
    static constexpr int kScrollBand = 30;

    CCropTool();
    ~CCropTool() override;

    void AttachView(CEditDIBView* view) override;
    BOOL OnButtonDown(UINT flags, int x, int y) override;
    BOOL OnButtonUp(UINT flags, int x, int y) override;
    BOOL OnDoubleClick(UINT flags, int x, int y) override;
    BOOL OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnPaint() override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;

    // What the pointer at (x, y) would grab: hit-tests it, keeps the answer as the handle of
    // the next drag and shows its cursor (OnSetCursor with the pointer's position).
    void TrackPointer(int x, int y);
    // The handle at a client point.
    int HitTest(int x, int y) const;

    RECT GetCropRect() const { return crop_; }
    POINT GetCropOrigin() const { return POINT{crop_.left, crop_.top}; }
    SIZE GetCropSize() const { return SIZE{crop_.right - crop_.left, crop_.bottom - crop_.top}; }
    // Kept inside the picture, edges in order.
    void SetCropRect(int left, int top, int right, int bottom);
    // Keeps the frame's top-left corner; FALSE and nothing changed when the frame would leave
    // the picture.
    BOOL SetCropSize(int width, int height);
    // Height per width; 0 frees the frame.
    void SetAspectRatio(double ratio) { ratio_ = ratio; }
    double GetAspectRatio() const { return ratio_; }
    // Holds the frame to the ratio from its longer side; the frame's size afterwards.
    SIZE FitToAspectRatio(double ratio);
    // Percent of full scale added to the outside; remakes the darkened copy when it changes.
    void SetOutsideBrightness(int level);
    int GetOutsideBrightness() const { return brightness_; }

    int GetHandle() const { return handle_; }
    bool IsDragging() const { return dragging_ != 0; }
    const Dib* GetDimmedImage() const { return dimmed_.get(); }

    // 1 when the frame was taken from the view's selection at the last attach.
    int fromSelection = 0;

private:
    using OwnedDib = std::unique_ptr<Dib, void (*)(Dib*)>;

    int PictureWidth() const;
    int PictureHeight() const;
    RECT FrameInView() const;
    RECT PictureInView() const;
    void MakeDimmedImage();
    RECT DefaultRect() const;
    void Repaint(const RECT& before, bool now);
    void StartNewFrame(int x, int y);
    void GrabEdges(int x, int y);
    bool AutoScroll(int* x, int* y);
    RECT Dragged(RECT frame, int dx, int dy, int* handle) const;
    RECT HeldToRatio(RECT frame, int handle) const;
    bool InsidePicture(const RECT& frame) const;
    void ShowCursor(QWidget* window) const;
    void PaintFrame(class QPainter& painter, const RECT& frame);

    QPointer<CEditDIBView> view_;
    Dib* working_ = nullptr; // the editing manager's
    OwnedDib dimmed_{nullptr, DeleteDib};
    RECT crop_{300, 300, 600, 600};
    int handle_ = kNone;
    double ratio_ = 0.0;
    int brightness_ = -40;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragging_ = 0;
};
