#include "catalogue/operations/FieldSetInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/LookupValueTables.h"

#include <memory>
#include <string>

namespace {

constexpr std::int32_t kTextField = 5;
constexpr std::int32_t kDateField = 4; // the member of a pair that takes its partner with it
// The longest text an index key holds, when the field is indexed and when its flag is unset.
constexpr std::int32_t kIndexedTextLimit = 120;
constexpr std::int32_t kUnsetTextLimit = 127;

bool TooLarge(const CDBFieldSetFieldRec& field)
{
    if (field.dataType != kTextField)
        return false;
    return (field.isIndexed == 1 && field.size > kIndexedTextLimit) ||
           (field.isIndexed == kDBByteNotSet && field.size > kUnsetTextLimit);
}

// Deletes each id through the table; the ids deleted are added to done. The first failure stops.
int DeleteEach(CDBTableBase& table, CDBIDVector& ids, CDBIDVector& done)
{
    std::int64_t id = 0;
    for (bool more = ids.First(&id); more; more = ids.Next(&id)) {
        int status = table.DeleteByID(id);
        if (status != DB_STATUS_SUCCESS)
            return status;
        done.Add(id);
    }
    return DB_STATUS_SUCCESS;
}

void UndeleteEach(CDBTableBase& table, CDBIDVector& ids)
{
    std::int64_t id = 0;
    for (bool more = ids.First(&id); more; more = ids.Next(&id))
        table.UndeleteByID(id);
}

} // namespace

CDBCatalog* CDBFieldSetInterface::Catalog() const
{
    return core_->GetCatalog();
}

bool CDBFieldSetInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

bool CDBFieldSetInterface::Exclusive() const
{
    return core_->GetConnectionMode() == DB_MODE_EXCLUSIVE;
}

// ---- field sets

int CDBFieldSetInterface::GetFieldSetDefnList(FieldSetDefnRecCollection* sets)
{
    if (!sets)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog()->FieldSetDefn().GetFieldSetDefnList(*sets);
}

int CDBFieldSetInterface::GetFieldSetDefnIDsOrderByClientID(std::map<std::int32_t, std::int64_t>* ids)
{
    if (!ids)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog()->FieldSetDefn().GetFieldSetDefnIDsOrderByClientID(*ids);
}

int CDBFieldSetInterface::AddFieldSetDefn(CDBFieldSetDefnRec* set)
{
    if (!set)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->FieldSetDefn().AddRecord(*set);
}

int CDBFieldSetInterface::EditFieldSetDefn(CDBFieldSetDefnRec* set)
{
    if (!set)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->FieldSetDefn().EditRecord(*set);
}

int CDBFieldSetInterface::DeleteFieldSetDefn(std::int64_t setId, int force)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = *Catalog();
    CDBIDVector fileTypeJoins, fieldJoins;
    int status = catalog.JoinFieldSetFileType().GetJoinIDsForFieldSet(setId, fileTypeJoins);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (fileTypeJoins.Count() > 0 && !force)
        return DB_STATUS_IN_USE;
    status = catalog.JoinFieldDefn().GetJoinIDsForFieldSet(setId, fieldJoins);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (fieldJoins.Count() > 0 && !force)
        return DB_STATUS_IN_USE;

    CDBIDVector deletedFileTypeJoins, deletedFieldJoins;
    status = DeleteEach(catalog.JoinFieldSetFileType(), fileTypeJoins, deletedFileTypeJoins);
    if (status == DB_STATUS_SUCCESS)
        status = DeleteEach(catalog.JoinFieldDefn(), fieldJoins, deletedFieldJoins);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.FieldSetDefn().DeleteByID(setId);
    if (status != DB_STATUS_SUCCESS) {
        UndeleteEach(catalog.JoinFieldSetFileType(), deletedFileTypeJoins);
        UndeleteEach(catalog.JoinFieldDefn(), deletedFieldJoins);
    }
    return status;
}

int CDBFieldSetInterface::GetFieldSetFieldList(std::int64_t setId, FieldSetFieldRecCollection* fields)
{
    if (!fields)
        return DB_STATUS_BAD_ARGUMENT;
    if (setId != 0)
        return Catalog()->JoinFieldDefn().GetFieldSetFieldList(setId, *fields);
    return Catalog()->FieldSetField().GetFieldSetFieldList(*fields);
}

int CDBFieldSetInterface::GetFieldSetFieldIDsOrderByClientID(ClientID2DBFSFMap* fields,
                                                             vClientID2LookupListID* lookupLists)
{
    if (!fields || !lookupLists)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog()->FieldSetField().GetFieldSetFieldIDsOrderByClientID(*fields, *lookupLists);
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field)
{
    return Catalog()->FieldSetField().GetFieldInfoByID(fieldId, field);
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec* field)
{
    return field ? GetFieldSetFieldInfo(fieldId, *field) : DB_STATUS_BAD_ARGUMENT;
}

int CDBFieldSetInterface::GetFieldSetFieldInfo(const char* displayName, CDBFieldSetFieldRec* field)
{
    if (!field || !displayName)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog()->FieldSetField().GetFieldInfoByName(displayName, *field);
}

// ---- field sets and file types

int CDBFieldSetInterface::AddFieldSetDefnToFileType(std::int64_t setId, std::int64_t fileTypeId, std::int64_t* joinId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    std::int64_t made = 0;
    int status = Catalog()->JoinFieldSetFileType().AddRecord(setId, fileTypeId, made);
    if (joinId)
        *joinId = made;
    return status;
}

int CDBFieldSetInterface::RemoveFieldSetDefnFromFileType(std::int64_t joinId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->JoinFieldSetFileType().DeleteByID(joinId);
}

int CDBFieldSetInterface::GetFieldSetDefnListForFileType(std::int64_t fileTypeId, CDBIDVector* setIds)
{
    if (!setIds)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog()->JoinFieldSetFileType().GetFieldSetIDsForFileType(fileTypeId, *setIds);
}

int CDBFieldSetInterface::RemoveAllFieldSetDefnForFileType(std::int64_t fileTypeId)
{
    CDBJoinFieldSetFileTypeTable& joins = Catalog()->JoinFieldSetFileType();
    CDBIDVector ids;
    int status = joins.GetJoinIDsForFileType(fileTypeId, ids);
    std::int64_t id = 0;
    for (bool more = status == DB_STATUS_SUCCESS && ids.First(&id); more; more = ids.Next(&id)) {
        status = joins.DeleteByID(id);
        if (status != DB_STATUS_SUCCESS)
            break;
    }
    return status;
}

int CDBFieldSetInterface::AddFieldToFieldDefn(std::int64_t fieldId, std::int64_t setId, std::int64_t* joinId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = *Catalog();
    int found = 0;
    int status = catalog.FieldSetField().FindByID(fieldId, found, 0);
    if (status == DB_STATUS_SUCCESS && !found)
        return DB_STATUS_NOT_FOUND;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.FieldSetDefn().FindByID(setId, found, 0);
    if (status == DB_STATUS_SUCCESS && !found)
        return DB_STATUS_NOT_FOUND;
    std::int64_t made = 0;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.JoinFieldDefn().AddRecord(fieldId, setId, made);
    if (joinId)
        *joinId = made;
    return status;
}

int CDBFieldSetInterface::RemoveFieldFromDefn(std::int64_t joinId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->JoinFieldDefn().DeleteByID(joinId);
}

int CDBFieldSetInterface::AddFieldSetDefnToFileTypeDirect(std::int64_t setId, std::int64_t fileTypeId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->JoinFieldSetFileType().AddRecordDirect(setId, fileTypeId);
}

int CDBFieldSetInterface::DeleteFSDefnFTJoinRecs()
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog()->JoinFieldSetFileType().DeleteAllRecords();
}

// ---- user fields

int CDBFieldSetInterface::AddField(CDBFieldSetFieldRec& field, FieldSetFieldRecCollection& added)
{
    int status = Catalog()->FieldSetField().AddRecord(field, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto* copy = new CDBFieldSetFieldRec(field);
    if (!added.Add(copy->fieldId, copy)) {
        delete copy;
        return DB_STATUS_DUPLICATE_KEY;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetInterface::AddPair(CDBFieldPairEntry& pair, FieldSetFieldRecCollection& added)
{
    if (!pair.field)
        return DB_STATUS_BAD_ARGUMENT;
    if (!pair.partner)
        return AddField(*pair.field, added);
    CDBFieldSetFieldTable& fields = Catalog()->FieldSetField();
    int status = fields.AddRecord(*pair.field, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    pair.partner->relatedFieldId = pair.field->fieldId;
    status = fields.AddRecord(*pair.partner, 1);
    if (status == DB_STATUS_SUCCESS) {
        status = fields.SetRelatedField(*pair.field, pair.partner->fieldId);
        if (status != DB_STATUS_SUCCESS)
            fields.DeleteByID(pair.partner->fieldId);
    }
    if (status != DB_STATUS_SUCCESS) {
        // Neither member stays.
        fields.DeleteByID(pair.field->fieldId);
        return status;
    }
    for (CDBFieldSetFieldRec* member : {pair.partner, pair.field}) {
        auto* copy = new CDBFieldSetFieldRec(*member);
        if (!added.Add(copy->fieldId, copy)) {
            delete copy;
            return DB_STATUS_DUPLICATE_KEY;
        }
    }
    return DB_STATUS_SUCCESS;
}

void CDBFieldSetInterface::DropFields(FieldSetFieldRecCollection& added)
{
    CDBFieldSetFieldTable& fields = Catalog()->FieldSetField();
    for (std::int32_t i = 0; i < added.GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *added.GetAt(i);
        fields.DeleteByID(field.fieldId);
        if (field.relatedFieldId != 0)
            fields.DeleteByID(field.relatedFieldId);
    }
}

int CDBFieldSetInterface::AddFieldSetFields(CDBFieldSetFieldRec* records, int count, CDBFieldPairEntry* pairs,
                                            int pairCount)
{
    if (!Exclusive())
        return DB_STATUS_NEEDS_EXCLUSIVE;
    if (!records && !pairs)
        return DB_STATUS_BAD_ARGUMENT;
    FieldSetFieldRecCollection added(true);
    int status = DB_STATUS_SUCCESS;
    for (int i = 0; records && i < count && status == DB_STATUS_SUCCESS; ++i)
        status = TooLarge(records[i]) ? DB_STATUS_FIELD_TOO_LARGE : AddField(records[i], added);
    for (int i = 0; pairs && i < pairCount && status == DB_STATUS_SUCCESS; ++i)
        status = AddPair(pairs[i], added);
    if (status == DB_STATUS_SUCCESS) {
        CDBAssetTable& asset = Catalog()->Asset();
        status = asset.AddFieldSetFields(&added);
        if (status == DB_STATUS_SUCCESS) {
            // The new tags are made from the rows that are there already.
            asset.CDBTableBase::Reindex(0, nullptr);
            return DB_STATUS_SUCCESS;
        }
    }
    DropFields(added);
    return status;
}

int CDBFieldSetInterface::DeleteField(std::int64_t fieldId, FieldSetFieldRecCollection& deleted, CDBIDVector& joins,
                                      CDBIDVector& values, CDBIDVector& fieldRows)
{
    CDBCatalog& catalog = *Catalog();
    auto field = std::make_unique<CDBFieldSetFieldRec>();
    int status = catalog.FieldSetField().GetFieldInfoByID(fieldId, *field);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const CDBFieldSetFieldRec& kept = *field;
    if (!deleted.Add(fieldId, field.get()))
        return DB_STATUS_DUPLICATE_KEY;
    field.release();

    CDBIDVector ids;
    status = catalog.JoinFieldDefn().GetJoinIDsForField(fieldId, ids);
    if (status == DB_STATUS_SUCCESS)
        status = DeleteEach(catalog.JoinFieldDefn(), ids, joins);
    ids.Clear();
    if (status == DB_STATUS_SUCCESS)
        status = catalog.LookupValueItem().GetIDsByField(fieldId, ids);
    if (status == DB_STATUS_SUCCESS)
        status = DeleteEach(catalog.LookupValueItem(), ids, values);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // A member of a pair that is not its date goes with its date partner.
    if (kept.dataType != kDateField && kept.relatedFieldId != 0)
        return DB_STATUS_SUCCESS;
    ids.Clear();
    ids.Add(fieldId);
    if (kept.dataType == kDateField && kept.relatedFieldId != 0)
        ids.Add(kept.relatedFieldId);
    return DeleteEach(catalog.FieldSetField(), ids, fieldRows);
}

int CDBFieldSetInterface::DeleteFieldSetFields(const std::int64_t* fieldIds, int count)
{
    if (!Exclusive())
        return DB_STATUS_NEEDS_EXCLUSIVE;
    if (!fieldIds && count > 0)
        return DB_STATUS_BAD_ARGUMENT;
    FieldSetFieldRecCollection deleted(true);
    CDBIDVector joins, values, fieldRows;
    int status = DB_STATUS_SUCCESS;
    for (int i = 0; i < count && status == DB_STATUS_SUCCESS; ++i)
        status = DeleteField(fieldIds[i], deleted, joins, values, fieldRows);
    if (status == DB_STATUS_SUCCESS)
        return Catalog()->Asset().DeleteFieldSetFields(&deleted);
    CDBCatalog& catalog = *Catalog();
    UndeleteEach(catalog.JoinFieldDefn(), joins);
    UndeleteEach(catalog.LookupValueItem(), values);
    UndeleteEach(catalog.FieldSetField(), fieldRows);
    return status;
}
