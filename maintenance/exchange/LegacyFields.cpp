#include "maintenance/exchange/LegacyFields.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/FieldSetTables.h"
#include "core/DBRecords.h"
#include "core/DBStatus.h"
#include "core/DBTypedValue.h"

#include <memory>

namespace {

constexpr int kTags[kLegacyFieldCount] = {8, 10, 29, 26, 24, 27, 25, 18, 19, 20, 17, 22, 28, 61};
constexpr std::int32_t kKeywordsClientId = 22;
constexpr std::int64_t kAssetFieldTable = 0;
// The lists a catalogue made by this program gets first.
constexpr std::int64_t kImageTypeListId = 1;
constexpr std::int64_t kKeywordListId = 3;

// The field kinds that can hold each old value.
bool Holds(LegacyField field, std::int32_t dataType)
{
    switch (field) {
    case kLegacySize:
        return dataType == DBTV_DOUBLE;
    case kLegacyModified:
    case kLegacyDatabaseDate:
    case kLegacyExifDate:
        return dataType == DBTV_DATE;
    case kLegacyCaption:
    case kLegacyNotes:
    case kLegacyAuthor:
        return dataType == DBTV_CHAR_TEXT || dataType == DBTV_MEMO_TEXT;
    case kLegacyImageType:
        return dataType == DBTV_INT64;
    case kLegacyKeywords:
        return dataType == DBTV_ID_LIST;
    default:
        return dataType == DBTV_INT32;
    }
}

bool IsOwnField(const CDBFieldSetFieldRec& field, int tag)
{
    return field.clientId == tag && field.fieldTableId == kAssetFieldTable;
}

// Takes the value out of its column into value; false when the column holds nothing to move.
bool TakeValue(LegacyField field, CDBAssetRec& record, DBTypedValue& value)
{
    auto takeText = [&](std::string& text) {
        if (text.empty())
            return false;
        value.SetString(text.c_str());
        text.clear();
        return true;
    };
    auto takeInt = [&](std::int32_t& number) {
        if (number == 0)
            return false;
        value.SetInt32(number);
        number = 0;
        return true;
    };
    auto takeTime = [&](DBFileTime& time) {
        if (time.value == 0)
            return false;
        value.SetQword(time.value);
        time.SetZero();
        return true;
    };
    switch (field) {
    case kLegacySize:
        if (record.size == 0)
            return false;
        value.SetDouble(record.size);
        record.size = 0;
        return true;
    case kLegacyModified:
        return takeTime(record.modified);
    case kLegacyWidth:
        return takeInt(record.width);
    case kLegacyHeight:
        return takeInt(record.height);
    case kLegacyBitsPerPixel:
        return takeInt(record.bitsPerPixel);
    case kLegacyPages:
        return takeInt(record.pages);
    case kLegacyAttributes:
        return takeInt(record.attributes);
    case kLegacyDatabaseDate:
        return takeTime(record.databaseDate);
    case kLegacyCaption:
        return takeText(record.caption);
    case kLegacyNotes:
        return takeText(record.notes);
    case kLegacyAuthor:
        return takeText(record.author);
    case kLegacyImageType:
        if (record.imageType == 0)
            return false;
        value.SetQword(static_cast<ULONGLONG>(record.imageType));
        record.imageType = 0;
        return true;
    case kLegacyExifDate:
        return takeTime(record.exifDate);
    default:
        return false;
    }
}

} // namespace

int LegacyFieldTag(LegacyField field)
{
    return field >= 0 && field < kLegacyFieldCount ? kTags[field] : 0;
}

LegacyConversionIds ConversionIdsOf(CDBConnectionCore& connection)
{
    LegacyConversionIds ids;
    ids.keywordList = kKeywordListId;
    ids.imageTypeList = kImageTypeListId;
    CDBCatalog* catalog = connection.GetCatalog();
    if (!catalog)
        return ids;
    FieldSetFieldRecCollection fields;
    if (catalog->FieldSetField().ListAllFields(fields) != DB_STATUS_SUCCESS)
        return ids;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec* field = fields.GetAt(i);
        if (IsOwnField(*field, kKeywordsClientId) && field->dataType == DBTV_ID_LIST) {
            ids.keywordsField = field->fieldId;
            break;
        }
    }
    return ids;
}

LegacyConversionIds ConversionIdsOf(CDBConnectionCore& connection, const CDBCatalogInfoRec* record)
{
    LegacyConversionIds ids = ConversionIdsOf(connection);
    if (!record)
        return ids;
    // The record's slot n is its item n - 1; the fields are items 1 to 14.
    auto item = [&](int n) { return record->Get(n + 1); };
    for (int field = 0; field < kLegacyFieldCount; ++field)
        ids.fields[field] = item(field + 1);
    if (item(12) != 0)
        ids.keywordsField = item(12);
    if (item(15) != 0)
        ids.keywordList = item(15);
    if (item(16) != 0)
        ids.imageTypeList = item(16);
    ids.topCategory = item(17);
    ids.fieldSets[0] = item(18);
    ids.fieldSets[1] = item(19);
    return ids;
}

void LegacyFieldRouter::Load(CDBConnectionCore& connection, LegacyConversionIds& ids)
{
    routes_.clear();
    CDBCatalog* catalog = connection.GetCatalog();
    FieldSetFieldRecCollection fields;
    if (!catalog || catalog->FieldSetField().ListAllFields(fields) != DB_STATUS_SUCCESS)
        return;
    std::map<std::int64_t, const CDBFieldSetFieldRec*> byId;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i)
        byId[fields.GetAt(i)->fieldId] = fields.GetAt(i);
    auto named = [&](std::int64_t id) -> const CDBFieldSetFieldRec* {
        auto found = byId.find(id);
        return found == byId.end() ? nullptr : found->second;
    };
    const CDBFieldSetFieldRec* keywords = named(ids.keywordsField);
    if (ids.keywordsField != 0 && (!keywords || !Holds(kLegacyKeywords, keywords->dataType)))
        ids.keywordsField = ConversionIdsOf(connection).keywordsField;
    for (int n = 0; n < kLegacyFieldCount; ++n) {
        const auto field = static_cast<LegacyField>(n);
        const CDBFieldSetFieldRec* target = named(ids.fields[n]);
        if (field == kLegacyKeywords || !target || IsOwnField(*target, kTags[n]) || !Holds(field, target->dataType))
            continue;
        routes_[n] = Route{target->fieldId, target->dataType};
    }
}

int LegacyFieldRouter::Apply(CDBAssetRec& record) const
{
    for (const auto& [field, route] : routes_) {
        std::unique_ptr<DBTypedValue> value(DBTypedValue::MakeOfType(route.dataType, route.fieldId));
        if (!value)
            return DB_STATUS_BAD_ARGUMENT;
        DBTypedValueSet* values = record.GetOrCreateFieldValues();
        // Two values named into one field: the later one stays in its column.
        if (values->Find(route.fieldId))
            continue;
        if (!TakeValue(static_cast<LegacyField>(field), record, *value))
            continue;
        values->AddValue(value.release());
    }
    return DB_STATUS_SUCCESS;
}
