#include "plugins/IDE_QORStd/MetadataWriter.h"

#include "plugins/IDE_QORStd/EncodeSupport.h"
#include "plugins/IDE_QORStd/PngExifChunk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include <exiv2/exiv2.hpp>

namespace {

constexpr std::uint16_t kFirstGpsTag = 0xB000;
constexpr std::uint16_t kLastGpsTag = 0xB0FF;
constexpr std::uint16_t kFirstOwnTag = 0xF000;
constexpr std::uint16_t kFirstTiffTag = 254;

// Tags that say where and how the file stores its pixels, thumbnails and sub-directories:
// the file's own encoder wrote them, and a value from another file would break this one.
constexpr std::uint16_t kStructureTags[] = {
    254, 255, 256, 257, 258, 259, 262, 266, 273, 277, 278, 279, 284,   317,   320,   322,
    323, 324, 325, 330, 338, 339, 340, 341, 513, 514, 530, 700, 34665, 34675, 34853, 40965,
};

bool IsStructureTag(std::uint16_t tag)
{
    return std::find(std::begin(kStructureTags), std::end(kStructureTags), tag) != std::end(kStructureTags);
}

bool IsListedIn(const char* group, std::uint16_t tag)
{
    const Exiv2::TagInfo* list = Exiv2::ExifTags::tagList(group);
    for (; list && list->tag_ != 0xFFFF; ++list)
        if (list->tag_ == tag)
            return true;
    return false;
}

enum class Directory { None, First, Exif, Gps };

// Where an item belongs: GPS tags in their directory; otherwise the EXIF directory when it
// knows the tag (several EXIF tags have twins among the TIFF/EP tags of the first directory),
// else the first directory. None for the program's own values and the file's structure.
Directory DirectoryOf(std::uint16_t tag)
{
    if (tag < kFirstTiffTag || tag >= kFirstOwnTag || IsStructureTag(tag))
        return Directory::None;
    if (tag >= kFirstGpsTag && tag <= kLastGpsTag)
        return Directory::Gps;
    return IsListedIn("Photo", tag) ? Directory::Exif : Directory::First;
}

Exiv2::ExifKey KeyOf(std::uint16_t tag)
{
    switch (DirectoryOf(tag)) {
    case Directory::Gps:
        return Exiv2::ExifKey(static_cast<std::uint16_t>(tag - kFirstGpsTag), "GPSInfo");
    case Directory::Exif:
        return Exiv2::ExifKey(tag, "Photo");
    default:
        return Exiv2::ExifKey(tag, "Image");
    }
}

constexpr std::uint16_t kUserComment = 0x9286;

// A user comment in UTF-16 ("UNICODE" and the text): its units come little-endian, as every
// element of a list, and go into the file in the byte order of the EXIF data around them.
bool IsUnicodeComment(const MetadataCopy::Item& item)
{
    return item.tag == kUserComment && item.type == 7 && item.bytes.size() >= 8 &&
           std::memcmp(item.bytes.data(), "UNICODE\0", 8) == 0;
}

void FillExifData(const MetadataCopy& metadata, Exiv2::ExifData* exif)
{
    for (const MetadataCopy::Item& item : metadata.GetItems()) {
        if (DirectoryOf(item.tag) == Directory::None)
            continue;
        // exiv2's comment value turns the text's units into the order the block is written in.
        auto value = Exiv2::Value::create(
            IsUnicodeComment(item) ? Exiv2::comment : static_cast<Exiv2::TypeId>(item.type));
        if (!value.get() ||
            value->read(item.bytes.data(), static_cast<long>(item.bytes.size()), Exiv2::littleEndian) != 0)
            continue;
        exif->add(KeyOf(item.tag), value.get());
    }
}

// ---- What the standard requires ------------------------------------------------------------

enum class FileKind { Unknown, Jpeg, Png, Tiff };

constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kResolutionUnit = 296;
constexpr std::uint16_t kChromaPositioning = 531;
constexpr std::uint16_t kProfileTag = 34675;
constexpr std::uint16_t kExifVersion = 0x9000;
constexpr std::uint16_t kComponents = 0x9101;
constexpr std::uint16_t kCompressedBits = 0x9102;
constexpr std::uint16_t kFlashpixVersion = 0xA000;
constexpr std::uint16_t kColourSpace = 0xA001;
constexpr std::uint16_t kPixelWidth = 0xA002;
constexpr std::uint16_t kPixelHeight = 0xA003;
constexpr std::uint16_t kGpsVersion = kFirstGpsTag;
constexpr std::uint16_t kGpsMethod = kFirstGpsTag + 0x1B;

// What a writer knows of the file beside the list.
struct FileFacts {
    FileKind kind = FileKind::Unknown;
    bool profile = false;        // it embeds a colour profile
    bool ownResolution = false;  // a TIFF file's first directory has its resolution
    std::uint32_t xDensity = 72; // the resolution, per unit
    std::uint32_t yDensity = 72;
    std::uint32_t densityScale = 1; // the densities are divided by this
    std::uint16_t unit = 2;         // 2 inch, 3 centimetre
    std::uint32_t width = 0;        // the picture's size, where the writer read it
    std::uint32_t height = 0;
};

MetadataCopy::Item ItemOf(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint8_t>& bytes)
{
    const std::size_t element = MetadataElementSize(type);
    return MetadataCopy::Item{tag, type, static_cast<std::uint32_t>(bytes.size() / element), bytes};
}

std::vector<std::uint8_t> LittleEndian(std::uint32_t value, int size)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

MetadataCopy::Item ShortItem(std::uint16_t tag, std::uint32_t value)
{
    return ItemOf(tag, 3, LittleEndian(value, 2));
}

MetadataCopy::Item LongItem(std::uint16_t tag, std::uint32_t value)
{
    return ItemOf(tag, 4, LittleEndian(value, 4));
}

MetadataCopy::Item RationalItem(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator)
{
    std::vector<std::uint8_t> bytes = LittleEndian(numerator, 4);
    const std::vector<std::uint8_t> below = LittleEndian(denominator, 4);
    bytes.insert(bytes.end(), below.begin(), below.end());
    return ItemOf(tag, 5, bytes);
}

MetadataCopy::Item UndefinedItem(std::uint16_t tag, const std::string& bytes)
{
    return ItemOf(tag, 7, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The list with what EXIF readers require of the kind of file and the list lacks; a list with
// nothing to store as EXIF stays as it is.
MetadataCopy WithRequiredItems(const MetadataCopy& list, const FileFacts& facts)
{
    const auto& given = list.GetItems();
    const auto stored = [&](bool gps) {
        return std::any_of(given.begin(), given.end(), [gps](const MetadataCopy::Item& item) {
            const Directory directory = DirectoryOf(item.tag);
            return gps ? directory == Directory::Gps : directory != Directory::None;
        });
    };
    if (!stored(false))
        return list;
    MetadataCopy items = list;
    items.AddIfMissing(UndefinedItem(kExifVersion, "0232"));
    items.AddIfMissing(UndefinedItem(kFlashpixVersion, "0100"));
    items.AddIfMissing(ShortItem(kColourSpace, facts.profile ? 0xFFFF : 1));
    if (!facts.ownResolution) {
        items.AddIfMissing(RationalItem(kXResolution, facts.xDensity, facts.densityScale));
        items.AddIfMissing(RationalItem(kYResolution, facts.yDensity, facts.densityScale));
        items.AddIfMissing(ShortItem(kResolutionUnit, facts.unit));
    }
    if (stored(true))
        items.AddIfMissing(ItemOf(kGpsVersion, 1, {2, 3, 0, 0}));
    if (facts.kind == FileKind::Jpeg) {
        items.AddIfMissing(UndefinedItem(kComponents, std::string("\1\2\3\0", 4)));
        items.AddIfMissing(ShortItem(kChromaPositioning, 1)); // centred, as libjpeg samples
        if (facts.width && facts.height) {
            items.Set(LongItem(kPixelWidth, facts.width));
            items.Set(LongItem(kPixelHeight, facts.height));
        }
    } else if (facts.kind == FileKind::Tiff) {
        // They describe compressed pictures, which a TIFF file's directory describes itself.
        for (std::uint16_t tag : {kComponents, kCompressedBits, kPixelWidth, kPixelHeight})
            items.Remove(tag);
        // Readers of TIFF files ask GPS items to say how the position was found; a position
        // handed over without a word on it came from a satellite receiver.
        if (stored(true))
            items.AddIfMissing(UndefinedItem(kGpsMethod, std::string("ASCII\0\0\0GPS", 11)));
    }
    return items;
}

std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A JPEG file's resolution from its JFIF segment, when it gives one in dots per inch or per
// centimetre.
void ReadJfifDensity(const std::string& path, FileFacts* facts)
{
    std::uint8_t head[20] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(head, 1, sizeof(head), file) == sizeof(head);
    if (file)
        std::fclose(file);
    if (!read || head[2] != 0xFF || head[3] != 0xE0 || std::memcmp(head + 6, "JFIF\0", 5) != 0)
        return;
    const std::uint8_t unit = head[13];
    if ((unit != 1 && unit != 2) || Be16(head + 14) == 0 || Be16(head + 16) == 0)
        return;
    facts->unit = unit == 1 ? 2 : 3;
    facts->xDensity = Be16(head + 14);
    facts->yDensity = Be16(head + 16);
}

// A PNG file's profile and resolution (its pHYs chunk in pixels per metre).
void ReadPngFacts(const std::vector<std::uint8_t>& png, FileFacts* facts)
{
    std::uint32_t length = 0;
    facts->profile = FindPngChunk(png, "iCCP", &length) != nullptr;
    const std::uint8_t* physical = FindPngChunk(png, "pHYs", &length);
    if (!physical || length != 9 || physical[8] != 1)
        return;
    const auto be32 = [](const std::uint8_t* p) {
        return static_cast<std::uint32_t>(Be16(p)) << 16 | Be16(p + 2);
    };
    if (be32(physical) == 0 || be32(physical + 4) == 0)
        return;
    facts->unit = 3;
    facts->xDensity = be32(physical);
    facts->yDensity = be32(physical + 4);
    facts->densityScale = 100;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool copied = out != nullptr;
    char buffer[65536];
    for (std::size_t n; copied && (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
        copied = std::fwrite(buffer, 1, n, out) == n;
    copied = copied && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0)
        copied = false;
    return copied;
}

// ---- TIFF: directories appended ------------------------------------------------------------
// exiv2 rebuilds a TIFF file's directory chain and drops the pages beyond its fourth
// directory, so TIFF files get their items another way: a new first directory (the old one's
// entries less its descriptive ones, plus the list's), an EXIF and a GPS directory are
// appended, and the header then points at the new first directory. Its next pointer is the
// old one's, so every further page stays; the old entries' values stay where they were. A
// later page's directory is replaced the same way, the previous directory's next pointer
// pointing at the new one.

// Descriptive tags of a first directory that a new list replaces even when it lacks them.
constexpr std::uint16_t kDescriptiveTags[] = {269, 270, 271, 272, 274, 285, 305, 306, 315, 316, 33432, 34665, 34853};

class TiffFile {
public:
    explicit TiffFile(FILE* file) : file_(file) {}

    bool ReadHeader()
    {
        std::uint8_t header[8];
        if (!ReadAt(0, header, 8))
            return false;
        if (header[0] == 'I' && header[1] == 'I')
            big_ = false;
        else if (header[0] == 'M' && header[1] == 'M')
            big_ = true;
        else
            return false;
        if (U16(header + 2) != 42)
            return false;
        first_ = U32(header + 4);
        return std::fseek(file_, 0, SEEK_END) == 0 && (size_ = std::ftell(file_)) >= 8;
    }

    // The directory of page n and where the pointer to it lies (the header's for the first
    // page, else the previous directory's next pointer); false when the chain ends before it
    // or leaves the file.
    bool FindPageDirectory(int page, std::uint64_t* pointerAt, std::uint32_t* ifd)
    {
        *pointerAt = 4;
        *ifd = first_;
        for (int i = 0; i < page; ++i) {
            std::uint8_t count[2], link[4];
            if (*ifd < 8 || !ReadAt(*ifd, count, 2))
                return false;
            *pointerAt = std::uint64_t{*ifd} + 2 + 12ull * U16(count);
            if (*pointerAt + 4 > static_cast<std::uint64_t>(size_) || !ReadAt(*pointerAt, link, 4))
                return false;
            *ifd = U32(link);
        }
        return *ifd >= 8;
    }

    // A directory's entries (12 bytes each, in the file's byte order) and its next pointer;
    // false when it does not lie within the file.
    bool ReadDirectory(std::uint32_t ifd, std::vector<std::array<std::uint8_t, 12>>* entries, std::uint32_t* next)
    {
        std::uint8_t count[2];
        if (ifd < 8 || !ReadAt(ifd, count, 2))
            return false;
        const std::uint64_t n = U16(count);
        if (ifd + 2 + 12 * n + 4 > static_cast<std::uint64_t>(size_))
            return false;
        entries->resize(n);
        for (std::uint64_t i = 0; i < n; ++i)
            if (!ReadAt(ifd + 2 + 12 * i, (*entries)[i].data(), 12))
                return false;
        std::uint8_t link[4];
        if (!ReadAt(ifd + 2 + 12 * n, link, 4))
            return false;
        *next = U32(link);
        return true;
    }

    std::uint16_t U16(const std::uint8_t* p) const
    {
        return static_cast<std::uint16_t>(big_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    std::uint32_t U32(const std::uint8_t* p) const
    {
        return big_ ? static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                    : static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    void Put16(std::uint8_t* p, std::uint32_t v) const
    {
        p[big_ ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
        p[big_ ? 1 : 0] = static_cast<std::uint8_t>(v);
    }
    void Put32(std::uint8_t* p, std::uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            p[big_ ? 3 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // An item's little-endian bytes in the file's order.
    std::vector<std::uint8_t> Ordered(const MetadataCopy::Item& item) const
    {
        std::vector<std::uint8_t> bytes = item.bytes;
        std::size_t unit = MetadataElementSize(item.type);
        if (item.type == 5 || item.type == 10)
            unit = 4;
        if (big_ && IsUnicodeComment(item)) {
            for (std::size_t at = 8; at + 2 <= bytes.size(); at += 2)
                std::swap(bytes[at], bytes[at + 1]);
            return bytes;
        }
        if (big_ && unit > 1)
            for (std::size_t at = 0; at + unit <= bytes.size(); at += unit)
                std::reverse(bytes.begin() + at, bytes.begin() + at + unit);
        return bytes;
    }

    long GetSize() const { return size_; }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size)
    {
        return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(data, 1, size, file_) == size;
    }
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size)
    {
        return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fwrite(data, 1, size, file_) == size;
    }

private:
    FILE* file_;
    bool big_ = false;
    std::uint32_t first_ = 0;
    long size_ = 0;
};

// The bytes appended after the file's end, at offsets counted from the file's start.
class Appendix {
public:
    Appendix(const TiffFile& tiff, std::uint64_t base) : tiff_(tiff), base_(base) {}

    // A directory of raw entries plus items; answers its offset.
    std::uint32_t AddDirectory(std::vector<std::array<std::uint8_t, 12>> entries,
                               const std::vector<const MetadataCopy::Item*>& items, std::uint16_t tagBase,
                               std::uint32_t next)
    {
        for (const MetadataCopy::Item* item : items) {
            std::array<std::uint8_t, 12> entry{};
            tiff_.Put16(entry.data(), static_cast<std::uint16_t>(item->tag - tagBase));
            tiff_.Put16(entry.data() + 2, item->type);
            tiff_.Put32(entry.data() + 4, item->count);
            const std::vector<std::uint8_t> value = tiff_.Ordered(*item);
            if (value.size() <= 4) {
                std::memcpy(entry.data() + 8, value.data(), value.size());
            } else {
                tiff_.Put32(entry.data() + 8, Here());
                bytes_.insert(bytes_.end(), value.begin(), value.end());
                Align();
            }
            entries.push_back(entry);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [this](const auto& a, const auto& b) { return tiff_.U16(a.data()) < tiff_.U16(b.data()); });
        const std::uint32_t offset = Here();
        std::uint8_t count[2];
        tiff_.Put16(count, static_cast<std::uint32_t>(entries.size()));
        bytes_.insert(bytes_.end(), count, count + 2);
        for (const auto& entry : entries)
            bytes_.insert(bytes_.end(), entry.begin(), entry.end());
        std::uint8_t link[4];
        tiff_.Put32(link, next);
        bytes_.insert(bytes_.end(), link, link + 4);
        return offset;
    }

    std::array<std::uint8_t, 12> Pointer(std::uint16_t tag, std::uint32_t offset) const
    {
        std::array<std::uint8_t, 12> entry{};
        tiff_.Put16(entry.data(), tag);
        tiff_.Put16(entry.data() + 2, 4);
        tiff_.Put32(entry.data() + 4, 1);
        tiff_.Put32(entry.data() + 8, offset);
        return entry;
    }

    bool Fits() const { return base_ + bytes_.size() <= 0xFFFFFFFFu; }
    const std::vector<std::uint8_t>& GetBytes() const { return bytes_; }

private:
    std::uint32_t Here() const { return static_cast<std::uint32_t>(base_ + bytes_.size()); }
    void Align()
    {
        if (bytes_.size() & 1)
            bytes_.push_back(0);
    }

    const TiffFile& tiff_;
    std::uint64_t base_;
    std::vector<std::uint8_t> bytes_;
};

std::int32_t WriteTiffItems(FILE* file, const MetadataCopy& list, int page)
{
    TiffFile tiff(file);
    std::vector<std::array<std::uint8_t, 12>> old;
    std::uint32_t next = 0, ifd = 0;
    std::uint64_t pointerAt = 0;
    if (!tiff.ReadHeader())
        return LVX_IEP_UNKNOWN_FORMAT;
    if (!tiff.FindPageDirectory(page, &pointerAt, &ifd) || !tiff.ReadDirectory(ifd, &old, &next))
        return LVX_IEP_UNKNOWN_FORMAT;
    FileFacts facts;
    facts.kind = FileKind::Tiff;
    const auto has = [&](std::uint16_t tag) {
        return std::any_of(old.begin(), old.end(), [&](const auto& entry) { return tiff.U16(entry.data()) == tag; });
    };
    facts.profile = has(kProfileTag);
    facts.ownResolution = has(kXResolution) && has(kYResolution);
    const MetadataCopy metadata = WithRequiredItems(list, facts);
    std::vector<const MetadataCopy::Item*> first, exif, gps;
    for (const MetadataCopy::Item& item : metadata.GetItems()) {
        switch (DirectoryOf(item.tag)) {
        case Directory::First:
            first.push_back(&item);
            break;
        case Directory::Exif:
            exif.push_back(&item);
            break;
        case Directory::Gps:
            gps.push_back(&item);
            break;
        default:
            break;
        }
    }
    // The list's tags replace the old entries of the same tags, and its descriptive ones go.
    std::vector<std::array<std::uint8_t, 12>> kept;
    for (const auto& entry : old) {
        const std::uint16_t tag = tiff.U16(entry.data());
        const bool listed =
            std::any_of(first.begin(), first.end(), [tag](const auto* item) { return item->tag == tag; });
        if (!listed &&
            std::find(std::begin(kDescriptiveTags), std::end(kDescriptiveTags), tag) == std::end(kDescriptiveTags))
            kept.push_back(entry);
    }
    const std::uint64_t base = (static_cast<std::uint64_t>(tiff.GetSize()) + 1) & ~std::uint64_t{1};
    Appendix appendix(tiff, base);
    if (!exif.empty())
        kept.push_back(appendix.Pointer(34665, appendix.AddDirectory({}, exif, 0, 0)));
    if (!gps.empty())
        kept.push_back(appendix.Pointer(34853, appendix.AddDirectory({}, gps, kFirstGpsTag, 0)));
    if (kept.size() + first.size() > 0xFFFF)
        return LVX_IEP_BAD_PARAMETER;
    const std::uint32_t directory = appendix.AddDirectory(std::move(kept), first, 0, next);
    if (!appendix.Fits())
        return LVX_IEP_TOO_LARGE;
    const std::uint8_t pad = 0;
    std::uint8_t pointer[4];
    tiff.Put32(pointer, directory);
    if ((base > static_cast<std::uint64_t>(tiff.GetSize()) && !tiff.WriteAt(tiff.GetSize(), &pad, 1)) ||
        !tiff.WriteAt(base, appendix.GetBytes().data(), appendix.GetBytes().size()) ||
        !tiff.WriteAt(pointerAt, pointer, 4))
        return LVX_IEP_WRITE_FAILED;
    return 0;
}

// ---- PNG: an eXIf chunk ----------------------------------------------------------------------

// No PNG file the plug-in rewrites comes near this; reading more would only exhaust memory.
constexpr std::size_t kMaxPngFile = std::size_t{1} << 31;

std::int32_t WritePngItems(const std::string& path, const MetadataCopy& metadata)
{
    std::vector<std::uint8_t> png;
    if (!ReadSmallFile(path.c_str(), kMaxPngFile, &png))
        return LVX_IEP_WRITE_FAILED;
    FileFacts facts;
    facts.kind = FileKind::Png;
    ReadPngFacts(png, &facts);
    Exiv2::ExifData exif;
    FillExifData(WithRequiredItems(metadata, facts), &exif);
    Exiv2::Blob block;
    if (!exif.empty())
        Exiv2::ExifParser::encode(block, Exiv2::littleEndian, exif);
    std::vector<std::uint8_t> out;
    if (!ReplacePngExifChunk(png, block, &out))
        return LVX_IEP_UNKNOWN_FORMAT;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return LVX_IEP_WRITE_FAILED;
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0)
        written = false;
    return written ? 0 : LVX_IEP_WRITE_FAILED;
}

FileKind KindOf(const std::string& path)
{
    std::uint8_t magic[4] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return FileKind::Unknown;
    const std::size_t n = std::fread(magic, 1, sizeof(magic), file);
    std::fclose(file);
    if (n >= 2 && magic[0] == 0xFF && magic[1] == 0xD8)
        return FileKind::Jpeg;
    if (n == 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        return FileKind::Png;
    if (n == 4 && ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                   (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42)))
        return FileKind::Tiff;
    return FileKind::Unknown;
}

} // namespace

std::size_t MetadataElementSize(std::uint16_t type)
{
    static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < sizeof(kSizes) ? kSizes[type] : 0;
}

MetadataCopy::MetadataCopy(const IdpMetadataItem* head)
{
    for (const IdpMetadataItem* item = head; item && items_.size() < kMaxItems; item = item->next) {
        const std::size_t element = MetadataElementSize(item->type);
        if (element == 0 || item->count == 0 || item->count > kMaxItemBytes / element || item->tag > 0xFFFF ||
            item->size != element * item->count || !item->value)
            continue;
        const auto* data = static_cast<const std::uint8_t*>(item->value);
        items_.push_back(Item{static_cast<std::uint16_t>(item->tag), item->type, item->count,
                              std::vector<std::uint8_t>(data, data + item->size)});
    }
}

const MetadataCopy::Item* MetadataCopy::Find(std::uint16_t tag) const
{
    for (const Item& item : items_)
        if (item.tag == tag)
            return &item;
    return nullptr;
}

void MetadataCopy::AddIfMissing(Item item)
{
    if (!Find(item.tag))
        items_.push_back(std::move(item));
}

void MetadataCopy::Set(Item item)
{
    Remove(item.tag);
    items_.push_back(std::move(item));
}

void MetadataCopy::Remove(std::uint16_t tag)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(), [tag](const Item& item) { return item.tag == tag; }),
                 items_.end());
}

std::int32_t WriteExifItems(const std::string& path, const MetadataCopy& metadata, int page)
{
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Unknown || (page != 0 && kind != FileKind::Tiff))
        return LVX_IEP_UNKNOWN_FORMAT;
    if (kind == FileKind::Tiff) {
        FILE* file = std::fopen(path.c_str(), "r+b");
        if (!file)
            return LVX_IEP_WRITE_FAILED;
        std::int32_t result = WriteTiffItems(file, metadata, page);
        if (std::fclose(file) != 0 && result == 0)
            result = LVX_IEP_WRITE_FAILED;
        return result;
    }
    try {
        if (kind == FileKind::Png)
            return WritePngItems(path, metadata);
        auto image = Exiv2::ImageFactory::open(path);
        const int type = image.get() ? image->imageType() : Exiv2::ImageType::none;
        if (type != Exiv2::ImageType::jpeg)
            return LVX_IEP_UNKNOWN_FORMAT;
        image->readMetadata();
        FileFacts facts;
        facts.kind = FileKind::Jpeg;
        facts.profile = image->iccProfileDefined();
        facts.width = static_cast<std::uint32_t>(image->pixelWidth());
        facts.height = static_cast<std::uint32_t>(image->pixelHeight());
        ReadJfifDensity(path, &facts);
        Exiv2::ExifData exif;
        FillExifData(WithRequiredItems(metadata, facts), &exif);
        image->setExifData(exif);
        image->writeMetadata();
        return 0;
    } catch (const Exiv2::AnyError& error) {
        return error.code() == Exiv2::kerFileContainsUnknownImageType || error.code() == Exiv2::kerNotAnImage
                   ? LVX_IEP_UNKNOWN_FORMAT
                   : LVX_IEP_WRITE_FAILED;
    } catch (...) {
        return LVX_IEP_WRITE_FAILED;
    }
}

std::int32_t SetFileMetadata(const char* path, const IdpMetadataItem* metadata, const IepProgress* progress)
{
    if (!path || !*path)
        return LVX_IEP_BAD_PARAMETER;
    EncodeProgress report(progress);
    MetadataCopy items(metadata);
    TargetFile target;
    if (std::int32_t result = target.Create(path))
        return result;
    if (!CopyFile(path, target.GetTemporaryPath()))
        return LVX_IEP_WRITE_FAILED;
    if (!report.Report(0, 2))
        return LVX_IEP_CANCELLED;
    if (std::int32_t result = WriteExifItems(target.GetTemporaryPath(), items))
        return result;
    if (!report.Report(1, 2))
        return LVX_IEP_CANCELLED;
    if (std::int32_t result = target.Commit())
        return result;
    report.Report(2, 2);
    return 0;
}
