#include "batch/ResizePages.h"

#include "batch/BatchResources.h"
#include "batch/OutputOptions.h"
#include "batch/ResizeJob.h"
#include "controls/MaskedEdit.h"
#include "controls/SmallControls.h"
#include "controls/SpinButton.h"
#include "core/RegKey.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Help.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

constexpr int kHelpTopic = 3500;

const ControlHelpTopic kSettingsHelp[] = {
    {4472, 3501}, {4470, 3502}, {4473, 3503}, {4306, 3511}, {4481, 3512}, {4451, 3521}, {4452, 3522}, {4480, 3523},
    {4467, 3524}, {4469, 3525}, {4468, 3531}, {4453, 3532}, {4456, 3533}, {4471, 3534}, {4476, 3535}, {4477, 3536},
};

constexpr int kOperationRadios[] = {4472, 4470, 4473};
constexpr int kPercentGroup[] = {4320, 4306, 4307, 4308, 4309, 4481};
constexpr int kPixelGroup[] = {4310, 4311, 4451, 4452, 4454, 4455, 4312, 4480, 4467, 4313, 4469};
constexpr int kPrintGroup[] = {4319, 4468, 4314, 4315, 4453, 4456, 4474, 4475, 4316, 4317, 4471, 4476, 4318, 4477};

struct ListFill {
    int control;
    UINT firstString;
    UINT lastString;
    int ResizeJob::*member;
};
const ListFill kLists[] = {
    {4481, IDS_FIT_WIDTH, IDS_FIT_BOTH, &ResizeJob::PercentApplyTo},
    {4480, IDS_ENLARGE_ONLY, IDS_ENLARGE_OR_REDUCE, &ResizeJob::EnlargeReduce},
    {4469, IDS_FIT_WIDTH, IDS_FIT_LARGEST, &ResizeJob::FitMode},
    {4468, IDS_UNIT_INCH, IDS_UNIT_MM, &ResizeJob::Unit},
    {4471, IDS_DPI_72, IDS_DPI_600, &ResizeJob::Resolution},
    {4477, IDS_FIT_WIDTH, IDS_FIT_LARGEST, &ResizeJob::FitModeForPrint},
};

struct IntegerEdit {
    int control;
    int spin;
    int digits;
    int lowest;
    int highest;
    int ResizeJob::*member;
};
const IntegerEdit kIntegerEdits[] = {
    {4306, 4307, 4, 1, 5000, &ResizeJob::Percent},
    {4451, 4454, 5, 1, 20000, &ResizeJob::PixelWidth},
    {4452, 4455, 5, 1, 20000, &ResizeJob::PixelHeight},
};

struct DecimalEdit {
    int control;
    int spin;
    double ResizeJob::*member;
};
const DecimalEdit kDecimalEdits[] = {
    {4453, 4474, &ResizeJob::PrintWidth},
    {4456, 4475, &ResizeJob::PrintHeight},
};

// Inches, centimetres, millimetres: the factor from the first unit to the second.
double UnitChangeFactor(int from, int to)
{
    static constexpr double kFactors[3][3] = {{1.0, 2.54, 25.4}, {0.3937008, 1.0, 10.0}, {0.03937008, 0.1, 1.0}};
    if (from < 0 || from > 2 || to < 0 || to > 2)
        return 1.0;
    return kFactors[from][to];
}

double RoundToHundredths(double value)
{
    return std::trunc(value * 100 + 0.5) * 0.01;
}

QComboBox* Combo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

void OpenTopic(const std::string& helpFile, int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile), topic);
}

std::string FormatCount(UINT id, int first, int second)
{
    char text[256];
    std::snprintf(text, sizeof(text), BatchString(id).c_str(), first, second);
    return text;
}

} // namespace

// ---- The settings page ----

CBatchResizeDialog::CBatchResizeDialog(ResizeJob& job)
    : PropertyPage(BatchString(IDS_RESIZE_TITLE).c_str()), job_(job), previousUnit_(job.Unit)
{
    LoadTemplate(BatchModule(), IDD_RESIZE_SETTINGS);
    SetHeader(BatchString(IDS_RESIZE_TITLE).c_str(), BatchString(IDS_RESIZE_SUBTITLE).c_str());
    for (const IntegerEdit& e : kIntegerEdits) {
        auto* edit = new CAMSIntegerEdit(e.digits);
        edit->SubclassDlgItem(e.control, this);
        edit->SetRange(e.lowest, e.highest);
        edit->AllowNegative(false);
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, e.spin, spin);
        spin->SetRange(e.lowest, e.highest);
        spin->SetBuddy(edit);
        spin->SetBuddyInt(true);
    }
    for (const DecimalEdit& e : kDecimalEdits) {
        (new CNumericEdit)->SubclassDlgItem(e.control, this);
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, e.spin, spin);
        spin->SetRange(1, 20000);
    }
    for (const ListFill& list : kLists)
        for (UINT id = list.firstString; id <= list.lastString; ++id)
            Combo(this, list.control)->addItem(QString::fromStdString(BatchString(id)));
    Commands().On(4287, [this] { RunOptions(); });
    for (int id : {4472, 4470, 4473, 4467, 4476})
        Commands().On(static_cast<UINT>(id), [this] { UpdateControls(); });
    ControlHelp(this, kSettingsHelp, 0, [&job](int topic) {
        return shell::OpenHelpPage(HelpFolderOf(job.HelpFile), topic);
    });
}

BOOL CBatchResizeDialog::OnSetActive()
{
    if (!initialised_) {
        initialised_ = true;
        Initialise();
    }
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

void CBatchResizeDialog::Initialise()
{
    PropertySheet* sheet = Sheet();
    sheet->Button(ID_WIZBACK)->hide();
    QPushButton* next = sheet->Button(ID_WIZNEXT);
    next->setText(QString::fromStdString(BatchString(IDS_START_RESIZE)));
    next->setMinimumWidth(QFontMetrics(next->font()).horizontalAdvance(next->text()) + 24);
    PlaceMoreInfoLink();
    ShowValues();
    UpdateControls();
}

// Only the maker's own edition shows the link to the enhanced resizing.
void CBatchResizeDialog::PlaceMoreInfoLink()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qor Systems\\Lumvex\\70") != ERROR_SUCCESS)
        return;
    std::unique_ptr<char[]> company(key.ReadString("CompanyID"));
    if (!company || strcasecmp(company.get(), "1") != 0)
        return;
    auto* sheet = static_cast<CResizePropertySheet*>(Sheet());
    const QRect next = sheet->Button(ID_WIZNEXT)->geometry();
    sheet->CreateMoreInfoLink(QRect(10, next.top() + 4, std::max(0, next.left() - 20), next.height() - 4));
}

void CBatchResizeDialog::TakeValues()
{
    for (int i = 0; i < 3; ++i)
        if (ButtonChecked(this, kOperationRadios[i]))
            job_.Operation = i;
    job_.KeepAspect = ButtonChecked(this, 4467) ? 1 : 0;
    job_.KeepAspectForPrint = ButtonChecked(this, 4476) ? 1 : 0;
    for (const ListFill& list : kLists)
        job_.*list.member = Combo(this, list.control)->currentIndex();
    for (const IntegerEdit& e : kIntegerEdits) {
        const std::string text = GetDlgItemText(this, e.control);
        job_.*e.member = text.empty() ? 0 : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    }
    for (const DecimalEdit& e : kDecimalEdits) {
        auto* edit = static_cast<CNumericEdit*>(GetDlgItem(this, e.control));
        job_.*e.member = edit->text().isEmpty() ? 0.0 : edit->GetValue();
    }
}

void CBatchResizeDialog::ShowValues()
{
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(this, kOperationRadios[i], job_.Operation == i ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, 4467, job_.KeepAspect ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, 4476, job_.KeepAspectForPrint ? BST_CHECKED : BST_UNCHECKED);
    for (const ListFill& list : kLists)
        Combo(this, list.control)->setCurrentIndex(job_.*list.member);
    for (const IntegerEdit& e : kIntegerEdits)
        SetDlgItemText(this, e.control, std::to_string(job_.*e.member).c_str());
    for (const DecimalEdit& e : kDecimalEdits)
        static_cast<CNumericEdit*>(GetDlgItem(this, e.control))->SetValue(job_.*e.member);
}

void CBatchResizeDialog::UpdateControls()
{
    TakeValues();
    const auto show = [this](const auto& group, bool on) {
        for (int id : group)
            if (QWidget* control = GetDlgItem(this, id))
                control->setVisible(on);
    };
    show(kPercentGroup, job_.Operation == ResizeJob::kPercentage);
    show(kPixelGroup, job_.Operation == ResizeJob::kPixelSize);
    show(kPrintGroup, job_.Operation == ResizeJob::kPrintSize);
    for (int id : {4451, 4452, 4453, 4456, 4454, 4455, 4474, 4475})
        EnableDlgItem(this, id, true);
    EnableDlgItem(this, 4469, job_.KeepAspect != 0);
    if (job_.KeepAspect && job_.FitMode == ResizeJob::kFitWidth) {
        EnableDlgItem(this, 4452, false);
        EnableDlgItem(this, 4455, false);
    } else if (job_.KeepAspect && job_.FitMode == ResizeJob::kFitHeight) {
        EnableDlgItem(this, 4451, false);
        EnableDlgItem(this, 4454, false);
    }
    EnableDlgItem(this, 4477, job_.KeepAspectForPrint != 0);
    if (job_.KeepAspectForPrint && job_.FitModeForPrint == ResizeJob::kFitWidth) {
        EnableDlgItem(this, 4456, false);
        EnableDlgItem(this, 4475, false);
    } else if (job_.KeepAspectForPrint && job_.FitModeForPrint == ResizeJob::kFitHeight) {
        EnableDlgItem(this, 4453, false);
        EnableDlgItem(this, 4474, false);
    }
}

void CBatchResizeDialog::OnUnitChange()
{
    TakeValues();
    if (job_.Unit == previousUnit_)
        return;
    const double factor = UnitChangeFactor(previousUnit_, job_.Unit);
    job_.PrintWidth = RoundToHundredths(job_.PrintWidth * factor);
    job_.PrintHeight = RoundToHundredths(job_.PrintHeight * factor);
    previousUnit_ = job_.Unit;
    ShowValues();
}

void CBatchResizeDialog::SpinPrintSize(int editId, int delta)
{
    auto* edit = static_cast<CNumericEdit*>(GetDlgItem(this, editId));
    double value = edit->GetValue();
    if (delta < 0 && value != 0)
        value -= 0.01;
    else if (delta > 0)
        value += 0.01;
    edit->SetValue(value);
}

bool CBatchResizeDialog::Validate()
{
    TakeValues();
    UINT refusal = 0;
    if (job_.Operation == ResizeJob::kPercentage && (job_.Percent < 1 || job_.Percent > 5000))
        refusal = IDS_PERCENT_RANGE;
    else if (job_.Operation == ResizeJob::kPixelSize &&
             (job_.PixelWidth < 1 || job_.PixelWidth > 20000 || job_.PixelHeight < 1 || job_.PixelHeight > 20000))
        refusal = IDS_PIXEL_RANGE;
    else if (job_.Operation == ResizeJob::kPrintSize &&
             !(job_.PrintWidth >= 1.0 && job_.PrintWidth <= 20000.0 && job_.PrintHeight >= 1.0 &&
               job_.PrintHeight <= 20000.0))
        refusal = IDS_PIXEL_RANGE;
    if (refusal == 0)
        return true;
    MessageBox(WindowHandle(this), BatchString(refusal).c_str(), BatchString(IDS_ERROR_CAPTION).c_str(), MB_OK);
    return false;
}

LRESULT CBatchResizeDialog::OnWizardNext()
{
    return Validate() ? 0 : -1;
}

void CBatchResizeDialog::OnHelp()
{
    OpenTopic(job_.HelpFile, kHelpTopic);
}

void CBatchResizeDialog::OnControlNotify(int id, WORD code)
{
    if (code != CBN_SELCHANGE)
        return;
    if (id == 4468)
        OnUnitChange();
    else if (id == 4469 || id == 4477)
        UpdateControls();
}

LRESULT CBatchResizeDialog::OnMessage(Message& message)
{
    if (message.message != WM_NOTIFY)
        return 0;
    const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
    if (!notice || notice->hdr.code != UDN_DELTAPOS)
        return 0;
    if (notice->hdr.idFrom == 4474)
        SpinPrintSize(4453, notice->iDelta);
    else if (notice->hdr.idFrom == 4475)
        SpinPrintSize(4456, notice->iDelta);
    else
        return 0;
    return 1;  // the spin's own position stays
}

void CBatchResizeDialog::RunOptions()
{
    TakeValues();
    CBatchResizeOptionsDialog dialog(job_, job_, job_.SettingsKey, this);
    dialog.DoModal();
}

// ---- The progress page ----

CBatchResizeProgressDialog::CBatchResizeProgressDialog(ResizeJob& job)
    : BatchProgressPage(BatchString(IDS_RESIZE_PROGRESS_TITLE).c_str(), job, job.AutoClose), resize_(job)
{
    LoadTemplate(BatchModule(), IDD_RESIZE_PROGRESS);
    SetHeader(BatchString(IDS_RESIZE_PROGRESS_TITLE).c_str(), BatchString(IDS_RESIZE_PROGRESS_SUBTITLE).c_str());
    static_cast<QProgressBar*>(GetDlgItem(this, 4243))->setRange(0, 1);
}

void CBatchResizeProgressDialog::PrepareRun()
{
    Sheet()->Button(ID_WIZFINISH)->setText(QString::fromStdString(BatchString(IDS_START_RESIZE)));
    static_cast<QProgressBar*>(GetDlgItem(this, 4241))->setRange(0, resize_.GetItemCount());
}

void CBatchResizeProgressDialog::RunWork()
{
    if (resize_.FileOutput == BatchOutputOptions::kIntoFolder)
        resize_.OutputFolder = MakeOutputFolderAbsolute(resize_.OutputFolder);
    auto* picture = static_cast<QProgressBar*>(GetDlgItem(this, 4243));
    auto* whole = static_cast<QProgressBar*>(GetDlgItem(this, 4241));
    const int count = resize_.GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (!Step(this))
            return;
        std::string path;
        if (DirEntryRefCountPtr entry = resize_.GetItem(i))
            entry->GetDisplayName(path, 0);
        SetDlgItemText(this, 4242, path.c_str());
        SetDlgItemText(this, 4318, FormatCount(IDS_PROCESSING_PICTURE, i + 1, count).c_str());
        resize_.ProcessFile(i, picture, this);
        whole->setValue(i + 1);
    }
}

void CBatchResizeProgressDialog::OnHelp()
{
    OpenTopic(resize_.HelpFile, kHelpTopic);
}

// ---- The finish page ----

CBatchResizeFinishDialog::CBatchResizeFinishDialog(ResizeJob& job)
    : BatchFinishPage(BatchString(IDS_FINISH_TITLE).c_str(), job), resize_(job)
{
    LoadTemplate(BatchModule(), IDD_RESIZE_FINISH);
    SetHeader(BatchString(IDS_FINISH_TITLE).c_str(), BatchString(IDS_RESIZE_FINISH_SUBTITLE).c_str());
    SetExterior(true);
}

void CBatchResizeFinishDialog::OnHelp()
{
    OpenTopic(resize_.HelpFile, kHelpTopic);
}

// ---- The wizard ----

ResizeWizard::ResizeWizard(ResizeJob& job)
    : sheet(std::make_unique<CResizePropertySheet>(BatchString(IDS_RESIZE_CAPTION).c_str(), nullptr, 0,
                                                   LoadBatchBitmap(IDB_BATCH_WATERMARK),
                                                   LoadBatchBitmap(IDB_BATCH_HEADER))),
      settings(new CBatchResizeDialog(job)),
      progress(new CBatchResizeProgressDialog(job)),
      finish(new CBatchResizeFinishDialog(job))
{
    sheet->AddPage(settings);
    sheet->AddPage(progress);
    sheet->AddPage(finish);
}
