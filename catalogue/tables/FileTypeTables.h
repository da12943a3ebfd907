#pragma once
// The file types and asset types of the catalogue. "FileType" holds one row per kind of file
// with its extensions (without dots, separated by ","; blank for types without extensions);
// "AssetType" the broad kinds that group file types; "JoinAssetTypeFileType" which file types
// belong to which asset type (many to many, one live row per pair when added through
// AddRecord). Nothing makes a name or an extension unique.
//
// Names put into queries are quoted and compared whole (padded to their column), so a quote in
// a name stays text and "Photo" does not match "Photoshop". Texts longer than their column are
// cut on a UTF-8 character boundary.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <map>
#include <string>

class CDBFileTypeTable : public CDBTableBase {
public:
    explicit CDBFileTypeTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // A source type with extensions matches the first live type listing one of them (in the
    // extension map); one without extensions matches a live type of exactly its name.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;

    // The current row.
    int ReadRecord(CDBFileTypeRec& record);
    // The first live type whose name is the name in any (ASCII) case; DB_STATUS_NOT_FOUND.
    int FindByName(const std::string& name, CDBFileTypeRec& record);
    // Appends the type and fills its id and TS; no duplicate check.
    int AddRecord(CDBFileTypeRec& record);
    // DB_STATUS_NOT_FOUND, or DB_STATUS_ROW_CHANGED (no lock kept) when the row's TS is not the
    // record's.
    int EditRecord(CDBFileTypeRec& record);
    // Every live type in id order, or with a filter those whose extension list matches "*filter*"
    // (wildcards kept, any case); DB_STATUS_DUPLICATE_KEY, stopping there, for an id the
    // collection holds already.
    int GetRecordList(const char* filter, FileTypeRecCollection& list);
    // Extension (upper case) -> the first live type, in id order, listing it. Built once, on the
    // first merge match, and kept while the object lives.
    void BuildExtensionMap();
    std::int64_t FileTypeOfExtension(const std::string& extension) const;

private:
    int WriteColumns(const CDBFileTypeRec& record);

    std::map<std::string, std::int64_t> extensions_;
    bool extensionsBuilt_ = false;
};

class CDBAssetTypeTable : public CDBTableBase {
public:
    explicit CDBAssetTypeTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // NAME_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // A live type of exactly the source's name.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    // Takes the source's description.
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;

    int ReadRecord(CDBAssetTypeRec& record);
    int AddRecord(CDBAssetTypeRec& record);
    int EditRecord(CDBAssetTypeRec& record);
    // Every live type in id order; DB_STATUS_DUPLICATE_KEY as the file-type list.
    int GetRecordList(AssetTypeRecCollection& list);

private:
    int WriteColumns(const CDBAssetTypeRec& record);
};

class CDBJoinAssetTypeFileTypeTable : public CDBTableBase {
public:
    explicit CDBJoinAssetTypeFileTypeTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // ATYPID_TAG and FTYPID_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // The live row of the pair, both ids mapped through the FileType and AssetType remaps.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;

    // The join ids of the live rows of the type.
    int GetJoinIDsForFileType(std::int64_t fileTypeId, Int64IdList& ids);
    int GetJoinIDsForAssetType(std::int64_t assetTypeId, Int64IdList& ids);
    int FindRecord(std::int64_t fileTypeId, std::int64_t assetTypeId, int& found);
    // Sets found (and only then) when a live row joins the file type to one of the asset types.
    int IsFileTypeInAssetTypes(std::int64_t fileTypeId, const std::int64_t* assetTypeIds, int count, int& found);
    // Appends the pair without any check.
    int AddRecordDirect(std::int64_t fileTypeId, std::int64_t assetTypeId);
    // DB_STATUS_ALREADY_EXISTS for a live pair, DB_STATUS_REFERENCE_MISSING when either type has
    // no live row.
    int AddRecord(std::int64_t fileTypeId, std::int64_t assetTypeId, std::int64_t& joinId);
    // The file types joined to the asset type, each once (a type marked deleted too).
    int GetFileTypeListForAssetType(std::int64_t assetTypeId, FileTypeRecCollection& list);

private:
    int GetJoinIDs(const char* column, std::int64_t id, Int64IdList& ids);
    int AppendPair(std::int64_t fileTypeId, std::int64_t assetTypeId, std::int64_t& joinId);
};
