#pragma once
// For the controls' tests: a parent window that notes the messages its children send and post,
// and mouse and key input sent straight to a widget.

#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "testsupport/OpenerStub.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace controlstest {

struct Noted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT notifyCode;  // the NMHDR code of a WM_NOTIFY
};

// A top-level window whose messages are noted in order.
class NotingParent : public QWidget {
public:
    NotingParent()
    {
        resize(400, 300);
        SetMessageProc(WindowHandle(this), [this](Message& m) -> LRESULT {
            const UINT code = m.message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(m.lParam)->code : 0;
            noted.push_back({m.message, m.wParam, m.lParam, code});
            return 0;
        });
    }

    std::vector<Noted> Of(UINT message) const
    {
        std::vector<Noted> out;
        for (const Noted& n : noted)
            if (n.message == message)
                out.push_back(n);
        return out;
    }

    std::vector<Noted> noted;
};

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, at, b);
}
inline void Move(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseMove, at, b);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, at, b);
}

// Types one character as the keyboard would.
inline void Type(QWidget* widget, QChar c)
{
    const int key = c == '\b' ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
}

using testsupport::OpenerStub;

inline QRgb PixelOf(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace controlstest
