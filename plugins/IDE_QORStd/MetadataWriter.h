#pragma once
// Writing a picture's EXIF items (the host's TIFF-style metadata list) into JPEG, TIFF and PNG
// files: when a picture is encoded with its metadata, and when IEP_SetMetadata rewrites the
// metadata of an existing file. exiv2 builds the EXIF block and writes it into JPEG files; a PNG
// file gets it in a standard eXIf chunk, a TIFF file in appended directories.
//
// The list replaces the file's EXIF items as a whole. Items that describe the file's own
// structure (image size, strips, IFD pointers, thumbnails' offsets) are the encoder's and are
// never taken from a list; tags below 254 and from 0xF000 up are the program's own fields
// (title, keywords, comment, ...) and are not stored as EXIF; tags 0xB000-0xB0FF are the GPS
// tags 0-255. What the EXIF standard requires and a list lacks is added as other writers add
// it, from what the file itself says: the EXIF and Flashpix versions, the colour space (sRGB,
// or uncalibrated beside an embedded profile), the resolution and its unit (the file's own, else
// 72 dots per inch), the GPS version beside GPS items; in JPEG files also the components'
// order, the chroma positioning and the picture's size. Tags the standard forbids in a kind of
// file are left out of it.
//
// Threads: any thread; calls share nothing.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

// An own copy of a list, checked item by item: an item whose type is unknown, whose size is
// not its count of elements or whose data is missing is left out; no copy grows beyond
// kMaxItemBytes.
class MetadataCopy {
public:
    static constexpr std::size_t kMaxItems = 4096;
    static constexpr std::size_t kMaxItemBytes = 1 << 20;

    struct Item {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::vector<std::uint8_t> bytes; // count x element size, little-endian as given
    };

    MetadataCopy() = default;
    explicit MetadataCopy(const IdpMetadataItem* head);
    const std::vector<Item>& GetItems() const { return items_; }
    bool IsEmpty() const { return items_.empty(); }
    // The item of a tag, or null.
    const Item* Find(std::uint16_t tag) const;
    // Adds the item unless one of its tag is there; Set replaces one.
    void AddIfMissing(Item item);
    void Set(Item item);
    void Remove(std::uint16_t tag);

private:
    std::vector<Item> items_;
};

// Element size of a TIFF type; 0 for an unknown type.
std::size_t MetadataElementSize(std::uint16_t type);

// Replaces the EXIF items of page n of the file at path (JPEG, TIFF or PNG; only a TIFF file
// has pages after the first) in place (a TIFF file grows by new directories, keeping all its
// pages): 0, or LVX_IEP_WRITE_FAILED when the file cannot be read or written,
// LVX_IEP_UNKNOWN_FORMAT when it is none of the three, has no such page or its TIFF header or
// the page's directory lies outside the file.
std::int32_t WriteExifItems(const std::string& path, const MetadataCopy& metadata, int page = 0);

// IEP_SetMetadata: the file is copied to a temporary file beside it, the items are written
// there and the copy replaces the file. LVX_IEP_WRITE_FAILED when the file does not exist or
// its folder takes no file.
std::int32_t SetFileMetadata(const char* path, const IdpMetadataItem* metadata, const IepProgress* progress);
