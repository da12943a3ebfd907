#pragma once
// The catalogue's record values: the date value DBFileTime, the id list Int64IdList and the
// record classes that the catalogue layers, the folder kinds and the data manager exchange.
//
// Records are plain values: each owns its strings, buffers and field-value set, and copying
// a record copies all of them (the copy owns its own). Each class has a virtual destructor
// so that an owning collection can delete it through a base pointer. A record is used by
// one thread at a time; its owner guards it.

#include "core/Collection.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An 8-byte FILETIME value (UTC, 100 ns since 1601); zero means "no date". Comparisons work
// in whole milliseconds, so two values inside the same millisecond are equal.
class DBFileTime {
public:
    static constexpr int kTextLength = 21; // "YYYYMMDD hh:mm:ss.mmm"

    DBFileTime() = default;
    explicit DBFileTime(ULONGLONG ticks) : value(ticks) {}
    explicit DBFileTime(const FILETIME& ft) : value(FileTimeToU64(ft)) {}

    void SetZero() { value = 0; }
    void Set(const DBFileTime& other) { value = other.value; }
    FILETIME* CopyTo(FILETIME* out) const;
    FILETIME ToFileTime() const { return U64ToFileTime(value); }

    // A SYSTEMTIME the platform cannot convert gives zero.
    void FileTimeFromSystemTime(const SYSTEMTIME& st);
    // A zero value (and one the platform cannot convert) gives a SYSTEMTIME of zeros.
    void FileTimeToSystemTimeOrZero(SYSTEMTIME* st) const;
    void SetToNow();

    // -1, 0 or 1 as this value is earlier than, equal to or later than other.
    int Compare(const DBFileTime& other) const;
    bool IsFileTimeZero() const { return Compare(DBFileTime()) == 0; }

    std::string Format() const;
    // The reverse of Format; a field that is missing or not a number reads as 0, and text
    // that gives no valid date gives zero.
    void FileTimeFromDigitString(const char* text);

    bool operator==(const DBFileTime& o) const { return Compare(o) == 0; }
    bool operator!=(const DBFileTime& o) const { return Compare(o) != 0; }
    bool operator<(const DBFileTime& o) const { return Compare(o) < 0; }
    bool operator>(const DBFileTime& o) const { return Compare(o) > 0; }
    bool operator<=(const DBFileTime& o) const { return Compare(o) <= 0; }
    bool operator>=(const DBFileTime& o) const { return Compare(o) >= 0; }

    ULONGLONG value = 0;
};
static_assert(sizeof(DBFileTime) == 8);

// Row ids in insertion order with a read cursor; duplicates allowed, never sorted.
class Int64IdList {
public:
    Int64IdList() = default;

    std::int32_t Count() const { return static_cast<std::int32_t>(ids_.size()); }
    std::int32_t Capacity() const { return static_cast<std::int32_t>(ids_.capacity()); }
    // The ids in order, or null when there are none.
    const std::int64_t* Data() const { return ids_.empty() ? nullptr : ids_.data(); }

    bool First(std::int64_t* out);
    bool Next(std::int64_t* out);

    void Add(std::int64_t id);
    void AddRange(const std::int64_t* ids, std::int32_t count);
    void Append(const Int64IdList& other);
    void Clear();

private:
    void Reserve(std::size_t needed);

    std::vector<std::int64_t> ids_;
    std::int32_t cursor_ = 0;
};

// The business layer's name for the same list.
using CDBIDVector = Int64IdList;

// An owned byte block and its length. An empty block may still be allocated (a stored
// empty thumbnail differs from none).
class DBByteBuffer {
public:
    DBByteBuffer() = default;
    DBByteBuffer(const DBByteBuffer& other) { Set(other.data_.get(), other.length_); }
    DBByteBuffer& operator=(const DBByteBuffer& other);
    DBByteBuffer(DBByteBuffer&& other) noexcept = default;
    DBByteBuffer& operator=(DBByteBuffer&& other) noexcept = default;

    // Replaces the block with a copy of length bytes. Refused (false, nothing changes) for a
    // negative length or for no bytes with a positive length.
    bool Set(const BYTE* bytes, std::int32_t length);
    void Free();

    const BYTE* Data() const { return data_.get(); }
    std::int32_t Length() const { return length_; }
    bool IsAllocated() const { return data_ != nullptr; }

private:
    std::unique_ptr<BYTE[]> data_;
    std::int32_t length_ = 0;
};

class DBTypedValueSet;

// The bits of an AssetFieldMask: which fields of an asset record hold catalogue or file
// values (loaded mask) and which are to be written (modified mask).
enum AssetFieldMask : std::uint32_t {
    ASSET_FIELD_FILE_TYPE_ID = 0x1,
    ASSET_FIELD_FOLDER_ID = 0x2,
    ASSET_FIELD_NAME = 0x4,
    ASSET_FIELD_CRC = 0x8,
    ASSET_FIELD_SORT_ORDER = 0x10,
    ASSET_FIELD_READ_ONLY = 0x20,
    ASSET_FIELD_HIDDEN = 0x40,
    ASSET_FIELD_HAS_AUDIO = 0x80,
    ASSET_FIELD_HAS_COLOUR_PROFILE = 0x100,
    ASSET_FIELD_ATTRIBUTES = 0x200,
    ASSET_FIELD_MODIFIED = 0x400,
    ASSET_FIELD_CREATED = 0x800,
    ASSET_FIELD_ACCESSED = 0x1000,
    ASSET_FIELD_DATABASE_DATE = 0x2000,
    ASSET_FIELD_EXIF_DATE = 0x4000,
    ASSET_FIELD_LAST_SCAN_COMPLETE = 0x8000,
    ASSET_FIELD_SIZE = 0x10000,
    ASSET_FIELD_WIDTH = 0x20000,
    ASSET_FIELD_HEIGHT = 0x40000,
    ASSET_FIELD_BITS_PER_PIXEL = 0x80000,
    ASSET_FIELD_PAGES = 0x100000,
    ASSET_FIELD_IMAGE_TYPE = 0x200000,
    ASSET_FIELD_CAPTION = 0x400000,
    ASSET_FIELD_AUTHOR = 0x800000,
    ASSET_FIELD_NOTES = 0x1000000,
    ASSET_FIELD_RATING = 0x2000000,
    ASSET_FIELD_HAS_EXIF_SCAN = 0x4000000,
    ASSET_FIELD_CATEGORISED = 0x8000000,
    ASSET_FIELD_HAS_TEXT = 0x10000000,
    ASSET_FIELD_SPARE_VALUE = 0x20000000,
    ASSET_FIELD_FROM_PATH = 0x40000000, // loaded mask only
    ASSET_FIELD_RECORD_CREATED = 0x80000000,
};

// The result of the last catalogue call for one asset record, read per record by batch callers.
enum AssetLookupStatus : BYTE {
    ASSET_NOT_LOOKED_UP = 0,
    ASSET_FOUND = 1,
    ASSET_NOT_IN_CATALOGUE = 3,
    ASSET_NOT_ADDED = 4,
    ASSET_ADDED = 5,
};

// One picture or other file in the catalogue (Asset table).
class CDBAssetRec {
public:
    CDBAssetRec();
    CDBAssetRec(const CDBAssetRec& other);
    CDBAssetRec& operator=(const CDBAssetRec& other);
    virtual ~CDBAssetRec();

    // The field-value set, made on first use.
    DBTypedValueSet* GetOrCreateFieldValues();
    // Adds the fields a row read filled; "made from a path" is never a catalogue field.
    void AddLoadedFields(std::uint32_t requested) { loadedMask |= requested & ~std::uint32_t(ASSET_FIELD_FROM_PATH); }

    std::int64_t assetId = 0;                     // ASSET_ID
    std::int64_t fileTypeId = 0;                  // FILE_TP_ID
    std::int64_t folderId = 0;                    // FOLDER_ID
    std::int64_t imageType = 0;                   // IMAGE_TYPE, a lookup-list item id
    std::string name;                             // NAME, without the folder
    std::int32_t crc = 0;                         // CRC
    std::int32_t sortOrder = -1;                  // SORT_ORDER
    BYTE isReadOnly = 0;                          // ISREADONLY
    BYTE isHidden = 0;                            // ISHIDDEN
    BYTE hasAudio = 0;                            // HASASAUDIO
    BYTE hasColourProfile = 0;                    // HASEMCPROF
    BYTE hasExifScan = 0;                         // HASEXIFSCN
    std::int32_t attributes = 0;                  // ATTRS, the image tag bits
    DBFileTime modified;                          // FTMODIFIED
    DBFileTime created;                           // FTCREATED
    DBFileTime accessed;                          // FTACCESSED
    DBFileTime databaseDate;                      // QORDATE
    DBFileTime exifDate;                          // EXIFDATE
    DBFileTime lastScanComplete;                  // LMTSCNCMPL
    DBFileTime recordCreated;                     // RECCREDATE
    double size = 0.0;                            // SIZE, bytes
    std::int32_t width = 0;                       // WIDTH
    std::int32_t height = 0;                      // HEIGHT
    std::int32_t bitsPerPixel = 0;                // BPP
    std::int32_t pages = 0;                       // NUM_PAGES
    std::string caption;                          // CAPTION
    std::string author;                           // AUTHOR
    std::string notes;                            // NOTES
    std::int32_t rating = 0;                      // RATING
    std::unique_ptr<DBTypedValueSet> fieldValues; // further field values by field id, or none
    DBFileTime TS;
    Int64IdList categoryIds;
    std::int32_t categorised = 0; // in at least one category
    std::int32_t hasText = 0;     // caption, author, notes or keywords present
    std::int32_t spareValue = 0;  // no column
    BYTE removable = 0;
    std::string folderPath;
    std::string path; // the full path the record was made from
    std::uint32_t loadedMask = 0;
    std::uint32_t modifiedMask = 0;
    BYTE lookupStatus = ASSET_NOT_LOOKED_UP;
};

// Folder table.
class CDBFolderRec {
public:
    virtual ~CDBFolderRec() = default;

    std::int64_t folderId = 0;          // FOLDER_ID
    std::int64_t folderRootId = 0;      // FOLD_RT_ID
    std::int64_t parentId = 0;          // PRNT_ID
    std::string name;                   // NAME
    std::int32_t folderType = 0;        // FOLDR_TYPE; bit 0: a stored custom order
    BYTE isExclude = 0;                 // IS_EXCLUDE
    std::int32_t attributes = 0;        // ATTRS
    DBFileTime lastScan;                // LASTSCANDT
    std::int64_t shareDefinitionId = 0; // SHDEFN_ID
    DBFileTime TS;
};

// Category table.
class CDBCategoryRec {
public:
    virtual ~CDBCategoryRec() = default;

    std::int64_t categoryId = 0;        // CAT_ID
    std::int64_t categoryRootId = 0;    // CAT_ROOTID
    std::int64_t parentId = 0;          // PRNT_ID; 0 for a top-level category
    std::string name;                   // NAME
    std::int32_t attributes = 0;        // ATTRIBS
    std::int32_t unstoredValue = 0;     // travels with the record; the catalogue does not store it
    std::int64_t shareDefinitionId = 0; // SHDEFN_ID
    DBFileTime TS;
};

// CategoryRoot table.
class CDBCategoryRootRec {
public:
    virtual ~CDBCategoryRootRec() = default;

    std::int64_t categoryRootId = 0; // CAT_ROOTID
    std::string name;                // NAME
    std::int32_t iconId = 0;         // ICON_ID
    DBFileTime TS;
};

// A byte marked "not set" until a row is read (then 0 or 1).
constexpr BYTE kDBByteNotSet = 255;

// One row of a Thumb table (one table per thumbnail definition).
class CDBThumbRec {
public:
    virtual ~CDBThumbRec() = default;

    // Replaces the image data with a copy; length 0 leaves an allocated empty block.
    bool SetData(const BYTE* bytes, std::int32_t length) { return data_.Set(bytes, length); }
    void FreeData() { data_.Free(); }
    const BYTE* GetData() const { return data_.Data(); }
    std::int32_t GetLength() const { return data_.Length(); } // SIZE

    std::int64_t thumbId = 0;           // THUMB_ID
    std::int64_t thumbDefinitionId = 0; // the definition whose table the row came from
    std::int64_t assetId = 0;           // ASSET_ID
    DBFileTime TS;
    std::int32_t width = 0;   // WIDTH
    std::int32_t height = 0;  // HEIGHT
    std::int32_t quality = 0; // QUALITY
    std::int32_t crc = 0;     // CRC

private:
    DBByteBuffer data_; // THUMBNAIL
};

// FileType table.
class CDBFileTypeRec {
public:
    virtual ~CDBFileTypeRec() = default;

    std::int64_t fileTypeId = 0; // FILE_TP_ID
    std::string name;            // NAME
    std::string extensionList;   // EXT_LIST
    DBFileTime TS;
};

// AssetType table.
class CDBAssetTypeRec {
public:
    virtual ~CDBAssetTypeRec() = default;

    std::int64_t assetTypeId = 0; // ASST_TP_ID
    std::string name;             // NAME
    std::string description;      // DESCR
    DBFileTime TS;
};

// FolderRoot table.
class CDBFolderRootRec {
public:
    virtual ~CDBFolderRootRec() = default;

    std::int64_t folderRootId = 0; // FOLD_RT_ID
    std::string name;              // NAME
    std::string discId;            // DISC_ID
    std::string rootType;          // ROOT_TYPE, e.g. "Removable"
    std::string systemPath;        // SYS_PATH
    std::string catalogueRootPath; // DB_RT_PATH
    DBFileTime TS;
};

// LookupList table: one list of keyed values.
class CDBLookupListRec {
public:
    virtual ~CDBLookupListRec() = default;

    std::int64_t listId = 0; // LUL_ID
    DBFileTime TS;
    std::string name;             // NAME
    std::string keyName;          // KEY_NAME
    std::string valueName;        // VALUE_NAME
    BYTE isKeyHd = kDBByteNotSet; // IS_KEY_HD
    BYTE isKeyAt = kDBByteNotSet; // IS_KEY_AT
};

// LookupListItem table; also used as a plain pair of ids with two texts.
class CDBLookupListItemRec {
public:
    virtual ~CDBLookupListItemRec() = default;

    std::int64_t itemId = 0; // LLITEM_ID
    std::int64_t listId = 0; // LUL_ID
    DBFileTime TS;
    std::string key;   // KEY
    std::string value; // VALUE
};

// FieldSetDefn table.
class CDBFieldSetDefnRec {
public:
    virtual ~CDBFieldSetDefnRec() = default;

    std::int64_t definitionId = 0; // FSD_ID
    DBFileTime TS;
    std::string name;          // NAME
    std::int32_t clientId = 0; // CLIENT_ID, a metadata field number
};

// SyncDevice table.
class CDBSyncDeviceRec {
public:
    virtual ~CDBSyncDeviceRec() = default;

    bool SetData(const BYTE* bytes, std::int32_t length) { return rules_.Set(bytes, length); }
    const BYTE* GetData() const { return rules_.Data(); }
    std::int32_t GetLength() const { return rules_.Length(); } // SYNC_RSIZE

    std::int64_t deviceId = 0;   // SYNCDEV_ID
    std::string name;            // NAME
    std::string deviceIdentity;  // DEV_IDENT
    BYTE isPush = kDBByteNotSet; // IS_PUSH
    BYTE isPull = kDBByteNotSet; // IS_PULL
    std::string lastSyncInfo;    // LSYNC_INFO
    DBFileTime TS;

private:
    DBByteBuffer rules_; // SYNC_RULES
};

// JoinSyncDeviceAsset table: one asset copied to one device.
class CDBJoinSyncDeviceAssetRec {
public:
    virtual ~CDBJoinSyncDeviceAssetRec() = default;

    std::int64_t id = 0;            // ID
    std::int64_t deviceId = 0;      // SYNCDEV_ID
    std::int64_t assetId = 0;       // ASSET_ID
    BYTE isDeleted = kDBByteNotSet; // IS_DELETED
    std::string deviceFilePath;     // DEVFILEPTH
    DBFileTime deviceFileDate;      // DEVFILEDTE
    DBFileTime TS;
};

// One phrase of a search. Several values in the value text are joined by kValueSeparator.
class CDBQueryPhraseRec {
public:
    static constexpr char kValueSeparator = '\x04';

    virtual ~CDBQueryPhraseRec() = default;

    // A missing date stores zero; white space is trimmed from both ends of the field name.
    void Set(const char* field, std::int32_t oper, const char* value, const DBFileTime* first = nullptr,
             const DBFileTime* second = nullptr);
    void AppendValue(const char* text);
    std::int32_t GetValueCount() const;
    // Value number n counted from 1 (empty pieces skipped); empty when there is none.
    std::string GetValue(std::int32_t n) const;
    // ASCII upper-casing, as the searches compare.
    void UpperCaseValue();

    std::string fieldName;
    std::int32_t operatorCode = 0;
    std::string valueText;
    DBFileTime firstDate;
    DBFileTime secondDate;
};

// One row of a date-count answer.
class CDBDateCountRec {
public:
    virtual ~CDBDateCountRec() = default;

    DBFileTime periodStart;
    std::int32_t count = 0;
};

// The date range of an asset-list query.
class CDBDateRangeRec {
public:
    virtual ~CDBDateRangeRec() = default;

    DBFileTime start;
    DBFileTime end;
};

// A span of time for the date queries; a zero FILETIME leaves that end open. Both ends carry
// calendar time as the calendar shows it (no time-zone shift), the end inclusive.
struct CCalendarDateRange {
    FILETIME start{};
    FILETIME end{};

    FILETIME* GetStart(FILETIME* out) const
    {
        *out = start;
        return out;
    }
    FILETIME* GetEnd(FILETIME* out) const
    {
        *out = end;
        return out;
    }
    void SetStart(FILETIME value) { start = value; }
    void SetEnd(FILETIME value) { end = value; }
};

class CDBIdPairRec {
public:
    virtual ~CDBIdPairRec() = default;

    std::int64_t first = 0;
    std::int64_t second = 0;
};

// One file of a catalogue backup or restore.
class CDBBackupAssetRec {
public:
    enum : std::int32_t { kReadOnly = 1, kHidden = 2 };

    virtual ~CDBBackupAssetRec() = default;

    std::int64_t assetId = 0; // 0 for the catalogue's own files
    std::string sourcePath;
    std::string targetPath;
    std::int32_t flags = 0;
};
using CDBBackupFileRec = CDBBackupAssetRec;

// Carries catalogue field ids between the data manager and the catalogue service for the
// conversion of an offline-disc catalogue. Slots are numbered 1 to 20.
class CDBCatalogInfoRec {
public:
    static constexpr int kSlotCount = 20;
    enum Slot : int {
        kSizeSlot = 2,
        kModifiedSlot = 3,
        kWidthSlot = 4,
        kHeightSlot = 5,
        kBitsPerPixelSlot = 6,
        kPagesSlot = 7,
        kImageTagSlot = 8,
        kDatabaseDateSlot = 9,
        kCaptionSlot = 10,
        kNotesSlot = 11,
        kAuthorSlot = 12,
        kKeywordsSlot = 13,
        kImageTypeSlot = 14,
        kField61Slot = 15,
        kKeywordsSecondSlot = 16,
        kImageTypeSecondSlot = 17,
        kOtherCategorySlot = 18, // the 5.x conversion's top category
        kManagerFirstSlot = 19,
        kManagerSecondSlot = 20,
    };

    virtual ~CDBCatalogInfoRec() = default;

    // Slot n (1 to 20); 0 outside that range, and setting outside it does nothing.
    std::int64_t Get(int n) const { return n >= 1 && n <= kSlotCount ? slots[n - 1] : 0; }
    void Put(int n, std::int64_t id)
    {
        if (n >= 1 && n <= kSlotCount)
            slots[n - 1] = id;
    }

    std::int64_t slots[kSlotCount] = {};
};

// A change of file type and image type, kept in a collection keyed by the old file type id.
class CDBUpdateFileAndImageTypeRec {
public:
    virtual ~CDBUpdateFileAndImageTypeRec() = default;

    std::int64_t oldFileTypeId = 0;
    std::int64_t newFileTypeId = 0;
    std::int64_t imageType = 0;
};

// ShareDefinition table. Share type 1 shares a folder, 2 a category.
class CDBShareDefinitionRec {
public:
    virtual ~CDBShareDefinitionRec() = default;

    std::int64_t shareDefinitionId = 0; // SHDEFN_ID
    std::string name;                   // NAME
    std::string password;               // PASSWORD
    std::int32_t shareType = 0;         // SHARE_TYPE
    BYTE enableFreshDownload = 0;       // EN_FRES_DL
    BYTE isRecursive = 0;               // IS_RECURSV
    std::string pageTitle;              // HTML_TITLE
    DBFileTime TS;
};
