// A picture's metadata items handed to its entry as field values, and values the user changed
// written back into the picture file through its encoder.

#include "core/MetadataValue.h"
#include "core/ShellUtils.h"
#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/MetadataTables.h"
#include "model/FolderFactory.h"
#include "platform/base/Time.h"
#include "plugins/host/Image.h"
#include "writing/PictureFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace DataManager {

namespace {

constexpr int kTextCapacity = 10240;
constexpr int kLookupKeyCapacity = 40;

bool MakeValue(const MetadataItem& item, const MetadataField* field, MetadataValue* value)
{
    switch (field->dataType) {
    case 0:
    case 3: {
        std::int32_t number = 0;
        return item.GetInteger(&number) && value->SetInteger(number, field);
    }
    case 2: {
        double number = 0;
        return item.GetDouble(&number) && value->SetDouble(number, field);
    }
    case 4: {
        SYSTEMTIME time{};
        FILETIME date{};
        return item.GetDateTime(&time) && SystemTimeToFileTime(&time, &date) && value->SetDateTime(date, field);
    }
    case 5:
    case 6: {
        std::string text(kTextCapacity, '\0');
        if (!ToText(item, text.data(), kTextCapacity))
            return false;
        text.resize(std::strlen(text.c_str()));
        return value->SetText(text, field);
    }
    case 8: {
        char key[kLookupKeyCapacity] = {};
        return GetLookupKey(item, key, sizeof key) && value->SetFromLookupText(key, field);
    }
    case 10: {
        Rational ratio;
        std::uint32_t numerator = 0, denominator = 0;
        std::uint32_t number = 0;
        if ((item.type == MetadataItem::kRational || item.type == MetadataItem::kSRational) &&
            item.ReadRational(0, &numerator, &denominator)) {
            ratio = {static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator)};
        } else if (item.type == MetadataItem::kShort && item.count == 1 && item.ReadUnsigned(0, 2, &number)) {
            ratio = {static_cast<std::int32_t>(number), 1};
        }
        return value->SetRational(ratio, field);
    }
    default:
        return false;
    }
}

// The maker note's pairs matched to the maker-note fields of the make's group by name.
bool HandMakerNote(Image& image, const Metadata& metadata, const ImageMetadataRequest& request)
{
    std::vector<std::string> names, values;
    names.reserve(32);
    values.reserve(32);
    int group = -1;
    if (!DecodeMakerNote(&metadata, image.GetPageEmbeddedData(-1), &names, &values, nullptr, &group))
        return false;
    std::size_t count = 0;
    const MakerNoteTable* tables = MakerNoteTables(count);
    const MakerNoteTable* table = nullptr;
    for (std::size_t i = 0; i < count; ++i)
        if (tables[i].group == group)
            table = &tables[i];
    bool answered = false;
    for (std::size_t i = 0; table && i < std::min(names.size(), values.size()); ++i) {
        std::int32_t tag = -1;
        if (!FindMakerNoteField(table->rows, table->count, names[i], &tag))
            continue;
        MetadataValue value;
        if (!value.SetText(values[i], request.manager->GetField(tag)))
            continue;
        request.entry->SetPropertyValue(group, tag, value, request.mode);
        answered = answered || tag == request.tag;
    }
    return answered;
}

// The text an item is set from: dates as EXIF writes them, texts and numbers as shown.
std::string ValueText(const MetadataField& field, const MetadataValue& value)
{
    std::string text;
    switch (field.dataType) {
    case 4: {
        FILETIME date{};
        SYSTEMTIME time{};
        if (!value.GetDateTime(&date) || (date.dwLowDateTime == 0 && date.dwHighDateTime == 0) ||
            !FileTimeToSystemTime(&date, &time))
            return {};
        std::string text;
        FormatExifDateTime(time, &text);
        return text;
    }
    case 0:
    case 2:
    case 5:
    case 6:
        value.Format(&text);
        return text;
    default:
        return {};
    }
}

// The item of the field: the file's own, else a new one of the field's EXIF tag when it is a
// tag that can be added; null when neither.
MetadataItem* ItemForField(Metadata& metadata, const MetadataField& field)
{
    for (std::int32_t i = 0; i < metadata.GetCount(); ++i) {
        std::int32_t fieldTag = -1;
        MetadataItem* item = metadata.GetItem(i);
        if (item->tag <= 0xFFFF && FindFieldByExifTag(static_cast<std::uint16_t>(item->tag), &fieldTag) &&
            fieldTag == field.tag)
            return item;
    }
    std::uint16_t type = 0;
    switch (field.exifTag) {
    case 270: case 271: case 272: case 306: case 315: case 33432: case 36867: case 36868:
        type = MetadataItem::kText;
        break;
    case MetadataItem::kUserCommentTag:
        type = MetadataItem::kUndefined;
        break;
    case 40962: case 40963:
        type = MetadataItem::kLong;
        break;
    default:
        return nullptr;
    }
    auto* item = new MetadataItem(field.exifTag, type, 0, {});
    metadata.Add(item);
    return item;
}

// The EXIF dates that travel together: the date taken and the digitised date, each with the
// item of its fraction of a second.
constexpr std::uint32_t kDateTakenTag = 36867;
constexpr std::uint32_t kDigitisedTag = 36868;
constexpr std::uint32_t kTakenFractionTag = 37521;
constexpr std::uint32_t kDigitisedFractionTag = 37522;

// The fraction of a second a sub-second item gives ("5" is half a second), in ticks; 0 without
// one. Digits past the seventh are finer than a tick.
std::uint64_t Fraction(const MetadataItem* item)
{
    if (!item || item->type != MetadataItem::kText)
        return 0;
    std::uint64_t ticks = 0;
    std::uint64_t scale = kFileTimeTicksPerSecond / 10;
    for (std::size_t i = 0; i < item->value.size() && i < item->count && scale > 0; ++i) {
        const std::uint8_t c = item->value[i];
        if (c < '0' || c > '9')
            break;
        ticks += (c - '0') * scale;
        scale /= 10;
    }
    return ticks;
}

std::string FractionText(std::uint64_t ticks)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07llu", static_cast<unsigned long long>(ticks));
    std::string text(digits);
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    return text;
}

// The date of the date item with the fraction of its sub-second item, in ticks.
bool ReadExactDate(const Metadata* metadata, std::uint32_t dateTag, std::uint32_t fractionTag, std::uint64_t* ticks)
{
    const MetadataItem* date = metadata ? metadata->Find(dateTag) : nullptr;
    SYSTEMTIME time{};
    FILETIME value{};
    if (!date || !date->GetDateTime(&time) || !SystemTimeToFileTime(&time, &value))
        return false;
    *ticks = FileTimeToU64(value) + Fraction(metadata->Find(fractionTag));
    return true;
}

// The date item set to the time; the sub-second item only when the fraction changes, so that a
// fraction that stays keeps its own digits.
void WriteExactDate(Metadata& metadata, std::uint32_t dateTag, std::uint32_t fractionTag, std::uint64_t ticks)
{
    const std::uint64_t fraction = ticks % kFileTimeTicksPerSecond;
    const FILETIME whole = U64ToFileTime(ticks - fraction);
    SYSTEMTIME time{};
    if (!FileTimeToSystemTime(&whole, &time))
        return;
    std::string text;
    FormatExifDateTime(time, &text);
    metadata.FindOrAdd(dateTag)->SetAscii(text.c_str());
    const MetadataItem* held = metadata.Find(fractionTag);
    if (held ? Fraction(held) == fraction : fraction == 0)
        return;
    metadata.FindOrAdd(fractionTag)->SetAscii(FractionText(fraction).c_str());
}

// The date taken of the file's metadata becomes the time; its digitised date moves by as much.
// The time stamp tool's values are whole seconds: a whole second keeps the picture's fraction.
void MoveDatesTaken(Metadata& metadata, const Metadata* current, const FILETIME& taken)
{
    std::uint64_t oldTaken = 0;
    std::uint64_t digitised = 0;
    if (!ReadExactDate(current, kDateTakenTag, kTakenFractionTag, &oldTaken))
        return;
    std::uint64_t newTaken = FileTimeToU64(taken);
    if (newTaken % kFileTimeTicksPerSecond == 0)
        newTaken += oldTaken % kFileTimeTicksPerSecond;
    WriteExactDate(metadata, kDateTakenTag, kTakenFractionTag, newTaken);
    if (!ReadExactDate(current, kDigitisedTag, kDigitisedFractionTag, &digitised))
        return;
    const std::int64_t delta = static_cast<std::int64_t>(newTaken) - static_cast<std::int64_t>(oldTaken);
    std::int64_t moved = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(digitised), delta, &moved) || moved < 0)
        return;
    WriteExactDate(metadata, kDigitisedTag, kDigitisedFractionTag, static_cast<std::uint64_t>(moved));
}

// The file's metadata with the values set, or null when the file cannot take them.
std::unique_ptr<Metadata> ChangedMetadata(PlugInManager& plugIns, const FileMetadataRequest& request, int* set)
{
    Image image(plugIns, request.path.c_str());
    const DWORD format = image.GetFormatCode();
    if (format == 0)
        return nullptr;
    const Metadata* current = image.GetPageMetadata(-1);
    if (!current && !CMetadataManager::IsExifFormat(format))
        return nullptr;
    auto metadata = std::make_unique<Metadata>();
    for (std::int32_t i = 0; current && i < current->GetCount(); ++i)
        metadata->Add(new MetadataItem(*current->GetItem(i)));
    for (int i = 0; i < request.count; ++i) {
        const MetadataField* field = request.manager->GetField(request.tags[i]);
        MetadataItem* item = field ? ItemForField(*metadata, *field) : nullptr;
        if (!item)
            continue;
        if (!item->SetFromText(ValueText(*field, request.values[i]).c_str(), -1))
            return nullptr;
        ++*set;
        FILETIME taken{};
        if (request.moveDigitisedDate && field->exifTag == kDateTakenTag && request.values[i].GetDateTime(&taken))
            MoveDatesTaken(*metadata, current, taken);
    }
    return metadata;
}

} // namespace

bool ConvertItemToValue(const MetadataItem& item, int group, int tag, const DirEntryRefCountPtr& entry,
                        const MetadataField* field, int mode)
{
    MetadataValue value;
    if (!field || !entry || !MakeValue(item, field, &value))
        return false;
    entry->SetPropertyValue(group, tag, value, mode);
    return true;
}

bool ReadImageMetadata(const ImageMetadataRequest& request)
{
    if (!request.image || !request.entry || !request.manager || request.image->GetFormatCode() == 0)
        return false;
    Metadata* metadata = request.image->GetPageMetadata(-1);
    if (!metadata)
        return false;
    bool answered = false;
    for (std::int32_t i = 0; i < metadata->GetCount(); ++i) {
        const MetadataItem& item = *metadata->GetItem(i);
        const ExifRow* row = item.tag <= 0xFFFF ? GetExifRow(static_cast<std::uint16_t>(item.tag)) : nullptr;
        if (!row)
            continue;
        answered = answered || row->tag == request.tag;
        ConvertItemToValue(item, GroupOfRowClass(row->rowClass), row->tag, request.entry,
                           request.manager->GetField(row->tag), request.mode);
    }
    if (metadata->Find(kMakerNoteTag) && HandMakerNote(*request.image, *metadata, request))
        answered = true;
    if ((request.kind == 0 || request.kind == 4) && !answered && request.group != -1 && request.tag != -1)
        request.entry->SetPropertyValue(request.group, request.tag, MetadataValue(), request.mode);
    return true;
}

int WriteFileMetadata(const FileMetadataRequest& request)
{
    PlugInManager* plugIns = request.plugIns ? request.plugIns : GetFolderModelPlugIns().GetManager();
    if (!plugIns || !request.manager || request.path.empty() || request.count <= 0 || !request.tags ||
        !request.values)
        return 0;
    int set = 0;
    // The picture is closed again before the encoder rewrites its file.
    std::unique_ptr<Metadata> metadata = ChangedMetadata(*plugIns, request, &set);
    if (!metadata || set == 0)
        return 0;
    MetadataWriteRequest write;
    write.path = request.path.c_str();
    write.metadata = metadata.get();
    return WriteMetadataToFile(*plugIns, write) == 0 ? 1 : 0;
}

} // namespace DataManager
