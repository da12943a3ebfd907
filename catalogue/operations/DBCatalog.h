#pragma once
// CDBCatalog: the catalogue of one connection as one object. It owns one object per catalogue
// table and one thumbnail table per thumbnail definition, and does what concerns the catalogue
// whole: creating it (every table, the default records and "ver.bin"), opening every table (a
// missing or damaged thumbnail table is made anew, the damaged files kept aside), batches and the
// change notices they gather, packing, reindexing, copies and exports into another folder. It is
// also the catalogue that the Asset table sees (IAssetCatalogue).
//
// "ver.bin": three 32-bit little-endian integers 1, 0, 0 (the version 1.0.0).
//
// Walks over every table stop at the first table that fails and answer its status; the tables
// done before keep their new state.
//
// Threads: used by the thread that holds the connection. Change notices go to the process's
// ChangeNoticeQueue, which has its own lock.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/TableConnection.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBNotice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDBAssetMoveTable;
class CDBAssetTable;
class CDBAssetTypeTable;
class CDBBackupRootTable;
class CDBBackupUnitTable;
class CDBCategoryRootTable;
class CDBCategoryTable;
class CDBConfigTable;
class CDBConnectionCore;
class CDBFieldSetDefnTable;
class CDBFieldSetFieldTable;
class CDBFieldSetInterface;
class CDBFieldSetTableTable;
class CDBFileTypeTable;
class CDBFolderRootTable;
class CDBFolderTable;
class CDBJoinAssetTypeFileTypeTable;
class CDBJoinBackupAssetTable;
class CDBJoinCategoryAssetTable;
class CDBJoinFieldDefnTable;
class CDBJoinFieldSetFileTypeTable;
class CDBJoinSyncDeviceAssetTable;
class CDBLookupListItemTable;
class CDBLookupListTable;
class CDBLookupValueItemTable;
class CDBShareDefinitionTable;
class CDBSyncDeviceTable;
class CDBTableBase;
class CDBThumbDefnTable;
class CDBThumbTable;
class ChangeNoticeQueue;
class CDBProgressStepper;

// Batch flags of StartOptimization.
enum : int {
    DB_BATCH_ASSETS = 0x1,     // Asset and LookupValueItem
    DB_BATCH_FOLDERS = 0x2,    // Folder
    DB_BATCH_CATEGORIES = 0x4, // Category and JoinCategoryAsset
};

constexpr const char* kVersionFileName = "ver.bin";
constexpr const char* kExportInfoFileName = "ExportInfo.ini";

class CDBCatalog : public IAssetCatalogue {
public:
    // Makes every table object; opens nothing.
    explicit CDBCatalog(CDBConnectionCore* core);
    ~CDBCatalog() override;
    CDBCatalog(const CDBCatalog&) = delete;
    CDBCatalog& operator=(const CDBCatalog&) = delete;

    // exists is 1 when the Config table is open or opening it gives anything but
    // DB_STATUS_FILE_MISSING (a Config opened here is closed again).
    int CheckCatalogExists(int& exists);
    int CreateCatalog();
    int CreateAllTables();
    int CreateDefaultRecords();
    // "ver.bin" in folder (the connection's folder when null), written whole or not at all;
    // DB_STATUS_FILE_ERROR (logged) when it cannot be written.
    int WriteVersionFile(const char* folder);
    int OpenAllTables(int rebuild);
    // Closes every table, each table object letting go of its handle; DB_STATUS_NO_ENGINE
    // without an engine.
    int CloseEngineFiles();
    int StartOptimization(int flags);
    int EndOptimization(int flags);
    // Nothing while the connection suppresses notices; gathered into the batch's notice during a
    // batch; otherwise a notice with a non-zero mask is queued at once.
    int FireChangeNotice(std::uint32_t mask);
    CDBThumbTable* FindThumbTable(std::int64_t definitionId) const;
    // The thumbnail tables in the order they were made.
    const std::vector<CDBThumbTable*>& GetThumbTables() const { return thumbOrder_; }
    const ThumbDefnRecCollection& GetThumbDefinitions() const { return definitions_; }

    // Whole-catalogue maintenance; the sink (or none) is given the number of steps first and
    // "<step>,完成" last.
    int PackAllTables(int step, CDBProgressStepper* sink);
    int PackAllMemos(int step, CDBProgressStepper* sink);
    int ReindexAllTables(int step, CDBProgressStepper* sink);
    int PackThumbnails(int step, CDBProgressStepper* sink);
    // A copy of the catalogue in folder (made when missing); the sync-device, share and backup
    // tables as structure only; the assets whole, except for a disc's catalogue (move targets
    // that name their own roots), which takes only the move-work table's assets at their target
    // locations with their roots and folders. With DB_COPY_WITHOUT_ROOT in first, the category root whose id
    // second (low word) and third (high word) give is left out of the CategoryRoot copy.
    int CopyCatalogToFolder(const char* folder, int first, int second, int third, CDBProgressStepper* display);
    // A copy of the catalogue in folder for another machine: with partial only the listed assets
    // (with what belongs to them) and no folders, thumbnails, category joins or keyword rows of
    // their own; "ExportInfo.ini" in folder gets the two folder texts whatever the outcome.
    int ExportCatalogToFolder(int options, const char* folder, const Int64IdList* ids, int partial,
                              const char* myDocuments, const char* desktop, CDBProgressStepper* display);

    // ---- exchange documents and merges (DBCatalogExchange.cpp)

    // The exchange document of the catalogue in the file at path (its folder made when missing):
    // its version text, then with items bit 2 the keywords, bit 1 the category trees, bit 4 the
    // image information of the listed assets (every asset for none, their folders made portable
    // against the two folder paths). DB_STATUS_BAD_ARGUMENT without one of the three bits or
    // when the file cannot be written; DB_STATUS_CANCELLED when the display refuses a step. The
    // file is written only when every step succeeded.
    int ExportCatalogToXml(int options, int items, const char* path, const Int64IdList* ids, const char* myDocuments,
                           const char* desktop, CDBProgressStepper* display);
    // Imports the exchange document at path: keywords, categories, removable roots, then the
    // image information. DB_STATUS_BAD_IMPORT_FILE for a missing or unreadable file or one of
    // another version text; DB_STATUS_CANCELLED when the display refuses a step.
    int ImportCatalogFromXml(const char* path, int options, std::int32_t rootValue, const char* myDocuments,
                             const char* desktop, CDBProgressStepper* display);
    // Merges the catalogue in folder source, opened on an exclusive connection of its own, table
    // by table (MergeCatalogFrom). DB_STATUS_DISC_CATALOGUE for a disc catalogue unless allowDisc.
    int MergeCatalog(const char* source, int options, int stepOffset, CDBProgressStepper* display, int allowDisc,
                     const char* myDocuments, const char* desktop);
    // Every table of the source catalogue merged into this one's, ids renumbered through the
    // tables' remaps (its documents and desktop folders moved onto the two paths); the first
    // failure stops.
    int MergeCatalogFrom(CDBCatalog& source, int options, int stepOffset, CDBProgressStepper* display,
                         const char* myDocuments, const char* desktop);

    // 3 or 4 for a disc catalogue's Config of major version 0 or 1, else 0.
    static int GetDiscVersion(const char* folder);
    // 1 when the first root of the FolderRoot table in folder is named "CD...".
    static int IsDiscCatalog(const char* folder);

    // The table of that kind, or null.
    CDBTableBase* GetTable(DBTableKind kind) const;
    CDBAssetTable& Asset() const { return *asset_; }
    CDBConfigTable& Config() const { return *config_; }
    CDBFieldSetDefnTable& FieldSetDefn() const { return *fieldSetDefn_; }
    CDBFieldSetFieldTable& FieldSetField() const { return *fieldSetField_; }
    CDBJoinFieldDefnTable& JoinFieldDefn() const { return *joinFieldDefn_; }
    CDBJoinFieldSetFileTypeTable& JoinFieldSetFileType() const { return *joinFieldSetFileType_; }
    CDBLookupValueItemTable& LookupValueItem() const { return *lookupValueItem_; }
    CDBCategoryTable& Category() const { return *category_; }
    CDBCategoryRootTable& CategoryRoot() const { return *categoryRoot_; }
    CDBJoinCategoryAssetTable& JoinCategoryAsset() const { return *joinCategoryAsset_; }
    CDBJoinSyncDeviceAssetTable& JoinSyncDeviceAsset() const { return *joinSyncDeviceAsset_; }
    CDBFileTypeTable& FileType() const { return *fileType_; }
    CDBAssetTypeTable& AssetType() const { return *assetType_; }
    CDBJoinAssetTypeFileTypeTable& JoinAssetTypeFileType() const { return *joinAssetTypeFileType_; }
    CDBLookupListTable& LookupList() const { return *lookupList_; }
    CDBLookupListItemTable& LookupListItem() const { return *lookupListItem_; }
    CDBSyncDeviceTable& SyncDevice() const { return *syncDevice_; }
    CDBShareDefinitionTable& ShareDefinition() const { return *shareDefinition_; }
    CDBFolderTable& Folder() const { return *folder_; }
    CDBFolderRootTable& FolderRoot() const { return *folderRoot_; }
    CDBThumbDefnTable& ThumbDefn() const { return *thumbDefn_; }
    CDBBackupRootTable& BackupRoot() const { return *backupRoot_; }
    CDBBackupUnitTable& BackupUnit() const { return *backupUnit_; }
    CDBJoinBackupAssetTable& JoinBackupAsset() const { return *joinBackupAsset_; }

    // The queue change notices go to (the process's queue unless a test gives another).
    void SetNoticeQueue(ChangeNoticeQueue* queue) { notices_ = queue; }

    // ---- IAssetCatalogue
    IFieldSetTableTable* GetFieldSetTableTable() override;
    IFieldSetFieldTable* GetFieldSetFieldTable() override;
    IFieldSetDefnTable* GetFieldSetDefnTable() override;
    IJoinFieldDefnTable* GetJoinFieldDefnTable() override;
    ILookupListTable* GetLookupListTable() override;
    ILookupListItemTable* GetLookupListItemTable() override;
    ILookupValueItemTable* GetLookupValueItemTable() override;
    IJoinCategoryAssetTable* GetJoinCategoryAssetTable() override;
    IFieldSetInterface* GetFieldSetInterface() override;
    // The catalogue search of the folder with its subfolders, or of the category with its
    // subcategories.
    int SearchAssets(int mode, std::int64_t id, CollectionClass<CDBAssetRec>* result) override;

private:
    using TableStep = int (CDBTableBase::*)(int, MaintenanceProgress*);
    // Every table object but the thumbnail tables.
    std::vector<CDBTableBase*> AllTables() const;
    int OpenThumbTables(int rebuild);
    // A missing table is made anew, with a warning in the error log unless reportMissing is off.
    int OpenThumbTable(std::int64_t definitionId, int rebuild, bool reportMissing = true);
    // Renames the files of a damaged thumbnail table aside; the names they got.
    std::vector<std::string> KeepDamagedFiles(const std::string& name);
    int RunSteps(const std::vector<CDBTableBase*>& tables, const std::vector<TableStep>& steps, int step,
                 MaintenanceProgress* sink);
    void Finish(int step, CDBProgressStepper* sink);
    int CopyTables(const std::string& folder, bool partial, const Int64IdList* ids, CDBProgressStepper* display);
    void PostNotice(std::unique_ptr<CDBChangeNotice> notice);
    ChangeNoticeQueue& Notices();

    CDBConnectionCore* core_;
    std::unique_ptr<CDBAssetTable> asset_;
    std::unique_ptr<CDBCategoryTable> category_;
    std::unique_ptr<CDBCategoryRootTable> categoryRoot_;
    std::unique_ptr<CDBFolderTable> folder_;
    std::unique_ptr<CDBFolderRootTable> folderRoot_;
    std::unique_ptr<CDBThumbDefnTable> thumbDefn_;
    std::unique_ptr<CDBJoinCategoryAssetTable> joinCategoryAsset_;
    std::unique_ptr<CDBFileTypeTable> fileType_;
    std::unique_ptr<CDBAssetTypeTable> assetType_;
    std::unique_ptr<CDBJoinAssetTypeFileTypeTable> joinAssetTypeFileType_;
    std::unique_ptr<CDBLookupValueItemTable> lookupValueItem_;
    std::unique_ptr<CDBFieldSetFieldTable> fieldSetField_;
    std::unique_ptr<CDBLookupListTable> lookupList_;
    std::unique_ptr<CDBLookupListItemTable> lookupListItem_;
    std::unique_ptr<CDBJoinFieldDefnTable> joinFieldDefn_;
    std::unique_ptr<CDBFieldSetDefnTable> fieldSetDefn_;
    std::unique_ptr<CDBJoinFieldSetFileTypeTable> joinFieldSetFileType_;
    std::unique_ptr<CDBConfigTable> config_;
    std::unique_ptr<CDBAssetMoveTable> assetMove_;
    std::unique_ptr<CDBFieldSetTableTable> fieldSetTable_;
    std::unique_ptr<CDBSyncDeviceTable> syncDevice_;
    std::unique_ptr<CDBJoinSyncDeviceAssetTable> joinSyncDeviceAsset_;
    std::unique_ptr<CDBBackupRootTable> backupRoot_;
    std::unique_ptr<CDBBackupUnitTable> backupUnit_;
    std::unique_ptr<CDBJoinBackupAssetTable> joinBackupAsset_;
    std::unique_ptr<CDBShareDefinitionTable> shareDefinition_;
    // The Asset table's way to the field definitions, whether or not the connection made its
    // interface objects.
    std::unique_ptr<CDBFieldSetInterface> fieldSets_;
    std::map<std::int64_t, std::unique_ptr<CDBThumbTable>> thumbs_;
    std::vector<CDBThumbTable*> thumbOrder_;
    ThumbDefnRecCollection definitions_{true};
    std::unique_ptr<CDBChangeNotice> pending_;
    ChangeNoticeQueue* notices_ = nullptr;
};
