#pragma once
// The containers of the plug-in's formats read for what they carry besides the pixels: the
// EXIF block, the colour profile, the orientation and whether there is metadata at all. Every
// offset and length read from a file is checked against the bytes that are there (in 64-bit
// arithmetic) before use; a damaged container reads as one that carries nothing.
//
// Bytes come through a PictureBytes window: the host makes a picture available from its start
// onwards, so the walkers ask for each range before they read it and stop where the host has
// no more. The JPEG walker stops at the first scan, so the pixels of a JPEG file are never
// asked for.
//
// Threads: plain functions over the caller's bytes; any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorstd {

enum class PictureFormat { kUnknown, kJpeg, kPng, kTiff, kWebp };

// The picture's bytes from its start; ensure (may be empty) makes the bytes up to an end
// available and answers false when it cannot.
struct PictureBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::function<bool(std::size_t end)> ensure;

    // True when [offset, offset + count) lies inside the picture and is available.
    bool Has(std::uint64_t offset, std::uint64_t count) const;
};

using ByteBlock = std::vector<std::uint8_t>;

PictureFormat SniffFormat(const PictureBytes& bytes);

// What a picture carries besides its pixels.
struct PictureSummary {
    bool metadata = false; // EXIF, IPTC records or a comment: what becomes metadata items
    bool exif = false;     // an EXIF block (or, for TIFF, the file's own tags)
    bool profile = false;  // an embedded ICC profile that reads whole
};
PictureSummary SummarisePicture(const PictureBytes& bytes, PictureFormat format);

// The EXIF block as a TIFF structure (byte-order mark first): JPEG APP1 "Exif", PNG eXIf (else
// a hex-coded "Raw profile type exif" or "APP1" text chunk, as older writers left it), WebP
// EXIF; a TIFF file is its own. Empty when there is none.
ByteBlock ExtractExifBlock(const PictureBytes& bytes, PictureFormat format);

// The IPTC-NAA records: the IPTC resource of a JPEG file's Photoshop segment, TIFF tag 33723.
ByteBlock ExtractIptcBlock(const PictureBytes& bytes, PictureFormat format);

// The picture's comment in UTF-8: a JPEG comment segment, a PNG text chunk named "Comment"
// (tEXt in Latin-1, or iTXt uncompressed). Empty when there is none.
std::string ReadComment(const PictureBytes& bytes, PictureFormat format);

// The embedded ICC profile: JPEG APP2 "ICC_PROFILE" chunks joined in their sequence order (a
// chunk missing or given twice spoils the profile), PNG iCCP inflated, TIFF tag 34675 of the
// first image, WebP ICCP. Empty when there is none or it is damaged.
ByteBlock ExtractColorProfile(const PictureBytes& bytes, PictureFormat format);

// The EXIF orientation 1-8 of the picture (tag 274 of the first image); 0 when it has none or
// the value is out of range.
int ReadOrientation(const PictureBytes& bytes, PictureFormat format);

// A TIFF structure (a TIFF file or an EXIF block) read field by field.
class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size);
    bool Valid() const { return firstIfd_ != 0; }
    bool LittleEndian() const { return little_; }
    std::uint32_t FirstIfd() const { return firstIfd_; }

    struct Field {
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint64_t offset = 0; // of the value bytes within the structure
        std::uint64_t size = 0;   // count times the element size
    };
    // The field with the tag in the directory at ifd; false when it is missing or its value
    // does not lie inside the structure.
    bool Find(std::uint32_t ifd, std::uint16_t tag, Field* field) const;
    // The first value of a SHORT or LONG field.
    bool ReadNumber(const Field& field, std::uint32_t* value) const;
    // The directory of page n (0 the first) along the chain of next pointers; 0 when the chain
    // ends before it or leaves the structure.
    std::uint32_t PageIfd(int page) const;
    std::uint16_t Read16(std::uint64_t offset) const;
    std::uint32_t Read32(std::uint64_t offset) const;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool little_ = true;
    std::uint32_t firstIfd_ = 0;
};

// Element size of a TIFF type 1-12; 0 for any other.
unsigned TiffTypeSize(unsigned type);

// Where the value of IFD0's orientation field lies in a JPEG file's EXIF block (offset in the
// file and whether it is little-endian); false when there is no SHORT orientation field.
bool FindJpegOrientationField(const std::uint8_t* data, std::size_t size, std::size_t* offset, bool* little);

} // namespace qorstd
