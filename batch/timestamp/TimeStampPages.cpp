#include "batch/timestamp/TimeStampPages.h"

#include "batch/BatchResources.h"
#include "batch/timestamp/TimeStampJob.h"
#include "controls/SpinButton.h"
#include "core/ProgramHelp.h"
#include "platform/base/Time.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>

#include <cstdio>

namespace {

constexpr int kHelpTopic = 5000;

const ControlHelpTopic kSourceHelp[] = {
    {4265, 5101}, {4266, 5102}, {4267, 5103}, {4268, 5104}, {4200, 5105}, {4201, 5106}, {4078, 5107},
};
const ControlHelpTopic kDestinationHelp[] = {
    {4297, 5201}, {4265, 5202}, {4266, 5203}, {4267, 5204}, {4298, 5205},
    {4457, 5206}, {4477, 5207}, {4269, 5210}, {4270, 5211}, {4271, 5212},
};

// The radio buttons of the source tab and of the destination page, in value order.
constexpr int kSourceRadios[] = {4265, 4266, 4267, 4268};
constexpr int kDestinationRadios[] = {4297, 4265, 4266, 4267};

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

ProgramHelpOpener Opener(const std::string& helpFile)
{
    return [helpFile](int topic) { return shell::OpenHelpPage(HelpFolderOf(helpFile), topic); };
}

template <std::size_t N> int CheckedIndex(QWidget* dialog, const int (&ids)[N], int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (ButtonChecked(dialog, ids[i]))
            return static_cast<int>(i);
    return fallback;
}

template <std::size_t N> void CheckIndex(QWidget* dialog, const int (&ids)[N], int index)
{
    for (std::size_t i = 0; i < N; ++i)
        CheckButton(dialog, ids[i], static_cast<int>(i) == index);
}

void ShowItem(QWidget* dialog, int id, bool on)
{
    if (QWidget* item = GetDlgItem(dialog, id))
        item->setVisible(on);
}

QDateTimeEdit* Picker(QWidget* dialog, int id)
{
    return qobject_cast<QDateTimeEdit*>(GetDlgItem(dialog, id));
}

} // namespace

// ---- The first page's tabs

CTimeStampSourceTabDialog::CTimeStampSourceTabDialog(TimeStampJob& job, QWidget* page) : job_(job)
{
    MakeBatchChild(this, page, IDD_TIME_STAMP_SOURCE_TAB);
    ShowValues();
}

void CTimeStampSourceTabDialog::TakeValues()
{
    job_.Source = CheckedIndex(this, kSourceRadios, job_.Source);
}

void CTimeStampSourceTabDialog::ShowValues()
{
    CheckIndex(this, kSourceRadios, job_.Source);
}

// ---- The first page

CTimeStampSourceDialog::CTimeStampSourceDialog(TimeStampJob& job)
    : CBatchTabbedFirstPage(BatchString(IDS_TIME_STAMP_CAPTION).c_str(),
                            {job.SkipOptions, job.AutoClose, job.SaveAsDefault}, IDS_ADJUST_TIME_STAMP),
      job_(job)
{
    LoadTemplate(BatchModule(), IDD_TIME_STAMP_SOURCE);
    SetHeader(BatchString(IDS_TS_SOURCE_TITLE).c_str(), BatchString(IDS_TS_SOURCE_SUBTITLE).c_str());
    source_ = new CTimeStampSourceTabDialog(job, this);
    SetUpTabs(4274, IDS_TS_TAB_DATE, source_, IDD_TIME_STAMP_OPTIONS_TAB);
    ControlHelp(this, kSourceHelp, 0, Opener(job.HelpFile));
}

BOOL CTimeStampSourceDialog::OnKillActive()
{
    source_->TakeValues();
    OptionsTab()->TakeValues();
    return TRUE;
}

LRESULT CTimeStampSourceDialog::OnWizardNext()
{
    source_->TakeValues();
    OptionsTab()->TakeValues();
    RestoreNextButton();
    if (!job_.SkipOptions)
        return 0;
    // The progress page: the saved new value serves.
    return Sheet()->PageCount() > 2 ? 2 : 0;
}

void CTimeStampSourceDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

// ---- The page of the new value

CTimeStampDestinationDialog::CTimeStampDestinationDialog(TimeStampJob& job)
    : PropertyPage(BatchString(IDS_TIME_STAMP_CAPTION).c_str()), job_(job), next_(IDS_ADJUST_TIME_STAMP)
{
    LoadTemplate(BatchModule(), IDD_TIME_STAMP_DESTINATION);
    SetHeader(BatchString(IDS_TS_DESTINATION_TITLE).c_str(), BatchString(IDS_TS_DESTINATION_SUBTITLE).c_str());
    auto* sync = qobject_cast<QComboBox*>(GetDlgItem(this, 4298));
    for (UINT id = IDS_SYNC_FIRST; id < IDS_SYNC_FIRST + 5; ++id)
        sync->addItem(QString::fromStdString(BatchString(id)));
    auto* spin = new CSpinButtonCtrl;
    ReplaceDlgItem(this, 4272, spin);
    spin->SetRange(1, 2147483647);
    auto* hours = qobject_cast<QLineEdit*>(GetDlgItem(this, 4271));
    spin->SetBuddy(hours);
    spin->SetBuddyInt(true);
    // The pickers start at the present, whatever time was saved.
    const QDateTime now = QDateTime::currentDateTime();
    Picker(this, 4457)->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    Picker(this, 4477)->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (int id : {4457, 4477})
        Picker(this, id)->setDateTime(now);
    for (int id : kDestinationRadios)
        Commands().On(static_cast<UINT>(id), [this] { UpdateControls(); });
    ShowValues();
    UpdateControls();
    ControlHelp(this, kDestinationHelp, 0, Opener(job.HelpFile));
}

bool CTimeStampDestinationDialog::TakeValues()
{
    bool number = false;
    const long long hours = QString::fromStdString(GetDlgItemText(this, 4271)).toLongLong(&number);
    if (!number || hours < 0 || hours > 2147483647)
        return false;
    job_.Destination = CheckedIndex(this, kDestinationRadios, job_.Destination);
    job_.Direction = ButtonChecked(this, 4270) ? 1 : 0;
    job_.Hours = static_cast<int>(hours);
    job_.SyncTo = qobject_cast<QComboBox*>(GetDlgItem(this, 4298))->currentIndex();
    if (job_.Destination == TimeStampJob::kPickedTime || job_.Destination == TimeStampJob::kNewStart) {
        const QDate date = Picker(this, 4457)->date();
        const QTime time = Picker(this, 4477)->time();
        SYSTEMTIME picked{};
        picked.wYear = static_cast<WORD>(date.year());
        picked.wMonth = static_cast<WORD>(date.month());
        picked.wDay = static_cast<WORD>(date.day());
        picked.wHour = static_cast<WORD>(time.hour());
        picked.wMinute = static_cast<WORD>(time.minute());
        picked.wSecond = static_cast<WORD>(time.second());
        SystemTimeToFileTime(&picked, &job_.SavedFileTime);
    }
    return true;
}

void CTimeStampDestinationDialog::ShowValues()
{
    CheckIndex(this, kDestinationRadios, job_.Destination);
    CheckButton(this, 4269, job_.Direction == 0);
    CheckButton(this, 4270, job_.Direction != 0);
    SetDlgItemText(this, 4271, std::to_string(job_.Hours).c_str());
    qobject_cast<QComboBox*>(GetDlgItem(this, 4298))->setCurrentIndex(job_.SyncTo);
}

void CTimeStampDestinationDialog::UpdateControls()
{
    if (!TakeValues())
        return;
    const int kind = job_.Destination;
    for (int id : {4298, 4305})
        ShowItem(this, id, kind == TimeStampJob::kFromOtherStamp);
    for (int id : {4299, 4300, 4457, 4477})
        ShowItem(this, id, kind == TimeStampJob::kPickedTime || kind == TimeStampJob::kNewStart);
    ShowItem(this, 4301, kind == TimeStampJob::kNewStart);
    for (int id : {4269, 4270, 4304, 4271, 4272})
        ShowItem(this, id, kind == TimeStampJob::kShiftByHours);
}

BOOL CTimeStampDestinationDialog::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    next_.Change(Sheet());
    return TRUE;
}

BOOL CTimeStampDestinationDialog::OnKillActive()
{
    if (!TakeValues())
        return FALSE;
    next_.Restore(Sheet());
    return TRUE;
}

void CTimeStampDestinationDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

// ---- The progress page

CTimeStampProgressDialog::CTimeStampProgressDialog(TimeStampJob& job)
    : BatchProgressPage(BatchString(IDS_TIME_STAMP_CAPTION).c_str(), job, job.AutoClose), stamp_(job)
{
    LoadTemplate(BatchModule(), IDD_TIME_STAMP_PROGRESS);
    SetHeader(BatchString(IDS_TS_PROGRESS_TITLE).c_str(), BatchString(IDS_TS_PROGRESS_SUBTITLE).c_str());
}

void CTimeStampProgressDialog::PrepareRun()
{
    char text[256];
    std::snprintf(text, sizeof text, BatchString(IDS_TS_UPDATING).c_str(), stamp_.GetItemCount());
    SetDlgItemText(this, 4273, text);
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    bar->setRange(0, 2 * stamp_.GetItemCount());
    bar->setValue(0);
}

bool CTimeStampProgressDialog::TimeStampProgressStep(void* page)
{
    auto* self = static_cast<CTimeStampProgressDialog*>(page);
    auto* bar = static_cast<QProgressBar*>(GetDlgItem(self, 4241));
    bar->setValue(std::min(bar->maximum(), bar->value() + 1));
    return Step(page) != 0;
}

void CTimeStampProgressDialog::RunWork()
{
    stamp_.Execute(WindowHandle(this), &CTimeStampProgressDialog::TimeStampProgressStep, this);
}

// A No to the read-only question ends the wizard as finished, with nothing changed.
void CTimeStampProgressDialog::AfterWork()
{
    PropertySheet* sheet = Sheet();
    if (sheet && !IsCancelled() && stamp_.GetFailures().empty() && stamp_.ReadOnlyDeclined) {
        sheet->EndDialog(ID_WIZFINISH);
        return;
    }
    BatchProgressPage::AfterWork();
}

void CTimeStampProgressDialog::OnHelp()
{
    OpenTopic(stamp_.HelpFile, kHelpTopic);
}

// ---- The finish page

CTimeStampFinishDialog::CTimeStampFinishDialog(TimeStampJob& job)
    : BatchFinishPage(BatchString(IDS_TIME_STAMP_CAPTION).c_str(), job), stamp_(job)
{
    LoadTemplate(BatchModule(), IDD_TIME_STAMP_FINISH);
    SetHeader(BatchString(IDS_TS_FINISH_TITLE).c_str(), BatchString(IDS_TS_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CTimeStampFinishDialog::OnHelp()
{
    OpenTopic(stamp_.HelpFile, kHelpTopic);
}

// ---- The sheet

TimeStampWizard::TimeStampWizard(TimeStampJob& job)
    : sheet(std::make_unique<CWizardSheet>(BatchString(IDS_TIME_STAMP_CAPTION).c_str(), nullptr, 0,
                                           job.WatermarkBitmap, job.HeaderBitmap)),
      source(new CTimeStampSourceDialog(job)), destination(new CTimeStampDestinationDialog(job)),
      progress(new CTimeStampProgressDialog(job)), finish(new CTimeStampFinishDialog(job))
{
    sheet->AddPage(source);
    sheet->AddPage(destination);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
