#pragma once
// The record classes of the catalogue's tables that the shared records (core/DBRecords.h) do
// not hold, and the FieldSetField table's index of its records by display name and by id.
// Records are plain values with public fields, made empty and filled by a table's read or by a
// caller before an add; each has a virtual destructor so that an owning collection can delete
// it. Ids are 64-bit, times FILETIMEs (UTC).
//
// Threads: a record or an index is used by one thread at a time; its owner guards it.

#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An Asset row with the extra named columns a query asks for.
class CDBAssetBasicInfoRec : public CDBAssetRec {
public:
    std::int64_t extraNumber = 0;
    DBFileTime extraTimes[2];
    std::int32_t extraFlags[2] = {};
    std::string extraText;
    std::int32_t extraValues[7] = {};
};

// FieldSetField table: one catalogue field.
class CDBFieldSetFieldRec {
public:
    CDBFieldSetFieldRec() = default;
    CDBFieldSetFieldRec(const CDBFieldSetFieldRec&) = default;
    CDBFieldSetFieldRec& operator=(const CDBFieldSetFieldRec&) = default;
    virtual ~CDBFieldSetFieldRec() = default;

    std::int64_t fieldId = 0;        // FLD_SET_ID
    std::int64_t lookupListId = 0;   // LUL_ID
    std::int64_t relatedFieldId = 0; // REL_ID
    std::int64_t fieldTableId = 0;   // FS_TABL_ID
    std::string columnName;          // COL_NAME
    std::string displayName;         // DISP_NAME
    DBFileTime TS;
    std::int32_t dataType = 0;       // DATA_TYPE
    std::int32_t clientId = 0;       // CLIENT_ID
    std::int32_t size = 0;           // SIZE
    std::int32_t decimals = 0;       // DECIMALS
    std::int32_t attributes = 0;     // ATTRS
    BYTE isIndexed = kDBByteNotSet;  // IS_INDEXED: 1 indexed
};

// ThumbDefn table: one thumbnail size.
class CDBThumbDefnRec {
public:
    virtual ~CDBThumbDefnRec() = default;

    std::int64_t definitionId = 0;
    DBFileTime TS;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t quality = 0;
    std::int32_t dibType = 0;
};

// Config table: the catalogue's version and the backup settings.
class CDBConfigRec {
public:
    // Version 0.0.0, backup date now, 120 backup days.
    CDBConfigRec();
    virtual ~CDBConfigRec() = default;

    std::int64_t configId = 0;   // CONF_ID
    std::int32_t major = 0;      // MAJOR_VER
    std::int32_t minor = 0;      // MINOR_VER
    std::int32_t patch = 0;      // PATCH_VER
    std::int32_t attributes = 0; // ATTRS
    DBFileTime backupDate;       // BKUP_N_DT
    std::int32_t backupDays = 120; // BKUP_N_DYS
    std::int32_t backupCount = 0;  // BKUP_I_CNT
};

// FieldSetTable table: one per-asset field table.
class CDBFieldSetTableRec {
public:
    virtual ~CDBFieldSetTableRec() = default;

    std::int64_t tableId = 0;
    DBFileTime TS;
    std::string name;
};

// LookupValueItem table: one list item chosen for one field of one asset.
class CDBLookupValueItemRec {
public:
    virtual ~CDBLookupValueItemRec() = default;

    std::int64_t valueId = 0;
    std::int64_t fieldId = 0;
    std::int64_t assetId = 0;
    std::int64_t itemId = 0;
    DBFileTime TS;
};

// JoinCategoryAsset table: one asset in one category.
class CDBJoinCategoryAssetRec {
public:
    virtual ~CDBJoinCategoryAssetRec() = default;

    std::string text;
    std::int64_t joinId = 0;
    std::int64_t assetId = 0;
    std::int64_t categoryId = 0;
    std::int32_t sortOrder = 0;
    DBFileTime TS;
};

// JoinFieldDefn table: one field in one field-set definition.
class CDBJoinFieldDefnRec {
public:
    virtual ~CDBJoinFieldDefnRec() = default;

    std::int64_t joinId = 0;
    std::int64_t fieldId = 0;
    std::int64_t definitionId = 0;
};

// One catalogued file whose presence the orphan check tests.
class CDBOrphanAssetCheckRec {
public:
    virtual ~CDBOrphanAssetCheckRec() = default;

    std::int64_t assetId = 0;
    std::string fullPath;
    std::int32_t folderFlag = 0;
};

// One removable root of an imported catalogue document.
struct RemovableRootEntry {
    std::string name;
    std::string discId;
    std::string rootType;
    std::string systemPath;
    std::string catalogueRootPath;
};

using FieldSetFieldRecCollection = CollectionClass<CDBFieldSetFieldRec>;

// A field-set field by client id: its field id and data type.
struct ClientFieldInfo {
    std::int64_t fieldId = 0;
    std::int32_t dataType = 0;
};
using ClientID2DBFSFMap = std::map<std::int32_t, ClientFieldInfo>;
// A client id with the lookup list of its field.
struct ClientLookupList {
    std::int32_t clientId = 0;
    std::int64_t lookupListId = 0;
};
using vClientID2LookupListID = std::vector<ClientLookupList>;
using FolderRootRecCollection = CollectionClass<CDBFolderRootRec>;
using ShareDefinitionRecCollection = CollectionClass<CDBShareDefinitionRec>;
using ThumbDefnRecCollection = CollectionClass<CDBThumbDefnRec>;
// Owns its records (the collection's default).
using FolderRecCollection = CollectionClass<CDBFolderRec>;
using CategoryRootRecCollection = CollectionClass<CDBCategoryRootRec>;
using CategoryRecCollection = CollectionClass<CDBCategoryRec>;
using JoinCategoryAssetRecCollection = CollectionClass<CDBJoinCategoryAssetRec>;
using FileTypeRecCollection = CollectionClass<CDBFileTypeRec>;
using AssetTypeRecCollection = CollectionClass<CDBAssetTypeRec>;

// Field records by name (compared with case) and in the order they were inserted. An owning
// index deletes its records on Clear and when destroyed.
class FieldRecNameIndex {
public:
    explicit FieldRecNameIndex(bool owning) : owning_(owning) {}
    virtual ~FieldRecNameIndex() { Clear(); }
    FieldRecNameIndex(const FieldRecNameIndex&) = delete;
    FieldRecNameIndex& operator=(const FieldRecNameIndex&) = delete;

    // False, changing nothing, when the name already has a record.
    bool Insert(const std::string& name, CDBFieldSetFieldRec* record);
    virtual void Clear();

    // Null when the name has no record.
    CDBFieldSetFieldRec* Find(const std::string& name) const;
    const std::vector<CDBFieldSetFieldRec*>& InOrder() const { return order_; }

protected:
    // Takes out the name's entry and its record's place in the order.
    void Remove(const std::string& name);

private:
    std::map<std::string, CDBFieldSetFieldRec*> byName_;
    std::vector<CDBFieldSetFieldRec*> order_;
    bool owning_;
};

// The FieldSetField table's records by display name and by id; the id collection owns them.
class FieldSetFieldCache : public FieldRecNameIndex {
public:
    FieldSetFieldCache() : FieldRecNameIndex(false) {}
    ~FieldSetFieldCache() override = default;

    // Takes the record over and answers true when neither its name nor its id is cached yet;
    // otherwise false, and the record stays the caller's, in neither index.
    bool Add(const std::string& name, CDBFieldSetFieldRec* record);
    // Null when the id is not cached.
    CDBFieldSetFieldRec* FindByID(std::int64_t id) const { return byId_.Find(id); }
    const FieldSetFieldRecCollection& GetCollection() const { return byId_; }
    // Deletes every record once.
    void Clear() override;

private:
    FieldSetFieldRecCollection byId_{true};
};

// One backup run (BackupUnit table) together with its set (BackupRoot table), as the backup and
// restore wizards carry it. The location is the run's whole destination folder: the set's part
// up to and including its last '/', then the run's own folder name.
class CDBBackupUnitRec {
public:
    virtual ~CDBBackupUnitRec() = default;

    std::string name;           // BKR_NAME
    DBFileTime date;            // BKU_DATE, UTC
    std::int64_t rootId = 0;    // BKR_ID
    std::int64_t unitId = 0;    // BKU_ID
    std::int64_t spanId = 0;    // BKU_SPAN
    std::int64_t folderId = 0;  // the catalogued folder's id, filled by the backup operations
    std::int32_t typeFlags = 0; // BKR_TYPE
    std::string folder;         // BKR_FLDR
    std::string location;       // BKR_LOC followed by BKU_LOC
    std::int32_t isDefault = 0; // the set the update list selects first
    std::int32_t serial = 0;    // BKU_SRL
    std::string label;          // BKU_LBL
    // The writing machine's special folders, as a set's index file gives them.
    std::string myDocuments;
    std::string myPictures;
    std::string myVideo;
    std::string myMusic;
    std::string desktop;
    // Not stored: derived when a set's units are listed (NormalizeBackupList).
    std::int32_t updateNo = 1; // 1-based number of the unit within its set
    std::int32_t master = 0;   // the last unit of a span chain: it carries the catalogue
    DBFileTime rootDate;       // the date of the set's first unit
};

// One file of a backup run (id: the asset, 0 to ignore it; source: the file, empty for an
// asset listed without one) or of a restore's list (id: the unit that holds the file; flags:
// its attributes).
class CDBBackupItemRec {
public:
    virtual ~CDBBackupItemRec() = default;

    std::int64_t id = 0;
    std::string source;
    std::string destination;
    std::int32_t flags = 0;
};
