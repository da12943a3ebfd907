#include "core/RegKey.h"

#include "platform/base/Debug.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Keys for writing can also be read and can take sub-keys.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
// Sub-key names are at most 255 bytes; the buffer leaves room to spare.
constexpr DWORD kSubKeyNameBuffer = 261;

LONG Ask(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    return key ? RegQueryValueEx(key, name, type, data, size) : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
}

// The key holds the value, whether or not the buffer was large enough.
bool Holds(LONG status)
{
    return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

// The number of names appended.
int AppendValueNames(HKEY key, StringTable& names)
{
    DWORD longest = 0;
    if (!key || RegQueryInfoKey(key, nullptr, nullptr, nullptr, &longest, nullptr) != ERROR_SUCCESS)
        return 0;
    std::vector<char> name(static_cast<std::size_t>(longest) + 1);
    int added = 0;
    for (DWORD i = 0;; ++i) {
        DWORD size = static_cast<DWORD>(name.size());
        if (RegEnumValue(key, i, name.data(), &size, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.Add(NewStringCopy(name.data()));
        ++added;
    }
    return added;
}

int AppendSubKeyNames(HKEY key, StringTable& names)
{
    if (!key)
        return 0;
    char name[kSubKeyNameBuffer];
    int added = 0;
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumKeyEx(key, i, name, &size) == ERROR_SUCCESS; ++i, size = sizeof name) {
        names.Add(NewStringCopy(name));
        ++added;
    }
    return added;
}

}  // namespace

void RegKey::SetPath(const char* subKey)
{
    delete[] keyPath_;
    keyPath_ = NewStringCopy(subKey);
}

void RegKey::Replace(HKEY& slot, HKEY key)
{
    HKEY old = slot;
    slot = key;
    if (old && old != readKey_ && old != fallbackReadKey_ && old != writeKey_ && old != fallbackWriteKey_)
        RegCloseKey(old);
}

void RegKey::Open(HKEY root, const char* subKey)
{
    Close();
    SetPath(subKey);
    collector_ = RegWriteCollector::Active();
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, subKey, kWriteAccess, &key) == ERROR_SUCCESS) {
        writeKey_ = readKey_ = key;
        return;
    }
    if (RegOpenKeyEx(root, subKey, KEY_READ, &key) == ERROR_SUCCESS)
        readKey_ = key;
}

void RegKey::OpenSubKey(const RegKey& parent, const char* subKey)
{
    // Everything is opened before this object lets go of its own keys, which may be the
    // parent's (when an object opens its own sub-key).
    HKEY write = nullptr, fallbackWrite = nullptr, read = nullptr, fallbackRead = nullptr;
    if (parent.writeKey_)
        RegCreateKeyEx(parent.writeKey_, subKey, kWriteAccess, &write);
    if (parent.fallbackWriteKey_)
        RegCreateKeyEx(parent.fallbackWriteKey_, subKey, kWriteAccess, &fallbackWrite);
    if (write && parent.readKey_ == parent.writeKey_)
        read = write;
    else if (parent.readKey_)
        RegOpenKeyEx(parent.readKey_, subKey, KEY_READ, &read);
    if (fallbackWrite && parent.fallbackReadKey_ == parent.fallbackWriteKey_)
        fallbackRead = fallbackWrite;
    else if (parent.fallbackReadKey_)
        RegOpenKeyEx(parent.fallbackReadKey_, subKey, KEY_READ, &fallbackRead);
    char* path = NewStringCopy(subKey);
    Close();
    writeKey_ = write;
    fallbackWriteKey_ = fallbackWrite;
    readKey_ = read;
    fallbackReadKey_ = fallbackRead;
    keyPath_ = path;
}

void RegKey::OpenFourRoots(HKEY readRoot, HKEY writeRoot, HKEY fallbackReadRoot, HKEY fallbackWriteRoot,
                           const char* subKey)
{
    SetPath(subKey);
    OpenReadKey(readRoot, subKey);
    CreateWriteKey(writeRoot, subKey);
    OpenFallbackReadKey(fallbackReadRoot, subKey);
    CreateFallbackWriteKey(fallbackWriteRoot, subKey);
}

LONG RegKey::OpenReadKey(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyEx(root, subKey, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        Replace(readKey_, key);
    return status;
}

LONG RegKey::CreateWriteKey(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    LONG status = RegCreateKeyEx(root, subKey, kWriteAccess, &key);
    if (status == ERROR_SUCCESS)
        Replace(writeKey_, key);
    return status;
}

LONG RegKey::OpenFallbackReadKey(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyEx(root, subKey, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        Replace(fallbackReadKey_, key);
    return status;
}

LONG RegKey::CreateFallbackWriteKey(HKEY root, const char* subKey)
{
    HKEY key = nullptr;
    LONG status = RegCreateKeyEx(root, subKey, kWriteAccess, &key);
    if (status == ERROR_SUCCESS)
        Replace(fallbackWriteKey_, key);
    return status;
}

LONG RegKey::Close()
{
    HKEY keys[] = {readKey_, fallbackReadKey_, writeKey_, fallbackWriteKey_};
    readKey_ = fallbackReadKey_ = writeKey_ = fallbackWriteKey_ = nullptr;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        bool closedAlready = false;
        for (std::size_t j = 0; j < i; ++j)
            closedAlready = closedAlready || keys[j] == keys[i];
        if (keys[i] && !closedAlready)
            RegCloseKey(keys[i]);
    }
    delete[] keyPath_;
    keyPath_ = nullptr;
    collector_ = nullptr;
    return ERROR_SUCCESS;
}

LONG RegKey::QueryWithFallback(const char* name, DWORD* type, BYTE* data, DWORD* size, HKEY* answered)
{
    const DWORD asked = size ? *size : 0;
    *answered = readKey_;
    LONG status = Ask(readKey_, name, type, data, size);
    if (Holds(status) || !fallbackReadKey_)
        return status;
    if (size)
        *size = asked;
    *answered = fallbackReadKey_;
    return Ask(fallbackReadKey_, name, type, data, size);
}

LONG RegKey::QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size)
{
    HKEY answered;
    LONG status = QueryWithFallback(name, type, data, size, &answered);
    if (status == ERROR_MORE_DATA && !data)
        status = ERROR_SUCCESS;
    return status;
}

LONG RegKey::ReadBinary(const char* name, void* buffer, DWORD* size)
{
    return QueryValue(name, nullptr, static_cast<BYTE*>(buffer), size);
}

BYTE* RegKey::ReadBlock(const char* name, DWORD* size)
{
    HKEY answered = nullptr;
    DWORD length = 0;
    if (!Holds(QueryWithFallback(name, nullptr, nullptr, &length, &answered)))
        return nullptr;
    // One zero byte more, so that text without its terminator still ends in the block.
    BYTE* block = new (std::nothrow) BYTE[static_cast<std::size_t>(length) + 1];
    if (!block)
        return nullptr;
    DWORD read = length;
    if (RegQueryValueEx(answered, name, nullptr, block, &read) != ERROR_SUCCESS) {
        delete[] block;
        return nullptr;
    }
    block[read] = 0;
    if (size)
        *size = read;
    return block;
}

BYTE* RegKey::ReadValueAlloc(const char* name, DWORD* size)
{
    return ReadBlock(name, size);
}

char* RegKey::ReadString(const char* name, DWORD* size)
{
    return reinterpret_cast<char*>(ReadBlock(name, size));
}

DWORD RegKey::ReadDword(const char* name, DWORD defaultValue)
{
    DWORD value = 0, size = sizeof value;
    HKEY answered;
    LONG status = QueryWithFallback(name, nullptr, reinterpret_cast<BYTE*>(&value), &size, &answered);
    // A shorter value would leave bytes of the answer unset.
    return status == ERROR_SUCCESS && size == sizeof value ? value : defaultValue;
}

LONG RegKey::ReadMultiString(const char* name, StringTable& table)
{
    table.RemoveAll();
    table.SetOwnsItems(true);
    DWORD size = 0;
    LONG status = QueryValue(name, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<char> block(static_cast<std::size_t>(size) + 1);
    status = QueryValue(name, nullptr, reinterpret_cast<BYTE*>(block.data()), &size);
    if (status != ERROR_SUCCESS)
        return status;
    // The block need not end in its two zero bytes: parsing stops at the size read, and the
    // zero after it ends a last string that lacks its own.
    block[size] = 0;
    OutputDebugString((std::string("Current FA String: ") + block.data() + "\n").c_str());
    for (DWORD at = 0; at < size && block[at]; at += static_cast<DWORD>(std::strlen(block.data() + at)) + 1)
        table.Add(NewStringCopy(block.data() + at));
    return ERROR_SUCCESS;
}

LONG RegKey::WriteValue(const char* name, const void* data, DWORD size, DWORD type)
{
    if (collector_) {
        collector_->Write(keyPath_, name, type, data, size);
        return ERROR_SUCCESS;
    }
    const BYTE* bytes = static_cast<const BYTE*>(data);
    LONG status = writeKey_ ? RegSetValueEx(writeKey_, name, type, bytes, size) : static_cast<LONG>(ERROR_CANTWRITE);
    if (!fallbackWriteKey_)
        return status;
    if (status != ERROR_SUCCESS)
        return RegSetValueEx(fallbackWriteKey_, name, type, bytes, size);
    // The same handle in both places would lose the value just written.
    if (fallbackWriteKey_ != writeKey_)
        RegDeleteValue(fallbackWriteKey_, name);
    return status;
}

LONG RegKey::WriteDword(const char* name, DWORD value)
{
    return WriteValue(name, &value, sizeof value, REG_DWORD);
}

LONG RegKey::WriteBinary(const char* name, const void* data, DWORD size)
{
    return WriteValue(name, data, size, REG_BINARY);
}

LONG RegKey::WriteString(const char* name, const char* text)
{
    if (!text)
        text = "";
    return WriteValue(name, text, static_cast<DWORD>(std::strlen(text) + 1), REG_SZ);
}

LONG RegKey::WriteMultiString(const char* name, const StringTable& table)
{
    std::string block;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        block += table[i];
        block += '\0';
    }
    block += '\0';
    return WriteValue(name, block.data(), static_cast<DWORD>(block.size()), REG_BINARY);
}

LONG RegKey::DeleteValue(const char* name)
{
    if (collector_) {
        // Answered as the delete would be: the loops that delete up to the first missing
        // value end where they would have.
        collector_->Delete(keyPath_, name);
        DWORD size = 0;
        return writeKey_ && Holds(Ask(writeKey_, name, nullptr, nullptr, &size)) ? ERROR_SUCCESS
                                                                                : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    if (fallbackWriteKey_)
        RegDeleteValue(fallbackWriteKey_, name);
    return writeKey_ ? RegDeleteValue(writeKey_, name) : static_cast<LONG>(ERROR_CANTWRITE);
}

LONG RegKey::ListValueNames(StringTable& names)
{
    if (AppendValueNames(readKey_, names) == 0)
        AppendValueNames(fallbackReadKey_, names);
    return ERROR_SUCCESS;
}

LONG RegKey::EnumSubKeyNames(StringTable& names)
{
    if (AppendSubKeyNames(readKey_, names) == 0)
        AppendSubKeyNames(fallbackReadKey_, names);
    return ERROR_SUCCESS;
}

// ---- RegWriteCollector

namespace {

thread_local RegWriteCollector* activeRegWriteCollector = nullptr;

std::string CollectedValueId(const char* subKey, const char* name)
{
    std::string id = std::string(subKey ? subKey : "") + '\n' + (name ? name : "");
    for (char& c : id)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return id;
}

}  // namespace

RegWriteCollector::Scope::Scope(RegWriteCollector* collector) : previous_(activeRegWriteCollector)
{
    activeRegWriteCollector = collector;
}

RegWriteCollector::Scope::~Scope()
{
    activeRegWriteCollector = previous_;
}

RegWriteCollector* RegWriteCollector::Active()
{
    return activeRegWriteCollector;
}

void RegWriteCollector::Write(const char* subKey, const char* name, DWORD type, const void* data, DWORD size)
{
    Change change;
    change.type = type;
    if (data && size)
        change.bytes.assign(static_cast<const char*>(data), size);
    Record(subKey, name, std::move(change));
}

void RegWriteCollector::Delete(const char* subKey, const char* name)
{
    Change change;
    change.deleted = true;
    Record(subKey, name, std::move(change));
}

const RegWriteCollector::Change* RegWriteCollector::Find(const std::string& id) const
{
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second.change;
}

void RegWriteCollector::Record(const char* subKey, const char* name, Change change)
{
    Entry& entry = entries_[CollectedValueId(subKey, name)];
    entry.subKey = subKey ? subKey : "";
    entry.name = name ? name : "";
    entry.change = std::move(change);
}

LONG DeleteRegistryKeyTree(HKEY parent, const char* subKey)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyEx(parent, subKey, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    StringTable names;
    names.SetOwnsItems(true);
    char name[kSubKeyNameBuffer];
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumKeyEx(key, i, name, &size) == ERROR_SUCCESS; ++i, size = sizeof name)
        names.Add(NewStringCopy(name));
    for (std::int32_t i = 0; i < names.GetCount(); ++i)
        DeleteRegistryKeyTree(key, names[i]);
    RegCloseKey(key);
    return RegDeleteKey(parent, subKey);
}
