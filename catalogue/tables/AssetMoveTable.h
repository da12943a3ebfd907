#pragma once
// CDBAssetMoveTable: the scratch table of a backup or move job, one row per asset: where its
// file goes and where it comes from, the folder root and folder it goes to and the id it gets in
// the target catalogue. The catalogue object owns one; the maintenance interface fills it, and
// the exports of the thumbnail, category-link, lookup-value and folder tables relate to it
// through ASS_ID_TAG. Like CDBTempTable it is a temporary table whose files exist only while it
// is open.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/TempTable.h"

#include <cstdint>
#include <string>

// One asset of a move or backup job as the caller lists it.
struct AssetMoveEntry {
    std::int64_t reserved = 0; // not stored
    std::int64_t assetId = 0;
    std::string sourceLocation;
    std::string targetLocation;
    std::int64_t folderRootId = 0;
    std::int64_t folderId = 0;
    std::int64_t newAssetId = 0;
};

class CDBAssetMoveTable : public CDBScratchTable {
public:
    // The width of the two location columns, in bytes.
    static constexpr std::size_t kLocationWidth = 520;

    explicit CDBAssetMoveTable(ITableConnection* connection) : CDBScratchTable(connection) {}

    int CreateTableAs(const char* name, int flags) override;

    // contains is 1 when a row has the asset; the current record and tag stay.
    int ContainsAsset(std::int64_t assetId, int& contains);
    // Appends a row for each entry whose asset has none yet (the first entry of an asset wins).
    // A location longer than its column is refused with DB_STATUS_BAD_ARGUMENT; the first
    // failure stops, leaving the rows appended before it.
    int AddEntries(const AssetMoveEntry* entries, int count);

private:
    int AddEntry(const AssetMoveEntry& entry);
};
