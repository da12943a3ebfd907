#include "catalogue/operations/search/TagIds.h"

#include "platform/xbase/KeyWalk.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace tagids {

namespace {

// A visit's answer that ends a walk at the end of its range: not an engine result.
constexpr int kRangeEnd = 1;

int WalkStatus(CDBTableBase& table, int rc)
{
    return rc == r4success || rc == kRangeEnd ? DB_STATUS_SUCCESS : table.ToStatus(rc);
}

} // namespace

int WalkEntries(CDBTableBase& table, const char* tagName, std::int64_t first,
                const std::function<int(const Entry&)>& visit)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    const int rc = t4walkKeysDouble(table.FindTag(tagName), static_cast<double>(first), [&](const char* key, long rec) {
        status = visit({static_cast<std::int64_t>(t4keyDouble(key)), rec});
        return status == DB_STATUS_SUCCESS ? 0 : kRangeEnd;
    });
    if (status == kWalkEnd)
        status = DB_STATUS_SUCCESS;
    return rc == kRangeEnd ? status : WalkStatus(table, rc);
}

int FindEntries(CDBTableBase& table, const char* tagName, const std::vector<std::int64_t>& ids,
                std::vector<Entry>& out)
{
    if (ids.empty())
        return DB_STATUS_SUCCESS;
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    auto wanted = ids.begin();
    // Called once per entry of a large tag: the match is made here rather than through a
    // further visit.
    const int rc = t4walkKeysDouble(table.FindTag(tagName), static_cast<double>(ids.front()),
                                    [&](const char* key, long rec) {
                                        const auto id = static_cast<std::int64_t>(t4keyDouble(key));
                                        while (*wanted < id)
                                            if (++wanted == ids.end())
                                                return kRangeEnd;
                                        if (*wanted == id)
                                            out.push_back({id, rec});
                                        return 0;
                                    });
    return WalkStatus(table, rc);
}

int ReadIds(CDBTableBase& table, const char* tagName, std::vector<std::int64_t>& out)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const int rc = t4walkKeys(table.FindTag(tagName), nullptr, 0, [&](const char* key, long) {
        out.push_back(static_cast<std::int64_t>(t4keyDouble(key)));
        return 0;
    });
    Normalise(out);
    return WalkStatus(table, rc);
}

int AddLinkedAssetIds(CDBTableBase& joins, std::int64_t categoryId, std::vector<std::int64_t>& out)
{
    constexpr int kDigits = 10;
    if (!joins.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%010lld", static_cast<long long>(categoryId));
    TAG4* tag = joins.FindTag("CAJ_TAG");
    if (tag && t4keyLength(tag) < 2 * kDigits)
        return joins.ToStatus(e4index);
    const int rc = t4walkKeys(tag, prefix, kDigits, [&](const char* key, long) {
        if (std::string_view(key, kDigits) != std::string_view(prefix, kDigits))
            return kRangeEnd;
        std::int64_t assetId = 0;
        const auto read = std::from_chars(key + kDigits, key + 2 * kDigits, assetId);
        // STRZERO writes stars for a number wider than its digits: such a key names no asset.
        if (read.ec != std::errc() || read.ptr != key + 2 * kDigits)
            return static_cast<int>(e4index);
        out.push_back(assetId);
        return 0;
    });
    return WalkStatus(joins, rc);
}

void Normalise(std::vector<std::int64_t>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void MergeRuns(std::vector<std::int64_t>& ids, std::vector<std::size_t> starts)
{
    auto at = [&](std::size_t i) { return ids.begin() + static_cast<long>(i); };
    while (starts.size() > 1) {
        std::vector<std::size_t> merged;
        for (std::size_t r = 0; r < starts.size(); r += 2) {
            merged.push_back(starts[r]);
            if (r + 1 < starts.size())
                std::inplace_merge(at(starts[r]), at(starts[r + 1]), r + 2 < starts.size() ? at(starts[r + 2]) : ids.end());
        }
        starts = std::move(merged);
    }
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

std::vector<std::int64_t> Intersection(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b)
{
    std::vector<std::int64_t> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace tagids
