#include "controls/Slider.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kShade = 51;
// The channel's ends stay this far inside the client area, so the thumb fits at both ends.
constexpr int kChannelInset = 8;
constexpr int kChannelThickness = 8;
constexpr int kTickLength = 4;

BYTE Channel(COLORREF colour, int shift)
{
    return static_cast<BYTE>((colour >> shift) & 0xFF);
}

template <class F>
COLORREF PerChannel(COLORREF colour, F f)
{
    return RGB(static_cast<BYTE>(f(Channel(colour, 0))), static_cast<BYTE>(f(Channel(colour, 8))),
               static_cast<BYTE>(f(Channel(colour, 16))));
}

QPen SolidPen(COLORREF colour)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(1);
    return pen;
}

}  // namespace

CMyMacSliderCtrl::CMyMacSliderCtrl(QWidget* parent, Qt::Orientation orientation)
    : QSlider(orientation, parent),
      selectionColour_(GetSysColor(COLOR_HIGHLIGHT)),
      channel_(GetSysColor(COLOR_WINDOW))
{
    shades_.thumb = GetSysColor(COLOR_BTNFACE);
    ComputeColors();
    CreatePens();
}

bool CMyMacSliderCtrl::SubclassDlgItem(int id, QWidget* dialog)
{
    const QSlider* old = qobject_cast<QSlider*>(GetDlgItem(dialog, id));
    if (old) {
        setOrientation(old->orientation());
        setRange(old->minimum(), old->maximum());
        setValue(old->value());
        setTickPosition(old->tickPosition());
    }
    return ReplaceDlgItem(dialog, id, this);
}

void CMyMacSliderCtrl::SetSelection(int start, int end)
{
    selStart_ = start;
    selEnd_ = end;
    update();
}

void CMyMacSliderCtrl::GetSelection(int& start, int& end) const
{
    start = selStart_;
    end = selEnd_;
}

void CMyMacSliderCtrl::SetThumbColor(COLORREF colour)
{
    shades_.thumb = colour;
    ComputeColors();
    CreatePens();
    update();
}

void CMyMacSliderCtrl::SetChannelColor(COLORREF colour)
{
    channel_ = colour;
    update();
}

void CMyMacSliderCtrl::SetSelectionColor(COLORREF colour)
{
    selectionColour_ = colour;
    update();
}

COLORREF CMyMacSliderCtrl::Lighten(COLORREF colour, int k)
{
    return PerChannel(colour, [k](int c) { return c + k < 256 ? c + k : c; });
}

COLORREF CMyMacSliderCtrl::Darken(COLORREF colour, int k)
{
    return PerChannel(colour, [k](int c) { return c > k - 1 ? c - k : c; });
}

COLORREF CMyMacSliderCtrl::Average(COLORREF first, COLORREF second)
{
    auto half = [&](int shift) {
        const int a = Channel(first, shift);
        const int difference = Channel(second, shift) - a;
        return static_cast<BYTE>(a + static_cast<int>(std::floor(difference / 2.0)));
    };
    return RGB(half(0), half(8), half(16));
}

CMyMacSliderCtrl::Shades CMyMacSliderCtrl::DeriveShades(COLORREF thumb)
{
    Shades s{};
    s.thumb = thumb;
    s.light = Lighten(thumb, kShade);
    s.lighter = Lighten(s.light, kShade);
    s.dark = Darken(thumb, kShade);
    s.dark2 = s.dark;
    s.shadowMiddle = Average(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
    s.faceMiddle = Average(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
    s.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    return s;
}

void CMyMacSliderCtrl::ComputeColors()
{
    shades_ = DeriveShades(shades_.thumb);
}

void CMyMacSliderCtrl::CreatePens()
{
    pens_ = MakePens(shades_);
}

CMyMacSliderCtrl::Pens CMyMacSliderCtrl::MakePens(const Shades& s)
{
    return Pens{SolidPen(s.thumb),  SolidPen(s.light),        SolidPen(s.lighter),    SolidPen(s.dark),
                SolidPen(s.dark2), SolidPen(s.shadowMiddle), SolidPen(s.faceMiddle), SolidPen(s.highlight)};
}

// ---- Mouse -----------------------------------------------------------------------------------

std::optional<double> CMyMacSliderCtrl::ValueAt(int x) const
{
    // The horizontal client width for every orientation, as the control always measured it.
    const int width = contentsRect().width();
    if (width <= 0)
        return std::nullopt;  // still being made: the value stays as it is
    return minimum() + static_cast<double>(maximum() - minimum()) * (x - contentsRect().left()) / width;
}

void CMyMacSliderCtrl::SetPosFromPointer(int x)
{
    const std::optional<double> v = ValueAt(x);
    if (!v)
        return;
    const double tenths = std::floor(*v * 10 + 0.5) / 10;
    setValue(static_cast<int>(tenths));
}

int CMyMacSliderCtrl::NearestValueAt(int x, int fallback) const
{
    const std::optional<double> v = ValueAt(x);
    return v ? static_cast<int>(std::floor(*v + 0.5)) : fallback;
}

void CMyMacSliderCtrl::PostThumb(WORD code)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    notifying_ = 1;
    PostMessage(WindowHandle(parent), WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(value())),
                reinterpret_cast<LPARAM>(WindowHandle(this)));
    notifying_ = 0;
}

void CMyMacSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton) {
        if (!tracking_) {
            tracking_ = 1;
            SetPosFromPointer(x);
            PostThumb(SB_THUMBTRACK);
            repaint();
        }
    } else if (event->button() == Qt::RightButton) {
        if (!selecting_) {
            selecting_ = 1;
            anchor_ = NearestValueAt(x, anchor_);
        }
    }
    event->accept();  // the middle button too: ignored
}

void CMyMacSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (tracking_) {
        SetPosFromPointer(x);
        PostThumb(SB_THUMBTRACK);
        repaint();
    } else if (selecting_) {
        moved_ = 1;
        end_ = NearestValueAt(x, end_);
        SetSelection(std::min(anchor_, end_), std::max(anchor_, end_));
        update();
    }
    event->accept();
}

void CMyMacSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && tracking_) {
        tracking_ = 0;
        SetPosFromPointer(x);
        PostThumb(SB_THUMBTRACK);
        PostThumb(SB_THUMBPOSITION);
        repaint();
    } else if (event->button() == Qt::RightButton && selecting_) {
        selecting_ = 0;
        if (!moved_)
            end_ = NearestValueAt(x, end_);
        moved_ = 0;
        if (anchor_ > end_)
            std::swap(anchor_, end_);
        SetSelection(anchor_, end_);
        if (QWidget* parent = parentWidget())
            PostMessage(WindowHandle(parent), kSliderSelectionDone, 0, 0);
        repaint();
    }
    event->accept();
}

void CMyMacSliderCtrl::wheelEvent(QWheelEvent* event)
{
    event->accept();  // neither moves the slider nor reaches the parent
}

// ---- Painting ------------------------------------------------------------------------------

int CMyMacSliderCtrl::Along() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

int CMyMacSliderCtrl::Across() const
{
    return orientation() == Qt::Horizontal ? height() : width();
}

QRect CMyMacSliderCtrl::HorizontalThumb() const
{
    const TickPosition ticks = tickPosition();
    const int before = (ticks == TicksAbove || ticks == TicksBothSides) ? kTickLength + 2 : 0;
    const int after = (ticks == TicksBelow || ticks == TicksBothSides) ? kTickLength + 2 : 0;
    const int thick = std::clamp(Across() - 4 - before - after, 4, 21);
    const int length = thick / 2 + 1;
    const QRect channel = HorizontalChannel();
    const int centre = ChannelX(value(), channel);
    return QRect(centre - length / 2, 2 + before, length, thick);
}

QRect CMyMacSliderCtrl::HorizontalChannel() const
{
    const TickPosition ticks = tickPosition();
    const int before = (ticks == TicksAbove || ticks == TicksBothSides) ? kTickLength + 2 : 0;
    const int after = (ticks == TicksBelow || ticks == TicksBothSides) ? kTickLength + 2 : 0;
    const int thick = std::clamp(Across() - 4 - before - after, 4, 21);
    const int middle = 2 + before + thick / 2;
    return QRect(QPoint(kChannelInset, middle - kChannelThickness / 2),
                 QPoint(std::max(kChannelInset, Along() - kChannelInset - 1), middle + kChannelThickness / 2 - 1));
}

int CMyMacSliderCtrl::ChannelX(int v, const QRect& channel) const
{
    const int range = maximum() - minimum();
    if (range <= 0)
        return channel.left();
    return channel.left() + static_cast<int>(static_cast<long long>(v - minimum()) * channel.width() / range);
}

QRect CMyMacSliderCtrl::ThumbRect() const
{
    const QRect r = HorizontalThumb();
    return orientation() == Qt::Horizontal ? r : r.transposed().translated(r.y() - r.x(), r.x() - r.y());
}

QRect CMyMacSliderCtrl::ChannelRect() const
{
    const QRect r = HorizontalChannel();
    return orientation() == Qt::Horizontal ? r : r.transposed().translated(r.y() - r.x(), r.x() - r.y());
}

void CMyMacSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (orientation() == Qt::Vertical)
        painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));  // drawn as a horizontal one, turned
    const QRect channel = HorizontalChannel();
    PaintTicks(painter, channel);
    PaintChannel(painter, channel);
    if (tracking_) {
        // A pressed thumb is drawn a shade darker.
        const Shades pressed = DeriveShades(Darken(shades_.thumb, kShade));
        PaintThumb(painter, HorizontalThumb(), pressed, MakePens(pressed));
    } else {
        PaintThumb(painter, HorizontalThumb(), shades_, pens_);
    }
}

void CMyMacSliderCtrl::PaintTicks(QPainter& painter, const QRect& channel) const
{
    const TickPosition ticks = tickPosition();
    if (ticks == NoTicks || maximum() <= minimum())
        return;
    const int interval = std::max(1, tickInterval() > 0 ? tickInterval() : pageStep());
    const QRect thumb = HorizontalThumb();
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    for (long long v = minimum(); v <= maximum(); v += interval) {
        const int x = ChannelX(static_cast<int>(v), channel);
        if (ticks == TicksAbove || ticks == TicksBothSides)
            painter.drawLine(x, thumb.top() - 2 - kTickLength, x, thumb.top() - 3);
        if (ticks == TicksBelow || ticks == TicksBothSides)
            painter.drawLine(x, thumb.bottom() + 3, x, thumb.bottom() + 2 + kTickLength);
    }
}

void CMyMacSliderCtrl::PaintChannel(QPainter& painter, const QRect& full) const
{
    QRect channel = full;
    if (minimum() != 0 || maximum() != 0)
        channel.adjust(0, 1, 0, -1);
    channel.adjust(0, 0, 0, -1);  // and one more along its short side
    if (channel.width() > 3) {
        const COLORREF fill = isEnabled() ? channel_ : GetSysColor(COLOR_BTNFACE);
        painter.setPen(pens_.shadowMiddle);
        painter.setBrush(ToQColor(fill));
        painter.drawRoundedRect(channel, 2, 2);
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(pens_.faceMiddle);
    painter.drawLine(channel.topLeft(), channel.topRight());
    painter.drawLine(channel.topLeft(), channel.bottomLeft());
    painter.setPen(pens_.highlight);
    painter.drawLine(channel.bottomLeft() + QPoint(0, 1), channel.bottomRight() + QPoint(1, 1));
    painter.drawLine(channel.topRight() + QPoint(1, 0), channel.bottomRight() + QPoint(1, 0));
    if (selStart_ < selEnd_) {
        const int left = ChannelX(std::max(selStart_, minimum()), full);
        int right = ChannelX(std::min(selEnd_, maximum()), full);
        if (selEnd_ >= maximum())
            right -= 2;
        if (right > left)
            painter.fillRect(QRect(QPoint(left, channel.top() + 1), QPoint(right, channel.bottom() - 1)),
                             ToQColor(selectionColour_));
    }
}

void CMyMacSliderCtrl::PaintThumb(QPainter& painter, const QRect& thumb, const Shades& shades, const Pens& pens) const
{
    if (tickPosition() == TicksBothSides)
        PaintBoxThumb(painter, thumb, shades, pens);
    else
        PaintPointedThumb(painter, thumb, shades, pens);
    if (isEnabled() && thumb.width() > 5)
        PaintGrip(painter, thumb, pens);
}

void CMyMacSliderCtrl::PaintBoxThumb(QPainter& painter, const QRect& t, const Shades& shades, const Pens& pens) const
{
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
    painter.setBrush(ToQColor(shades.thumb));
    painter.drawRoundedRect(t.adjusted(0, 0, -1, -1), 2, 2);
    painter.setBrush(Qt::NoBrush);
    const QRect inner = t.adjusted(1, 1, -2, -2);
    painter.setPen(pens.light);
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(pens.dark);
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
    painter.setPen(pens.lighter);
    painter.drawPoint(inner.topLeft());
    painter.setPen(pens.thumb);
    painter.drawPoint(inner.topRight());
    painter.setPen(pens.dark);
    painter.drawPoint(inner.bottomRight());
}

void CMyMacSliderCtrl::PaintPointedThumb(QPainter& painter, const QRect& t, const Shades& shades,
                                         const Pens& pens) const
{
    // Five sides; the point, a chamfer of half the thumb's width, faces the marks' side.
    const bool pointUp = tickPosition() == TicksAbove;
    const int chamfer = t.width() / 2;
    const int l = t.left(), r = t.right(), m = t.left() + t.width() / 2;
    const int top = t.top(), bottom = t.bottom();
    QPolygon outline;
    if (pointUp)
        outline << QPoint(m, top) << QPoint(r, top + chamfer) << QPoint(r, bottom) << QPoint(l, bottom)
                << QPoint(l, top + chamfer);
    else
        outline << QPoint(l, top) << QPoint(r, top) << QPoint(r, bottom - chamfer) << QPoint(m, bottom)
                << QPoint(l, bottom - chamfer);
    painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
    painter.setBrush(ToQColor(shades.thumb));
    painter.drawPolygon(outline);
    painter.setBrush(Qt::NoBrush);
    if (t.width() <= 5)
        return;
    // The lit sides (left, and the top or the upper chamfer) and the shaded ones inside the edge.
    const int innerTop = pointUp ? top + chamfer : top + 1;
    const int innerBottom = pointUp ? bottom - 1 : bottom - chamfer;
    painter.setPen(pens.lighter);
    painter.drawLine(l + 1, innerTop, l + 1, innerBottom);
    painter.setPen(pens.light);
    if (pointUp)
        painter.drawLine(l + 1, top + chamfer, m, top + 1);
    else
        painter.drawLine(l + 1, top + 1, r - 1, top + 1);
    painter.setPen(pens.dark);
    painter.drawLine(r - 1, innerTop, r - 1, innerBottom);
    if (pointUp)
        painter.drawLine(l + 1, bottom - 1, r - 1, bottom - 1);
    else
        painter.drawLine(r - 1, bottom - chamfer, m, bottom - 1);
}

void CMyMacSliderCtrl::PaintGrip(QPainter& painter, const QRect& t, const Pens& pens) const
{
    const int first = t.top() + 5;
    const int last = t.bottom() - 5;
    if (last <= first)
        return;
    const int lights = t.width() > 9 ? 4 : 2;
    for (int i = 0; i < lights; ++i) {
        const int x = t.left() + 1 + 2 * i;
        painter.setPen(pens.light);
        painter.drawLine(x, first, x, last);
        painter.setPen(pens.lighter);
        painter.drawPoint(x, first);
    }
    const int darks = lights == 4 ? 3 : 2;
    for (int i = 0; i < darks; ++i) {
        const int x = t.left() + 2 + 2 * i;
        painter.setPen(pens.dark2);
        painter.drawLine(x, first, x, last + 1);
    }
}
