#include "viewer/SyncFolderDlg.h"

#include "core/FolderPrompts.h"
#include "core/Options.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "viewer/ZoomToDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>
#include <iterator>

namespace {

constexpr int kHistoryBytes = 1024;
constexpr int kSyncFolderHelpTopic = 11400;

const DialogItemResource kSyncFolderItems[] = {
    {"Button", "資料夾(&F)", -1, 7, 7, 236, 34, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"ComboBox", "", IDC_SYNC_FOLDER, 14, 20, 160, 80, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
    {"Button", "瀏覽(&B)...", IDC_SYNC_BROWSE, 180, 19, 56, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", "新增圖像", -1, 7, 46, 236, 50, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "立即顯示新增的圖像(&S)", IDC_SYNC_SHOW_NEW, 14, 58, 220, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
    {"Button", "略過開啟檔案(&I)", IDC_SYNC_IGNORE_OPEN, 14, 70, 220, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Button", "按檔名排列(&N)", IDC_SYNC_SORT, 14, 82, 220, 10, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 83, 104, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 138, 104, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", "說明(&H)", IDHELP, 193, 104, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kSyncFolderDialog = {
    "和資料夾同步", 0, 0, 250, 125, DS_SETFONT, "MS Shell Dlg", 8, kSyncFolderItems, std::size(kSyncFolderItems)};

HINSTANCE SyncResources()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = ViewerResourceModule();
        RegisterDialog(instance, IDD_SYNC_FOLDER, kSyncFolderDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kSyncFolderTemplatesListed = ListDialogTemplates([] { SyncResources(); });

struct SwitchBox {
    int id;
    int SyncSwitches::*value;
};
constexpr SwitchBox kSwitchBoxes[] = {
    {IDC_SYNC_SHOW_NEW, &SyncSwitches::showNewImmediately},
    {IDC_SYNC_IGNORE_OPEN, &SyncSwitches::ignoreOpenFiles},
    {IDC_SYNC_SORT, &SyncSwitches::sortByName},
};

} // namespace

CSyncFolderDlg::CSyncFolderDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SyncResources(), IDD_SYNC_FOLDER);
}

BOOL CSyncFolderDlg::OnInitDialog()
{
    ConnectButtons();
    for (const SwitchBox& box : kSwitchBoxes)
        CheckDlgButton(this, box.id, switches.*box.value ? BST_CHECKED : BST_UNCHECKED);
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SYNC_FOLDER));
    if (!combo)
        return TRUE;
    LoadComboHistory(combo, kOptionsKeyPath, kSyncHistoryValue);
    if (!folder.empty())
        ShowPath(folder);
    else if (combo->count() > 0)
        combo->setCurrentIndex(0);
    return TRUE;
}

std::string CSyncFolderDlg::ChosenPath()
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SYNC_FOLDER));
    if (!combo)
        return "";
    if (combo->currentIndex() <= 0 || !combo->lineEdit())
        return combo->currentText().toStdString();
    return combo->itemText(combo->currentIndex()).toStdString();
}

void CSyncFolderDlg::ShowPath(const std::string& path)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_SYNC_FOLDER));
    if (!combo)
        return;
    const int index = combo->findText(QString::fromStdString(path), Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(QString::fromStdString(path));
}

bool CSyncFolderDlg::OnCommand(UINT id)
{
    if (id == IDC_SYNC_BROWSE) {
        char path[MAX_PATH] = {};
        std::strncpy(path, ChosenPath().c_str(), MAX_PATH - 1);
        if (BrowseForFolderPath(WindowHandle(this), path, kSyncBrowsePrompt, true))
            ShowPath(path);
        return true;
    }
    if (id == IDHELP) {
        OpenProgramHelp(kSyncFolderHelpTopic);
        return true;
    }
    return DialogBase::OnCommand(id);
}

void CSyncFolderDlg::OnOK()
{
    const std::string path = ChosenPath();
    if (path.empty() || !files::Exists(path)) {
        MessageBox(WindowHandle(this), kSyncBadPathText, kSyncBadPathCaption, MB_OK);
        if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_SYNC_FOLDER))) {
            combo->setFocus(Qt::OtherFocusReason);
            if (combo->lineEdit())
                combo->lineEdit()->selectAll();
        }
        return;
    }
    folder = path;
    for (const SwitchBox& box : kSwitchBoxes)
        switches.*box.value = IsDlgButtonChecked(this, box.id) == BST_CHECKED ? 1 : 0;
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_SYNC_FOLDER))) {
        SaveComboHistory(combo, TRUE, 0, kHistoryBytes, kOptionsKeyPath, kSyncHistoryValue);
    }
    EndDialog(IDOK);
}
