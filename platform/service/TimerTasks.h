#pragma once
// Scheduled tasks, as the system's task scheduler kept them: a named task runs one program with
// its arguments in a working folder on a schedule. A task is a pair of systemd user units in
// $XDG_CONFIG_HOME/systemd/user: "<escaped>.service" runs the program once, "<escaped>.timer"
// starts it on the schedule. The escaped name is the task name as `systemd-escape` writes it;
// a name whose escaped form would pass the unit-name limit is cut and given a hash of the
// whole name, so every name has its own pair.
//
// The program and its arguments are written into the unit as separate quoted words, so no
// argument can add another, and no '%' or '$' in one is expanded. Writing or removing a task
// reloads the user's manager and enables or disables the timer through the service manager of
// Services.h (tests set a fake one; nothing here starts the task).
//
// Threads: user-interface thread.

#include <string>
#include <vector>

namespace service {

struct TimerSchedule {
    enum Kind { Daily = 0, Weekly = 1, Once = 2 };
    Kind kind = Daily;
    int hour = 0;
    int minute = 0;
    int weekday = 1; // Weekly: 1 Monday ... 7 Sunday
    int year = 0;    // Once: the date
    int month = 0;
    int day = 0;

    bool operator==(const TimerSchedule&) const = default;
};

struct TimerTask {
    std::vector<std::string> argv; // the program (an absolute path) and its arguments
    std::string workingDirectory;  // none when empty
    std::string description;
    bool scheduled = false;        // false: no timer (the task runs only when asked)
    TimerSchedule schedule;
};

// The folder of the user's units.
std::string TimerUnitFolder();
// The unit base name of a task ("QOR_a b" -> "QOR_a\x20b").
std::string TimerUnitBase(const std::string& taskName);
// The calendar expression of a schedule ("*-*-* 08:30:00", "Mon *-*-* 08:30:00",
// "2026-12-20 08:30:00"), and the schedule of one (false for an expression of another form).
std::string CalendarOf(const TimerSchedule& schedule);
bool ParseCalendar(const std::string& text, TimerSchedule* schedule);
// The text of the two unit files.
std::string ServiceUnitText(const std::string& taskName, const TimerTask& task);
std::string TimerUnitText(const std::string& taskName, const TimerTask& task);

bool TimerTaskExists(const std::string& taskName);
// Reads a task back from its unit files; false when it has no service unit or one this layer
// did not write.
bool ReadTimerTask(const std::string& taskName, TimerTask* task);
// Writes (or replaces) both units, reloads the manager and enables the timer (disables it for
// a task without schedule); false when a file could not be written.
bool WriteTimerTask(const std::string& taskName, const TimerTask& task);
// Disables the timer, removes both units and reloads; true when there was nothing to remove.
bool DeleteTimerTask(const std::string& taskName);
// Whether the task's program runs now, and stopping and starting it.
bool IsTimerTaskRunning(const std::string& taskName);
bool StopTimerTask(const std::string& taskName);
bool RunTimerTask(const std::string& taskName);

} // namespace service
