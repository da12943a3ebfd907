#pragma once
// CDBAssetTable: the catalogue's "Asset" table, one row per file or folder entry that the
// catalogue knows (its name, folder, file type, file times, size, image attributes, the
// catalogue's annotations and scan dates), with the nine side tables that hold its further
// metadata fields, the seventeen property groups those fields are shown under, and the writers
// through which every change of an asset row goes.
//
// Every column of the family is described by a FieldSetField row whose data type decides its file
// columns (AssetSideTable.h); metadata values travel as DBTypedValue objects keyed by field id and
// are routed to Asset columns, side-table rows and keyword rows (LookupValueItem) by their rows.
//
// Names: NAME_TAG keys the upper-cased first 240 bytes of NAME, so names that differ in case (two
// files on this system) share a key; the name itself is then compared exactly.
//
// Threads: a table object belongs to one connection and is used by the thread that holds it. The
// appends of new rows are serialised across every Asset table object of the process by one lock,
// held from the duplicate-name check to the end of AddRecord, so two connections cannot add one
// name to one folder twice.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/AssetSideTable.h"
#include "catalogue/tables/DBTableBase.h"
#include "core/Collection.h"
#include "core/DBTypedValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Date-change bits that the writers hand to the catalogue's change notice.
enum : std::uint32_t {
    DB_CHANGED_CREATED = 1,
    DB_CHANGED_MODIFIED = 2,
    DB_CHANGED_DATABASE_DATE = 4,
    DB_CHANGED_EXIF_DATE = 8,
    DB_CHANGED_TABLE = 255,
};

class CDBFolderTable;
class CDBTempTable;
class CDBThumbTable;
class RowFile;
class xmlQORDB;

// The states that CheckAssetList writes into each record's lookup status.
enum : BYTE {
    ASSET_CHECK_CURRENT = 1,         // catalogued, scanned since its last change, thumbnails fit
    ASSET_CHECK_CHANGED = 2,         // changed since its last scan, or an asked thumbnail is missing
    ASSET_CHECK_NOT_CATALOGUED = 3,
    ASSET_CHECK_NO_KEY = 4,          // no folder id or no name
    ASSET_CHECK_THUMBNAIL_SIZE = 6,  // the large thumbnail has neither asked dimension
    ASSET_CHECK_THUMBNAIL_SMALL = 7, // the small thumbnail could be made larger
};

class CDBAssetTable : public CDBTableBase {
public:
    static constexpr int kPropertyGroupCount = 17;
    // The FSD_ID of each property group, in the order of their CLIENT_IDs 1 to 17 (0: not made).
    using PropertyGroupIds = std::array<std::int64_t, kPropertyGroupCount>;
    using SideTableMap = std::map<std::int64_t, std::unique_ptr<CDBAssetSideTable>>;

    CDBAssetTable(ITableConnection* connection, IAssetCatalogue* catalogue);
    ~CDBAssetTable() override;

    // The bytes NAME_TAG keys hold of a name.
    static constexpr std::size_t kNameKeyLength = 240;
    // The first length bytes (at most kNameKeyLength) of a name's NAME_TAG key: blank-padded,
    // ASCII upper-cased.
    static std::string NameKeyStart(const std::string& name, std::size_t length);

    // ---- the table operations

    // The whole family under "Asset", with 64-byte compressed memo blocks.
    int Create() override;
    // Opens "Asset", then the side tables that FieldSetTable lists.
    int Open(int flag) override;
    // The asset's side rows, then its row; a change notice for the table on success.
    int DeleteByID(std::int64_t assetId) override;
    // The Asset table, then each side table, stopping at the first failure.
    int PackTable(int number, MaintenanceProgress* callback) override;
    int CompressMemos(int number, MaintenanceProgress* callback) override;
    int Reindex(int number, MaintenanceProgress* callback) override;
    // NAME_TAG, F_ID_TAG, FTYPID_TAG and a tag for every indexed Asset field.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;

    int CreateFromInfo(const char* idColumn, const DBFieldList* columns, const DBTagList* tags, const char* name,
                       int flags);
    // Registers and creates the side tables, makes the property groups and the field rows of every
    // column, and creates the Asset table's files under name. A failed Asset column stops before
    // any file is made; a failed side table does not stop the Asset file.
    int CreateAs(const char* name, int flags);
    // A copy of the Asset table with its data, then of every side table, into folder.
    int CopyTableWithSideTables(const char* folder, const char* name, MaintenanceProgress* callback);
    // An empty table with the current columns and tags at path, numbering ASSET_ID and stamping TS.
    int CreateEmptyCopy(const char* path, int closeAfter);

    // ---- finding and reading

    // The live asset of that exact name in the folder; DB_STATUS_NOT_FOUND when there is none. The
    // table is left on the row found.
    int FindAssetByName(std::int64_t folderId, const char* name, std::int64_t& assetId);
    int IsAssetPresent(std::int64_t assetId);
    // DB_STATUS_REFERENCE_MISSING when the Folder table has no such folder.
    int SetAssetFolder(std::int64_t assetId, std::int64_t folderId);
    int CountAssetsInFolder(std::int64_t folderId, long& count);
    // The columns ReadAssetRecord reads, found once for a caller reading many records (valid while
    // the table stays open with the same columns).
    struct ReadColumns {
        std::vector<FIELD4*> columns;
    };
    void FindReadColumns(ReadColumns& out) const;
    // Reads the current row as the mask asks (ASSET_ID and TS always); the record's valid mask
    // gains the asked bits but "made from a path". columns: found before, or null.
    int ReadAssetRecord(CDBAssetRec& record, std::uint32_t mask, int categoryFlag,
                        const ReadColumns* columns = nullptr);
    int ReadBasicFields(CDBAssetRec& record);
    // The ImageType item of the file's extension through the image-type map; 0 without an answer.
    int GetImageTypeIDForFile(const char* fileName, std::int64_t& imageTypeId);
    // The map stays the caller's.
    int SetImageTypeMap(const ImageTypeMap* map);
    std::unique_ptr<Int64IdList> TakeReScanList();
    // DeleteByID of every side table; a side table without a row of the asset is not a failure.
    int DeleteSideRows(std::int64_t assetId);
    // -1, 0 or 1 comparing the years (granularity 0) and down to the month (1), day (2) or hour
    // (3); -1 for any other granularity.
    static int CompareDates(const FILETIME& first, const FILETIME& second, int granularity);
    // Whether (the named integer flag column of the current row is 1) is expected.
    bool MatchesBoolColumn(const char* column, bool expected);
    bool HasSideRow(std::int64_t assetId, std::int64_t sideTableId);
    int GetAssetsInFolder(std::int64_t folderId, CollectionClass<CDBAssetRec>* assets);
    int GetAssetsInCategory(std::int64_t categoryId, CollectionClass<CDBAssetRec>* assets);

    // ---- stepping by date and summaries over many rows
    //
    // A row qualifies for the date navigation when it is live, not a folder entry (file type 1),
    // has a non-zero date in the date column, is not excluded (the exclusion column, when named,
    // does not hold the excluding flag) and, with asset-type ids, has a file type of one of those
    // asset types (JoinAssetTypeFileType). The date column must have a tag of its own name
    // (DB_STATUS_DATE_NOT_INDEXED otherwise). A zero FILETIME stands for no date or no bound.

    // Selects the column's tag and stands on the first key not below the value's key (the first
    // row for a zero value); DB_STATUS_NOT_FOUND past the end, DB_STATUS_DATE_OUT_OF_RANGE for a
    // value that has no key text.
    int SeekColumnValue(const char* column, const FILETIME& value);
    // Moves one row at a time from the current row (forward for direction >= 1) to the first
    // qualifying row; DB_STATUS_NOT_FOUND, the table at an end, when none qualifies.
    int ScanToQualifying(FIELD4* dateColumn, const char* exclusionColumn, int flag, int direction,
                         const std::int64_t* assetTypeIds, int count);
    // The first qualifying date after (before) the current date; DB_STATUS_NOT_FOUND when none.
    int GetNextDate(const char* dateColumn, const char* exclusionColumn, int flag, const FILETIME& current,
                    const std::int64_t* assetTypeIds, int count, FILETIME& date);
    int GetPreviousDate(const char* dateColumn, const char* exclusionColumn, int flag, const FILETIME& current,
                        const std::int64_t* assetTypeIds, int count, FILETIME& date);
    // The earliest qualifying date at or after the lower bound and before the upper bound, and the
    // latest after the lower bound and at or before the upper bound; DB_STATUS_NOT_FOUND when
    // either is missing.
    int GetDateRange(const char* dateColumn, const char* exclusionColumn, int flag, const FILETIME& lower,
                     const FILETIME& upper, const std::int64_t* assetTypeIds, int count, FILETIME& earliest,
                     FILETIME& latest);
    // Rating (0 to 5) -> 2 when every asset has it, 1 when some have it. A rating outside the
    // list is not counted. DB_STATUS_NOT_FOUND, the map unchanged, for an unknown or deleted id.
    int GetRatingStatus(const std::int64_t* assetIds, int count, std::map<int, int>& ratings);

    // Deletes the folder's assets with their side rows, leaving folder entries with skipFolders.
    // With fullDelete also their thumbnails, keyword rows and category joins, and their sync-device
    // rows are marked deleted; an asset whose sync rows cannot be marked keeps its side rows but
    // is deleted, and that failure is answered once every row is done.
    int RemoveFolderContents(std::int64_t folderId, int skipFolders, int fullDelete);
    // The given live assets, in id order, followed by the assets of the folders that the folder
    // entries among them stand for and of every folder below those; an id may come twice.
    int ExpandAssetIDs(const Int64IdList& assetIds, Int64IdList& expanded);
    int ExpandAssetIDArray(const std::int64_t* assetIds, int count, Int64IdList& expanded);
    // The assets of each old file type (the collection's key) get the change's image type and,
    // when it differs, its new file type; the first failure stops.
    int UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes);

    // ---- moving rows between catalogues

    // A Table element of the selected asset rows (kind 1: asset ids widened by ExpandAssetIDs,
    // 2: folder ids, 3: folder-root ids; no ids or another kind: every asset), then elements of
    // their keyword rows, category joins and folders. DB_STATUS_TABLE_MISSING, the document
    // unchanged, without the Folder, LookupValueItem, JoinCategoryAsset or JoinSyncDeviceAsset
    // table; DB_STATUS_CANCELLED when the progress post is refused.
    int ExportAssetsToXml(xmlCatalog* document, int kind, const std::int64_t* ids, int count, int progressStep,
                          ProgressQueue* queue);
    // The generic import, with the Folder table beside the imported file open while it runs.
    int ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue) override;
    // FOLDER_ID is translated through the Folder table's remap (an id the remap lacks becomes 0;
    // a Folder table that took no merge keeps the ids) as the record is appended.
    int SetFieldFromText(xmlField* field, DATA4* data) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // The asset of the source row's name in its translated folder; DB_STATUS_RECORD_DROPPED when
    // there is none and this catalogue excludes that folder.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    // The source asset (an Asset table of another catalogue) with its typed values and every id
    // translated through the remaps of the Folder, FileType and LookupListItem merges (an id
    // they lack becomes 0; image type 0 becomes that of the name's extension); the values of the
    // fields that the FieldSetField merge mapped go to the fields here, the others stay out. An update keeps
    // the existing asset's name and replaces its category joins; with merge flag 0x4 an asset
    // on a local root with an image type is listed for a new scan (TakeReScanList).
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    // A partial catalogue in folder (ending with '/'): the selected assets (kind 0 or 1: asset
    // ids widened by ExpandAssetIDs, 2: folder ids, 3: folder-root ids; no ids: every asset)
    // with their ids and time stamps, their side-table and keyword rows, category joins and
    // thumbnails, and their folders with every folder above them and their roots.
    // DB_STATUS_TABLE_MISSING without the Folder, FolderRoot, LookupValueItem or
    // JoinCategoryAsset table; files written before a failure stay.
    int CopyAssetSubset(const char* folder, int kind, const std::int64_t* ids, int count,
                        MaintenanceProgress* progress);
    // The catalogue of the assets of the connection's move work table at their target locations,
    // in folder: their folders and roots (the Folder table's WriteMoveTargets), the asset rows
    // numbered anew (the file tableName, or the alias, for none) in their target folders under
    // their target file names, their side-table and keyword rows, category joins (without
    // those of the category root whose id second and third hold, low word first) and
    // thumbnails under the new ids; each move row gets its new id. first is passed on to the
    // category joins. DB_STATUS_NO_MOVE_TABLE without the move table, DB_STATUS_TABLE_MISSING
    // without the LookupValueItem, JoinCategoryAsset, JoinSyncDeviceAsset, Folder or FolderRoot
    // table, DB_STATUS_BAD_LOCATION for a target that is not an absolute path.
    int WriteMovedAssets(const char* folder, int first, std::int32_t second, std::int32_t third,
                         const char* tableName, MaintenanceProgress* progress);

    // ---- the catalogue exchange document

    // An Asset element per selected asset (kind 1: asset ids widened by ExpandAssetIDs, 2: folder
    // ids, 3: folder-root ids), in id order: its folder path made portable (MakePortablePath;
    // paths on removable and offline roots as they stand), file type name, image type key,
    // annotations, keyword values and category paths; then a RemovableRoot element for each
    // removable or offline root those assets lie on, once each. No ids: nothing is written.
    // DB_STATUS_TABLE_MISSING, the document unchanged, without the Folder, FolderRoot, FileType,
    // LookupListItem, LookupValueItem, JoinCategoryAsset or Category table.
    int ExportAssetList(int kind, const std::int64_t* ids, int count, xmlQORDB* document,
                        const std::string& myDocumentsPath, const std::string& desktopPath);
    // Adds or updates the asset of each element, found by folder path (tokens expanded, a root
    // made for a local or network path that no root holds, removable roots by rootMap, which the
    // caller fills from the document's roots) and name. Categories made by the import get
    // rootValue as their icon. An element's keywords (found by value in any case or added)
    // replace the asset's, and its categories its category joins, only when it has some; an
    // asset in an excluded folder, or one that cannot be written, is passed over. The first
    // failing step ends the import (DB_STATUS_BAD_ARGUMENT for a name or folder path that does
    // not name a place inside its root, DB_STATUS_REFERENCE_MISSING for an unknown root);
    // DB_STATUS_CANCELLED when progress refuses a step; assets imported before stay.
    int ImportAssetList(MaintenanceProgress* progress, const xmlQORDB* document, std::int32_t rootValue,
                        const std::string& myDocumentsPath, const std::string& desktopPath,
                        const std::map<std::string, std::int64_t>& rootMap);

    // ---- lookups by folder, category and file type, browse rows, calendar counts and the
    // scanner's check. Lists are filled with ReadBasicFields, each asset once.

    // The live assets of the folder, folder entries only with includeFolders.
    int ListFolderAssets(std::int64_t folderId, int includeFolders, CollectionClass<CDBAssetRec>& list);
    // Through the category's live joins, in their sort order.
    int ListCategoryAssets(std::int64_t categoryId, CollectionClass<CDBAssetRec>& list);
    // With useSearch through the catalogue search, else ListCategoryAssets.
    int GetCategoryAssets(std::int64_t categoryId, int useSearch, CollectionClass<CDBAssetRec>& list);
    int ListFileTypeAssets(std::int64_t fileTypeId, CollectionClass<CDBAssetRec>& list);
    // Reads the asset's row as the mask asks (with seekFirst found by id first), then the values
    // of the record's typed-value set, when it has one, for fieldIds.
    int ReadAssetWithValues(std::int64_t assetId, std::uint32_t& mask, const Int64IdList& fieldIds,
                            CDBAssetRec& record, int seekFirst, const ReadColumns* columns = nullptr);
    // The basic fields of the current row, then, with eleven column names (an empty name is not
    // read): [0] a size rounded to a whole number, [1] and [2] two dates, [3] a memo, [4] to [10]
    // seven integers; the asset's categories with withCategories; extraFlags[0] is 1 when one of
    // the fields holds a value for the row.
    void FillBrowseRow(CDBAssetBasicInfoRec& row, const std::vector<std::string>& columns,
                       const FieldSetFieldRecCollection* fields, int withCategories);
    int FillBrowseRowByID(std::int64_t assetId, const std::vector<std::string>& columns, int withCategories,
                          CDBAssetBasicInfoRec& row);
    // One bucket per year (granularity 0), month (1), day (2) or hour (3) that has qualifying
    // rows (as for the date navigation) dated from `from` to `to` (zero: open), each with the
    // first date of the bucket, in date order. DB_STATUS_DATE_OUT_OF_RANGE for a bound without
    // key text, DB_STATUS_NOT_FOUND when no row is dated at or after from.
    int CountAssetsByPeriod(const char* dateColumn, const char* exclusionColumn, int flag, const FILETIME& from,
                            const FILETIME& to, int granularity, CollectionClass<CDBDateCountRec>& result,
                            const std::int64_t* assetTypeIds, int count);
    // Writes an ASSET_CHECK_ state into each record (looked up by folder id and name) and reads
    // the catalogued ones as the mask asks; with checkThumbnails the large thumbnail must have
    // the asked width or height (first, second), with checkThumbnailSize the small one must not
    // be smaller than asked where the image is larger. A catalogue without the thumbnail table
    // asked answers DB_STATUS_TABLE_MISSING. The first failure ends the check.
    int CheckAssetList(CDBAssetRec* records, int count, std::uint32_t mask, const Int64IdList& fieldIds,
                       int checkThumbnails, int checkThumbnailSize, std::uint32_t first, std::uint32_t second);

    // ---- side tables, typed values and user fields

    // Adds the nine side tables to FieldSetTable unless they are there.
    int RegisterSideTables();
    // Declares the fields of the side tables (joining them to their groups) and creates their files.
    int CreateSideTables(const PropertyGroupIds& groups);
    // Stores every modified value of the set for the asset (the Asset row is the current row,
    // locked by the caller) and adds the ids of id-list fields to listFields.
    int WriteTypedValues(DBTypedValueSet* values, Int64IdList& listFields, std::int64_t assetId);
    int ReadTypedValues(DBTypedValueSet* values, const Int64IdList& fieldIds, std::int64_t assetId);
    // One value of the asset, read as the field says (its column, side table or keyword rows).
    int ReadFieldValue(DBTypedValue& value, const CDBFieldSetFieldRec& field, std::int64_t assetId);
    // The keyword rows of a new asset; on a failure every keyword row of the asset goes again.
    int AddKeywordValues(std::int64_t assetId, const Int64IdList& fieldIds, DBTypedValueSet* values);
    // Rewrites the keyword rows of the modified id-list values.
    int UpdateKeywordValues(std::int64_t assetId, const Int64IdList& fieldIds, DBTypedValueSet* values);
    // Adds user fields as Asset columns (and their tags); DB_STATUS_ALREADY_EXISTS, changing
    // nothing, when a field's column would take the name of another column.
    int AddFieldSetFields(FieldSetFieldRecCollection* fields);
    int DeleteFieldSetFields(FieldSetFieldRecCollection* fields);
    // Null when the map holds no side table of that id.
    CDBAssetSideTable* GetSideTable(std::int64_t sideTableId) const;
    const SideTableMap& GetSideTables() const { return sideTables_; }

    // ---- property groups

    // Appends the seventeen groups to FieldSetDefn; a group that cannot be made keeps id 0, so
    // that its fields join no group.
    int CreatePropertyGroups(PropertyGroupIds& ids);

    // ---- record writing: only the columns of the record's changed mask, then its typed values;
    // a complete success empties the changed mask, a failure leaves it (and the values' marks).

    // DB_STATUS_REFERENCE_MISSING for an unknown folder or file type, DB_STATUS_ALREADY_EXISTS
    // when the folder holds the name.
    int AddRecord(CDBAssetRec& record);
    // DB_STATUS_ROW_CHANGED, writing nothing, when the row's TS is not the record's.
    int EditRecord(CDBAssetRec& record);
    // By asset id, or by folder and name when the id is 0; FOLDER_ID is never written.
    int UpdateRecord(CDBAssetRec& record);

    // NAME_TAG, F_ID_TAG and FTYPID_TAG, which no field row describes (the index upgrade builds
    // them too).
    static DBTagList OwnTags();

private:
    int AddColumn(const CDBFieldSetFieldRec& declared, std::int64_t groupId, DBFieldList& columns, DBTagList& tags);
    int BuildAssetColumns(const PropertyGroupIds& groups, DBFieldList& columns, DBTagList& tags);
    int OpenSideTables();
    int ForEachSideTable(int (CDBTableBase::*step)(int, MaintenanceProgress*), int number,
                         MaintenanceProgress* callback);
    int SeekLiveId(std::int64_t assetId);
    // The live assets of the folder, each with its file type.
    int ListFolderRows(std::int64_t folderId, std::vector<std::pair<std::int64_t, std::int64_t>>& rows);
    // Thumbnails, keyword rows and category joins of the asset, then the sync mark's status.
    int DeleteAssetLinks(std::int64_t assetId);
    // The folder that a folder entry (its parent folder and name) stands for, with its subtree.
    int AddSubtreeOfEntry(std::int64_t parentFolderId, const std::string& name, CDBTempTable& folders);
    int ListFoldersOfRoots(const std::int64_t* rootIds, int count, CDBTempTable& folders);
    // The scratch list of a selection and the Asset expression it is matched on; left unopened
    // (every asset) without ids.
    int SelectAssets(int kind, const std::int64_t* ids, int count, CDBTempTable& listed, const char*& expression);
    // Visits the selected live rows in ID_ND_TAG order, collecting their ids and (each once)
    // their folders.
    int ForEachSelected(CDBTempTable& listed, const char* expression, Int64IdList& assetIds, Int64IdList& folderIds,
                        const std::function<int()>& visit);
    // The folders with every folder above them, and their roots, each once.
    int CollectFolderTree(const Int64IdList& folderIds, Int64IdList& withAncestors, Int64IdList& roots);
    int CopyMovedRow(CDBTableBase& moves, RowFile& copy, IdRemap& newIds);
    // Visits the open thumbnail table of every thumbnail definition; the first failure stops.
    int ForEachThumbTable(const std::function<int(CDBThumbTable&)>& visit);
    static std::int64_t MappedFolder(CDBTableBase* folders, std::int64_t folderId);
    std::int64_t MergedField(const FieldSetFieldRecCollection& here, const CDBFieldSetFieldRec& theirs);
    int ReadSourceAsset(CDBTableBase* source, CDBAssetRec& record);
    int TranslateIds(CDBAssetRec& record, const FieldSetFieldRecCollection& fields);
    void NoteReScan(std::int64_t assetId, const CDBAssetRec& record, int flags);
    bool FieldHasValue(const CDBFieldSetFieldRec& field, std::int64_t assetId);
    // A value of each field's type in the set for every field id it lacks.
    int PrepareTypedValues(DBTypedValueSet& values, const Int64IdList& fieldIds);
    int CheckAsset(CDBAssetRec& record, std::uint32_t mask, const Int64IdList& fieldIds, int checkThumbnails,
                   int checkThumbnailSize, std::uint32_t first, std::uint32_t second);
    int CheckThumbnails(CDBAssetRec& record, int checkThumbnailSize, std::uint32_t first, std::uint32_t second);
    int RetypeAsset(std::int64_t assetId, CollectionClass<CDBUpdateFileAndImageTypeRec>& changes);
    void DeleteThumbnailsOf(std::int64_t assetId);
    // The date column and tag of a navigation, the tag selected.
    int SelectDateTag(const char* dateColumn, FIELD4*& column);
    // DB_STATUS_DATE_OUT_OF_RANGE when a non-zero bound has no key text.
    static int CheckBounds(const FILETIME& lower, const FILETIME& upper);
    // The live rows whose expression is listed, in ID_ND_TAG order.
    int ForEachLiveListed(CDBTempTable& listed, const char* expression, const std::function<int()>& visit);
    int RowQualifies(FIELD4* dateColumn, const char* exclusionColumn, int flag, const std::int64_t* assetTypeIds,
                     int count, bool& qualifies);
    // The dates of the rows that qualify for the counts, in file order.
    int CollectPeriodDates(FIELD4* dateColumn, const char* exclusionColumn, int flag, const FILETIME& from,
                           const FILETIME& to, const std::int64_t* assetTypeIds, int count,
                           std::vector<ULONGLONG>& dates);
    int WriteColumns(const CDBAssetRec& record, bool withFolder, std::uint32_t& dateChanges);
    int AppendNewRow(CDBAssetRec& record, std::uint32_t& dateChanges);
    int ChangeLockedRow(CDBAssetRec& record, std::int64_t assetId, bool readBack);
    int ReadAnnotationFlag(CDBAssetRec& record);
    std::int64_t KeywordsFieldId();

    IAssetCatalogue* catalogue_;
    SideTableMap sideTables_;
    std::unique_ptr<Int64IdList> reScanList_;
    std::unique_ptr<CDBFolderTable> importFolders_; // open while ImportTableFromXml runs
    const ImageTypeMap* imageTypes_ = nullptr;
    std::int64_t keywordsFieldId_ = 0; // found by CLIENT_ID in this catalogue's field rows
};
