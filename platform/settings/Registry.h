#pragma once
// The registry: the user hive (HKEY_CURRENT_USER) and the machine hive (HKEY_LOCAL_MACHINE),
// each one SQLite database that several processes share.
//
//   user hive     $LUMVEX_USER_SETTINGS, else $XDG_CONFIG_HOME/lumvex/settings.db
//                 (XDG_CONFIG_HOME defaults to ~/.config); file 0600, a folder made for it 0700
//   machine hive  $LUMVEX_MACHINE_SETTINGS, else /var/lib/lumvex/settings.db; file 0644. Only
//                 the install step makes that file (RegAllowMachineHiveCreation); without it the
//                 user's stand-in $XDG_CONFIG_HOME/lumvex/machine-settings.db serves. A machine
//                 file this process cannot write is read with the stand-in behind it: keys and
//                 values the file lacks are the stand-in's, which takes the changes; a value the
//                 file holds cannot be changed or deleted (ERROR_ACCESS_DENIED), nor a key it holds
//                 deleted.
//
// Key and value names are case-insensitive (ASCII letters only) and keep the case they were
// first given. Sub-key paths use "\" between levels. A leading "\" is ERROR_BAD_PATHNAME;
// a trailing "\" and doubled "\" are ignored ("a\\b\" is "a\b"). A key name has at most
// 255 bytes (ERROR_INVALID_PARAMETER beyond). Values keep their type and bytes exactly.
//
// A hive whose file cannot be created or opened answers ERROR_FILE_NOT_FOUND to opens for
// reading and ERROR_ACCESS_DENIED to creates and writes. A user hive whose file cannot be
// written (no write permission for the caller, or none for anyone in its mode - this holds for
// root too, so that an administrator can freeze a hive) is read-only: handles asking for write
// access and every change answer ERROR_ACCESS_DENIED, reads work. (The machine hive's file then
// has the stand-in behind it, above; its own values stay frozen.)
//
// Results are the Win32 codes of platform/base/Errors.h. Every call may be made from any
// thread, with the same handle on several threads at once; each hive has one connection per
// process, guarded by a lock, and a child process made by fork opens its own. A handle whose
// key was deleted (by any process) answers ERROR_KEY_DELETED. Using a handle after closing it
// is an error that is not detected.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

struct RegistryKey;
using HKEY = RegistryKey*;
using REGSAM = DWORD;

// The hives' roots: usable as parents, never closed (closing them does nothing).
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum : DWORD {
    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};

// A null or empty sub-key opens a new handle to the parent's key.
LONG RegOpenKeyEx(HKEY parent, const char* subKey, REGSAM access, HKEY* result);
// Creates every missing level (the parent needs KEY_CREATE_SUB_KEY when a level is made).
LONG RegCreateKeyEx(HKEY parent, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);

// A null or empty name is the key's default value. With data null and size given, *size is
// set and the answer is success; with a buffer too small, *size is the size needed and the
// answer ERROR_MORE_DATA (the buffer's contents are then unspecified).
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);

// Refuses with ERROR_ACCESS_DENIED while the key has sub-keys.
LONG RegDeleteKey(HKEY parent, const char* subKey);
// Deletes the sub-key with everything below it; a null sub-key deletes the parent's sub-keys
// and values but keeps the parent.
LONG RegDeleteTree(HKEY parent, const char* subKey);

// One value of a key's new contents.
struct RegValueEntry {
    const char* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
};

// Makes the sub-key (created with any missing level) hold exactly these values and no sub-keys,
// as one change: the old contents go only once every new value is written, and on any failure
// the key is left as it was (it is not even created). Entries whose names match without case
// are one value, the later one's data kept.
LONG RegReplaceKeyValues(HKEY parent, const char* subKey, const RegValueEntry* values, DWORD count);

// Enumeration is ordered by name, case-insensitively; ERROR_NO_MORE_ITEMS past the end.
// *nameSize counts bytes with the terminating zero on the way in and without it on the way
// out; a name that does not fit answers ERROR_MORE_DATA.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize);
// Lengths are in bytes without terminating zeros. Any pointer may be null.
LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen);

// A number that changes whenever anything at or below the key changes (a value set or
// deleted, a sub-key created or deleted), in any process. It only grows. Cheap to read.
// The handle needs KEY_NOTIFY (part of KEY_READ).
LONG RegGetChangeStamp(HKEY key, ULONGLONG* stamp);

// Closes the hives' connections; the next call opens them again from the environment.
// For tests that move a hive, and for the end of a process.
void RegCloseStores();

// The install step alone may make the system's machine hive where there is none; called once,
// before the first use of HKEY_LOCAL_MACHINE.
void RegAllowMachineHiveCreation(bool allow);
