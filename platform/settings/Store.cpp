#include "platform/settings/Store.h"

#include "platform/base/DiscSync.h"
#include "platform/base/Errors.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace settings {
namespace {

constexpr int kBusyTimeoutMs = 10000;
// SQLITE_BUSY can still come back after the busy handler gave up (or without it being
// called, during recovery of another process's WAL); retry up to this long in all.
constexpr auto kBusyDeadline = std::chrono::seconds(30);

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    stamp INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS counter(id INTEGER PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, 0, '');
INSERT OR IGNORE INTO counter(id, value) VALUES(1, 0);
PRAGMA user_version = 1;
)sql";

bool IsBusy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Runs a statement, retrying while another process holds the store.
int ExecuteRetrying(sqlite3* db, const char* sql)
{
    auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
    for (;;) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs a kept statement without a result to its end as ExecuteRetrying does, and resets it.
int StepRetrying(sqlite3_stmt* stmt)
{
    auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
    for (;;) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE)
            return SQLITE_OK;
        if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Makes every missing folder above the file, with the given mode.
void MakeParentFolders(const std::string& file, mode_t mode)
{
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        std::string folder = file.substr(0, slash);
        if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
            return;
    }
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    struct passwd pw, *found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

// Percent-escapes a path for an SQLite file: URI.
std::string FileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

bool JournalIsWal(sqlite3* db)
{
    Statement wal(db, "PRAGMA journal_mode = WAL");
    return wal.Step() == SQLITE_ROW && sqlite3_stricmp(wal.Text(0), "wal") == 0;
}

bool HasRootKey(sqlite3* db)
{
    Statement s(db, "SELECT 1 FROM keys WHERE id = 1");
    return s.Step() == SQLITE_ROW;
}

std::vector<sqlite3*>& InheritedConnections()
{
    // Connections a child inherited without the fork handlers (never used, never closed:
    // closing them could disturb the parent's locks).
    static std::vector<sqlite3*>* list = new std::vector<sqlite3*>;
    return *list;
}

// This process's id, asked of the system once and again in a child made by fork (whose
// handlers are in place before any connection is opened): not once per session.
std::atomic<pid_t> g_processId{0};

pid_t ProcessId()
{
    pid_t pid = g_processId.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = getpid();
        g_processId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

void RegisterForkHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(
            [] {
                UserHive().LockForFork();
                MachineHive().LockForFork();
                MachineStandInHive().LockForFork();
            },
            [] {
                MachineStandInHive().UnlockAfterFork();
                MachineHive().UnlockAfterFork();
                UserHive().UnlockAfterFork();
            },
            [] {
                g_processId.store(getpid(), std::memory_order_relaxed);
                MachineStandInHive().UnlockAfterFork();
                MachineHive().UnlockAfterFork();
                UserHive().UnlockAfterFork();
            });
    });
}

}  // namespace

Hive& UserHive()
{
    static Hive* hive = new Hive("LUMVEX_USER_SETTINGS", true);
    return *hive;
}

Hive& MachineHive()
{
    static Hive* hive = new Hive("LUMVEX_MACHINE_SETTINGS", false);
    return *hive;
}

Hive& MachineStandInHive()
{
    static Hive* hive = new Hive(nullptr, false);
    return *hive;
}

Hive::Session::Session(Hive& hive) : hive_(hive), lock_(hive.mutex_)
{
    hive_.EnsureOpen();
}

sqlite3_stmt* Hive::Session::Prepared(const char* sql, int* result, bool** inUse)
{
    *result = SQLITE_OK;
    if (!hive_.db_) {
        *result = SQLITE_MISUSE;
        return nullptr;
    }
    auto found = hive_.statements_.find(std::string_view(sql));
    if (found == hive_.statements_.end()) {
        sqlite3_stmt* stmt = nullptr;
        *result = sqlite3_prepare_v3(hive_.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (*result != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        found = hive_.statements_.emplace(sql, Kept{stmt, false}).first;
    }
    if (inUse)
        *inUse = &found->second.inUse;
    return found->second.stmt;
}

LONG Hive::Session::Begin()
{
    if (!hive_.db_ || hive_.state_ != State::Writable)
        return ERROR_ACCESS_DENIED;
    int rc = SQLITE_OK;
    sqlite3_stmt* begin = Prepared("BEGIN IMMEDIATE", &rc);
    if (begin)
        rc = StepRetrying(begin);
    return rc == SQLITE_OK ? ERROR_SUCCESS : WriteError(rc);
}

LONG Hive::Session::End(LONG rc)
{
    if (rc == ERROR_SUCCESS) {
        int commit = SQLITE_OK;
        sqlite3_stmt* statement = Prepared("COMMIT", &commit);
        if (statement)
            commit = StepRetrying(statement);
        if (commit == SQLITE_OK)
            return ERROR_SUCCESS;
        rc = WriteError(commit);
    }
    // After some errors SQLite has already rolled back; then this fails harmlessly.
    sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A key made in the transaction is gone, and its id may be given again.
    hive_.lines_.clear();
    return rc;
}

void Hive::LockForFork()
{
    mutex_.lock();
    CloseLocked();
}

void Hive::UnlockAfterFork()
{
    mutex_.unlock();
}

void Hive::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

void Hive::CloseLocked()
{
    // An inherited connection's statements are left as they are, like the connection.
    if (db_ && pid_ == ProcessId()) {
        for (auto& [sql, kept] : statements_)
            sqlite3_finalize(kept.stmt);
    }
    statements_.clear();
    lines_.clear();
    if (db_ && pid_ == ProcessId())
        sqlite3_close_v2(db_);
    else if (db_)
        InheritedConnections().push_back(db_);
    db_ = nullptr;
    state_ = State::Closed;
}

namespace {

// The user's settings hold shares' and services' data: a hive made by an older version, or
// copied in, that others may read is made the owner's alone, with the journal files beside it.
// Only bits are taken away, so a hive that no one may write stays read-only.
void MakeOwnersOnly(const std::string& path, struct stat* st)
{
    if ((st->st_mode & 077) == 0 || st->st_uid != geteuid())
        return;
    if (chmod(path.c_str(), st->st_mode & 0700) == 0)
        st->st_mode &= ~static_cast<mode_t>(077);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string journal = path + suffix;
        struct stat js;
        if (lstat(journal.c_str(), &js) == 0 && S_ISREG(js.st_mode) && js.st_uid == geteuid() && (js.st_mode & 077))
            chmod(journal.c_str(), js.st_mode & 0700);
    }
}

}  // namespace

namespace {

// Whether this process could make the file: its nearest existing folder lets it write there.
bool CanMakeFile(const std::string& file)
{
    std::string folder = file;
    for (;;) {
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos)
            return false;
        folder.resize(slash == 0 ? 1 : slash);
        struct stat st;
        if (stat(folder.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
        if (errno != ENOENT || folder == "/")
            return false;
    }
}

std::string UserConfigFolder()
{
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return (config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config") + "/lumvex";
}

constexpr char kSystemMachineHive[] = "/var/lib/lumvex/settings.db";

// A program run once as root made a system file holding only its own values, read-only for
// every user after it: only the install step makes that file.
std::atomic<bool> g_makesMachineHive{false};

}  // namespace

void SetMakesMachineHive(bool makes)
{
    g_makesMachineHive.store(makes);
}

std::string ChooseMachineHive(const std::string& system, const std::string& standIn)
{
    struct stat st;
    if (stat(system.c_str(), &st) == 0)
        return system;
    return g_makesMachineHive.load() && CanMakeFile(system) ? system : standIn;
}

bool MachineHiveBehindStandIn()
{
    Hive& machine = MachineHive();
    {
        Hive::Session session(machine);
        if (!session.db() || session.Writable())
            return false;
    }
    return machine.Path() != MachineHiveStandIn();
}

std::string MachineHiveStandIn()
{
    return UserConfigFolder() + "/machine-settings.db";
}

std::string Hive::Path() const
{
    if (!pathVariable_)
        return MachineHiveStandIn();
    const char* path = std::getenv(pathVariable_);
    if (path && *path)
        return path;
    if (!userHive_)
        return ChooseMachineHive(kSystemMachineHive, MachineHiveStandIn());
    return UserConfigFolder() + "/settings.db";
}

void Hive::EnsureOpen()
{
    RegisterForkHandlers();
    if (db_ && pid_ != ProcessId())
        CloseLocked();
    if (state_ == State::Writable || state_ == State::ReadOnly)
        return;
    // Closed, or unavailable at the last try: a hive may have been made since.
    pid_ = ProcessId();
    std::string path = Path();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            state_ = State::Unavailable;
            return;
        }
        // The stand-in for the machine hive lives among the user's own settings, as privately.
        const bool personal = userHive_ || path == MachineHiveStandIn();
        MakeParentFolders(path, personal ? 0700 : 0755);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, personal ? 0600 : 0644);
        if (fd >= 0)
            close(fd);
        if (stat(path.c_str(), &st) != 0) {
            state_ = State::Unavailable;
            return;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        state_ = State::Unavailable;
        return;
    }
    if (userHive_)
        MakeOwnersOnly(path, &st);
    bool writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
    if (writable && OpenWritable(path))
        state_ = State::Writable;
    else if (OpenReadOnly(path))
        state_ = State::ReadOnly;
    else
        state_ = State::Unavailable;
}

bool Hive::OpenWritable(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // A test run leaves synchronisation out from the first change, the journal's own.
        const char* synchronous = base::DiscSyncsOn() ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = OFF";
        bool ok = base::DiscSyncsOn() || ExecuteRetrying(db_, synchronous) == SQLITE_OK;
        // The folder must take the -wal file too; when it cannot, the hive is read-only.
        ok = ok && JournalIsWal(db_);
        ok = ok && ExecuteRetrying(db_, synchronous) == SQLITE_OK;
        // A change writes two pages (its value's and its keys' stamps): checkpointed after
        // twice SQLite's usual count of pages, the journal is synchronised to disc as often per
        // change as a store of one page per change is.
        ok = ok && ExecuteRetrying(db_, "PRAGMA wal_autocheckpoint = 2000") == SQLITE_OK;
        ok = ok && ExecuteRetrying(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok) {
            ok = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                 ExecuteRetrying(db_, "COMMIT") == SQLITE_OK;
            if (!ok)
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (ok)
            return true;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
}

bool Hive::OpenReadOnly(const std::string& path)
{
    // A reader of a WAL database needs its -shm file; when neither that file nor the
    // folder is writable (another user's machine hive), read the file as it stands.
    const std::string uris[] = {FileUri(path) + "?mode=ro", FileUri(path) + "?mode=ro&immutable=1"};
    for (const std::string& uri : uris) {
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            if (HasRootKey(db_))
                return true;
        }
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return false;
}

Statement::Statement(sqlite3* db, const char* sql)
{
    prepareResult_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
}

Statement::Statement(Hive::Session& session, const char* sql)
{
    bool* inUse = nullptr;
    stmt_ = session.Prepared(sql, &prepareResult_, &inUse);
    if (stmt_ && !*inUse) {
        kept_ = inUse;
        *kept_ = true;
    } else if (stmt_) {
        // Another object of the same text is still using the kept one.
        stmt_ = nullptr;
        prepareResult_ = sqlite3_prepare_v2(session.db(), sql, -1, &stmt_, nullptr);
    }
}

Statement::~Statement()
{
    if (!kept_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // A statement left unreset would keep its read transaction, and with it an old snapshot.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *kept_ = false;
}

Statement& Statement::Bind(int index, sqlite3_int64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::BindText(int index, const char* text)
{
    sqlite3_bind_text(stmt_, index, text ? text : "", -1, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, DWORD size)
{
    // A null pointer would bind NULL rather than an empty value.
    sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT);
    return *this;
}

int Statement::Step()
{
    if (prepareResult_ != SQLITE_OK)
        return prepareResult_;
    return sqlite3_step(stmt_);
}

const char* Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

int Execute(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
    }
    return rc;
}

LONG ReadError(int sqliteResult)
{
    switch (sqliteResult & 0xFF) {
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_TIMEOUT;
    default:
        return ERROR_CANTREAD;
    }
}

LONG WriteError(int sqliteResult)
{
    switch (sqliteResult & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return ERROR_CANTWRITE;
    default:
        return ReadError(sqliteResult);
    }
}

}  // namespace settings
