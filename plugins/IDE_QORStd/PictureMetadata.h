#pragma once
// The metadata of a picture as the host's metadata items and embedded blocks, read with exiv2
// from the picture's EXIF and IPTC blocks:
//   - the EXIF tags of the first image (IFD0) and of the EXIF directory under their own
//     numbers, the GPS tags as 0xB000 + their number, each with its TIFF type, count and
//     little-endian values; directory pointers and strip or tile offsets are left out, as
//     they mean nothing outside the file;
//   - the file fields: 0x0001 title (the IPTC object name), 0x0005 keywords (the IPTC keywords
//     joined by "; "), 0x000B comment (the JPEG comment or PNG text comment), as ASCII items
//     in UTF-8.
// Embedded blocks: the raw EXIF block (TIFF header first; not for TIFF files, whose block is the
// file), the EXIF thumbnail (JPEG bytes), and the maker note's offset from the EXIF TIFF header
// (4 bytes, little-endian), which the maker-note reader needs.
//
// exiv2's exceptions stop here: a block it cannot read gives no items.
//
// Threads: any thread.

#include "plugins/IDE_QORStd/PictureData.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorstd {

struct MetadataEntry {
    std::uint32_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    ByteBlock bytes; // count times the type's element size, little-endian
};

// Embedded-block kinds: the data of kind 4 is a block of its own; kind 1 carries a small value.
constexpr std::uint32_t kEmbeddedValue = 1;
constexpr std::uint32_t kEmbeddedBlock = 4;

struct EmbeddedBlock {
    std::uint8_t key[16] = {};
    std::uint32_t kind = kEmbeddedBlock;
    std::string name;
    ByteBlock bytes;
};

// The keys of the blocks, in the interface's byte order.
extern const std::uint8_t kExifBlockKey[16];      // {6B3C0F52-9D1E-4C55-A9B4-1E2F7A6D3C81}
extern const std::uint8_t kExifThumbnailKey[16];  // {B1E4D2A7-35C8-4F19-8E6A-0C9D5F3B7A24}
extern const std::uint8_t kMakerNoteOffsetKey[16]; // {2C86A9EB-F96E-462C-B207-64C2B577158B}

constexpr std::uint32_t kTitleTag = 0x0001;
constexpr std::uint32_t kKeywordsTag = 0x0005;
constexpr std::uint32_t kCommentTag = 0x000B;
constexpr std::uint32_t kGpsTagBase = 0xB000;

struct PictureMetadata {
    std::vector<MetadataEntry> items;
    std::vector<EmbeddedBlock> blocks;
};

// False when exiv2 could not read the blocks (the picture then has no items).
bool ReadPictureMetadata(const PictureBytes& bytes, PictureFormat format, PictureMetadata* metadata);

// The items of page n of a TIFF file (the whole file, as ExtractExifBlock gives it): the tags
// of the page's own directory and of the EXIF and GPS directories it points at, as
// ReadPictureMetadata gives the first page's; no embedded blocks. The file's bytes are the
// same afterwards. No items when the file has no such page.
bool ReadTiffPageMetadata(ByteBlock* file, int page, PictureMetadata* metadata);

// The chains handed to the host; null when empty or out of memory.
IdpMetadataItem* MakeMetadataChain(const std::vector<MetadataEntry>& items);
IdpEmbeddedDataItem* MakeEmbeddedChain(const std::vector<EmbeddedBlock>& blocks);

} // namespace qorstd
