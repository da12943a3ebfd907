#include "editing/widgets/SliderEditCtrl.h"

#include "controls/MaskedEdit.h"
#include "editing/widgets/WidgetResources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <charconv>
#include <climits>
#include <cstdint>
#include <mutex>

namespace {

constexpr int kSliderWidth = 170;
const QRect kEditRect(QPoint(170, 5), QPoint(205 - 1, 23 - 1));
const QRect kSpinRect(QPoint(205, 0), QPoint(211 - 1, 24 - 1)); // within the control, beside the edit
constexpr int kHeight = 24;

// The box's text as the control reads it: an optional sign and the digits that follow, 0 when
// there are none.
int LeadingInteger(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    long long n = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (t[i].unicode() - '0'), INT_MAX);
    return static_cast<int>(negative ? -n : n);
}

// The decimal a float was written as (9.9f is 9.8999996... as a double): a box whose range is
// configured as 0.5 to 9.9 takes 9.9.
double AsWritten(float value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double decimal = value;
    if (error == std::errc())
        std::from_chars(text, end, decimal);
    return decimal;
}

} // namespace

void RegisterFancySliderClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("CFancySlider", [](QWidget* parent, const DialogItemResource&) {
            auto* placeholder = new QWidget(parent);
            placeholder->setAutoFillBackground(true);
            QPalette palette = placeholder->palette();
            palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_WINDOW)));
            placeholder->setPalette(palette);
            placeholder->setCursor(Qt::ArrowCursor);
            return placeholder;
        });
    });
}

SliderEditCtrl::SliderEditCtrl(QWidget* parent) : QWidget(parent), slider_(this), spin_(this)
{
    RegisterFancySliderClass();
    slider_.hide();
    spin_.hide();
    setFocusPolicy(Qt::StrongFocus);
}

// The box goes first, then the spin and the slider (members, in reverse order).
SliderEditCtrl::~SliderEditCtrl() = default;

bool SliderEditCtrl::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void SliderEditCtrl::Configure(SliderEditSettings settings)
{
    slider_.SetCaption(settings.caption);
    minimum_ = settings.minimum;
    maximum_ = settings.maximum;
    decimals_ = settings.decimals;
    if (settings.value != kKeepSliderValue && settings.value >= minimum_ && settings.value <= maximum_)
        value_ = settings.value;
}

// Slider and spin take the range cut toward zero; the page step is a tenth of it.
void SliderEditCtrl::ApplyRange()
{
    slider_.SetRange(static_cast<int>(minimum_), static_cast<int>(maximum_), FALSE);
    slider_.SetPageStep(static_cast<int>((maximum_ - minimum_) * 0.1f));
    if (edit_) {
        edit_->SetRange(AsWritten(minimum_), AsWritten(maximum_));
        if (minimum_ >= 0)
            edit_->AllowNegative(false);
    }
    spin_.SetRange(static_cast<std::int16_t>(static_cast<int>(minimum_)),
                   static_cast<std::int16_t>(static_cast<int>(maximum_)));
}

void SliderEditCtrl::CreateChildren()
{
    slider_.setGeometry(rect());
    SetDlgCtrlID(&slider_, IDC_FANCY_SLIDER);
    slider_.SetChannelBitmaps(EditingWidgetsInstance(), IDB_FANCY_CHANNEL, IDB_FANCY_CHANNEL_FILLED);
    slider_.SetThumbBitmaps(EditingWidgetsInstance(), IDB_FANCY_THUMB, IDB_FANCY_THUMB_PRESSED);
    slider_.SetShowFocus(TRUE, FALSE);
    slider_.show();

    if (decimals_)
        edit_ = std::make_unique<CAMSNumericEdit>(9, 4, this);
    else
        edit_ = std::make_unique<CAMSIntegerEdit>(9, this);
    edit_->setGeometry(kEditRect);
    edit_->setAlignment(Qt::AlignRight);
    // The box shows the font of the page it lies in (its template's 8-point face), the one its
    // fixed place was measured for; the application's font, which a larger text size grows,
    // would not fit in it.
    SetDlgCtrlID(edit_.get(), IDC_FANCY_SLIDER);
    connect(edit_.get(), &QLineEdit::textChanged, this, [this] { OnEditChanged(); });
    edit_->show();

    spin_.setGeometry(kSpinRect);
    SetDlgCtrlID(&spin_, IDC_FANCY_SPIN);
    spin_.SetBuddy(edit_.get());
    spin_.SetBuddyInt(true);
    spin_.show();
    ApplyRange();
    slider_.SetMargins(2, 3, 2, 0);

    const int v = static_cast<int>(value_);
    slider_.SetPos(v);
    spin_.SetPos(v);
    SetEditText(v);
}

void SliderEditCtrl::SetEditText(int value)
{
    const QString text = QString::number(value);
    if (edit_ && edit_->text() != text)
        edit_->setText(text);
}

void SliderEditCtrl::SetPos(int position)
{
    const int v = std::clamp(position, slider_.GetRangeMin(), std::max(slider_.GetRangeMin(), slider_.GetRangeMax()));
    SetEditText(v);
    slider_.SetPos(v);
}

void SliderEditCtrl::SetRangeAndPos(float minimum, float maximum, float value)
{
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = value;
    ApplyRange();
    SetPos(static_cast<int>(value));
}

SIZE SliderEditCtrl::GetPreferredSize() const
{
    const int editWidth = edit_ ? edit_->width() : 0;
    return SIZE{kSliderWidth + editWidth + spin_.width(), kHeight};
}

// ---- Keeping the three in step -------------------------------------------------------------

void SliderEditCtrl::Notify()
{
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), WM_SLIDEREDIT_CHANGED, 0, 0);
}

void SliderEditCtrl::OnSliderMoved()
{
    const int p = slider_.GetPos();
    if (spin_.GetPos() != p) {
        spin_.SetPos(p);
        SetEditText(p);
    }
    Notify();
}

void SliderEditCtrl::OnEditChanged()
{
    const int n = LeadingInteger(edit_->text());
    if (n == slider_.GetPos())
        return;
    slider_.SetPos(n);
    OnSliderMoved();
}

LRESULT SliderEditCtrl::WindowProc(Message& message)
{
    if (message.message == BSM_POSCHANGED) {
        OnSliderMoved();
        return 0;
    }
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.idFrom == static_cast<UINT_PTR>(IDC_FANCY_SPIN) && notice->hdr.code == UDN_DELTAPOS) {
            slider_.SetPos(notice->iPos + notice->iDelta);
            Notify();
        }
    }
    return 0;
}

// ---- Focus, mouse and painting -------------------------------------------------------------

void SliderEditCtrl::focusInEvent(QFocusEvent*)
{
    if (!edit_)
        return;
    edit_->setFocus();
    edit_->selectAll();
}

void SliderEditCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!slider_.isVisible())
        return;
    QMouseEvent forwarded(event->type(), event->position(), event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers());
    QApplication::sendEvent(&slider_, &forwarded);
}

void SliderEditCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(183, 188, 255));
    painter.drawLine(0, 0, width() - 1, 0);
}
