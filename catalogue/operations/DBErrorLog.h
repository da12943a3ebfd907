#pragma once
// The catalogue's error log and the engine's error hook. Failures of the xBase engine and of
// file operations are appended to "DBErrors.log" in the user's data folder (beside the catalogue
// and the client log, "<AppData>/Qor Systems"), one entry per failure:
//
//   2024-02-29 12:34:56.789; Error Type: Codebase; Error Severity: Error
//   	Description: ...
//
// with the time in UTC, the type "Codebase" for DB_STATUS_ENGINE_ERROR and the code in decimal
// otherwise, and the severity "Information", "Warning", "Error" (1, 2, 3) or its number. The log
// grows without limit. An engine error other than -200 (not a data file) also marks the
// catalogue's indexes for rebuilding (the setting "RebuildIndexes", which the next first
// connection of the process takes up and clears).
//
// Threads: any thread may log; one process-wide lock keeps entries whole and apart.

#include "platform/base/Types.h"
#include "platform/xbase/XBase.h"

#include <string>

enum DBErrorSeverity : int {
    DB_SEVERITY_INFORMATION = 1,
    DB_SEVERITY_WARNING = 2,
    DB_SEVERITY_ERROR = 3,
};

constexpr const char* kDBErrorLogName = "DBErrors.log";

// The settings of the catalogue's engine, DWORD values under the current user's key
// "Software\Qor Systems\DBLocalServer".
constexpr const char* kDBServerKey = "Software\\Qor Systems\\DBLocalServer";
constexpr const char* kRebuildIndexesValue = "RebuildIndexes"; // 1: rebuild at the next connection
constexpr const char* kCacheSizeValue = "CBCacheSize";         // engine memory in bytes, 0: default
DWORD ReadDBServerDword(const char* name, DWORD defaultValue);
LONG WriteDBServerDword(const char* name, DWORD value);

// The entry as it is written, for a UTC time.
std::string FormatDatabaseError(const SYSTEMTIME& utc, int code, int severity, const char* description);
// Appends the entry for now to the log in folder; false, writing nothing, when the folder or
// the file cannot be had.
bool AppendDatabaseError(const std::string& folder, int code, int severity, const char* description);
// The folder the log is kept in, "<AppData>/Qor Systems"; made when create is set and it is
// missing (empty when it cannot be made).
std::string DBErrorLogFolder(bool create);
// Appends the entry to the log in DBErrorLogFolder. The engine is not used.
bool LogDatabaseError(CODE4* engine, int code, int severity, const char* description);

// The engine's error hook (CODE4::errorHook): logs the error as DB_STATUS_ENGINE_ERROR with
// severity Error and, unless it is -200, marks the indexes for rebuilding. Shows nothing.
void CodeBaseErrorHook(CODE4* engine, int errorCode, long extraCode, const char* description1,
                       const char* description2, const char* description3);
