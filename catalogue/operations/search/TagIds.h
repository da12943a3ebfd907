#pragma once
// Ids read from a table's tags alone, without its records: the category stages match assets,
// links and earlier results on ids, and the tags hold every id they need (as an SQL engine reads
// a covering index) where a relation would read each record of every table it joins.
//
// Threads: used by the thread that holds the tables' connection.

#include "catalogue/tables/DBTableBase.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tagids {

// An entry of a numeric tag: the number it keeps and its record.
struct Entry {
    std::int64_t id = 0;
    long recNo = 0;
};

// A visit's answer that ends a walk early without failing it.
constexpr int kWalkEnd = 1;
// Each entry of a numeric tag from the number first on, in the tag's order, until visit answers
// kWalkEnd (success) or a status.
int WalkEntries(CDBTableBase& table, const char* tagName, std::int64_t first,
                const std::function<int(const Entry&)>& visit);
// The entries of a numeric tag whose numbers are among ids (sorted, without repeats): their ids
// and records, in the tag's order.
int FindEntries(CDBTableBase& table, const char* tagName, const std::vector<std::int64_t>& ids,
                std::vector<Entry>& out);
// The ids of every entry of a numeric tag, sorted, without repeats.
int ReadIds(CDBTableBase& table, const char* tagName, std::vector<std::int64_t>& out);
// Adds the asset ids of a category's live links (JoinCategoryAsset's CAJ_TAG, whose keys hold
// both ids as ten digits), in ascending order.
int AddLinkedAssetIds(CDBTableBase& joins, std::int64_t categoryId, std::vector<std::int64_t>& out);

// Sorts and drops repeats.
void Normalise(std::vector<std::int64_t>& ids);
// The same for ids made of ascending runs, each starting at one of starts (ascending): the runs
// are merged pairwise.
void MergeRuns(std::vector<std::int64_t>& ids, std::vector<std::size_t> starts);
// The ids of a (sorted) that are also in b (sorted).
std::vector<std::int64_t> Intersection(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);

} // namespace tagids
