#include "plugins/IDE_QORStd/PictureData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <strings.h>

namespace qorstd {

namespace {

// No embedded profile or EXIF block comes near this; a length above it is damage.
constexpr std::uint64_t kMaxBlock = 64u << 20;

std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t Be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

ByteBlock Copy(const PictureBytes& bytes, std::uint64_t offset, std::uint64_t count)
{
    if (count > kMaxBlock || !bytes.Has(offset, count))
        return {};
    const std::uint8_t* from = bytes.data + offset;
    return ByteBlock(from, from + count);
}

bool StartsWith(const PictureBytes& bytes, std::uint64_t offset, std::uint64_t length, const char* text)
{
    const std::size_t n = std::strlen(text);
    return length >= n && bytes.Has(offset, n) && std::memcmp(bytes.data + offset, text, n) == 0;
}

// Calls visit(marker, data offset, data length) for each segment before the first scan; stops
// when visit answers false or the structure breaks.
template <class Visit> void WalkJpeg(const PictureBytes& bytes, Visit visit)
{
    std::uint64_t at = 2;
    for (;;) {
        if (!bytes.Has(at, 2) || bytes.data[at] != 0xFF)
            return;
        std::uint8_t marker = bytes.data[at + 1];
        while (marker == 0xFF) { // fill bytes
            ++at;
            if (!bytes.Has(at, 2))
                return;
            marker = bytes.data[at + 1];
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || !bytes.Has(at + 2, 2))
            return;
        const std::uint16_t length = Be16(bytes.data + at + 2);
        if (length < 2)
            return;
        if (!visit(marker, at + 4, static_cast<std::uint64_t>(length) - 2))
            return;
        at += 2 + static_cast<std::uint64_t>(length);
    }
}

// Calls visit(type, data offset, data length) for each chunk; stops at IEND, when visit answers
// false or the structure breaks.
template <class Visit> void WalkPng(const PictureBytes& bytes, Visit visit)
{
    std::uint64_t at = 8;
    while (bytes.Has(at, 8)) {
        const std::uint64_t length = Be32(bytes.data + at);
        char type[5] = {};
        std::memcpy(type, bytes.data + at + 4, 4);
        if (length > 0x7FFFFFFFu || std::strcmp(type, "IEND") == 0)
            return;
        if (!visit(type, at + 8, length))
            return;
        at += 12 + length;
    }
}

// Calls visit(fourcc, data offset, data length) for each chunk of a WebP file.
template <class Visit> void WalkWebp(const PictureBytes& bytes, Visit visit)
{
    if (!bytes.Has(4, 4))
        return;
    const std::uint64_t end = std::min<std::uint64_t>(8 + static_cast<std::uint64_t>(Le32(bytes.data + 4)), bytes.size);
    std::uint64_t at = 12;
    while (at + 8 <= end && bytes.Has(at, 8)) {
        char type[5] = {};
        std::memcpy(type, bytes.data + at, 4);
        const std::uint64_t length = Le32(bytes.data + at + 4);
        if (at + 8 + length > end)
            return;
        if (!visit(type, at + 8, length))
            return;
        at += 8 + length + (length & 1);
    }
}

bool IsJpegExif(const PictureBytes& bytes, int marker, std::uint64_t offset, std::uint64_t length)
{
    return marker == 0xE1 && length > 6 && StartsWith(bytes, offset, length, "Exif") && bytes.Has(offset, 6) &&
           bytes.data[offset + 4] == 0 && bytes.data[offset + 5] == 0;
}

bool IsJpegIcc(const PictureBytes& bytes, int marker, std::uint64_t offset, std::uint64_t length)
{
    return marker == 0xE2 && length >= 14 && bytes.Has(offset, 14) && StartsWith(bytes, offset, length, "ICC_PROFILE") &&
           bytes.data[offset + 11] == 0;
}

ByteBlock JoinJpegIccChunks(const PictureBytes& bytes)
{
    std::map<int, std::pair<std::uint64_t, std::uint64_t>> chunks; // sequence -> data range
    int declared = -1;
    bool broken = false;
    WalkJpeg(bytes, [&](int marker, std::uint64_t offset, std::uint64_t length) {
        if (!IsJpegIcc(bytes, marker, offset, length))
            return true;
        const int sequence = bytes.data[offset + 12];
        const int count = bytes.data[offset + 13];
        if (sequence < 1 || sequence > count || (declared >= 0 && count != declared) ||
            !chunks.emplace(sequence, std::make_pair(offset + 14, length - 14)).second) {
            broken = true;
            return false;
        }
        declared = count;
        return true;
    });
    if (broken || declared < 1 || static_cast<int>(chunks.size()) != declared)
        return {};
    ByteBlock profile;
    for (const auto& [sequence, range] : chunks) {
        ByteBlock part = Copy(bytes, range.first, range.second);
        if (part.size() != range.second || profile.size() + part.size() > kMaxBlock)
            return {};
        profile.insert(profile.end(), part.begin(), part.end());
    }
    return profile;
}

ByteBlock Inflate(const std::uint8_t* data, std::size_t size)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    ByteBlock out;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    std::vector<Bytef> chunk(64 * 1024);
    while (result == Z_OK) {
        if (out.size() >= kMaxBlock)
            break;
        const auto room = static_cast<uInt>(std::min<std::size_t>(chunk.size(), kMaxBlock - out.size()));
        stream.next_out = chunk.data();
        stream.avail_out = room;
        result = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (room - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // cut short
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : ByteBlock{};
}

ByteBlock PngIccProfile(const PictureBytes& bytes)
{
    ByteBlock profile;
    WalkPng(bytes, [&](const char* type, std::uint64_t offset, std::uint64_t length) {
        if (std::strcmp(type, "IDAT") == 0)
            return false; // the profile comes before the pixels
        if (std::strcmp(type, "iCCP") != 0)
            return true;
        ByteBlock chunk = Copy(bytes, offset, length);
        // A name of 1-79 bytes, its zero, the compression method 0, the zlib stream.
        auto zero = std::find(chunk.begin(), chunk.begin() + std::min<std::size_t>(chunk.size(), 80), 0);
        const std::size_t nameLength = static_cast<std::size_t>(zero - chunk.begin());
        if (nameLength >= 1 && nameLength < 80 && nameLength + 2 <= chunk.size() && chunk[nameLength + 1] == 0)
            profile = Inflate(chunk.data() + nameLength + 2, chunk.size() - nameLength - 2);
        return false;
    });
    return profile;
}

ByteBlock WebpChunk(const PictureBytes& bytes, const char* wanted)
{
    ByteBlock block;
    WalkWebp(bytes, [&](const char* type, std::uint64_t offset, std::uint64_t length) {
        if (std::strcmp(type, wanted) != 0)
            return true;
        block = Copy(bytes, offset, length);
        return false;
    });
    return block;
}

// The whole picture, for the formats whose structure may lie anywhere in the file.
ByteBlock Whole(const PictureBytes& bytes)
{
    return bytes.Has(0, bytes.size) ? ByteBlock(bytes.data, bytes.data + bytes.size) : ByteBlock{};
}

ByteBlock TiffTagBytes(const std::uint8_t* data, std::size_t size, std::uint16_t tag)
{
    TiffReader tiff(data, size);
    TiffReader::Field field;
    if (!tiff.Valid() || !tiff.Find(tiff.FirstIfd(), tag, &field) || field.size > kMaxBlock)
        return {};
    if (field.type != 1 && field.type != 7)
        return {};
    return ByteBlock(data + field.offset, data + field.offset + field.size);
}

int OrientationOfTiff(const std::uint8_t* data, std::size_t size)
{
    TiffReader tiff(data, size);
    TiffReader::Field field;
    std::uint32_t value = 0;
    if (!tiff.Valid() || !tiff.Find(tiff.FirstIfd(), 274, &field) || field.type != 3 ||
        !tiff.ReadNumber(field, &value) || value < 1 || value > 8)
        return 0;
    return static_cast<int>(value);
}

// An EXIF block may keep the "Exif\0\0" of a JPEG segment in front of its TIFF header.
ByteBlock WithoutExifPrefix(ByteBlock block)
{
    if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0)
        block.erase(block.begin(), block.begin() + 6);
    return block;
}

// One resource of a Photoshop segment ("Photoshop 3.0", then "8BIM" resources: id, a Pascal
// name padded to an even length, a size and the data padded to an even length).
ByteBlock PhotoshopResource(const ByteBlock& segment, std::uint16_t wanted)
{
    std::uint64_t at = 14;
    while (at + 7 <= segment.size() && std::memcmp(segment.data() + at, "8BIM", 4) == 0) {
        const std::uint16_t id = Be16(segment.data() + at + 4);
        const std::uint64_t nameLength = segment[at + 6];
        at += 6 + ((nameLength + 2) & ~std::uint64_t(1));
        if (at + 4 > segment.size())
            return {};
        const std::uint64_t size = Be32(segment.data() + at);
        at += 4;
        if (size > segment.size() - at)
            return {};
        if (id == wanted)
            return ByteBlock(segment.begin() + static_cast<std::ptrdiff_t>(at),
                             segment.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += (size + 1) & ~std::uint64_t(1);
    }
    return {};
}

std::string Latin1ToUtf8(const ByteBlock& chunk, std::size_t from)
{
    std::string text;
    for (std::size_t i = from; i < chunk.size() && chunk[i] != 0; ++i) {
        const std::uint8_t c = chunk[i];
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// iTXt after its keyword: compression flag, method, language tag, translated keyword, text.
std::string UncompressedInternationalText(const ByteBlock& chunk, std::size_t from)
{
    if (from + 2 > chunk.size() || chunk[from] != 0)
        return {};
    auto at = chunk.begin() + static_cast<std::ptrdiff_t>(from + 2);
    for (int skip = 0; skip < 2; ++skip) {
        at = std::find(at, chunk.end(), 0);
        if (at == chunk.end())
            return {};
        ++at;
    }
    return std::string(at, chunk.end());
}

// ---- PNG raw profiles ------------------------------------------------------------------------
// ImageMagick and exiv2 0.27 keep a PNG file's EXIF block in a text chunk named "Raw profile type
// exif" (or "APP1"): a line break, the profile's name, its length in bytes, then the bytes as
// hexadecimal digits in lines.

// ImageMagick spells the profile's name in small letters, exiv2 "APP1" in capitals.
bool IsRawExifKeyword(const ByteBlock& chunk, std::size_t* textStart)
{
    for (const char* keyword : {"Raw profile type exif", "Raw profile type app1"}) {
        const std::size_t n = std::strlen(keyword) + 1; // with its zero
        if (chunk.size() >= n && strncasecmp(reinterpret_cast<const char*>(chunk.data()), keyword, n) == 0) {
            *textStart = n;
            return true;
        }
    }
    return false;
}

// The text of a tEXt, zTXt or iTXt chunk after its keyword (at from), inflated when compressed.
ByteBlock PngChunkText(const char* type, const ByteBlock& chunk, std::size_t from)
{
    if (std::strcmp(type, "tEXt") == 0)
        return ByteBlock(chunk.begin() + static_cast<std::ptrdiff_t>(from), chunk.end());
    if (std::strcmp(type, "zTXt") == 0)
        return from < chunk.size() && chunk[from] == 0 ? Inflate(chunk.data() + from + 1, chunk.size() - from - 1)
                                                      : ByteBlock{};
    // iTXt: compression flag, method, language tag, translated keyword, text.
    if (from + 2 > chunk.size() || chunk[from] > 1 || chunk[from + 1] != 0)
        return {};
    const bool compressed = chunk[from] == 1;
    auto at = chunk.begin() + static_cast<std::ptrdiff_t>(from + 2);
    for (int skip = 0; skip < 2; ++skip) {
        at = std::find(at, chunk.end(), 0);
        if (at == chunk.end())
            return {};
        ++at;
    }
    const std::size_t start = static_cast<std::size_t>(at - chunk.begin());
    return compressed ? Inflate(chunk.data() + start, chunk.size() - start) : ByteBlock(at, chunk.end());
}

int HexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(std::uint8_t c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The bytes of a raw profile's text; empty when a line is missing, the length is not a number,
// larger than the digits that follow, or a character is no digit.
ByteBlock DecodeRawProfile(const ByteBlock& text)
{
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    while (at < text.size() && text[at] != '\n') // the profile's name
        ++at;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    std::uint64_t length = 0;
    const std::size_t digits = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        length = length * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (length > kMaxBlock)
            return {};
    }
    if (at == digits || length == 0 || length > (text.size() - at) / 2)
        return {};
    ByteBlock block;
    block.reserve(static_cast<std::size_t>(length));
    int high = -1;
    for (; at < text.size() && block.size() < length; ++at) {
        if (IsBlank(text[at]))
            continue;
        const int digit = HexDigit(text[at]);
        if (digit < 0)
            return {};
        if (high < 0) {
            high = digit;
        } else {
            block.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return block.size() == length ? block : ByteBlock{};
}

// A PNG file's EXIF block: its eXIf chunk, else a raw profile in a text chunk.
ByteBlock PngExifBlock(const PictureBytes& bytes)
{
    ByteBlock block;
    ByteBlock profile;
    WalkPng(bytes, [&](const char* type, std::uint64_t offset, std::uint64_t length) {
        if (std::strcmp(type, "eXIf") == 0) {
            block = WithoutExifPrefix(Copy(bytes, offset, length));
            return false;
        }
        const bool text = std::strcmp(type, "tEXt") == 0 || std::strcmp(type, "zTXt") == 0 || std::strcmp(type, "iTXt") == 0;
        std::size_t from = 0;
        if (!text || !profile.empty() || !StartsWith(bytes, offset, length, "Raw profile type "))
            return true;
        ByteBlock chunk = Copy(bytes, offset, length);
        if (IsRawExifKeyword(chunk, &from))
            profile = WithoutExifPrefix(DecodeRawProfile(PngChunkText(type, chunk, from)));
        return true;
    });
    return block.empty() ? profile : block;
}

} // namespace

bool PictureBytes::Has(std::uint64_t offset, std::uint64_t count) const
{
    if (offset > size || count > size - offset)
        return false;
    const std::uint64_t end = offset + count;
    return !ensure || ensure(static_cast<std::size_t>(end));
}

PictureFormat SniffFormat(const PictureBytes& bytes)
{
    if (!bytes.Has(0, 4))
        return PictureFormat::kUnknown;
    const std::uint8_t* p = bytes.data;
    if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return PictureFormat::kJpeg;
    if ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) || (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42))
        return PictureFormat::kTiff;
    if (bytes.Has(0, 8) && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PictureFormat::kPng;
    if (bytes.Has(0, 12) && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0)
        return PictureFormat::kWebp;
    return PictureFormat::kUnknown;
}

PictureSummary SummarisePicture(const PictureBytes& bytes, PictureFormat format)
{
    PictureSummary summary;
    // A TIFF file is its own EXIF block: no need to copy it to know.
    summary.exif = format == PictureFormat::kTiff ? bytes.Has(0, bytes.size) && TiffReader(bytes.data, bytes.size).Valid()
                                                  : !ExtractExifBlock(bytes, format).empty();
    summary.profile = !ExtractColorProfile(bytes, format).empty();
    summary.metadata = summary.exif || !ExtractIptcBlock(bytes, format).empty() || !ReadComment(bytes, format).empty();
    return summary;
}

ByteBlock ExtractExifBlock(const PictureBytes& bytes, PictureFormat format)
{
    ByteBlock block;
    switch (format) {
    case PictureFormat::kJpeg:
        WalkJpeg(bytes, [&](int marker, std::uint64_t offset, std::uint64_t length) {
            if (!IsJpegExif(bytes, marker, offset, length))
                return true;
            block = Copy(bytes, offset + 6, length - 6);
            return false;
        });
        break;
    case PictureFormat::kPng:
        block = PngExifBlock(bytes);
        break;
    case PictureFormat::kWebp:
        block = WithoutExifPrefix(WebpChunk(bytes, "EXIF"));
        break;
    case PictureFormat::kTiff:
        block = Whole(bytes);
        break;
    case PictureFormat::kUnknown:
        break;
    }
    return TiffReader(block.data(), block.size()).Valid() ? block : ByteBlock{};
}

ByteBlock ExtractIptcBlock(const PictureBytes& bytes, PictureFormat format)
{
    if (format == PictureFormat::kTiff) {
        if (!bytes.Has(0, bytes.size))
            return {};
        TiffReader tiff(bytes.data, bytes.size);
        TiffReader::Field field;
        if (!tiff.Valid() || !tiff.Find(tiff.FirstIfd(), 33723, &field) || field.size > kMaxBlock)
            return {};
        return ByteBlock(bytes.data + field.offset, bytes.data + field.offset + field.size);
    }
    if (format != PictureFormat::kJpeg)
        return {};
    ByteBlock block;
    WalkJpeg(bytes, [&](int marker, std::uint64_t offset, std::uint64_t length) {
        if (marker != 0xED || !StartsWith(bytes, offset, length, "Photoshop 3.0"))
            return true;
        block = PhotoshopResource(Copy(bytes, offset, length), 0x0404);
        return block.empty();
    });
    return block;
}

std::string ReadComment(const PictureBytes& bytes, PictureFormat format)
{
    std::string comment;
    if (format == PictureFormat::kJpeg) {
        WalkJpeg(bytes, [&](int marker, std::uint64_t offset, std::uint64_t length) {
            if (marker != 0xFE)
                return true;
            const ByteBlock text = Copy(bytes, offset, length);
            comment.assign(text.begin(), std::find(text.begin(), text.end(), 0));
            return false;
        });
    } else if (format == PictureFormat::kPng) {
        WalkPng(bytes, [&](const char* type, std::uint64_t offset, std::uint64_t length) {
            const bool latin = std::strcmp(type, "tEXt") == 0;
            if ((!latin && std::strcmp(type, "iTXt") != 0) || !StartsWith(bytes, offset, length, "Comment"))
                return true;
            const ByteBlock chunk = Copy(bytes, offset, length);
            if (chunk.size() < 8 || chunk[7] != 0)
                return true;
            comment = latin ? Latin1ToUtf8(chunk, 8) : UncompressedInternationalText(chunk, 8);
            return comment.empty();
        });
    }
    return comment;
}

ByteBlock ExtractColorProfile(const PictureBytes& bytes, PictureFormat format)
{
    switch (format) {
    case PictureFormat::kJpeg:
        return JoinJpegIccChunks(bytes);
    case PictureFormat::kPng:
        return PngIccProfile(bytes);
    case PictureFormat::kWebp:
        return WebpChunk(bytes, "ICCP");
    case PictureFormat::kTiff:
        return bytes.Has(0, bytes.size) ? TiffTagBytes(bytes.data, bytes.size, 34675) : ByteBlock{};
    case PictureFormat::kUnknown:
        break;
    }
    return {};
}

int ReadOrientation(const PictureBytes& bytes, PictureFormat format)
{
    if (format == PictureFormat::kTiff)
        return bytes.Has(0, bytes.size) ? OrientationOfTiff(bytes.data, bytes.size) : 0;
    ByteBlock exif = ExtractExifBlock(bytes, format);
    return OrientationOfTiff(exif.data(), exif.size());
}

bool FindJpegOrientationField(const std::uint8_t* data, std::size_t size, std::size_t* offset, bool* little)
{
    PictureBytes bytes{data, size, {}};
    bool found = false;
    WalkJpeg(bytes, [&](int marker, std::uint64_t start, std::uint64_t length) {
        if (!IsJpegExif(bytes, marker, start, length))
            return true;
        TiffReader tiff(data + start + 6, static_cast<std::size_t>(length - 6));
        TiffReader::Field field;
        if (tiff.Valid() && tiff.Find(tiff.FirstIfd(), 274, &field) && field.type == 3) {
            *offset = static_cast<std::size_t>(start + 6 + field.offset);
            *little = tiff.LittleEndian();
            found = true;
        }
        return false;
    });
    return found;
}

unsigned TiffTypeSize(unsigned type)
{
    static const unsigned kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < 13 ? kSizes[type] : 0;
}

TiffReader::TiffReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size)
{
    if (!data || size < 8)
        return;
    if (data[0] == 'I' && data[1] == 'I')
        little_ = true;
    else if (data[0] == 'M' && data[1] == 'M')
        little_ = false;
    else
        return;
    if (Read16(2) != 42)
        return;
    const std::uint32_t ifd = Read32(4);
    if (ifd >= 8 && static_cast<std::uint64_t>(ifd) + 2 <= size)
        firstIfd_ = ifd;
}

std::uint16_t TiffReader::Read16(std::uint64_t offset) const
{
    if (offset + 2 > size_)
        return 0;
    const std::uint8_t* p = data_ + offset;
    return little_ ? static_cast<std::uint16_t>(p[1] << 8 | p[0]) : Be16(p);
}

std::uint32_t TiffReader::Read32(std::uint64_t offset) const
{
    if (offset + 4 > size_)
        return 0;
    return little_ ? Le32(data_ + offset) : Be32(data_ + offset);
}

bool TiffReader::Find(std::uint32_t ifd, std::uint16_t tag, Field* field) const
{
    if (ifd == 0 || static_cast<std::uint64_t>(ifd) + 2 > size_)
        return false;
    const std::uint16_t entries = Read16(ifd);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = static_cast<std::uint64_t>(ifd) + 2 + 12ull * i;
        if (entry + 12 > size_)
            return false;
        if (Read16(entry) != tag)
            continue;
        field->type = Read16(entry + 2);
        field->count = Read32(entry + 4);
        field->size = static_cast<std::uint64_t>(field->count) * TiffTypeSize(field->type);
        field->offset = field->size <= 4 ? entry + 8 : Read32(entry + 8);
        return field->size > 0 && field->offset + field->size <= size_;
    }
    return false;
}

std::uint32_t TiffReader::PageIfd(int page) const
{
    std::uint32_t ifd = firstIfd_;
    for (int i = 0; ifd != 0 && i < page; ++i) {
        const std::uint64_t link = static_cast<std::uint64_t>(ifd) + 2 + 12ull * Read16(ifd);
        if (link + 4 > size_)
            return 0;
        const std::uint32_t next = Read32(link);
        ifd = next >= 8 && static_cast<std::uint64_t>(next) + 2 <= size_ ? next : 0;
    }
    return ifd;
}

bool TiffReader::ReadNumber(const Field& field, std::uint32_t* value) const
{
    if (field.type == 3)
        *value = Read16(field.offset);
    else if (field.type == 4)
        *value = Read32(field.offset);
    else
        return false;
    return true;
}

} // namespace qorstd
