#include "editing/widgets/ColorPicker.h"

#include "imaging/Color.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/SystemLook.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <mutex>

namespace {

// The arrow zone is the rightmost 11 pixels; the swatch stops 13 short of the right edge.
constexpr int kArrowZone = 12;

ColorDialogRunner& DialogRunner()
{
    static ColorDialogRunner runner;
    return runner;
}

bool RunQColorDialog(QWidget* owner, COLORREF initial, COLORREF& chosen,
                     std::array<COLORREF, 16>& custom = SharedCustomColors())
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    QColorDialog dialog(ToQColor(initial), owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i)
        custom[i] = ToColorRef(QColorDialog::customColor(i));
    if (accepted)
        chosen = ToColorRef(dialog.selectedColor());
    return accepted;
}

// The palette opens below the picker, kept inside the screen that holds the picker.
QPoint PalettePosition(const QWidget* picker)
{
    const QPoint bottomLeft = picker->mapToGlobal(QPoint(0, picker->height()));
    QScreen* screen = picker->screen() ? picker->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return bottomLeft;
    const QRect area = screen->availableGeometry();
    int x = bottomLeft.x();
    if (x + kColorPaletteWidth > area.right() + 1)
        x = area.right() + 1 - kColorPaletteWidth;
    else if (x < area.left())
        x = area.left();
    int y = bottomLeft.y();
    if (y + kColorPaletteHeight > area.bottom() + 1)
        y = picker->mapToGlobal(QPoint(0, 0)).y() - kColorPaletteHeight;
    return {x, y};
}

} // namespace

void RegisterColorPickerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("ColorPicker",
                            [](QWidget* parent, const DialogItemResource&) { return new ColorPicker(parent); });
    });
}

COLORREF PaletteColorAt(int x, int y, int width, int height)
{
    BYTE red = 0, green = 0, blue = 0;
    HslToRgb8(static_cast<float>(y) / static_cast<float>(height), 1.0f,
              static_cast<float>(x) / static_cast<float>(width), &red, &green, &blue);
    return RGB(red, green, blue);
}

std::array<COLORREF, 16>& SharedCustomColors()
{
    static std::array<COLORREF, 16> colours{};
    return colours;
}

bool RunColorDialog(QWidget* owner, COLORREF initial, COLORREF& chosen, std::array<COLORREF, 16>& custom)
{
    if (DialogRunner())
        return DialogRunner()(owner, initial, chosen);
    return RunQColorDialog(owner, initial, chosen, custom);
}

void SetColorDialogRunner(ColorDialogRunner runner)
{
    DialogRunner() = std::move(runner);
}

// ---- The picker -----------------------------------------------------------------------------

ColorPicker::ColorPicker(QWidget* parent) : QWidget(parent)
{
    RegisterColorPickerClasses();
    SetActive(true);
}

ColorPicker::~ColorPicker()
{
    delete palette_.data();
}

LRESULT ColorPicker::WindowProc(Message& message)
{
    switch (message.message) {
    case CPK_SETCOLOR:
        SetColor(message.wParam != 0, static_cast<COLORREF>(message.lParam));
        return 0;
    case CPK_GETCOLOR:
        return static_cast<LRESULT>(current_);
    case CPK_SETENABLED:
        SetActive(message.lParam != 0);
        return 0;
    case CPK_REVERT:
        Revert();
        return 0;
    default:
        return 0;
    }
}

void ColorPicker::SetColor(bool keepPrevious, COLORREF colour)
{
    previous_ = keepPrevious ? current_ : colour;
    current_ = colour;
    NotifyIfChanged();
    update();
}

void ColorPicker::SetActive(bool active)
{
    active_ = active;
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    const HWND self = WindowHandle(this);
    const DWORD style = GetWindowStyle(self);
    SetWindowStyle(self, active ? style | WS_TABSTOP : style & ~DWORD(WS_TABSTOP));
    update();
}

void ColorPicker::Revert()
{
    previous_ = current_;
    current_ = saved_;
    NotifyIfChanged();
    update();
}

void ColorPicker::NotifyIfChanged()
{
    if (!active_ || current_ == previous_)
        return;
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), CPK_COLORCHANGED, 0, static_cast<LPARAM>(current_));
}

bool ColorPicker::RunColorDialog(COLORREF& chosen)
{
    if (DialogRunner())
        return DialogRunner()(this, current_, chosen);
    return RunQColorDialog(this, current_, chosen);
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton button;
    button.initFrom(this);
    button.state |= (active_ && pressed_) ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButtonBevel, button);
    const int right = width(), bottom = height();
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    if (active_) {
        painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
        painter.setBrush(ToQColor(current_));
        painter.drawRect(QRect(QPoint(3, 3), QPoint(right - 14, bottom - 4)));
    }
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.drawLine(right - 11, 3, right - 11, bottom - 4);
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.drawLine(right - 10, 3, right - 10, bottom - 4);
    painter.setPen(ToQColor(GetSysColor(active_ ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
    const int m = bottom / 2;
    painter.drawLine(right - 8, m - 1, right - 4, m - 1);
    painter.drawLine(right - 7, m, right - 5, m);
    painter.drawPoint(right - 6, m + 1);
}

void ColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void ColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    const bool inside = at.x() < width() && at.y() < height();
    if (inside != pressed_) {
        pressed_ = inside;
        update();
    }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnRelease(event->position().toPoint().x());
}

void ColorPicker::OnRelease(int x)
{
    if (palette_) {
        palette_->close();
        palette_ = nullptr;
    } else if (active_ && pressed_) {
        // A position left of the picker reads as a large unsigned value: the arrow zone.
        if (static_cast<WORD>(x) > width() - kArrowZone) {
            ShowPalette();
        } else {
            COLORREF chosen = 0;
            if (RunColorDialog(chosen)) {
                current_ = chosen;  // previous stays: a choice equal to it tells nobody
                NotifyIfChanged();
            }
        }
    }
    pressed_ = false;
    update();
}

void ColorPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    COLORREF chosen = 0;
    if (RunColorDialog(chosen))
        SetColor(true, chosen);
}

void ColorPicker::ShowPalette()
{
    saved_ = current_;
    palette_ = new ColorPalette(this);
    palette_->move(PalettePosition(this));
    palette_->show();
    palette_->setFocus();
    pressed_ = false;
}

// ---- The palette ----------------------------------------------------------------------------

ColorPalette::ColorPalette(ColorPicker* picker) : QWidget(picker, Qt::Popup | Qt::FramelessWindowHint), picker_(picker)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kColorPaletteWidth, kColorPaletteHeight);
}

void ColorPalette::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const COLORREF c = PaletteColorAt(x, y, image.width(), image.height());
            line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void ColorPalette::Send(UINT message, LPARAM colour)
{
    if (picker_)
        SendMessage(WindowHandle(picker_.data()), message, message == CPK_SETCOLOR ? 1 : 0, colour);
}

void ColorPalette::Cancel()
{
    Send(CPK_REVERT);
    close();
}

void ColorPalette::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (rect().contains(at))
        Send(CPK_SETCOLOR, static_cast<LPARAM>(PaletteColorAt(at.x(), at.y(), width(), height())));
    else
        Send(CPK_REVERT);
}

// A press outside the pop-up takes the focus away from it with the pointer elsewhere.
void ColorPalette::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        Cancel();
}

void ColorPalette::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Cancel();
    else if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        close();
}

void ColorPalette::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        Cancel();
    else
        QWidget::keyPressEvent(event);
}
