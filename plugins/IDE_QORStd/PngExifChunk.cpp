#include "plugins/IDE_QORStd/PngExifChunk.h"

#include <zlib.h>

#include <cstring>

#include <strings.h>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kMaxChunk = 0x7FFFFFFFu;

std::uint32_t Be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void PutBe32(std::vector<std::uint8_t>* out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<std::uint8_t>(value >> shift));
}

bool IsType(const std::uint8_t* chunk, const char* type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// A text chunk whose keyword names a raw EXIF profile, as ImageMagick and exiv2 write them
// (ImageMagick spells the profile's name in small letters).
bool IsRawExifProfile(const std::uint8_t* chunk, std::uint32_t length)
{
    if (!IsType(chunk, "tEXt") && !IsType(chunk, "zTXt") && !IsType(chunk, "iTXt"))
        return false;
    for (const char* keyword : {"Raw profile type exif", "Raw profile type app1"}) {
        const std::size_t n = std::strlen(keyword) + 1; // with its zero
        if (length >= n && strncasecmp(reinterpret_cast<const char*>(chunk + 8), keyword, n) == 0)
            return true;
    }
    return false;
}

void AppendExifChunk(const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* out)
{
    PutBe32(out, static_cast<std::uint32_t>(exif.size()));
    const std::size_t start = out->size();
    out->insert(out->end(), {'e', 'X', 'I', 'f'});
    out->insert(out->end(), exif.begin(), exif.end());
    // The CRC covers the type and the data. zlib's crc32 takes at most 4 GiB at a time, more
    // than a chunk may hold.
    const uLong crc = crc32(0L, out->data() + start, static_cast<uInt>(out->size() - start));
    PutBe32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

const std::uint8_t* FindPngChunk(const std::vector<std::uint8_t>& png, const char* type, std::uint32_t* length)
{
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0)
        return nullptr;
    for (std::size_t at = 8; png.size() - at >= 12;) {
        const std::uint8_t* chunk = png.data() + at;
        *length = Be32(chunk);
        if (*length > kMaxChunk || *length > png.size() - at - 12 || IsType(chunk, "IDAT"))
            return nullptr;
        if (IsType(chunk, type))
            return chunk + 8;
        at += 12 + static_cast<std::size_t>(*length);
    }
    return nullptr;
}

bool ReplacePngExifChunk(const std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& exif,
                         std::vector<std::uint8_t>* out)
{
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0 || exif.size() > kMaxChunk)
        return false;
    out->assign(png.begin(), png.begin() + 8);
    bool sawPixels = false;
    std::size_t at = 8;
    while (png.size() - at >= 12) {
        const std::uint8_t* chunk = png.data() + at;
        const std::uint32_t length = Be32(chunk);
        if (length > kMaxChunk || length > png.size() - at - 12)
            return false;
        const std::size_t whole = 12 + static_cast<std::size_t>(length);
        if (IsType(chunk, "IDAT") && !sawPixels) {
            sawPixels = true;
            if (!exif.empty())
                AppendExifChunk(exif, out);
        }
        if (!IsType(chunk, "eXIf") && !IsRawExifProfile(chunk, length))
            out->insert(out->end(), chunk, chunk + whole);
        at += whole;
        if (IsType(chunk, "IEND"))
            return sawPixels;
    }
    return false;
}
