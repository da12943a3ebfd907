#include "dialogs/SyncTasks.h"

#include "dialogs/SyncWizard.h"
#include "platform/modules/ModuleNotes.h"
#include "platform/service/Services.h"
#include "platform/settings/Registry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>

namespace synctask {

namespace {

constexpr char kProgramKeyPrefix[] = "Lumvex";
constexpr DWORD kServiceRunning = 4;
constexpr DWORD kServiceStopped = 1;
constexpr LONG kServiceNotActive = 1062;

// A program whose version note gives the product version 0.0.0.0 is no install of ours; a
// program without a note counts.
bool HasProductVersion(const std::string& path)
{
    std::string note;
    if (modules::ReadModuleNote(path, modules::kVersionNoteSection, modules::kNoteOwner, modules::kVersionNoteType,
                                &note) != modules::NoteResult::Found)
        return true;
    if (note.size() < 16)
        return true;
    for (std::size_t i = 8; i < 16; ++i)
        if (note[i] != 0)
            return true;
    return false;
}

bool IsProgramKey(const char* name)
{
    return std::strlen(name) >= 6 &&
           QString::fromUtf8(name, 6).compare(QString::fromUtf8(kProgramKeyPrefix), Qt::CaseInsensitive) == 0;
}

} // namespace

std::string TaskName(const std::string& setName)
{
    return kTaskPrefix + setName;
}

int GetWindowsVersionCode()
{
    return 8;
}

bool FindMainProgramFolder(std::string* folder)
{
    folder->clear();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kAppPathsKey, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        const LONG found = RegEnumKeyEx(key, index, name, &size);
        if (found == ERROR_MORE_DATA)
            continue;
        if (found != ERROR_SUCCESS)
            break;
        if (!IsProgramKey(name))
            continue;
        HKEY program = nullptr;
        if (RegOpenKeyEx(key, name, KEY_READ, &program) != ERROR_SUCCESS)
            continue;
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegQueryValueEx(program, "", &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ && bytes > 0) {
            std::string path(bytes, '\0');
            if (RegQueryValueEx(program, "", &type, reinterpret_cast<BYTE*>(path.data()), &bytes) == ERROR_SUCCESS) {
                path = path.c_str();
                const std::size_t slash = path.rfind('/');
                if (slash != std::string::npos && HasProductVersion(path))
                    *folder = path.substr(0, slash + 1);
            }
        }
        RegCloseKey(program);
    }
    RegCloseKey(key);
    return !folder->empty();
}

LONG CheckSchedulerService(bool start, DWORD* state)
{
    *state = service::Services().IsAvailable() ? kServiceRunning : kServiceStopped;
    return start && *state != kServiceRunning ? kServiceNotActive : 0;
}

} // namespace synctask

namespace {

using namespace synctask;

constexpr LONG kServiceDisabled = 1058;

// After a schedule is saved: a scheduler that does not run is offered a start, and when it
// still does not run the user is told how to start it.
void EnsureSchedulerRuns(QWidget* parent)
{
    DWORD state = 0;
    CheckSchedulerService(false, &state);
    // Stopped, stop pending or paused.
    if (state != 1 && state != 3 && state != 7)
        return;
    HWND owner = WindowHandle(parent);
    if (MessageBox(owner, SyncString(IDS_SCHEDULER_NOT_RUNNING), "Lumvex", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    LONG result = CheckSchedulerService(true, &state);
    const int version = GetWindowsVersionCode();
    if (result == kServiceDisabled && version >= 6 && service::SetServiceStartType("Schedule", service::SERVICE_AUTO_START))
        result = CheckSchedulerService(true, &state);
    if (result == 0)
        return;
    UINT text = 0;
    if (version >= 1 && version <= 4)
        text = IDS_SCHEDULER_START_FAILED_9X;
    else if (version == 5)
        text = IDS_SCHEDULER_START_FAILED_ME;
    else if (version >= 6)
        text = IDS_SCHEDULER_START_FAILED_NT;
    if (text)
        MessageBox(owner, SyncString(text), "Lumvex", MB_OK | MB_ICONINFORMATION);
}

service::TimerTask NewTask()
{
    service::TimerTask task;
    task.description = kCreator;
    task.scheduled = true; // daily at 00:00
    return task;
}

} // namespace

int CreateOrUpdateSyncTask(const SyncTaskCommand& command, QWidget* parent)
{
    const std::string name = TaskName(command.name);
    service::TimerTask task = NewTask();
    const bool existed = service::ReadTimerTask(name, &task);
    task.argv = command.argv;
    std::string folder;
    if (FindMainProgramFolder(&folder))
        task.workingDirectory = folder;
    // An existing task keeps the new command even when the editor is cancelled.
    if (existed && !service::WriteTimerTask(name, task))
        return -1;
    CSyncScheduleDlg editor(parent, command.name, task.schedule);
    if (editor.DoModal() != IDOK)
        return -1;
    task.scheduled = true;
    task.schedule = editor.Schedule();
    if (!service::WriteTimerTask(name, task)) {
        if (!existed)
            service::DeleteTimerTask(name);
        return -1;
    }
    EnsureSchedulerRuns(parent);
    return 0;
}

int RenameSyncTask(const std::string& oldName, const std::string& newName)
{
    const std::string from = TaskName(oldName);
    const std::string to = TaskName(newName);
    service::TimerTask task;
    if (!service::ReadTimerTask(from, &task))
        return -1;
    if (!service::WriteTimerTask(to, task))
        return -1;
    if (service::IsTimerTaskRunning(from)) {
        service::StopTimerTask(from);
        service::RunTimerTask(to);
    }
    service::DeleteTimerTask(service::TimerTaskExists(to) ? from : to);
    return 0;
}

int SetSyncTaskArguments(const std::string& setName, const std::vector<std::string>& argv)
{
    const std::string name = TaskName(setName);
    service::TimerTask task;
    if (!service::ReadTimerTask(name, &task))
        return -1;
    task.argv = argv;
    return service::WriteTimerTask(name, task) ? 0 : -1;
}

int DeleteSyncTask(const std::string& setName)
{
    return service::DeleteTimerTask(TaskName(setName)) ? 0 : -1;
}

// ---- The schedule editor

CSyncScheduleDlg::CSyncScheduleDlg(QWidget* parent, const std::string& setName, const service::TimerSchedule& schedule)
    : DialogBase(parent), schedule_(schedule)
{
    setWindowTitle(QString::fromStdString(setName));
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QButtonGroup(this);
    const std::pair<int, const char*> radios[] = {
        {IDC_SCHEDULE_DAILY, "每日(&D)"}, {IDC_SCHEDULE_WEEKLY, "每週(&W)"}, {IDC_SCHEDULE_ONCE, "一次(&O)"}};
    for (const auto& [id, text] : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), this);
        SetDlgCtrlID(radio, id);
        kinds->addButton(radio);
        layout->addWidget(radio);
        QObject::connect(radio, &QRadioButton::toggled, this, [this] { EnableKinds(); });
    }
    auto* form = new QFormLayout;
    weekday_ = new QComboBox(this);
    SetDlgCtrlID(weekday_, IDC_SCHEDULE_WEEKDAY);
    for (const char* day : {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"})
        weekday_->addItem(QString::fromUtf8(day));
    date_ = new QDateEdit(this);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy-MM-dd");
    SetDlgCtrlID(date_, IDC_SCHEDULE_DATE);
    time_ = new QTimeEdit(this);
    time_->setDisplayFormat("HH:mm");
    SetDlgCtrlID(time_, IDC_SCHEDULE_TIME);
    form->addRow(QString::fromUtf8("星期:"), weekday_);
    form->addRow(QString::fromUtf8("日期:"), date_);
    form->addRow(QString::fromUtf8("開始時間:"), time_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    SetDlgCtrlID(buttons->addButton(QString::fromUtf8("確定"), QDialogButtonBox::AcceptRole), IDOK);
    SetDlgCtrlID(buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole), IDCANCEL);
    layout->addWidget(buttons);
}

BOOL CSyncScheduleDlg::OnInitDialog()
{
    const int radio = schedule_.kind == service::TimerSchedule::Weekly ? IDC_SCHEDULE_WEEKLY
                      : schedule_.kind == service::TimerSchedule::Once ? IDC_SCHEDULE_ONCE
                                                                        : IDC_SCHEDULE_DAILY;
    CheckDlgButton(this, radio, BST_CHECKED);
    weekday_->setCurrentIndex(schedule_.weekday >= 1 && schedule_.weekday <= 7 ? schedule_.weekday - 1 : 0);
    const QDate date(schedule_.year, schedule_.month, schedule_.day);
    date_->setDate(date.isValid() ? date : QDate::currentDate());
    time_->setTime(QTime(schedule_.hour, schedule_.minute));
    EnableKinds();
    return TRUE;
}

void CSyncScheduleDlg::EnableKinds()
{
    weekday_->setEnabled(IsDlgButtonChecked(this, IDC_SCHEDULE_WEEKLY) == BST_CHECKED);
    date_->setEnabled(IsDlgButtonChecked(this, IDC_SCHEDULE_ONCE) == BST_CHECKED);
}

void CSyncScheduleDlg::OnOK()
{
    service::TimerSchedule s;
    s.kind = IsDlgButtonChecked(this, IDC_SCHEDULE_WEEKLY) == BST_CHECKED ? service::TimerSchedule::Weekly
             : IsDlgButtonChecked(this, IDC_SCHEDULE_ONCE) == BST_CHECKED ? service::TimerSchedule::Once
                                                                           : service::TimerSchedule::Daily;
    s.weekday = weekday_->currentIndex() + 1;
    const QDate date = date_->date();
    if (s.kind == service::TimerSchedule::Once) {
        s.year = date.year();
        s.month = date.month();
        s.day = date.day();
    }
    s.hour = time_->time().hour();
    s.minute = time_->time().minute();
    schedule_ = s;
    EndDialog(IDOK);
}
