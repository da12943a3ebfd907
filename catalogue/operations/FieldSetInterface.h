#pragma once
// CDBFieldSetInterface: the business operations on field sets (named groups of fields that apply
// to file types) and on user fields, whose values live in columns of the Asset table that the
// structural operations add and remove. It holds only the connection core and works on the
// connection's open tables: FieldSetDefn, FieldSetField, JoinFieldDefn, JoinFieldSetFileType,
// LookupValueItem and Asset.
//
// Writing operations answer DB_STATUS_READ_ONLY on a read-only connection (but
// RemoveAllFieldSetDefnForFileType, which does not look); the structural ones
// (AddFieldSetFields, DeleteFieldSetFields) need an exclusive connection
// (DB_STATUS_NEEDS_EXCLUSIVE), since no other connection may have the Asset table open while its
// columns change, and undo their own record changes when they fail. Null outputs answer
// DB_STATUS_BAD_ARGUMENT before any table is touched.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>

class CDBCatalog;
class CDBConnectionCore;

// One entry of AddFieldSetFields' pairs: a field and, when not null, the partner that refers to
// it (and it to the partner) through REL_ID.
struct CDBFieldPairEntry {
    CDBFieldSetFieldRec* field = nullptr;
    CDBFieldSetFieldRec* partner = nullptr;
};

class CDBFieldSetInterface : public IFieldSetInterface {
public:
    explicit CDBFieldSetInterface(CDBConnectionCore* core) : core_(core) {}

    int GetFieldSetDefnList(FieldSetDefnRecCollection* sets);
    int GetFieldSetDefnIDsOrderByClientID(std::map<std::int32_t, std::int64_t>* ids);
    // The record gets its id and time stamp.
    int AddFieldSetDefn(CDBFieldSetDefnRec* set);
    int EditFieldSetDefn(CDBFieldSetDefnRec* set);
    // DB_STATUS_IN_USE, changing nothing, for a set attached to a file type or holding fields,
    // unless force: then those attachments and memberships go with it (the fields stay). A
    // failure takes back every deletion it made.
    int DeleteFieldSetDefn(std::int64_t setId, int force);
    // The set's fields, or every field of the catalogue for set 0.
    int GetFieldSetFieldList(std::int64_t setId, FieldSetFieldRecCollection* fields);
    int GetFieldSetFieldIDsOrderByClientID(ClientID2DBFSFMap* fields, vClientID2LookupListID* lookupLists);
    int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field) override;
    int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec* field);
    int GetFieldSetFieldInfo(const char* displayName, CDBFieldSetFieldRec* field);
    int AddFieldSetDefnToFileType(std::int64_t setId, std::int64_t fileTypeId, std::int64_t* joinId);
    int RemoveFieldSetDefnFromFileType(std::int64_t joinId);
    int GetFieldSetDefnListForFileType(std::int64_t fileTypeId, CDBIDVector* setIds);
    int RemoveAllFieldSetDefnForFileType(std::int64_t fileTypeId);
    // DB_STATUS_NOT_FOUND for an unknown field or set, DB_STATUS_ALREADY_EXISTS when the field is
    // in the set.
    int AddFieldToFieldDefn(std::int64_t fieldId, std::int64_t setId, std::int64_t* joinId);
    int RemoveFieldFromDefn(std::int64_t joinId);
    int AddFieldSetDefnToFileTypeDirect(std::int64_t setId, std::int64_t fileTypeId);
    int DeleteFSDefnFTJoinRecs();

    // Adds the fields and the pairs (their column named from their new ids) and their columns
    // (with a tag for each indexed field) to the Asset table; the records get their ids, column
    // names and time stamps. DB_STATUS_FIELD_TOO_LARGE for a text field longer than its index can
    // hold (120 bytes when indexed, 127 when the flag is unset). On any failure no field is left.
    int AddFieldSetFields(CDBFieldSetFieldRec* fields, int count, CDBFieldPairEntry* pairs, int pairCount);
    // Deletes the fields with their set memberships and values, and their Asset columns; a pair's
    // member of data type 4 takes its partner with it. On a failure every row it deleted comes
    // back.
    int DeleteFieldSetFields(const std::int64_t* fieldIds, int count);

private:
    CDBCatalog* Catalog() const;
    bool ReadOnly() const;
    bool Exclusive() const;
    int AddField(CDBFieldSetFieldRec& field, FieldSetFieldRecCollection& added);
    int AddPair(CDBFieldPairEntry& pair, FieldSetFieldRecCollection& added);
    void DropFields(FieldSetFieldRecCollection& added);
    int DeleteField(std::int64_t fieldId, FieldSetFieldRecCollection& deleted, CDBIDVector& joins, CDBIDVector& values,
                    CDBIDVector& fieldRows);

    CDBConnectionCore* core_;
};
