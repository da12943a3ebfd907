// Maker notes of Olympus, Nikon, Casio, Fujifilm and Canon cameras, read into pairs of display
// texts. A maker note is a block of the camera maker's own layout inside the EXIF data; every
// read of it goes through NoteBytes, which answers nothing past the note's end.

#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/MetadataTables.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace DataManager {

const std::uint8_t kMakerNoteOffsetKey[16] = LVX_MAKER_NOTE_OFFSET_KEY;

namespace {

// The bytes of a note, read in its byte order; every read is checked against the note's size.
class NoteBytes {
public:
    NoteBytes(const std::uint8_t* bytes, std::uint64_t size, bool littleEndian)
        : bytes_(bytes), size_(bytes ? size : 0), littleEndian_(littleEndian)
    {
    }
    bool Holds(std::uint64_t position, std::uint64_t length) const
    {
        return position <= size_ && length <= size_ - position;
    }
    std::optional<std::uint32_t> Read(std::uint64_t position, std::uint32_t length) const
    {
        if (!Holds(position, length))
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t byte = bytes_[position + i];
            value |= byte << (8 * (littleEndian_ ? i : length - 1 - i));
        }
        return value;
    }
    const std::uint8_t* At(std::uint64_t position) const { return bytes_ + position; }
    bool LittleEndian() const { return littleEndian_; }

private:
    const std::uint8_t* bytes_;
    std::uint64_t size_;
    bool littleEndian_;
};

// The element bytes in little-endian order: each element of the type's size turned around
// when the note is big-endian (rationals as two 32-bit halves).
std::vector<std::uint8_t> LittleEndianElements(const std::uint8_t* bytes, std::size_t size, std::uint16_t type,
                                               bool littleEndian)
{
    std::vector<std::uint8_t> data(bytes, bytes + size);
    std::size_t unit = MetadataItem::ElementSize(type);
    if (type == MetadataItem::kRational || type == MetadataItem::kSRational)
        unit = 4;
    if (littleEndian || unit <= 1 || type == MetadataItem::kText || type == MetadataItem::kUndefined)
        return data;
    for (std::size_t at = 0; at + unit <= data.size(); at += unit)
        std::reverse(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + unit));
    return data;
}

// ---- Values of items

// The item's first 16-bit and 32-bit numbers, from the bytes it holds.
std::uint32_t First(const MetadataItem& item, std::size_t length)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < std::min(length, item.value.size()); ++i)
        value |= static_cast<std::uint32_t>(item.value[i]) << (8 * i);
    return value;
}

std::uint32_t First16(const MetadataItem& item)
{
    return First(item, 2);
}

struct TagString {
    std::uint32_t tag;
    UINT id;
};

struct ValueString {
    std::uint32_t tag;
    std::uint32_t value;
    UINT id;
};

template <std::size_t N> std::optional<UINT> Find(const TagString (&table)[N], std::uint32_t tag)
{
    for (const TagString& row : table)
        if (row.tag == tag)
            return row.id;
    return std::nullopt;
}

// The value's string when the table lists the tag: nothing for a value it does not list.
// Tags it does not list at all show their text.
template <std::size_t N> bool ListedValue(const ValueString (&table)[N], std::uint32_t tag, std::uint32_t value,
                                          std::optional<UINT>* id)
{
    bool listed = false;
    for (const ValueString& row : table) {
        if (row.tag != tag)
            continue;
        listed = true;
        if (row.value == value) {
            *id = row.id;
            break;
        }
    }
    return listed;
}

class Pairs {
public:
    Pairs(std::vector<std::string>* names, std::vector<std::string>* values, HINSTANCE module)
        : names_(names), values_(values), module_(module)
    {
    }
    std::string String(UINT id) const
    {
        const char* text = FindResourceString(module_, id);
        return text ? text : "";
    }
    void Add(UINT name, const std::string& value)
    {
        names_->push_back(String(name));
        values_->push_back(value);
    }
    void Add(UINT name, UINT value) { Add(name, String(value)); }
    std::string Text(const MetadataItem& item) const { return ToText(item, module_, 1024); }
    bool Any() const { return !names_->empty(); }

private:
    std::vector<std::string>* names_;
    std::vector<std::string>* values_;
    HINSTANCE module_;
};

// ---- The makes whose notes are an IFD of named tags

struct MakeTables {
    const TagString* names;
    std::size_t nameCount;
    const ValueString* values;
    std::size_t valueCount;
};

constexpr TagString kOlympusNames[] = {{512, 35471}, {513, 35415}, {514, 35420}, {516, 35373}, {519, 35470}, {520, 35446}};
constexpr ValueString kOlympusValues[] = {
    {512, 0, 35434}, {512, 1, 35485}, {512, 2, 35380}, {512, 3, 35444}, {513, 1, 35474}, {513, 2, 35400},
    {513, 3, 35477}, {514, 1, 35434}, {514, 2, 35420}};

constexpr TagString kNikon1Names[] = {{3, 35453}, {4, 35363}, {5, 35401}, {6, 35358},
                                      {7, 35490}, {8, 35394}, {10, 35372}, {11, 35384}};
constexpr ValueString kNikon1Values[] = {
    {3, 1, 35486}, {3, 2, 35488}, {3, 3, 35487}, {3, 4, 35478}, {3, 5, 35480}, {3, 6, 35479}, {4, 1, 35362},
    {4, 2, 35429}, {5, 0, 35434}, {5, 1, 35356}, {5, 2, 35355}, {5, 3, 35368}, {5, 4, 35367}, {6, 0, 35414},
    {6, 2, 35412}, {6, 4, 35413}, {6, 5, 35411}, {7, 0, 35343}, {7, 1, 35450}, {7, 2, 35370}, {7, 3, 35406},
    {7, 4, 35392}, {11, 0, 35492}, {11, 1, 35493}};

constexpr TagString kNikon2Names[] = {{2, 35410},   {3, 35363},   {4, 35453},   {5, 35490},  {6, 35403},
                                      {7, 35395},   {8, 35390},   {15, 35409},  {128, 35401}, {130, 35336},
                                      {133, 35425}, {134, 35372}, {136, 35338}};
constexpr ValueString kNikon2Values[] = {
    {136, 0, 35359}, {136, 1, 35482}, {136, 2, 35353}, {136, 3, 35418}, {136, 4, 35456}};

constexpr TagString kCasioNames[] = {{1, 35454},  {2, 35453},  {3, 35397},  {4, 35388},  {5, 35387},  {6, 35435},
                                     {7, 35490},  {10, 35372}, {11, 35461}, {12, 35366}, {13, 35457}, {20, 35358}};
// The values as the first 16-bit number of the big-endian note reads when taken little-endian.
constexpr ValueString kCasioValues[] = {
    {1, 256, 35464},    {1, 512, 35444},    {1, 768, 35431},    {1, 1024, 35448},   {1, 1280, 35416},
    {2, 256, 35376},    {2, 512, 35434},    {2, 768, 35382},    {3, 512, 35420},    {3, 768, 35347},
    {3, 1024, 35424},   {3, 1280, 35407},   {4, 256, 35343},    {4, 512, 35437},    {4, 768, 35436},
    {4, 1024, 35455},   {5, 2816, 35489},   {5, 3328, 35434},   {5, 3840, 35475},   {7, 256, 35343},
    {7, 512, 35483},    {7, 768, 35370},    {7, 1024, 35393},   {7, 1280, 35460},   {7, 33024, 35422},
    {10, 0x10000, 0},   {11, 0, 35434},     {11, 256, 35419},   {11, 512, 35400},   {12, 0, 35434},
    {12, 256, 35419},   {12, 512, 35400},   {13, 0, 35434},     {13, 256, 35419},   {13, 512, 35400},
    {20, 16384, 35434}, {20, 20480, 35434}, {20, 25600, 35400}, {20, 32000, 35311}, {20, 62464, 35313},
    {20, 64000, 35312}};

constexpr TagString kFujifilmNames[] = {{4096, 35453}, {4097, 35461}, {4098, 35490}, {4099, 35362}, {4100, 35481},
                                        {4112, 35388}, {4113, 35391}, {4128, 35420}, {4129, 35395}, {4144, 35466},
                                        {4145, 35447}, {4352, 35354}, {4864, 35352}, {4865, 35396}, {4866, 35346}};
constexpr ValueString kFujifilmValues[] = {
    {4097, 1, 35469},    {4097, 2, 35469},    {4097, 3, 35434},    {4097, 4, 35399},    {4097, 5, 35399},
    {4098, 0, 35343},    {4098, 256, 35370},  {4098, 512, 35361},  {4098, 768, 35371},  {4098, 769, 35494},
    {4098, 770, 35491},  {4098, 1024, 35406}, {4098, 3840, 35369}, {4099, 0, 35434},    {4099, 256, 35400},
    {4099, 512, 35419},  {4100, 0, 35434},    {4100, 256, 35400},  {4100, 512, 35419},  {4112, 0, 35343},
    {4112, 1, 35437},    {4112, 2, 35436},    {4112, 3, 35455},    {4128, 0, 35436},    {4128, 1, 35437},
    {4144, 0, 35436},    {4144, 1, 35437},    {4352, 0, 35436},    {4352, 1, 35437},    {4129, 0, 35347},
    {4129, 1, 35424},    {4145, 0, 35343},    {4145, 1, 35448},    {4145, 2, 35416},    {4145, 4, 35473},
    {4145, 5, 35430},    {4145, 6, 35452},    {4145, 256, 35342},  {4145, 512, 35462},  {4145, 768, 35423},
    {4864, 0, 35432},    {4864, 1, 35352},    {4865, 0, 35348},    {4865, 1, 35440},    {4866, 0, 35345},
    {4866, 1, 35441}};

template <std::size_t N, std::size_t M>
constexpr MakeTables Tables(const TagString (&names)[N], const ValueString (&values)[M])
{
    return {names, N, values, M};
}

std::optional<UINT> NameOf(const MakeTables& tables, std::uint32_t tag)
{
    for (std::size_t i = 0; i < tables.nameCount; ++i)
        if (tables.names[i].tag == tag)
            return tables.names[i].id;
    return std::nullopt;
}

// The value of a tag that a table lists: its string, or nothing for a value it does not list
// (a row whose string is 0 lists a tag that never has a value).
bool ListedValue(const MakeTables& tables, std::uint32_t tag, std::uint32_t value, std::optional<UINT>* id)
{
    bool listed = false;
    for (std::size_t i = 0; i < tables.valueCount; ++i) {
        const ValueString& row = tables.values[i];
        if (row.tag != tag)
            continue;
        listed = true;
        if (row.value == value && row.id != 0)
            *id = row.id;
    }
    return listed;
}

enum class Make { Olympus, Nikon1, Nikon2, Casio, Fujifilm };

// The value text of one item of a make with named tags; nothing when it has none.
std::optional<std::string> MakeValue(Make make, const MakeTables& tables, const MetadataItem& item, const Pairs& pairs)
{
    if (make == Make::Nikon2 && item.tag == 2) {
        if (item.value.size() < 4)
            return std::nullopt;
        char text[32];
        std::snprintf(text, sizeof text, "ISO%d", static_cast<int>(item.value[2] | item.value[3] << 8));
        return std::string(text);
    }
    std::uint32_t value = First16(item);
    if (make == Make::Olympus && item.tag == 512)
        value = First(item, 4);
    else if (make == Make::Nikon2 && item.tag == 136)
        value = item.value.size() >= 2 ? item.value[1] : 0x100;
    else if (make == Make::Casio)
        value = (value & 0xFF) << 8 | value >> 8; // the tables list the big-endian bytes read the other way
    std::optional<UINT> id;
    if (ListedValue(tables, item.tag, value, &id))
        return id ? std::optional<std::string>(pairs.String(*id)) : std::nullopt;
    std::string text = pairs.Text(item);
    if (make == Make::Olympus && item.tag == 519)
        text.resize(std::min<std::size_t>(text.size(), 4));
    return text;
}

void AddMakePairs(Make make, const MakeTables& tables, const Metadata& items, Pairs& pairs)
{
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        const MetadataItem& item = *items.GetItem(i);
        const std::optional<UINT> name = NameOf(tables, item.tag);
        if (!name)
            continue;
        if (const std::optional<std::string> value = MakeValue(make, tables, item, pairs))
            pairs.Add(*name, *value);
    }
}

// ---- Canon

constexpr ValueString kCanonSettings[] = {
    {4, 0, 35389},    {4, 1, 35343},    {4, 2, 35437},    {4, 3, 35455},    {4, 4, 35467},    {4, 5, 35344},
    {4, 6, 35438},    {4, 16, 35379},   {7, 0, 35439},    {7, 1, 35341},    {7, 2, 35340},    {7, 3, 35428},
    {7, 4, 35463},    {7, 5, 35364},    {7, 6, 35428},    {10, 0, 35417},   {10, 1, 35468},   {10, 2, 35426},
    {11, 0, 35398},   {11, 1, 35422},   {11, 2, 35416},   {11, 3, 35381},   {11, 4, 35465},   {11, 5, 35430},
    {11, 6, 35351},   {11, 7, 35459},   {11, 8, 35449},   {11, 9, 35473},   {11, 10, 35420},  {11, 11, 35443},
    {13, 0, 35434},   {13, 1, 35400},   {13, 0xFFFF, 35419}, {14, 0, 35434}, {14, 1, 35400}, {14, 0xFFFF, 35419},
    {15, 0, 35434},   {15, 1, 35400},   {15, 0xFFFF, 35419}, {16, 15, 35343}, {16, 16, 35314}, {16, 17, 35315},
    {16, 18, 35316},  {16, 19, 35317},  {17, 3, 35377},   {17, 4, 35445},   {17, 5, 35360},   {19, 0x3000, 35433},
    {19, 0x3001, 35349}, {19, 0x3002, 35456}, {19, 0x3003, 35359}, {19, 0x3004, 35418}, {20, 0, 35374},
    {20, 1, 35451},   {20, 2, 35484},   {20, 3, 35350},   {20, 4, 35422},   {20, 5, 35337}};
constexpr TagString kCanonSettingNames[] = {{4, 35388},  {7, 35395},  {10, 35404}, {11, 35375}, {13, 35366},
                                            {14, 35457}, {15, 35461}, {16, 35408}, {17, 35427}, {19, 35339},
                                            {20, 35378}};
constexpr ValueString kCanonShots[] = {
    {7, 0, 35343},       {7, 1, 35476},       {7, 2, 35361},       {7, 3, 35483},       {7, 4, 35393},
    {7, 5, 35385},       {7, 6, 35369},       {15, 0, 35318},      {15, 12, 35319},     {15, 16, 35321},
    {15, 20, 35323},     {15, 32, 35325},     {15, 44, 35327},     {15, 48, 35329},     {15, 52, 35331},
    {15, 64, 35333},     {15, 0xFFC0, 35334}, {15, 0xFFCC, 35332}, {15, 0xFFD0, 35330}, {15, 0xFFD4, 35328},
    {15, 0xFFE0, 35326}, {15, 0xFFEC, 35324}, {15, 0xFFF0, 35322}, {15, 0xFFF4, 35320}};
constexpr TagString kCanonShotNames[] = {{7, 35490}, {15, 35386}};
constexpr UINT kCanonOther = 35485;

// A camera-settings element: the settings with a name of their own, then the table's.
void AddCanonSetting(std::uint32_t index, std::uint32_t v, Pairs& pairs)
{
    if (index == 1) {
        if (v == 1 || v == 2)
            pairs.Add(35421, v == 1 ? 35420 : 35434);
        return;
    }
    if (index == 2) {
        if (v != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1g s", v * 0.1);
            pairs.Add(35458, std::string(text));
        }
        return;
    }
    if (index == 5) {
        if (v == 0 || v == 1)
            pairs.Add(35365, v == 0 ? 35463 : 35364);
        return;
    }
    const std::optional<UINT> name = Find(kCanonSettingNames, index);
    if (!name)
        return;
    std::optional<UINT> id;
    ListedValue(kCanonSettings, index, v, &id);
    pairs.Add(*name, id.value_or(kCanonOther));
}

void AddCanonShot(std::uint32_t index, std::uint32_t v, Pairs& pairs)
{
    const std::optional<UINT> name = Find(kCanonShotNames, index);
    if (!name)
        return;
    std::optional<UINT> id;
    ListedValue(kCanonShots, index, v, &id);
    pairs.Add(*name, id.value_or(kCanonOther));
}

// Tags 1 and 4: 16-bit numbers, the first the array's length in bytes. The elements the length
// names are read only as far as the item holds them.
void AddCanonArray(const MetadataItem& item, Pairs& pairs)
{
    const std::size_t held = item.value.size() / 2;
    if (held == 0)
        return;
    const std::uint32_t length = First16(item);
    if (length < 6)
        return;
    const std::size_t last = std::min<std::size_t>(length / 2 - 2, held - 1);
    for (std::size_t index = 1; index <= last; ++index) {
        const std::uint32_t v = item.value[2 * index] | item.value[2 * index + 1] << 8;
        if (item.tag == 1)
            AddCanonSetting(static_cast<std::uint32_t>(index), v, pairs);
        else
            AddCanonShot(static_cast<std::uint32_t>(index), v, pairs);
    }
}

void AddCanonPairs(const Metadata& items, Pairs& pairs)
{
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        const MetadataItem& item = *items.GetItem(i);
        char text[64];
        switch (item.tag) {
        case 1:
        case 4:
            AddCanonArray(item, pairs);
            break;
        case 6:
            pairs.Add(35405, pairs.Text(item));
            break;
        case 7:
            pairs.Add(35383, pairs.Text(item));
            break;
        case 9:
            pairs.Add(35442, pairs.Text(item));
            break;
        case 8:
            if (item.value.size() >= 4) {
                const std::uint32_t n = First(item, 4);
                std::snprintf(text, sizeof text, "%3.3u-%4.4u", n / 1000, n % 1000);
                pairs.Add(35402, std::string(text));
            }
            break;
        case 12:
            if (item.value.size() >= 4) {
                const int high = static_cast<std::int16_t>(First16(item));
                const int low = static_cast<std::int16_t>(item.value[2] | item.value[3] << 8);
                std::snprintf(text, sizeof text, "%04X-%05X", static_cast<unsigned>(high), static_cast<unsigned>(low));
                pairs.Add(35357, std::string(text));
            }
            break;
        default:
            break;
        }
    }
}

// ---- The whole note

struct NoteInput {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t offset = 0; // from the EXIF TIFF header
    std::string make;
};

bool FindInput(const Metadata* metadata, const EmbeddedDataList* embedded, NoteInput* input)
{
    if (!metadata || !embedded)
        return false;
    const MetadataItem* note = metadata->Find(kMakerNoteTag);
    const MetadataItem* make = metadata->Find(kMakeTag);
    const EmbeddedDataItem* offset = embedded->Find(kMakerNoteOffsetKey);
    if (!note || !make || !offset || note->value.empty() || note->count == 0 || offset->data.size() < 4)
        return false;
    input->bytes = note->value.data();
    input->size = static_cast<std::uint32_t>(std::min<std::uint64_t>(note->value.size(), note->count));
    input->offset = offset->data[0] | offset->data[1] << 8 | offset->data[2] << 16 |
                    static_cast<std::uint32_t>(offset->data[3]) << 24;
    char text[32] = {};
    ToText(*make, text, sizeof text);
    input->make = text;
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool NoteStartsWith(const NoteInput& input, const char* signature, std::size_t length)
{
    return input.size >= length && std::memcmp(input.bytes, signature, length) == 0;
}

// Reads the IFD and adds the make's pairs; false when the read fails.
bool DecodeMake(const NoteInput& input, Make make, std::uint32_t ifd, std::uint32_t offset, bool littleEndian,
                Pairs& pairs)
{
    static constexpr MakeTables kTables[] = {
        Tables(kOlympusNames, kOlympusValues), Tables(kNikon1Names, kNikon1Values), Tables(kNikon2Names, kNikon2Values),
        Tables(kCasioNames, kCasioValues), Tables(kFujifilmNames, kFujifilmValues)};
    Metadata items;
    if (!ReadMakerNoteIfd(input.bytes, offset, ifd, input.size, &items, littleEndian, true))
        return false;
    AddMakePairs(make, kTables[static_cast<int>(make)], items, pairs);
    return true;
}

bool DecodeNote(const NoteInput& input, Pairs& pairs, int* group)
{
    if (StartsWith(input.make, "OLYMPUS")) {
        *group = 15;
        if (!NoteStartsWith(input, "OLYMP\0", 6) || !DecodeMake(input, Make::Olympus, 8, input.offset, true, pairs))
            return false;
    }
    if (StartsWith(input.make, "NIKON")) {
        *group = 16;
        const bool first = NoteStartsWith(input, "Nikon\0", 6);
        if (!DecodeMake(input, first ? Make::Nikon1 : Make::Nikon2, first ? 8 : 0, input.offset, true, pairs))
            return false;
    }
    if (StartsWith(input.make, "CASIO")) {
        *group = 14;
        if (!DecodeMake(input, Make::Casio, 0, input.offset, false, pairs))
            return false;
    }
    if (StartsWith(input.make, "FUJIFILM")) {
        *group = 17;
        const NoteBytes bytes(input.bytes, input.size, true);
        const std::optional<std::uint32_t> position = bytes.Read(8, 4);
        if (!position || !DecodeMake(input, Make::Fujifilm, *position <= 65536 ? *position : 0, 0, true, pairs))
            return false;
    }
    if (!StartsWith(input.make, "Canon"))
        return pairs.Any();
    *group = 13;
    Metadata items;
    if (!ReadMakerNoteIfd(input.bytes, input.offset, 0, input.size, &items, true, false) &&
        !ReadMakerNoteIfd(input.bytes, input.offset, 0, input.size, &items, false, false))
        return false;
    AddCanonPairs(items, pairs);
    return pairs.Any();
}

} // namespace

bool ReadMakerNoteIfd(const std::uint8_t* note, std::uint32_t noteOffset, std::uint32_t ifdPosition,
                      std::uint32_t noteSize, Metadata* items, bool littleEndian, bool stopOnOverflow)
{
    const NoteBytes bytes(note, noteSize, littleEndian);
    const std::optional<std::uint32_t> entries = bytes.Read(ifdPosition, 2);
    if (!entries || *entries == 0 || *entries > kMostMakerNoteEntries ||
        !bytes.Holds(std::uint64_t{ifdPosition} + 2, std::uint64_t{*entries} * 12))
        return false;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        const std::uint64_t entry = std::uint64_t{ifdPosition} + 2 + std::uint64_t{i} * 12;
        const auto tag = static_cast<std::uint16_t>(*bytes.Read(entry, 2));
        const auto type = static_cast<std::uint16_t>(*bytes.Read(entry + 2, 2));
        const std::uint32_t count = *bytes.Read(entry + 4, 4);
        const std::uint64_t size = std::uint64_t{count} * MetadataItem::ElementSize(type);
        // An entry of a type without a size has no data to take: it is skipped.
        if (MetadataItem::ElementSize(type) == 0)
            continue;
        std::uint64_t start = entry + 8;
        if (size > 4) {
            const std::uint32_t offset = *bytes.Read(entry + 8, 4);
            if (offset < noteOffset || !bytes.Holds(std::uint64_t{offset} - noteOffset, size))
                return !stopOnOverflow;
            start = std::uint64_t{offset} - noteOffset;
        }
        items->Add(new MetadataItem(tag, type, count,
                                    LittleEndianElements(bytes.At(start), static_cast<std::size_t>(size), type, littleEndian)));
    }
    return true;
}

bool DecodeMakerNote(const Metadata* metadata, const EmbeddedDataList* embedded, std::vector<std::string>* names,
                     std::vector<std::string>* values, HINSTANCE module, int* group)
{
    try {
        NoteInput input;
        if (!FindInput(metadata, embedded, &input))
            return false;
        Pairs pairs(names, values, module ? module : MetadataStrings());
        return DecodeNote(input, pairs, group);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace DataManager
