#pragma once
// For tests of windows: a key pressed and released on a widget as the keyboard would deliver
// it (a key the widget leaves unused travels up to its parents). Include it only from tests.
//
// Threads: the user-interface thread.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace uitest {

// Answers whether some widget took the press.
inline bool PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    press.ignore();
    QCoreApplication::sendEvent(widget, &press);
    const bool taken = press.isAccepted();
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
    return taken;
}

} // namespace uitest
