#include "core/VisualStyles.h"

#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

// ---- Visual styles -------------------------------------------------------------------------

ThemeHandle::ThemeHandle(HWND window, const char* classList)
{
    UxOpenThemeData(*this, window, classList);
}

ThemeHandle::~ThemeHandle()
{
    UxCloseThemeData(*this);
}

bool UxThemeAvailable()
{
    return false;
}

bool UxOpenThemeData(ThemeHandle& handle, HWND, const char*)
{
    UxCloseThemeData(handle);
    return handle.theme != nullptr;
}

void UxCloseThemeData(ThemeHandle& handle)
{
    handle.theme = nullptr;
}

HRESULT UxDrawThemeBackground(ThemeHandle& handle, HDC, int, int, const RECT*, const RECT*)
{
    return E_FAIL;
}

bool UxIsAppThemed()
{
    return false;
}

HRESULT UxEnableThemeDialogTexture(HWND, DWORD)
{
    return E_FAIL;
}

HRESULT UxDrawThemeParentBackground(HWND, HDC, const RECT*)
{
    return E_FAIL;
}

// ---- Hyperlink window class ----------------------------------------------------------------

namespace {

constexpr const char* kClassName = "HyperLinkWndClass";

// Shared by every link: the underlined form of the user-interface font.
std::unique_ptr<QFont>& SharedFont()
{
    static std::unique_ptr<QFont> font;
    return font;
}

const QFont& LinkFont()
{
    std::unique_ptr<QFont>& font = SharedFont();
    if (!font) {
        font = std::make_unique<QFont>();
        font->setUnderline(true);
    }
    return *font;
}

class HyperLinkWindow : public QWidget {
public:
    HyperLinkWindow(QWidget* parent, const char* text, DWORD style) : QWidget(parent), style_(style)
    {
        setWindowTitle(QString::fromUtf8(text ? text : ""));
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(LinkFont());
        const QRect text = TextRect();
        const bool hot = text.contains(mapFromGlobal(QCursor::pos()));
        painter.setPen(hot ? QColor(0, 153, 255) : QColor(0, 0, 255));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Elided());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        update();
        const bool inside = TextRect().contains(event->position().toPoint());
        setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!inside)
            pressed_ = false;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            pressed_ = true;
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const bool click = pressed_ && TextRect().contains(event->position().toPoint());
        pressed_ = false;
        if (click)
            Activate();
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }

private:
    QString Elided() const
    {
        return QFontMetrics(LinkFont()).elidedText(windowTitle(), Qt::ElideRight, width());
    }

    // The text measured in the link's font from the top left, centred or right-aligned as the
    // style says.
    QRect TextRect() const
    {
        const QFontMetrics metrics(LinkFont());
        const int textWidth = std::min(metrics.horizontalAdvance(Elided()), width());
        int left = 0;
        if (style_ & HLS_CENTER)
            left = (width() - textWidth) / 2;
        else if (style_ & HLS_RIGHT)
            left = width() - textWidth;
        return QRect(left, 0, textWidth, metrics.height());
    }

    void Activate()
    {
        if (style_ & HLS_NOTIFY) {
            if (QWidget* parent = parentWidget())
                SendMessage(WindowHandle(parent), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(this)),
                            reinterpret_cast<LPARAM>(WindowHandle(this)));
            return;
        }
        const std::string target = windowTitle().toStdString();
        if (IsOpenableLinkTarget(target.c_str()))
            shell::ShellOpen(target);
        setCursor(Qt::PointingHandCursor);
    }

    DWORD style_;
    bool pressed_ = false;
};

} // namespace

bool IsOpenableLinkTarget(const char* text)
{
    if (!text)
        return false;
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const std::size_t length = std::strlen(scheme);
        if (strncasecmp(text, scheme, length) == 0 && text[length] != '\0')
            return true;
    }
    return false;
}

QWidget* CreateHyperLinkWindow(QWidget* parent, const char* text, int id, DWORD style)
{
    auto* window = new HyperLinkWindow(parent, text, style);
    SetDlgCtrlID(window, id);
    return window;
}

bool RegisterHyperLinkWndClass(HINSTANCE)
{
    RegisterWindowClass(kClassName, [](QWidget* parent, const DialogItemResource& item) {
        return CreateHyperLinkWindow(parent, item.text, item.id, item.style);
    });
    return true;
}

void ReleaseHyperLinkResources()
{
    SharedFont().reset();
}
