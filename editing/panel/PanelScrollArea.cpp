#include "editing/panel/PanelScrollArea.h"

#include <QEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

CPanelScrollArea::CPanelScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A panel without a layout of its own tells its new size to the viewport it lies in.
    viewport()->installEventFilter(this);
}

QSize CPanelScrollArea::Around(QSize panel) const
{
    const int frame = 2 * frameWidth();
    int width = panel.width() + frame + verticalScrollBar()->sizeHint().width();
    if (const QScreen* shown = screen())
        width = std::min(width, shown->availableGeometry().width() / 2);
    return QSize(width, panel.height() + frame);
}

QSize CPanelScrollArea::minimumSizeHint() const
{
    // As wide as the panel, but as low as the scroll area itself may be: the panel scrolls.
    const QWidget* panel = widget();
    const QSize own = QScrollArea::minimumSizeHint();
    return panel ? QSize(Around(panel->minimumSizeHint()).width(), own.height()) : own;
}

QSize CPanelScrollArea::sizeHint() const
{
    const QWidget* panel = widget();
    return panel ? Around(panel->sizeHint().expandedTo(panel->minimumSizeHint())) : QScrollArea::sizeHint();
}

bool CPanelScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The panel shows another page: the pane is asked again for its room.
    if ((watched == widget() || watched == viewport()) && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
