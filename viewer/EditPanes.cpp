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
