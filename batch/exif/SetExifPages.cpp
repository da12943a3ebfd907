#include "batch/exif/SetExifPages.h"

#include "batch/BatchResources.h"
#include "core/ProgramHelp.h"
#include "core/MetadataValue.h"
#include "model/DataManagerContext.h"
#include "platform/base/Time.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdio>

namespace {

constexpr int kSetExifHelpTopic = 900;
constexpr UINT WM_FOCUS_CONTROL = WM_USER + 1;
constexpr UINT WM_SHOW_SEVERAL = WM_USER + 2;
constexpr UINT WM_SHOW_PRESENT = WM_USER + 3;

const ControlHelpTopic kValuesHelp[] = {
    {4340, 901}, {4341, 902}, {4342, 903}, {4343, 904}, {4339, 905}, {4338, 906},
    {4347, 907}, {4348, 908}, {4349, 909}, {4337, 910}, {4335, 911}, {4201, 912},
};

void OpenSetExifHelp(const std::string& helpFile)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), kSetExifHelpTopic);
}

// A picker shows its minimum as the special text: "no date", or the several-values mark.
// EXIF times carry no zone: the pickers hold them as UTC, which shows every wall time as it is
// and moves none by this machine's zone or its summer time.
const QDateTime& NoDate()
{
    static const QDateTime none(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC);
    return none;
}

QDateTime ToDateTime(const SYSTEMTIME& time)
{
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay), QTime(time.wHour, time.wMinute, time.wSecond),
                     Qt::UTC);
}

// The locale's date and long time without a zone, which a picture's time does not have.
QString PickerFormat(const QLocale& locale)
{
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

} // namespace

// ---- The values page

CSetExifValuesDialog::CSetExifValuesDialog(SetExifJob& job)
    : PropertyPage(BatchString(IDS_SET_EXIF_CAPTION).c_str()), job_(job)
{
    LoadTemplate(BatchModule(), IDD_SET_EXIF_VALUES);
    SetHeader(BatchString(IDS_SET_EXIF_VALUES_TITLE).c_str(), BatchString(IDS_SET_EXIF_VALUES_SUBTITLE).c_str());
    normal_ = font();
    italic_ = normal_;
    italic_.setItalic(true);
    const QLocale locale;
    dateFormat_ = PickerFormat(locale);
    job_.ResetValues();
    for (int i = 0; i < SetExifJob::kFieldCount; ++i) {
        SetExifValue& record = job_.Values[static_cast<std::size_t>(i)];
        QWidget* control = GetDlgItem(this, SetExifJob::kFields[i].control);
        record.date = qobject_cast<QDateTimeEdit*>(control);
        record.edit = record.date ? nullptr : control;
        if (record.date) {
            record.date->setTimeSpec(Qt::UTC);
            record.date->setMinimumDateTime(NoDate());
            record.date->setDisplayFormat(dateFormat_);
        }
        control->installEventFilter(this);
    }
    ControlHelp(this, kValuesHelp, 0, [&job](int topic) {
        return shell::OpenHelpPage(HelpFolderOf(job.HelpFile), topic);
    });
}

BOOL CSetExifValuesDialog::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    for (SetExifValue& record : job_.Values)
        if (record.IsDate())
            ShowDate(record);
    for (SetExifValue& record : job_.Values)
        if (!record.IsDate())
            ShowText(record);
    CheckDlgButton(this, 4201, job_.AutoClose ? BST_CHECKED : BST_UNCHECKED);
    if (firstFocus_)
        GetDlgItem(this, 4345)->setFocus();
    return TRUE;
}

void CSetExifValuesDialog::ShowNoDate(QDateTimeEdit* picker)
{
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDateTime(NoDate());
}

void CSetExifValuesDialog::ShowSeveralValues(QDateTimeEdit* picker)
{
    picker->setSpecialValueText(QString::fromStdString(BatchString(IDS_SEVERAL_VALUES)));
    picker->setDateTime(NoDate());
}

void CSetExifValuesDialog::ShowPresent(QDateTimeEdit* picker)
{
    picker->setSpecialValueText(QString());
    const QDateTime now = QDateTime::currentDateTime();
    picker->setDateTime(QDateTime(now.date(), now.time(), Qt::UTC));
}

void CSetExifValuesDialog::ShowDate(SetExifValue& record)
{
    job_.ReadDateValue(record);
    if (record.MultiValue)
        ShowSeveralValues(record.date);
    else if (ToDateTime(record.time) > NoDate())
        record.date->setDateTime(ToDateTime(record.time));
    else
        ShowNoDate(record.date);
    record.date->setFont(record.MultiValue ? italic_ : normal_);
}

// A number of 0 (a width the picture does not give) leaves the box empty.
void CSetExifValuesDialog::ShowText(SetExifValue& record)
{
    job_.ReadTextValue(record);
    if (!(record.Numeric && record.text == "0"))
        SetDlgItemText(this, GetDlgCtrlID(record.edit), record.text.c_str());
    record.edit->setFont(record.MultiValue ? italic_ : normal_);
}

std::string CSetExifValuesDialog::FieldName(const SetExifValue& record) const
{
    const MetadataField* field = job_.Context ? job_.Context->GetMetadataField(record.group, record.property) : nullptr;
    return field ? field->name : std::string();
}

bool CSetExifValuesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < SetExifJob::kFieldCount; ++i) {
            const SetExifValue& record = job_.Values[static_cast<std::size_t>(i)];
            if (watched == record.edit || watched == record.date)
                OnValueFocus(i);
        }
    }
    return PropertyPage::eventFilter(watched, event);
}

void CSetExifValuesDialog::OnValueFocus(int index)
{
    SetExifValue& record = job_.Values[static_cast<std::size_t>(index)];
    if (firstFocus_) {
        firstFocus_ = false;
        if (QWidget* parking = GetDlgItem(this, 4345))
            parking->deleteLater();
    }
    if (!record.MultiValue || record.Enabled || busy_)
        return;
    busy_ = true;
    if (record.edit)
        SetDlgItemText(this, GetDlgCtrlID(record.edit), BatchString(IDS_SEVERAL_VALUES).c_str());
    char question[512];
    std::snprintf(question, sizeof question, BatchString(IDS_RESET_FIELD_QUESTION).c_str(), FieldName(record).c_str());
    const int answer = MessageBox(WindowHandle(this), question, BatchString(IDS_SET_EXIF_CAPTION).c_str(),
                                  MB_ICONQUESTION | MB_YESNO);
    QWidget* control = record.edit ? record.edit : record.date;
    if (answer != IDYES) {
        if (QPushButton* next = Sheet() ? Sheet()->Button(ID_WIZNEXT) : nullptr)
            next->setFocus();
        if (record.edit)
            SetDlgItemText(this, GetDlgCtrlID(record.edit), record.text.c_str());
        else
            PostMessage(WindowHandle(this), WM_SHOW_SEVERAL, 0, reinterpret_cast<LPARAM>(record.date));
    } else {
        if (record.edit)
            SetDlgItemText(this, GetDlgCtrlID(record.edit), "");
        else
            PostMessage(WindowHandle(this), WM_SHOW_PRESENT, 0, reinterpret_cast<LPARAM>(record.date));
        control->setFont(normal_);
        record.Enabled = 1;
        PostMessage(WindowHandle(this), WM_FOCUS_CONTROL, reinterpret_cast<WPARAM>(control), 0);
    }
    busy_ = false;
}

LRESULT CSetExifValuesDialog::OnMessage(Message& message)
{
    for (const SetExifValue& record : job_.Values) {
        QWidget* control = record.edit ? record.edit : record.date;
        if (message.message == WM_FOCUS_CONTROL && message.wParam == reinterpret_cast<WPARAM>(control))
            control->setFocus();
        if (record.date && message.lParam == reinterpret_cast<LPARAM>(record.date)) {
            if (message.message == WM_SHOW_SEVERAL)
                ShowSeveralValues(record.date);
            else if (message.message == WM_SHOW_PRESENT)
                ShowPresent(record.date);
        }
    }
    return 0;
}

// An edited text (compared with case) or an enabled field is written; an empty box over a
// number of 0 is no change.
void CSetExifValuesDialog::TakeText(SetExifValue& record)
{
    const std::string shown = GetDlgItemText(this, GetDlgCtrlID(record.edit));
    bool changed = shown != record.text;
    if (record.Numeric && record.text == "0" && shown.empty())
        changed = false;
    if (record.Enabled || changed) {
        record.Enabled = 1;
        record.text = shown;
    }
}

void CSetExifValuesDialog::TakeDate(SetExifValue& record)
{
    SYSTEMTIME shown{};
    if (record.date->dateTime() != NoDate()) {
        const QDateTime at = record.date->dateTime();
        shown.wYear = static_cast<WORD>(at.date().year());
        shown.wMonth = static_cast<WORD>(at.date().month());
        shown.wDay = static_cast<WORD>(at.date().day());
        shown.wHour = static_cast<WORD>(at.time().hour());
        shown.wMinute = static_cast<WORD>(at.time().minute());
        shown.wSecond = static_cast<WORD>(at.time().second());
    }
    FILETIME a{}, b{};
    SystemTimeToFileTime(&shown, &a);
    SystemTimeToFileTime(&record.time, &b);
    if (record.Enabled || (FileTimeToU64(a) != FileTimeToU64(b) && !record.MultiValue)) {
        record.Enabled = 1;
        record.time = shown;
    }
}

BOOL CSetExifValuesDialog::OnKillActive()
{
    for (SetExifValue& record : job_.Values)
        record.IsDate() ? TakeDate(record) : TakeText(record);
    job_.AutoClose = IsDlgButtonChecked(this, 4201) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

void CSetExifValuesDialog::OnHelp()
{
    OpenSetExifHelp(job_.HelpFile);
}

// ---- The progress page

CSetExifProgressDialog::CSetExifProgressDialog(SetExifJob& job)
    : BatchProgressPage(BatchString(IDS_SET_EXIF_CAPTION).c_str(), job, job.AutoClose), set_(job)
{
    LoadTemplate(BatchModule(), IDD_SET_EXIF_PROGRESS);
    SetHeader(BatchString(IDS_SET_EXIF_PROGRESS_TITLE).c_str(), BatchString(IDS_WAIT_OR_CANCEL).c_str());
}

void CSetExifProgressDialog::PrepareRun()
{
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setRange(0, set_.GetItemCount());
    bar->setValue(0);
    counter_ = 1;
    char text[256];
    std::snprintf(text, sizeof text, BatchString(IDS_PROCESSING_FILE).c_str(), counter_, set_.GetItemCount());
    SetDlgItemText(this, 4328, text);
}

bool CSetExifProgressDialog::SetExifProgressStep(void* page, int kind)
{
    auto* self = static_cast<CSetExifProgressDialog*>(page);
    if (kind == 1) {
        auto* bar = static_cast<QProgressBar*>(GetDlgItem(self, 4241));
        bar->setValue(std::min(bar->maximum(), bar->value() + 1));
        if (++self->counter_ <= self->set_.GetItemCount()) {
            char text[256];
            std::snprintf(text, sizeof text, BatchString(IDS_PROCESSING_FILE).c_str(), self->counter_,
                          self->set_.GetItemCount());
            SetDlgItemText(self, 4328, text);
        }
    }
    return Step(page) != 0;
}

void CSetExifProgressDialog::RunWork()
{
    set_.Execute(WindowHandle(this), &CSetExifProgressDialog::SetExifProgressStep, this);
}

// A No to the read-only question ends the wizard as finished, with nothing written.
void CSetExifProgressDialog::AfterWork()
{
    PropertySheet* sheet = Sheet();
    if (sheet && !IsCancelled() && set_.GetFailures().empty() && set_.Aborted) {
        sheet->EndDialog(ID_WIZFINISH);
        return;
    }
    BatchProgressPage::AfterWork();
}

void CSetExifProgressDialog::OnHelp()
{
    OpenSetExifHelp(set_.HelpFile);
}

// ---- The finish page

CSetExifFinishDialog::CSetExifFinishDialog(SetExifJob& job)
    : BatchFinishPage(BatchString(IDS_SET_EXIF_CAPTION).c_str(), job), set_(job)
{
    LoadTemplate(BatchModule(), IDD_SET_EXIF_FINISH);
    SetHeader(BatchString(IDS_EXIF_FINISH_TITLE).c_str(), BatchString(IDS_EXIF_FINISH_SUBTITLE).c_str());
}

void CSetExifFinishDialog::OnHelp()
{
    OpenSetExifHelp(set_.HelpFile);
}

SetExifWizard::SetExifWizard(SetExifJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_SET_EXIF_CAPTION).c_str(), nullptr, 0, job.WatermarkBitmap,
                                           job.HeaderBitmap)),
      values(new CSetExifValuesDialog(job)), progress(new CSetExifProgressDialog(job)),
      finish(new CSetExifFinishDialog(job))
{
    sheet->AddPage(values);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
