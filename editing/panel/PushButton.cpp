#include "editing/panel/PushButton.h"

#include <QMouseEvent>

CPushButton::CPushButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("CPushButton"));
}

void CPushButton::mousePressEvent(QMouseEvent* event)
{
    if (manager_ && event->button() == Qt::LeftButton)
        manager_->ShowEditPage(FALSE);
    QPushButton::mousePressEvent(event);
}

void CPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (manager_ && event->button() == Qt::LeftButton)
        manager_->ShowEditPage(TRUE);
    QPushButton::mouseReleaseEvent(event);
}
