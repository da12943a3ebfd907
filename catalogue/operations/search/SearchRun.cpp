// The stages of the search: folders, the filter query, categories, words, and the reading of
// the records that remain, whole or in batches through the progress queue.

#include "catalogue/operations/search/Search.h"
#include "catalogue/operations/search/TagIds.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetSideTable.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderPathCache.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "platform/xbase/KeyWalk.h"
#include "platform/xbase/Walk.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

struct CDBSearch::Caches {
    explicit Caches(ITableConnection* connection) : paths(connection), removable(connection) {}
    // With the Asset columns found once for the records to come.
    explicit Caches(CDBAssetTable& assets) : Caches(assets.GetConnection()) { assets.FindReadColumns(columns); }
    FolderPathCache paths;
    RemovableRootCache removable;
    CDBAssetTable::ReadColumns columns;
};

namespace {

// A relation move's status: success for a record, DB_STATUS_NOT_FOUND at the end.
int MoveStatus(CDBTableBase& table, int rc)
{
    if (rc == r4success)
        return DB_STATUS_SUCCESS;
    if (rc == r4eof || rc == r4bof)
        return DB_STATUS_NOT_FOUND;
    const int status = table.ToStatus(rc);
    return status == DB_STATUS_SUCCESS ? DB_STATUS_NOT_FOUND : status;
}

std::int64_t IdOf(CDBTableBase& table, const char* column) { return table.GetFieldInt64(table.FindColumn(column)); }

} // namespace

CDBSearch::CDBSearch(CDBConnectionCore& core) : core_(core), catalog_(*core.GetCatalog()) {}

CDBSearch::~CDBSearch() = default;

int CDBSearch::Init(const char* mask, const std::int64_t* folderIds, int folderCount, const std::int64_t* categoryIds,
                    int categoryCount, const CCalendarDateRange* ranges, int rangeCount, std::int64_t dateFieldId,
                    const CDBQueryPhraseRec* phrases, int phraseCount, std::uint16_t flags,
                    CollectionClass<CDBAssetRec>* result, ProgressQueue* queue)
{
    core_.Trace("CDBSearch::Init", "Search Init Start");
    if (folderIds && folderCount > 0)
        folderIds_.AddRange(folderIds, folderCount);
    if (categoryIds && categoryCount > 0)
        categoryIds_.AddRange(categoryIds, categoryCount);
    for (int i = 0; ranges && i < rangeCount; ++i)
        dateRanges_.push_back(ranges[i]);
    for (int i = 0; phrases && i < phraseCount; ++i)
        phrases_.push_back(phrases[i]);
    dateFieldId_ = dateFieldId;
    flags_ = flags;
    uncategorized_ = categoryIds_.Count() == 0 && (flags & SEARCH_UNCATEGORIZED);
    if (!mask && folderIds_.Count() == 0 && categoryIds_.Count() == 0 && dateRanges_.empty() && phrases_.empty() &&
        !uncategorized_)
        return DB_STATUS_BAD_ARGUMENT;
    queue_ = queue;
    if (queue) {
        batch_ = std::make_unique<AssetListBatch>();
        result_ = &batch_->records;
    } else {
        result_ = result;
    }
    int status = DB_STATUS_SUCCESS;
    for (DBTableKind kind : {DBTableKind::Asset, DBTableKind::Folder, DBTableKind::Category,
                             DBTableKind::JoinCategoryAsset, DBTableKind::LookupValueItem, DBTableKind::FileType,
                             DBTableKind::JoinAssetTypeFileType}) {
        CDBTableBase* table = catalog_.GetTable(kind);
        if (!table || !table->IsOpen())
            status = DB_STATUS_TABLE_MISSING;
    }
    if (!result_)
        status = DB_STATUS_BAD_ARGUMENT;
    ITableConnection* connection = catalog_.Asset().GetConnection();
    folderSet_ = std::make_unique<CDBTempTable>(connection);
    mainResult_ = std::make_unique<CDBTempTable>(connection);
    wordResult_ = std::make_unique<CDBTempTable>(connection);
    categoryResult_ = std::make_unique<CDBTempTable>(connection);
    current_ = mainResult_.get();
    if (status == DB_STATUS_SUCCESS) {
        hasMask_ = mask != nullptr;
        mask_ = mask ? mask : "";
        ParseFileMask(mask, patterns_, true);
    }
    core_.Trace("CDBSearch::Init", "Search Init End");
    return status;
}

int CDBSearch::SetResultFields(const std::int64_t* fieldIds, int count, const std::uint32_t* mask)
{
    resultFieldIds_.Clear();
    if (fieldIds && count > 0)
        resultFieldIds_.AddRange(fieldIds, count);
    if (mask)
        fieldMask_ = *mask;
    return DB_STATUS_SUCCESS;
}

int CDBSearch::SetAssetIDRestriction(const Int64IdList& assetIds)
{
    if (restriction_)
        return DB_STATUS_SUCCESS;
    restriction_ = std::make_unique<CDBTempTable>(catalog_.Asset().GetConnection());
    if (restriction_->Create() == DB_STATUS_SUCCESS)
        restriction_->AddIDArray(assetIds.Data(), assetIds.Count());
    return DB_STATUS_SUCCESS;
}

int CDBSearch::DoSearch()
{
    if (!result_)
        return DB_STATUS_BAD_ARGUMENT;
    core_.Trace("CDBSearch::DoSearch", "Search Do Start");
    const bool M = hasMask_ && !mask_.empty();
    const bool F = folderIds_.Count() > 0, K = categoryIds_.Count() > 0, D = !dateRanges_.empty();
    const bool P = !phrases_.empty(), U = uncategorized_, W = wordSearch_, R = restriction_ != nullptr;
    if (M && !F && !K && !D && !P && !U && !W && !R) {
        const int status = RunFileMaskSearch();
        core_.Trace("CDBSearch::DoSearch", "End of DoSearch(), only doing FileMask search");
        return status;
    }
    if (K && !M && !F && !D && !P && !U && !W && !R) {
        const int status = DoCategoryQuery(true);
        core_.Trace("CDBSearch::DoSearch", "End of DoCategoryQuery(), only doing Category search");
        return status;
    }
    const int status = GeneralSearch();
    core_.Trace("CDBSearch::DoSearch", "Search Do End");
    return status;
}

int CDBSearch::GeneralSearch()
{
    int status = CollectSearchedFolders();
    if (status == DB_STATUS_SUCCESS)
        status = BuildDateRangeFilter();
    if (status == DB_STATUS_SUCCESS && !phrases_.empty()) {
        std::string text;
        status = BuildPhraseExpression(text);
        if (status == DB_STATUS_SUCCESS)
            AppendToFilter(text);
    }
    if (status == DB_STATUS_SUCCESS) {
        if (FoldersAlone())
            status = FindFolderRecords();
        else if (!filter_.empty() || (relationFlags_ & SEARCH_RELATE_LOOKUP) || folderIds_.Count() > 0)
            status = RunFilterQuery();
        else if (restriction_)
            current_ = restriction_.get();
    }
    if (status == DB_STATUS_SUCCESS && (categoryIds_.Count() > 0 || uncategorized_))
        status = uncategorized_ ? RunUncategorizedQuery() : DoCategoryQuery(false);
    if (status == DB_STATUS_SUCCESS && wordSearch_) {
        status = wordResult_->Create();
        if (status == DB_STATUS_SUCCESS)
            status = RunWordSearch();
        current_ = wordResult_.get();
    }
    core_.Trace("CDBSearch::DoSearch", "Search just before FillAssetRecList");
    if (status == DB_STATUS_SUCCESS && fillFound_)
        status = FillFromRecords(foundIds_, foundRecs_);
    else if (status == DB_STATUS_SUCCESS && current_->IsOpen())
        status = FillAssetRecList();
    else if (status == DB_STATUS_SUCCESS)
        status = PostLast(status);
    // A later search on this connection must never evaluate a calculation of this one.
    expr4calcReset(catalog_.Asset().GetEngine());
    return status;
}

int CDBSearch::CollectSearchedFolders()
{
    searchedFolders_.clear();
    if (!(flags_ & SEARCH_FOLDER_SUBTREE)) {
        searchedFolders_.assign(folderIds_.Data(), folderIds_.Data() + folderIds_.Count());
    } else {
        for (std::int32_t i = 0; i < folderIds_.Count(); ++i) {
            Int64IdList subtree;
            const int status = catalog_.Folder().CollectSubtreeIDs(folderIds_.Data()[i], subtree);
            if (status != DB_STATUS_SUCCESS)
                return status;
            searchedFolders_.insert(searchedFolders_.end(), subtree.Data(), subtree.Data() + subtree.Count());
        }
    }
    tagids::Normalise(searchedFolders_);
    return DB_STATUS_SUCCESS;
}

int CDBSearch::AddFolderSlave(RelationQuery& relation)
{
    int status = folderSet_->Create();
    if (status == DB_STATUS_SUCCESS)
        status = folderSet_->AddIDArray(searchedFolders_.data(), static_cast<std::int32_t>(searchedFolders_.size()));
    if (status == DB_STATUS_SUCCESS)
        status = relation.AddSlave(*folderSet_, "FOLDER_ID", "TEMPID_TAG", relate4skipRec);
    return status;
}

bool CDBSearch::FoldersAlone() const
{
    const bool last = !wordSearch_ && categoryIds_.Count() == 0 && !uncategorized_;
    return last && folderIds_.Count() > 0 && filter_.empty() && relationFlags_ == 0 && userTables_.empty() &&
           !restriction_ && catalog_.Asset().FindTag("F_ID_TAG");
}

// The folders' records are found under their keys in F_ID_TAG, no record read, and handed to the
// fill, which reads each once in file order: the filter query would read every one to find it
// and the fill read it again. Deleted records are passed over by the fill.
int CDBSearch::FindFolderRecords()
{
    CDBAssetTable& assets = catalog_.Asset();
    const std::vector<double> keys(searchedFolders_.begin(), searchedFolders_.end());
    foundIds_.clear();
    foundRecs_.clear();
    // Each folder's records come in ascending order: their runs are merged, not sorted.
    std::vector<std::size_t> runs;
    const int rc = t4walkKeysDoubles(assets.FindTag("F_ID_TAG"), keys.data(), keys.size(), [&](std::size_t which, long recNo) {
        if (runs.size() <= which)
            runs.resize(which + 1, foundRecs_.size());
        foundRecs_.push_back(recNo);
        return 0;
    });
    if (rc != r4success)
        return assets.ToStatus(rc);
    tagids::MergeRuns(foundRecs_, std::move(runs));
    current_ = mainResult_.get();
    fillFound_ = true;
    return DB_STATUS_SUCCESS;
}

int CDBSearch::RunFilterQuery()
{
    CDBAssetTable& assets = catalog_.Asset();
    RelationQuery relation(assets);
    int status = DB_STATUS_SUCCESS;
    if (folderIds_.Count() > 0)
        status = AddFolderSlave(relation);
    if (status == DB_STATUS_SUCCESS && restriction_)
        status = relation.AddSlave(*restriction_, "ASSET_ID", "TEMPID_TAG", relate4skipRec);
    // The assets that meet the lookup criteria come from the rows of the wanted pairs, a few
    // against every asset's rows; the walk keeps only those.
    const bool lookup = relationFlags_ & SEARCH_RELATE_LOOKUP;
    if (status == DB_STATUS_SUCCESS && lookup) {
        bool done = false;
        status = RestrictToLookupMatches(relation, done);
        if (done)
            return status;
    }
    CDBTableBase& fileTypes = catalog_.FileType();
    RELATE4* fileTypeRelation = nullptr;
    if (status == DB_STATUS_SUCCESS && (relationFlags_ & (SEARCH_RELATE_FILE_TYPE | SEARCH_RELATE_ASSET_TYPE)))
        status = relation.AddSlave(fileTypes, "FILE_TP_ID", "ID_TAG", relate4blank, relate4exact, nullptr,
                                   &fileTypeRelation);
    CDBTableBase& assetTypes = catalog_.JoinAssetTypeFileType();
    const bool assetType = relationFlags_ & SEARCH_RELATE_ASSET_TYPE;
    if (status == DB_STATUS_SUCCESS && assetType)
        status = relation.AddSlave(assetTypes, "FILE_TP_ID", "FTYPID_TAG", relate4blank, relate4exact,
                                   fileTypeRelation);
    for (auto it = userTables_.begin(); status == DB_STATUS_SUCCESS && it != userTables_.end(); ++it)
        status = relation.AddSlave(*it->second, "ASSET_ID", "ID_TAG", relate4blank);
    if (status == DB_STATUS_SUCCESS && !filter_.empty()) {
        status = relation.SetQuery(filter_.c_str());
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetSort("ASSET_ID");
        // The rows are sorted by id whatever order they are found in: without a tag the engine
        // reads the records where they lie rather than one by one in a tag's order.
        d4tagSelect(assets.GetDataHandle(), nullptr);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    RELATE4* handle = relation.Handle();
    relate4retain(handle, 1);
    // When no stage follows, the records found go to the fill as they are, where a scratch table
    // of their ids would have each id sought in the Asset index again.
    const bool last = !wordSearch_ && categoryIds_.Count() == 0 && !uncategorized_;
    current_ = mainResult_.get();
    if (!last && (status = mainResult_->Create()) != DB_STATUS_SUCCESS)
        return status;
    relation.NoteWalk();
    // The fill reads the records anyway: it gets their numbers alone, without the rows being
    // shown here (their ids and the asset type's deletion are read only in a walk).
    if (last && !assetType && !(lookup && filter_.empty())) {
        foundIds_.clear();
        foundRecs_.clear();
        const int rc = relate4masterRecords(handle, foundRecs_);
        status = rc == r4success ? DB_STATUS_SUCCESS : MoveStatus(assets, rc);
        fillFound_ = status == DB_STATUS_SUCCESS || status == DB_STATUS_NOT_FOUND;
        return fillFound_ ? DB_STATUS_SUCCESS : status;
    }
    // Added at the end in one go: each addition alone writes the id table out.
    std::vector<std::pair<std::int64_t, long>> found;
    DATA4* data = assets.GetDataHandle();
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    // Each master record has one row: the walk visits each once. It only reads, so its records
    // come read ahead.
    const int rc = relate4walk(handle, [&] {
        const bool live = !d4deleted(data) && !(assetType && d4deleted(assetTypes.GetDataHandle()));
        if (!live)
            return static_cast<int>(r4success);
        const std::int64_t assetId = assets.GetFieldInt64(idColumn);
        if (found.empty() || found.back().first != assetId)
            found.emplace_back(assetId, d4recNo(data));
        return static_cast<int>(r4success);
    });
    status = rc == r4success ? DB_STATUS_SUCCESS : MoveStatus(assets, rc);
    if (status != DB_STATUS_NOT_FOUND && status != DB_STATUS_SUCCESS)
        return status;
    // Lookup criteria alone leave the walk without a sort: the ids go in ascending order all the
    // same.
    if (lookup && filter_.empty())
        std::sort(found.begin(), found.end());
    std::vector<std::int64_t> ids;
    ids.reserve(found.size());
    for (const auto& [id, recNo] : found)
        ids.push_back(id);
    if (!last)
        return mainResult_->AddIDArray(ids.data(), static_cast<std::int32_t>(ids.size()));
    foundIds_ = std::move(ids);
    foundRecs_.clear();
    for (const auto& [id, recNo] : found)
        foundRecs_.push_back(recNo);
    fillFound_ = true;
    return DB_STATUS_SUCCESS;
}

int CDBSearch::RunUncategorizedQuery()
{
    current_ = categoryResult_.get();
    // With no word search after it, the assets found go to the fill with their records (found
    // under the same keys): an id table would have each id sought in the Asset index again.
    const bool last = !wordSearch_;
    int status = last ? DB_STATUS_SUCCESS : categoryResult_->Create();
    // As SQL's "id NOT IN (SELECT asset FROM joins)": the linked ids and the folder entries'
    // records come from tags alone, and the live assets from ID_ND_TAG in id order.
    CDBAssetTable& assets = catalog_.Asset();
    std::vector<std::int64_t> linked;
    if (status == DB_STATUS_SUCCESS)
        status = tagids::ReadIds(catalog_.JoinCategoryAsset(), "AID_ND_TAG", linked);
    std::vector<long> folderRecs;
    if (status == DB_STATUS_SUCCESS)
        status = tagids::WalkEntries(assets, "FTYPID_TAG", 1, [&](const tagids::Entry& e) {
            if (e.id != 1)
                return tagids::kWalkEnd;
            folderRecs.push_back(e.recNo);
            return static_cast<int>(DB_STATUS_SUCCESS);
        });
    std::sort(folderRecs.begin(), folderRecs.end());
    const bool restricted = mainResult_->IsOpen();
    std::vector<std::int64_t> kept;
    if (status == DB_STATUS_SUCCESS && restricted)
        status = tagids::ReadIds(*mainResult_, "TEMPID_TAG", kept);
    std::vector<std::int64_t> found;
    std::vector<long> foundRecs;
    auto link = linked.begin(), keep = kept.begin();
    if (status == DB_STATUS_SUCCESS)
        status = tagids::WalkEntries(assets, "ID_ND_TAG", INT64_MIN, [&](const tagids::Entry& e) {
            link = std::lower_bound(link, linked.end(), e.id);
            if (restricted && (keep = std::lower_bound(keep, kept.end(), e.id)) == kept.end())
                return tagids::kWalkEnd;
            if ((link == linked.end() || *link != e.id) && (!restricted || *keep == e.id) &&
                !std::binary_search(folderRecs.begin(), folderRecs.end(), e.recNo)) {
                found.push_back(e.id);
                foundRecs.push_back(e.recNo);
            }
            return static_cast<int>(DB_STATUS_SUCCESS);
        });
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (last) {
        foundIds_ = std::move(found);
        foundRecs_ = std::move(foundRecs);
        fillFound_ = true;
        return DB_STATUS_SUCCESS;
    }
    return categoryResult_->AddIDArray(found.data(), static_cast<std::int32_t>(found.size()));
}

int CDBSearch::CollectCategoryGroups(std::vector<std::vector<std::int64_t>>& groups)
{
    if (!(flags_ & SEARCH_CATEGORY_SUBTREE)) {
        std::vector<std::int64_t> ids(categoryIds_.Data(), categoryIds_.Data() + categoryIds_.Count());
        tagids::Normalise(ids);
        for (std::int64_t id : ids)
            groups.push_back({id});
        return DB_STATUS_SUCCESS;
    }
    for (std::int32_t i = 0; i < categoryIds_.Count(); ++i) {
        Int64IdList subtree;
        const int status = catalog_.Category().CollectSubtreeIDs(categoryIds_.Data()[i], subtree);
        if (status != DB_STATUS_SUCCESS)
            return status == DB_STATUS_NOT_FOUND || status == DB_STATUS_REFERENCE_MISSING ? DB_STATUS_NOT_FOUND
                                                                                          : status;
        if (subtree.Count() == 0)
            return DB_STATUS_NOT_FOUND;
        groups.emplace_back(subtree.Data(), subtree.Data() + subtree.Count());
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::FindCategoryAssets(const std::vector<std::vector<std::int64_t>>& groups,
                                  std::vector<std::int64_t>& assetIds)
{
    const bool all = flags_ & SEARCH_ALL_CATEGORIES;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Each category's links come in ascending asset id: its run is merged in, not sorted.
        std::vector<std::int64_t> linked;
        std::vector<std::size_t> runs;
        for (std::int64_t categoryId : groups[g]) {
            runs.push_back(linked.size());
            const int status = tagids::AddLinkedAssetIds(catalog_.JoinCategoryAsset(), categoryId, linked);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        tagids::MergeRuns(linked, runs);
        if (g == 0) {
            assetIds = std::move(linked);
        } else if (all) {
            assetIds = tagids::Intersection(assetIds, linked);
        } else {
            std::vector<std::int64_t> both;
            std::set_union(assetIds.begin(), assetIds.end(), linked.begin(), linked.end(), std::back_inserter(both));
            assetIds = std::move(both);
        }
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::KeepLiveRestricted(std::vector<std::int64_t>& assetIds, std::vector<long>& recNos)
{
    int status = DB_STATUS_SUCCESS;
    if (mainResult_->IsOpen()) {
        std::vector<std::int64_t> kept;
        if ((status = tagids::ReadIds(*mainResult_, "TEMPID_TAG", kept)) != DB_STATUS_SUCCESS)
            return status;
        assetIds = tagids::Intersection(assetIds, kept);
    }
    // Links to assets that are gone are dropped.
    std::vector<tagids::Entry> live;
    status = tagids::FindEntries(catalog_.Asset(), "ID_ND_TAG", assetIds, live);
    assetIds.clear();
    for (const tagids::Entry& e : live) {
        assetIds.push_back(e.id);
        recNos.push_back(e.recNo);
    }
    return status;
}

// The records are read in file order with their neighbours, where a seek each would read them
// one by one. A batch is never posted under the hold: a consumer that writes to the catalogue
// while the queue is full would wait for the hold, and the hold for the consumer. So with a queue
// the walk pauses before the record that can fill the batch, and that record is read alone.
int CDBSearch::FillFromRecords(const std::vector<std::int64_t>& assetIds, const std::vector<long>& recNos)
{
    Caches caches(catalog_.Asset());
    CDBAssetTable& assets = catalog_.Asset();
    DATA4* data = assets.GetDataHandle();
    const long total = static_cast<long>(recNos.size());
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    std::size_t i = 0;
    int status = DB_STATUS_SUCCESS;
    auto visit = [&] {
        const int progress = static_cast<int>(100 * static_cast<long>(i + 1) / total);
        const std::size_t at = i++;
        if (assetIds.empty()) {
            // A record deleted since it was found is passed over.
            if (!d4deleted(data))
                status = AddAssetToResult(assets.GetFieldInt64(idColumn), progress, caches, false);
        } else {
            // A record changed by another writer between stretches is sought by its id instead.
            const bool here = !d4deleted(data) && assets.GetFieldInt64(idColumn) == assetIds[at];
            status = AddAssetToResult(assetIds[at], progress, caches, !here);
        }
        return status == DB_STATUS_SUCCESS ? static_cast<int>(r4success) : r4terminate;
    };
    int rc = r4success;
    // Records spread in runs are read ahead only as far as the records wanted.
    struct Expecting {
        DATA4* data;
        ~Expecting() { d4expectRecords(data, nullptr, 0); }
    } expecting{data};
    d4expectRecords(data, recNos.data(), recNos.size());
    while (rc == r4success && status == DB_STATUS_SUCCESS && i < recNos.size()) {
        std::size_t room = recNos.size() - i;
        if (queue_ && result_)
            room = std::min<std::size_t>(room, kSearchBatchSize - 1 - std::min(result_->GetCount(), kSearchBatchSize - 1));
        if (room > 0)
            rc = d4walkRecords(data, recNos.data() + i, room, visit);
        else if ((rc = d4go(data, recNos[i])) == r4success)
            rc = visit();
    }
    if (status == DB_STATUS_SUCCESS && rc != r4success)
        status = assets.ToStatus(rc);
    return PostLast(status);
}

int CDBSearch::DoCategoryQuery(bool fillMode)
{
    current_ = categoryResult_.get();
    int status = categoryResult_->Create();
    std::vector<std::vector<std::int64_t>> groups;
    if (status == DB_STATUS_SUCCESS)
        status = CollectCategoryGroups(groups);
    std::vector<std::int64_t> assetIds;
    if (status == DB_STATUS_SUCCESS)
        status = FindCategoryAssets(groups, assetIds);
    std::vector<long> recNos;
    if (status == DB_STATUS_SUCCESS)
        status = KeepLiveRestricted(assetIds, recNos);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (fillMode)
        return FillFromRecords(assetIds, recNos);
    return categoryResult_->AddIDArray(assetIds.data(), static_cast<std::int32_t>(assetIds.size()));
}

int CDBSearch::FillAssetRecList()
{
    Caches caches(catalog_.Asset());
    CDBTempTable& ids = *current_;
    CDBAssetTable& assets = catalog_.Asset();
    DATA4* data = ids.GetDataHandle();
    d4tagSelect(data, nullptr);
    const long total = d4recCount(data);
    // One walk over the ids (in the order they were found) finds their assets: the engine looks
    // them up in stretches, where a seek each would lock the index, check its header and read
    // the record alone for every id.
    RelationQuery relation(ids);
    int status = relation.AddSlave(assets, "TEMPID", "ID_ND_TAG", relate4blank);
    long counter = 100;
    // The visit only reads, so the records come read ahead; each batch it fills is posted
    // outside the walk's hold (the post may wait for a consumer who waits to write).
    holdBatches_ = true;
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEachRead(
            [&] {
                if (d4deleted(data))
                    return static_cast<int>(DB_STATUS_SUCCESS);
                const std::int64_t assetId = IdOf(ids, "TEMPID");
                const int progress = total > 0 ? static_cast<int>(counter / total) : 0;
                counter += 100;
                // An id without a live asset is sought alone, which answers for it as a seek does.
                const bool found = !d4eof(assets.GetDataHandle()) && IdOf(assets, "ASSET_ID") == assetId;
                const int added = AddAssetToResult(assetId, progress, caches, !found);
                return added == DB_STATUS_SUCCESS && !heldBatches_.empty() ? RelationQuery::kPause : added;
            },
            [&] { return PostHeldBatches(); });
    holdBatches_ = false;
    const int posted = PostHeldBatches();
    return PostLast(status != DB_STATUS_SUCCESS ? status : posted);
}

int CDBSearch::AddAssetToResult(std::int64_t assetId, int progress, Caches& caches, bool seek)
{
    auto record = std::make_unique<CDBAssetRec>();
    record->assetId = assetId;
    CDBAssetTable& assets = catalog_.Asset();
    int status = DB_STATUS_SUCCESS;
    if (resultFieldIds_.Count() > 0 && core_.GetAssetInterface())
        status = core_.GetAssetInterface()->InitFields(record->GetOrCreateFieldValues(), &resultFieldIds_);
    std::uint32_t mask = fieldMask_ & ~std::uint32_t(ASSET_LOADED_FOLDER_PATH | ASSET_LOADED_REMOVABLE);
    if (status == DB_STATUS_SUCCESS)
        status = assets.ReadAssetWithValues(assetId, mask, resultFieldIds_, *record, seek ? 1 : 0, &caches.columns);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return AddRecordToResult(std::move(record), progress, caches);
}

int CDBSearch::AddRecordToResult(std::unique_ptr<CDBAssetRec> record, int progress, Caches& caches)
{
    if (!MatchesFileMask(patterns_, record->name))
        return DB_STATUS_SUCCESS;
    if ((flags_ & SEARCH_SKIP_FOLDER_ENTRIES) && record->fileTypeId == 1)
        return DB_STATUS_SUCCESS;
    int status = DB_STATUS_SUCCESS;
    if (fieldMask_ & ASSET_LOADED_FOLDER_PATH)
        status = caches.paths.FillAssetPath(*record);
    if (status == DB_STATUS_SUCCESS && (fieldMask_ & ASSET_LOADED_REMOVABLE))
        status = caches.removable.FillAssetRemovable(*record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::int64_t id = record->assetId;
    if (result_->Add(id, record.get()))
        record.release();
    if (queue_ && result_->GetCount() >= kSearchBatchSize)
        return PostBatch(0, progress);
    return DB_STATUS_SUCCESS;
}

int CDBSearch::PostHeldBatches()
{
    auto held = std::move(heldBatches_);
    heldBatches_.clear();
    for (auto& [batch, progress] : held) {
        if (!queue_->Post(static_cast<ProgressPayload*>(batch.get()), 0, progress)) {
            batch_.reset();
            result_ = nullptr;
            return DB_STATUS_CANCELLED;
        }
        batch.release();
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::PostBatch(int status, int progress)
{
    if (holdBatches_ && status == 0) {
        heldBatches_.emplace_back(std::move(batch_), progress);
        batch_ = std::make_unique<AssetListBatch>();
        result_ = &batch_->records;
        return DB_STATUS_SUCCESS;
    }
    AssetListBatch* batch = batch_.get();
    if (!queue_->Post(static_cast<ProgressPayload*>(batch), status, progress)) {
        batch_.reset();
        result_ = nullptr;
        return DB_STATUS_CANCELLED;
    }
    batch_.release();
    if (status == 0) {
        batch_ = std::make_unique<AssetListBatch>();
        result_ = &batch_->records;
    } else {
        result_ = nullptr;
    }
    return DB_STATUS_SUCCESS;
}

// The end of a search through a queue: the remaining list goes with the final status 513.
int CDBSearch::PostLast(int status)
{
    if (!queue_ || !batch_ || status != DB_STATUS_SUCCESS)
        return status;
    return PostBatch(DB_SERVICE_SUCCESS, 100);
}

std::vector<std::string> CDBSearch::FileMaskPrefixes(const std::vector<std::string>& patterns)
{
    std::vector<std::string> prefixes;
    for (const std::string& pattern : patterns) {
        // A pattern without a star matches anywhere in the name (MatchesFileMask).
        const std::size_t wild = pattern.find_first_of("*?[\\");
        if (pattern.find('*') == std::string::npos || wild == 0)
            return {};
        prefixes.push_back(CDBAssetTable::NameKeyStart(pattern, wild));
    }
    return prefixes;
}

int CDBSearch::RunFileMaskSearch()
{
    std::vector<std::string> patterns;
    ParseFileMask(mask_.c_str(), patterns, true);
    CDBAssetTable& assets = catalog_.Asset();
    const std::vector<std::string> prefixes = FileMaskPrefixes(patterns);
    std::vector<std::pair<std::int64_t, long>> found;
    int status = prefixes.empty() || !assets.FindTag("NAME_TAG") ? CollectMaskMatches(patterns, found)
                                                                 : CollectMaskMatches(patterns, prefixes, found);
    d4tagSelect(assets.GetDataHandle(), assets.FindTag("ID_ND_TAG"));
    // In the order of the ids, as a walk of ID_ND_TAG hands them.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    Caches caches(catalog_.Asset().GetConnection());
    const long total = static_cast<long>(found.size());
    long counter = 100;
    for (std::size_t i = 0; i < found.size() && status == DB_STATUS_SUCCESS; ++i, counter += 100) {
        status = assets.ToStatus(d4go(assets.GetDataHandle(), found[i].second));
        if (status == DB_STATUS_SUCCESS)
            status = AddAssetToResult(found[i].first, static_cast<int>(counter / total), caches, false);
    }
    return PostLast(status);
}

// Whether the current Asset record, whose name is given, is one the mask search hands over.
bool CDBSearch::MaskTakesCurrent(const std::vector<std::string>& patterns, const std::string& name)
{
    CDBAssetTable& assets = catalog_.Asset();
    if (d4deleted(assets.GetDataHandle()) || !MatchesFileMask(patterns, name))
        return false;
    return !(flags_ & SEARCH_SKIP_FOLDER_ENTRIES) || assets.GetFieldInt64(assets.FindColumn("FILE_TP_ID")) != 1;
}

int CDBSearch::CollectMaskMatches(const std::vector<std::string>& patterns,
                                  std::vector<std::pair<std::int64_t, long>>& found)
{
    CDBAssetTable& assets = catalog_.Asset();
    DATA4* data = assets.GetDataHandle();
    d4tagSelect(data, nullptr);
    FIELD4* column = assets.FindColumn("NAME");
    std::string name;
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        assets.GetFieldString(column, name);
        if (MaskTakesCurrent(patterns, name))
            found.emplace_back(IdOf(assets, "ASSET_ID"), d4recNo(data));
    }
    return rc == r4eof ? DB_STATUS_SUCCESS : assets.ToStatus(rc);
}

// Only the names that begin with a pattern's fixed start can match it: NAME_TAG's keys (names
// upper-cased, as the prefixes are) are read alone from each prefix on while they begin with it,
// and then only the records under them, in file order with their neighbours (a skip through the
// tag locks the index and reads its record alone at every step).
int CDBSearch::CollectMaskMatches(const std::vector<std::string>& patterns, const std::vector<std::string>& prefixes,
                                  std::vector<std::pair<std::int64_t, long>>& found)
{
    constexpr int kPastPrefix = 1;
    CDBAssetTable& assets = catalog_.Asset();
    TAG4* tag = assets.FindTag("NAME_TAG");
    std::vector<long> recNos;
    for (const std::string& prefix : prefixes) {
        const int rc = t4walkKeys(tag, prefix.data(), static_cast<int>(prefix.size()), [&](const char* key, long recNo) {
            if (std::memcmp(key, prefix.data(), prefix.size()) != 0)
                return kPastPrefix;
            recNos.push_back(recNo);
            return 0;
        });
        if (rc != r4success && rc != kPastPrefix)
            return assets.ToStatus(rc);
    }
    std::sort(recNos.begin(), recNos.end());
    recNos.erase(std::unique(recNos.begin(), recNos.end()), recNos.end());
    DATA4* data = assets.GetDataHandle();
    FIELD4* column = assets.FindColumn("NAME");
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    std::string name;
    const int rc = d4walkRecords(data, recNos.data(), recNos.size(), [&] {
        assets.GetFieldString(column, name);
        if (MaskTakesCurrent(patterns, name))
            found.emplace_back(assets.GetFieldInt64(idColumn), d4recNo(data));
        return static_cast<int>(r4success);
    });
    return rc == r4success ? DB_STATUS_SUCCESS : assets.ToStatus(rc);
}
