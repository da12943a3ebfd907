#pragma once
// CBubbleTextTool: the text page's edit-view tool. It lays one text bubble (plain text, a
// speech or a thought bubble) over the picture as an object of the edit view's overlay layer,
// which the user moves and resizes with the mouse; the tool renders the object from the
// page's BubbleStyle and tells its observers (code 0, the RECT in image pixels) where the
// bubble is whenever a move or resize ends or the page moved it.
//
// A bubble opened on a selection takes the selection's rectangle, and the first style the
// page hands over keeps that placement rather than moving the bubble to the style's rectangle.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"
#include "editing/tools/BubbleRenderer.h"
#include "editing/view/OverlayLayer.h"

#include <QPointer>

#include <memory>

class CEditDIBView;
class IEditMgr;

class CBubbleTextTool : public CEditViewTool, public CLayerHandler, public CLayerContent {
public:
    CBubbleTextTool() = default;
    // Ends the overlay of the view it was attached to.
    ~CBubbleTextTool() override;

    void AttachView(CEditDIBView* view) override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;

    void OnEndMove(const RECT* rect) override { Notify(0, rect); }
    void OnEndResize(const RECT* rect) override { Notify(0, rect); }

    // The same size again renders nothing; 0 becomes 1.
    void SetSize(int width, int height) override;
    void Render() override { RenderText(false); }

    // Takes the style, moves the bubble to its rectangle (pulled into the visible picture)
    // and renders.
    void SetTextStyle(std::unique_ptr<BubbleStyle> style);
    // The bubble's position and size, image pixels.
    RECT GetBubbleRect() const;

    const BubbleStyle* Style() const { return style_.get(); }
    OverlayObject* Object() const { return CLayerContent::object; }

    // A left or top edge outside the visible rectangle's span goes to the span's start, a right
    // or bottom edge outside it to the span's end.
    static RECT ClampToVisible(const RECT& rect, const RECT& visible);

private:
    IEditMgr* Manager() const;
    OverlayLayer* Layer() const;
    RECT VisibleRect() const;
    void RenderText(bool notify);
    void ShowFrame(const RECT& rect);

    std::unique_ptr<BubbleStyle> style_;
    QPointer<CEditDIBView> view_;
    int width_ = 100;
    int height_ = 100;
    bool fromSelection_ = false;
    bool keepPlacement_ = false;
};
