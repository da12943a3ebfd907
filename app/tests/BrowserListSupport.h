#pragma once
// The browser's hosted file list as the on-screen application tests drive it: clicks on an
// item of the view that shows the items now, and whether the list holds the keyboard focus.

#include "browser/Browser.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserList.h"
#include "browser/filelist/FileListControl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>

namespace apptest {

inline FileListControl* HostedList(CBrowser& browser)
{
    CBrowserFileListController* controller = browser.GetFileListController();
    return controller ? controller->GetListControl() : nullptr;
}

// A left click on the item (a double click when twice), with the keys held (Ctrl adds to the
// selection); false when the item is not shown.
inline bool ClickListItem(CBrowser& browser, int item, bool twice, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    FileListControl* list = HostedList(browser);
    RECT bounds{};
    if (!list || !list->GetItemBounds(item, &bounds))
        return false;
    QWidget* viewport = list->CurrentView()->viewport();
    const QPoint at((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    const QPoint global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, keys);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, keys);
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
    if (twice) {
        QMouseEvent again(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &again);
    }
    return true;
}

inline bool ListHasFocus(CBrowser& browser)
{
    QWidget* list = HostedList(browser);
    QWidget* focused = QApplication::focusWidget();
    return list && focused && (focused == list || list->isAncestorOf(focused));
}

} // namespace apptest
