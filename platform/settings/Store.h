#pragma once
// Inside the settings layer: one hive's SQLite connection in this process, the statements
// prepared on it, and a thin statement wrapper. Nothing outside platform/settings includes
// this header.
//
// Threads: a Hive is shared by every thread; all use of its connection and its statements
// happens inside a Hive::Session, which holds the hive's lock.

#include "platform/base/Types.h"

#include <sqlite3.h>

#include <mutex>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace settings {

// The machine hive's file when no variable names it: the system's file when it exists, or when
// this process is the install step and may make it; else the user's stand-in for it.
std::string ChooseMachineHive(const std::string& system, const std::string& standIn);
// "$XDG_CONFIG_HOME/lumvex/machine-settings.db".
std::string MachineHiveStandIn();
// Only the install step makes the system's machine hive (RegAllowMachineHiveCreation).
void SetMakesMachineHive(bool makes);
// Whether the machine hive's file is there but this process cannot write it (another user made
// it) and it is not the stand-in: the stand-in then serves beside it (Registry.cpp).
bool MachineHiveBehindStandIn();

// Schema of a hive (user_version 1):
//   keys(id, parent, name, stamp)   the root key is id 1 with parent 0 and an empty name;
//                                   ids are never reused, so a stale handle cannot reach a
//                                   newer key; names compare without ASCII case
//   vals(key, name, type, data)     data keeps the value's bytes exactly
//   counter(id 1, value)            the count of changes of older stores; the newest change
//                                   stamp is now the root key's, which every change moves
class Hive {
public:
    enum class State { Closed, Writable, ReadOnly, Unavailable };

    // A hive without a variable is the user's stand-in for the machine hive.
    Hive(const char* pathVariable, bool userHive) : pathVariable_(pathVariable), userHive_(userHive) {}
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // The lock and an open connection (opened first, again in a child after fork). db() is
    // null when the hive's file cannot be had.
    class Session {
    public:
        explicit Session(Hive& hive);
        sqlite3* db() const { return hive_.db_; }
        bool Writable() const { return hive_.state_ == State::Writable; }
        // The connection's statement of that text, prepared the first time it is asked for
        // and kept until the connection closes; null when it cannot be prepared (*result then
        // holds the code). *inUse marks it taken while someone binds and steps it; whoever
        // takes it resets it and clears the mark before the session ends.
        sqlite3_stmt* Prepared(const char* sql, int* result, bool** inUse = nullptr);
        // Keys' lines of ancestors (the key, its parent, ... the root), remembered for the life
        // of the connection: a key never moves and ids are never reused, so a line found once
        // stays true while the file is the same one.
        std::unordered_map<sqlite3_int64, std::vector<sqlite3_int64>>& Lines() { return hive_.lines_; }

        // Runs body(db) inside BEGIN IMMEDIATE ... COMMIT, rolling back when body answers
        // anything but ERROR_SUCCESS. ERROR_ACCESS_DENIED when the hive cannot be written.
        template <class Body>
        LONG Write(Body body)
        {
            LONG rc = Begin();
            if (rc != 0)
                return rc;
            rc = body(hive_.db_);
            return End(rc);
        }

    private:
        LONG Begin();
        LONG End(LONG rc);

        Hive& hive_;
        std::lock_guard<std::mutex> lock_;
    };

    // Closes the connection; the next session opens it again from the environment.
    void Close();
    // The file this hive opens, as the environment names it now.
    std::string Path() const;

    // Runs at fork: the parent closes its connection under the lock so that the child
    // inherits no connection state, and the child starts with the lock free.
    void LockForFork();
    void UnlockAfterFork();

private:
    void EnsureOpen();
    void CloseLocked();
    bool OpenWritable(const std::string& path);
    bool OpenReadOnly(const std::string& path);

    const char* pathVariable_;
    bool userHive_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    // Preparing a statement costs more than running one of these: each is prepared once per
    // connection.
    struct Kept {
        sqlite3_stmt* stmt;
        bool inUse;
    };
    // Looked up by the text as given, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> statements_;
    std::unordered_map<sqlite3_int64, std::vector<sqlite3_int64>> lines_;
    State state_ = State::Closed;
    pid_t pid_ = 0;
};

Hive& UserHive();
Hive& MachineHive();
// The user's stand-in, opened beside a machine hive this process cannot write.
Hive& MachineStandInHive();

// A prepared statement; a failed prepare makes Step answer its code.
class Statement {
public:
    // Prepared for this object alone and finalized when it goes.
    Statement(sqlite3* db, const char* sql);
    // The session's kept statement of that text (Hive::Session::Prepared), reset when this
    // goes; one prepared for this object alone while the kept one is in use.
    Statement(Hive::Session& session, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, sqlite3_int64 value);
    Statement& BindText(int index, const char* text);
    Statement& BindBlob(int index, const void* data, DWORD size);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Ready to be bound and stepped again.
    void Reset() { sqlite3_reset(stmt_); }

    sqlite3_int64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    const char* Text(int column) const;
    // Text and blob lengths in bytes.
    DWORD Bytes(int column) const { return static_cast<DWORD>(sqlite3_column_bytes(stmt_, column)); }
    const void* Blob(int column) const { return sqlite3_column_blob(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_;
    bool* kept_ = nullptr; // the kept statement's in-use mark
};

// A statement run to its end; SQLITE_DONE or the error.
int Execute(sqlite3* db, const char* sql);

// Win32 codes for SQLite failures while reading and while writing.
LONG ReadError(int sqliteResult);
LONG WriteError(int sqliteResult);

}  // namespace settings
