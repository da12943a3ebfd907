// Maker notes as outside input: the first byte picks the make and the note's place from the
// TIFF header, the rest is the note. The pairs' texts and every item of the note are also
// turned into display text.
#include "datamanager/metadata/ExifMetadata.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kMakes[] = {"OLYMPUS", "NIKON", "CASIO", "FUJIFILM", "Canon"};
    const char* make = kMakes[data[0] % 5];
    const std::uint32_t offset = (data[0] >> 3) * 64u;
    std::vector<std::uint8_t> note(data + 1, data + size);

    Metadata metadata;
    metadata.Add(new MetadataItem(DataManager::kMakeTag, make));
    metadata.Add(new MetadataItem(DataManager::kMakerNoteTag, MetadataItem::kUndefined,
                                  static_cast<std::uint32_t>(note.size()), note));
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0};
    IdpEmbeddedDataItem block{};
    block.kind = 1;
    block.size = 4;
    block.data = bytes;
    std::copy(std::begin(DataManager::kMakerNoteOffsetKey), std::end(DataManager::kMakerNoteOffsetKey), block.key);
    EmbeddedDataList embedded(&block);

    std::vector<std::string> names, values;
    int group = -1;
    DataManager::DecodeMakerNote(&metadata, &embedded, &names, &values, nullptr, &group);

    for (bool littleEndian : {true, false}) {
        Metadata items;
        DataManager::ReadMakerNoteIfd(note.data(), offset, 0, static_cast<std::uint32_t>(note.size()), &items,
                                      littleEndian, false);
        char text[1024];
        for (std::int32_t i = 0; i < items.GetCount(); ++i) {
            DataManager::ToText(*items.GetItem(i), text, sizeof text);
            DataManager::GetLookupKey(*items.GetItem(i), text, 40);
        }
    }
    return 0;
}
