#include "photoeditor/frame/SmallControls.h"

#include "controls/Buttons.h"
#include "core/ProgressDialog.h"
#include "photoeditor/Utilities.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
}

bool CHoverButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        tracked_ = true;
        if (!hover_) {
            hover_ = 1;
            update();
        }
        break;
    case QEvent::Enter:
    case QEvent::HoverEnter:
        tracked_ = true;
        hover_ = 1;
        update();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hover_ = 0;
        tracked_ = false;
        update();
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

void CHoverButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    if (event->key() == Qt::Key_Tab) {
        focusNextChild();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ResetColorPopupTable()
{
    CColorBtnDlg::ResetPalette();
}

std::unique_ptr<ProgressDialog> CreateDelayedProgress(QWidget* owner, DWORD delay)
{
    auto dialog = std::make_unique<ProgressDialog>();
    dialog->Create(PhotoEditorInstance(), owner ? WindowHandle(owner) : nullptr, delay, 0, false);
    return dialog;
}

bool DelayedProgressCallback(ProgressDialog& dialog, int position, int range)
{
    dialog.SetProgress(position, range);
    return dialog.PumpMessages();
}

bool IsDockedHorizontally(const QToolBar* bar)
{
    if (!bar || bar->isFloating())
        return false;
    auto* window = qobject_cast<QMainWindow*>(bar->parentWidget());
    if (!window)
        return false;
    const Qt::ToolBarArea area = window->toolBarArea(const_cast<QToolBar*>(bar));
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}
