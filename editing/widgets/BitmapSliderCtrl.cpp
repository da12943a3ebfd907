#include "editing/widgets/BitmapSliderCtrl.h"

#include "editing/widgets/MemDC.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The bitmap with the pixels of the see-through colour made clear.
QImage Masked(const QImage& bitmap, COLORREF colour, int x, int y)
{
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    QRgb clear = 0;
    if (colour == kColourAtPoint) {
        if (!masked.rect().contains(x, y))
            return masked;
        clear = masked.pixel(x, y) | 0xFF000000u;
    } else {
        clear = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int column = 0; column < masked.width(); ++column)
            if ((line[column] | 0xFF000000u) == clear)
                line[column] = 0;
    }
    return masked;
}

bool LoadBitmaps(HINSTANCE module, UINT id, UINT secondId, BOOL transparent, COLORREF colour, int x, int y,
                 QImage& first, QImage& second)
{
    QImage a = LoadBitmapResource(module, id);
    QImage b = secondId ? LoadBitmapResource(module, secondId) : QImage();
    if (a.isNull() || (secondId && b.isNull()))
        return false;
    first = transparent ? Masked(a, colour, x, y) : a;
    second = b.isNull() || !transparent ? b : Masked(b, colour, x, y);
    return true;
}

// The caption's line, from its top at 2 down to where the skin's groove begins.
constexpr int kCaptionTop = 2;
constexpr int kCaptionRows = 16;

// The caption shows the face of the page the slider lies in (its template's small face, as the
// number box beside it does), made smaller where its line would still reach the groove: the
// application's font, which a larger text size or a tall script grows, wrote over it.
QFont CaptionFont(const QWidget& slider)
{
    QFont font = slider.font();
    int pixels = QFontInfo(font).pixelSize();
    while (QFontMetrics(font).height() > kCaptionRows && pixels > 6)
        font.setPixelSize(--pixels);
    return font;
}

} // namespace

BitmapSliderCtrl::BitmapSliderCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL BitmapSliderCtrl::SetChannelBitmaps(HINSTANCE module, UINT id, UINT filledId, BOOL transparent, COLORREF colour,
                                         int x, int y)
{
    channel_ = filled_ = QImage();
    channelTransparent_ = false;
    if (id == 0)
        return TRUE;
    if (!LoadBitmaps(module, id, filledId, transparent, colour, x, y, channel_, filled_))
        return FALSE;
    channelTransparent_ = transparent != FALSE;
    resize(channel_.size());
    return TRUE;
}

BOOL BitmapSliderCtrl::SetThumbBitmaps(HINSTANCE module, UINT id, UINT pressedId, BOOL transparent, COLORREF colour,
                                       int x, int y)
{
    thumb_ = pressedThumb_ = QImage();
    if (id == 0)
        return TRUE;
    return LoadBitmaps(module, id, pressedId, transparent, colour, x, y, thumb_, pressedThumb_) ? TRUE : FALSE;
}

void BitmapSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    minimum_ = minimum;
    maximum_ = maximum;
    if (redraw)
        update();
}

void BitmapSliderCtrl::SetPos(int position)
{
    position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
    update();
}

int BitmapSliderCtrl::SetPageStep(int step)
{
    return std::exchange(pageStep_, step);
}

void BitmapSliderCtrl::SetMargins(int left, int top, int right, int bottom)
{
    leftMargin_ = left;
    topMargin_ = top;
    rightMargin_ = right;
    bottomMargin_ = bottom;
}

void BitmapSliderCtrl::SetShowFocus(BOOL show, BOOL redraw)
{
    showFocus_ = show != FALSE;
    if (redraw)
        update();
}

void BitmapSliderCtrl::SetVertical(BOOL vertical)
{
    vertical_ = vertical != FALSE;
    update();
}

// ---- Track geometry ------------------------------------------------------------------------

QSize BitmapSliderCtrl::ChannelSize() const
{
    return channel_.isNull() ? size() : channel_.size();
}

// Pixels the thumb's centre travels: the horizontal track runs the whole channel between the
// margins, the vertical one keeps the whole thumb inside.
int BitmapSliderCtrl::TrackLength() const
{
    const QSize channel = ChannelSize();
    if (vertical_)
        return channel.height() - bottomMargin_ - topMargin_ - thumb_.height();
    return channel.width() - rightMargin_ - leftMargin_;
}

int BitmapSliderCtrl::PositionToPixel(int position) const
{
    const int start = vertical_ ? topMargin_ + thumb_.height() / 2 : leftMargin_;
    // An empty range has no mapping of its own: its one position sits at the start.
    if (maximum_ == minimum_)
        return start;
    const double f = static_cast<double>(position - minimum_) / (maximum_ - minimum_);
    return vertical_ ? topMargin_ + static_cast<int>(f * TrackLength()) + thumb_.height() / 2
                     : leftMargin_ + static_cast<int>(f * TrackLength());
}

int BitmapSliderCtrl::PixelToPosition(int pixel) const
{
    const int length = TrackLength();
    if (length <= 0 || maximum_ == minimum_)
        return minimum_;
    const int start = vertical_ ? topMargin_ + thumb_.height() / 2 : leftMargin_;
    const double f = static_cast<double>(pixel - start) / length;
    return static_cast<int>(f * (maximum_ - minimum_) + minimum_);
}

QRect BitmapSliderCtrl::ThumbRect() const
{
    const int p = PositionToPixel(position_);
    if (vertical_)
        return QRect(QPoint(leftMargin_, p - thumb_.height() / 2), thumb_.size());
    return QRect(QPoint(p - thumb_.width() / 2, topMargin_), thumb_.size());
}

// ---- Painting ------------------------------------------------------------------------------

// With a filled bitmap the track is split at the thumb's centre: filled from the start to it,
// plain from there on, each part from the same place of its bitmap.
void BitmapSliderCtrl::PaintChannel(QPainter& painter, int thumbCentre) const
{
    if (filled_.isNull() || !isEnabled()) {
        painter.drawImage(0, 0, channel_);
        return;
    }
    const QSize size = channel_.size();
    const QRect start = vertical_ ? QRect(0, 0, size.width(), thumbCentre) : QRect(0, 0, thumbCentre, size.height());
    const QRect rest = vertical_ ? QRect(0, thumbCentre, size.width(), size.height() - thumbCentre)
                                 : QRect(thumbCentre, 0, size.width() - thumbCentre, size.height());
    painter.drawImage(rest.topLeft(), channel_, rest);
    painter.drawImage(start.topLeft(), filled_, start);
}

void BitmapSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    PaintBufferDC dc(target, this, rect(), channelTransparent_ || channel_.isNull());
    QPainter& painter = dc.Painter();
    const int p = PositionToPixel(position_);
    if (!channel_.isNull())
        PaintChannel(painter, p);
    if (!thumb_.isNull() && isEnabled()) {
        const QImage& thumb = dragging_ && !pressedThumb_.isNull() ? pressedThumb_ : thumb_;
        painter.drawImage(ThumbRect().topLeft(), thumb);
    }
    if (showFocus_ && hasFocus() && isEnabled()) {
        QPen dotted(ToQColor(GetSysColor(COLOR_WINDOWTEXT)), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.setFont(CaptionFont(*this));
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    const QRect caption(2, kCaptionTop, width(), kCaptionRows);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(caption_));
}

// ---- Mouse and keys ------------------------------------------------------------------------

void BitmapSliderCtrl::Post()
{
    if (QWidget* parent = parentWidget())
        PostMessage(WindowHandle(parent), BSM_POSCHANGED, static_cast<WPARAM>(GetDlgCtrlID(this)), position_);
}

void BitmapSliderCtrl::MoveTo(int position)
{
    SetPos(position);
    Post();
}

void BitmapSliderCtrl::DragTo(QPoint point)
{
    const QSize channel = ChannelSize();
    int c = (vertical_ ? point.y() : point.x()) - grabOffset_;
    if (vertical_)
        c = std::clamp(
            c, thumb_.height() / 2 + topMargin_,
            std::max(thumb_.height() / 2 + topMargin_, channel.height() - thumb_.height() / 2 - bottomMargin_));
    else
        c = std::clamp(c, leftMargin_, std::max(leftMargin_, channel.width() - rightMargin_));
    if (c != PositionToPixel(position_))
        MoveTo(PixelToPosition(c));
}

void BitmapSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    const QPoint at = event->position().toPoint();
    grabOffset_ = 0;
    if (vertical_) {
        const int p = PositionToPixel(position_);
        if (std::abs(at.y() - p) <= thumb_.height() / 2)
            grabOffset_ = at.y() - p;
    }
    DragTo(at);
    update();
}

void BitmapSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && isEnabled())
        DragTo(event->position().toPoint());
}

void BitmapSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    dragging_ = false;
    update();
    Post();
}

void BitmapSliderCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    int target = position_;
    switch (event->key()) {
    case Qt::Key_PageUp:
        target += pageStep_;
        break;
    case Qt::Key_PageDown:
        target -= pageStep_;
        break;
    case Qt::Key_End:
        target = maximum_;
        break;
    case Qt::Key_Home:
        target = minimum_;
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        ++target;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        --target;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    MoveTo(target);
}

void BitmapSliderCtrl::focusInEvent(QFocusEvent*)
{
    update();
}

void BitmapSliderCtrl::focusOutEvent(QFocusEvent*)
{
    update();
}
