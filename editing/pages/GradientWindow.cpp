#include "editing/pages/GradientWindow.h"

#include "platform/ui/DialogTemplates.h"

#include <QPainter>

#include <mutex>

namespace {

void RegisterGradientWindowClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("CGradientWindow",
                            [](QWidget* parent, const DialogItemResource&) { return new CGradientWindow(parent); });
    });
}

QColor RampColour(int channel, int v)
{
    switch (channel) {
    case 0:
        return QColor(v, 0, 0);
    case 1:
        return QColor(0, 0, v);
    case 2:
        return QColor(0, v, 0);
    default:
        return QColor(v, v, v);
    }
}

} // namespace

CGradientWindow::CGradientWindow(QWidget* parent) : QWidget(parent)
{
    RegisterGradientWindowClass();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

BOOL CGradientWindow::SetChannel(int channel)
{
    channel_ = channel;
    update();
    return TRUE;
}

void CGradientWindow::SetVerticalGradient()
{
    vertical_ = 1;
    horizontal_ = 0;
}

void CGradientWindow::SetHorizontalGradient()
{
    vertical_ = 0;
    horizontal_ = 1;
}

void CGradientWindow::paintEvent(QPaintEvent*)
{
    if (!vertical_ && !horizontal_)
        return;
    const int w = width(), h = height();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const int n = vertical_ ? h : w;
    for (int i = 0; i <= n; ++i) {
        // A one-pixel strip still runs the whole ramp along its length.
        painter.setPen(RampColour(channel_, n > 0 ? static_cast<int>(static_cast<double>(i) / n * 255) : 0));
        if (vertical_)
            painter.drawLine(0, h - i, w, h - i);
        else
            painter.drawLine(i, h, i, -1);
    }
    painter.end();
    QPainter(this).drawImage(0, 0, image);
}
