#include "browser/panes/WrapperWnd.h"

#include "browser/filelist/PaneColors.h"
#include "browser/panes/DockingShells.h"
#include "browser/panes/PreviewCtrl.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"
#include "platform/ui/Frame.h"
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
    if (auto* pane = dynamic_cast<CSelectiveBrowsingPane*>(selectivePane_.data())) {
        in.paneAutoHide = pane->IsAutoHide();
        in.paneWidth = pane->PaneWidth();
    } else {
        in.paneAutoHide = host_.IsPaneAutoHide();
        in.paneWidth = host_.PaneWidth();
    }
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

void CWrapperWnd::ToggleSelectiveBrowsingAutoHide()
{
    auto* pane = dynamic_cast<CSelectiveBrowsingPane*>(selectivePane_.data());
    if (!pane)
        return;
    pane->SetAutoHide(!pane->IsAutoHide());
    if (QWidget* browser = window())
        browser->setFocus();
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

// ---- The view pane

QRect ViewPaneBarRect(int w, int h, int b, int cx)
{
    return QRect((w - cx) / 2, h - b, cx, b);
}

CViewPane2::CViewPane2(IBrowser* browser, CLumvexColorManager* colorManager, QWidget* parent)
    : QWidget(parent), browser_(browser), colorManager_(colorManager)
{
    setObjectName("ViewPane2");
}

// The preview goes first: its decode must not outlive the windows around it.
CViewPane2::~CViewPane2()
{
    delete preview_;
    delete toolBar_;
}

void CViewPane2::RedecodePreview()
{
    if (preview_)
        preview_->Redecode();
}

void CViewPane2::StopPreview()
{
    if (preview_)
        preview_->ClearPreview();
}

void CViewPane2::CreateContent()
{
    preview_ = new CPreviewCtrl(browser_, colorManager_);
    preview_->Create(this, "PreviewCtrl2", IDC_PREVIEW_CTRL2);
    preview_->show();
    auto* frame =
        browser_ ? dynamic_cast<CommandFrame*>(WidgetFromHandle(browser_->GetFrameWndFromIBrowser())) : nullptr;
    if (frame) {
        auto* bar = new CLumvexToolBar(QString(), this);
        if (bar->LoadToolBar(*frame, kToolBarResource)) {
            bar->ApplyButtonStyles(*frame);
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->showOnList = 0;
            toolBar_ = bar;
            bandHeight_ = bar->sizeHint().height() + 3;
        } else {
            delete bar;
        }
    }
    created_ = 1;
    Layout();
}

void CViewPane2::Layout()
{
    if (!created_)
        return;
    const int w = width();
    const int h = height();
    preview_->setGeometry(0, 0, w, h - bandHeight_);
    preview_->raise();
    if (toolBar_) {
        toolBar_->setGeometry(ViewPaneBarRect(w, h, bandHeight_, toolBar_->sizeHint().width()));
        toolBar_->raise();
    }
}

void CViewPane2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!created_)
        CreateContent();
    if (toolBar_)
        toolBar_->show();
}

void CViewPane2::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (created_ && toolBar_)
        toolBar_->hide();
}

void CViewPane2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CViewPane2::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ToQColor(GetTabAreaColor()));
}

