#pragma once
// CDBFileTypeInterface: the business operations on file types, asset types and the joins that
// put file types into asset types. It holds only the connection core and works on the
// connection's FileType, AssetType and JoinAssetTypeFileType tables, and for deleting a file
// type on the Asset and JoinFieldSetFileType tables.
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection,
// except the three DeleteAll operations that only the conversion of older catalogues calls.
// Null records and collections answer DB_STATUS_BAD_ARGUMENT first. The two deletions take back
// the joins they deleted when a later step fails.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/TableRecords.h"

#include <cstdint>

class CDBCatalog;
class CDBConnectionCore;
class CDBTableBase;

class CDBFileTypeInterface {
public:
    explicit CDBFileTypeInterface(CDBConnectionCore* core) : core_(core) {}

    // Every live type, or with a filter those whose extension list matches it.
    int GetFileTypeList(FileTypeRecCollection* types, const char* filter);
    // The record gets its id and time stamp.
    int AddFileType(CDBFileTypeRec* type);
    int EditFileType(CDBFileTypeRec* type);
    // The type with its asset-type joins; DB_STATUS_IN_USE, deleting nothing, while an asset has
    // the type or a field set is attached to it.
    int DeleteFileType(std::int64_t fileTypeId);
    int GetAssetTypeList(AssetTypeRecCollection* types);
    int AddAssetType(CDBAssetTypeRec* type);
    int EditAssetType(CDBAssetTypeRec* type);
    // The type with its joins; the file types stay.
    int DeleteAssetType(std::int64_t assetTypeId);
    // DB_STATUS_NOT_FOUND when either type is missing (the asset type is looked for only when
    // the file type exists); a pair joined already is success.
    int AddFileTypeToAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId);
    // Not offered: DB_STATUS_NOT_SUPPORTED, changing nothing.
    int RemoveFileTypeFromAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId);
    int GetFileTypeListForAssetType(std::int64_t assetTypeId, FileTypeRecCollection* types);
    // The join without any test.
    int AddFileTypeToAssetTypeDirect(std::int64_t fileTypeId, std::int64_t assetTypeId);
    // Delete and pack every row.
    int DeleteAllFileTypes();
    int DeleteAllAssetTypes();
    int DeleteAllAssetTypeFileTypeJoins();

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    // Deletes the joins and then the type; on a failure every join comes back.
    int DeleteWithJoins(const Int64IdList& joinIds, CDBTableBase& types, std::int64_t typeId);

    CDBConnectionCore* core_;
};
