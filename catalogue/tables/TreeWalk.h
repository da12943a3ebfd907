#pragma once
// The depth-first walk shared by the tables whose rows link to a parent row (categories,
// folders): each node is visited before its children, the first failure stops the walk, and a
// walk deeper than any real tree is refused, for only a damaged file (a parent cycle) goes there.

#include "core/DBStatus.h"

#include <cstdint>
#include <vector>

namespace catalogue_tree {

constexpr int kDepthLimit = 4096;

// visit(id) answers a status; childIds(id, children) fills the children of id in walk order.
template <class Visit, class ChildIds>
int WalkSubtree(std::int64_t id, Visit& visit, ChildIds& childIds, int depth = 0)
{
    if (depth > kDepthLimit)
        return DB_STATUS_BAD_ARGUMENT;
    int status = visit(id);
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::vector<std::int64_t> children;
    if ((status = childIds(id, children)) != DB_STATUS_SUCCESS)
        return status;
    for (std::int64_t child : children)
        if ((status = WalkSubtree(child, visit, childIds, depth + 1)) != DB_STATUS_SUCCESS)
            return status;
    return DB_STATUS_SUCCESS;
}

} // namespace catalogue_tree
