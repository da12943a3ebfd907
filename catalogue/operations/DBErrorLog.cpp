#include "catalogue/operations/DBErrorLog.h"

#include "core/DBStatus.h"
#include "core/RegKey.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string SeverityText(int severity)
{
    switch (severity) {
    case DB_SEVERITY_INFORMATION:
        return "Information";
    case DB_SEVERITY_WARNING:
        return "Warning";
    case DB_SEVERITY_ERROR:
        return "Error";
    default:
        return std::to_string(severity);
    }
}

} // namespace

DWORD ReadDBServerDword(const char* name, DWORD defaultValue)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kDBServerKey);
    return key.ReadDword(name, defaultValue);
}

LONG WriteDBServerDword(const char* name, DWORD value)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kDBServerKey);
    return key.WriteDword(name, value);
}

std::string FormatDatabaseError(const SYSTEMTIME& utc, int code, int severity, const char* description)
{
    const std::string type = code == DB_STATUS_ENGINE_ERROR ? "Codebase" : std::to_string(code);
    return Printed("%04d-%02d-%02d %02d:%02d:%02d.%03d; Error Type: %s; Error Severity: %s\n\tDescription: %s\n\n",
                   utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds,
                   type.c_str(), SeverityText(severity).c_str(), description ? description : "");
}

bool AppendDatabaseError(const std::string& folder, int code, int severity, const char* description)
{
    std::lock_guard<std::mutex> hold(LogLock());
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const std::string entry = FormatDatabaseError(now, code, severity, description);
    const std::string path = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kDBErrorLogName;
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return false;
    const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    return std::fclose(file) == 0 && written;
}

std::string DBErrorLogFolder(bool create)
{
    const std::string appData = shell::GetSpecialFolder(shell::SpecialFolder::AppData);
    if (appData.empty())
        return {};
    const std::string folder = files::Join(appData, "Qor Systems");
    if (create && files::CreateFolders(folder) != ERROR_SUCCESS)
        return {};
    return folder;
}

bool LogDatabaseError(CODE4*, int code, int severity, const char* description)
{
    const std::string folder = DBErrorLogFolder(true);
    return !folder.empty() && AppendDatabaseError(folder, code, severity, description);
}

void CodeBaseErrorHook(CODE4* engine, int errorCode, long extraCode, const char* description1,
                       const char* description2, const char* description3)
{
    std::string text = Printed("Codebase Error=%d (%ld), file=%s, desc=%s\n", errorCode, extraCode,
                               description1 ? description1 : "", engine ? error4text(engine, errorCode) : "");
    if (description2)
        text += Printed("\t\tdesc2 = %s\n", description2);
    if (description3)
        text += Printed("\t\tdesc3 = %s", description3);
    LogDatabaseError(engine, DB_STATUS_ENGINE_ERROR, DB_SEVERITY_ERROR, text.c_str());
    if (errorCode != e4data)
        WriteDBServerDword(kRebuildIndexesValue, 1);
}
