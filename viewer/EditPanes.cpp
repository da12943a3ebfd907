#include "viewer/EditPanes.h"

#include "editing/panel/PanelScrollArea.h"

#include <QContextMenuEvent>
#include <QResizeEvent>

#include <algorithm>

CEditPanel::CEditPanel(const QString& title, QWidget* parent) : CLumvexDockingControlBar(title, parent)
{
    setObjectName(kEditPanelName);
    // The panel takes the size of the page it shows; the pane gives it that room, or scrolls.
    auto* scroller = new CPanelScrollArea(this);
    panel_.Create(scroller);
    scroller->setWidget(&panel_);
    setWidget(scroller);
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
