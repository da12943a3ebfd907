#include "editing/view/EditDIBView.h"

#include <QPainter>

#include <cmath>

CEditDIBView::CEditDIBView(QWidget* parent) : CLayerView(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

CEditDIBView::~CEditDIBView()
{
    FreePreview();
}

// ---- The preview ------------------------------------------------------------------------------

void CEditDIBView::FreePreview()
{
    if (previewOwned_ && preview_)
        DeleteDib(preview_);
    preview_ = nullptr;
}

BOOL CEditDIBView::SetPreviewDib(Dib* preview, BOOL fullWidth, BOOL fullHeight, BOOL fullResolution, BOOL owned)
{
    ownSize_ = FALSE;
    if (preview != preview_)
        FreePreview();
    preview_ = preview;
    fullWidth_ = fullWidth;
    fullHeight_ = fullHeight;
    fullResolution_ = fullResolution;
    previewOwned_ = owned;
    zoomAtPreview_ = GetZoom();
    InvalidateAll();
    return TRUE;
}

Dib* CEditDIBView::DetachPreview()
{
    Dib* preview = preview_;
    preview_ = nullptr;
    previewOwned_ = FALSE;
    return preview;
}

void CEditDIBView::SetPreviewZoom(int num, int den)
{
    previewNum_ = num;
    previewDen_ = den;
}

void CEditDIBView::SetPreviewScale(double x, double y)
{
    previewScaleX_ = x;
    previewScaleY_ = y;
}

void CEditDIBView::SetZoomAndPreviewZoom(int num, int den, BOOL updateBrush)
{
    SetPreviewZoom(num, den);
    SetZoom(num, den, updateBrush);
}

int CEditDIBView::GetDibWidth() const
{
    return GetDib() ? GetDib()->GetWidth() : 0;
}

int CEditDIBView::GetDibHeight() const
{
    return GetDib() ? GetDib()->GetHeight() : 0;
}

void CEditDIBView::SetTool(CEditViewTool* tool)
{
    tool_ = tool;
    if (tool)
        tool->AttachView(this);
}

void CEditDIBView::SetCaption(const std::string& text)
{
    caption_ = text;
    SetCaptionText(text);
}

void CEditDIBView::ShowCaption(BOOL show)
{
    captionVisible_ = show;
    SetInfoTextVisible(show);
}

// ---- Scrolling and size -----------------------------------------------------------------------

void CEditDIBView::ScrollBy(int dx, int dy)
{
    CLayerView::ScrollBy(dx, dy);
    if (editMgr_)
        editMgr_->RefreshPreviewIfIdle(!previewBarView_, previewBarView_);
    if (twin_ && twinLinked_) {
        // The twin's own link is off meanwhile, so it does not scroll this view back.
        twin_->twinLinked_ = FALSE;
        twin_->ScrollBy(dx, dy);
        twin_->twinLinked_ = TRUE;
    }
    if (captionVisible_)
        InvalidateAll();
}

void CEditDIBView::ScrollByLinked(int dx, int dy, BOOL withTwin)
{
    const BOOL linked = twinLinked_;
    twinLinked_ = withTwin;
    ScrollBy(dx, dy);
    twinLinked_ = linked;
}

void CEditDIBView::OnSize(int width, int height)
{
    CLayerView::OnSize(width, height);
    if (editMgr_ && GetDib())
        editMgr_->RefreshPreview(TRUE, TRUE, FALSE, FALSE);
}

// ---- Mouse routing ----------------------------------------------------------------------------

IHostAppCB* CEditDIBView::Host() const
{
    return forwardToHost_ && editMgr_ ? editMgr_->GetHost() : nullptr;
}

template <class Handler>
void CEditDIBView::AsLayer(Handler handler)
{
    SetHandlerForwarding(!toolSuspended_);
    handler();
    SetHandlerForwarding(TRUE);
}

void CEditDIBView::OnLButtonDown(UINT flags, int x, int y)
{
    if (ToolTakes() && tool_->OnButtonDown(flags, x, y))
        return;
    if (IHostAppCB* host = Host())
        host->OnViewMouseDown(flags, x, y);
    AsLayer([&] { CLayerView::OnLButtonDown(flags, x, y); });
}

void CEditDIBView::OnRButtonDown(UINT flags, int x, int y)
{
    if (ToolTakes() && tool_->OnButtonDown(flags, x, y))
        return;
    if (IHostAppCB* host = Host())
        host->OnViewMouseDown(flags, x, y);
    AsLayer([&] { CLayerView::OnRButtonDown(flags, x, y); });
}

void CEditDIBView::OnLButtonUp(UINT flags, int x, int y)
{
    if (ToolTakes() && tool_->OnButtonUp(flags, x, y))
        return;
    if (IHostAppCB* host = Host())
        host->OnViewMouseUp(flags | MK_LBUTTON, x, y);
    AsLayer([&] { CLayerView::OnLButtonUp(flags, x, y); });
}

void CEditDIBView::OnRButtonUp(UINT flags, int x, int y)
{
    if (IHostAppCB* host = Host())
        host->OnViewMouseUp(flags | MK_RBUTTON, x, y);
    AsLayer([&] { CLayerView::OnRButtonUp(flags, x, y); });
}

void CEditDIBView::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (ToolTakes() && tool_->OnDoubleClick(flags, x, y))
        return;
    if (IHostAppCB* host = Host()) {
        host->OnViewMouseDown(flags, x, y);
        host->OnViewMouseUp(flags, x, y);
    }
    AsLayer([&] { CLayerView::OnLButtonDblClk(flags, x, y); });
}

void CEditDIBView::OnRButtonDblClk(UINT flags, int x, int y)
{
    if (IHostAppCB* host = Host()) {
        host->OnViewMouseDown(flags, x, y);
        host->OnViewMouseUp(flags, x, y);
    }
}

void CEditDIBView::OnMouseMove(UINT flags, int x, int y)
{
    if (ToolTakes() && tool_->OnMouseMove(flags, x, y))
        return;
    const bool repeated = flags == lastForwarded_.flags && x == lastForwarded_.x && y == lastForwarded_.y;
    if (!ToolTakes() && !repeated) {
        if (IHostAppCB* host = Host())
            host->SetToolCursor(flags, x, y);
    }
    AsLayer([&] { CLayerView::OnMouseMove(flags, x, y); });
    lastForwarded_.flags = flags;
    lastForwarded_.x = x;
    lastForwarded_.y = y;
}

BOOL CEditDIBView::OnSetCursor(QWidget* window, UINT hitTest, UINT message)
{
    if (ToolTakes()) {
        if (!tool_->OnSetCursor(window, hitTest, message))
            viewport()->setCursor(Qt::ArrowCursor);
        return TRUE;
    }
    if (IHostAppCB* host = Host()) {
        host->OnViewSetCursor(hitTest, message);
        return TRUE;
    }
    return CLayerView::OnSetCursor(window, hitTest, message);
}

// ---- Painting ---------------------------------------------------------------------------------

void CEditDIBView::OnPaint()
{
    if (ToolTakes() && tool_->OnPaint())
        return;
    if (!preview_) {
        CLayerView::OnPaint();
        return;
    }
    PaintPreview();
}

void CEditDIBView::PreviewDrawing(int* num, int* den, int* scrollX, int* scrollY) const
{
    int viewNum = 1, viewDen = 1;
    GetZoomRatio(&viewNum, &viewDen);
    const double z = static_cast<double>(viewNum) / viewDen;
    *num = viewNum;
    *den = viewDen;
    if (!fullResolution_ && previewNum_ > 0 && previewDen_ > 0) {
        // A scaled copy's pixels stand for pd / pn picture pixels each.
        *num = static_cast<int>(viewNum / static_cast<double>(previewNum_) * 1000);
        *den = static_cast<int>(viewDen / static_cast<double>(previewDen_) * 1000);
        // Zoomed out since the preview was made: it shrinks with the view until the next one.
        if (zoomAtPreview_ != 0 && z <= zoomAtPreview_)
            *num -= static_cast<int>((zoomAtPreview_ - z) / zoomAtPreview_ * *den + 0.5);
    }
    *scrollX = ScrollX();
    *scrollY = ScrollY();
    // A preview of the visible part starts at the first visible picture column and row.
    if (!fullWidth_) {
        const double f = ScrollX() / z;
        *scrollX = static_cast<int>(z * (f - std::trunc(f)) + 0.5);
    }
    if (!fullHeight_) {
        const double f = ScrollY() / z;
        *scrollY = static_cast<int>(z * (f - std::trunc(f)) + 0.5);
    }
    if (ownSize_ && GetDib()) {
        const int w0 = static_cast<int>(z * GetDibWidth() + 0.5), h0 = static_cast<int>(z * GetDibHeight() + 0.5);
        const int w1 = static_cast<int>(w0 * previewScaleX_ + 0.5), h1 = static_cast<int>(h0 * previewScaleY_ + 0.5);
        *scrollX += (w1 - w0) / 2;
        *scrollY += (h1 - h0) / 2;
    }
}

void CEditDIBView::PaintPreview()
{
    QImage memory(std::max(1, ClientWidth()), std::max(1, ClientHeight()), QImage::Format_RGB32);
    int num = 1, den = 1, scrollX = 0, scrollY = 0;
    PreviewDrawing(&num, &den, &scrollX, &scrollY);
    QRect drawn;
    {
        OwnedDib converted(nullptr, DeleteDib);
        const Dib* picture = PaintableDib(preview_, converted);
        QPainter painter(&memory);
        DeviceContext dc(painter);
        RECT out{0, 0, 0, 0}, clip{0, 0, 0, 0};
        if (picture && num > 0 && den > 0 && DrawDib(picture, &out, &dc, &clip, scrollX, scrollY, num, den))
            drawn = QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1));
    }
    ApplyColorManagement(memory, drawn);
    QPainter painter(&memory);
    FillOutside(painter, drawn, memory.rect());
    if (captionVisible_) {
        DeviceContext dc(painter);
        DrawInfoText(&dc, nullptr, caption_);
    }
    painter.end();
    QPainter window(&SurfaceImage());
    window.setClipRegion(PaintRegion());
    window.drawImage(0, 0, memory);
}
