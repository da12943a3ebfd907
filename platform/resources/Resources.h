#pragma once
// Module resources: the string tables that each program, library and plug-in carries,
// with the system's texts exactly as given (UTF-8), and the binary blobs (pages, pictures,
// programs) compiled into a module and found by type and id. A module registers its table once
// under its name and gets the instance handle that callers pass around, as they did
// with module handles. Registration and lookup are safe from any thread; a table's
// texts must live as long as the program (they are static arrays).

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <vector>

using HINSTANCE = struct ModuleInstance*;

struct StringResource {
    UINT id;
    const char* text;
};

// Registers (or extends) the string table of the named module and returns its handle.
// Registering an id twice keeps the later text.
HINSTANCE RegisterStringTable(const char* moduleName, const StringResource* table, std::size_t count);

template <std::size_t N>
HINSTANCE RegisterStringTable(const char* moduleName, const StringResource (&table)[N])
{
    return RegisterStringTable(moduleName, table, N);
}

// An id registered again in one module with another text: the later text is the one found.
// Parts of the program that share a module's table must not give one id two texts (a message
// would show another part's text), so the program's tests check that none was registered.
struct StringClash {
    std::string module;
    UINT id;
    const char* earlier;
    const char* later;
};
std::vector<StringClash> StringTableClashes();

// The handle of a registered module, null when none was registered under that name.
HINSTANCE FindModuleInstance(const char* moduleName);

// The name a module was registered under; empty for a null handle.
std::string ModuleInstanceName(HINSTANCE instance);

// The text of a string id, null when the module has no such string.
const char* FindResourceString(HINSTANCE instance, UINT id);

// Copies the text into buffer (size bytes with the terminator), cut on a character
// boundary when it is too long. Returns the bytes copied without the terminator, 0 when
// the string is missing (the buffer then holds an empty text when size > 0).
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);

// A blob compiled into a module. type is the resource type's name ("BINARY"), a numbered type
// written "#<number>" ("#23" for HTML pages). The bytes live as long as the program.
struct BinaryResource {
    const char* type;
    UINT id;
    const unsigned char* data;
    std::size_t size;
};

// Registers (or extends) the blobs of the named module and returns its handle (the same handle
// as its string table's). A type and id registered again keep the later blob.
HINSTANCE RegisterBinaryResources(const char* moduleName, const BinaryResource* table, std::size_t count);

// The blob of that type and id, null when the module has none. The type is compared exactly.
const BinaryResource* FindBinaryResource(HINSTANCE instance, const char* type, UINT id);
