// The restore wizard's pages and sheet.

#include "maintenance/restore/RestoreWizardPages.h"

#include "core/ProgramHelp.h"
#include "maintenance/backup/BackupWizard.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

using namespace backup;
using namespace restore;

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kRadio = dialogstyles::kTab | BS_AUTORADIOBUTTON;
constexpr DWORD kList = dialogstyles::kTab | CBS_DROPDOWNLIST;
constexpr int kHelpTopic = 4400;
constexpr UINT kStartRunMessage = WM_USER + 1;

const StringResource kPageStrings[] = {
    {6258, "不能讀取被選的備份檔。請選擇一個備份檔後繼續。"},
    {6267, "歡迎使用 Lumvex 還原精靈"},
    {6268, "自從上一次備份之後對資料庫所做的任何改變都將被此復原過程所覆寫。若您尚未備份這些變化，您可能希望在復原之前"
           "先備份之。"},
    {6269, "這個精靈會從備份中還原您的資料庫、縮圖和檔案。"},
    {6271, "Lumvex 還原精靈"},
    {6273, "還原選項"},
    {6275, "選擇要還原的備份。"},
    {6277, "還原進度"},
    {6279, "精靈正在完成還原作業。"},
    {11426, "Lumvex 還原精靈已成功的完成。"},
    {11465, "Lumvex 還原精靈已完成，但發生了一些錯誤。"},
    {11494, "備份檔 (*.bkup)"},
};

const DialogItemResource kWelcomeItems[] = {
    {"Static", "", 6339, 7, 7, 250, 24, kVisible},
    {"Static", "", 6341, 7, 40, 250, 60, kVisible},
};
const DialogItemResource kOptionItems[] = {
    {"Button", "從清單中選擇備份(&L)", IDC_FROM_LIST, 7, 7, 200, 10, kRadio | WS_GROUP},
    {"ComboBox", "", IDC_SET_NAMES, 20, 20, 130, 60, kList},
    {"ComboBox", "", IDC_SET_DATES, 155, 20, 130, 60, kList},
    {"Button", "瀏覽至備份的位置(&R)", IDC_BROWSE_MODE, 7, 38, 200, 10, kRadio},
    {"Button", "尋找備份檔(&F)...", IDC_FIND_INDEX, 20, 51, 80, 14, dialogstyles::kTab},
    {"Static", "名稱:", 11025, 20, 72, 60, 9, 0},
    {"Static", "", 6348, 85, 72, 200, 9, 0},
    {"Static", "日期:", 11026, 20, 83, 60, 9, 0},
    {"Static", "", 11027, 85, 83, 200, 9, 0},
    {"Static", "位置:", 11028, 20, 94, 60, 9, kVisible},
    {"Static", "", 11029, 85, 94, 200, 9, kVisible},
    {"Static", "縮圖:", 11031, 20, 105, 60, 9, 0},
    {"Static", "", 6349, 85, 105, 200, 9, 0},
    {"Static", "檔案類型:", 11030, 20, 116, 60, 9, 0},
    {"Static", "", 6350, 85, 116, 200, 9, 0},
    {"Static", "根資料夾:", 6352, 20, 127, 60, 9, 0},
    {"Static", "", 6354, 85, 127, 200, 9, 0},
};
const DialogItemResource kFinishItems[] = {
    {"Static", "", IDC_FINISH_TEXT, 7, 7, 250, 40, kVisible},
    {"Static", "在還原過程中發生錯誤\n 按一下此處檢視記錄檔。", IDC_ERROR_LINK, 7, 60, 250, 20, 0},
};

const DialogResource kWelcomeDialog{
    "", 0, 0, 317, 143, DS_SETFONT, "MS Shell Dlg", 8, kWelcomeItems, std::size(kWelcomeItems)};
const DialogResource kOptionDialog{
    "", 0, 0, 317, 143, DS_SETFONT, "MS Shell Dlg", 8, kOptionItems, std::size(kOptionItems)};
const DialogResource kFinishDialog{
    "", 0, 0, 317, 143, DS_SETFONT, "MS Shell Dlg", 8, kFinishItems, std::size(kFinishItems)};

HINSTANCE PageModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("LumvexRestore", kPageStrings);
        RegisterDialog(m, IDD_RESTORE_WELCOME, kWelcomeDialog);
        RegisterDialog(m, IDD_RESTORE_OPTIONS, kOptionDialog);
        RegisterDialog(m, IDD_RESTORE_FINISH, kFinishDialog);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kPageTemplatesListed = ListDialogTemplates([] { PageModule(); });

std::string Text(UINT id)
{
    const char* text = FindResourceString(PageModule(), id);
    return text ? text : RestoreText(id);
}

void ShowItem(QWidget* page, int id, bool shown)
{
    if (QWidget* control = GetDlgItem(page, id))
        control->setVisible(shown);
}

QComboBox* Combo(QWidget* page, int id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(page, id));
}

void SetTitle(QWidget* page, int id, const std::string& text)
{
    SetDlgItemText(page, id, text.c_str());
    if (QWidget* control = GetDlgItem(page, id))
        control->setFont(CreateTitleFont());
}

// The progress page runs the restore once it shows, then leaves by itself.
class CRestoreRunPage : public CRestoreProgressPage {
public:
    explicit CRestoreRunPage(CRestoreWizard* wizard) : wizard_(wizard) {}
    BOOL OnSetActive() override
    {
        if (Sheet())
            Sheet()->SetWizardButtons(0);
        PostMessage(WindowHandle(this), kStartRunMessage, 0, 0);
        return TRUE;
    }
    LRESULT OnMessage(Message& message) override
    {
        if (message.message != kStartRunMessage)
            return 0;
        const bool restored = wizard_->RunRestore(this);
        if (Sheet())
            Sheet()->PressButton(restored ? PSBTN_NEXT : PSBTN_CANCEL);
        return 1;
    }
    void OnHelp() override { OpenProgramHelp(kHelpTopic); }

private:
    CRestoreWizard* wizard_;
};

} // namespace

// ---- Welcome

void restore::OpenRestoreHelp()
{
    OpenProgramHelp(kHelpTopic);
}

CRestoreWelcomePage::CRestoreWelcomePage(CRestoreWizard*) : PropertyPage("")
{
    LoadTemplate(PageModule(), IDD_RESTORE_WELCOME);
    ControlHelp(this, {}, kHelpTopic);
    SetExterior(true);
    SetTitle(this, 6339, Text(6267));
    SetDlgItemText(this, 6341, Text(6269).c_str());
}

BOOL CRestoreWelcomePage::OnSetActive()
{
    if (Sheet())
        Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

// ---- Options

CRestoreOptionPage::CRestoreOptionPage(CRestoreWizard* wizard) : PropertyPage(""), wizard_(wizard)
{
    LoadTemplate(PageModule(), IDD_RESTORE_OPTIONS);
    SetHeader(Text(6273).c_str(), Text(6275).c_str());
    // F1 on a control opens its own topic; on any other, the wizard's.
    ControlHelp(this, {{6366, 4411}, {6345, 4412}, {6360, 4413}, {6365, 4414}}, kHelpTopic);
    int preselected = -1;
    const auto names = wizard_->BackupNames(&preselected);
    if (QComboBox* combo = Combo(this, IDC_SET_NAMES)) {
        for (const auto& [name, rootId] : names)
            combo->addItem(QString::fromStdString(name), QVariant::fromValue<qlonglong>(rootId));
        combo->setCurrentIndex(preselected);
    }
    if (names.empty()) {
        EnableDlgItem(this, IDC_FROM_LIST, false);
        CheckDlgButton(this, IDC_BROWSE_MODE, BST_CHECKED);
        BrowseMode();
    } else {
        CheckDlgButton(this, IDC_FROM_LIST, BST_CHECKED);
        FillDates();
        ListMode();
    }
}

void CRestoreOptionPage::SetValid(bool valid)
{
    valid_ = valid;
    if (Sheet() && Sheet()->Page(Sheet()->ActiveIndex()) == this)
        Sheet()->SetWizardButtons(valid ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

BOOL CRestoreOptionPage::OnSetActive()
{
    SetValid(valid_);
    return TRUE;
}

void CRestoreOptionPage::FillDates()
{
    QComboBox* names = Combo(this, IDC_SET_NAMES);
    QComboBox* dates = Combo(this, IDC_SET_DATES);
    if (!names || !dates || names->currentIndex() < 0)
        return;
    dates->clear();
    for (const CDBBackupUnitRec* unit : wizard_->BackupDates(names->currentData().toLongLong())) {
        std::string date;
        FormatBackupDate(unit->date.ToFileTime(), &date);
        dates->addItem(QString::fromStdString(date), QVariant::fromValue<qlonglong>(unit->unitId));
    }
    dates->setCurrentIndex(dates->count() ? 0 : -1);
    DateChosen();
}

void CRestoreOptionPage::DateChosen()
{
    QComboBox* dates = Combo(this, IDC_SET_DATES);
    if (!dates || dates->currentIndex() < 0)
        return;
    wizard_->SelectUnit(dates->currentData().toLongLong());
    ShowDetails(false);
    SetValid(wizard_->ChosenUnit() != nullptr);
}

void CRestoreOptionPage::ListMode()
{
    EnableDlgItem(this, IDC_FIND_INDEX, false);
    EnableDlgItem(this, IDC_SET_NAMES, true);
    EnableDlgItem(this, IDC_SET_DATES, true);
    DateChosen();
}

void CRestoreOptionPage::BrowseMode()
{
    EnableDlgItem(this, IDC_FIND_INDEX, true);
    EnableDlgItem(this, IDC_SET_NAMES, false);
    EnableDlgItem(this, IDC_SET_DATES, false);
    if (!rememberedPath_.empty() && wizard_->ReadChosenIndex(rememberedPath_)) {
        ShowDetails(true);
        SetValid(true);
        return;
    }
    rememberedPath_.clear();
    ClearDetails();
}

void CRestoreOptionPage::FindIndex()
{
    std::string path;
    if (chooseIndex_) {
        path = chooseIndex_();
    } else {
        QFileDialog dialog(this, QString(), QString::fromUtf8(kIndexFileName),
                           QString::fromStdString(Text(11494)) + QStringLiteral(" (*.bkup)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front().toStdString();
    }
    if (!path.empty() && wizard_->ReadChosenIndex(path)) {
        rememberedPath_ = path;
        ShowDetails(true);
        SetValid(true);
        return;
    }
    if (!rememberedPath_.empty() && wizard_->ReadChosenIndex(rememberedPath_)) {
        ShowDetails(true);
        SetValid(true);
        return;
    }
    rememberedPath_.clear();
    Ask(IDS_INDEX_UNREADABLE, MB_OK);
    SetDlgItemText(this, 11029, "");
    ClearDetails();
}

void CRestoreOptionPage::ShowDetails(bool nameAndDate)
{
    const CDBBackupUnitRec* unit = wizard_->ChosenUnit();
    if (!unit)
        return;
    const SetDetails details = DescribeUnit(*unit);
    for (int id : {11025, 6348, 11026, 11027})
        ShowItem(this, id, nameAndDate);
    SetDlgItemText(this, 6348, details.name.c_str());
    SetDlgItemText(this, 11027, details.date.c_str());
    SetDlgItemText(this, 11029, unit->location.c_str());
    SetDlgItemText(this, 6349, details.thumbnails.c_str());
    SetDlgItemText(this, 6350, details.fileKinds.c_str());
    SetDlgItemText(this, 6354, details.source.c_str());
    for (int id : {11028, 11029, 11031, 6349, 11030, 6350})
        ShowItem(this, id, true);
    for (int id : {6352, 6354})
        ShowItem(this, id, details.sourceShown);
}

void CRestoreOptionPage::ClearDetails()
{
    for (int id : {11028, 11029, 11025, 6348, 11026, 11027, 11031, 6349, 11030, 6350, 6352, 6354})
        ShowItem(this, id, false);
    SetValid(false);
}

int CRestoreOptionPage::Ask(UINT id, UINT type)
{
    return ask_ ? ask_(id, type) : MessageBox(WindowHandle(this), Text(id).c_str(), "Lumvex", type);
}

bool CRestoreOptionPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_FROM_LIST:
        ListMode();
        return true;
    case IDC_BROWSE_MODE:
        BrowseMode();
        return true;
    case IDC_FIND_INDEX:
        FindIndex();
        return true;
    default:
        return PropertyPage::OnCommand(id);
    }
}

void CRestoreOptionPage::OnControlNotify(int id, WORD code)
{
    if (code != CBN_SELCHANGE)
        return;
    if (id == IDC_SET_NAMES)
        FillDates();
    else if (id == IDC_SET_DATES)
        DateChosen();
}

LRESULT CRestoreOptionPage::OnWizardNext()
{
    if (const UINT refusal = wizard_->CheckSelectedUnit()) {
        Ask(refusal, MB_OK | MB_ICONERROR);
        return -1;
    }
    return Ask(IDS_RESTORE_WARNING, MB_YESNO | MB_ICONWARNING) == IDYES ? 0 : -1;
}

// ---- Finish

CRestoreFinishPage::CRestoreFinishPage(CRestoreWizard* wizard) : PropertyPage(""), wizard_(wizard)
{
    LoadTemplate(PageModule(), IDD_RESTORE_FINISH);
    ControlHelp(this, {}, kHelpTopic);
    SetExterior(true);
    if (auto* link = qobject_cast<QLabel*>(GetDlgItem(this, IDC_ERROR_LINK))) {
        link->setText(QStringLiteral("<a href=\"log\">%1</a>")
                          .arg(link->text().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        QObject::connect(link, &QLabel::linkActivated, this, [this] { OnCommand(IDC_ERROR_LINK); });
    }
}

BOOL CRestoreFinishPage::OnSetActive()
{
    if (Sheet())
        Sheet()->SetWizardButtons(PSWIZB_FINISH);
    DisableSheetCancel(this);
    const bool errors = wizard_->HasErrors();
    SetTitle(this, IDC_FINISH_TEXT, Text(errors ? 11465 : 11426));
    ShowItem(this, IDC_ERROR_LINK, errors);
    return TRUE;
}

bool CRestoreFinishPage::OnCommand(UINT id)
{
    if (id == IDC_ERROR_LINK) {
        const std::string& log = wizard_->ErrorLogPath();
        if (!log.empty()) {
            if (open_)
                open_(log);
            else
                shell::ShellOpen(log);
        }
        return true;
    }
    return PropertyPage::OnCommand(id);
}

// ---- Sheet

void restore::BuildRestoreSheet(PropertySheet& sheet, CRestoreWizard* wizard)
{
    sheet.setWindowTitle(QString::fromStdString(Text(6271)));
    sheet.AddPage(new CRestoreWelcomePage(wizard));
    sheet.AddPage(new CRestoreOptionPage(wizard));
    auto* progress = new CRestoreRunPage(wizard);
    progress->SetHeader(Text(6277).c_str(), Text(6279).c_str());
    sheet.AddPage(progress);
    sheet.AddPage(new CRestoreFinishPage(wizard));
    sheet.SetWizardMode();
    sheet.SetWizard97(QImage(), QImage());
    sheet.ShowHelpButton();
}

int CRestoreWizard::Run(const std::string& cataloguePath)
{
    if (cataloguePath.empty())
        return 0;
    cataloguePath_ = cataloguePath;
    LoadBackupList();
    PropertySheet sheet(Text(6271).c_str());
    BuildRestoreSheet(sheet, this);
    sheet.DoModal();
    return restored_ ? 1 : 0;
}
