#pragma once
// RegKey: one sub-key path held open through up to four keys - a primary and a fallback key
// for reading, a primary and a fallback key for writing.
//
// A read asks the primary read key and, only when that key lacks the value, the fallback read
// key. A write goes to the primary write key and then deletes the fallback write key's copy
// (so that a reader whose primary key is that fallback finds no stale value); when the
// primary write fails it goes to the fallback write key instead. The settings object reads the
// user's key before the machine's and writes the machine's key before the user's; most other
// users open one key whose handle serves both reading and writing.
//
// Results are registry status codes (0 = success); nothing throws. An object whose keys could
// not be opened still takes every call: reads answer ERROR_FILE_NOT_FOUND or the default,
// writes ERROR_CANTWRITE.
//
// Threads: no lock; one thread at a time uses an object.

#include "core/Table.h"
#include "platform/base/Types.h"
#include "platform/settings/Registry.h"

#include <map>
#include <string>

// Writes meant for the store, held back: a RegKey opened (with Open) on a thread while a
// collector is active there records its writes and value deletes in the collector instead of
// making them. The last change of each value counts. Used by whoever must see what a writer
// would store before any of it is stored (the options areas write only what changed).
class RegWriteCollector {
public:
    struct Change {
        bool deleted = false;
        DWORD type = REG_NONE;
        std::string bytes;
        bool operator==(const Change&) const = default;
    };
    struct Entry {
        std::string subKey;
        std::string name;
        Change change;
    };

    // Active on this thread for the scope's life; the collector active before comes back.
    class Scope {
    public:
        explicit Scope(RegWriteCollector* collector);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RegWriteCollector* previous_;
    };

    static RegWriteCollector* Active();

    void Write(const char* subKey, const char* name, DWORD type, const void* data, DWORD size);
    void Delete(const char* subKey, const char* name);
    // Keyed by sub-key and name, both compared without regard to ASCII case (as the store
    // compares them); entries of one sub-key are next to one another.
    const std::map<std::string, Entry>& Entries() const { return entries_; }
    const Change* Find(const std::string& id) const;
    void Put(const std::string& id, const Entry& entry) { entries_[id] = entry; }
    void Erase(const std::string& id) { entries_.erase(id); }

private:
    void Record(const char* subKey, const char* name, Change change);

    std::map<std::string, Entry> entries_;
};

class RegKey {
public:
    RegKey() = default;
    ~RegKey() { Close(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Creates or opens the sub-key for writing, the same handle serving reads; when it cannot
    // be written, opens it read-only. Whatever the object held before is closed first.
    void Open(HKEY root, const char* subKey);
    // The sub-key below another object's keys: made below its write keys; read through the
    // new write keys where the other object reads through its write keys, else opened
    // read-only below its read keys.
    void OpenSubKey(const RegKey& parent, const char* subKey);
    // Reads below readRoot then fallbackReadRoot, writes below writeRoot then
    // fallbackWriteRoot; each key that opens replaces the one held before.
    void OpenFourRoots(HKEY readRoot, HKEY writeRoot, HKEY fallbackReadRoot, HKEY fallbackWriteRoot,
                       const char* subKey);

    // Each replaces (and closes) the key held before only on success.
    LONG OpenReadKey(HKEY root, const char* subKey);
    LONG CreateWriteKey(HKEY root, const char* subKey);
    LONG OpenFallbackReadKey(HKEY root, const char* subKey);
    LONG CreateFallbackWriteKey(HKEY root, const char* subKey);

    // Closes each distinct key once and forgets the path; always 0.
    LONG Close();

    // RegQueryValueEx with the fallback rule; a size query (data null) that meets
    // ERROR_MORE_DATA answers success.
    LONG QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size);
    // A value of any type into the caller's buffer.
    LONG ReadBinary(const char* name, void* buffer, DWORD* size);
    // The whole value in a new[] block that the caller frees with delete[] (one zero byte
    // follows the value's bytes, not counted in *size); null when neither key holds it.
    BYTE* ReadValueAlloc(const char* name, DWORD* size = nullptr);
    // As ReadValueAlloc; the block always ends in a zero byte, even when the stored text
    // lacks one.
    char* ReadString(const char* name, DWORD* size = nullptr);
    // The value's 4 bytes, whatever its type; the default when the key that holds the value
    // holds another size, or neither key holds it.
    DWORD ReadDword(const char* name, DWORD defaultValue);
    // Empties the table, makes it own its items and fills it with the zero-separated strings
    // of the value, up to the first empty one.
    LONG ReadMultiString(const char* name, StringTable& table);

    LONG WriteValue(const char* name, const void* data, DWORD size, DWORD type);
    LONG WriteDword(const char* name, DWORD value);
    LONG WriteBinary(const char* name, const void* data, DWORD size);
    // The text and its terminating zero, as REG_SZ.
    LONG WriteString(const char* name, const char* text);
    // Each string followed by a zero byte, one more zero byte at the end, stored as
    // REG_BINARY (the form earlier versions stored and read).
    LONG WriteMultiString(const char* name, const StringTable& table);

    // Deletes the value from the fallback write key, then from the primary write key, whose
    // status is the answer.
    LONG DeleteValue(const char* name);
    // Appends copies of the primary read key's value names; only when it has none, the
    // fallback read key's. Always 0.
    LONG ListValueNames(StringTable& names);
    // Appends copies of the primary read key's sub-key names; only when it has none, the
    // fallback read key's. Always 0.
    LONG EnumSubKeyNames(StringTable& names);

    const char* GetKeyPath() const { return keyPath_; }

private:

    void SetPath(const char* subKey);
    // Puts key in slot, closing the slot's old key unless another slot still holds it.
    void Replace(HKEY& slot, HKEY key);
    LONG QueryWithFallback(const char* name, DWORD* type, BYTE* data, DWORD* size, HKEY* answered);
    BYTE* ReadBlock(const char* name, DWORD* size);

    HKEY readKey_ = nullptr;
    HKEY fallbackReadKey_ = nullptr;
    HKEY writeKey_ = nullptr;
    HKEY fallbackWriteKey_ = nullptr;
    char* keyPath_ = nullptr;
    // Set by Open while a collector is active on the thread: writes and deletes go there.
    RegWriteCollector* collector_ = nullptr;
};

// Deletes the sub-key with every key and value below it. The status of the final delete,
// or of opening the sub-key.
LONG DeleteRegistryKeyTree(HKEY parent, const char* subKey);
