#pragma once
// CDBAssetSideTable: one of the Asset table's side tables (AssetExif, ExifImage, ...), which hold
// the metadata fields that are not Asset columns: one row per asset, keyed by ASSET_ID (given by
// the writer, never numbered by the engine), one column per field, named by the field's row.
//
// Also the column rules shared by the Asset table and its side tables: the file columns that a
// field of each data type gets, and how a typed value is stored in and read from them.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "core/DBTypedValue.h"

#include <cstdint>
#include <string>

// The file column of a field's column name: upper-cased (ASCII) and at most ten characters.
std::string AssetColumnName(const std::string& columnName);
// The numerator ('N') or denominator ('D') column of a rational field: its column name, cut to
// eight characters when longer, with "-N" or "-D", so that the suffix is always there.
std::string RationalPartName(const std::string& columnName, char part);

// How a field's columns are declared: the catalogue's own fields (fixed widths) or fields that
// users add (widths from the field's size).
enum class DBFieldOrigin { BuiltIn, User };
// Appends the file columns of a field of that data type; nothing for an id list (9) or an unknown
// type.
void DeclareFieldColumns(const CDBFieldSetFieldRec& field, DBFieldOrigin origin, DBFieldList& columns);

// Stores the value in the current record of table by the field's data type. An id list (9) is not
// stored: its field id is added to listFields for the keyword step, and the value stays modified.
// Any other value is marked stored (not modified, state 1). A date the column cannot hold is
// stored, and kept in the value, as zero. DB_STATUS_BAD_ARGUMENT when the table lacks the
// field's column or the type is unknown.
int StoreFieldValue(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value,
                    Int64IdList& listFields);
// Reads the value from the current record of table and marks it stored. Id lists are not in a
// table's columns: DB_STATUS_NOT_SUPPORTED for them.
int LoadFieldValue(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value);
// Appends a tag for every indexed field whose row names the table (0: the Asset table), named
// and keyed by the field's column; the status is that of reading the field rows.
int AppendIndexedFieldTags(IAssetCatalogue* catalogue, std::int64_t tableId, DBTagList& tags);

class CDBAssetSideTable : public CDBTableBase {
public:
    // tableId is the table's FS_TABL_ID, name its table and file name.
    CDBAssetSideTable(ITableConnection* connection, IAssetCatalogue* catalogue, std::int64_t tableId, std::string name);

    // The columns come from the field rows: a side table is made only with them.
    int Create() override { return DB_STATUS_NOT_SUPPORTED; }
    // CreateTable with the id not numbered.
    int Create(const char* idColumn, const DBFieldList* columns, const DBTagList* tags, const char* name, int flags);
    int Open(int flag) override;
    // The tags of the indexed fields whose rows name this table.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;

    // Stores the value in the asset's row (appended with only ASSET_ID when the asset has none),
    // which stays locked until EndWrite.
    int WriteValue(std::int64_t assetId, DBTypedValue& value, Int64IdList& listFields,
                   const CDBFieldSetFieldRec& field);
    // Writes what WriteValue changed and lets the row go.
    int EndWrite();
    // Reads the value from the asset's row; without a row the value gets state 2 (success).
    int ReadValue(std::int64_t assetId, DBTypedValue& value, const CDBFieldSetFieldRec& field);
    // A copy of the table with its data in the folder, under name (its alias when null).
    int CopyTo(const char* folder, const char* name, MaintenanceProgress* callback);
    // A copy in folder, under the table's alias, of the live rows of the listed assets (every
    // live row for an empty list); with newIds each row takes its asset's new id (0 when the map
    // has none).
    int CopyAssetsToFolder(const char* folder, const Int64IdList& assetIds, const IdRemap* newIds,
                           MaintenanceProgress* callback);

    std::int64_t GetTableId() const { return tableId_; }
    const std::string& GetName() const { return name_; }

private:
    // Positions the table on the asset's live row: success, DB_STATUS_NOT_FOUND, or an engine
    // status.
    int SeekAsset(std::int64_t assetId);
    bool OnRowOf(std::int64_t assetId);
    int AppendRowOf(std::int64_t assetId);
    // Makes this object a temporary table of source's columns and indexes, nothing numbered or
    // stamped by the engine.
    int CreateShapeOf(CDBAssetSideTable& source);

    IAssetCatalogue* catalogue_;
    std::int64_t tableId_;
    std::string name_;
    bool writing_ = false;
};
