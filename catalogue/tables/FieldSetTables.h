#pragma once
// The field sets: CDBFieldSetDefnTable holds one row per field set ("FieldSetDefn"), a named group
// of fields that the client knows by its client id; CDBFieldSetFieldTable one row per field
// ("FieldSetField"): the column holding its value, its display name (unique among live fields),
// data type, size, lookup list, related field and the per-asset table that holds the column.
//
// Each class keeps its table's live records in memory with the engine's change count of the table
// file at the time they were read; the count grows with every write of this process and with
// writes of other processes, so a read that finds it moved reads the table again. Every write of
// the object drops the kept records at once.
//
// Names that go into a query are quoted (QuoteForExpression) and padded to the column width
// (PADR), so that a quote cannot change the query and a name is compared whole, never by its
// beginning.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The column name that a field gets from its id: "COL" and the id in five digits up to 99999, as
// catalogues have always named them; from 100000 "C_" and the id in six base-36 digits, so that
// the name and its rational parts ("-N", "-D") still fit the engine's ten characters and no two
// ids share a name. False, and an empty name, for an id that neither form can hold.
bool FieldColumnNameForId(std::int64_t id, std::string& name);

using FieldSetDefnRecCollection = CollectionClass<CDBFieldSetDefnRec>;
using FieldSetTableRecCollection = CollectionClass<CDBFieldSetTableRec>;

// The per-asset field tables of the catalogue ("FieldSetTable"): one row per table, its NAME also
// the table's file name. A name is registered once among live rows, whatever its case and the
// blanks around it.
class CDBFieldSetTableTable : public CDBTableBase, public IFieldSetTableTable {
public:
    explicit CDBFieldSetTableTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // NAME_TAG (unique among live rows); the id column is FS_TABL_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    // The tables are not merged: the callback is only told of the table.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // Registers the name (blanks around it removed): its id and time stamp come back in the record;
    // DB_STATUS_ALREADY_EXISTS with the id of the live row that has the name already in any case.
    int AddRecord(CDBFieldSetTableRec& record);
    // The live table of exactly that name; DB_STATUS_NOT_FOUND when none.
    int FindTableByName(const std::string& name, std::int64_t& id);
    // Every live table in id order, read under the table's lock; an id the collection holds already
    // is passed over.
    int GetTableList(FieldSetTableRecCollection& tables);

    int AddRecord(const char* name, std::int64_t& id) override;
    int FindByName(const char* name, std::int64_t& id) override { return FindTableByName(name ? name : "", id); }
    int ListAll(std::vector<CDBFieldSetTableRec>& rows) override;
};

class CDBFieldSetDefnTable : public CDBTableBase, public IFieldSetDefnTable {
public:
    explicit CDBFieldSetDefnTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // FSC_ID_TAG on CLIENT_ID (live rows); the id column is FSD_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    // Deletes the live set with the id (DB_STATUS_NOT_FOUND when none).
    int DeleteByID(std::int64_t id) override;

    // Merge: a live set of the same name (exact, whole) takes the other set's id; any other set
    // is appended.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // The current row.
    int ReadRecord(CDBFieldSetDefnRec& record);
    // A copy of every live set in id order; DB_STATUS_DUPLICATE_KEY (and stop) for an id the
    // collection holds already.
    int GetFieldSetDefnList(FieldSetDefnRecCollection& sets);
    // client id -> FSD_ID; of two live sets with one client id the later in CLIENT_ID order wins.
    int GetFieldSetDefnIDsOrderByClientID(std::map<std::int32_t, std::int64_t>& ids);
    // Appends the set (the name cut to 255 bytes); its id and time stamp come back in the record.
    int AddRecord(CDBFieldSetDefnRec& record) override;
    // Renames the set; DB_STATUS_NOT_FOUND without a live row of the id, DB_STATUS_ROW_CHANGED
    // when the row changed since the record was read.
    int EditRecord(CDBFieldSetDefnRec& record);

private:
    int LoadCache();
    // Reads the table again when it changed since the kept records were read.
    int RefreshCache();
    void InvalidateCache() { cacheCount_ = -1; }

    FieldSetDefnRecCollection cache_{true};
    long long cacheCount_ = -1; // the change count the kept records were read at; -1: none kept
};

class CDBFieldSetFieldTable : public CDBTableBase, public IFieldSetFieldTable {
public:
    explicit CDBFieldSetFieldTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // D_NAME_TAG (unique among live rows), LL_ID_TAG, REL_ID_TAG and FSC_ID_TAG; the id column is
    // FLD_SET_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    // Deletes the live field with the id (DB_STATUS_NOT_FOUND when none).
    int DeleteByID(std::int64_t id) override;
    // Fields are merged by display name and type, not record by record: the callback is told of
    // the table; each live field of source (a CDBFieldSetFieldTable) whose name a live field here
    // has with the same type maps onto it in the id remap; a field this catalogue lacks is added
    // (its column in the connection's Asset table) and mapped onto the new field, so that the
    // merged joins of fields and sets, and the merged assets' values, keep their fields. A field
    // whose name is here with another type is left as it is and not mapped: it goes into the
    // merge report, as does a field that cannot be added.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    // The fields of the last merge whose values stay in the other catalogue, with why.
    struct MergeNote {
        int status; // DB_STATUS_ALREADY_EXISTS for a name here of another type, else why the add failed
        std::string text;
    };
    const std::vector<MergeNote>& MergeReport() const { return mergeReport_; }
    // Copies the source's current record with its id.
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // The current row.
    int ReadRecord(CDBFieldSetFieldRec& record);
    // Appends the field; its id and time stamp come back in the record, and with nameColumn its
    // column name is made from the id (FieldColumnNameForId). DB_STATUS_DUPLICATE_KEY, adding
    // nothing, when a live field has the display name; DB_STATUS_BAD_ARGUMENT, the new row deleted
    // again, when the id gives no column name.
    int AddRecord(CDBFieldSetFieldRec& record, int nameColumn) override;
    // Sets REL_ID of the record's field, and the record's related id; DB_STATUS_NOT_FOUND without
    // a live row of the id.
    int SetRelatedField(CDBFieldSetFieldRec& record, std::int64_t relatedId);
    // A copy of one live field by id or by display name (whole, with case); DB_STATUS_NOT_FOUND
    // when none.
    int GetFieldInfoByID(std::int64_t fieldId, CDBFieldSetFieldRec& record);
    int GetFieldInfoByName(const std::string& displayName, CDBFieldSetFieldRec& record);
    // A copy of every live field in id order; DB_STATUS_DUPLICATE_KEY (and stop) for an id the
    // collection holds already.
    int GetFieldSetFieldList(FieldSetFieldRecCollection& fields);
    int ListAllFields(FieldSetFieldRecCollection& fields) override { return GetFieldSetFieldList(fields); }
    // Live fields by client id, in CLIENT_ID order, client id 0 left out: the first field of a
    // client id gives its entry of fields; every field with a lookup list adds {client id, list}.
    int GetFieldSetFieldIDsOrderByClientID(ClientID2DBFSFMap& fields, vClientID2LookupListID& lookupLists);
    // DB_STATUS_IN_USE when a live field refers to the lookup list.
    int CheckLookupListUnused(std::int64_t lookupListId);

private:
    int AssignColumns(const CDBFieldSetFieldRec& record);
    // Deletes the row just appended (still locked) after its add failed.
    void DropNewRow(int reason);
    int LoadCache();
    int RefreshCache();
    void InvalidateCache() { cacheCount_ = -1; }
    int MergeFields(CDBFieldSetFieldTable& source);
    int AddMergedFields(const std::vector<const CDBFieldSetFieldRec*>& missing);
    void NoteUnmerged(const CDBFieldSetFieldRec& field, int status, const std::string& why);
    static int CopyCachedRecord(const CDBFieldSetFieldRec* cached, CDBFieldSetFieldRec& record);

    FieldSetFieldCache cache_;
    long long cacheCount_ = -1;
    std::vector<MergeNote> mergeReport_;
};
