#include "photoeditor/frame/GradientBar.h"

#include "photoeditor/Utilities.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kStateOnIcon = 203;
constexpr UINT kStateOffIcon = 204;
constexpr int kPictureSize = 24;

BYTE Channel(double value)
{
    return static_cast<BYTE>(std::min(255.0, std::floor(value + 0.5)));
}

} // namespace

CGradientBar::CGradientBar(QWidget* parent)
    : QWidget(parent), first_(RGB(255, 255, 255)), second_(Lighten(GetSysColor(COLOR_ACTIVECAPTION), 0.25)),
      background_(Lighten(GetSysColor(COLOR_APPWORKSPACE), 0.75)), textColour_(GetSysColor(COLOR_HIGHLIGHT))
{
    setObjectName("GradientBar");
    setCursor(Qt::ArrowCursor);
}

COLORREF CGradientBar::Lighten(COLORREF colour, double f)
{
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    auto lift = [f](BYTE c) { return Channel(f * (255 - c) + c); };
    return RGB(lift(GetRValue(colour)), lift(GetGValue(colour)), lift(GetBValue(colour)));
}

COLORREF CGradientBar::Blend(COLORREF a, COLORREF b, double f)
{
    auto mix = [f](BYTE x, BYTE y) { return Channel(f * x + (1.0 - f) * y); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void CGradientBar::SetText(const QString& text)
{
    text_ = text;
    update();
}

QSize CGradientBar::sizeHint() const
{
    return {kPictureSize * 4, kPictureSize + 8};
}

void CGradientBar::SetCommandPicture(UINT command)
{
    picture_ = LoadIconImage(PhotoEditorInstance(), command, kPictureSize, kPictureSize);
    update();
}

void CGradientBar::SetPicture(const QImage& picture)
{
    picture_ = picture.isNull()
                   ? QImage()
                   : picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    update();
}

void CGradientBar::SetNotify(UINT message, WPARAM wParam, LPARAM lParam)
{
    notifyMessage_ = message;
    notifyWParam_ = wParam;
    notifyLParam_ = lParam;
}

void CGradientBar::SetDrawStateIcon(bool on)
{
    drawStateIcon_ = on ? 1 : 0;
    update();
}

void CGradientBar::SetSplit(bool on)
{
    split_ = on;
    update();
}

void CGradientBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, ToQColor(GetSysColor(COLOR_BTNFACE)));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(area.adjusted(0, 0, 1, 0)), 5, 5);
    painter.save();
    painter.setClipPath(rounded);
    QRect gradientArea = area;
    if (split_) {
        const QRect left(area.left(), area.top(), area.width() / 2, area.height());
        painter.fillRect(left, ToQColor(first_));
        gradientArea.setLeft(left.right() + 1);
    }
    QLinearGradient gradient(gradientArea.topLeft(), gradientArea.topRight());
    gradient.setColorAt(0, ToQColor(first_));
    gradient.setColorAt(1, ToQColor(second_));
    painter.fillRect(gradientArea, gradient);
    painter.restore();

    if (drawStateIcon_) {
        const QImage icon = LoadIconImage(PhotoEditorInstance(), state_ ? kStateOnIcon : kStateOffIcon, 16, 16);
        if (!icon.isNull())
            painter.drawImage(QPoint(area.right() - 21, area.top() + (area.height() - 16) / 2), icon);
    }
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ToQColor(textColour_));
    const QRect textArea = area.adjusted(HasPicture() ? 44 : 20, 0, -10, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text_, Qt::ElideRight, textArea.width()));
    if (HasPicture())
        painter.drawImage(QPoint(area.left(), area.top() + (area.height() - kPictureSize) / 2), picture_);
}

void CGradientBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->type() == QEvent::MouseButtonDblClick) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (parentWidget() && notifyMessage_ != 0)
        SendMessage(WindowHandle(parentWidget()), notifyMessage_, notifyWParam_, notifyLParam_);
    state_ = state_ ? 0 : 1;
    update();
}
