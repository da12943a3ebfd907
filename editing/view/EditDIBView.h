#pragma once
// CEditDIBView: the layer view wherever the editing mode shows a picture (the edit view, the
// preview bar's before and after views, the view tabs' views). Over the layer view it draws the
// open filter's preview exactly where the part of the picture it replaces would be, offers
// mouse input first to the installed tool, then to the host, then to the layer view, keeps a
// twin view scrolled in step, and asks the editing manager for a new preview when it scrolls
// or changes size.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "editing/manager/EditViewTool.h"
#include "editing/manager/FilterInterfaces.h"
#include "editing/manager/HostAppCB.h"
#include "editing/view/LayerView.h"

#include <string>

class CEditDIBView : public CLayerView {
public:
    explicit CEditDIBView(QWidget* parent = nullptr);
    ~CEditDIBView() override;

    // The preview drawn instead of the picture; null drops it. Owned previews are freed when
    // replaced. Answers TRUE.
    BOOL SetPreviewDib(Dib* preview, BOOL fullWidth, BOOL fullHeight, BOOL fullResolution, BOOL owned);
    void SetPreviewZoom(int num, int den);
    void SetPreviewScale(double x, double y);
    void SetZoomAndPreviewZoom(int num, int den, BOOL updateBrush);
    // Resize and rotate results have a size of their own and are drawn centred on the picture.
    void SetPreviewOwnSize(BOOL ownSize) { ownSize_ = ownSize; }
    BOOL HasPreview() const { return preview_ != nullptr; }
    // The preview, forgotten without being freed: the caller takes it over.
    Dib* DetachPreview();
    int GetDibWidth() const;
    int GetDibHeight() const;

    void SetTool(CEditViewTool* tool);
    CEditViewTool* GetTool() const { return tool_; }
    void SetToolSuspended(BOOL suspended) { toolSuspended_ = suspended; }

    void SetEditMgr(IEditViewManager* manager) { editMgr_ = manager; }
    IEditViewManager* GetEditMgr() const { return editMgr_; }
    void SetTwinView(CEditDIBView* twin) { twin_ = twin; }
    void SetPreviewBarView(BOOL previewBar) { previewBarView_ = previewBar; }
    void SetForwardToHost(BOOL forward) { forwardToHost_ = forward; }
    void SetCaption(const std::string& text);
    void ShowCaption(BOOL show);

    void ScrollByLinked(int dx, int dy, BOOL withTwin);

    void ScrollBy(int dx, int dy) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnPaint() override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;

protected:
    void OnSize(int width, int height) override;
    void OnRButtonDblClk(UINT flags, int x, int y) override;

private:
    bool ToolTakes() const { return tool_ && !toolSuspended_; }
    IHostAppCB* Host() const;
    // Runs a layer-view handler with the overlay handler's forwarding as the tool state wants.
    template <class Handler>
    void AsLayer(Handler handler);
    void FreePreview();
    void PaintPreview();
    // The zoom and scroll the preview is drawn at (numbered steps of the painting rule).
    void PreviewDrawing(int* num, int* den, int* scrollX, int* scrollY) const;

    BOOL previewOwned_ = FALSE;
    Dib* preview_ = nullptr;
    BOOL fullWidth_ = FALSE;
    BOOL fullHeight_ = FALSE;
    BOOL fullResolution_ = FALSE;
    BOOL ownSize_ = FALSE;
    int previewNum_ = 1, previewDen_ = 1;
    BOOL toolSuspended_ = FALSE;
    IEditViewManager* editMgr_ = nullptr;
    CEditDIBView* twin_ = nullptr;
    CEditViewTool* tool_ = nullptr;
    BOOL forwardToHost_ = FALSE;
    BOOL previewBarView_ = FALSE;
    struct {
        UINT flags = 0;
        int x = -1, y = -1;
    } lastForwarded_;
    double previewScaleX_ = 1.0, previewScaleY_ = 1.0;
    double zoomAtPreview_ = 0.0;
    BOOL captionVisible_ = FALSE;
    std::string caption_;
    BOOL twinLinked_ = TRUE;
};
