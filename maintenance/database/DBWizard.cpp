#include "maintenance/database/DBWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "maintenance/backup/BackupWizard.h"
#include "maintenance/database/DBFolderMaintenance.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/DBWizardSheet.h"
#include "maintenance/database/EarlierCatalogues.h"
#include "maintenance/restore/RestoreWizard.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "platform/base/Time.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <cstring>
#include <memory>

// ---- the state's wait for a request

void DBWizardState::BeginRequest()
{
    std::lock_guard<std::mutex> hold(lock_);
    asyncStatus_ = kDBWizardSuccess;
    pending_ = true;
}

void DBWizardState::RecordStatus(int status)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (status != kDBWizardSuccess && asyncStatus_ == kDBWizardSuccess)
        asyncStatus_ = status;
}

void DBWizardState::ReleaseRequest()
{
    std::lock_guard<std::mutex> hold(lock_);
    pending_ = false;
    released_.notify_all();
}

int DBWizardState::WaitForRequest()
{
    std::unique_lock<std::mutex> hold(lock_);
    released_.wait(hold, [this] { return !pending_; });
    return asyncStatus_;
}

int DBWizardState::AsyncStatus()
{
    std::lock_guard<std::mutex> hold(lock_);
    return asyncStatus_;
}

void DBWizardState::RequestStop()
{
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    stopObject_->SetQuit(1);
}

bool DBWizardState::StopRequested()
{
    std::lock_guard<std::mutex> hold(lock_);
    return stop_;
}

// ---- the reminder's calendar

std::time_t BackupReminderSeconds(const SYSTEMTIME& time)
{
    if (time.wYear < 1900)
        return 0;
    std::tm fields{};
    fields.tm_year = time.wYear - 1900;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    return seconds == static_cast<std::time_t>(-1) ? 0 : seconds;
}

namespace {

// now moved back by months, day and time of day kept; a day past the month's end rolls over.
std::time_t MonthsBefore(std::time_t now, int months)
{
    std::tm fields{};
    localtime_r(&now, &fields);
    fields.tm_mon -= months;
    if (fields.tm_mon < 0) {
        fields.tm_year -= 1;
        fields.tm_mon += 12;
    }
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

bool MonthsBeforeIsDue(std::time_t last, std::time_t now, int months)
{
    return last <= MonthsBefore(now, months);
}

constexpr const char* kLastBackupValue = "QorDBWizLastBackup";
constexpr const char* kIntervalValue = "BackupTimeInterval";

struct Key {
    HKEY handle = nullptr;
    explicit Key(const std::string& path) { RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &handle); }
    ~Key()
    {
        if (handle)
            RegCloseKey(handle);
    }
};

void WriteTime(HKEY key, const SYSTEMTIME& time)
{
    RegSetValueEx(key, kLastBackupValue, REG_BINARY, reinterpret_cast<const BYTE*>(&time), sizeof time);
}

} // namespace

bool BackupReminderDueAt(std::time_t last, std::time_t now, DWORD interval)
{
    if (last >= now)
        return false;
    switch (interval) {
    case 0:
        return now - last >= 604800;
    case 1:
        return now - last >= 1209600;
    case 2:
        return MonthsBeforeIsDue(last, now, 1);
    case 3:
        return MonthsBeforeIsDue(last, now, 2);
    case 4:
        return MonthsBeforeIsDue(last, now, 3);
    case 5:
        return MonthsBeforeIsDue(last, now, 6);
    case 6:
        return now - last >= 31536000;
    default:
        return false;
    }
}

DWORD ReadBackupInterval(const std::string& root)
{
    Key key(root);
    DWORD value = kDefaultBackupInterval;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (!key.handle ||
        RegQueryValueEx(key.handle, kIntervalValue, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return kDefaultBackupInterval;
    return value;
}

bool CDBWizard::IsBackupReminderDue(const std::string& root)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    return IsBackupReminderDueAt(root, now);
}

bool CDBWizard::IsBackupReminderDueAt(const std::string& root, const SYSTEMTIME& now)
{
    Key key(root);
    if (!key.handle)
        return false;
    SYSTEMTIME last{};
    DWORD size = sizeof last;
    DWORD type = 0;
    if (RegQueryValueEx(key.handle, kLastBackupValue, &type, reinterpret_cast<BYTE*>(&last), &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof last) {
        WriteTime(key.handle, now);
        return false;
    }
    return BackupReminderDueAt(BackupReminderSeconds(last), BackupReminderSeconds(now), ReadBackupInterval(root));
}

void CDBWizard::StampBackupReminder(const std::string& root)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    Key key(root);
    if (key.handle)
        WriteTime(key.handle, now);
}

bool CDBWizard::ShowBackupReminder(QWidget* parent, const std::string& root, bool* keepReminding)
{
    const BackupReminderAnswer answer = RunBackupReminderDialog(parent, ReadBackupInterval(root));
    StampBackupReminder(root);
    if (keepReminding)
        *keepReminding = !answer.doNotRemind;
    return answer.backUpNow;
}

// ---- the command object

CDBWizard::CDBWizard(const std::string& folder, const std::string& root)
{
    state_.catalogueFolder = folder;
    if (!folder.empty() && folder.back() != '/')
        state_.catalogueFolder += '/';
    state_.registryKey = root + "\\DBMaint";
}

CDBWizard::~CDBWizard() = default;

std::string CDBWizard::StartPath() const
{
    Key key(state_.registryKey);
    char text[1024] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    if (key.handle &&
        RegQueryValueEx(key.handle, "ExportPath", &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ && text[0])
        return std::string(text, strnlen(text, sizeof text - 1));
    std::string parent = state_.catalogueFolder;
    if (!parent.empty())
        parent.pop_back();
    const std::size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string() : parent.substr(0, slash + 1);
    return parent + "Export";
}

int CDBWizard::RunExportWizard(QWidget* parent, int selectionKind, const std::int64_t* ids, int count)
{
    state_.mode = kDBWizardExport;
    state_.parent = parent;
    state_.helpContext = 4000;
    state_.selectionKind = selectionKind;
    state_.selectionIds = count > 0 ? ids : nullptr;
    state_.selectionCount = ids ? count : 0;
    state_.includeKeywords = state_.includeCategories = state_.includeSelectedItems = false;
    state_.path = StartPath();
    return RunWizardSheet();
}

int CDBWizard::RunImportWizard(QWidget* parent, CDataManagerContext* context, int importArgument)
{
    state_.mode = kDBWizardImport;
    state_.parent = parent;
    state_.context = context;
    state_.helpContext = 4100;
    state_.importArgument = importArgument;
    // The category tree is read afresh from the catalogue first, so that the import merges its
    // categories into the catalogue's own standard ones (made now when the catalogue has none).
    if (context) {
        std::unique_ptr<CCategoryTree> read(context->GetCategoryManager()->LoadCategoryTree(1));
    }
    state_.path = StartPath();
    return RunWizardSheet();
}

int CDBWizard::RunOptimizeWizard(QWidget* parent, CDataManagerContext* context)
{
    state_.mode = kDBWizardOptimise;
    state_.parent = parent;
    state_.context = context;
    state_.helpContext = 0;
    return RunWizardSheet();
}

int CDBWizard::RunConvertWizard(QWidget* parent, CDataManagerContext* context)
{
    state_.mode = kDBWizardConvert;
    state_.parent = parent;
    state_.context = context;
    state_.helpContext = 4200;
    state_.optimise = true;
    state_.rebuildThumbnails = false;
    FindEarlierCatalogues(state_);
    return RunWizardSheet();
}

int CDBWizard::RunBackupWizard(QWidget*, const std::string& keyPath, CDataManagerContext* context, bool discWriting)
{
    CBackupWizard wizard;
    // The catalogue's archive is packed by the program's own archive plug-ins.
    wizard.SetPlugInManager(GetFolderModelPlugIns().GetManager());
    wizard.Run(state_.catalogueFolder, keyPath, context, discWriting);
    return 1;
}

int CDBWizard::RunRestoreWizard(QWidget*)
{
    CRestoreWizard wizard;
    wizard.SetPlugInManager(GetFolderModelPlugIns().GetManager());
    return wizard.Run(state_.catalogueFolder);
}

int CDBWizard::RunFolderMaintenance(QWidget* parent, const std::string&, const std::string& root,
                                    CDataManagerContext*)
{
    CDBFolderMaintenance dialog(state_.catalogueFolder, CDBCommunicationLayer::Instance(), root, parent);
    dialog.exec();
    // The caller restarts the program for 1 and refreshes its views for 2.
    if (dialog.RestartNeeded())
        return 1;
    return dialog.RefreshNeeded() ? 2 : 0;
}

int CDBWizard::OfferEarlierCatalogue(QWidget* parent)
{
    DBWizardState found;
    if (!FindEarlierCatalogues(found))
        return 0;
    for (int kind = kConvertImageDB; kind <= kConvertCatalog6; ++kind)
        state_.foundPaths[kind] = found.foundPaths[kind];
    const int answer = MessageBox(WindowHandle(parent), DBWizardText(IDS_EARLIER_FOUND_TEXT).c_str(),
                                  DBWizardText(IDS_EARLIER_FOUND_CAPTION).c_str(), MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES ? IDOK : 0;
}

int CDBWizard::RunWizardSheet()
{
    state_.result = 0;
    return RunDBWizardSheet(state_, help_) > 0 ? 1 : 0;
}
