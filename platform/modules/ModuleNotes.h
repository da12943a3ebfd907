#pragma once
// The notes that our modules carry in their ELF files in place of a resource section: read
// from the file without loading it, and the note itself as the build writes it into a module.
//
// Every function may be called from any thread.

#include "platform/modules/Module.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace modules {

// The section, owner and type of the version note (see VersionNote below).
inline constexpr const char kVersionNoteSection[] = ".note.lumvex.version";
inline constexpr const char kNoteOwner[] = "Lumvex";
inline constexpr std::uint32_t kVersionNoteType = 1;

enum class NoteResult {
    Found,
    NoFile,    // the file cannot be opened or is no ELF file we can read
    NoNote,    // the file has no such note
    Damaged,   // the section or the note lies outside the file
};

// The description bytes of the first note of the owner and type in the named section.
NoteResult ReadModuleNote(const std::string& path, const char* section, const char* owner, std::uint32_t type,
                          std::string* description);

// The file a loaded module came from; the running program's file for a null handle. "" when
// unknown.
std::string ModuleFileName(ModuleHandle module);
// The file of the module (program or shared library) whose code or data holds the address;
// the running program's file when none is found.
std::string ModuleFileOfAddress(const void* address);

// ---- The version note, as a module carries it --------------------------------------------
//
// Description (little-endian): the file version and the product version as two 32-bit words
// each (major << 16 | minor, build << 16 | revision); the number of translations; that many
// pairs of 16-bit language id and code page; then the strings, each a key of eight lower-case
// hexadecimal digits (language and code page), the name and the value, every one ended by a
// zero byte, and one more zero byte at the end.

template <std::size_t N>
struct VersionNote {
    std::uint32_t nameSize = sizeof(kNoteOwner);
    std::uint32_t descriptionSize = N;
    std::uint32_t type = kVersionNoteType;
    char name[8] = {'L', 'u', 'm', 'v', 'e', 'x', 0, 0};
    std::array<unsigned char, (N + 3) & ~std::size_t(3)> description{};
};

constexpr std::size_t VersionNoteSize(std::size_t translations, std::size_t strings)
{
    return 20 + 4 * translations + strings;
}

// Built by the generated source of lumvex_version_note(): strings is one literal holding the
// key, name and value texts with their zero bytes, its own terminator being the last zero.
template <std::size_t T, std::size_t S>
constexpr auto MakeVersionNote(const std::uint16_t (&file)[4], const std::uint16_t (&product)[4],
                               const std::uint16_t (&translations)[T], const char (&strings)[S])
{
    VersionNote<VersionNoteSize(T / 2, S)> note;
    std::size_t at = 0;
    auto put16 = [&](std::uint32_t v) {
        note.description[at++] = static_cast<unsigned char>(v);
        note.description[at++] = static_cast<unsigned char>(v >> 8);
    };
    for (const auto* version : {&file, &product}) {
        put16((*version)[1]);
        put16((*version)[0]);
        put16((*version)[3]);
        put16((*version)[2]);
    }
    put16(T / 2);
    put16(0);
    for (std::size_t i = 0; i < T; ++i)
        put16(translations[i]);
    for (std::size_t i = 0; i < S; ++i)
        note.description[at++] = static_cast<unsigned char>(strings[i]);
    return note;
}

}  // namespace modules
