#include "dialogs/CaptionFilterDialogs.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ProgramHelp.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

#include <iterator>

namespace {

const DialogItemResource kCaptionItems[] = {
    {"Static", "", 3417, 7, 7, 226, 10, dialogstyles::kVisible},
    {"Edit", "", 3315, 7, 20, 226, 60, dialogstyles::kTab | WS_BORDER | ES_MULTILINE},
    {"Button", "套用至所有選取的檔案(&A)", 3440, 7, 86, 226, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 128, 102, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 183, 102, 50, 14, dialogstyles::kTab},
};
const DialogResource kCaption = {
    "設定標題", 0, 0, 240, 123, DS_SETFONT, "MS Shell Dlg", 8, kCaptionItems, std::size(kCaptionItems)};

const DialogItemResource kFilterItems[] = {
    {"Button", "顯示所有檔案(&A)", 3120, 7, 7, 200, 10, dialogstyles::kTab | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "只顯示下列檔案(&O):", 3121, 7, 20, 200, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON},
    {"Button", "圖像(&P)", 3095, 19, 33, 180, 10, dialogstyles::kTab | WS_GROUP | BS_AUTOCHECKBOX},
    {"Button", "媒體檔案(&M)", 3122, 19, 46, 180, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "封存檔(&R)", 3124, 19, 59, 180, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "資料夾(&F)", 3123, 19, 72, 180, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "顯示隱藏的檔案與資料夾(&H)", 3125, 7, 90, 200, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 102, 108, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 157, 108, 50, 14, dialogstyles::kTab},
};
const DialogResource kFilters = {
    "篩選", 0, 0, 214, 129, DS_SETFONT, "MS Shell Dlg", 8, kFilterItems, std::size(kFilterItems)};

const ControlHelpTopic kCaptionHelp[] = {{3315, 61}, {3440, 62}};
const ControlHelpTopic kFilterHelp[] = {{3120, 651}, {3121, 652}, {3095, 653}, {3122, 654},
                                        {3123, 655}, {3124, 656}, {3125, 657}};

// Options 39 to 43 with their boxes, then 38 (the show-all radio).
struct FilterValue {
    int control;
    int CFileListOptions::*member;
};
const FilterValue kFilterValues[] = {
    {3095, &CFileListOptions::showImageFiles},   {3122, &CFileListOptions::showMediaFiles},
    {3124, &CFileListOptions::showArchiveFiles}, {3123, &CFileListOptions::showFolders},
    {3125, &CFileListOptions::showHiddenFiles},  {3120, &CFileListOptions::showAllFiles},
};
constexpr int kKindBoxes[] = {3095, 3122, 3124, 3123};

} // namespace

HINSTANCE DialogsModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", nullptr, 0);
        RegisterDialog(instance, IDD_SET_CAPTION, kCaption);
        RegisterDialog(instance, IDD_FILTERS, kFilters);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kCaptionFilterTemplatesListed = ListDialogTemplates([] { DialogsModule(); });

CSetCaptionDlg::CSetCaptionDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(DialogsModule(), IDD_SET_CAPTION);
    ControlHelp(this, kCaptionHelp);
}

BOOL CSetCaptionDlg::OnInitDialog()
{
    SetDlgItemText(this, 3315, caption_.c_str());
    SetDlgItemText(this, 3417, title_.c_str());
    CheckDlgButton(this, 3440, BST_UNCHECKED);
    if (QWidget* box = Item(3440))
        box->setVisible(several_ != 0);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Item(3315))) {
        edit->selectAll();
        edit->ensureCursorVisible();
        edit->setFocus();
    }
    return FALSE;
}

void CSetCaptionDlg::OnOK()
{
    caption_ = GetDlgItemText(this, 3315);
    applyToAll_ = several_ && IsDlgButtonChecked(this, 3440) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

CFiltersDlg::CFiltersDlg(QWidget* parent, COptions* options) : DialogBase(parent), options_(options)
{
    LoadTemplate(DialogsModule(), IDD_FILTERS);
    ControlHelp(this, kFilterHelp);
    for (int radio : {3120, 3121})
        Commands().On(radio, [this] { EnableKinds(); });
}

BOOL CFiltersDlg::OnInitDialog()
{
    {
        LockedSharedPtr<CFileListOptions> area = options_->GetFileListOptions();
        LockHolder<CFileListOptions> list(area);
        for (std::size_t i = 0; i < std::size(kFilterValues); ++i)
            opened_[i] = list.Get()->*kFilterValues[i].member ? 1 : 0;
    }
    for (std::size_t i = 0; i < std::size(kFilterValues); ++i)
        CheckDlgButton(this, kFilterValues[i].control, opened_[i] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, 3121, opened_[5] ? BST_UNCHECKED : BST_CHECKED);
    EnableKinds();
    return TRUE;
}

void CFiltersDlg::EnableKinds()
{
    const bool all = IsDlgButtonChecked(this, 3120) == BST_CHECKED;
    for (int box : kKindBoxes)
        EnableDlgItem(this, box, !all);
}

void CFiltersDlg::OnOK()
{
    bool changed = false;
    LockedSharedPtr<CFileListOptions> area = options_->GetFileListOptions();
    LockHolder<CFileListOptions> list(area);
    for (std::size_t i = 0; i < std::size(kFilterValues); ++i) {
        const int now = IsDlgButtonChecked(this, kFilterValues[i].control) == BST_CHECKED ? 1 : 0;
        if (now != opened_[i]) {
            list.Get()->*kFilterValues[i].member = now;
            changed = true;
        }
    }
    EndDialog(changed ? IDOK : IDCANCEL);
}
