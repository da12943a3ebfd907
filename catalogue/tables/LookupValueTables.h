#pragma once
// The values of list fields (data type 9): CDBLookupValueItemTable ("LookupValueItem") holds one
// row per asset, field and chosen lookup-list item, with FSF_LLI_CB, the key of the field and the
// item (LookupValueKey), through which the search relates CDBLookupValueIndexTable: a scratch
// table of (field, item) pairs that a search asks for, each keeping how many of its pairs the
// current asset matched.
//
// The rows of one asset's field are found on AFSFID_TAG by the 20-digit key of the asset and the
// field (ten digits each), so both ids stay below 10^10; larger ids are refused.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"
#include "catalogue/tables/TempTable.h"
#include "core/Collection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The 34-character key of a field and an item: each id in 17 digits with leading zeros.
std::string LookupValueKey(std::int64_t fieldId, std::int64_t itemId);

class CDBLookupValueItemTable : public CDBTableBase, public ILookupValueItemTable {
public:
    explicit CDBLookupValueItemTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // FSF_ID_TAG, ASS_ID_TAG, LLI_ID_TAG, AFSFID_TAG, AID_ND_TAG, LLIT_ND_TG and FSF_LLI_TG; the id
    // column is LV_ITEM_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    // The values are not merged: the callback is only told of the table.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;

    // Appends the row; its id and time stamp come back in the record. DB_STATUS_REFERENCE_MISSING,
    // appending nothing, when the field, the asset or the item has no live row.
    int AddRecord(CDBLookupValueItemRec& record);
    // Makes the items of the asset's field those of the list, in order: its rows are rewritten in
    // key order, the surplus ones deleted and missing ones appended. An empty list changes nothing.
    int SetItemIDs(std::int64_t assetId, std::int64_t fieldId, const CDBIDVector& items);
    // Appends the items of the asset's field in key order.
    int GetItemIDs(std::int64_t assetId, std::int64_t fieldId, CDBIDVector& items);
    // Whether the asset's field has a value; the table's tag and current row stay as they were.
    int HasValue(std::int64_t assetId, std::int64_t fieldId, int& has) override;
    int HasItemValue(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId, int& has);
    // Appends the ids of the live rows of the field.
    int GetIDsByField(std::int64_t fieldId, CDBIDVector& ids);
    // Appends (asset id, index in keys) for every live row whose pair key (FSF_LLI_CB) is one of
    // keys (LookupValueKey texts), in record order. FSF_LLI_TG finds them: no other row is read.
    int GetAssetsOfPairKeys(const std::vector<std::string>& keys,
                            std::vector<std::pair<std::int64_t, std::size_t>>& rows);
    // DB_STATUS_NOT_FOUND when the asset has no live row.
    int DeleteByAsset(std::int64_t assetId);
    // Success also when there was none.
    int DeleteByAssetAndField(std::int64_t assetId, std::int64_t fieldId);
    int DeleteByLookupListItem(std::int64_t itemId);

    // The Asset table's view.
    int AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId) override;
    int DeleteAllOfAsset(std::int64_t assetId) override { return DeleteByAsset(assetId); }
    int DeleteOfAssetField(std::int64_t assetId, std::int64_t fieldId) override
    {
        return DeleteByAssetAndField(assetId, fieldId);
    }
    int SetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, const Int64IdList& items) override
    {
        return SetItemIDs(assetId, fieldId, items);
    }
    // The list is emptied first.
    int GetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, Int64IdList& items) override;

    // ---- copies of the rows of a selection of assets (every live row for an empty list)

    // A table element of the rows, added to the document once every row is written.
    // DB_STATUS_CANCELLED when the queue refuses the progress message.
    int ExportAssetsToXml(xmlCatalog* document, const Int64IdList& assetIds, int progressNumber, ProgressQueue* queue);
    // A copy of the rows in folder under the table's alias, ids kept.
    int CopyAssetsToFolder(const char* folder, const Int64IdList& assetIds, MaintenanceProgress* callback);
    // A copy in folder of the rows of the assets of the connection's move work table, each under
    // its new asset id (NWASSET_ID), named name (the alias when none). DB_STATUS_NO_MOVE_TABLE
    // without the move work table.
    int CopyToFolderWithNewAssetIDs(const char* folder, int options, const char* name, MaintenanceProgress* callback);

private:
    // The record numbers of the live rows of the asset's field, in key order.
    int RowsOf(std::int64_t assetId, std::int64_t fieldId, std::vector<long>& rows);
    int RewriteItem(long recNo, std::int64_t itemId);
    // Deletes the live rows that the tag holds under the number, while they have it.
    int DeleteRun(const char* tagName, std::int64_t key);
};

// The (field, item) pairs one search criterion asks for, in a temporary table.
class CDBLookupValueIndexTable : public CDBScratchTable {
public:
    explicit CDBLookupValueIndexTable(ITableConnection* connection) : CDBScratchTable(connection) {}

    int CreateTableAs(const char* name, int flags) override;
    int HasPair(std::int64_t fieldId, std::int64_t itemId, int& has);
    // Adds the pair unless it is there.
    int AddPair(std::int64_t fieldId, std::int64_t itemId);
    // Appends the LookupValueKey of every pair with an item above 0: the pairs that count a
    // match (CountLookupValueMatches).
    int GetPairKeys(std::vector<std::string>& keys);

    int matchCount = 0;
    // Bit 0: every pair must match (else one is enough).
    int allItems = 0;
};

// The search's index tables by a running number; the list owns them.
using LookupValueIndexTableList = CollectionClass<CDBLookupValueIndexTable>;
// Adds the table under the number count + 1; false (the table stays the caller's) when taken.
bool AddLookupValueIndexTable(LookupValueIndexTableList& list, CDBLookupValueIndexTable* table);
void ResetLookupValueMatchCounts(LookupValueIndexTableList& list);
// Counts a match in every table whose current row (the search's relation positions it on the
// pair of the current value row) has an item.
void CountLookupValueMatches(LookupValueIndexTableList& list);
// Whether every table matched: all of its pairs for an all-items table, one for any other.
bool AllLookupValueCriteriaMet(LookupValueIndexTableList& list);
