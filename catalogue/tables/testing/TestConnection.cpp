#include "catalogue/tables/testing/TestConnection.h"

#include "platform/files/Paths.h"

#include <cstring>

namespace tabletest {

TestConnection::TestConnection(int mode, const std::string& folder)
    : folder_(folder.empty() ? dir_.path() + "/" : folder), mode_(mode)
{
    engine_.owner = this;
    code4init(&engine_);
    // As the connection core sets up its engine for each mode.
    engine_.errOpen = 0;
    engine_.autoOpen = 1;
    engine_.errDefaultUnique = r4unique;
    engine_.errorHook = ErrorHook;
    const bool exclusive = mode == DB_MODE_EXCLUSIVE || mode == DB_MODE_EXCLUSIVE_NO_TABLES;
    engine_.accessMode = exclusive ? OPEN4DENY_RW : OPEN4DENY_NONE;
    engine_.lockAttempts = exclusive ? 1 : 3;
    engine_.lockEnforce = exclusive ? 0 : 1;
    engine_.readOnly = mode == DB_MODE_READ_ONLY ? 1 : 0;
    engine_.optimize = mode == DB_MODE_READ_ONLY ? 1 : exclusive ? -1 : 0;
    engine_.optimizeWrite = exclusive ? -1 : 0;
}

TestConnection::~TestConnection()
{
    code4initUndo(&engine_);
}

int TestConnection::TakeCodeBaseError(int engineResult)
{
    if (engineResult == 0) {
        error4set(&engine_, 0);
        lastEngineError = 0;
        lastEngineText.clear();
        return DB_STATUS_SUCCESS;
    }
    int code = error4code(&engine_);
    lastEngineError = code != 0 ? code : engineResult;
    lastEngineText = error4text(&engine_, lastEngineError);
    error4set(&engine_, 0);
    return DB_STATUS_ENGINE_ERROR;
}

int TestConnection::RecordWindowsError(int error)
{
    lastFileError = files::ErrorFromErrno(error);
    lastFileText = std::strerror(error);
    errorLog.push_back("1014: " + lastFileText);
    return DB_STATUS_FILE_ERROR;
}

void TestConnection::Trace(const char* label, const char* message)
{
    trace.push_back({label ? label : "", message ? message : ""});
}

bool TestConnection::Traced(const std::string& text) const
{
    for (const TraceLine& line : trace)
        if (line.message.find(text) != std::string::npos)
            return true;
    return false;
}

CDBTableBase* TestConnection::GetTable(DBTableKind kind)
{
    auto it = tables_.find(kind);
    return it == tables_.end() ? nullptr : it->second;
}

CDBTableBase* TestConnection::GetThumbTable(std::int64_t definitionId)
{
    auto it = thumbs_.find(definitionId);
    return it == thumbs_.end() ? nullptr : it->second;
}

void TestConnection::ErrorHook(CODE4* c4, int code, long extra, const char* desc1, const char*, const char*)
{
    auto* owner = static_cast<Engine*>(c4)->owner;
    owner->errorLog.push_back("Codebase Error=" + std::to_string(code) + " (" + std::to_string(extra) +
                              "), file=" + (desc1 ? desc1 : "") + ", desc=" + error4text(c4, code));
}

} // namespace tabletest
