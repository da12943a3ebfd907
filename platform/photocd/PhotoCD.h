#pragma once
// The Photo CD toolkit: what the disc image sources read of a Kodak Photo CD. The disc's
// information file (PHOTO_CD/INFO.PCD) and the headers of the picture packs are read here; the
// pictures themselves (YCC rows in 2048-byte sectors) are decoded through ImageMagick's Photo
// CD coder.
//
// Files of a disc (all multi-byte numbers big-endian):
// - INFO.PCD: "PHOTO_CD", two version bytes, two software version bytes, the 12-byte disc
//   serial (offset 12), the creation time in seconds since 1970 (offset 24), the modification
//   time (28), the image count (16-bit, offset 32).
// - OVERVIEW.PCD, the overview pack: "PCD_OPA", the image count (16-bit, offset 10), one
//   attribute byte per image from offset 12 (its low two bits the quarter turns that stand the
//   picture upright), and from offset 0x1000 each image's 192 x 128 thumbnail, 18 sectors apiece.
// - IMAGES/IMGnnnn.PCD, an image pack: its information block at 0x800 ("PCD_IPI"; the scan time
//   at 0x80D, 0xFFFFFFFF for none; the quarter turns at 0xE02), the 192 x 128 picture from
//   0x2000, the 384 x 256 one from 0xB800 and the 768 x 512 one from 0x30000.
//
// Every count and offset is checked against the file's real size; an overview that holds fewer
// thumbnails than its header counts has only the thumbnails that are there.
//
// Threads: a pack belongs to one thread at a time; the free functions may be called from any.

#include "platform/base/GlobalMemory.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>

namespace photocd {

struct DiscInfo {
    char serial[12] = {};
    std::uint32_t created = 0; // seconds since 1970
    std::uint16_t imageCount = 0;
};

// 0, or -1 when the file cannot be read or is no Photo CD information file.
int ReadDiscInfo(const std::string& path, DiscInfo* info);

struct PackInfo {
    std::uint32_t scanned = 0; // seconds since 1970
};

// The orientation code of a picture by its quarter turns: 0 and 3 lie (landscape), 4 and 7
// stand (portrait).
int OrientationCode(int quarterTurns);

// The bytes of one packed DIB made by Pack::LoadImage: a 40-byte header and a 256-entry colour
// table (unused, zero) in the first kPackedHeaderBytes, then 24-bit bottom-up rows.
constexpr std::size_t kPackedHeaderBytes = 1064;

class Pack {
public:
    Pack() = default;
    ~Pack() { Close(); }
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    // An overview pack or an image pack; 0, or -1 when it cannot be read or is neither.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return !path_.empty(); }
    bool IsOverview() const { return overview_; }
    // 0 with the count (1 for an image pack); -1 when nothing is open.
    int GetImageCount(int* count) const;
    // Selects the image by its number from 1; -1 outside 1 to the image count.
    int SelectImage(int number);
    // 0 with the orientation code of the selected image; -1 without one.
    int GetOrientation(int* code) const;
    // 0 for 192 x 128, 1 for 384 x 256 (an overview holds its thumbnails at 0 only, which
    // it gives for both); -1 for others.
    int SetResolution(int resolution);
    // The selected image, stood upright, as a new block (see kPackedHeaderBytes) that the caller
    // frees with FreeImage. 0, or -1 when it cannot be decoded.
    int LoadImage(HGLOBAL* block) const;
    // The information block of an image pack; -1 for an overview pack or a pack without one.
    int ReadInfo(PackInfo* info) const;

private:
    std::string path_;
    std::uint64_t size_ = 0;
    bool overview_ = false;
    int count_ = 0;
    int selected_ = 0;
    int resolution_ = 0;
    std::string attributes_; // an overview's, one byte per image as far as its header holds them
    unsigned char turns_ = 0; // an image pack's
};

void FreeImage(HGLOBAL block);

} // namespace photocd
