#pragma once
// Hand-built maker notes: an IFD of entries in either byte order, its longer values after it,
// with the header each make puts in front; and a picture's metadata and embedded blocks that
// carry one.

#include "datamanager/metadata/ExifMetadata.h"
#include "plugins/host/PageData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dmtest {

// Where the notes lie from the EXIF TIFF header.
constexpr std::uint32_t kNoteOffset = 0x300;

inline std::vector<std::uint32_t> Chars(const std::string& text)
{
    std::vector<std::uint32_t> values(text.begin(), text.end());
    values.push_back(0);
    return values;
}

class NoteWriter {
public:
    // Values of longer entries are given as offsets from base (the note's place, or 0 when the
    // make counts from the note itself).
    NoteWriter(bool littleEndian, std::uint32_t base) : littleEndian_(littleEndian), base_(base) {}

    // Rationals take two values per element.
    void Add(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values)
    {
        entries_.push_back({tag, type, std::move(values)});
    }

    // The note: the header, the IFD right after it, then the longer values.
    std::vector<std::uint8_t> Build(std::vector<std::uint8_t> header) const
    {
        std::vector<std::uint8_t> note = std::move(header);
        const std::size_t ifd = note.size();
        std::size_t data = ifd + 2 + 12 * entries_.size() + 4;
        note.resize(data);
        Put(note, ifd, static_cast<std::uint32_t>(entries_.size()), 2);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            const std::size_t at = ifd + 2 + 12 * i;
            std::uint32_t unit = MetadataItem::ElementSize(entry.type);
            if (entry.type == MetadataItem::kRational || entry.type == MetadataItem::kSRational)
                unit = 4;
            std::vector<std::uint8_t> bytes(entry.values.size() * unit);
            for (std::size_t v = 0; v < entry.values.size(); ++v)
                Put(bytes, v * unit, entry.values[v], unit);
            const auto count = static_cast<std::uint32_t>(bytes.size() / MetadataItem::ElementSize(entry.type));
            Put(note, at, entry.tag, 2);
            Put(note, at + 2, entry.type, 2);
            Put(note, at + 4, count, 4);
            if (bytes.size() <= 4) {
                std::copy(bytes.begin(), bytes.end(), note.begin() + static_cast<std::ptrdiff_t>(at + 8));
            } else {
                Put(note, at + 8, static_cast<std::uint32_t>(base_ + data), 4);
                note.insert(note.end(), bytes.begin(), bytes.end());
                data = note.size();
            }
        }
        return note;
    }

private:
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::vector<std::uint32_t> values;
    };

    void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, std::uint32_t size) const
    {
        for (std::uint32_t i = 0; i < size; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (littleEndian_ ? i : size - 1 - i)));
    }

    bool littleEndian_;
    std::uint32_t base_;
    std::vector<Entry> entries_;
};

struct MakerNoteFixture {
    std::string make;
    std::vector<std::uint8_t> note;
    std::uint32_t ifdPosition = 0;
    std::uint32_t noteOffset = kNoteOffset;
    bool withOffsetBlock = true;
};

inline std::vector<std::uint8_t> Header(const char* text, std::size_t size)
{
    return std::vector<std::uint8_t>(text, text + size);
}

inline MakerNoteFixture OlympusNote()
{
    NoteWriter writer(true, kNoteOffset);
    writer.Add(512, MetadataItem::kLong, {1, 0, 0});
    writer.Add(513, MetadataItem::kShort, {2});
    writer.Add(514, MetadataItem::kShort, {1});
    writer.Add(516, MetadataItem::kRational, {2, 1});
    writer.Add(519, MetadataItem::kText, Chars("SX123456"));
    writer.Add(0x0F00, MetadataItem::kUndefined, {1, 2, 3, 4, 5, 6});
    return {"OLYMPUS OPTICAL CO.,LTD", writer.Build(Header("OLYMP\0\1\0", 8)), 8};
}

inline MakerNoteFixture Nikon1Note()
{
    NoteWriter writer(true, kNoteOffset);
    writer.Add(3, MetadataItem::kShort, {2});
    writer.Add(4, MetadataItem::kShort, {1});
    writer.Add(5, MetadataItem::kShort, {9});
    writer.Add(6, MetadataItem::kShort, {5});
    writer.Add(7, MetadataItem::kShort, {3});
    writer.Add(10, MetadataItem::kRational, {150, 100});
    writer.Add(11, MetadataItem::kShort, {1});
    return {"NIKON", writer.Build(Header("Nikon\0\1\0", 8)), 8};
}

inline MakerNoteFixture Nikon2Note()
{
    NoteWriter writer(true, kNoteOffset);
    writer.Add(2, MetadataItem::kShort, {0, 200});
    writer.Add(4, MetadataItem::kText, Chars("FINE "));
    writer.Add(136, MetadataItem::kUndefined, {0, 3, 0, 0});
    return {"NIKON CORPORATION", writer.Build({})};
}

inline MakerNoteFixture CasioNote()
{
    NoteWriter writer(false, kNoteOffset);
    writer.Add(1, MetadataItem::kShort, {2});
    writer.Add(3, MetadataItem::kShort, {9});
    writer.Add(7, MetadataItem::kShort, {2});
    writer.Add(10, MetadataItem::kShort, {1});
    writer.Add(20, MetadataItem::kShort, {125});
    return {"CASIO COMPUTER CO.,LTD.", writer.Build({})};
}

// position: the IFD position the header names (12, where the IFD is); past 65536 the IFD is
// read from the note's start, so a position of 0x30000 makes a note whose IFD starts at 0 (its
// first entry's bytes 8-11 read as 0x30000).
inline MakerNoteFixture FujifilmNote(std::uint32_t position)
{
    NoteWriter writer(true, 0);
    if (position == 0x30000) {
        writer.Add(4097, MetadataItem::kShort, {3});
        return {"FUJIFILM", writer.Build({})};
    }
    writer.Add(4096, MetadataItem::kText, Chars("NORMAL "));
    writer.Add(4097, MetadataItem::kShort, {3});
    writer.Add(4145, MetadataItem::kShort, {256});
    std::vector<std::uint8_t> header = Header("FUJIFILM", 8);
    for (int i = 0; i < 4; ++i)
        header.push_back(static_cast<std::uint8_t>(position >> (8 * i)));
    return {"FUJIFILM", writer.Build(header), 12};
}

inline MakerNoteFixture CanonNote(bool littleEndian)
{
    NoteWriter writer(littleEndian, kNoteOffset);
    writer.Add(1, MetadataItem::kShort, {24, 1, 50, 0, 3, 1, 0, 0, 0, 0, 2, 7});
    writer.Add(4, MetadataItem::kShort, {34, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0xFFF4, 0});
    writer.Add(6, MetadataItem::kText, Chars("IMG:PowerShot S40 JPEG"));
    writer.Add(8, MetadataItem::kLong, {1234567});
    writer.Add(12, MetadataItem::kLong, {0x00120034});
    return {"Canon", writer.Build({})};
}

inline std::vector<std::pair<std::string, std::string>> CanonPairs()
{
    auto s = [](UINT id) { return DataManager::MetadataString(id); };
    return {{s(35421), s(35420)},          {s(35458), "5 s"},       {s(35388), s(35455)}, {s(35365), s(35364)},
            {s(35395), s(35439)},          {s(35404), s(35426)},    {s(35490), s(35483)}, {s(35386), s(35320)},
            {s(35405), "IMG:PowerShot S40 JPEG"}, {s(35402), "1234-0567"}, {s(35357), "0034-00012"}};
}

inline std::vector<MakerNoteFixture> AllMakerNoteFixtures()
{
    return {OlympusNote(), Nikon1Note(),          Nikon2Note(),     CasioNote(),      FujifilmNote(12),
            FujifilmNote(0x30000), CanonNote(true), CanonNote(false)};
}

// The metadata and embedded blocks a decoder gives for a picture with the note.
struct MakerNotePicture {
    explicit MakerNotePicture(const MakerNoteFixture& fixture)
    {
        metadata.Add(new MetadataItem(DataManager::kMakeTag, fixture.make.c_str()));
        metadata.Add(new MetadataItem(DataManager::kMakerNoteTag, MetadataItem::kUndefined,
                                      static_cast<std::uint32_t>(fixture.note.size()), fixture.note));
        IdpEmbeddedDataItem block{};
        block.kind = 1;
        block.size = 4;
        for (int i = 0; i < 4; ++i)
            offset[i] = static_cast<std::uint8_t>(fixture.noteOffset >> (8 * i));
        block.data = offset;
        std::copy(std::begin(DataManager::kMakerNoteOffsetKey), std::end(DataManager::kMakerNoteOffsetKey), block.key);
        embedded = std::make_unique<EmbeddedDataList>(fixture.withOffsetBlock ? &block : nullptr);
    }

    Metadata metadata;
    std::uint8_t offset[4] = {};
    std::unique_ptr<EmbeddedDataList> embedded;
};

} // namespace dmtest
