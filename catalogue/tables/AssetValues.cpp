// Typed metadata values of assets: routed by their field rows to Asset columns, side-table rows
// and keyword rows; and user fields, which become new Asset columns.

#include "catalogue/tables/AssetTable.h"

#include <set>

namespace {

void MarkValueStored(DBTypedValue& value)
{
    value.ClearModified();
    value.SetStoredState(1);
}

// The value's item ids without the zeros, which name no item.
Int64IdList ItemsOf(const DBTypedValue& value)
{
    Int64IdList items;
    const Int64IdList& all = value.GetIdList();
    for (std::int32_t i = 0; i < all.Count(); ++i)
        if (all.Data()[i] != 0)
            items.Add(all.Data()[i]);
    return items;
}

const DBTypedValue* ListValue(DBTypedValueSet* values, std::int64_t fieldId)
{
    const DBTypedValue* value = values ? values->Find(fieldId) : nullptr;
    return value && value->GetTypeCode() == DBTV_ID_LIST ? value : nullptr;
}

} // namespace

int CDBAssetTable::WriteTypedValues(DBTypedValueSet* values, Int64IdList& listFields, std::int64_t assetId)
{
    if (!values || values->GetCount() == 0)
        return DB_STATUS_SUCCESS;
    IFieldSetInterface* fieldSets = catalogue_ ? catalogue_->GetFieldSetInterface() : nullptr;
    if (!fieldSets)
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    std::set<CDBAssetSideTable*> written;
    for (std::int32_t i = 0; i < values->GetCount() && status == DB_STATUS_SUCCESS; ++i) {
        DBTypedValue& value = *values->GetAt(i);
        CDBFieldSetFieldRec field;
        status = fieldSets->GetFieldSetFieldInfo(value.GetFieldId(), field);
        if (status != DB_STATUS_SUCCESS || !value.IsModified())
            continue;
        if (field.fieldTableId == 0) {
            status = StoreFieldValue(*this, field, value, listFields);
            continue;
        }
        // A field whose side table the catalogue does not have cannot be stored anywhere.
        CDBAssetSideTable* side = GetSideTable(field.fieldTableId);
        if (!side) {
            status = DB_STATUS_TABLE_MISSING;
            continue;
        }
        written.insert(side);
        status = side->WriteValue(assetId, value, listFields, field);
    }
    for (CDBAssetSideTable* side : written) {
        int ended = side->EndWrite();
        if (status == DB_STATUS_SUCCESS)
            status = ended;
    }
    return status;
}

int CDBAssetTable::ReadTypedValues(DBTypedValueSet* values, const Int64IdList& fieldIds, std::int64_t assetId)
{
    if (!values)
        return DB_STATUS_BAD_ARGUMENT;
    IFieldSetInterface* fieldSets = catalogue_ ? catalogue_->GetFieldSetInterface() : nullptr;
    if (!fieldSets)
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; i < fieldIds.Count(); ++i) {
        const std::int64_t fieldId = fieldIds.Data()[i];
        DBTypedValue* value = values->Find(fieldId);
        if (!value)
            continue;
        CDBFieldSetFieldRec field;
        status = fieldSets->GetFieldSetFieldInfo(fieldId, field);
        if (status != DB_STATUS_SUCCESS)
            return status;
        status = ReadFieldValue(*value, field, assetId);
        // A list that cannot be read does not keep the other values from being read.
        if (status != DB_STATUS_SUCCESS && field.dataType != DBTV_ID_LIST)
            return status;
    }
    return status;
}

int CDBAssetTable::ReadFieldValue(DBTypedValue& value, const CDBFieldSetFieldRec& field, std::int64_t assetId)
{
    if (field.dataType == DBTV_ID_LIST) {
        ILookupValueItemTable* rows = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
        Int64IdList items;
        int status = rows ? rows->GetItemsOfAssetField(assetId, field.fieldId, items) : DB_STATUS_TABLE_MISSING;
        if (status == DB_STATUS_SUCCESS) {
            value.CopyIdListFrom(items);
            MarkValueStored(value);
        }
        return status;
    }
    if (field.fieldTableId == 0)
        return LoadFieldValue(*this, field, value);
    CDBAssetSideTable* side = GetSideTable(field.fieldTableId);
    return side ? side->ReadValue(assetId, value, field) : DB_STATUS_TABLE_MISSING;
}

int CDBAssetTable::AddKeywordValues(std::int64_t assetId, const Int64IdList& fieldIds, DBTypedValueSet* values)
{
    ILookupValueItemTable* rows = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
    for (std::int32_t i = 0; i < fieldIds.Count(); ++i) {
        const std::int64_t fieldId = fieldIds.Data()[i];
        const DBTypedValue* value = ListValue(values, fieldId);
        if (!value)
            continue;
        if (!rows)
            return DB_STATUS_TABLE_MISSING;
        Int64IdList items = ItemsOf(*value);
        for (std::int32_t j = 0; j < items.Count(); ++j) {
            int status = rows->AddRecord(assetId, fieldId, items.Data()[j]);
            if (status != DB_STATUS_SUCCESS) {
                rows->DeleteAllOfAsset(assetId);
                return status;
            }
        }
        MarkValueStored(*values->Find(fieldId));
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::UpdateKeywordValues(std::int64_t assetId, const Int64IdList& fieldIds, DBTypedValueSet* values)
{
    ILookupValueItemTable* rows = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
    for (std::int32_t i = 0; i < fieldIds.Count(); ++i) {
        const std::int64_t fieldId = fieldIds.Data()[i];
        const DBTypedValue* value = ListValue(values, fieldId);
        if (!value || !value->IsModified())
            continue;
        if (!rows)
            return DB_STATUS_TABLE_MISSING;
        Int64IdList items = ItemsOf(*value);
        int status = items.Count() > 0 ? rows->SetItemsOfAssetField(assetId, fieldId, items)
                                       : rows->DeleteOfAssetField(assetId, fieldId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        MarkValueStored(*values->Find(fieldId));
    }
    return DB_STATUS_SUCCESS;
}

// ---- user fields

namespace {

std::vector<FIELD4INFO> EngineColumns(const DBFieldList& columns)
{
    std::vector<FIELD4INFO> info;
    for (const DBFieldInfo& c : columns)
        info.push_back({c.name.c_str(), c.type, c.width, c.decimals, c.attribute});
    info.push_back({nullptr, 0, 0, 0, 0});
    return info;
}

// The file column names of the user fields; none for id lists.
std::vector<std::string> FieldColumnNames(const CDBFieldSetFieldRec& field)
{
    DBFieldList columns;
    DeclareFieldColumns(field, DBFieldOrigin::User, columns);
    std::vector<std::string> names;
    for (const DBFieldInfo& c : columns)
        names.push_back(c.name);
    return names;
}

} // namespace

int CDBAssetTable::AddFieldSetFields(FieldSetFieldRecCollection* fields)
{
    if (!fields)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // Every column name is checked against the table's and the other new ones: a long name cut to
    // the engine's ten characters, or a rational's part columns, must not land on another column.
    std::set<std::string> taken;
    for (FIELD4* c : GetColumns().InOrder())
        taken.insert(f4name(c));
    for (FIELD4* c : GetMemoColumns().InOrder())
        taken.insert(f4name(c));
    DBFieldList columns;
    DBTagList tags;
    for (std::int32_t i = 0; i < fields->GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *fields->GetAt(i);
        DBFieldList declared;
        DeclareFieldColumns(field, DBFieldOrigin::User, declared);
        for (const DBFieldInfo& c : declared)
            if (!taken.insert(c.name).second)
                return DB_STATUS_ALREADY_EXISTS;
        if (field.isIndexed == 1 && !declared.empty()) {
            const std::string& name = declared.front().name;
            if (FindTag(name.c_str()))
                return DB_STATUS_ALREADY_EXISTS;
            tags.push_back({name, name, "", 0, 0});
        }
        columns.insert(columns.end(), declared.begin(), declared.end());
    }
    if (columns.empty())
        return DB_STATUS_SUCCESS;
    DATA4* data = GetDataHandle();
    std::vector<FIELD4INFO> columnInfo = EngineColumns(columns);
    int status = ToStatus(d4fieldsAdd(data, static_cast<int>(columns.size()), columnInfo.data()));
    if (status == DB_STATUS_SUCCESS && !tags.empty()) {
        INDEX4* index = d4index(data, nullptr);
        std::vector<TAG4INFO> tagInfo = EngineTags(tags);
        status = index ? ToStatus(i4tagAdd(index, tagInfo.data())) : DB_STATUS_TABLE_MISSING;
        if (status != DB_STATUS_SUCCESS) {
            // The fields are refused whole: the columns go again.
            std::vector<const char*> names;
            for (const DBFieldInfo& c : columns)
                names.push_back(c.name.c_str());
            d4fieldsRemove(data, static_cast<int>(names.size()), names.data());
        }
    }
    int rebuilt = RebuildColumnSets();
    return status != DB_STATUS_SUCCESS ? status : rebuilt;
}

int CDBAssetTable::DeleteFieldSetFields(FieldSetFieldRecCollection* fields)
{
    if (!fields)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < fields->GetCount(); ++i) {
        for (const std::string& name : FieldColumnNames(*fields->GetAt(i)))
            if (FindColumn(name.c_str()) || FindMemoColumn(name.c_str()))
                names.push_back(name);
    }
    if (names.empty())
        return DB_STATUS_SUCCESS;
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    int status = ToStatus(d4fieldsRemove(GetDataHandle(), static_cast<int>(pointers.size()), pointers.data()));
    int rebuilt = RebuildColumnSets();
    return status != DB_STATUS_SUCCESS ? status : rebuilt;
}
