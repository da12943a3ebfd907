#pragma once
// CDBQueryInterface: the catalogue questions of the browser, the search pane and the calendar:
// the asset list of a search, a folder's assets, asset ids by folder and name (adding files not
// catalogued yet on request), browse rows, the calendar's date counts, date bounds and the next
// or previous date with pictures, whether assets lie in categories, the pending re-scan list and
// the version of an offline-disc catalogue.
//
// Beside it, the file utilities the business layer and the folder model share: the network form
// of a path, a copy with progress, a path without its mount point, and a tag chosen by name.
//
// Threads: used by the thread that holds the connection; no lock of its own.

#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableRecords.h"
#include "core/Collection.h"
#include "core/DBRecords.h"
#include "platform/xbase/XBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDBConnectionCore;

// One file the caller asks about: its folder and name (and file type, for an add); the answer
// is its asset id (0 when it is not catalogued) and whether it was added now.
struct AssetLookupEntry {
    std::int64_t folderId = 0;
    std::string name;
    std::int64_t assetId = 0;
    std::int64_t fileTypeId = 0;
    std::int32_t added = 0;
};

// Browse flags.
enum : int {
    BROWSE_WITH_CATEGORIES = 0x1,
    BROWSE_ADD_MISSING = 0x2,
};

// The browse row columns that are read as fixed columns; further fields are read as extras.
constexpr int kBrowseFixedColumns = 11;

class CDBQueryInterface {
public:
    explicit CDBQueryInterface(CDBConnectionCore* core);

    int GetAssetList(const char* mask, const std::int64_t* folderIds, int folderCount, const std::int64_t* categoryIds,
                     int categoryCount, const CCalendarDateRange* ranges, int rangeCount, std::int64_t dateFieldId,
                     const CDBQueryPhraseRec* phrases, int phraseCount, const std::string* words, int wordCount,
                     const std::int64_t* wordFieldIds, int wordFieldCount, std::int64_t lookupFieldId,
                     std::uint16_t flags, const std::int64_t* resultFieldIds, int resultFieldCount,
                     const std::uint32_t* fieldMask, CollectionClass<CDBAssetRec>* result, ProgressQueue* queue);
    // includeFolderEntries 0 leaves out the folder entries (file type 1).
    int GetAssetListByFolder(std::int64_t folderId, int includeFolderEntries, CollectionClass<CDBAssetRec>* result);
    int GetAssetID(std::int64_t folderId, const char* name, std::int64_t* assetId);
    // Looks every entry up; with addMissing a file not catalogued is added (DB_STATUS_READ_ONLY
    // on a read-only connection, nothing added). A failed add is answered once the walk ends.
    int GetAssetIDList(AssetLookupEntry* entries, int count, int addMissing);
    // The rows of the entries' files: the first eleven field ids as fixed columns (0: none), the
    // others as extra fields. With BROWSE_ADD_MISSING a file not catalogued is added.
    int GetBrowseInfo(AssetLookupEntry* entries, int count, const std::int64_t* fieldIds, int fieldCount, int flags,
                      std::vector<std::unique_ptr<CDBAssetBasicInfoRec>>* rows);
    // Counts per year (0), month (1), day (2) or hour (3) of the dates from start to end (zero:
    // open), leaving out assets whose boolean field holds the value to leave out.
    int GetDateCount(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut, const FILETIME& start,
                     const FILETIME& end, int unit, const std::int64_t* assetTypeIds, int assetTypeCount,
                     CollectionClass<CDBDateCountRec>* counts);
    // Without pictures the bounds are today's date in the years 1995 and 2004.
    int GetDateRange(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut, const FILETIME& start,
                     const FILETIME& end, const std::int64_t* assetTypeIds, int assetTypeCount, FILETIME* earliest,
                     FILETIME* latest);
    // DB_STATUS_NOT_FOUND when there is no such date.
    int GetNextDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut, const std::int64_t* assetTypeIds,
                    int assetTypeCount, const FILETIME& from, FILETIME* date);
    int GetPreviousDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut,
                        const std::int64_t* assetTypeIds, int assetTypeCount, const FILETIME& from, FILETIME* date);
    // results[i] becomes 1 when asset i lies in the categories as the flags ask, else 0.
    int AreAssetsInCategories(const Int64IdList& assetIds, std::vector<std::int32_t>* results,
                              const Int64IdList& categoryIds, std::uint16_t flags);
    // The assets listed for a new scan since the last call (null when none); taken once.
    int GetReScanVector(std::unique_ptr<Int64IdList>& list);
    // 3 or 4 for a disc catalogue of major version 0 or 1, else 0; always success.
    int GetAmbryxVersion(int* version, const char* folder);

    // The clock GetDateRange reads (UTC); tests set another.
    void SetClock(std::function<void(SYSTEMTIME*)> clock) { clock_ = std::move(clock); }

private:
    int ReadDateFields(std::int64_t dateFieldId, std::int64_t boolFieldId, CDBFieldSetFieldRec& date,
                       CDBFieldSetFieldRec& flag);
    int AddMissing(AssetLookupEntry& entry);

    CDBConnectionCore* core_;
    std::function<void(SYSTEMTIME*)> clock_;
};

// The network form of an absolute path on a network mount: the mount's source followed by the
// rest of the path below its mount point; false (out untouched) for any other path.
bool MappedDriveToUNCPath(std::string& out, const std::string& path);
// Copies source to target (replacing it; the target appears only when complete), adding the
// bytes copied to running and posting each new whole percent of running in total to the queue
// (a total of 0 counts as done: 100). False when the copy failed or the queue was closed.
bool CopyFileWithProgress(const std::string& source, const std::string& target, double total, ProgressQueue* queue,
                          double& running);
// The path below the mount point that holds it ("/" stays "/"; a path on "/" is unchanged).
void StripDriveFromPath(std::string& path);
// The named tag, or record order for none or an unknown name.
void SelectTagByName(DATA4* data, const char* tagName);
