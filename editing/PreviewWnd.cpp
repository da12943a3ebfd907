#include "editing/PreviewWnd.h"

#include "editing/EditMgr.h"

#include <QContextMenuEvent>

CPreviewWnd::CPreviewWnd(const QString& title, const char* name, QWidget* parent) : QDockWidget(title, parent)
{
    setObjectName(QString::fromUtf8(name));
    bar_.Create(this);
    setWidget(&bar_);
    bar_.show();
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
