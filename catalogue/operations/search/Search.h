#pragma once
// CDBSearch: the catalogue's search. One object serves one search on one connection: the caller
// describes the criteria (Init, and optionally InitStringORSearch, SetResultFields and
// SetAssetIDRestriction) and calls DoSearch once, which fills a list of asset records keyed by
// asset id, or hands it over in batches of 500 through a progress queue.
//
// The assets are narrowed in stages, each writing asset ids into a scratch id table that the
// next stage relates to through TEMPID_TAG: the folders, then the filter query (date ranges,
// phrases, lookup-list items, file and asset types, user fields) run as a relation on the Asset
// table, then the categories, then the words; the last stage's records are read at the end.
//
// Criteria become one xBase filter text. Every value that comes from the caller is either read
// as a number and written back in canonical form, or made a literal with QuoteForExpression, so
// no value can change what the filter does. Text is upper-cased ASCII-only, as the engine's
// UPPER.
//
// Calculations that the filter calls ("DateExpr", and one per word-search pass) are registered
// on the connection's engine instance and all removed on every way out of DoSearch.
//
// Threads: used by the thread that holds the connection; one search at a time per connection.

#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableRecords.h"
#include "catalogue/tables/TempTable.h"
#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDBAssetSideTable;
class CDBCatalog;
class CDBConnectionCore;
class FolderPathCache;
class RemovableRootCache;
class RelationQuery;

// SearchFlags. The browser's search pane sends its request as a SearchRequestNotification
// (code 28) whose fields reach a search as: searchText the file and folder name pattern,
// scope the folders, categories the categories, phrases one per condition (images only is
// "AssetTypeID" is the image asset type), strings the words, ids the text fields the words are
// sought in, value1 and value2 the low and high halves of the keywords field id (0 for none),
// flags these bits: folder and category sub-trees 0x001 and 0x002, words sought 0x010, in
// category names 0x020, all words 0x040, whole words 0x080, the whole database 0x200, in folder
// names 0x800.
enum : std::uint16_t {
    SEARCH_FOLDER_SUBTREE = 0x001,
    SEARCH_CATEGORY_SUBTREE = 0x002,
    SEARCH_ALL_CATEGORIES = 0x004,
    SEARCH_UNCATEGORIZED = 0x008,
    SEARCH_WORDS = 0x010,
    SEARCH_WORDS_IN_CATEGORIES = 0x020,
    SEARCH_ALL_WORDS = 0x040,
    SEARCH_WHOLE_WORDS = 0x080,
    SEARCH_WORDS_EVERYWHERE = 0x200,
    SEARCH_SKIP_FOLDER_ENTRIES = 0x400,
    SEARCH_WORDS_IN_FOLDERS = 0x800,
};

// Operator codes of a query phrase (typQueryPhraseOper).
enum typQueryPhraseOper : std::int32_t {
    QP_EQUAL = 1,
    QP_NOT_EQUAL = 2,
    QP_LESS = 3,
    QP_LESS_EQUAL = 4,
    QP_GREATER = 5,
    QP_GREATER_EQUAL = 6,
    QP_BETWEEN = 7,
    QP_ANY = 8,
    QP_ALL = 9,
    QP_CONTAINS = 10,
    QP_EXACT = 11,
};

// Relation flags that the phrases set.
enum : int {
    SEARCH_RELATE_FILE_TYPE = 1,
    SEARCH_RELATE_LOOKUP = 2,
    SEARCH_RELATE_ASSET_TYPE = 4,
};

// One batch of an asset-list search posted through a progress queue; the receiver takes it.
class AssetListBatch : public ProgressPayload {
public:
    CollectionClass<CDBAssetRec> records{true};
};

// The records per batch posted through a progress queue.
constexpr int kSearchBatchSize = 500;

class CDBSearch {
public:
    // A search on the catalogue of one connected connection, with the field mask 23.
    explicit CDBSearch(CDBConnectionCore& core);
    virtual ~CDBSearch();
    CDBSearch(const CDBSearch&) = delete;
    CDBSearch& operator=(const CDBSearch&) = delete;

    // DB_STATUS_BAD_ARGUMENT when nothing is to be searched; DB_STATUS_TABLE_MISSING when a table
    // of the connection is not open. mask null (no mask) differs from "" (a mask matching all).
    int Init(const char* mask, const std::int64_t* folderIds, int folderCount, const std::int64_t* categoryIds,
             int categoryCount, const CCalendarDateRange* ranges, int rangeCount, std::int64_t dateFieldId,
             const CDBQueryPhraseRec* phrases, int phraseCount, std::uint16_t flags,
             CollectionClass<CDBAssetRec>* result, ProgressQueue* queue);
    // The words (every one is tested), the text fields (Asset columns of type 5 or 6) and one
    // lookup-list field (0 for none).
    int InitStringORSearch(const std::string* words, int wordCount, const std::int64_t* fieldIds, int fieldCount,
                           std::int64_t lookupFieldId);
    int SetResultFields(const std::int64_t* fieldIds, int count, const std::uint32_t* mask);
    // Only the first call counts.
    int SetAssetIDRestriction(const Int64IdList& assetIds);
    int DoSearch();

    // ---- filter texts

    // The AND of every phrase's text; the relation flags and user-field tables are noted.
    int BuildPhraseExpression(std::string& out);
    static int BuildNumericExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                      std::string& out, const std::string& prefix);
    static int BuildBooleanExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                      std::string& out, const std::string& prefix);
    static int BuildDateExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                   std::string& out, const std::string& prefix);
    static int BuildStringExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                     std::string& out, const std::string& prefix);
    static int BuildMemoExpression(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field,
                                   std::string& out, const std::string& prefix);
    int BuildLookupListCriterion(const CDBQueryPhraseRec& phrase, const CDBFieldSetFieldRec& field);
    // Registers "DateExpr" for the date ranges and appends "DateExpr()" to the filter.
    int BuildDateRangeFilter();
    static void ParseFileMask(const char* mask, std::vector<std::string>& patterns, bool lowerCase);
    static bool MatchesFileMask(const std::vector<std::string>& patterns, const std::string& name);
    // The fixed start of every pattern, as NAME_TAG keys begin (upper-cased ASCII, at most the
    // key's length); none when one pattern has no fixed start.
    static std::vector<std::string> FileMaskPrefixes(const std::vector<std::string>& patterns);
    // The field description of a criteria name; DB_STATUS_BAD_ARGUMENT for an unknown name.
    static int DescribeCriterion(const std::string& name, CDBFieldSetFieldRec& field, int& relationFlags);

    // ---- word search

    int RunWordSearch();
    static bool ContainsWord(const std::string& text, const std::string& word);
    // The query of one text-field pass over column.
    std::string WordQuery(const std::string& column) const;
    // The calculation text of a lookup, folder or category pass over alias->column.
    std::string WordCalculation(const std::string& alias, const char* column) const;

    const std::string& GetFilter() const { return filter_; }
    int GetRelationFlags() const { return relationFlags_; }

private:
    struct Caches;

    int ReadField(std::int64_t fieldId, CDBFieldSetFieldRec& field);
    int PhraseText(const CDBQueryPhraseRec& phrase, std::string& text);
    void AppendToFilter(const std::string& text);
    int RegisterCalculation(const std::string& text, const char* name);
    // The folders searched (with their sub-trees under 0x001), ascending.
    int CollectSearchedFolders();
    // The searched folders as a slave of the filter query, through an id table.
    int AddFolderSlave(RelationQuery& relation);
    // Whether the folders are the filter query's only criterion and no stage follows: their
    // records are then found from a tag alone (FindFolderRecords).
    bool FoldersAlone() const;
    int FindFolderRecords();
    int RunFilterQuery();
    // The date ranges alone in the filter query: the live assets whose date lies in one, read
    // from a tag over the date column into the main result (done); nothing is done when the
    // Asset table has no such tag.
    int RunDateRangesFromTag(const std::string& column, bool& done);
    // The ids (ascending) of the assets whose lookup-list values meet every lookup criterion:
    // read from the value rows of the criteria's pairs alone.
    int CollectLookupMatches(std::vector<std::int64_t>& found);
    // Narrows the filter query's walk to the lookup matches; or, when nothing else narrows it,
    // makes the matches that are live assets the main result, or the records read out when no
    // later stage follows (done is then true).
    int RestrictToLookupMatches(RelationQuery& relation, bool& done);
    // Keeps the ids (ascending) that are live assets, and appends the record of each kept one.
    int FindLiveAssets(std::vector<std::int64_t>& assetIds, std::vector<long>& recNos);
    int RunUncategorizedQuery();
    int DoCategoryQuery(bool fillMode);
    // The categories an asset is looked for in: a group per selected category (with its live
    // descendants under 0x002, else the selected ids one by one); an asset linked to one of a
    // group's categories has the group.
    int CollectCategoryGroups(std::vector<std::vector<std::int64_t>>& groups);
    // The assets (sorted ids) that have one group, or every group under 0x004.
    int FindCategoryAssets(const std::vector<std::vector<std::int64_t>>& groups, std::vector<std::int64_t>& assetIds);
    // Keeps the ids of live assets that the main result holds, when it was built; recNos gets
    // their Asset records.
    int KeepLiveRestricted(std::vector<std::int64_t>& assetIds, std::vector<long>& recNos);
    // Fills from Asset records by number; assetIds are their ids, or empty to take each record's
    // own (a record deleted since it was found is then passed over).
    int FillFromRecords(const std::vector<std::int64_t>& assetIds, const std::vector<long>& recNos);
    int FillAssetRecList();
    int RunFileMaskSearch();
    bool MaskTakesCurrent(const std::vector<std::string>& patterns, const std::string& name);
    // The (asset id, record) of every live record the mask takes: all records, or those
    // NAME_TAG has from the prefixes on.
    int CollectMaskMatches(const std::vector<std::string>& patterns, std::vector<std::pair<std::int64_t, long>>& found);
    int CollectMaskMatches(const std::vector<std::string>& patterns, const std::vector<std::string>& prefixes,
                           std::vector<std::pair<std::int64_t, long>>& found);
    int AddAssetToResult(std::int64_t assetId, int progress, Caches& caches, bool seek);
    int AddRecordToResult(std::unique_ptr<CDBAssetRec> record, int progress, Caches& caches);
    int PostBatch(int status, int progress);
    // Posts the batches filled while a walk held the catalogue's indexes (a post may wait for
    // the consumer, who may be waiting to write).
    int PostHeldBatches();
    int PostLast(int status);
    int GeneralSearch();
    // Word search steps.
    int CollectAssetTextMatches(RELATE4* relation, const FieldSetFieldRecCollection& fields);
    // The pass over every Asset record, when no earlier stage restricts it.
    int ScanAssetTextMatches(const std::string& query, const FieldSetFieldRecCollection& fields);
    int CollectWordMatches(RELATE4* relation, CDBTableBase& master, CDBTableBase& slave, const char* column);
    bool TextMatchesWords(const std::string& text) const;
    int RunTextFieldPass(const CDBFieldSetFieldRec& field, const FieldSetFieldRecCollection& fields);
    int RunLookupPass(const CDBFieldSetFieldRec& field);
    int RunNamePass(CDBTableBase& master, CDBTableBase& slave, const char* slaveKey, const char* calcName);
    bool Restricted() const;

    CDBConnectionCore& core_;
    CDBCatalog& catalog_;
    CollectionClass<CDBAssetRec>* result_ = nullptr;
    std::unique_ptr<AssetListBatch> batch_;
    // While set, full batches wait in heldBatches_ (with their progress) instead of being posted.
    bool holdBatches_ = false;
    std::vector<std::pair<std::unique_ptr<AssetListBatch>, int>> heldBatches_;
    ProgressQueue* queue_ = nullptr;
    std::unique_ptr<CDBTempTable> folderSet_;
    std::unique_ptr<CDBTempTable> mainResult_;
    std::unique_ptr<CDBTempTable> wordResult_;
    std::unique_ptr<CDBTempTable> categoryResult_;
    std::unique_ptr<CDBTempTable> restriction_;
    std::unique_ptr<CDBTempTable> lookupSet_;
    CDBTempTable* current_ = nullptr;
    // The filter query's records (and their ids, or none when the records give them) when no
    // stage follows it: filled from directly.
    bool fillFound_ = false;
    std::vector<std::int64_t> foundIds_;
    std::vector<long> foundRecs_;
    LookupValueIndexTableList indexTables_{true};
    Int64IdList folderIds_;
    std::vector<std::int64_t> searchedFolders_;
    Int64IdList categoryIds_;
    std::vector<CCalendarDateRange> dateRanges_;
    std::vector<CDBQueryPhraseRec> phrases_;
    std::int64_t dateFieldId_ = 0;
    bool hasMask_ = false;
    std::string mask_;
    std::vector<std::string> patterns_;
    std::vector<std::string> words_;
    std::vector<std::int64_t> wordFieldIds_;
    std::int64_t lookupFieldId_ = 0;
    std::uint16_t flags_ = 0;
    bool uncategorized_ = false;
    bool wordSearch_ = false;
    Int64IdList resultFieldIds_;
    std::uint32_t fieldMask_ = 23;
    std::string filter_;
    int relationFlags_ = 0;
    std::map<std::int64_t, CDBAssetSideTable*> userTables_;
    int calcNumber_ = 0;
};

// The range test of a date column (both bounds inclusive; an upper bound alone leaves out missing
// dates); empty when both bounds are zero.
std::string BuildDateRangeExpression(const std::string& column, const FILETIME& lower, const FILETIME& upper);
