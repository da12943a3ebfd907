#pragma once
// A picture's EXIF metadata as the metadata model sees it:
// - the display text of an item (EXIF 2.2 value meanings, units, the user comment's character
//   sets) and the key that picks an enumerated field's lookup item;
// - maker notes of Olympus, Nikon, Casio, Fujifilm and Canon cameras, read from the maker-note
//   item into pairs of display texts (a property name and its value);
// - the items of a loaded picture handed to its entry as field values (ReadImageMetadata), and
//   values the user changed written back into the file through its encoder
//   (WriteFileMetadata).
//
// Everything read from a picture is outside input: every offset, count and length is checked
// against the bytes really held, in 64-bit arithmetic, before it is used.
//
// Threads: the caller's; nothing here keeps state between calls (the string tables and the
// metadata manager are only read).

#include "model/DirEntry.h"
#include "plugins/host/PageData.h"
#include "platform/resources/Resources.h"

#include <cstdint>
#include <string>
#include <vector>

class Image;
class MetadataValue;
class PlugInManager;
struct MetadataField;

namespace DataManager {

class CMetadataManager;

// ---- Items as text

// The display text of the item into out (capacity bytes with the closing zero). Strings come
// from the module's string table, the program's own when module is null. False when the item
// has no text or a piece of it does not fit (out then holds what was written before).
bool ToText(const MetadataItem& item, char* out, int capacity, HINSTANCE module = nullptr);
std::string ToText(const MetadataItem& item, HINSTANCE module = nullptr, int capacity = 1024);
// The key text of the item's value in an enumerated field's lookup list; false for tags that
// have no lookup list.
bool GetLookupKey(const MetadataItem& item, char* out, int capacity);

// ---- Maker notes

// The key of the embedded block that carries the maker note's offset from the EXIF TIFF header.
extern const std::uint8_t kMakerNoteOffsetKey[16]; // {2C86A9EB-F96E-462C-B207-64C2B577158B}

constexpr std::uint32_t kMakerNoteTag = 37500;
constexpr std::uint32_t kMakeTag = 271;
// IFDs with more entries are refused.
constexpr std::uint32_t kMostMakerNoteEntries = 100;

// Appends one item per entry of the IFD at ifdPosition of the note (noteSize bytes): the
// entry's tag, type and count, and its bytes converted to little-endian. An entry whose data
// lie outside the note (offsets counted from the TIFF header, the note at noteOffset) or
// whose type has no size ends the reading: false with stopOnOverflow, true without. False
// also for an entry count of 0 or above 100 and for a note too short for its entry table.
bool ReadMakerNoteIfd(const std::uint8_t* note, std::uint32_t noteOffset, std::uint32_t ifdPosition,
                      std::uint32_t noteSize, Metadata* items, bool littleEndian, bool stopOnOverflow);

// The pairs of the picture's maker note: names and values of equal length, paired by index,
// and the make's group (13 Canon, 14 Casio, 15 Olympus, 16 Nikon, 17 Fujifilm). True when at
// least one pair was made.
bool DecodeMakerNote(const Metadata* metadata, const EmbeddedDataList* embedded, std::vector<std::string>* names,
                     std::vector<std::string>* values, HINSTANCE module, int* group);

// ---- Entries

struct ImageMetadataRequest {
    Image* image = nullptr;
    DirEntryRefCountPtr entry;
    int group = -1; // the property the caller asked for; -1 none
    int tag = -1;
    CMetadataManager* manager = nullptr;
    int kind = 0;   // 0 and 4: a property asked for but not found is handed over empty
    int mode = kSetCacheOnly;
};

// The field's value of the item handed to the entry with (group, tag, value, mode); false
// when the item gives no value of the field's type.
bool ConvertItemToValue(const MetadataItem& item, int group, int tag, const DirEntryRefCountPtr& entry,
                        const MetadataField* field, int mode);
// Every item of the picture's current page that maps onto a field, then the maker-note pairs;
// true when the picture had metadata.
bool ReadImageMetadata(const ImageMetadataRequest& request);

struct FileMetadataRequest {
    std::string path;
    int group = -1;
    const int* tags = nullptr;
    const MetadataValue* values = nullptr;
    int count = 0;
    CMetadataManager* manager = nullptr;
    PlugInManager* plugIns = nullptr; // the program's when null
    // A new date taken (field 61) moves the file's digitised date by as much, each date
    // keeping its own fraction of a second; their zone offsets stay as they are.
    bool moveDigitisedDate = false;
};

// Writes the values into the file's own metadata through its encoder: 1 written, 0 not (the
// file then keeps its bytes).
int WriteFileMetadata(const FileMetadataRequest& request);

} // namespace DataManager
