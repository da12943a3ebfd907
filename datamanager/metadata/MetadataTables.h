#pragma once
// The fixed tables of the metadata model: the 132 rows of EXIF and multimedia fields, the five
// maker-note tables, the display strings of every field and group, and the look-ups over them.
//
// Threads: the tables are constant; the EXIF tag index is built once for the program, on the
// first look-up, and only read afterwards, so every function here may be called from any
// thread.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace DataManager {

// A row of the EXIF table. The row class picks the group: 0 file (6), 1 camera (7), 2 image (8),
// 3 GPS (9), 4 thumbnail (10), 5 multimedia (5), 6 maker note (11), 7 other (12).
struct ExifRow {
    std::int32_t tag;
    std::uint16_t exifTag;
    std::int32_t shownWhenEmpty;
    std::int32_t readOnly;
    std::uint16_t nameId;
    std::uint16_t rowClass;
};

// A row of a maker-note table: every maker-note field is read-only and hidden when empty.
struct MakerNoteRow {
    std::int32_t tag;
    std::uint16_t nameId;
};

struct MakerNoteTable {
    std::int32_t group;
    const MakerNoteRow* rows;
    std::size_t count;
};

const ExifRow* ExifRows(std::size_t& count);
// The tables in build order: Canon (13), Casio (14), Olympus (15), Nikon (16), Fujifilm (17).
const MakerNoteTable* MakerNoteTables(std::size_t& count);
// The group of a row class; -1 for a class outside 0-7.
int GroupOfRowClass(int rowClass);
// Whether the EXIF tag's values come from a fixed list (their field shows in the properties
// dialog only).
bool IsEnumeratedExifTag(std::uint16_t exifTag);

// The field of the row whose EXIF tag matches (multimedia rows count too); false and -1 when
// none does. The row itself, null when none.
bool FindFieldByExifTag(std::uint16_t exifTag, std::int32_t* tag);
const ExifRow* GetExifRow(std::uint16_t exifTag);
// The first row whose display string (from the string table) equals the name, with case;
// false when none.
bool FindMakerNoteField(const MakerNoteRow* rows, std::size_t count, const std::string& name, std::int32_t* tag);

// The texts of EXIF and maker-note values, registered with the names.
extern const StringResource kItemStrings[];
extern const std::size_t kItemStringCount;

// The module whose string table holds the names of the fields and groups, and one name.
HINSTANCE MetadataStrings();
std::string MetadataString(UINT id);

} // namespace DataManager
