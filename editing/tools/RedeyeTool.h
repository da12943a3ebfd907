#pragma once
// CRedeyeTool: the red-eye page's edit-view tool. The user marks an eye with an ellipse (an
// object of the edit view's overlay layer, which draws, moves and resizes it) and sees the
// red-eye correction inside it; while the ellipse is moved or resized only its dashed outline
// shows. The tool is the object's client (it renders the ellipse's picture and mask) and its
// handler (it hears the moves). It never notifies.
//
// The correction reports to the host's progress display, which the tool closes again when the
// correction is done.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"
#include "editing/view/OverlayLayer.h"
#include "imaging/Dib.h"

#include <QPointer>

class CEditDIBView;
class IEditMgr;

class CRedeyeTool : public CEditViewTool, public CLayerHandler, public CLayerContent {
public:
    // How far outside the ellipse's rectangle (client pixels) a press still takes the ellipse.
    static constexpr int kGrabReach = 5;

    CRedeyeTool() = default;
    // Gives the view the working picture back.
    ~CRedeyeTool() override;

    void AttachView(CEditDIBView* view) override;
    BOOL OnButtonDown(UINT flags, int x, int y) override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;

    void OnBeginMove(const RECT* rect) override { ShowCorrectionNow(0); }
    void OnEndMove(const RECT* rect) override { ShowCorrectionNow(1); }
    void OnBeginResize(const RECT* rect) override { ShowCorrectionNow(0); }
    void OnEndResize(const RECT* rect) override { ShowCorrectionNow(1); }

    // 0 in either direction becomes 1.
    void SetSize(int width, int height) override;
    void Render() override;

    // Each stores, renders and composes.
    void SetAmount(int amount);
    void SetShowOutline(BOOL show);
    void SetEyeColor(int index);
    // Also makes the eye colour the custom one (4).
    void SetCustomColor(COLORREF colour);
    // Image pixels; empty until an ellipse was drawn or taken from a selection.
    RECT GetEyeRect() const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Read and set by the page.
    int showCorrection = 1;
    int amount = 0;
    int eyeColor = 0;
    COLORREF customColor = 0;
    int showOutline = 0;

private:
    IEditMgr* Manager() const;
    OverlayLayer* Layer() const;
    void ShowCorrectionNow(int on);
    void RenderAndCompose();
    Dib* CorrectedPatch();
    void DrawOutline(class QPainter& painter) const;

    QPointer<CEditDIBView> view_;
    int width_ = 100;
    int height_ = 100;
};
