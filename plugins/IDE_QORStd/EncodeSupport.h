#pragma once
// What every encoder of the standard picture plug-in shares: the page it is handed, read and
// checked from the host's image record; the output file, written under a temporary name in
// the target's folder and renamed over the target only when complete; and the host's
// progress callback.
//
// Threads: plain values, used by the one thread that encodes a file.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PaletteEntry {
    std::uint8_t blue, green, red, unused;
};

// One page as the host hands it: a device-independent bitmap, rows bottom-up unless the
// height is negative, each padded to 4 bytes. 16-bit grey rows hold little-endian words;
// 48-bit colour rows hold four little-endian words per pixel (red, green, blue, fourth).
struct EncodePage {
    int width = 0;
    int height = 0;
    std::int32_t pixelFormat = 0;
    int bitCount = 0; // of the rows
    std::vector<PaletteEntry> palette;
    const std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    bool topDown = false;
    std::vector<std::uint8_t> profile; // an ICC profile to embed, when the host gave one

    // Row y counted from the top.
    const std::uint8_t* Row(int y) const
    {
        const int stored = topDown ? y : height - 1 - y;
        return bits + stride * static_cast<std::size_t>(stored);
    }
    // Index or grey level of pixel x of a row of 1, 4 or 8 bits.
    int Index(const std::uint8_t* row, int x) const;
    bool IsIndexed() const { return (pixelFormat & 128) != 0; }
    bool IsGrey() const { return (pixelFormat & 64) != 0; }
    // Whether the colour table is the plain grey ramp of the depth (index i is level i x 255 /
    // (2^bits - 1)), so indices are grey levels as they stand.
    bool HasGreyRamp() const;
};

// Reads and checks the record: LVX_IEP_BAD_PARAMETER when a part is missing,
// LVX_IEP_BAD_PIXEL_FORMAT when the header does not hold the pixel format the record names,
// LVX_IEP_TOO_LARGE for sizes beyond what an encoder attempts; 0 otherwise.
std::int32_t ReadEncodePage(const IepImageRecord* record, EncodePage* page);

// True when code is among the list.
bool IsListed(std::int32_t code, const std::vector<std::int32_t>& list);

class EncodeProgress {
public:
    explicit EncodeProgress(const IepProgress* progress) : progress_(progress) {}
    // False when the host asks to stop.
    bool Report(int done, int total) const;

private:
    const IepProgress* progress_;
};

// The output: a hidden temporary file beside the target (where a link leads; the link stays),
// put in its place by Commit with the target's attributes, on disc first. A file that is not
// committed is removed.
class TargetFile {
public:
    TargetFile() = default;
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // LVX_IEP_BAD_PARAMETER without a path, LVX_IEP_WRITE_FAILED when the folder takes no file.
    std::int32_t Create(const char* target);
    const std::string& GetTemporaryPath() const { return temporary_; }
    const std::string& GetTargetPath() const { return target_; }
    // Gives the file the target's attributes (or those of a new file), puts it on disc and
    // renames it over the target: LVX_IEP_WRITE_FAILED when that fails.
    std::int32_t Commit();

private:
    std::string target_;
    std::string temporary_;
};

// The whole of a small file (a colour profile): false when it cannot be read or is larger than
// the limit.
bool ReadSmallFile(const char* path, std::size_t limit, std::vector<std::uint8_t>* bytes);
