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

int ReadEntries(CDBTableBase& table, const char* tagName, std::int64_t first, std::int64_t last,
                std::vector<Entry>& out)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const int rc = t4walkKeysDouble(table.FindTag(tagName), static_cast<double>(first), [&](const char* key, long rec) {
        const double id = t4keyDouble(key);
        if (id > static_cast<double>(last))
            return kRangeEnd;
        out.push_back({static_cast<std::int64_t>(id), rec});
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

std::vector<std::int64_t> Intersection(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b)
{
    std::vector<std::int64_t> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace tagids
