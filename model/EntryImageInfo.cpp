// What an entry knows of the picture in its file: the image type (an IMAGE_TYPE lookup item
// of the catalogue, whose text is the format code in decimal) and its two classes, size,
// depth, pages and attribute flags, the EXIF date and the texts the file list shows.

#include "core/Formatting.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/base/Debug.h"
#include "platform/ui/SystemLook.h"
#include "plugins/host/Image.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The EXIF date is field 61; it is read from group 8 and written as group 4.
constexpr int kExifDateTag = 61;
constexpr int kExifReadGroup = 8;
constexpr int kExifWriteGroup = 4;

// The catalogue's IMAGE_TYPE items carry the format code as their key and the format's name
// as their display text.
DWORD CodeOfItem(const CDBLookupListItemRec& item)
{
    return static_cast<DWORD>(std::strtoll(item.key.c_str(), nullptr, 10));
}

std::string KilobytesText(std::int64_t bytes)
{
    const std::uint64_t kilobytes = (static_cast<std::uint64_t>(bytes) + 1023) >> 10;
    char grouped[64];
    FormatInt64Grouped(static_cast<DWORD>(kilobytes & 0xFFFFFFFFu), static_cast<DWORD>(kilobytes >> 32), grouped,
                       sizeof grouped);
    return std::string(grouped) + " KB";
}

std::string Printed(const char* format, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// ---- The image type

// Under the main lock.
void CDirEntry::SetImageTypeClasses(DWORD code, bool none)
{
    exifCapableAnswer_.store(!none && context_ && context_->IsExifFormatCode(code) ? kAnswerYes : kAnswerNo);
    mediaFormatAnswer_.store(!none && context_ && context_->IsMediaFormatCode(code) ? kAnswerYes : kAnswerNo);
}

// Under the main lock: the type of the picture's format code, 0 when the catalogue's list has
// no item for it or there is no picture.
void CDirEntry::ReadImageTypeFromPicture(bool write)
{
    Image* image = GetImage(false);
    CDBLookupListItemRec item;
    if (image && context_ && context_->FindImageTypeByCode(image->GetFormatCode(), &item)) {
        item_->imageType = item.itemId;
    } else {
        item_->imageType = 0;
        SetImageTypeClasses(0, true);
    }
    MarkValid(ASSET_FIELD_IMAGE_TYPE);
    if (write && !IsExcluded())
        WriteChanges(false);
}

// A type held but not from a scanned catalogue record is read from the picture again in kind 0
// (as the other fields of kind 0 are), and gives false in kind 1. The classes are computed
// whenever the type came from the catalogue or the picture, and from a held type when they are
// not known yet (an entry made from a catalogue record).
bool CDirEntry::LoadExtendedInfo(int kind, CDBLookupListItemRec* out)
{
    CriticalSectionScope scope(lock_);
    bool fresh = false;
    switch (kind) {
    case kLoadCatalogueThenSource:
    case kLoadCatalogueOnly:
        if (item_->loadedMask & ASSET_FIELD_IMAGE_TYPE) {
            if (HasBeenScanned())
                break;
        } else if (!IsExcluded() && EnsureDatabaseFields(ASSET_FIELD_IMAGE_TYPE)) {
            fresh = true;
            break;
        }
        if (kind == kLoadCatalogueOnly)
            return false;
        ReadImageTypeFromPicture(false);
        fresh = true;
        break;
    case kLoadCatalogueAgain:
        if (IsExcluded() || !EnsureDatabaseFields(ASSET_FIELD_IMAGE_TYPE))
            return false;
        fresh = true;
        break;
    case kLoadCacheOnly:
        break;
    case kLoadSourceThenWrite:
    case kLoadSourceOnly:
        ReadImageTypeFromPicture(kind == kLoadSourceThenWrite);
        fresh = true;
        break;
    default:
        return false;
    }
    CDBLookupListItemRec item;
    if (item_->imageType == 0 || !context_ || !context_->FindImageTypeByID(item_->imageType, &item))
        return false;
    if (fresh || exifCapableAnswer_.load() == kAnswerUnknown || mediaFormatAnswer_.load() == kAnswerUnknown)
        SetImageTypeClasses(CodeOfItem(item), item.itemId == 0);
    if (out)
        *out = item;
    return true;
}

bool CDirEntry::GetImageType(DWORD* code, int mode)
{
    CriticalSectionScope scope(lock_);
    CDBLookupListItemRec item;
    if (!LoadExtendedInfo(mode, &item))
        return false;
    *code = CodeOfItem(item);
    return true;
}

void CDirEntry::SetImageType(DWORD code, int mode)
{
    if (mode < kSetFileAndCatalogue || mode > kSetCacheOnly)
        return;
    CriticalSectionScope scope(lock_);
    CDBLookupListItemRec item;
    if (!context_ || !context_->FindImageTypeByCode(code, &item))
        return;
    SetImageTypeClasses(code, item.itemId == 0);
    item_->imageType = item.itemId;
    MarkValid(ASSET_FIELD_IMAGE_TYPE);
    if (mode != kSetCacheOnly && !IsExcluded())
        WriteChanges(false);
}

bool CDirEntry::GetClassFlag(std::atomic<std::uint8_t> CDirEntry::*answer, bool* out, int mode)
{
    CriticalSectionScope scope(lock_);
    if (mode != kLoadCacheOnly && (this->*answer).load() == kAnswerUnknown)
        LoadExtendedInfo(mode, nullptr);
    const std::uint8_t known = (this->*answer).load();
    *out = known == kAnswerYes;
    return known != kAnswerUnknown;
}

bool CDirEntry::GetExtendedInfoFlag(bool* out, int mode)
{
    return GetClassFlag(&CDirEntry::exifCapableAnswer_, out, mode);
}

bool CDirEntry::GetMediaInfoFlag(bool* out, int mode)
{
    return GetClassFlag(&CDirEntry::mediaFormatAnswer_, out, mode);
}

void CDirEntry::RecomputeImageTypeClasses()
{
    CriticalSectionScope scope(lock_);
    CDBLookupListItemRec item;
    if (context_ && context_->FindImageTypeByID(item_->imageType, &item))
        SetImageTypeClasses(CodeOfItem(item), item.itemId == 0);
}

bool CDirEntry::IsImage()
{
    if (IsShortcut())
        return ForTarget(false, [](CDirEntry& target) { return target.IsImage(); });
    std::uint8_t answer = isImageAnswer_.load();
    if (answer == kAnswerUnknown) {
        bool typed;
        {
            CriticalSectionScope scope(lock_);
            typed = (item_->loadedMask & ASSET_FIELD_IMAGE_TYPE) != 0;
        }
        DWORD code = 0;
        const bool image =
            typed ? GetImageType(&code, kLoadCatalogueThenSource) && code != 0 && code != 1
                  : GetFolderModelPlugIns().ListsDecoderExtension(GetName(false));
        answer = image ? kAnswerYes : kAnswerNo;
        isImageAnswer_.store(answer);
    }
    return answer == kAnswerYes;
}

// ---- Size, depth, pages and attributes

// A picture that no decoder opens leaves the fields as they were.
bool CDirEntry::ReadImageInfo()
{
    if (!IsImage())
        return false;
    CriticalSectionScope scope(lock_);
    Image* image = GetImage(false);
    const DWORD code = image ? image->GetFormatCode() : 0;
    if (code == 0 || code == 1)
        return false;
    SetImageType(code, kSetCacheOnly);
    SetWidth(image->GetPageWidth(-1), kSetCacheOnly);
    SetHeight(image->GetPageHeight(-1), kSetCacheOnly);
    SetBitsPerPixel(image->GetPageBitsPerPixel(-1), kSetCacheOnly);
    SetPageCount(image->GetPageCount(), kSetCacheOnly);
    SetAttributes(static_cast<int>(image->GetInfoFlags()), kSetCacheOnly);
    return true;
}

bool CDirEntry::LoadImageField(std::uint32_t bit, int mode)
{
    if (mode != kLoadCacheOnly && !IsImage())
        return false;
    return LoadFromModes(bit, mode, &CDirEntry::ReadImageInfo);
}

// Decoder flag 8 without flag 4: audio or video, which has no picture fields.
bool CDirEntry::IsPureMedia()
{
    return HasDecoderFlag8() && !HasDecoderFlag4();
}

bool CDirEntry::GetImageField(std::uint32_t bit, std::int32_t CDBAssetRec::*field, int* out, int mode)
{
    *out = 0;
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetImageField(bit, field, out, mode); });
    CriticalSectionScope scope(lock_);
    const bool loaded = IsImage() && !IsPureMedia() && LoadImageField(bit, mode);
    *out = (*item_).*field;
    return loaded;
}

bool CDirEntry::GetWidth(int* out, int mode)
{
    return GetImageField(ASSET_FIELD_WIDTH, &CDBAssetRec::width, out, mode);
}

bool CDirEntry::GetHeight(int* out, int mode)
{
    return GetImageField(ASSET_FIELD_HEIGHT, &CDBAssetRec::height, out, mode);
}

bool CDirEntry::GetBitsPerPixel(int* out, int mode)
{
    return GetImageField(ASSET_FIELD_BITS_PER_PIXEL, &CDBAssetRec::bitsPerPixel, out, mode);
}

bool CDirEntry::GetPageCount(int* out, int mode)
{
    return GetImageField(ASSET_FIELD_PAGES, &CDBAssetRec::pages, out, mode);
}

bool CDirEntry::GetAttributes(int* out, int mode)
{
    return GetImageField(ASSET_FIELD_ATTRIBUTES, &CDBAssetRec::attributes, out, mode);
}

void CDirEntry::SetImageField(std::uint32_t bit, std::int32_t CDBAssetRec::*field, int value, int mode)
{
    if (IsShortcut()) {
        if (DirEntryRefCountPtr target = GetShortcutTarget())
            target->SetImageField(bit, field, value, mode);
        return;
    }
    if (mode < kSetFileAndCatalogue || mode > kSetCacheOnly)
        return;
    CriticalSectionScope scope(lock_);
    std::int32_t& slot = (*item_).*field;
    if (slot != value && (bit & (ASSET_FIELD_WIDTH | ASSET_FIELD_HEIGHT))) {
        orientationText_.clear();
        widthHeightText_.clear();
    }
    if (slot != value &&
        (bit & (ASSET_FIELD_WIDTH | ASSET_FIELD_HEIGHT | ASSET_FIELD_BITS_PER_PIXEL | ASSET_FIELD_PAGES))) {
        dimensionsText_.clear();
        rawSizeText_.clear();
    }
    slot = value;
    MarkValid(bit);
    if (mode != kSetCacheOnly && !IsExcluded())
        WriteChanges(false);
}

void CDirEntry::SetWidth(int value, int mode)
{
    SetImageField(ASSET_FIELD_WIDTH, &CDBAssetRec::width, value, mode);
}

void CDirEntry::SetHeight(int value, int mode)
{
    SetImageField(ASSET_FIELD_HEIGHT, &CDBAssetRec::height, value, mode);
}

void CDirEntry::SetBitsPerPixel(int value, int mode)
{
    SetImageField(ASSET_FIELD_BITS_PER_PIXEL, &CDBAssetRec::bitsPerPixel, value, mode);
}

void CDirEntry::SetPageCount(int value, int mode)
{
    SetImageField(ASSET_FIELD_PAGES, &CDBAssetRec::pages, value, mode);
}

void CDirEntry::SetAttributes(int value, int mode)
{
    SetImageField(ASSET_FIELD_ATTRIBUTES, &CDBAssetRec::attributes, value, mode);
}

// ---- The EXIF date

bool CDirEntry::GetExifDate(FILETIME* out, int mode)
{
    *out = FILETIME{};
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetExifDate(out, mode); });
    CriticalSectionScope scope(lock_);
    if (mode != kLoadCacheOnly && exifCapableAnswer_.load() == kAnswerUnknown)
        LoadExtendedInfo(mode, nullptr);
    bool answer = false;
    if (exifCapableAnswer_.load() == kAnswerYes) {
        std::uint32_t mask = ASSET_FIELD_EXIF_DATE;
        auto loadFromCatalogue = [&] { return !IsExcluded() && LoadDatabaseFields(nullptr, 0, &mask); };
        auto readFromPicture = [&] {
            OutputDebugString("going to source\r\n");
            ReadMetadataFromSource(kExifReadGroup, kExifDateTag);
            if (mode == kLoadSourceThenWrite && !IsExcluded())
                WriteToCatalogue(false);
            return !item_->exifDate.IsFileTimeZero();
        };
        switch (mode) {
        case kLoadCatalogueAgain:
            loadFromCatalogue();
            answer = !item_->exifDate.IsFileTimeZero();
            break;
        case kLoadCacheOnly:
            answer = true;
            break;
        case kLoadCatalogueThenSource:
        case kLoadCatalogueOnly:
            if ((item_->loadedMask & ASSET_FIELD_EXIF_DATE) && !item_->exifDate.IsFileTimeZero()) {
                answer = true;
            } else if (loadFromCatalogue() && !item_->exifDate.IsFileTimeZero()) {
                answer = true;
            } else if (mode == kLoadCatalogueThenSource) {
                // A file already scanned for metadata holds no date to find. The byte says
                // yes with 1 and no with 255, as the record's other yes/no bytes do.
                if (!(item_->loadedMask & ASSET_FIELD_HAS_EXIF_SCAN) && !IsExcluded()) {
                    std::uint32_t scanned = ASSET_FIELD_HAS_EXIF_SCAN;
                    LoadDatabaseFields(nullptr, 0, &scanned);
                }
                answer = item_->hasExifScan != kAnswerYes && readFromPicture();
            }
            break;
        case kLoadSourceThenWrite:
        case kLoadSourceOnly:
            answer = readFromPicture();
            break;
        default:
            break;
        }
    }
    *out = item_->exifDate.ToFileTime();
    return answer;
}

bool CDirEntry::SetExifDate(const FILETIME& date, int mode)
{
    return StoreExifDate(date, mode, false);
}

bool CDirEntry::MoveExifDate(const FILETIME& date, int mode)
{
    return StoreExifDate(date, mode, true);
}

bool CDirEntry::StoreExifDate(const FILETIME& date, int mode, bool withDigitised)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.StoreExifDate(date, mode, withDigitised); });
    if (mode < kSetFileAndCatalogue || mode > kSetCacheOnly)
        return false;
    CriticalSectionScope scope(lock_);
    if (mode == kSetFileAndCatalogue &&
        (!context_ ||
         !(withDigitised ? context_->WriteEntryDatesTaken(item_->path, date)
                         : context_->WriteEntryMetadataDate(item_->path, kExifWriteGroup, kExifDateTag, date))))
        return false;
    item_->exifDate = DBFileTime(date);
    MarkValid(ASSET_FIELD_EXIF_DATE);
    if (mode != kSetCacheOnly && !IsExcluded())
        WriteChanges(false);
    return true;
}

bool CDirEntry::ReadMetadataFromSource(int group, int tag)
{
    if (!IsImage() || !context_)
        return false;
    CriticalSectionScope scope(lock_);
    Image* image = GetImage(false);
    if (!image)
        return false;
    image->Reset(true);
    DirEntryRefCountPtr self = context_->GetEntry(item_->path);
    return self && context_->ReadEntryMetadataValues(image, self, group, tag) != 0;
}

bool CDirEntry::HasColourProfile()
{
    if (IsShortcut())
        return ForTarget(false, [](CDirEntry& target) { return target.HasColourProfile(); });
    CriticalSectionScope scope(lock_);
    Image* image = GetImage(false);
    return image && image->HasColorProfile();
}

// ---- Texts, each made once

namespace {

struct PictureSize {
    int pages = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
};

PictureSize SizeOf(CDirEntry& entry, int mode)
{
    PictureSize size;
    entry.GetPageCount(&size.pages, mode);
    entry.GetWidth(&size.width, mode);
    entry.GetHeight(&size.height, mode);
    entry.GetBitsPerPixel(&size.bits, mode);
    return size;
}

// The text in its cache, made first when the cache is empty; false when it cannot be made.
template <class Make> bool FromCache(std::string& cache, std::string* out, Make make)
{
    if (cache.empty() && !make(cache))
        return false;
    *out = cache;
    return true;
}

} // namespace

bool CDirEntry::GetDimensionsText(std::string* out, int mode)
{
    out->clear();
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetDimensionsText(out, mode); });
    CriticalSectionScope scope(lock_);
    return FromCache(dimensionsText_, out, [&](std::string& text) {
        if (!IsImage() || IsPureMedia())
            return false;
        const PictureSize size = SizeOf(*this, mode);
        if (size.pages <= 0 || size.width <= 0 || size.height <= 0 || size.bits <= 0)
            return false;
        text = (size.pages != 1 ? Printed("%d", size.pages) + "@" : std::string()) + Printed("%d", size.width) + "x" +
               Printed("%d", size.height) + "x" +
               (size.bits > 8 ? Printed("%db", size.bits) : Printed("%d", 1 << size.bits));
        return true;
    });
}

bool CDirEntry::GetOrientationText(std::string* out, int mode)
{
    out->clear();
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetOrientationText(out, mode); });
    CriticalSectionScope scope(lock_);
    return FromCache(orientationText_, out, [&](std::string& text) {
        const PictureSize size = SizeOf(*this, mode);
        if (size.width <= 0 || size.height <= 0)
            return false;
        text = ModelString(size.height < size.width ? IDS_ORIENTATION_LANDSCAPE : IDS_ORIENTATION_PORTRAIT);
        return true;
    });
}

bool CDirEntry::GetWidthHeightText(std::string* out, int mode)
{
    out->clear();
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetWidthHeightText(out, mode); });
    CriticalSectionScope scope(lock_);
    return FromCache(widthHeightText_, out, [&](std::string& text) {
        const PictureSize size = SizeOf(*this, mode);
        if (size.width <= 0 || size.height <= 0)
            return false;
        text = Printed("%d", size.width) + "x" + Printed("%d", size.height);
        return true;
    });
}

bool CDirEntry::GetRawSizeText(std::string* out, int mode)
{
    out->clear();
    CriticalSectionScope scope(lock_);
    return FromCache(rawSizeText_, out, [&](std::string& text) {
        const PictureSize size = SizeOf(*this, mode);
        const std::int64_t bytes = std::int64_t{size.width} * size.height * size.bits * size.pages / 8;
        if (size.width <= 0 || size.height <= 0 || size.bits <= 0 || size.pages <= 0 || bytes <= 0)
            return false;
        text = KilobytesText(bytes);
        return true;
    });
}

bool CDirEntry::GetSizeText(std::string* out, int mode)
{
    out->clear();
    CriticalSectionScope scope(lock_);
    return FromCache(sizeText_, out, [&](std::string& text) {
        double size = 0;
        if (!GetSize(&size, mode) || size < 0)
            return false;
        text = KilobytesText(static_cast<std::int64_t>(size));
        return true;
    });
}

// The format's colour, yellow for a format without one, mixed half and half with the
// window's colour.
bool CDirEntry::GetTintColour(COLORREF* out)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetTintColour(out); });
    LONG tint = tintColour_.load();
    if (tint == -1) {
        if (!IsImage() || !IsDecoderFormat())
            return false;
        COLORREF format = GetFolderModelPlugIns().GetFormatColour(GetName(false));
        if (format == 0xFFFFFFFFu)
            format = RGB(255, 255, 0);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        tint = static_cast<LONG>(RGB(static_cast<BYTE>((GetRValue(format) + GetRValue(window)) / 2),
                                     static_cast<BYTE>((GetGValue(format) + GetGValue(window)) / 2),
                                     static_cast<BYTE>((GetBValue(format) + GetBValue(window)) / 2)));
        tintColour_.store(tint);
    }
    *out = static_cast<COLORREF>(tint);
    return true;
}
