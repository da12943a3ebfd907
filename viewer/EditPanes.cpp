#include "viewer/EditPanes.h"

#include <QContextMenuEvent>
#include <QResizeEvent>

#include <algorithm>

CEditPanel::CEditPanel(const QString& title, QWidget* parent) : CLumvexDockingControlBar(title, parent)
{
    setObjectName(kEditPanelName);
    panel_.Create(this);
    setWidget(&panel_);
    panel_.show();
    // The panel goes with the editing mode, never by itself.
    setFeatures(features() & ~QDockWidget::DockWidgetClosable);
    setMinimumSize(kMinWidth, kMinHeight);
}

QSize CEditPanel::minimumSizeHint() const
{
    return CLumvexDockingControlBar::minimumSizeHint().expandedTo(QSize(kMinWidth, kMinHeight));
}

void CEditPanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

CPreviewWnd::CPreviewWnd(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    setObjectName(kPreviewPaneName);
    bar_.Create(this);
    setWidget(&bar_);
    bar_.show();
}

void CPreviewWnd::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
}

void CPreviewWnd::TellOwner(bool visible)
{
    if (auto* owner = dynamic_cast<CEditMgr*>(bar_.GetEditMgr()))
        owner->OnPreviewVisible(visible);
}

void CPreviewWnd::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    TellOwner(true);
}

void CPreviewWnd::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    TellOwner(false);
}

void CPreviewWnd::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
