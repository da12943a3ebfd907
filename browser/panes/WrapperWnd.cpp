#include "browser/panes/WrapperWnd.h"

#include "browser/filelist/PaneColors.h"
#include "platform/ui/SystemLook.h"

#include <QPainter>
#include <QToolBar>

#include <algorithm>

namespace {

// List, details and icons have no thumbnails to size.
bool HasNoThumbnails(int listStyle)
{
    return listStyle >= 1 && listStyle <= 3;
}

void Place(QWidget* widget, const QRect& rect, bool visible)
{
    if (!widget)
        return;
    widget->setGeometry(rect);
    widget->setVisible(visible);
}

} // namespace

WrapperLayout ComputeWrapperLayout(const WrapperLayoutInput& in)
{
    WrapperLayout out;
    QRect r = in.client;
    int top = r.top();
    int left = r.left();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    if (in.hasStrip) {
        out.strip = QRect(left, top, right - left, kStripHeight);
        top += kStripHeight;
    }
    if (in.hasToolBar) {
        const int band = in.toolBarRowHeight + 3;
        int tw = kThumbSizeCtrlWidth;
        out.sizeControlVisible = true;
        if (HasNoThumbnails(in.listStyle) || right - left < tw + 300) {
            tw = 0;
            out.sizeControlVisible = false;
        }
        out.toolBar = QRect(left, top, right - tw - left, band);
        out.sizeControl = QRect(std::max(right - tw, left), top, tw, band);
        top += band;
    }
    if (in.hasPane) {
        out.paneVisible = in.selective;
        if (in.selective) {
            const int pw = in.paneAutoHide ? kCollapsedPaneWidth : in.paneWidth;
            out.pane = QRect(left, top, pw, bottom - top);
            left += pw;
        }
    }
    if (in.hasViewPane) {
        out.viewPaneVisible = in.filmstrip;
        if (in.filmstrip) {
            int vh = bottom - top - (in.cellHeight + 12) - 40;
            if (vh <= 40)
                vh = 40;
            out.viewPane = QRect(left, top, right - left, vh);
            top += vh;
        }
    }
    out.list = QRect(left, top, right - left, bottom - top);
    return out;
}

CWrapperWnd::CWrapperWnd(WrapperHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName("Wrapper");
    // The one-pixel frame on every side.
    setContentsMargins(1, 1, 1, 1);
}

void CWrapperWnd::SetChildren(QWidget* topStrip, QWidget* toolBar, QWidget* fileList, QWidget* viewPane,
                              QWidget* selectivePane, QWidget* thumbSizeCtrl)
{
    topStrip_ = topStrip;
    toolBar_ = toolBar;
    fileList_ = fileList;
    viewPane_ = viewPane;
    selectivePane_ = selectivePane;
    thumbSizeCtrl_ = thumbSizeCtrl;
}

void CWrapperWnd::LayoutChildren()
{
    WrapperLayoutInput in;
    in.client = contentsRect();
    in.hasStrip = topStrip_ != nullptr;
    in.hasToolBar = toolBar_ && thumbSizeCtrl_;
    if (auto* bar = qobject_cast<QToolBar*>(toolBar_.data()))
        in.toolBarRowHeight = bar->sizeHint().height();
    else if (toolBar_)
        in.toolBarRowHeight = toolBar_->sizeHint().height();
    in.listStyle = host_.ListStyle();
    in.hasPane = selectivePane_ != nullptr;
    in.selective = host_.IsSelectiveBrowsing();
    in.paneAutoHide = host_.IsPaneAutoHide();
    in.paneWidth = host_.PaneWidth();
    in.hasViewPane = viewPane_ != nullptr;
    in.filmstrip = host_.FilmstripMode();
    in.cellHeight = in.hasViewPane && in.filmstrip ? host_.CellHeight() : 0;
    const WrapperLayout out = ComputeWrapperLayout(in);

    if (topStrip_)
        topStrip_->setGeometry(out.strip);
    if (in.hasToolBar) {
        Place(toolBar_, out.toolBar, true);
        Place(thumbSizeCtrl_, out.sizeControl, out.sizeControlVisible);
    }
    if (selectivePane_) {
        // The pane is the frame's child: the rectangle moves into its parent's coordinates.
        QWidget* parent = selectivePane_->parentWidget();
        const QPoint at =
            parent ? parent->mapFromGlobal(mapToGlobal(out.pane.topLeft())) : mapToGlobal(out.pane.topLeft());
        Place(selectivePane_, QRect(at, out.pane.size()), out.paneVisible);
        if (out.paneVisible)
            selectivePane_->raise();
    }
    Place(viewPane_, out.viewPane, out.viewPaneVisible);
    if (fileList_)
        fileList_->setGeometry(out.list);
    if (thumbSizeCtrl_)
        thumbSizeCtrl_->update();
}

void CWrapperWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CWrapperWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ToQColor(GetHotLightColor()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
