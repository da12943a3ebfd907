#include "platform/settings/Registry.h"

#include "platform/settings/Store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using settings::Hive;
using settings::Statement;
using Session = settings::Hive::Session;

// Which file a machine handle's id is of: the machine hive as a whole, or one of the two files
// that serve it while the machine's file cannot be written (see "Behind the stand-in" below).
enum class Layer { kWhole, kMachineFile, kStandIn };

// A handle never changes after it is made, so several threads may use it at once. A machine
// handle also keeps its path from the root, by which it is found in the other file.
struct RegistryKey {
    bool machine;
    sqlite3_int64 id;
    REGSAM access;
    bool predefined;
    Layer layer = Layer::kWhole;
    std::string path;
};

namespace {

constexpr sqlite3_int64 kRootId = 1;
constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr std::size_t kMaxLevels = 4096;
constexpr std::size_t kRememberedLines = 4096;
constexpr std::size_t kStampsAtOnce = 16;

// The values and the keys of the subtree under key ?1 (the keys but ?2).
constexpr const char* kDeleteTreeValues =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id) "
    "DELETE FROM vals WHERE key IN (SELECT id FROM tree)";
constexpr const char* kDeleteTreeKeys =
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id) "
    "DELETE FROM keys WHERE id IN (SELECT id FROM tree) AND id <> ?2";

// A value set under key ?1; the name keeps the spelling it was first stored with.
constexpr const char* kUpsertValue = "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                                     "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data";

RegistryKey g_userRoot{false, kRootId, KEY_ALL_ACCESS, true, Layer::kWhole, {}};
RegistryKey g_machineRoot{true, kRootId, KEY_ALL_ACCESS, true, Layer::kWhole, {}};
RegistryKey g_machineFileRoot{true, kRootId, KEY_ALL_ACCESS, true, Layer::kMachineFile, {}};
RegistryKey g_standInRoot{true, kRootId, KEY_ALL_ACCESS, true, Layer::kStandIn, {}};

Hive& HiveOf(HKEY key)
{
    if (!key->machine)
        return settings::UserHive();
    return key->layer == Layer::kStandIn ? settings::MachineStandInHive() : settings::MachineHive();
}

using Path = std::vector<std::string>;

std::string JoinPath(const std::string& base, const Path& parts)
{
    std::string path = base;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "\\") + part;
    return path;
}

// Splits "a\b\c"; empty levels other than a leading one are skipped.
LONG SplitPath(const char* subKey, Path& parts)
{
    if (!subKey)
        return ERROR_SUCCESS;
    if (subKey[0] == '\\')
        return ERROR_BAD_PATHNAME;
    for (const char* p = subKey; *p;) {
        const char* end = std::strchr(p, '\\');
        if (!end)
            end = p + std::strlen(p);
        if (static_cast<std::size_t>(end - p) > kMaxKeyNameBytes)
            return ERROR_INVALID_PARAMETER;
        if (end > p)
            parts.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    return ERROR_SUCCESS;
}

// ERROR_SUCCESS when the key is there, ERROR_KEY_DELETED when it is gone.
LONG CheckKey(Session& session, sqlite3_int64 id)
{
    Statement s(session, "SELECT 1 FROM keys WHERE id = ?1");
    int rc = s.Bind(1, id).Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : settings::ReadError(rc);
}

LONG FindChild(Session& session, sqlite3_int64 parent, const std::string& name, sqlite3_int64* id)
{
    Statement s(session, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    int rc = s.Bind(1, parent).BindText(2, name.c_str()).Step();
    if (rc == SQLITE_ROW) {
        *id = s.Int(0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : settings::ReadError(rc);
}

LONG Resolve(Session& session, sqlite3_int64 start, const Path& parts, sqlite3_int64* id)
{
    LONG rc = CheckKey(session, start);
    *id = start;
    for (std::size_t i = 0; rc == ERROR_SUCCESS && i < parts.size(); ++i)
        rc = FindChild(session, *id, parts[i], id);
    return rc;
}

LONG ParentOf(Session& session, sqlite3_int64 id, sqlite3_int64* parent)
{
    Statement s(session, "SELECT parent FROM keys WHERE id = ?1");
    int rc = s.Bind(1, id).Step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? ERROR_KEY_DELETED : settings::ReadError(rc);
    *parent = s.Int(0);
    return ERROR_SUCCESS;
}

// "UPDATE keys SET stamp = ?1 WHERE id IN (?2, ..., ?count+1)".
const std::string& StampStatement(std::size_t count)
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all(kStampsAtOnce + 1);
        for (std::size_t n = 1; n <= kStampsAtOnce; ++n) {
            all[n] = "UPDATE OR FAIL keys SET stamp = ?1 WHERE id IN (?2";
            for (std::size_t k = 2; k <= n; ++k)
                all[n] += ", ?" + std::to_string(k + 1);
            all[n] += ")";
        }
        return all;
    }();
    return texts[count];
}

// The key, its parent, ... the root, as the connection remembers it or found now.
LONG LineOf(Session& session, sqlite3_int64 id, const std::vector<sqlite3_int64>** line)
{
    auto& lines = session.Lines();
    if (auto found = lines.find(id); found != lines.end()) {
        *line = &found->second;
        return ERROR_SUCCESS;
    }
    std::vector<sqlite3_int64> walked;
    Statement up(session, "SELECT parent FROM keys WHERE id = ?1");
    for (sqlite3_int64 key = id; key != 0;) {
        // A line longer than this can only be a loop in a damaged store.
        if (walked.size() == kMaxLevels)
            return ERROR_BADDB;
        walked.push_back(key);
        const int rc = up.Bind(1, key).Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return settings::ReadError(rc);
        key = rc == SQLITE_ROW ? up.Int(0) : 0;
        up.Reset();
    }
    if (lines.size() >= kRememberedLines)
        lines.clear();
    *line = &lines.emplace(id, std::move(walked)).first->second;
    return ERROR_SUCCESS;
}

// Gives the key and each of its ancestors a new change stamp (inside a write); ERROR_KEY_DELETED
// when the key is not there (any more). Every change
// stamps the root, so the root's stamp is the newest one and the next is one more: the write
// lock makes that one number per change in every process. (Older stores also counted in the
// counter table; a stamp never falls below its count.)
LONG Touch(Session& session, sqlite3_int64 id)
{
    Statement read(session, "SELECT max((SELECT stamp FROM keys WHERE id = 1), "
                            "(SELECT value FROM counter WHERE id = 1)) + 1");
    int rc = read.Step();
    if (rc != SQLITE_ROW)
        return settings::WriteError(rc);
    const sqlite3_int64 stamp = read.Int(0);
    const std::vector<sqlite3_int64>* line = nullptr;
    if (LONG found = LineOf(session, id, &line); found != ERROR_SUCCESS)
        return found;
    // One statement for up to kStampsAtOnce keys of the line. A key that is there has all its
    // ancestors: fewer stamped keys than the line holds means the key is gone.
    std::size_t stamped = 0;
    for (std::size_t at = 0; at < line->size(); at += kStampsAtOnce) {
        const std::size_t count = std::min(kStampsAtOnce, line->size() - at);
        Statement mark(session, StampStatement(count).c_str());
        mark.Bind(1, stamp);
        for (std::size_t k = 0; k < count; ++k)
            mark.Bind(static_cast<int>(k) + 2, (*line)[at + k]);
        if ((rc = mark.Step()) != SQLITE_DONE)
            return settings::WriteError(rc);
        stamped += static_cast<std::size_t>(sqlite3_changes(session.db()));
    }
    return stamped == line->size() ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG CreatePath(Session& session, sqlite3_int64 start, const Path& parts, sqlite3_int64* id, bool* created)
{
    LONG rc = CheckKey(session, start);
    *id = start;
    for (std::size_t i = 0; rc == ERROR_SUCCESS && i < parts.size(); ++i) {
        rc = FindChild(session, *id, parts[i], id);
        if (rc != ERROR_FILE_NOT_FOUND)
            continue;
        Statement insert(session, "INSERT INTO keys(parent, name) VALUES(?1, ?2)");
        int step = insert.Bind(1, *id).BindText(2, parts[i].c_str()).Step();
        if (step != SQLITE_DONE)
            return settings::WriteError(step);
        *id = sqlite3_last_insert_rowid(session.db());
        *created = true;
        rc = ERROR_SUCCESS;
    }
    if (rc == ERROR_SUCCESS && *created)
        rc = Touch(session, *id);
    return rc;
}

// Win32's rules for handing a value to a caller's buffer.
LONG CopyValue(const void* bytes, DWORD length, DWORD valueType, DWORD* type, BYTE* data, DWORD* size)
{
    if (type)
        *type = valueType;
    if (!size)
        return ERROR_SUCCESS;
    if (data && *size < length) {
        *size = length;
        return ERROR_MORE_DATA;
    }
    if (data && length)
        std::memcpy(data, bytes, length);
    *size = length;
    return ERROR_SUCCESS;
}

LONG CopyName(const char* text, DWORD length, char* name, DWORD* nameSize)
{
    if (length + 1 > *nameSize)
        return ERROR_MORE_DATA;
    std::memcpy(name, text, length);
    name[length] = 0;
    *nameSize = length;
    return ERROR_SUCCESS;
}

HKEY NewHandle(HKEY parent, sqlite3_int64 id, REGSAM access, const Path& parts)
{
    return new (std::nothrow) RegistryKey{parent->machine, id, access, false, parent->layer,
                                          parent->machine ? JoinPath(parent->path, parts) : std::string()};
}

// The end of a lookup that found no row: the key may be gone, else the answer is `missing`.
LONG Missing(Session& session, sqlite3_int64 id, LONG missing)
{
    LONG rc = CheckKey(session, id);
    return rc == ERROR_SUCCESS ? missing : rc;
}

// ---- Behind the stand-in
//
// A machine hive whose file this process cannot write (another user made it: the install step
// run by the administrator, or a program run once as root) is read with the user's stand-in
// behind it: a key or value the file lacks is the stand-in's, and changes the file cannot take
// go to the stand-in. A value the file holds stays as the file has it. Handles are then found
// by their path in each file.

bool Layered(HKEY key)
{
    return key->machine && key->layer == Layer::kWhole && settings::MachineHiveBehindStandIn();
}

constexpr HKEY kLayers[] = {&g_machineFileRoot, &g_standInRoot};

// The key of the path in the file, or null (*rc says why).
HKEY OpenIn(HKEY layer, const std::string& path, REGSAM access, LONG* rc)
{
    HKEY key = nullptr;
    *rc = RegOpenKeyEx(layer, path.empty() ? nullptr : path.c_str(), access, &key);
    return *rc == ERROR_SUCCESS ? key : nullptr;
}

bool IsIn(HKEY layer, const std::string& path)
{
    LONG rc;
    HKEY key = OpenIn(layer, path, KEY_READ, &rc);
    if (!key)
        return false;
    RegCloseKey(key);
    return true;
}

bool IsInEither(const std::string& path)
{
    return IsIn(&g_machineFileRoot, path) || IsIn(&g_standInRoot, path);
}

bool FileHasValue(const std::string& path, const char* name)
{
    LONG rc;
    HKEY key = OpenIn(&g_machineFileRoot, path, KEY_QUERY_VALUE, &rc);
    if (!key)
        return false;
    DWORD size = 0;
    rc = RegQueryValueEx(key, name, nullptr, nullptr, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The path made in the stand-in, with that access.
LONG MakeInStandIn(const std::string& path, REGSAM access, HKEY* key)
{
    return RegCreateKeyEx(&g_standInRoot, path.empty() ? nullptr : path.c_str(), access, key, nullptr);
}

HKEY NewLayeredHandle(const std::string& path, REGSAM access)
{
    return new (std::nothrow) RegistryKey{true, 0, access, false, Layer::kWhole, path};
}

LONG LayeredOpen(HKEY parent, const Path& parts, REGSAM access, HKEY* result)
{
    const std::string path = JoinPath(parent->path, parts);
    if (!IsInEither(path))
        return ERROR_FILE_NOT_FOUND;
    if (access & kWriteAccess) {
        HKEY made = nullptr;
        if (LONG rc = MakeInStandIn(path, KEY_WRITE, &made); rc != ERROR_SUCCESS)
            return rc;
        RegCloseKey(made);
    }
    *result = NewLayeredHandle(path, access);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG LayeredCreate(HKEY parent, const Path& parts, REGSAM access, HKEY* result, DWORD* disposition)
{
    const std::string path = JoinPath(parent->path, parts);
    const bool found = IsInEither(path);
    if (!found && !(parent->access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    if (!found || (access & kWriteAccess)) {
        HKEY made = nullptr;
        if (LONG rc = MakeInStandIn(path, KEY_WRITE, &made); rc != ERROR_SUCCESS)
            return rc;
        RegCloseKey(made);
    }
    *result = NewLayeredHandle(path, access);
    if (!*result)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (disposition)
        *disposition = found ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

// The file's value first, then the stand-in's.
LONG LayeredQuery(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    bool keyFound = false;
    for (HKEY layer : kLayers) {
        LONG rc;
        HKEY in = OpenIn(layer, key->path, KEY_QUERY_VALUE, &rc);
        if (!in)
            continue;
        keyFound = true;
        rc = RegQueryValueEx(in, name, type, data, size);
        RegCloseKey(in);
        if (rc != ERROR_FILE_NOT_FOUND)
            return rc;
    }
    return keyFound ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

LONG LayeredSet(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    if (FileHasValue(key->path, name))
        return ERROR_ACCESS_DENIED;
    if (!IsInEither(key->path))
        return ERROR_KEY_DELETED;
    HKEY in = nullptr;
    LONG rc = MakeInStandIn(key->path, KEY_SET_VALUE, &in);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueEx(in, name, type, data, size);
    RegCloseKey(in);
    return rc;
}

LONG LayeredDeleteValue(HKEY key, const char* name)
{
    if (FileHasValue(key->path, name))
        return ERROR_ACCESS_DENIED;
    LONG rc;
    HKEY in = OpenIn(&g_standInRoot, key->path, KEY_SET_VALUE, &rc);
    if (!in)
        return IsIn(&g_machineFileRoot, key->path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    rc = RegDeleteValue(in, name);
    RegCloseKey(in);
    return rc;
}

// A change of a whole key: the stand-in's alone, for a key the file does not hold.
template <class Change> LONG LayeredKeyChange(const std::string& path, Change change)
{
    if (IsIn(&g_machineFileRoot, path))
        return ERROR_ACCESS_DENIED;
    return change(path.empty() ? nullptr : path.c_str());
}

// ASCII case folded, as the hives' names compare.
bool NameLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
    });
}

// The names of the key's sub-keys (or values) in both files, each once, in the hives' order.
LONG LayeredNames(HKEY key, bool values, std::vector<std::string>* names)
{
    bool keyFound = false;
    for (HKEY layer : kLayers) {
        LONG rc;
        HKEY in = OpenIn(layer, key->path, KEY_READ, &rc);
        if (!in)
            continue;
        keyFound = true;
        std::vector<char> name(256);
        for (DWORD index = 0;;) {
            DWORD length = static_cast<DWORD>(name.size());
            rc = values ? RegEnumValue(in, index, name.data(), &length, nullptr, nullptr, nullptr)
                        : RegEnumKeyEx(in, index, name.data(), &length);
            if (rc == ERROR_MORE_DATA) {
                name.resize(name.size() * 4);
                continue;
            }
            if (rc != ERROR_SUCCESS)
                break;
            names->emplace_back(name.data(), length);
            ++index;
        }
        RegCloseKey(in);
        if (rc != ERROR_NO_MORE_ITEMS)
            return rc;
    }
    std::stable_sort(names->begin(), names->end(), NameLess);
    names->erase(std::unique(names->begin(), names->end(),
                             [](const std::string& a, const std::string& b) {
                                 return !NameLess(a, b) && !NameLess(b, a);
                             }),
                 names->end());
    return keyFound ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG LayeredEnum(HKEY key, bool values, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data,
                 DWORD* dataSize)
{
    std::vector<std::string> names;
    if (LONG rc = LayeredNames(key, values, &names); rc != ERROR_SUCCESS)
        return rc;
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& found = names[index];
    LONG nameResult = CopyName(found.c_str(), static_cast<DWORD>(found.size()), name, nameSize);
    if (!values)
        return nameResult;
    LONG dataResult = ERROR_SUCCESS;
    if (type || dataSize) {
        DWORD ignored = 0;
        dataResult = LayeredQuery(key, found.c_str(), type, data, dataSize ? dataSize : &ignored);
    }
    return nameResult != ERROR_SUCCESS ? nameResult : dataResult;
}

LONG LayeredInfo(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                 DWORD* maxValueLen)
{
    std::vector<std::string> keys, names;
    LONG rc = LayeredNames(key, false, &keys);
    if (rc == ERROR_SUCCESS)
        rc = LayeredNames(key, true, &names);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD longestKey = 0, longestName = 0, longestValue = 0;
    for (const std::string& k : keys)
        longestKey = std::max(longestKey, static_cast<DWORD>(k.size()));
    for (const std::string& n : names) {
        longestName = std::max(longestName, static_cast<DWORD>(n.size()));
        DWORD size = 0;
        if (LayeredQuery(key, n.c_str(), nullptr, nullptr, &size) == ERROR_SUCCESS)
            longestValue = std::max(longestValue, size);
    }
    const struct {
        DWORD* out;
        DWORD value;
    } answers[] = {{subKeys, static_cast<DWORD>(keys.size())}, {maxSubKeyLen, longestKey},
                   {values, static_cast<DWORD>(names.size())}, {maxValueNameLen, longestName},
                   {maxValueLen, longestValue}};
    for (const auto& a : answers) {
        if (a.out)
            *a.out = a.value;
    }
    return ERROR_SUCCESS;
}

// Both files' stamps added: a change in either moves it.
LONG LayeredStamp(HKEY key, ULONGLONG* stamp)
{
    bool keyFound = false;
    *stamp = 0;
    for (HKEY layer : kLayers) {
        LONG rc;
        HKEY in = OpenIn(layer, key->path, KEY_NOTIFY, &rc);
        if (!in)
            continue;
        ULONGLONG one = 0;
        rc = RegGetChangeStamp(in, &one);
        RegCloseKey(in);
        if (rc != ERROR_SUCCESS)
            return rc;
        keyFound = true;
        *stamp += one;
    }
    return keyFound ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace

HKEY const HKEY_CURRENT_USER = &g_userRoot;
HKEY const HKEY_LOCAL_MACHINE = &g_machineRoot;

LONG RegOpenKeyEx(HKEY parent, const char* subKey, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!parent)
        return ERROR_INVALID_HANDLE;
    Path parts;
    LONG rc = SplitPath(subKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (Layered(parent))
        return LayeredOpen(parent, parts, access, result);
    Hive::Session session(HiveOf(parent));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    sqlite3_int64 id;
    if ((rc = Resolve(session, parent->id, parts, &id)) != ERROR_SUCCESS)
        return rc;
    if ((access & kWriteAccess) && !session.Writable())
        return ERROR_ACCESS_DENIED;
    *result = NewHandle(parent, id, access, parts);
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegCreateKeyEx(HKEY parent, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!parent)
        return ERROR_INVALID_HANDLE;
    Path parts;
    LONG rc = SplitPath(subKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (Layered(parent))
        return LayeredCreate(parent, parts, access, result, disposition);
    Hive::Session session(HiveOf(parent));
    if (!session.db() || ((access & kWriteAccess) && !session.Writable()))
        return ERROR_ACCESS_DENIED;
    // Most calls find the key; only a missing level needs the write lock.
    sqlite3_int64 id;
    bool created = false;
    rc = Resolve(session, parent->id, parts, &id);
    if (rc == ERROR_FILE_NOT_FOUND) {
        if (!(parent->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        rc = session.Write([&](sqlite3*) { return CreatePath(session, parent->id, parts, &id, &created); });
    }
    if (rc != ERROR_SUCCESS)
        return rc;
    *result = NewHandle(parent, id, access, parts);
    if (!*result)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredQuery(key, name, type, data, size);
    Hive::Session session(HiveOf(key));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    Statement s(session, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    int rc = s.Bind(1, key->id).BindText(2, name).Step();
    if (rc == SQLITE_DONE)
        return Missing(session, key->id, ERROR_FILE_NOT_FOUND);
    if (rc != SQLITE_ROW)
        return settings::ReadError(rc);
    return CopyValue(s.Blob(1), s.Bytes(1), static_cast<DWORD>(s.Int(0)), type, data, size);
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredSet(key, name, type, data, size);
    Hive::Session session(HiveOf(key));
    return session.Write([&](sqlite3*) {
        // The stamps first: they also find a key that is gone.
        LONG rc = Touch(session, key->id);
        if (rc != ERROR_SUCCESS)
            return rc;
        Statement s(session, kUpsertValue);
        int step = s.Bind(1, key->id).BindText(2, name).Bind(3, type).BindBlob(4, data, size).Step();
        return step == SQLITE_DONE ? ERROR_SUCCESS : settings::WriteError(step);
    });
}

LONG RegDeleteValue(HKEY key, const char* name)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredDeleteValue(key, name);
    Hive::Session session(HiveOf(key));
    return session.Write([&](sqlite3* db) {
        Statement s(session, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
        int step = s.Bind(1, key->id).BindText(2, name).Step();
        if (step != SQLITE_DONE)
            return settings::WriteError(step);
        if (sqlite3_changes(db) == 0)
            return Missing(session, key->id, ERROR_FILE_NOT_FOUND);
        return Touch(session, key->id);
    });
}

LONG RegDeleteKey(HKEY parent, const char* subKey)
{
    if (!parent)
        return ERROR_INVALID_HANDLE;
    Path parts;
    LONG rc = SplitPath(subKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (parts.empty())
        return ERROR_INVALID_PARAMETER;
    if (Layered(parent))
        return LayeredKeyChange(JoinPath(parent->path, parts),
                                [](const char* path) { return RegDeleteKey(&g_standInRoot, path); });
    Hive::Session session(HiveOf(parent));
    return session.Write([&](sqlite3* db) {
        sqlite3_int64 id = 0, above = 0;
        LONG result = Resolve(session, parent->id, parts, &id);
        if (result == ERROR_SUCCESS)
            result = ParentOf(session, id, &above);
        if (result != ERROR_SUCCESS)
            return result;
        Statement child(session, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        int step = child.Bind(1, id).Step();
        if (step == SQLITE_ROW)
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        if (step != SQLITE_DONE)
            return settings::ReadError(step);
        Statement values(session, "DELETE FROM vals WHERE key = ?1");
        Statement self(session, "DELETE FROM keys WHERE id = ?1");
        if ((step = values.Bind(1, id).Step()) != SQLITE_DONE || (step = self.Bind(1, id).Step()) != SQLITE_DONE)
            return settings::WriteError(step);
        return Touch(session, above);
    });
}

LONG RegDeleteTree(HKEY parent, const char* subKey)
{
    if (!parent)
        return ERROR_INVALID_HANDLE;
    Path parts;
    LONG rc = SplitPath(subKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Without a sub-key the parent's contents go and the parent stays.
    const bool keepTop = parts.empty();
    if (Layered(parent))
        return LayeredKeyChange(JoinPath(parent->path, parts),
                                [](const char* path) { return RegDeleteTree(&g_standInRoot, path); });
    Hive::Session session(HiveOf(parent));
    return session.Write([&](sqlite3* db) {
        sqlite3_int64 id = 0, touched = 0;
        LONG result = Resolve(session, parent->id, parts, &id);
        if (result == ERROR_SUCCESS && !keepTop)
            result = ParentOf(session, id, &touched);
        if (result != ERROR_SUCCESS)
            return result;
        if (keepTop)
            touched = id;
        Statement values(session, kDeleteTreeValues);
        Statement keys(session, kDeleteTreeKeys);
        int step = values.Bind(1, id).Step();
        if (step == SQLITE_DONE)
            step = keys.Bind(1, id).Bind(2, keepTop ? id : 0).Step();
        return step == SQLITE_DONE ? Touch(session, touched) : settings::WriteError(step);
    });
}

LONG RegReplaceKeyValues(HKEY parent, const char* subKey, const RegValueEntry* values, DWORD count)
{
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (count && !values)
        return ERROR_INVALID_PARAMETER;
    for (DWORD i = 0; i < count; ++i) {
        if (!values[i].data && values[i].size)
            return ERROR_INVALID_PARAMETER;
    }
    if (!(parent->access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    Path parts;
    LONG rc = SplitPath(subKey, parts);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (Layered(parent))
        return LayeredKeyChange(JoinPath(parent->path, parts), [&](const char* path) {
            return RegReplaceKeyValues(&g_standInRoot, path, values, count);
        });
    Hive::Session session(HiveOf(parent));
    return session.Write([&](sqlite3*) {
        sqlite3_int64 id = 0;
        bool created = false;
        LONG result = CreatePath(session, parent->id, parts, &id, &created);
        if (result != ERROR_SUCCESS)
            return result;
        Statement oldValues(session, kDeleteTreeValues);
        Statement oldKeys(session, kDeleteTreeKeys);
        int step = oldValues.Bind(1, id).Step();
        if (step == SQLITE_DONE)
            step = oldKeys.Bind(1, id).Bind(2, id).Step();
        if (step != SQLITE_DONE)
            return settings::WriteError(step);
        Statement insert(session, kUpsertValue);
        for (DWORD i = 0; i < count; ++i) {
            const RegValueEntry& v = values[i];
            step = insert.Bind(1, id).BindText(2, v.name).Bind(3, v.type).BindBlob(4, v.data, v.size).Step();
            if (step != SQLITE_DONE)
                return settings::WriteError(step);
            insert.Reset();
        }
        return Touch(session, id);
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    if (!(key->access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredEnum(key, false, index, name, nameSize, nullptr, nullptr, nullptr);
    Hive::Session session(HiveOf(key));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    Statement s(session, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2");
    int rc = s.Bind(1, key->id).Bind(2, index).Step();
    if (rc == SQLITE_DONE)
        return Missing(session, key->id, ERROR_NO_MORE_ITEMS);
    if (rc != SQLITE_ROW)
        return settings::ReadError(rc);
    return CopyName(s.Text(0), s.Bytes(0), name, nameSize);
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredEnum(key, true, index, name, nameSize, type, data, dataSize);
    Hive::Session session(HiveOf(key));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    Statement s(session, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY name LIMIT 1 OFFSET ?2");
    int rc = s.Bind(1, key->id).Bind(2, index).Step();
    if (rc == SQLITE_DONE)
        return Missing(session, key->id, ERROR_NO_MORE_ITEMS);
    if (rc != SQLITE_ROW)
        return settings::ReadError(rc);
    LONG nameResult = CopyName(s.Text(0), s.Bytes(0), name, nameSize);
    LONG dataResult = CopyValue(s.Blob(2), s.Bytes(2), static_cast<DWORD>(s.Int(1)), type, data, dataSize);
    return nameResult != ERROR_SUCCESS ? nameResult : dataResult;
}

LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredInfo(key, subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen);
    Hive::Session session(HiveOf(key));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    LONG rc = CheckKey(session, key->id);
    if (rc != ERROR_SUCCESS)
        return rc;
    Statement k(session, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) FROM keys "
                              "WHERE parent = ?1");
    Statement v(session, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                              "coalesce(max(length(data)), 0) FROM vals WHERE key = ?1");
    int step = k.Bind(1, key->id).Step();
    if (step == SQLITE_ROW)
        step = v.Bind(1, key->id).Step();
    if (step != SQLITE_ROW)
        return settings::ReadError(step);
    const struct {
        DWORD* out;
        sqlite3_int64 value;
    } answers[] = {{subKeys, k.Int(0)}, {maxSubKeyLen, k.Int(1)}, {values, v.Int(0)}, {maxValueNameLen, v.Int(1)},
                   {maxValueLen, v.Int(2)}};
    for (const auto& a : answers) {
        if (a.out)
            *a.out = static_cast<DWORD>(a.value);
    }
    return ERROR_SUCCESS;
}

LONG RegGetChangeStamp(HKEY key, ULONGLONG* stamp)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!stamp)
        return ERROR_INVALID_PARAMETER;
    if (!(key->access & KEY_NOTIFY))
        return ERROR_ACCESS_DENIED;
    if (Layered(key))
        return LayeredStamp(key, stamp);
    Hive::Session session(HiveOf(key));
    if (!session.db())
        return ERROR_FILE_NOT_FOUND;
    Statement s(session, "SELECT stamp FROM keys WHERE id = ?1");
    int rc = s.Bind(1, key->id).Step();
    if (rc == SQLITE_DONE)
        return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW)
        return settings::ReadError(rc);
    *stamp = static_cast<ULONGLONG>(s.Int(0));
    return ERROR_SUCCESS;
}

void RegCloseStores()
{
    settings::UserHive().Close();
    settings::MachineHive().Close();
    settings::MachineStandInHive().Close();
}

void RegAllowMachineHiveCreation(bool allow)
{
    settings::SetMakesMachineHive(allow);
}
