#include "controls/Labels.h"

#include "core/VisualStyles.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashMs = 500;
constexpr int kMostBands = 100;

void OpenLink(const std::string& target)
{
    if (IsOpenableLinkTarget(target.c_str()))
        shell::ShellOpen(target);
}

// The address goes into the URL percent-encoded, so that it cannot add headers or parameters.
std::string MailToUrl(const QString& address)
{
    return "mailto:" + QUrl::toPercentEncoding(address, "@").toStdString();
}

QString Utf8(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

}  // namespace

// ---- CLabel --------------------------------------------------------------------------------

CLabel::CLabel(QWidget* parent) : QLabel(parent), textColour_(GetSysColor(COLOR_WINDOWTEXT))
{
    GetDefaultGuiFont(&logFont_);
    setFont(FontFromLogFont(logFont_));
}

bool CLabel::SubclassDlgItem(int id, QWidget* dialog)
{
    if (!ReplaceDlgItem(dialog, id, this))
        return false;
    GetDefaultGuiFont(&logFont_);
    Changed();
    return true;
}

void CLabel::Changed()
{
    setFont(FontFromLogFont(logFont_));
    update();
}

void CLabel::SetStyleBit(DWORD bit, bool on)
{
    const HWND handle = WindowHandle(this);
    const DWORD style = GetWindowStyle(handle);
    SetWindowStyle(handle, on ? (style | bit) : (style & ~bit));
}

CLabel& CLabel::SetBackground(COLORREF colour, COLORREF endColour, bool gradient)
{
    backColour_ = colour;
    endColour_ = endColour;
    gradient_ = gradient ? 1 : 0;
    if (!gradient)
        hasBackBrush_ = true;
    update();
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF colour)
{
    textColour_ = colour;
    update();
    return *this;
}

CLabel& CLabel::SetText(const char* text)
{
    setText(Utf8(text));
    update();
    return *this;
}

CLabel& CLabel::SetBold(bool on)
{
    logFont_.lfWeight = on ? 700 : 400;
    Changed();
    return *this;
}

CLabel& CLabel::SetFontName(const char* face, BYTE charSet)
{
    std::memset(logFont_.lfFaceName, 0, sizeof logFont_.lfFaceName);
    const std::string name = face ? face : "";
    std::memcpy(logFont_.lfFaceName, name.data(), std::min(name.size(), sizeof logFont_.lfFaceName - 1));
    logFont_.lfCharSet = charSet;
    Changed();
    return *this;
}

CLabel& CLabel::SetUnderline(bool on)
{
    logFont_.lfUnderline = on ? 1 : 0;
    Changed();
    return *this;
}

CLabel& CLabel::SetItalic(bool on)
{
    logFont_.lfItalic = on ? 1 : 0;
    Changed();
    return *this;
}

CLabel& CLabel::SetFontSize(int points)
{
    // A point font of that size at the screen's 96 pixels per inch.
    logFont_.lfHeight = -MulDiv(points, 96, 72);
    logFont_.lfWidth = 0;
    Changed();
    return *this;
}

void CLabel::UpdateFrame()
{
    if (sunken_)
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else if (border_)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        setFrameStyle(QFrame::NoFrame);
    setLineWidth(1);
    update();
}

CLabel& CLabel::SetSunken(bool on)
{
    sunken_ = on;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetBorder(bool on)
{
    border_ = on;
    SetStyleBit(WS_BORDER, on);
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetTransparent(bool on)
{
    transparent_ = on ? 1 : 0;
    update();
    return *this;
}

void CLabel::SetFlash(int kind, bool on)
{
    const HWND handle = WindowHandle(this);
    if (flashing_)
        KillTimer(handle, kFlashTimer);
    flashing_ = 0;
    flashKind_ = 0;
    if (on) {
        flashPhase_ = 0;
        flashing_ = SetTimer(handle, kFlashTimer, kFlashMs) != 0 ? 1 : 0;
        flashKind_ = kind;
    }
    update();
}

CLabel& CLabel::FlashText(bool on)
{
    SetFlash(1, on);
    return *this;
}

CLabel& CLabel::FlashBackground(bool on)
{
    SetFlash(2, on);
    return *this;
}

CLabel& CLabel::SetLink(bool on, bool notifyParent)
{
    linkKind_ = on ? 1 : 0;
    notifyParent_ = notifyParent ? 1 : 0;
    SetStyleBit(SS_NOTIFY, on);
    return *this;
}

CLabel& CLabel::SetLinkCursor(const QCursor* cursor)
{
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
    return *this;
}

CLabel& CLabel::Set3DText(bool on, int direction)
{
    text3D_ = on ? 1 : 0;
    direction3D_ = direction;
    update();
    return *this;
}

CLabel& CLabel::SetRotation(int degrees, bool on)
{
    logFont_.lfEscapement = degrees * 10;
    logFont_.lfOrientation = degrees * 10;
    rotated_ = on ? 1 : 0;
    Changed();
    return *this;
}

CLabel& CLabel::Set3DHighlightColor(COLORREF colour)
{
    highlightColour_ = colour;
    update();
    return *this;
}

CLabel& CLabel::SetLogFont(LOGFONT font)
{
    logFont_ = font;
    Changed();
    return *this;
}

CLabel& CLabel::SetMailLink(bool on, bool notifyParent)
{
    linkKind_ = on ? 2 : 0;
    notifyParent_ = notifyParent ? 1 : 0;
    SetStyleBit(SS_NOTIFY, on);
    return *this;
}

CLabel& CLabel::SetLinkTarget(const char* target)
{
    linkTarget_ = target ? target : "";
    return *this;
}

CLabel& CLabel::SetPathEllipsis(bool on)
{
    pathEllipsis_ = on ? 1 : 0;
    update();
    return *this;
}

CLabel& CLabel::SetToolTipText(const char* text)
{
    setToolTip(Utf8(text));
    return *this;
}

std::optional<std::string> CLabel::ClickTarget() const
{
    if (notifyParent_)
        return std::nullopt;
    std::string target;
    if (linkKind_ == 1)
        target = linkTarget_.empty() ? text().toStdString() : linkTarget_;
    else if (linkKind_ == 2)
        target = MailToUrl(text());
    if (!IsOpenableLinkTarget(target.c_str()))
        return std::nullopt;
    return target;
}

LRESULT CLabel::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kFlashTimer) {
        flashPhase_ = !flashPhase_;
        update();
    }
    return 0;
}

void CLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (notifyParent_) {
            if (QWidget* parent = parentWidget()) {
                NMHDR notice{WindowHandle(this), static_cast<UINT_PTR>(GetDlgCtrlID(this)), kLabelClickNotify};
                SendMessage(WindowHandle(parent), WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
            }
        } else if (const std::optional<std::string> target = ClickTarget()) {
            OpenLink(*target);
        }
    }
    QLabel::mousePressEvent(event);
}

void CLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();  // the system's colours changed
    QLabel::changeEvent(event);
}

COLORREF CLabel::GradientBand(COLORREF start, COLORREF end, int i, int bands)
{
    auto channel = [&](int shift) {
        const int from = static_cast<int>((start >> shift) & 0xFF) << 8;
        const int to = static_cast<int>((end >> shift) & 0xFF) << 8;
        const int step = (to - from) / std::max(1, bands);
        return static_cast<BYTE>((from + step * i) >> 8);
    };
    return RGB(channel(0), channel(8), channel(16));
}

QColor CLabel::BackgroundColour() const
{
    return ToQColor(hasBackBrush_ ? backColour_ : GetSysColor(COLOR_BTNFACE));
}

void CLabel::PaintGradient(QPainter& painter, const QRect& area) const
{
    const int bands = std::max(1, std::min(kMostBands, area.width()));
    const int bandWidth = area.width() / bands;
    for (int i = 0; i < bands; ++i) {
        const int left = area.left() + i * bandWidth;
        const int right = i == bands - 1 ? area.right() + 1 : left + bandWidth;
        painter.fillRect(QRect(left, area.top(), right - left, area.height()),
                         ToQColor(GradientBand(backColour_, endColour_, i, bands)));
    }
}

int CLabel::TextFlags() const
{
    const DWORD style = GetWindowStyle(WindowHandle(const_cast<CLabel*>(this)));
    int flags = Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        break;
    case SS_RIGHT:
        flags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
        break;
    case SS_LEFTNOWORDWRAP:
        flags = Qt::AlignLeft | Qt::AlignTop;
        break;
    default:
        flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        break;
    }
    if (style & SS_CENTERIMAGE)
        flags = text().contains("\r\n") ? int(Qt::AlignHCenter | Qt::AlignTop)
                                        : int(Qt::AlignCenter | Qt::TextSingleLine);
    else if (text().contains('\t'))
        flags |= Qt::TextExpandTabs;
    return flags;
}

void CLabel::PaintText(QPainter& painter, const QRect& area)
{
    // Flashing text vanishes every other tick: it takes the background's colour.
    const QColor colour = flashKind_ == 1 && flashPhase_ == 0 ? BackgroundColour() : ToQColor(textColour_);
    QString shown = text();
    if (pathEllipsis_)
        shown = QFontMetrics(font()).elidedText(shown, Qt::ElideMiddle, area.width());
    painter.setFont(font());
    if (rotated_) {
        painter.save();
        painter.translate(area.center());
        painter.rotate(-logFont_.lfEscapement / 10.0);
        painter.setPen(colour);
        painter.drawText(QPoint(0, 0), shown);
        painter.restore();
        return;
    }
    const int flags = TextFlags();
    painter.setPen(colour);
    painter.drawText(area, flags, shown);
    if (text3D_) {
        const int d = direction3D_ ? 1 : -1;
        painter.setPen(ToQColor(highlightColour_));
        painter.drawText(area.translated(d, d), flags, shown);
    }
}

void CLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!transparent_) {
        if (gradient_)
            PaintGradient(painter, area);
        else
            painter.fillRect(area, BackgroundColour());
    }
    PaintText(painter, area);
    drawFrame(&painter);
}

// ---- CMyHyperLink --------------------------------------------------------------------------

CMyHyperLink::CMyHyperLink(QWidget* parent) : QLabel(parent)
{
    Attach();
}

bool CMyHyperLink::SubclassDlgItem(int id, QWidget* dialog)
{
    if (!ReplaceDlgItem(dialog, id, this))
        return false;
    Attach();
    return true;
}

void CMyHyperLink::Attach()
{
    const HWND handle = WindowHandle(this);
    SetWindowStyle(handle, GetWindowStyle(handle) | SS_NOTIFY);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void CMyHyperLink::EnableToolTip(bool on)
{
    toolTipEnabled_ = on ? 1 : 0;
    if (!on)
        setToolTip(QString());
}

void CMyHyperLink::SetToolTipText(const char* text)
{
    if (toolTipEnabled_)
        setToolTip(Utf8(text));
}

void CMyHyperLink::SetHoverColor(COLORREF colour)
{
    hoverColour_ = colour;
    update();
}

void CMyHyperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(hovered_ ? hoverColour_ : linkColour_));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

void CMyHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    if (!hovered_ && rect().contains(event->position().toPoint())) {
        hovered_ = 1;
        repaint();
    }
    QLabel::mouseMoveEvent(event);
}

void CMyHyperLink::leaveEvent(QEvent* event)
{
    hovered_ = 0;
    repaint();
    QLabel::leaveEvent(event);
}

void CMyHyperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (notifyParent_) {
            if (QWidget* parent = parentWidget())
                SendMessage(WindowHandle(parent), kHyperLinkClicked, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
        } else {
            OpenLink(target_);
        }
        update();
    }
    QLabel::mousePressEvent(event);
}
