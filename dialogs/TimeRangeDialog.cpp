#include "dialogs/TimeRangeDialog.h"

#include "core/Formatting.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "platform/base/Time.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kToday = 3610, kLastWeek = 3812, kLastMonth = 3813, kLastYear = 3815, kSpecify = 3811;
constexpr int kAfterPicker = 3809, kBeforePicker = 3810;
constexpr int kRadios[] = {kToday, kLastWeek, kLastMonth, kLastYear, kSpecify};

const DialogItemResource kTimeRangeItems[] = {
    {"Button", "今天(&T)", kToday, 7, 7, 120, 10, dialogstyles::kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "上週(&W)", kLastWeek, 7, 20, 120, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "上個月(&M)", kLastMonth, 7, 33, 120, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "去年(&Y)", kLastYear, 7, 46, 120, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "讓我指定(&L)", kSpecify, 7, 59, 120, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Static", "在此之後:", -1, 19, 75, 50, 10, dialogstyles::kVisible},
    {"SysDateTimePick32", "", kAfterPicker, 70, 73, 140, 14, dialogstyles::kTab},
    {"Static", "在此之前:", -1, 19, 93, 50, 10, dialogstyles::kVisible},
    {"SysDateTimePick32", "", kBeforePicker, 70, 91, 140, 14, dialogstyles::kTab},
    {"Button", "確定", IDOK, 105, 114, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 160, 114, 50, 14, dialogstyles::kTab},
};
const DialogResource kTimeRange = {"選擇時間範圍", 0, 0, 217, 135, DS_SETFONT, "MS Shell Dlg", 8,
                                   kTimeRangeItems, std::size(kTimeRangeItems)};

QDateTime ToQt(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond));
}

SYSTEMTIME FromQt(const QDateTime& value)
{
    SYSTEMTIME st{};
    const QDate d = value.date();
    const QTime t = value.time();
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDay = static_cast<WORD>(d.day());
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    return st;
}

// The locale's pattern in the picker's own letters: the AM/PM mark is "tt" in one and "AP"
// in the other.
QString PickerFormat(const std::string& pattern)
{
    QString format = QString::fromStdString(pattern);
    format.replace(QLatin1String("tt"), QLatin1String("AP"));
    return format;
}

QString LocalePickerFormat()
{
    char pattern[128];
    GetLocaleDateTimePattern(pattern, sizeof pattern, true, true);
    return PickerFormat(pattern);
}

SYSTEMTIME LocalNow()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wMilliseconds = 0;
    return st;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2)
        return leap ? 29 : 28;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

// Registering again only replaces the same table.
void RegisterTimeRangeTemplate()
{
    RegisterDialog(DialogsModule(), IDD_SELECT_TIME_RANGE, kTimeRange);
}
[[maybe_unused]] const bool kTimeRangeTemplatesListed = ListDialogTemplates(&RegisterTimeRangeTemplate);

} // namespace

TimeRangeBounds TimeRangeFromPreset(TimeRangePreset preset, const SYSTEMTIME& now)
{
    TimeRangeBounds b{now, now};
    b.after.wMilliseconds = b.before.wMilliseconds = 0;
    switch (preset) {
    case TimeRangePreset::Today:
        b.after.wHour = b.after.wMinute = b.after.wSecond = 0;
        b.before.wHour = 23;
        b.before.wMinute = b.before.wSecond = 59;
        break;
    case TimeRangePreset::LastWeek:
        if (now.wDay >= 8) {
            b.after.wDay = static_cast<WORD>(now.wDay - 7);
        } else {
            b.after.wMonth = now.wMonth == 1 ? 12 : static_cast<WORD>(now.wMonth - 1);
            b.after.wYear = now.wMonth == 1 ? static_cast<WORD>(now.wYear - 1) : now.wYear;
            b.after.wDay = static_cast<WORD>(now.wDay + DaysInMonth(b.after.wYear, b.after.wMonth) - 7);
        }
        break;
    case TimeRangePreset::LastMonth:
        b.after.wMonth = now.wMonth == 1 ? 12 : static_cast<WORD>(now.wMonth - 1);
        b.after.wYear = now.wMonth == 1 ? static_cast<WORD>(now.wYear - 1) : now.wYear;
        break;
    case TimeRangePreset::LastYear:
        b.after.wYear = static_cast<WORD>(now.wYear - 1);
        break;
    }
    // 31 March a month back, or 29 February a year back, is the earlier month's last day.
    b.after.wDay = static_cast<WORD>(std::min<int>(b.after.wDay, DaysInMonth(b.after.wYear, b.after.wMonth)));
    b.after.wDayOfWeek = static_cast<WORD>(QDate(b.after.wYear, b.after.wMonth, b.after.wDay).dayOfWeek() % 7);
    return b;
}

int RangeKindFromBounds(bool afterValid, bool beforeValid)
{
    if (afterValid && beforeValid)
        return kRangeBoth;
    if (afterValid)
        return kRangeAfter;
    if (beforeValid)
        return kRangeBefore;
    return 0;
}

// ---- The checked picker ---------------------------------------------------------------------

CCheckedDateTimeEdit::CCheckedDateTimeEdit(QWidget* parent)
    : QWidget(parent), check_(new QCheckBox(this)), edit_(new QDateTimeEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(check_);
    layout->addWidget(edit_, 1);
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_->setDisplayFormat(LocalePickerFormat());
    check_->setChecked(true);
    QObject::connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        edit_->setEnabled(on);
        if (onChange)
            onChange();
    });
    QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (onChange)
            onChange();
    });
}

void CCheckedDateTimeEdit::SetTime(const SYSTEMTIME& st)
{
    edit_->setDateTime(ToQt(st));
}

SYSTEMTIME CCheckedDateTimeEdit::GetTime() const
{
    return FromQt(edit_->dateTime());
}

void CCheckedDateTimeEdit::SetChecked(bool checked)
{
    check_->setChecked(checked);
    edit_->setEnabled(checked);
}

bool CCheckedDateTimeEdit::IsChecked() const
{
    return check_->isChecked();
}

void CCheckedDateTimeEdit::SetFormat(const std::string& pattern)
{
    edit_->setDisplayFormat(PickerFormat(pattern));
}

// ---- The time range dialog ------------------------------------------------------------------

CSelectTimeRangeDlg::CSelectTimeRangeDlg(int* kind, RangeDate* after, RangeDate* before, QWidget* parent)
    : DialogBase(parent), kind_(kind), after_(after), before_(before), clock_(LocalNow)
{
    RegisterTimeRangeTemplate();
    LoadTemplate(DialogsModule(), IDD_SELECT_TIME_RANGE);
    for (int id : {kAfterPicker, kBeforePicker}) {
        auto* picker = new CCheckedDateTimeEdit(this);
        ReplaceDlgItem(this, id, picker);
        picker->onChange = [this] { UpdateKind(); };
    }
    for (int radio : kRadios)
        Commands().On(radio, [this, radio] { ApplyPreset(radio); });
}

CCheckedDateTimeEdit* CSelectTimeRangeDlg::Picker(int id)
{
    return dynamic_cast<CCheckedDateTimeEdit*>(Item(id));
}

void CSelectTimeRangeDlg::SetPicker(int id, const SYSTEMTIME& st)
{
    if (CCheckedDateTimeEdit* picker = Picker(id)) {
        picker->SetTime(st);
        picker->SetChecked(true);
    }
}

BOOL CSelectTimeRangeDlg::OnInitDialog()
{
    const RangeDate* dates[] = {after_, before_};
    const int ids[] = {kAfterPicker, kBeforePicker};
    for (int i = 0; i < 2; ++i) {
        CCheckedDateTimeEdit* picker = Picker(ids[i]);
        if (!picker)
            continue;
        if (dates[i] && dates[i]->valid)
            picker->SetTime(dates[i]->time);
        else
            picker->SetTime(clock_());
        picker->SetChecked(dates[i] && dates[i]->valid);
    }
    // The caller's kind, not what the ticks said on the way.
    current_ = kind_ ? *kind_ : 0;
    ApplyPreset(kSpecify);
    return TRUE;
}

void CSelectTimeRangeDlg::ApplyPreset(int radioId)
{
    for (int radio : kRadios)
        CheckDlgButton(this, radio, radio == radioId ? BST_CHECKED : BST_UNCHECKED);
    CCheckedDateTimeEdit* after = Picker(kAfterPicker);
    CCheckedDateTimeEdit* before = Picker(kBeforePicker);
    if (!after || !before)
        return;
    if (radioId == kSpecify) {
        // The pickers keep their values; the kind says which bounds are set.
        if (current_ == kRangeBefore) {
            after->SetChecked(false);
            before->SetChecked(true);
        } else if (current_ == kRangeAfter) {
            after->SetChecked(true);
            before->SetChecked(false);
        } else if (current_ == kRangeBoth) {
            after->SetChecked(true);
            before->SetChecked(true);
        }
    } else {
        const TimeRangePreset preset = radioId == kToday      ? TimeRangePreset::Today
                                       : radioId == kLastWeek  ? TimeRangePreset::LastWeek
                                       : radioId == kLastMonth ? TimeRangePreset::LastMonth
                                                               : TimeRangePreset::LastYear;
        const TimeRangeBounds bounds = TimeRangeFromPreset(preset, clock_());
        SetPicker(kAfterPicker, bounds.after);
        SetPicker(kBeforePicker, bounds.before);
    }
    UpdateKind();
}

int CSelectTimeRangeDlg::UpdateKind()
{
    CCheckedDateTimeEdit* after = Picker(kAfterPicker);
    CCheckedDateTimeEdit* before = Picker(kBeforePicker);
    const int kind = after && before ? RangeKindFromBounds(after->IsChecked(), before->IsChecked()) : 0;
    if (kind != 0)
        current_ = kind;
    EnableDlgItem(this, IDOK, kind != 0);
    return kind;
}

void CSelectTimeRangeDlg::OnOK()
{
    const int kind = UpdateKind();
    if (kind == 0)
        return;
    if (kind_)
        *kind_ = kind;
    if ((kind == kRangeAfter || kind == kRangeBoth) && after_)
        *after_ = RangeDate{Picker(kAfterPicker)->GetTime(), true};
    if ((kind == kRangeBefore || kind == kRangeBoth) && before_)
        *before_ = RangeDate{Picker(kBeforePicker)->GetTime(), true};
    EndDialog(IDOK);
}
