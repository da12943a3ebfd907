#pragma once
// Where a folder's item goes among its siblings. Under the Desktop the special folders come
// first (Documents, Computer, the Network) and the Desktop itself last, the other children
// sorted by name between them; under Computer a volume goes after the last volume whose path
// sorts before its own (the others keep their arrival order); under the Network arrival order
// holds; elsewhere names sort ignoring case, names that differ only in case in their exact
// order. Paths compare exactly.

#include <string>
#include <vector>

enum class TreeParentKind { kPlain, kDesktop, kComputer, kNetwork };
enum class TreeSpecial { kNone, kDocuments, kComputer, kNetwork, kDesktop };

struct TreeOrderItem {
    std::string name;
    std::string path;
    TreeSpecial special = TreeSpecial::kNone;
    bool volumeRoot = false;
};

// The row the child takes among the siblings (already in their order).
int TreeInsertRow(TreeParentKind parent, const std::vector<TreeOrderItem>& siblings, const TreeOrderItem& child);
