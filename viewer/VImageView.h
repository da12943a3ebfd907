#pragma once
// The viewer's image view: the base view's decoding, zoom, scrolling and pointer tools, with
// what belongs to the viewer: the two text overlays drawn over the picture, colour management
// at paint time (the frame's colour manager, through the viewer's host), the background
// colour of the viewer options, and the mouse gestures that run viewer commands (full screen,
// back to the browser, the context menu, dragging the shown picture out, zooming with the
// zoom tool and to a selection).
//
// Threads: user-interface thread only.

#include "core/Handles.h"
#include "imageview/ImageView.h"
#include "viewer/TextOverlays.h"

#include <memory>

class CThumbnailOptions;
class CViewerOptions;
class QObject;
class ViewerPictures;

// Messages the viewer's frame receives from the view, besides WM_COMMAND.
enum : UINT { kViewerContextMenu = kViewContextMenu };

// The viewer's commands that the view's gestures run.
enum : UINT {
    ID_VIEWER_ZOOM_IN = 2238,
    ID_VIEWER_ZOOM_OUT = 2239,
    ID_VIEWER_BROWSE = 2240,
    ID_VIEWER_ZOOM_TO_SELECTION = 2338,
};

// The distance the pointer moves with the right button held before the shown picture is
// dragged out: more than this many pixels in x or y.
inline constexpr int kRightDragDistance = 9;

class VImageView : public ImageView {
public:
    // The image window's pointer messages, by the system's numbers.
    enum : UINT {
        kMouseMove = 0x0200,
        kLeftDoubleClick = 0x0203,
        kRightButtonDown = 0x0204,
        kRightButtonUp = 0x0205,
        kMiddleButtonDown = 0x0207,
    };

    // owner: the viewer's image-area window; viewer: the picture area (null in some tests).
    VImageView(QWidget* owner, ViewerPictures* viewer);
    ~VImageView() override;

    // Erases the current overlays, takes the new settings and draws them at once.
    void SetOverlays(const TextOverlaySettings& settings);
    const TextOverlaySettings& GetOverlays() const { return overlays_; }
    void EraseOverlays();
    // Draws both overlays, recording their boxes (on a painter of the image window of its own
    // when none is given).
    void DrawOverlays(QPainter* painter);
    RECT GetTopOverlayBox() const { return topBox_; }
    RECT GetBottomOverlayBox() const { return bottomBox_; }
    // While painting is disabled the view draws nothing, overlays included.
    void EnablePainting(bool on) { paintingEnabled_ = on; }
    bool IsPaintingEnabled() const { return paintingEnabled_; }
    bool RightDragStarted() const { return rightDragStarted_; }
    // The pointer tool by its stored number: 0 scroll, 1 selection, 2 zoom.
    void SetTool(int tool)
    {
        if (tool == 2)
            SetZoomTool();
        else if (tool == 1)
            SetSelectTool();
        else
            SetScrollTool();
    }
    bool HasSelection() const { return !RectIsEmpty(selection_); }
    // Selects the rectangle, in picture coordinates.
    void SetSelection(const RECT& selection)
    {
        InvalidateSelection(false);
        selection_ = selection;
        InvalidateSelection(false);
    }
    bool IsForcedIntoSelection() const { return forcedSelection_; }
    void ShowZoomCursor() { SetCursorShape(&zoomCursor_); }
    // The colour of the shown page's pixel at (x, y) in picture coordinates (the bitmap may
    // hold the page at a smaller scale); false outside the page or without a bitmap.
    bool GetPixelColour(int x, int y, COLORREF* colour);
    // The colour around the picture: "ViewerBackgroundColour" with "ViewerBackgroundStyle" 1,
    // else the current thumbnail colour scheme's background.
    static COLORREF BackgroundColourOf(const LockedSharedPtr<CViewerOptions>& viewerOptions,
                                       const LockedSharedPtr<CThumbnailOptions>& thumbnailOptions);

    POINT ScrollBy(int dx, int dy) override;
    void AfterDecodeStep(const std::vector<RECT>& bands) override;
    LRESULT WindowProc(Message& message) override;
    void DrawImage(QPainter& painter, const QRect& paint) override;
    bool PrepareColourMatch(icm::IcmContext* dc) override;
    LRESULT OnButtonDown(int x, int y, DWORD keys) override;
    LRESULT OnButtonUp(int x, int y, DWORD keys) override;
    void OnSelectionMade() override;
    void OnClickInSelection() override;

    // A pointer message of the image window (above) with the key flags and the client point;
    // true when the view handled it, which then does not go on to the base window.
    bool OnPointerMessage(UINT message, DWORD keys, int x, int y);

private:
    class PointerFilter;

    void RunViewerCommand(UINT id);
    void SendContextMenu(int x, int y);
    void OnRightButtonUp(DWORD keys);
    void ScrollToPosition(const POINT& position);
    void InvalidateOverlayBoxes();

    ViewerPictures* viewer_;
    bool rightDragStarted_ = false;
    bool erasingOverlays_ = false;
    RECT topBox_{0, 0, 0, 0};
    RECT bottomBox_{0, 0, 0, 0};
    TextOverlaySettings overlays_;
    bool paintingEnabled_ = true;
    POINT rightDownPoint_{0x7fff, 0x7fff};
    std::unique_ptr<QObject> pointerFilter_;
};
