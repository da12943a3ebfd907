#include "editing/widgets/LinkButtons.h"

#include "controls/AlphaIcons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

QFont DefaultLinkFont()
{
    LOGFONT font{};
    GetDefaultGuiFont(&font);
    return FontFromLogFont(font);
}

LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>(static_cast<WORD>(x) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

} // namespace

// ---- CSurveyButton -------------------------------------------------------------------------

CSurveyButton::CSurveyButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
}

bool CSurveyButton::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void CSurveyButton::TellParent(UINT message)
{
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), message, 0, 0);
}

void CSurveyButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    pressX = at.x();
    pressY = at.y();
    TellParent(kSurveyPressed);
    QPushButton::mousePressEvent(event);
}

void CSurveyButton::mouseReleaseEvent(QMouseEvent* event)
{
    TellParent(kSurveyReleased);
    QPushButton::mouseReleaseEvent(event);
}

void CSurveyButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    SendMessage(target, kSurveyMouseMove, 0, PointParam(baseX + at.x() - pressX, baseY + at.y() - pressY));
    SendMessage(target, kSurveyTrack, 0, 1);
    QPushButton::mouseMoveEvent(event);
}

// ---- CHyperlinkBtn -------------------------------------------------------------------------

CHyperlinkBtn::CHyperlinkBtn(QWidget* parent)
    : QPushButton(parent), leftColor_(GetSysColor(COLOR_BTNFACE)), rightColor_(GetSysColor(COLOR_BTNFACE)),
      textColor_(GetSysColor(COLOR_HIGHLIGHT)), hotTextColor_(GetSysColor(COLOR_HOTLIGHT))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CHyperlinkBtn::~CHyperlinkBtn()
{
    if (icon_)
        DeleteObject(icon_);
}

bool CHyperlinkBtn::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void CHyperlinkBtn::Setup(HINSTANCE module, UINT iconGroup, UINT textId, int iconSize, BOOL bold, BOOL underline)
{
    const char* text = FindResourceString(module, textId);
    Setup(module, iconGroup, std::string(text ? text : ""), iconSize, bold, underline);
}

void CHyperlinkBtn::Setup(HINSTANCE module, UINT iconGroup, const std::string& text, int iconSize, BOOL bold,
                          BOOL underline)
{
    text_ = text;
    iconSize_ = iconSize;
    bold_ = bold != FALSE;
    if (icon_)
        DeleteObject(icon_);
    icon_ = LoadIconBitmap32(module, iconGroup, iconSize, iconSize);
    QFont font = DefaultLinkFont();
    if (bold_) {
        font.setBold(true);
        font.setUnderline(underline != FALSE);
        normalFont_ = hotFont_ = font;
    } else {
        font.setUnderline(underline != FALSE);
        normalFont_ = font;
        font.setUnderline(true);
        hotFont_ = font;
    }
    Measure();
}

void CHyperlinkBtn::Measure()
{
    textExtent_ = iconSize_ + QFontMetrics(normalFont_).horizontalAdvance(QString::fromStdString(text_)) + 15;
}

void CHyperlinkBtn::SetText(const std::string& text)
{
    text_ = text;
    Measure();
    repaint();
}

void CHyperlinkBtn::SetBackgroundColors(COLORREF left, COLORREF right)
{
    leftColor_ = left;
    rightColor_ = right;
}

int CHyperlinkBtn::DrawState() const
{
    if (!isEnabled())
        return 0;
    return pressed_ || hot_ ? 2 : 1;
}

// ---- Hover and press -----------------------------------------------------------------------

bool CHyperlinkBtn::InHotArea(QPoint point) const
{
    if (!rect().contains(point))
        return false;
    return bold_ || (point.x() >= 20 && point.x() <= textExtent_);
}

void CHyperlinkBtn::Enter()
{
    hot_ = true;
    update();
    setCursor(Qt::PointingHandCursor);
    if (QWidget* parent = parentWidget())
        PostMessage(WindowHandle(parent), kLinkHot, 0, reinterpret_cast<LPARAM>(WindowHandle(this)));
}

void CHyperlinkBtn::Leave()
{
    hot_ = false;
    update();
    setCursor(Qt::ArrowCursor);
    if (QWidget* parent = parentWidget())
        PostMessage(WindowHandle(parent), kLinkCold, 0, reinterpret_cast<LPARAM>(WindowHandle(this)));
}

void CHyperlinkBtn::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = InHotArea(event->position().toPoint());
    if (inside && !hot_)
        Enter();
    else if (!inside && hot_ && !pressed_)
        Leave();
    QPushButton::mouseMoveEvent(event);
}

void CHyperlinkBtn::leaveEvent(QEvent* event)
{
    if (hot_ && !pressed_)
        Leave();
    QPushButton::leaveEvent(event);
}

void CHyperlinkBtn::mousePressEvent(QMouseEvent* event)
{
    if (!hot_ || pressed_)
        return;
    pressed_ = true;
    update();
    QPushButton::mousePressEvent(event);
}

// The pointer was held by the press; once it is let go, a pointer off the hot area leaves.
void CHyperlinkBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    pressed_ = false;
    QPushButton::mouseReleaseEvent(event);
    if (hot_ && !InHotArea(event->position().toPoint()))
        Leave();
    update();
}

// ---- Drawing -------------------------------------------------------------------------------

// Three bands: the left colour fading in over ten pixels, the right colour to two thirds of the
// width, then fading back to the left colour.
void CHyperlinkBtn::PaintBackground(QPainter& painter, const QRect& r) const
{
    const QColor left = ToQColor(leftColor_);
    const QColor right = ToQColor(rightColor_);
    if (leftColor_ == rightColor_) {
        painter.fillRect(r, left);
        return;
    }
    const int fadeIn = r.left() + 10;
    const int plainEnd = r.left() + 2 * r.width() / 3;
    QLinearGradient in(r.left() + 0.5, 0, fadeIn - 0.5, 0);
    in.setColorAt(0, left);
    in.setColorAt(1, right);
    painter.fillRect(QRect(QPoint(r.left(), r.top()), QPoint(fadeIn - 1, r.bottom())), in);
    painter.fillRect(QRect(QPoint(fadeIn, r.top()), QPoint(plainEnd - 1, r.bottom())), right);
    QLinearGradient out(plainEnd + 0.5, 0, r.right() + 0.5, 0);
    out.setColorAt(0, right);
    out.setColorAt(1, left);
    painter.fillRect(QRect(QPoint(plainEnd, r.top()), r.bottomRight()), out);
}

void CHyperlinkBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    PaintBackground(painter, r);
    const int state = DrawState();
    const int shift = pressed_ ? 1 : 0;
    if (icon_) {
        DeviceContext dc(painter);
        // The drawing modes are the states: grey, as it is, darkened.
        DrawAlphaBitmap(&dc, 0, 0, iconSize_, iconSize_, 20 + shift, (r.height() - iconSize_) / 2 + shift, icon_, state,
                        false);
    }
    const COLORREF colours[] = {GetSysColor(COLOR_GRAYTEXT), textColor_, hotTextColor_};
    painter.setPen(ToQColor(colours[state]));
    painter.setFont(state == 2 ? hotFont_ : normalFont_);
    QRect text = r;
    text.setLeft(icon_ ? iconSize_ + 25 : 20);
    text.translate(shift, shift);
    const QString elided =
        painter.fontMetrics().elidedText(QString::fromStdString(text_), Qt::ElideRight, std::max(0, text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}
