#pragma once
// CDBJoinCategoryAssetTable: the table "JoinCategoryAsset", which files assets in categories:
// one row per (category, asset) pair with the asset's sort order in that category. At most one
// live row per pair: AddRecord refuses a second (DB_STATUS_ALREADY_EXISTS). Removing an asset
// from a category marks its row deleted; deleted rows stay in the file, and in the unfiltered
// tags CAT_ID_TAG and ASS_ID_TAG, until the table is packed, so a category whose assets were all
// removed still counts as used until then.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>

class CDBJoinCategoryAssetTable : public CDBTableBase, public IJoinCategoryAssetTable {
public:
    explicit CDBJoinCategoryAssetTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // CAT_ID_TAG, ASS_ID_TAG, AID_ND_TAG and CAJ_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // ---- merging: category and asset ids go through the Category and Asset tables' remaps

    // The row (deleted ones too) of the mapped pair; DB_STATUS_RECORD_DROPPED when the asset
    // was left out.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    // Undeletes the match and takes the source's sort order.
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;

    // ---- pairs

    // Whether the pair has a live row. Always success.
    int FindRecord(std::int64_t categoryId, std::int64_t assetId, int& found);
    // Whether the category has any row, deleted ones included. Always success.
    int IsCategoryUsed(std::int64_t categoryId, int& used);
    // Whether the asset has a live row; newSeek starts from the asset's first row, else from the
    // current row.
    int IsAssetCategorized(std::int64_t assetId, int& categorized, bool newSeek);
    // DB_STATUS_ALREADY_EXISTS for a filed pair, DB_STATUS_REFERENCE_MISSING (writing nothing)
    // when the asset or the category has no live row; fills the record's join id.
    int AddRecord(CDBJoinCategoryAssetRec& record, bool notify);
    // Files each asset (sort order 0); pairs filed already are passed over.
    int AddAssets(std::int64_t categoryId, const Int64IdList& assetIds);
    // Unfiles each asset; pairs not filed are passed over.
    int RemoveAssets(std::int64_t categoryId, const Int64IdList& assetIds);
    // Removes every live row of each asset.
    int UncategorizeAssets(const Int64IdList& assetIds);
    // DB_STATUS_NOT_FOUND when the asset never had a row.
    int RemoveAsset(std::int64_t assetId);
    // DB_STATUS_NOT_FOUND when the category never had a row.
    int RemoveCategory(std::int64_t categoryId);
    // DB_STATUS_NOT_FOUND when the pair is not filed.
    int GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t& sortOrder);
    int SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t sortOrder);
    // Adds the asset's live rows under their join ids.
    int GetAssetLinks(std::int64_t assetId, JoinCategoryAssetRecCollection& links);
    // Adds the Asset row of each live row of the category under its asset id; a row whose asset
    // is gone is passed over.
    int GetCategoryAssets(std::int64_t categoryId, CollectionClass<CDBAssetRec>& assets);
    // The categories of the asset's live rows.
    int GetCategoriesOfAsset(std::int64_t assetId, Int64IdList& categoryIds, int flag) override;

    // ---- export

    // A table element of the live rows of the listed assets (every live row for an empty list),
    // added to the catalogue once every row is written. DB_STATUS_CANCELLED when the queue
    // refuses the progress message.
    int ExportAssetLinksToXml(xmlCatalog* catalog, const Int64IdList& assetIds, int progressNumber,
                              ProgressQueue* queue);

    // ---- copies

    // A copy in folder of the rows of the listed assets (every row for an empty list), ids kept.
    int CopyTableForAssets(const char* folder, const Int64IdList& assetIds, MaintenanceProgress* callback);
    // A copy in folder of the rows of the assets of the connection's move work table, each under
    // its new asset id (NWASSET_ID); with a root id the rows of that root's categories are left
    // out. DB_STATUS_NO_MOVE_TABLE without the move work table or the Category table.
    int CopyTableRenumbered(const char* folder, int options, std::int64_t rootId, const char* name,
                            MaintenanceProgress* callback);

private:
    // Positions on the pair's live row: raw engine result (0 found).
    int SeekPair(std::int64_t categoryId, std::int64_t assetId);
    // Deletes the live rows of id in the tag (each locked); found says whether any row was met.
    int RemoveRowsOf(const char* tag, std::int64_t id, bool& found);
    // RemoveRowsOf with the change notice; DB_STATUS_NOT_FOUND when no row was met.
    int RemoveAllOf(const char* tag, std::int64_t id);
    void Notify();
};
