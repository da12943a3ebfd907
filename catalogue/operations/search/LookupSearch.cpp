// The lookup-list criteria of the filter query, answered from the value rows of the wanted
// (field, item) pairs rather than from every asset's rows.

#include "catalogue/operations/search/Search.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/RelationQuery.h"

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

int CDBSearch::RestrictToLookupMatches(RelationQuery& relation, bool& done)
{
    done = false;
    std::vector<std::int64_t> matches;
    int status = CollectLookupMatches(matches);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assets = catalog_.Asset();
    if (filter_.empty() && !folderSet_->IsOpen() && !restriction_) {
        // Only the assets still there: a value row may outlive its asset.
        done = true;
        current_ = mainResult_.get();
        if ((status = mainResult_->Create()) != DB_STATUS_SUCCESS)
            return status;
        TAG4* live = assets.FindTag("ID_ND_TAG");
        if (!live)
            return DB_STATUS_TERMINATED;
        const std::vector<double> keys(matches.begin(), matches.end());
        std::vector<char> there(matches.size());
        status = assets.ToStatus(t4seekDoubles(live, keys.data(), static_cast<int>(keys.size()), there.data()));
        if (status != DB_STATUS_SUCCESS)
            return status;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < matches.size(); ++i)
            if (there[i])
                matches[kept++] = matches[i];
        return mainResult_->AddIDArray(matches.data(), static_cast<std::int32_t>(kept));
    }
    lookupSet_ = std::make_unique<CDBTempTable>(assets.GetConnection());
    if ((status = lookupSet_->Create()) == DB_STATUS_SUCCESS)
        status = lookupSet_->AddIDArray(matches.data(), static_cast<std::int32_t>(matches.size()));
    if (status == DB_STATUS_SUCCESS)
        status = relation.AddSlave(*lookupSet_, "ASSET_ID", "TEMPID_TAG", relate4skipRec);
    return status;
}
