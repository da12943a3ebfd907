#pragma once
// INI profile files: "[section]" lines followed by "key=value" lines, read and written by
// section and key. Names compare without regard to ASCII case; values are read with the blanks
// (and carriage returns) around them removed and one pair of matching quotes taken off. Lines
// that are not keys (comments, blank lines) and the file's line ends are kept when a file is
// rewritten.
//
// A file is rewritten safely: the new text goes to a temporary file in the same folder, is
// flushed, and replaces the original by a rename only when complete; on any failure the
// original stays as it was. A path is used as given (relative to the current folder).
// All functions are safe from any thread; calls on the same file from this process are
// serialised, so no update is lost between them.

#include "platform/base/Types.h"

// Sets key in section to value, making the section and the file when they are missing; a value
// that would not read back as itself (blanks at its ends, quotes around it) is written in a pair
// of quotes, which the reader takes off. A null
// value deletes the key, a null key deletes the whole section. FALSE when the file cannot be read
// or written, when section or file is null, or for names and values that would change the
// file's structure (a line end anywhere, '=' in a key, ']' in a section name).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// Copies the value of key (or the default, or an empty text when the default is null) into
// buffer, cut on a character boundary to fit size bytes with the terminator. Returns the bytes
// copied without the terminator.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file);

// The value of key read as a decimal (or "0x" hexadecimal) number, up to the first character that
// is not part of it; 0 when the value has no number; the default when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* file);
