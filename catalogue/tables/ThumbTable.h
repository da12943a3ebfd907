#pragma once
// CDBThumbTable: one thumbnail table of a catalogue, "Thumb<id>" for the thumbnail definition
// <id> (ThumbDefnTable.h): Thumb1 holds thumbnails of up to 240 x 240, Thumb2 of up to 120 x 120.
// Each row is the stored image of one asset at that size; an asset has at most one live row
// per table, kept so by AddRecord under one lock for every thumbnail table of the process (the
// index does not enforce it). A row's image is the first SIZE bytes of its THUMBNAIL memo.
//
// Tables are made and opened for a definition; one opened by name reads its rows with
// definition id 0.
//
// Threads: a table object belongs to one connection and is used by the thread that holds it.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <string>

class CDBThumbTable : public CDBTableBase {
public:
    explicit CDBThumbTable(ITableConnection* connection) : CDBTableBase(connection) {}

    // A thumbnail table is made and opened only for a definition: DB_STATUS_NOT_SUPPORTED.
    int Create() override;
    int Open(int flag) override;
    // By name: rows read with definition id 0.
    int OpenTable(const char* name, int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // Merge hooks: a source row matches the live row of the same (renumbered) asset; a match
    // takes the source's image, sizes and CRC.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    // ASS_ID_TAG and AID_ND_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    // "Thumb<id>", remembering the definition.
    int CreateForDefinition(std::int64_t definitionId);
    int OpenForDefinition(std::int64_t definitionId, int flag);
    std::int64_t GetDefinitionId() const { return definitionId_; }
    // DB_STATUS_SUCCESS for a table without rows, DB_STATUS_IN_USE for one with rows.
    int CheckEmpty();

    // ---- rows

    int ReadRecord(CDBThumbRec& record);
    // The asset's live thumbnail; DB_STATUS_NOT_FOUND when it has none.
    int GetThumbnail(std::int64_t assetId, CDBThumbRec& record);
    // Fills each record by its asset id; a record whose asset has no thumbnail loses its data
    // (its other values stay).
    int GetThumbnailBatch(CDBThumbRec* records, std::uint16_t count);
    int DoesThumbnailExist(std::int64_t assetId, int& exists);
    // Fits when a wanted size is 0 or the stored width or height is the wanted one.
    int DoesThumbnailFit(std::int64_t assetId, std::uint32_t width, std::uint32_t height, int& exists, int& fits);
    // Does not fit only when a larger thumbnail could be made: wanted sizes above the stored
    // ones and below the image's.
    int DoesThumbnailFitRange(std::int64_t assetId, std::uint32_t width, std::uint32_t height, std::uint32_t imageWidth,
                              std::uint32_t imageHeight, int& exists, int& fits);
    // DB_STATUS_ALREADY_EXISTS, adding nothing, when the asset has a live thumbnail; fills the
    // record's id and TS.
    int AddRecord(CDBThumbRec& record);
    // Appends without the test and without reading back.
    int AppendRecord(CDBThumbRec& record);
    // By thumbnail id. DB_STATUS_NOT_FOUND, DB_STATUS_REFERENCE_MISSING for an asset the Asset
    // table lacks, DB_STATUS_ROW_CHANGED (nothing written) when the row's TS is not the record's.
    int EditRecord(CDBThumbRec& record);
    // As EditRecord without the time-stamp test; by thumbnail id, or by asset id when it has none.
    int UpdateRecord(CDBThumbRec& record);
    // Every live row of the asset; DB_STATUS_NOT_FOUND when there is none.
    int DeleteByAsset(std::int64_t assetId);

    // ---- whole table

    // A copy of the table in folder (under this table's name) with the live thumbnails of the
    // listed assets, or of every asset for an empty list; ids are kept.
    int ExportThumbnailsOfAssets(const char* folder, const Int64IdList& assetIds, MaintenanceProgress* callback);
    // A copy in folder (under name, or this table's name for none) with the thumbnails of the
    // assets of the connection's move work table, each under the asset's new id;
    // DB_STATUS_NO_MOVE_TABLE without that table.
    int ExportMovedThumbnails(const char* folder, const char* name, MaintenanceProgress* callback);

    // Makes the table anew without deleted rows and without thumbnails of assets that are gone,
    // numbering the rows from 1 in the Asset table's folder order. The new table is built under
    // "Temp<name>" beside this one and takes this table's name only when complete; until it has
    // opened, this table's files are kept aside and put back on any failure.
    int PackThumbnails(MaintenanceProgress* callback);

protected:
    // Renames a file over another (the swap of PackThumbnails); an errno-style code, 0 on success.
    virtual long MoveTableFile(const std::string& from, const std::string& to);

private:
    int SeekAsset(std::int64_t assetId);
    int ReadStoredSize(std::int64_t assetId, int& exists, std::uint32_t& width, std::uint32_t& height);
    int WriteImage(const CDBThumbRec& record, bool withAsset);
    int ChangeRow(CDBThumbRec& record, bool checkStamp);
    // Copies the live rows that have a row in slave (through its tag on ASSET_ID) into a
    // temporary table written to folder; every live row without a slave. With newAssetColumn
    // each copy takes the slave's value of that column as its ASSET_ID.
    int ExportRelated(const char* folder, const std::string& name, CDBTableBase* slave, const char* slaveTag,
                      const char* newAssetColumn, MaintenanceProgress* callback);
    int FillPacked(CDBThumbTable& packed, MaintenanceProgress* callback);
    int SwapInPacked(const std::string& packedName, MaintenanceProgress* callback);

    std::int64_t definitionId_ = 0;
};
