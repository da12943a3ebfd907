#pragma once
// Ids read from a table's tags alone, without its records: the category stages match assets,
// links and earlier results on ids, and the tags hold every id they need (as an SQL engine reads
// a covering index) where a relation would read each record of every table it joins.
//
// Threads: used by the thread that holds the tables' connection.

#include "catalogue/tables/DBTableBase.h"

#include <cstdint>
#include <vector>

namespace tagids {

// An entry of a numeric tag: the number it keeps and its record.
struct Entry {
    std::int64_t id = 0;
    long recNo = 0;
};

// The entries of a numeric tag from the number first up to last, in the tag's order.
int ReadEntries(CDBTableBase& table, const char* tagName, std::int64_t first, std::int64_t last,
                std::vector<Entry>& out);
// The ids of every entry of a numeric tag, sorted, without repeats.
int ReadIds(CDBTableBase& table, const char* tagName, std::vector<std::int64_t>& out);
// Adds the asset ids of a category's live links (JoinCategoryAsset's CAJ_TAG, whose keys hold
// both ids as ten digits), in ascending order.
int AddLinkedAssetIds(CDBTableBase& joins, std::int64_t categoryId, std::vector<std::int64_t>& out);

// Sorts and drops repeats.
void Normalise(std::vector<std::int64_t>& ids);
// The ids of a (sorted) that are also in b (sorted).
std::vector<std::int64_t> Intersection(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);

} // namespace tagids
