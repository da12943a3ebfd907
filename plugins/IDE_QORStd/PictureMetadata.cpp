#include "plugins/IDE_QORStd/PictureMetadata.h"

#include "plugins/decoders/skeleton/IdpDecoder.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <mutex>

namespace qorstd {

const std::uint8_t kExifBlockKey[16] = LVX_EXIF_BLOCK_KEY;
const std::uint8_t kExifThumbnailKey[16] = LVX_EXIF_THUMBNAIL_KEY;
const std::uint8_t kMakerNoteOffsetKey[16] = LVX_MAKER_NOTE_OFFSET_KEY;

namespace {

// exiv2's warnings about damaged files are of no use to anyone here.
void SetUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// Tags whose values are positions inside the file the picture came from.
bool IsFileStructureTag(std::uint16_t tag)
{
    switch (tag) {
    case 273: case 279: case 288: case 289: case 324: case 325: case 330: case 513: case 514:
    case 34665: case 34853: case 40965:
        return true;
    default:
        return false;
    }
}

void AddAscii(std::vector<MetadataEntry>* items, std::uint32_t tag, const std::string& text)
{
    MetadataEntry item;
    item.tag = tag;
    item.type = 2;
    item.bytes.assign(text.begin(), text.end());
    item.bytes.push_back(0);
    item.count = static_cast<std::uint32_t>(item.bytes.size());
    items->push_back(std::move(item));
}

void AddExif(const Exiv2::ExifData& exif, std::vector<MetadataEntry>* items)
{
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        std::uint32_t base = 0;
        if (group == "GPSInfo")
            base = kGpsTagBase;
        else if (group != "Image" && group != "Photo")
            continue;
        const auto type = static_cast<unsigned>(datum.typeId());
        const unsigned elementSize = TiffTypeSize(type);
        if (elementSize == 0 || IsFileStructureTag(datum.tag()))
            continue;
        MetadataEntry item;
        item.tag = base + datum.tag();
        item.type = static_cast<std::uint16_t>(type);
        item.bytes.resize(datum.size());
        if (!item.bytes.empty())
            datum.copy(item.bytes.data(), Exiv2::littleEndian);
        if (type == 2 && (item.bytes.empty() || item.bytes.back() != 0))
            item.bytes.push_back(0);
        item.bytes.resize(item.bytes.size() / elementSize * elementSize);
        item.count = static_cast<std::uint32_t>(item.bytes.size() / elementSize);
        if (item.count > 0)
            items->push_back(std::move(item));
    }
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += "; ";
        text += part;
    }
    return text;
}

void AddFileFields(const Exiv2::IptcData& iptc, const std::string& comment, std::vector<MetadataEntry>* items)
{
    std::string title;
    std::vector<std::string> keywords;
    for (const Exiv2::Iptcdatum& datum : iptc) {
        if (datum.key() == "Iptc.Application2.ObjectName")
            title = datum.toString();
        else if (datum.key() == "Iptc.Application2.Keywords")
            keywords.push_back(datum.toString());
    }
    const std::string keywordText = Joined(keywords);
    if (!title.empty())
        AddAscii(items, kTitleTag, title);
    if (!keywordText.empty())
        AddAscii(items, kKeywordsTag, keywordText);
    if (!comment.empty())
        AddAscii(items, kCommentTag, comment);
}

void AddBlock(std::vector<EmbeddedBlock>* blocks, const std::uint8_t (&key)[16], std::uint32_t kind,
              const char* name, ByteBlock bytes)
{
    EmbeddedBlock block;
    std::memcpy(block.key, key, sizeof(block.key));
    block.kind = kind;
    block.name = name;
    block.bytes = std::move(bytes);
    blocks->push_back(std::move(block));
}

// exifSize: the size of the TIFF structure the EXIF data was read from (which a TIFF file does
// not hand out as a block).
void AddEmbeddedBlocks(const Exiv2::ExifData& exif, ByteBlock exifBlock, std::size_t exifSize,
                       std::vector<EmbeddedBlock>* blocks)
{
    if (!exifBlock.empty())
        AddBlock(blocks, kExifBlockKey, kEmbeddedBlock, "Exif", std::move(exifBlock));
    Exiv2::ExifThumbC thumbnail(exif);
    Exiv2::DataBuf jpeg = thumbnail.copy();
    if (jpeg.size_ > 0 && jpeg.pData_)
        AddBlock(blocks, kExifThumbnailKey, kEmbeddedBlock, "ExifThumbnail", ByteBlock(jpeg.pData_, jpeg.pData_ + jpeg.size_));
    auto offset = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset"));
    if (offset != exif.end() && offset->count() == 1) {
        const long value = offset->toLong();
        if (value > 0 && static_cast<std::uint64_t>(value) < exifSize) {
            const auto v = static_cast<std::uint32_t>(value);
            ByteBlock bytes = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
            AddBlock(blocks, kMakerNoteOffsetKey, kEmbeddedValue, "MakerNoteOffset", std::move(bytes));
        }
    }
}

} // namespace

bool ReadPictureMetadata(const PictureBytes& bytes, PictureFormat format, PictureMetadata* metadata)
{
    metadata->items.clear();
    metadata->blocks.clear();
    if (format == PictureFormat::kUnknown)
        return false;
    // exiv2 is given only the EXIF and IPTC blocks, never the whole file: less of it is exposed
    // to damaged data, and it registers nothing process-wide (as it does for XMP namespaces).
    ByteBlock exifBlock = ExtractExifBlock(bytes, format);
    const ByteBlock iptcBlock = ExtractIptcBlock(bytes, format);
    const std::string comment = ReadComment(bytes, format);
    SetUpExiv2();
    try {
        Exiv2::ExifData exif;
        if (!exifBlock.empty())
            Exiv2::ExifParser::decode(exif, exifBlock.data(), static_cast<std::uint32_t>(exifBlock.size()));
        Exiv2::IptcData iptc;
        if (!iptcBlock.empty() &&
            Exiv2::IptcParser::decode(iptc, iptcBlock.data(), static_cast<std::uint32_t>(iptcBlock.size())) != 0)
            iptc.clear();
        AddExif(exif, &metadata->items);
        AddFileFields(iptc, comment, &metadata->items);
        // A TIFF file's block is the file itself: the pixels are not embedded data.
        const std::size_t exifSize = exifBlock.size();
        if (format == PictureFormat::kTiff)
            exifBlock.clear();
        AddEmbeddedBlocks(exif, std::move(exifBlock), exifSize, &metadata->blocks);
        return true;
    } catch (...) {
        // exiv2 reports damage with exceptions, and memory may run out: either way the picture
        // has no metadata that can be trusted.
        metadata->items.clear();
        metadata->blocks.clear();
        return false;
    }
}

bool ReadTiffPageMetadata(ByteBlock* file, int page, PictureMetadata* metadata)
{
    metadata->items.clear();
    metadata->blocks.clear();
    const TiffReader tiff(file->data(), file->size());
    const std::uint32_t ifd = tiff.PageIfd(page);
    if (ifd == 0)
        return true;
    // The header points at the page's directory while exiv2 reads it, so that its tags read as
    // the first directory's; then the copy is as it was.
    std::uint8_t first[4];
    std::memcpy(first, file->data() + 4, 4);
    for (int i = 0; i < 4; ++i)
        (*file)[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(ifd >> (tiff.LittleEndian() ? 8 * i : 24 - 8 * i));
    const bool read = ReadPictureMetadata(PictureBytes{file->data(), file->size(), {}}, PictureFormat::kTiff, metadata);
    std::memcpy(file->data() + 4, first, 4);
    metadata->blocks.clear();
    return read;
}

IdpMetadataItem* MakeMetadataChain(const std::vector<MetadataEntry>& items)
{
    IdpMetadataItem* head = nullptr;
    IdpMetadataItem** tail = &head;
    for (const MetadataEntry& entry : items) {
        IdpMetadataItem* item = NewMetadataItem(entry.tag, entry.type, entry.count, entry.bytes.data(), entry.bytes.size());
        if (!item) {
            FreeMetadataChain(head);
            return nullptr;
        }
        *tail = item;
        tail = &item->next;
    }
    return head;
}

IdpEmbeddedDataItem* MakeEmbeddedChain(const std::vector<EmbeddedBlock>& blocks)
{
    IdpEmbeddedDataItem* head = nullptr;
    IdpEmbeddedDataItem** tail = &head;
    for (const EmbeddedBlock& block : blocks) {
        IdpEmbeddedDataItem* item =
            NewEmbeddedDataItem(block.key, block.kind, block.name.c_str(), block.bytes.data(), block.bytes.size());
        if (!item) {
            FreeEmbeddedDataChain(head);
            return nullptr;
        }
        *tail = item;
        tail = &item->next;
    }
    return head;
}

} // namespace qorstd
