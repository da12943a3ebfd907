#pragma once
// The joins of the field-set model: CDBJoinFieldDefnTable ("JoinFieldDefn") says which fields
// belong to which field set, CDBJoinFieldSetFileTypeTable ("JoinFieldSetFileType") which field
// sets apply to which file type. A pair has at most one live row when added through AddRecord.
//
// The field joins are kept in memory like the fields themselves (see FieldSetTables.h): read
// again when the table's change count moved, dropped by every write of the object.
//
// The tables they refer to are the connection's (DBTableKind::FieldSetDefn, FieldSetField and
// FileType); a merge maps the other catalogue's ids through those tables' id remaps, so those
// tables are merged first.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"
#include "core/Collection.h"

#include <cstdint>
#include <string>

using JoinFieldDefnRecCollection = CollectionClass<CDBJoinFieldDefnRec>;

class CDBJoinFieldDefnTable : public CDBTableBase, public IJoinFieldDefnTable {
public:
    explicit CDBJoinFieldDefnTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // FSF_ID_TAG and FSD_ID_TAG; the id column is ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    // Deletes the live join with the id (DB_STATUS_NOT_FOUND when none).
    int DeleteByID(std::int64_t id) override;
    int UndeleteByID(std::int64_t id) override;

    // Merge: the other catalogue's join, its field and set mapped through the merged FieldSetField
    // and FieldSetDefn tables, matches a live join of the mapped pair; a join whose field or set
    // has no counterpart here is left out.
    int ShouldImport(CDBTableBase* source, int& yes) override;
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // DB_STATUS_ALREADY_EXISTS for a live pair, DB_STATUS_REFERENCE_MISSING when the set or the
    // field has no live row.
    int AddRecord(std::int64_t fieldId, std::int64_t fieldSetId, std::int64_t& joinId) override;
    // found 1 and the join's id for a live pair, else found 0.
    int FindRecord(std::int64_t fieldId, std::int64_t fieldSetId, int& found, std::int64_t& joinId);
    // The live fields of the set, each a copy from the FieldSetField table. The status is that of
    // the last field looked up: DB_STATUS_NOT_FOUND when that join's field is gone (the others are
    // listed), success for a set without joins; DB_STATUS_DUPLICATE_KEY (and stop) for a field the
    // collection holds already.
    int GetFieldSetFieldList(std::int64_t fieldSetId, FieldSetFieldRecCollection& fields);
    // The ids of the live joins of a set, or of a field, appended in id order.
    int GetJoinIDsForFieldSet(std::int64_t fieldSetId, CDBIDVector& ids);
    int GetJoinIDsForField(std::int64_t fieldId, CDBIDVector& ids);

private:
    int LoadCache();
    int RefreshCache()
    {
        return RefreshKeptRecords(cacheCount_, [this] { return LoadCache(); });
    }
    int GetJoinIDs(std::int64_t CDBJoinFieldDefnRec::*column, std::int64_t id, CDBIDVector& ids);

    JoinFieldDefnRecCollection cache_{true};
    long long cacheCount_ = -1;
};

class CDBJoinFieldSetFileTypeTable : public CDBTableBase {
public:
    explicit CDBJoinFieldSetFileTypeTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // FSD_ID_TAG and FTYPID_TAG; the id column is ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // Merge: as the field joins, the set mapped through FieldSetDefn and the file type through
    // FileType.
    int ShouldImport(CDBTableBase* source, int& yes) override;
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // DB_STATUS_ALREADY_EXISTS for a live pair, DB_STATUS_PARENT_MISSING when the set or the file
    // type has no live row.
    int AddRecord(std::int64_t fieldSetId, std::int64_t fileTypeId, std::int64_t& joinId);
    // Appends the pair without any check.
    int AddRecordDirect(std::int64_t fieldSetId, std::int64_t fileTypeId);
    int FindRecord(std::int64_t fieldSetId, std::int64_t fileTypeId, int& found, std::int64_t& joinId);
    // Ids of the live joins of a set or of a file type; the sets of the live joins of a file type.
    int GetJoinIDsForFieldSet(std::int64_t fieldSetId, CDBIDVector& ids);
    int GetJoinIDsForFileType(std::int64_t fileTypeId, CDBIDVector& ids);
    int GetFieldSetIDsForFileType(std::int64_t fileTypeId, CDBIDVector& fieldSetIds);

private:
    int AppendPair(std::int64_t fieldSetId, std::int64_t fileTypeId, std::int64_t& joinId);
};
