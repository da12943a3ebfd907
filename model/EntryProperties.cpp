// An entry's properties by metadata tag: the fixed tags that map onto the entry's own fields
// and texts, and the extra values of every other field, kept in the item record's map and
// filled lazily from the catalogue or the picture file.

#include "core/DBTypedValue.h"
#include "core/MetadataValue.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"

#include <cstdlib>

namespace {

constexpr int kKeywordsTag = 22;
constexpr int kCategoriesTag = 23;
constexpr int kFirstExtendedTag = 34;
constexpr int kFirstMediaTag = 142;
constexpr int kLastMediaTag = 165;

// Tags that are read and never set: setting them answers 1 and changes nothing.
bool IsReadOnlyTag(int tag)
{
    switch (tag) {
    case 4: case 5: case 6: case 7: case 9: case kCategoriesTag: case 30: case 31: case 32: case 33:
        return true;
    default:
        return false;
    }
}

// The image getters and setters of the fixed integer tags.
struct ImageTag {
    int tag;
    bool (CDirEntry::*get)(int*, int);
    void (CDirEntry::*set)(int, int);
};
constexpr ImageTag kImageTags[] = {
    {24, &CDirEntry::GetBitsPerPixel, &CDirEntry::SetBitsPerPixel},
    {25, &CDirEntry::GetAttributes, &CDirEntry::SetAttributes},
    {26, &CDirEntry::GetHeight, &CDirEntry::SetHeight},
    {27, &CDirEntry::GetPageCount, &CDirEntry::SetPageCount},
    {29, &CDirEntry::GetWidth, &CDirEntry::SetWidth},
};

const ImageTag* FindImageTag(int tag)
{
    for (const ImageTag& entry : kImageTags) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

// The texts of the fixed text tags computed from the picture.
struct TextTag {
    int tag;
    bool (CDirEntry::*get)(std::string*, int);
};
constexpr TextTag kTextTags[] = {
    {9, &CDirEntry::GetSizeText},          {30, &CDirEntry::GetRawSizeText},
    {31, &CDirEntry::GetDimensionsText},   {32, &CDirEntry::GetOrientationText},
    {33, &CDirEntry::GetWidthHeightText},
};

const TextTag* FindTextTag(int tag)
{
    for (const TextTag& entry : kTextTags) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}

std::string WithoutExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::int32_t IntegerOf(const MetadataValue& value)
{
    std::int32_t number = 0;
    value.GetInteger(&number);
    return number;
}

FILETIME DateOf(const MetadataValue& value)
{
    FILETIME date{};
    value.GetDateTime(&date);
    return date;
}

std::string TextOf(const MetadataValue& value)
{
    std::string text;
    value.GetText(&text);
    return text;
}

// The value that the map holds as the field's answer.
bool ToMetadataValue(const DBTypedValue& stored, const MetadataField* field, CDBFSAccess* catalogue,
                     MetadataValue* out)
{
    switch (field->dataType) {
    case DBTV_INT32:
        return out->SetInteger(stored.GetInt32(), field);
    case DBTV_BOOL:
        return out->SetInteger(stored.GetBool(), field);
    case DBTV_DOUBLE:
        return out->SetDouble(stored.GetDouble(), field);
    case DBTV_DATE:
        return out->SetDateTime(stored.GetFileTime().ToFileTime(), field);
    case DBTV_CHAR_TEXT:
    case DBTV_MEMO_TEXT:
        return out->SetText(stored.GetStringPtr(), field);
    case DBTV_INT64:
        // The stored item id alone shows no text: the field's own item gives its key and texts.
        return out->SetFromLookupItemID(stored.GetInt64(), field);
    case DBTV_ID_LIST: {
        LookupItemList items;
        const Int64IdList& ids = stored.GetIdList();
        for (std::int32_t i = 0; i < ids.Count(); ++i) {
            const std::int64_t id = ids.Data()[i];
            CDBLookupListItemRec item;
            if (!catalogue || !catalogue->GetLookupListItemInfo(id, &item))
                item.itemId = id;
            items.push_back(item);
        }
        return out->SetBuffer(items, field);
    }
    case DBTV_RATIONAL:
        return out->SetRational({stored.GetNumerator(), stored.GetDenominator()}, field);
    default:
        return false;
    }
}

// Puts the value into the stored one of the field's type; marks it modified and present.
void StoreValue(DBTypedValue& stored, const MetadataValue& value)
{
    switch (stored.GetTypeCode()) {
    case DBTV_INT32:
        stored.SetInt32(IntegerOf(value));
        break;
    case DBTV_BOOL:
        stored.SetBool(static_cast<BYTE>(IntegerOf(value)));
        break;
    case DBTV_DOUBLE: {
        double number = 0;
        value.GetDouble(&number);
        stored.SetDouble(number);
        break;
    }
    case DBTV_DATE:
        stored.SetQword(FileTimeToU64(DateOf(value)));
        break;
    case DBTV_CHAR_TEXT:
    case DBTV_MEMO_TEXT:
        stored.SetString(TextOf(value).c_str());
        break;
    case DBTV_INT64: {
        LookupItemList items;
        value.GetBuffer(&items);
        stored.SetQword(static_cast<ULONGLONG>(items.empty() ? 0 : items.front().itemId));
        break;
    }
    case DBTV_ID_LIST: {
        LookupItemList items;
        value.GetBuffer(&items);
        Int64IdList ids;
        for (const CDBLookupListItemRec& item : items)
            ids.Add(item.itemId);
        stored.CopyIdListFrom(ids);
        break;
    }
    case DBTV_RATIONAL: {
        Rational rational;
        value.GetRational(&rational);
        stored.SetQwordParts(static_cast<DWORD>(rational.numerator), static_cast<DWORD>(rational.denominator));
        break;
    }
    default:
        return;
    }
    stored.SetMarkModified();
    stored.SetStoredState(1);
}

bool IsReadableType(std::int32_t type)
{
    return type != DBTV_INT64_1 && type != DBTV_BINARY && type >= 0 && type <= DBTV_LAST_CODE;
}

} // namespace

// ---- Reading

bool CDirEntry::GetPropertyValue(int group, int tag, MetadataValue* out, int mode)
{
    const MetadataField* field = context_ ? context_->GetMetadataField(group, tag) : nullptr;
    switch (tag) {
    case 4:
        return out->SetText(GetTitle(), field);
    case 5:
        return out->SetText(WithoutExtension(GetName()), field);
    case 6:
        return out->SetText(GetFolderPath(), field);
    case 7:
        return out->SetText(GetTypeName(), field);
    case 8: {
        double size = 0;
        return GetSize(&size, mode) && out->SetDouble(size, field);
    }
    case 10:
    case 11:
    case 12: {
        FILETIME time{};
        bool (CDirEntry::*get)(FILETIME*, int) = tag == 10   ? &CDirEntry::GetModifiedTime
                                                 : tag == 11 ? &CDirEntry::GetCreatedTime
                                                             : &CDirEntry::GetAccessedTime;
        return (this->*get)(&time, mode) && out->SetDateTime(time, field);
    }
    case 13:
        return out->SetInteger(IsReadOnly() ? 1 : 0, field);
    case 14:
        return out->SetInteger(IsHidden() ? 1 : 0, field);
    case 15:
        return out->SetInteger(HasAudio(false) ? 1 : 0, field);
    case 17:
        return out->SetText(GetAuthor(mode), field);
    case 18:
        return out->SetDateTime(GetDatabaseDate(mode), field);
    case 19:
        return out->SetText(GetCaption(mode), field);
    case 20:
        return out->SetText(GetNotes(mode), field);
    case 21:
        return out->SetInteger(GetRating(mode), field);
    case kCategoriesTag: {
        std::string names;
        return GetCategoryNames(&names) && out->SetText(names, field);
    }
    case 28: {
        CDBLookupListItemRec item;
        return LoadExtendedInfo(mode, &item) && out->SetBuffer({item}, field);
    }
    case 61: {
        FILETIME date{};
        return GetExifDate(&date, mode) && out->SetDateTime(date, field);
    }
    default:
        break;
    }
    if (const ImageTag* image = FindImageTag(tag)) {
        int number = 0;
        return (this->*image->get)(&number, mode) && out->SetInteger(number, field);
    }
    if (const TextTag* text = FindTextTag(tag)) {
        std::string computed;
        return (this->*text->get)(&computed, mode) && out->SetText(computed, field);
    }
    return GetExtraPropertyValue(group, tag, field, out, mode);
}

bool CDirEntry::GetCategoryNames(std::string* out)
{
    CDBFSAccess* catalogue = Catalogue();
    if (!catalogue || IsExcluded())
        return false;
    const std::int64_t assetID = GetAssetID(kLoadCatalogueOnly);
    std::vector<std::int64_t> ids;
    if (assetID <= 0 || !catalogue->GetAssetCategories(&assetID, 1, &ids))
        return false;
    CCategoryTree* tree = context_->GetCategoryManager()->LoadCategoryTree(0);
    out->clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CTree::Node* node = tree->FindNodeByID(tree->GetRoot(), ids[i], true);
        if (!node)
            continue;
        if (i > 0)
            *out += ", ";
        *out += tree->GetNodeName(node);
    }
    return true;
}

bool CDirEntry::GetExtraPropertyValue(int group, int tag, const MetadataField* field, MetadataValue* out, int mode)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.GetPropertyValue(group, tag, out, mode); });
    if (tag >= kFirstExtendedTag) {
        bool answer = false;
        const bool media = tag >= kFirstMediaTag && tag <= kLastMediaTag;
        if (!(media ? GetMediaInfoFlag(&answer, mode) : GetExtendedInfoFlag(&answer, mode)) || !answer)
            return false;
    }
    if (!field || !IsReadableType(field->dataType))
        return false;
    CriticalSectionScope scope(lock_);
    const DBTypedValue* stored = FindExtraValue(group, tag, *field, mode);
    return stored && ToMetadataValue(*stored, field, Catalogue(), out);
}

DBTypedValue* CDirEntry::AddEmptyValue(const MetadataField& field)
{
    DBTypedValueSet* values = item_->GetOrCreateFieldValues();
    if (DBTypedValue* stored = values->Find(field.fieldId))
        return stored;
    DBTypedValue* stored = DBTypedValue::MakeOfType(field.dataType, field.fieldId);
    if (stored && !values->AddValue(stored)) {
        delete stored;
        return nullptr;
    }
    return stored;
}

// Under the main lock. An empty value that neither the catalogue nor the file filled is no
// answer, whatever mode asked.
const DBTypedValue* CDirEntry::FindExtraValue(int group, int tag, const MetadataField& field, int mode)
{
    DBTypedValueSet* values = item_->GetOrCreateFieldValues();
    DBTypedValue* stored = values->Find(field.fieldId);
    const bool excluded = IsExcluded();
    auto present = [&] { return stored && stored->GetStoredState() == 1; };
    switch (mode) {
    case kLoadCatalogueThenSource:
        if (!stored) {
            stored = AddEmptyValue(field);
            if (!excluded && LoadExtraValue(field.fieldId) && present())
                break;
        } else if (present()) {
            break;
        }
        if (tag >= kFirstExtendedTag && ExifScanKnown(excluded))
            break;
        if (ReadMetadataFromSource(group, tag))
            stored = values->Find(field.fieldId);
        break;
    case kLoadCatalogueOnly:
    case kLoadCatalogueAgain:
        if (excluded)
            return nullptr;
        if (stored && mode == kLoadCatalogueOnly)
            break;
        stored = AddEmptyValue(field);
        LoadExtraValue(field.fieldId);
        break;
    case kLoadCacheOnly:
        break;
    case kLoadSourceThenWrite:
    case kLoadSourceOnly:
        if (ReadMetadataFromSource(group, tag))
            stored = values->Find(field.fieldId);
        if (mode == kLoadSourceThenWrite && !excluded)
            WriteToCatalogue(false);
        break;
    default:
        return nullptr;
    }
    return present() ? stored : nullptr;
}

// Whether the file was scanned for its metadata already (the catalogue's mark, loaded when
// the entry does not hold it).
bool CDirEntry::ExifScanKnown(bool excluded)
{
    if (!(item_->loadedMask & ASSET_FIELD_HAS_EXIF_SCAN) && !excluded) {
        std::uint32_t mask = ASSET_FIELD_HAS_EXIF_SCAN;
        LoadDatabaseFields(nullptr, 0, &mask);
    }
    return item_->hasExifScan != 0;
}

// ---- Writing

int CDirEntry::SetPropertyValue(int group, int tag, const MetadataValue& value, int mode)
{
    if (IsReadOnlyTag(tag))
        return 1;
    switch (tag) {
    case 8: {
        double size = 0;
        value.GetDouble(&size);
        SetSize(size, mode);
        return 1;
    }
    case 10:
        SetModifiedTime(DateOf(value), mode);
        return 1;
    case 11:
        SetCreatedTime(DateOf(value), mode);
        return 1;
    case 12:
        SetAccessedTime(DateOf(value), mode);
        return 1;
    case 13:
        SetReadOnly(IntegerOf(value), mode);
        return 1;
    case 14:
        SetHidden(IntegerOf(value), mode);
        return 1;
    case 17:
        SetAuthor(TextOf(value), mode);
        return 1;
    case 18:
        SetDatabaseDate(DateOf(value), mode);
        return 1;
    case 19:
        SetCaption(TextOf(value), mode);
        return 1;
    case 20:
        SetNotes(TextOf(value), mode);
        return 1;
    case 21:
        SetRating(IntegerOf(value), mode);
        return 1;
    case 28:
        SetImageTypeByItem(value, mode);
        return 1;
    case 61:
        return SetExifDate(DateOf(value), mode) ? 1 : 0;
    default:
        break;
    }
    if (const ImageTag* image = FindImageTag(tag)) {
        (this->*image->set)(IntegerOf(value), mode);
        return 1;
    }
    return SetExtraPropertyValue(group, tag, value, mode);
}

// The value names the IMAGE_TYPE item by its id; the entry stores the picture format that
// the item stands for (its key is the format code).
void CDirEntry::SetImageTypeByItem(const MetadataValue& value, int mode)
{
    LookupItemList items;
    CDBLookupListItemRec item;
    if (!value.GetBuffer(&items) || items.empty() || !context_ ||
        !context_->FindImageTypeByID(items.front().itemId, &item))
        return;
    SetImageType(static_cast<DWORD>(std::strtoll(item.key.c_str(), nullptr, 10)), mode);
}

int CDirEntry::SetExtraPropertyValue(int group, int tag, const MetadataValue& value, int mode)
{
    if (IsShortcut())
        return ForTarget(0, [&](CDirEntry& target) { return target.SetPropertyValue(group, tag, value, mode); });
    const MetadataField* field = context_ ? context_->GetMetadataField(group, tag) : nullptr;
    if (!field)
        return 0;
    CriticalSectionScope scope(lock_);
    int result = 1;
    if (mode == kSetFileAndCatalogue && context_->IsFileStoredGroup(group)) {
        result = context_->WriteEntryMetadataValue(item_->path, group, tag, value);
        if (result == 0)
            return result;
    }
    DBTypedValue* stored = AddEmptyValue(*field);
    if (!stored)
        return 0;
    StoreValue(*stored, value);
    if (mode != kSetCacheOnly && !IsExcluded() && item_->assetId > 0)
        WriteToCatalogue(false);
    if (tag == kKeywordsTag && mode != kSetCacheOnly)
        RefreshDescriptiveFlag();
    return result;
}
