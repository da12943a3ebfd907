#pragma once
// Scheduled runs of synchronisation sets: the task "QOR_<set name>" runs the synchronisation
// program with the set's argument vector on the schedule the user picks in CSyncScheduleDlg.
// Tasks are the user timer units of platform/service/TimerTasks.h, so they run as the user
// without any password. Results keep the scheduler's sense: 0 done, negative not done (-1 for
// no task, a cancelled editor or a failed write).
//
// Threads: user-interface thread.

#include "platform/base/Types.h"
#include "platform/service/TimerTasks.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QTimeEdit;

// What a scheduled run starts: the set's name, and the program with its arguments.
struct SyncTaskCommand {
    std::string name;
    std::vector<std::string> argv;
};

namespace synctask {

inline constexpr char kTaskPrefix[] = "QOR_";
inline constexpr char kCreator[] = "QOR Task";

// "QOR_" and the set's name.
std::string TaskName(const std::string& setName);
// The system version code; this system answers as the newest one known (8).
int GetWindowsVersionCode();
// The folder of the program from the machine hive's App Paths keys whose names begin with
// "Lumvex" (the last such key wins; a program whose version note says product version 0 is
// passed over), with its trailing '/'; false when there is none.
bool FindMainProgramFolder(std::string* folder);
// The scheduler is the user's service manager: *state is 4 (running) when it answers, else 1
// (stopped). A stopped manager cannot be started from here: with start the answer is
// ERROR_SERVICE_NOT_ACTIVE; otherwise 0.
LONG CheckSchedulerService(bool start, DWORD* state);

} // namespace synctask

// Schedules a set: an existing task takes the command at once and opens with its own
// schedule, a new one with a daily run at 00:00; the schedule editor decides. A new task whose
// editor is cancelled is not kept.
int CreateOrUpdateSyncTask(const SyncTaskCommand& command, QWidget* parent);
// Moves the task to the new set name, with its schedule; a running task is stopped and the copy
// started. -1 when the old name has no task.
int RenameSyncTask(const std::string& oldName, const std::string& newName);
// Gives the task the new argument vector, keeping its schedule; -1 when it has none.
int SetSyncTaskArguments(const std::string& setName, const std::vector<std::string>& argv);
// 0 also when there was no task.
int DeleteSyncTask(const std::string& setName);

// The schedule editor: daily, weekly on a day, or once on a date, at a time.
class CSyncScheduleDlg : public DialogBase {
public:
    enum : int {
        IDC_SCHEDULE_DAILY = 3801,
        IDC_SCHEDULE_WEEKLY = 3802,
        IDC_SCHEDULE_ONCE = 3803,
        IDC_SCHEDULE_WEEKDAY = 3804,
        IDC_SCHEDULE_DATE = 3805,
        IDC_SCHEDULE_TIME = 3806,
    };

    CSyncScheduleDlg(QWidget* parent, const std::string& setName, const service::TimerSchedule& schedule);

    const service::TimerSchedule& Schedule() const { return schedule_; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void EnableKinds();

    service::TimerSchedule schedule_;
    QComboBox* weekday_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
};
