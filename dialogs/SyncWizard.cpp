#include "dialogs/SyncWizard.h"

#include "core/FolderPrompts.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "datamanager/DBFSAccess.h"
#include "dialogs/SyncTasks.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace {

constexpr std::size_t kPathLimit = SyncSetSettings::kPathSize - 1;

const StringResource kSyncWizardStrings[] = {
    {IDS_SYNC_DELETE_QUESTION, "您確實想要刪除 \"%s\" 同步化專案嗎?"},
    {IDS_SYNC_FINISH_TITLE, "同步化專案名稱"},
    {IDS_SYNC_FINISH_SUBTITLE, "為此同步化專案命名，並選擇要立即執行或是排程執行。"},
    {IDS_SCHEDULER_NOT_RUNNING, "視窗工作排程之服務目前不在執行中。若要對同步化作業執行排程，此服務必須處於執行中。您現在想要啟動它嗎？"},
    {IDS_SCHEDULER_START_FAILED_NT, "Lumvex 無法啟動工作排程服務。由於此服務不在執行中，同步化將不能執行排程作業。您可以透過控制台 | 系統管理工具 | 服務 來設定此服務。"},
    {IDS_SCHEDULER_START_FAILED_9X, "Lumvex 無法啟動工作排程服務。由於此服務不在執行中，同步化將不能執行排程作業。您可以透過 我的電腦 | 排定的工作 來設定此服務。"},
    {IDS_SCHEDULER_START_FAILED_ME, "Lumvex 無法啟動工作排程服務。由於此服務不在執行中，同步化將不能執行排程作業。您可以透過 控制台 | 排定的工作 來設定此服務。"},
    {IDS_SYNC_NAME_IN_USE, "此同步化專案的名稱已在使用中。"},
    {IDS_SYNC_NAME_NOT_USABLE, "同步化專案的名稱不可以句點開頭，且長度不可超過 200 個位元組。請選擇一個不同的名稱。"},
    {IDS_SYNC_FILE_NOT_WRITTEN, "無法寫入同步化專案的設定檔 \"%s\"。沒有這個檔案，同步化作業便不能執行此專案。"},
    {IDS_SYNC_WIZARD, "同步化"},
    {IDS_SYNC_OPTIONS_TITLE, "同步化選項"},
    {IDS_SYNC_OPTIONS_SUBTITLE, "選擇來源資料夾與目的資料夾，以及同步化的方式。"},
    {IDS_SYNC_SET_WIZARD_TITLE, "同步化精靈"},
    {IDS_SYNC_CHOOSE_DESTINATION, "選擇目的資料夾"},
    {IDS_SYNC_CHOOSE_SOURCE, "選擇來源資料夾"},
    {IDS_SYNC_DEFAULT_NAME, "同步化%d"},
    {IDS_SYNC_NAME_EXISTS, "使用此名稱的同步化專案已經存在，請選擇一個不同的名稱。"},
};

const DialogItemResource kWelcomeItems[] = {
    {"Static", "歡迎使用同步化精靈", IDC_SYNC_WELCOME_TITLE, 115, 8, 200, 24, dialogstyles::kVisible},
    {"Static", "此精靈會協助您建立同步化專案：將本機資料夾中的檔案複製到網路磁碟機、另一部電腦或外接磁碟上的資料夾。",
     -1, 115, 40, 200, 60, dialogstyles::kVisible},
    {"Static", "若要繼續，請按 [下一步]。", -1, 115, 170, 200, 10, dialogstyles::kVisible},
};

// The settings controls at the settings page's places; the dialog adds its buttons below.
#define LUMVEX_SYNC_SETTINGS_ITEMS                                                                                       \
    {"Static", "來源資料夾(&S):", -1, 7, 7, 200, 9, dialogstyles::kVisible},                                             \
        {"Edit", "", IDC_SYNC_SOURCE, 7, 18, 240, 13, dialogstyles::kTab | WS_BORDER},                                   \
        {"Button", "...", IDC_SYNC_BROWSE_SOURCE, 252, 17, 20, 14, dialogstyles::kTab},                                  \
        {"Static", "目的資料夾(&D):", -1, 7, 36, 200, 9, dialogstyles::kVisible},                                        \
        {"Edit", "", IDC_SYNC_DESTINATION, 7, 47, 240, 13, dialogstyles::kTab | WS_BORDER},                              \
        {"Button", "...", IDC_SYNC_BROWSE_DESTINATION, 252, 46, 20, 14, dialogstyles::kTab},                             \
        {"Button", "發生錯誤時停止(&E)", IDC_SYNC_STOP_ON_ERRORS, 7, 66, 130, 10, dialogstyles::kTab | BS_AUTOCHECKBOX}, \
        {"Button", "排程同步化完成時通知我(&O)",        IDC_SYNC_SHOW_COMPLETION, 142, 66, 130,                          \
         10,       dialogstyles::kTab | BS_AUTOCHECKBOX},                                                                \
        {"Button",                                                                                                       \
         "自動取代較舊的檔案(&A)",                                                                                       \
         IDC_SYNC_AUTO_REPLACE,                                                                                          \
         7,                                                                                                              \
         80,                                                                                                             \
         130,                                                                                                            \
         10,                                                                                                             \
         dialogstyles::kTab | BS_AUTOCHECKBOX},                                                                          \
        {"Button", "記錄詳細資料(&L)", IDC_SYNC_LOG_DETAILS, 142, 80, 90, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},     \
        {"Button", "記錄檔(&F)...", IDC_SYNC_LOG_FILE, 232, 78, 40, 14, dialogstyles::kTab},                             \
        {"Button", "目的檔案較新時", -1, 7, 96, 265, 48, dialogstyles::kVisible | BS_GROUPBOX},                          \
        {"Button",                                                                                                       \
         "詢問我(&K)",                                                                                                   \
         IDC_SYNC_CONFLICT_ASK,                                                                                          \
         14,                                                                                                             \
         108,                                                                                                            \
         250,                                                                                                            \
         10,                                                                                                             \
         dialogstyles::kTab | WS_GROUP | BS_AUTORADIOBUTTON},                                                            \
        {"Button",                                                                                                       \
         "一律取代(&R)",                                                                                                 \
         IDC_SYNC_CONFLICT_REPLACE,                                                                                      \
         14,                                                                                                             \
         119,                                                                                                            \
         250,                                                                                                            \
         10,                                                                                                             \
         dialogstyles::kTab | BS_AUTORADIOBUTTON},                                                                       \
    {                                                                                                                    \
        "Button", "略過此檔案(&I)", IDC_SYNC_CONFLICT_SKIP, 14, 130, 250, 10, dialogstyles::kTab | BS_AUTORADIOBUTTON    \
    }

const DialogItemResource kSettingsItems[] = {LUMVEX_SYNC_SETTINGS_ITEMS};
const DialogItemResource kSettingsDialogItems[] = {
    LUMVEX_SYNC_SETTINGS_ITEMS,
    {"Button", "確定", IDC_SYNC_SET_OK, 112, 152, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDC_SYNC_SET_CANCEL, 167, 152, 50, 14, dialogstyles::kTab},
    {"Button", "說明", IDC_SYNC_SET_HELP, 222, 152, 50, 14, dialogstyles::kTab},
};
#undef LUMVEX_SYNC_SETTINGS_ITEMS

const DialogItemResource kFinishItems[] = {
    {"Static", "同步化專案名稱(&M):", -1, 7, 7, 260, 9, dialogstyles::kVisible},
    {"Edit", "", IDC_SYNC_NAME, 7, 18, 265, 13, dialogstyles::kTab | WS_BORDER},
    {"Button", "立即執行同步化(&R)", IDC_SYNC_RUN_NOW, 7, 42, 265, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
    {"Button", "排程此同步化專案(&S)", IDC_SYNC_SCHEDULE, 7, 56, 265, 10, dialogstyles::kTab | BS_AUTOCHECKBOX},
};

const DialogItemResource kRenameItems[] = {
    {"Static", "新名稱(&N):", -1, 7, 7, 200, 9, dialogstyles::kVisible},
    {"Edit", "", IDC_SYNC_RENAME_NAME, 7, 18, 206, 13, dialogstyles::kTab | WS_BORDER},
    {"Button", "確定", IDOK, 108, 38, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 163, 38, 50, 14, dialogstyles::kTab},
};

const DialogItemResource kListItems[] = {
    {"SysListView32", "", IDC_SYNC_LIST, 7, 7, 200, 120, dialogstyles::kTab | WS_BORDER},
    {"Button", "編輯(&E)...", IDC_SYNC_EDIT, 214, 7, 60, 14, dialogstyles::kTab},
    {"Button", "重新命名(&R)...", IDC_SYNC_RENAME, 214, 25, 60, 14, dialogstyles::kTab},
    {"Button", "刪除(&D)", IDC_SYNC_DELETE, 214, 43, 60, 14, dialogstyles::kTab},
    {"Button", "排程(&S)...", IDC_SYNC_SCHEDULE_OR_RESET, 214, 61, 60, 14, dialogstyles::kTab},
    {"Button", "說明(&H)", IDC_SYNC_LIST_HELP, 214, 95, 60, 14, dialogstyles::kTab},
    {"Button", "關閉", IDCANCEL, 214, 113, 60, 14, dialogstyles::kTab},
};
const DialogItemResource kDeviceListItems[] = {
    {"SysListView32", "", IDC_SYNC_LIST, 7, 7, 200, 120, dialogstyles::kTab | WS_BORDER},
    {"Button", "編輯(&E)...", IDC_SYNC_EDIT, 214, 7, 60, 14, dialogstyles::kTab},
    {"Button", "重新命名(&R)...", IDC_SYNC_RENAME, 214, 25, 60, 14, dialogstyles::kTab},
    {"Button", "刪除(&D)", IDC_SYNC_DELETE, 214, 43, 60, 14, dialogstyles::kTab},
    {"Button", "重設(&T)", IDC_SYNC_SCHEDULE_OR_RESET, 214, 61, 60, 14, dialogstyles::kTab},
    {"Button", "說明(&H)", IDC_SYNC_LIST_HELP, 214, 95, 60, 14, dialogstyles::kTab},
    {"Button", "關閉", IDCANCEL, 214, 113, 60, 14, dialogstyles::kTab},
};

const DialogResource kWelcome = {"", 0, 0, 317, 193, DS_SETFONT, "MS Shell Dlg", 8, kWelcomeItems, std::size(kWelcomeItems)};
const DialogResource kSettingsPage = {"", 0, 0, 280, 150, DS_SETFONT, "MS Shell Dlg", 8, kSettingsItems, std::size(kSettingsItems)};
const DialogResource kSettingsDialog = {"同步化設定", 0, 0, 280, 173, DS_SETFONT, "MS Shell Dlg", 8,
                                        kSettingsDialogItems, std::size(kSettingsDialogItems)};
const DialogResource kFinish = {"", 0, 0, 280, 80, DS_SETFONT, "MS Shell Dlg", 8, kFinishItems, std::size(kFinishItems)};
const DialogResource kRename = {"重新命名同步化專案", 0, 0, 220, 59, DS_SETFONT, "MS Shell Dlg", 8, kRenameItems,
                                std::size(kRenameItems)};
const DialogResource kList = {"同步化專案", 0, 0, 281, 134, DS_SETFONT, "MS Shell Dlg", 8, kListItems, std::size(kListItems)};
const DialogResource kDeviceList = {"記憶卡同步化", 0, 0, 281, 134, DS_SETFONT, "MS Shell Dlg", 8, kDeviceListItems,
                                    std::size(kDeviceListItems)};

constexpr int kFolderHelp = 14100;
constexpr int kDeviceHelp = 14530;
constexpr int kSettingsHelp = 14150;
constexpr int kFinishHelp = 14000;
constexpr int kSettingsDone = 10088;

DeviceSyncSettingsEditor& DeviceEditor()
{
    static DeviceSyncSettingsEditor editor;
    return editor;
}

std::string Lower(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

std::string CutPath(const std::string& path)
{
    std::size_t length = std::min(path.size(), kPathLimit);
    while (length < path.size() && length > 0 && (static_cast<unsigned char>(path[length]) & 0xC0) == 0x80)
        --length;
    return path.substr(0, length);
}

bool IsFolderSet(const CDBSyncDeviceRec& record)
{
    return record.isPush == kFolderSyncSetKind && record.isPull == kSyncSetSecondByte;
}

bool IsDeviceSet(const CDBSyncDeviceRec& record)
{
    return record.isPush == kDeviceSyncSetKind && record.isPull == kSyncSetSecondByte;
}

// The name box's filter: the text without the left-out characters, written back only when
// something went.
std::string FilterNameBox(QWidget* owner, int id)
{
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(owner, id));
    if (!edit)
        return std::string();
    bool removed = false;
    const QString filtered = FilterSyncSetName(edit->text(), &removed);
    if (removed)
        edit->setText(filtered);
    return filtered.toStdString();
}

bool UsableName(const std::string& name)
{
    return !name.empty() && !IsBlankName(name);
}

class CatalogueStore : public ISyncSetStore {
public:
    explicit CatalogueStore(DataManager::CDBFSAccess* access) : access_(access) {}

    bool List(std::vector<CDBSyncDeviceRec>* records) override
    {
        records->clear();
        CollectionClass<CDBSyncDeviceRec> list;
        if (!access_ || !access_->GetSyncDeviceList(&list))
            return false;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            records->push_back(*list.GetAt(i));
        return true;
    }
    bool Add(CDBSyncDeviceRec* record) override { return access_ && access_->AddSyncDevice(record); }
    bool Edit(CDBSyncDeviceRec* record) override { return access_ && access_->EditSyncDevice(record); }
    bool Delete(std::int64_t id) override { return access_ && access_->DeleteSyncDevice(id); }
    bool ResetCopiedFiles(std::int64_t id) override
    {
        CollectionClass<CDBJoinSyncDeviceAssetRec> joins;
        if (!access_ || !access_->GetJoinSyncDeviceAssetList(id, 0, &joins))
            return false;
        for (std::int32_t i = 0; i < joins.GetCount(); ++i)
            if (joins.GetAt(i)->deviceId == id)
                access_->DeleteJoinSyncDeviceAsset(joins.GetAt(i)->id);
        return true;
    }

private:
    DataManager::CDBFSAccess* access_;
};

} // namespace

HINSTANCE SyncModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("dialogs_sync", kSyncWizardStrings);
        RegisterDialog(instance, IDD_SYNC_WELCOME, kWelcome);
        RegisterDialog(instance, IDD_SYNC_SETTINGS, kSettingsPage);
        RegisterDialog(instance, IDD_SYNC_SET_SETTINGS, kSettingsDialog);
        RegisterDialog(instance, IDD_SYNC_FINISH, kFinish);
        RegisterDialog(instance, IDD_SYNC_RENAME, kRename);
        RegisterDialog(instance, IDD_SYNC_SETS, kList);
        RegisterDialog(instance, IDD_SYNC_DEVICE_SETS, kDeviceList);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kSyncWizardTemplatesListed = ListDialogTemplates([] { SyncModule(); });

const char* SyncString(UINT id)
{
    const char* text = FindResourceString(SyncModule(), id);
    return text ? text : "";
}

std::unique_ptr<ISyncSetStore> CatalogueSyncSetStore(DataManager::CDBFSAccess* access)
{
    return std::make_unique<CatalogueStore>(access);
}

std::string DefaultSyncSetName(const std::vector<CDBSyncDeviceRec>& records)
{
    const QString format = QString::fromUtf8(SyncString(IDS_SYNC_DEFAULT_NAME));
    for (int n = 1;; ++n) {
        const std::string name = QString(format).replace("%d", QString::number(n)).toStdString();
        bool taken = false;
        for (const CDBSyncDeviceRec& record : records)
            taken = taken || record.name == name;
        if (!taken)
            return name;
    }
}

bool SyncSetNameExists(const std::string& name, const std::vector<CDBSyncDeviceRec>& records)
{
    const std::string path = GetSyncSetFilePath(name);
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error))
        return true;
    const std::string lower = Lower(name);
    for (const CDBSyncDeviceRec& record : records)
        if (Lower(record.name) == lower)
            return true;
    return false;
}

bool AddFolderSyncSet(ISyncSetStore& store, SyncSetSettings settings, const std::string& name)
{
    settings.destinationSignature = SyncDriveSignature(settings.destinationPath);
    CDBSyncDeviceRec record;
    record.isPush = kFolderSyncSetKind;
    record.isPull = kSyncSetSecondByte;
    record.name = name;
    record.deviceIdentity = std::to_string(settings.destinationSignature);
    const std::vector<BYTE> block = settings.ToBlock();
    record.SetData(block.data(), static_cast<std::int32_t>(block.size()));
    return store.Add(&record);
}

bool WriteSyncSetFileOrTell(const SyncSetSettings& settings, const std::string& name, HWND owner)
{
    if (WriteSyncSettingsFile(settings, name))
        return true;
    const std::string path = GetSyncSetFilePath(name);
    const QString text = QString::fromUtf8(SyncString(IDS_SYNC_FILE_NOT_WRITTEN))
                             .replace("%s", QString::fromStdString(path.empty() ? name : path));
    MessageBox(owner, text.toUtf8().constData(), nullptr, MB_OK | MB_ICONWARNING);
    return false;
}

void SetDeviceSyncSettingsEditor(DeviceSyncSettingsEditor editor)
{
    DeviceEditor() = std::move(editor);
}

int EditDeviceSyncSettings(QWidget* parent, std::vector<BYTE>& block)
{
    return DeviceEditor() ? DeviceEditor()(parent, block) : IDCANCEL;
}

// ---- The settings controls

void SyncSetControls::Show(const SyncSetSettings& s)
{
    SetDlgItemText(owner_, IDC_SYNC_SOURCE, s.sourcePath.c_str());
    SetDlgItemText(owner_, IDC_SYNC_DESTINATION, s.destinationPath.c_str());
    CheckButton(owner_, IDC_SYNC_STOP_ON_ERRORS, s.stopOnErrors);
    CheckButton(owner_, IDC_SYNC_SHOW_COMPLETION, s.showCompletionDialog);
    CheckButton(owner_, IDC_SYNC_AUTO_REPLACE, s.autoReplaceOldFiles);
    CheckButton(owner_, IDC_SYNC_LOG_DETAILS, s.logFileDetails);
    CheckButton(owner_, IDC_SYNC_CONFLICT_ASK, s.conflictResult == 0);
    CheckButton(owner_, IDC_SYNC_CONFLICT_REPLACE, s.conflictResult == 1);
    CheckButton(owner_, IDC_SYNC_CONFLICT_SKIP, s.conflictResult == 2);
    EnableLogButton();
}

void SyncSetControls::Read(SyncSetSettings* s) const
{
    s->sourcePath = CutPath(GetDlgItemText(owner_, IDC_SYNC_SOURCE));
    s->destinationPath = CutPath(GetDlgItemText(owner_, IDC_SYNC_DESTINATION));
    s->stopOnErrors = ButtonChecked(owner_, IDC_SYNC_STOP_ON_ERRORS);
    s->showCompletionDialog = ButtonChecked(owner_, IDC_SYNC_SHOW_COMPLETION);
    s->autoReplaceOldFiles = ButtonChecked(owner_, IDC_SYNC_AUTO_REPLACE);
    s->logFileDetails = ButtonChecked(owner_, IDC_SYNC_LOG_DETAILS);
    if (ButtonChecked(owner_, IDC_SYNC_CONFLICT_ASK))
        s->conflictResult = 0;
    else if (ButtonChecked(owner_, IDC_SYNC_CONFLICT_REPLACE))
        s->conflictResult = 1;
    else if (ButtonChecked(owner_, IDC_SYNC_CONFLICT_SKIP))
        s->conflictResult = 2;
}

bool SyncSetControls::BothPathsGiven() const
{
    return !GetDlgItemText(owner_, IDC_SYNC_SOURCE).empty() && !GetDlgItemText(owner_, IDC_SYNC_DESTINATION).empty();
}

void SyncSetControls::EnableLogButton()
{
    EnableDlgItem(owner_, IDC_SYNC_LOG_FILE, ButtonChecked(owner_, IDC_SYNC_LOG_DETAILS));
}

bool SyncSetControls::OnButton(int id, SyncSetSettings* settings, bool keepEmptyChoice)
{
    if (id == IDC_SYNC_LOG_DETAILS) {
        EnableLogButton();
        return true;
    }
    if (id == IDC_SYNC_BROWSE_SOURCE || id == IDC_SYNC_BROWSE_DESTINATION) {
        const int edit = id == IDC_SYNC_BROWSE_SOURCE ? IDC_SYNC_SOURCE : IDC_SYNC_DESTINATION;
        const UINT title = id == IDC_SYNC_BROWSE_SOURCE ? IDS_SYNC_CHOOSE_SOURCE : IDS_SYNC_CHOOSE_DESTINATION;
        std::string start = GetDlgItemText(owner_, edit);
        if (start.empty())
            start = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
        char path[MAX_PATH] = {};
        std::snprintf(path, sizeof path, "%s", start.c_str());
        if (BrowseForFolderPath(WindowHandle(owner_), path, SyncString(title), true) &&
            (path[0] || !keepEmptyChoice))
            SetDlgItemText(owner_, edit, path);
        return true;
    }
    if (id == IDC_SYNC_LOG_FILE) {
        if (settings->logFilePath.empty())
            settings->logFilePath = DefaultSyncLogPath();
        const QString folder =
            QString::fromStdString(std::filesystem::path(settings->logFilePath).parent_path().string());
        QFileDialog dialog(owner_, QString(), folder, "Log files (*.log);;All files (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("log");
        dialog.selectFile("sync.log");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            settings->logFilePath = CutPath(dialog.selectedFiles().first().toStdString());
        return true;
    }
    return false;
}

// ---- The wizard

CSyncWizard::CSyncWizard(QWidget* parent, const std::string& sourceFolder, std::vector<CDBSyncDeviceRec> existing)
    : PropertySheet(SyncString(IDS_SYNC_WIZARD), parent),
      settings(SyncSetSettings::NewSet(CutPath(sourceFolder))),
      existing_(std::move(existing))
{
    SetWizardMode();
    AddPage(new CSyncWelcome);
    AddPage(new CSyncSettings(*this));
    AddPage(new SyncFinish(*this));
    SetWizard97(QImage(), QImage());
    ShowHelpButton();
}

BOOL CSyncWizard::OnInitDialog()
{
    const BOOL result = PropertySheet::OnInitDialog();
    setWindowTitle(QString::fromUtf8(SyncString(IDS_SYNC_SET_WIZARD_TITLE)));
    return result;
}

CSyncWelcome::CSyncWelcome() : PropertyPage("")
{
    LoadTemplate(SyncModule(), IDD_SYNC_WELCOME);
    SetExterior(true);
    if (QWidget* title = GetDlgItem(this, IDC_SYNC_WELCOME_TITLE)) {
        QFont font("Verdana");
        font.setPointSize(11);
        font.setBold(true);
        title->setFont(font);
    }
}

BOOL CSyncWelcome::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

CSyncSettings::CSyncSettings(CSyncWizard& wizard) : PropertyPage(""), wizard_(wizard), controls_(this)
{
    LoadTemplate(SyncModule(), IDD_SYNC_SETTINGS);
    SetHeader(SyncString(IDS_SYNC_OPTIONS_TITLE), SyncString(IDS_SYNC_OPTIONS_SUBTITLE));
    for (int id : {IDC_SYNC_BROWSE_SOURCE, IDC_SYNC_BROWSE_DESTINATION, IDC_SYNC_LOG_FILE, IDC_SYNC_LOG_DETAILS})
        Commands().On(id, [this, id] {
            controls_.OnButton(id, &wizard_.settings, true);
            Update();
        });
}

BOOL CSyncSettings::OnSetActive()
{
    controls_.Show(wizard_.settings);
    Update();
    return TRUE;
}

void CSyncSettings::Update()
{
    controls_.Read(&wizard_.settings);
    Sheet()->SetWizardButtons(controls_.BothPathsGiven() ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

void CSyncSettings::OnControlNotify(int id, WORD code)
{
    if (code == EN_CHANGE && (id == IDC_SYNC_SOURCE || id == IDC_SYNC_DESTINATION) && Sheet())
        Update();
}

LRESULT CSyncSettings::OnWizardNext()
{
    controls_.Read(&wizard_.settings);
    return controls_.BothPathsGiven() ? 0 : -1;
}

SyncFinish::SyncFinish(CSyncWizard& wizard) : PropertyPage(""), wizard_(wizard)
{
    LoadTemplate(SyncModule(), IDD_SYNC_FINISH);
    SetHeader(SyncString(IDS_SYNC_FINISH_TITLE), SyncString(IDS_SYNC_FINISH_SUBTITLE));
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_SYNC_NAME)))
        edit->setText(QString::fromStdString(DefaultSyncSetName(wizard.Existing())));
    CheckButton(this, IDC_SYNC_RUN_NOW, wizard.runNow);
    CheckButton(this, IDC_SYNC_SCHEDULE, wizard.schedule);
}

BOOL SyncFinish::OnSetActive()
{
    OnControlNotify(IDC_SYNC_NAME, EN_CHANGE);
    return TRUE;
}

void SyncFinish::OnControlNotify(int id, WORD code)
{
    if (id != IDC_SYNC_NAME || code != EN_CHANGE)
        return;
    wizard_.name = FilterNameBox(this, IDC_SYNC_NAME);
    if (Sheet())
        Sheet()->SetWizardButtons(UsableName(wizard_.name) ? PSWIZB_BACK | PSWIZB_FINISH
                                                           : PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
}

void SyncFinish::ReadChecks()
{
    wizard_.runNow = ButtonChecked(this, IDC_SYNC_RUN_NOW);
    wizard_.schedule = ButtonChecked(this, IDC_SYNC_SCHEDULE);
}

BOOL SyncFinish::OnKillActive()
{
    ReadChecks();
    return TRUE;
}

// A name must also be one the set file can carry: at most 200 bytes, not hidden.
BOOL SyncFinish::OnWizardFinish()
{
    wizard_.name = FilterNameBox(this, IDC_SYNC_NAME);
    ReadChecks();
    if (!UsableName(wizard_.name))
        return FALSE;
    if (!IsSyncSetName(wizard_.name)) {
        MessageBox(WindowHandle(this), SyncString(IDS_SYNC_NAME_NOT_USABLE), nullptr, MB_OK);
        return FALSE;
    }
    if (SyncSetNameExists(wizard_.name, wizard_.Existing())) {
        MessageBox(WindowHandle(this), SyncString(IDS_SYNC_NAME_EXISTS), nullptr, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void SyncFinish::OnHelp()
{
    OpenProgramHelp(kFinishHelp);
}

// ---- The settings and rename dialogs

CSyncSettingsDiag::CSyncSettingsDiag(QWidget* parent, const SyncSetSettings& s)
    : DialogBase(parent), settings(s), controls_(this)
{
    LoadTemplate(SyncModule(), IDD_SYNC_SET_SETTINGS);
    for (int id : {IDC_SYNC_BROWSE_SOURCE, IDC_SYNC_BROWSE_DESTINATION, IDC_SYNC_LOG_FILE, IDC_SYNC_LOG_DETAILS})
        Commands().On(id, [this, id] {
            controls_.OnButton(id, &settings, false);
            EnableOk();
        });
    Commands().On(IDC_SYNC_SET_OK, [this] {
        controls_.Read(&settings);
        EndDialog(kSettingsDone);
    });
    Commands().On(IDC_SYNC_SET_CANCEL, [this] { OnCancel(); });
    Commands().On(IDC_SYNC_SET_HELP, [] { OpenProgramHelp(kSettingsHelp); });
}

BOOL CSyncSettingsDiag::OnInitDialog()
{
    controls_.Show(settings);
    EnableOk();
    return TRUE;
}

void CSyncSettingsDiag::EnableOk()
{
    EnableDlgItem(this, IDC_SYNC_SET_OK, controls_.BothPathsGiven());
}

void CSyncSettingsDiag::OnControlNotify(int id, WORD code)
{
    if (code == EN_CHANGE && (id == IDC_SYNC_SOURCE || id == IDC_SYNC_DESTINATION))
        EnableOk();
}

CSyncRename::CSyncRename(QWidget* parent, const std::string& oldName) : DialogBase(parent), name(oldName)
{
    LoadTemplate(SyncModule(), IDD_SYNC_RENAME);
}

BOOL CSyncRename::OnInitDialog()
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(IDC_SYNC_RENAME_NAME))) {
        edit->setText(QString::fromStdString(name));
        edit->selectAll();
        edit->setFocus();
    }
    OnControlNotify(IDC_SYNC_RENAME_NAME, EN_CHANGE);
    return FALSE;
}

void CSyncRename::OnControlNotify(int id, WORD code)
{
    if (id != IDC_SYNC_RENAME_NAME || code != EN_CHANGE)
        return;
    EnableDlgItem(this, IDOK, UsableName(FilterNameBox(this, IDC_SYNC_RENAME_NAME)));
}

void CSyncRename::OnOK()
{
    const std::string typed = FilterNameBox(this, IDC_SYNC_RENAME_NAME);
    if (!UsableName(typed))
        return;
    name = typed;
    EndDialog(IDOK);
}

// ---- The list of sets

CSyncMainSettings::CSyncMainSettings(QWidget* parent, ISyncSetStore& store, int dialogId)
    : DialogBase(parent), store_(store), dialogId_(dialogId)
{
    LoadTemplate(SyncModule(), DeviceMode() ? IDD_SYNC_DEVICE_SETS : IDD_SYNC_SETS);
    Commands().On(IDC_SYNC_EDIT, [this] { EditSelected(); });
    Commands().On(IDC_SYNC_RENAME, [this] { RenameSelected(); });
    Commands().On(IDC_SYNC_DELETE, [this] { DeleteSelected(); });
    Commands().On(IDC_SYNC_SCHEDULE_OR_RESET, [this] { ScheduleOrResetSelected(); });
    Commands().On(IDC_SYNC_LIST_HELP, [this] { OpenProgramHelp(DeviceMode() ? kDeviceHelp : kFolderHelp); });
    if (QTreeWidget* list = List()) {
        list->setHeaderLabels({QStringLiteral("Name")});
        list->header()->resizeSection(0, 500);
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { EnableActions(); });
    }
}

QTreeWidget* CSyncMainSettings::List()
{
    return qobject_cast<QTreeWidget*>(Item(IDC_SYNC_LIST));
}

BOOL CSyncMainSettings::OnInitDialog()
{
    Fill();
    return TRUE;
}

// Each record goes to the top, so the list shows the catalogue's order reversed.
void CSyncMainSettings::Fill()
{
    QTreeWidget* list = List();
    list->clear();
    if (!store_.List(&records_))
        records_.clear();
    for (const CDBSyncDeviceRec& record : records_)
        if (DeviceMode() ? IsDeviceSet(record) : IsFolderSet(record))
            list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{QString::fromStdString(record.name)}));
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    EnableActions();
}

void CSyncMainSettings::EnableActions()
{
    CDBSyncDeviceRec record;
    const bool selected = Selected(&record);
    for (int id : {IDC_SYNC_EDIT, IDC_SYNC_RENAME, IDC_SYNC_DELETE})
        EnableDlgItem(this, id, selected);
    EnableDlgItem(this, IDC_SYNC_SCHEDULE_OR_RESET, selected && (DeviceMode() || IsFolderSet(record)));
}

bool CSyncMainSettings::Selected(CDBSyncDeviceRec* record)
{
    QTreeWidget* list = List();
    const QList<QTreeWidgetItem*> rows = list ? list->selectedItems() : QList<QTreeWidgetItem*>();
    if (rows.isEmpty())
        return false;
    const std::string name = rows.first()->text(0).toStdString();
    for (const CDBSyncDeviceRec& candidate : records_)
        if (candidate.name == name && (DeviceMode() ? IsDeviceSet(candidate) : IsFolderSet(candidate))) {
            *record = candidate;
            return true;
        }
    return false;
}

void CSyncMainSettings::EditSelected()
{
    CDBSyncDeviceRec record;
    if (!Selected(&record))
        return;
    std::vector<BYTE> block(record.GetData(), record.GetData() + std::max(0, record.GetLength()));
    if (IsDeviceSet(record)) {
        if (EditDeviceSyncSettings(this, block) != kSettingsDone)
            return;
        record.SetData(block.data(), static_cast<std::int32_t>(block.size()));
        store_.Edit(&record);
        Fill();
        return;
    }
    SyncSetSettings settings;
    if (!SyncSetSettings::FromBlock(block.data(), block.size(), &settings))
        return;
    CSyncSettingsDiag dialog(this, settings);
    if (dialog.DoModal() != kSettingsDone)
        return;
    settings = dialog.settings;
    settings.destinationSignature = SyncDriveSignature(settings.destinationPath);
    const std::vector<BYTE> edited = settings.ToBlock();
    record.SetData(edited.data(), static_cast<std::int32_t>(edited.size()));
    store_.Edit(&record);
    std::error_code error;
    if (const std::string path = GetSyncSetFilePath(record.name); !path.empty())
        std::filesystem::remove(path, error);
    WriteSyncSetFileOrTell(settings, record.name, WindowHandle(this));
    Fill();
}

void CSyncMainSettings::RenameSelected()
{
    CDBSyncDeviceRec record;
    if (!Selected(&record))
        return;
    std::string typed = record.name;
    for (;;) {
        CSyncRename dialog(this, typed);
        if (dialog.DoModal() != IDOK)
            return;
        typed = dialog.name;
        const std::string path = GetSyncSetFilePath(typed);
        std::error_code error;
        if (!path.empty() && !std::filesystem::exists(path, error))
            break;
        MessageBox(WindowHandle(this), SyncString(path.empty() ? IDS_SYNC_NAME_NOT_USABLE : IDS_SYNC_NAME_IN_USE),
                   nullptr, MB_OK);
    }
    if (IsFolderSet(record)) {
        // The file of the new name is written before the old one goes: a rename that cannot
        // write it leaves the set, its file and its task as they were.
        SyncSetSettings settings;
        if (SyncSetSettings::FromBlock(record.GetData(), std::size_t(std::max(0, record.GetLength())), &settings) &&
            !WriteSyncSetFileOrTell(settings, typed, WindowHandle(this)))
            return;
        std::error_code error;
        if (const std::string old = GetSyncSetFilePath(record.name); !old.empty())
            std::filesystem::remove(old, error);
        if (RenameSyncTask(record.name, typed) == 0) {
            std::vector<std::string> argv;
            if (BuildSyncCommand(typed, &argv))
                SetSyncTaskArguments(typed, argv);
        }
    }
    record.name = typed;
    store_.Edit(&record);
    Fill();
}

void CSyncMainSettings::DeleteSelected()
{
    CDBSyncDeviceRec record;
    if (!Selected(&record))
        return;
    const QString question =
        QString::fromUtf8(SyncString(IDS_SYNC_DELETE_QUESTION)).replace("%s", QString::fromStdString(record.name));
    if (MessageBox(WindowHandle(this), question.toUtf8().constData(), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::error_code error;
    if (const std::string path = GetSyncSetFilePath(record.name); !path.empty())
        std::filesystem::remove(path, error);
    store_.Delete(record.deviceId);
    Fill();
    DeleteSyncTask(record.name);
}

void CSyncMainSettings::ScheduleOrResetSelected()
{
    CDBSyncDeviceRec record;
    if (!Selected(&record))
        return;
    if (DeviceMode())
        store_.ResetCopiedFiles(record.deviceId);
    else if (IsFolderSet(record))
        ScheduleSyncSet(record.name, this);
}
