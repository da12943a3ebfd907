// Where a folder's item goes among its siblings.

#include "browser/trees/TreeOrder.h"

#include <gtest/gtest.h>

namespace {

using Kind = TreeParentKind;
using Special = TreeSpecial;

TreeOrderItem Plain(const char* name) { return {name, std::string("/") + name, Special::kNone, false}; }
TreeOrderItem Marked(const char* name, Special special) { return {name, std::string("/") + name, special, false}; }
TreeOrderItem Volume(const char* path) { return {path, path, Special::kNone, true}; }

TEST(TreeOrder, TheDesktopLeadsWithItsSpecialFoldersInTheirOrder)
{
    // The special folders arrive in any order; the end state is always the same.
    std::vector<TreeOrderItem> desktop;
    for (const TreeOrderItem& child : {Plain("zeta"), Marked("Network", Special::kNetwork), Plain("Alpha"),
                                       Marked("Desktop", Special::kDesktop), Marked("Computer", Special::kComputer),
                                       Plain("beta"), Marked("Documents", Special::kDocuments), Plain("Beta")})
        desktop.insert(desktop.begin() + TreeInsertRow(Kind::kDesktop, desktop, child), child);
    std::vector<std::string> names;
    for (const TreeOrderItem& item : desktop)
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Documents", "Computer", "Network", "Alpha", "Beta", "beta", "zeta",
                                               "Desktop"}));
}

TEST(TreeOrder, VolumesGoAfterTheLastVolumeThatSortsBeforeThem)
{
    const struct {
        std::vector<TreeOrderItem> siblings;
        TreeOrderItem child;
        int row;
    } cases[] = {
        {{Volume("/media/b"), Volume("/media/d")}, Volume("/media/c"), 1},
        {{Volume("/media/b"), Volume("/media/d")}, Volume("/media/e"), 2},
        {{Volume("/media/b"), Volume("/media/d")}, Volume("/media/a"), 2}, // before all: at the end
        {{Volume("/media/B"), Volume("/media/d")}, Volume("/media/a"), 1}, // paths compare exactly
        {{Volume("/media/b"), Plain("share")}, Plain("other"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child.path);
        EXPECT_EQ(TreeInsertRow(Kind::kComputer, c.siblings, c.child), c.row);
    }
    EXPECT_EQ(TreeInsertRow(Kind::kNetwork, {Plain("b"), Plain("c")}, Plain("a")), 2) << "arrival order";
    EXPECT_EQ(TreeInsertRow(Kind::kPlain, {Plain("b"), Plain("c")}, Plain("a")), 0);
    EXPECT_EQ(TreeInsertRow(Kind::kPlain, {Plain("Gamma"), Plain("gamma")}, Plain("GAMMA")), 0);
}

} // namespace
