#include "platform/service/TimerTasks.h"

#include "platform/files/AtomicFile.h"
#include "platform/service/Services.h"
#include "platform/shell/Shell.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace service {

namespace {

// A unit name may hold 255 bytes; the longest suffix is ".service".
constexpr std::size_t kLongestBase = 200;
constexpr std::size_t kCutBase = 180;
constexpr char kMark[] = "# A scheduled task of Lumvex; the program rewrites this file.";
constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string UnitPath(const std::string& taskName, const char* suffix)
{
    return TimerUnitFolder() + "/" + TimerUnitBase(taskName) + suffix;
}

// Text inside a quoted word of a unit file: C escapes for quotes, backslashes and line ends,
// and doubled '%' and '$' so that no specifier or variable is expanded.
std::string QuoteWord(const std::string& word)
{
    std::string quoted = "\"";
    for (char c : word) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        case '%': quoted += "%%"; break;
        case '$': quoted += "$$"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

// The words of an ExecStart line this layer wrote (every word quoted).
bool SplitWords(const std::string& line, std::vector<std::string>* words)
{
    words->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] != '"')
            return false;
        std::string word;
        for (++i;; ++i) {
            if (i >= line.size())
                return false;
            const char c = line[i];
            if (c == '"')
                break;
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (c == '\\') {
                word += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                ++i;
            } else if ((c == '%' || c == '$') && next == c) {
                word += c;
                ++i;
            } else {
                word += c;
            }
        }
        ++i;
        words->push_back(word);
    }
    return !words->empty();
}

// Specifiers only: a value outside quotes.
std::string EscapePercent(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return escaped;
}

std::string UnescapePercent(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        plain += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return plain;
}

bool HasLineEnd(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string ValueOf(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

bool WriteUnit(const std::string& path, const std::string& text)
{
    return files::AtomicWriteFile(path, text) == ERROR_SUCCESS;
}

} // namespace

std::string TimerUnitFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::AppData) + "/systemd/user";
}

std::string TimerUnitBase(const std::string& taskName)
{
    std::string base;
    for (std::size_t i = 0; i < taskName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(taskName[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                           c == '_' || (c == '.' && i > 0);
        if (c == '/') {
            base += '-';
        } else if (plain) {
            base += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            base += escaped;
        }
    }
    if (base.size() <= kLongestBase)
        return base;
    // Cut before an escape that would be split, and tell the name apart by a hash of all of it.
    std::size_t cut = kCutBase;
    const std::size_t escape = base.rfind('\\', cut);
    if (escape != std::string::npos && escape + 4 > cut)
        cut = escape;
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : taskName)
        hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "_%016llx", static_cast<unsigned long long>(hash));
    return base.substr(0, cut) + tail;
}

std::string CalendarOf(const TimerSchedule& s)
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:00", s.hour, s.minute);
    switch (s.kind) {
    case TimerSchedule::Weekly:
        return std::string(kWeekdays[(s.weekday >= 1 && s.weekday <= 7 ? s.weekday : 1) - 1]) + " *-*-* " + time;
    case TimerSchedule::Once: {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", s.year, s.month, s.day);
        return std::string(date) + " " + time;
    }
    case TimerSchedule::Daily:
    default: return std::string("*-*-* ") + time;
    }
}

bool ParseCalendar(const std::string& text, TimerSchedule* schedule)
{
    TimerSchedule s;
    char word[8] = {};
    int end = 0;
    if (std::sscanf(text.c_str(), "*-*-* %2d:%2d:00%n", &s.hour, &s.minute, &end) == 2 && end == int(text.size())) {
        s.kind = TimerSchedule::Daily;
    } else if (std::sscanf(text.c_str(), "%3s *-*-* %2d:%2d:00%n", word, &s.hour, &s.minute, &end) == 3 &&
               end == int(text.size())) {
        s.kind = TimerSchedule::Weekly;
        s.weekday = 0;
        for (int i = 0; i < 7; ++i)
            if (std::string(word) == kWeekdays[i])
                s.weekday = i + 1;
        if (!s.weekday)
            return false;
    } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:00%n", &s.year, &s.month, &s.day, &s.hour, &s.minute,
                           &end) == 5 &&
               end == int(text.size())) {
        s.kind = TimerSchedule::Once;
    } else {
        return false;
    }
    if (s.hour < 0 || s.hour > 23 || s.minute < 0 || s.minute > 59)
        return false;
    *schedule = s;
    return true;
}

std::string ServiceUnitText(const std::string& taskName, const TimerTask& task)
{
    std::string text = std::string(kMark) + "\n[Unit]\nDescription=" + EscapePercent(task.description) +
                       "\n\n[Service]\nType=oneshot\n";
    if (!task.workingDirectory.empty())
        text += "WorkingDirectory=" + EscapePercent(task.workingDirectory) + "\n";
    text += "ExecStart=";
    for (std::size_t i = 0; i < task.argv.size(); ++i)
        text += (i ? " " : "") + QuoteWord(task.argv[i]);
    return text + "\n";
}

std::string TimerUnitText(const std::string& taskName, const TimerTask& task)
{
    return std::string(kMark) + "\n[Unit]\nDescription=" + EscapePercent(task.description) +
           "\n\n[Timer]\nOnCalendar=" + CalendarOf(task.schedule) + "\n\n[Install]\nWantedBy=timers.target\n";
}

bool TimerTaskExists(const std::string& taskName)
{
    std::error_code error;
    return std::filesystem::exists(UnitPath(taskName, ".service"), error);
}

bool ReadTimerTask(const std::string& taskName, TimerTask* task)
{
    std::string service;
    if (files::ReadWholeFile(UnitPath(taskName, ".service"), &service, 1 << 20) != ERROR_SUCCESS ||
        service.rfind(kMark, 0) != 0)
        return false;
    TimerTask read;
    if (!SplitWords(ValueOf(service, "ExecStart"), &read.argv))
        return false;
    read.workingDirectory = UnescapePercent(ValueOf(service, "WorkingDirectory"));
    read.description = UnescapePercent(ValueOf(service, "Description"));
    std::string timer;
    if (files::ReadWholeFile(UnitPath(taskName, ".timer"), &timer, 1 << 20) == ERROR_SUCCESS)
        read.scheduled = ParseCalendar(ValueOf(timer, "OnCalendar"), &read.schedule);
    *task = read;
    return true;
}

bool WriteTimerTask(const std::string& taskName, const TimerTask& task)
{
    if (task.argv.empty() || task.argv.front().empty() || task.argv.front().front() != '/' ||
        HasLineEnd(task.workingDirectory) || HasLineEnd(task.description))
        return false;
    std::error_code error;
    std::filesystem::create_directories(TimerUnitFolder(), error);
    const std::string timerPath = UnitPath(taskName, ".timer");
    if (!WriteUnit(UnitPath(taskName, ".service"), ServiceUnitText(taskName, task)))
        return false;
    ServiceManager& manager = Services();
    if (task.scheduled) {
        if (!WriteUnit(timerPath, TimerUnitText(taskName, task)))
            return false;
        manager.ReloadUnits();
        manager.SetUnitEnabled(TimerUnitBase(taskName) + ".timer", true);
        return true;
    }
    if (std::filesystem::exists(timerPath, error))
        manager.SetUnitEnabled(TimerUnitBase(taskName) + ".timer", false);
    std::filesystem::remove(timerPath, error);
    manager.ReloadUnits();
    return true;
}

bool DeleteTimerTask(const std::string& taskName)
{
    const std::string service = UnitPath(taskName, ".service");
    const std::string timer = UnitPath(taskName, ".timer");
    std::error_code error;
    if (!std::filesystem::exists(service, error) && !std::filesystem::exists(timer, error))
        return true;
    ServiceManager& manager = Services();
    manager.SetUnitEnabled(TimerUnitBase(taskName) + ".timer", false);
    std::filesystem::remove(timer, error);
    const bool timerGone = !error;
    std::filesystem::remove(service, error);
    manager.ReloadUnits();
    return timerGone && !error;
}

bool IsTimerTaskRunning(const std::string& taskName)
{
    return Services().IsUnitActive(TimerUnitBase(taskName) + ".service");
}

bool StopTimerTask(const std::string& taskName)
{
    return Services().StopUnit(TimerUnitBase(taskName) + ".service");
}

bool RunTimerTask(const std::string& taskName)
{
    return Services().StartUnit(TimerUnitBase(taskName) + ".service");
}

} // namespace service
