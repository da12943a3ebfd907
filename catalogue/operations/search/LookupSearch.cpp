// The lookup-list criteria of the filter query, answered from the value rows of the wanted
// (field, item) pairs rather than from every asset's rows.

#include "catalogue/operations/search/Search.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "platform/xbase/KeyWalk.h"

#include <algorithm>
#include <map>

int CDBSearch::CollectLookupMatches(std::vector<std::int64_t>& found)
{
    // The criteria holding each pair: a row of the pair counts a match for each of them.
    std::map<std::string, std::vector<CDBLookupValueIndexTable*>> holders;
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < indexTables_.GetCount(); ++i) {
        CDBLookupValueIndexTable* table = indexTables_.GetAt(i);
        std::vector<std::string> keys;
        if (table->IsOpen())
            status = table->GetPairKeys(keys);
        for (const std::string& key : keys)
            holders[key].push_back(table);
    }
    std::vector<std::string> keys;
    std::vector<const std::vector<CDBLookupValueIndexTable*>*> holdersOf;
    for (const auto& [key, tables] : holders) {
        keys.push_back(key);
        holdersOf.push_back(&tables);
    }
    std::vector<std::pair<std::int64_t, std::size_t>> rows;
    if (status == DB_STATUS_SUCCESS)
        status = catalog_.LookupValueItem().GetAssetsOfPairKeys(keys, rows);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // Each asset's rows together, as a walk of the asset's values counts them.
    std::sort(rows.begin(), rows.end());
    for (std::size_t first = 0, end = 0; first < rows.size(); first = end) {
        ResetLookupValueMatchCounts(indexTables_);
        for (end = first; end < rows.size() && rows[end].first == rows[first].first; ++end)
            for (CDBLookupValueIndexTable* table : *holdersOf[rows[end].second])
                ++table->matchCount;
        if (AllLookupValueCriteriaMet(indexTables_))
            found.push_back(rows[first].first);
    }
    return DB_STATUS_SUCCESS;
}

int CDBSearch::FindLiveAssets(std::vector<std::int64_t>& assetIds, std::vector<long>& recNos)
{
    // A value row may outlive its asset: only the assets still there count.
    TAG4* live = catalog_.Asset().FindTag("ID_ND_TAG");
    if (!live)
        return DB_STATUS_TERMINATED;
    const std::vector<double> keys(assetIds.begin(), assetIds.end());
    std::vector<long> found(assetIds.size());
    const int rc = t4seekDoublesRecNo(live, keys.data(), keys.size(), found.data());
    if (rc < 0)
        return catalog_.Asset().ToStatus(rc);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < assetIds.size(); ++i) {
        if (found[i] == 0)
            continue;
        assetIds[kept++] = assetIds[i];
        recNos.push_back(found[i]);
    }
    assetIds.resize(kept);
    return DB_STATUS_SUCCESS;
}

int CDBSearch::RestrictToLookupMatches(RelationQuery& relation, bool& done)
{
    done = false;
    std::vector<std::int64_t> matches;
    int status = CollectLookupMatches(matches);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assets = catalog_.Asset();
    if (filter_.empty() && folderIds_.Count() == 0 && !restriction_) {
        done = true;
        current_ = mainResult_.get();
        std::vector<long> recNos;
        if ((status = FindLiveAssets(matches, recNos)) != DB_STATUS_SUCCESS)
            return status;
        // With no stage after this one, the matches are the result: their records are read in
        // file order straight away, with no id table between (the main result stays unopened).
        if (categoryIds_.Count() == 0 && !uncategorized_ && !wordSearch_)
            return FillFromRecords(matches, recNos);
        if ((status = mainResult_->Create()) != DB_STATUS_SUCCESS)
            return status;
        return mainResult_->AddIDArray(matches.data(), static_cast<std::int32_t>(matches.size()));
    }
    lookupSet_ = std::make_unique<CDBTempTable>(assets.GetConnection());
    if ((status = lookupSet_->Create()) == DB_STATUS_SUCCESS)
        status = lookupSet_->AddIDArray(matches.data(), static_cast<std::int32_t>(matches.size()));
    if (status == DB_STATUS_SUCCESS)
        status = relation.AddSlave(*lookupSet_, "ASSET_ID", "TEMPID_TAG", relate4skipRec);
    return status;
}
