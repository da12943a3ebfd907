// The check-box folder tree: what its clicks select and check and what later folders inherit.

#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/tests/FolderTreeFixture.h"

#include <QMouseEvent>

namespace treetest {
namespace {

// The scan wizard's list (2 checked, 3 unchecked) with the model's root hidden.
class ScanList : public CScanFoldersCtrl {
public:
    ScanList(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* companion)
        : CScanFoldersCtrl(browser, model, companion, 0)
    {
    }
};

class CheckBoxTreeTest : public FolderTreeFixture {
protected:
    void Click(ScanList& tree, const QPoint& point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &press);
    }
    QPoint BoxOf(ScanList& tree, CBaseTreeCtrl::Item item)
    {
        const QRect cell = tree.visualRect(item->index());
        return QPoint(cell.left() - 9, cell.center().y());
    }
};

TEST_F(CheckBoxTreeTest, ALabelClickSelectsOnlyTheCheckBoxChecksAndTheWholeSubtreeFollows)
{
    ScanList& tree = Tree<ScanList>();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    EXPECT_FALSE(tree.IsItemChecked(gamma));
    EXPECT_EQ(CBaseFolderTreeCtrl::GetItemStateBits(gamma), 3 << 12) << "every folder shows its box at once";

    const QRect label = tree.visualRect(gamma->index());
    Click(tree, QPoint(label.left() + 4, label.center().y()));
    EXPECT_FALSE(tree.IsItemChecked(gamma)) << "a label click does not check";
    EXPECT_EQ(tree.GetCaretItem(), gamma) << "it selects the folder (once it did not)";

    tree.expand(gamma->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return gamma->rowCount() == 1; }));
    ASSERT_TRUE(tree.HitsCheckBox(gamma, BoxOf(tree, gamma)));
    Click(tree, BoxOf(tree, gamma));
    EXPECT_TRUE(tree.IsItemChecked(gamma));
    EXPECT_TRUE(tree.IsItemChecked(gamma->child(0))) << "loaded sub-folders follow";
    auto* record = dynamic_cast<CScanFoldersCtrl::CScanFolderStorage*>(tree.FindStateStorage(dir_.file("root/Gamma")));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->item, gamma);
    EXPECT_EQ(record->GetState(), 2 << 12);
    EXPECT_FALSE(tree.IsItemChecked(Top("gamma"))) << "a folder differing only in case is another folder";

    // A folder loaded later starts checked.
    CBaseTreeCtrl::Item deep = gamma->child(0);
    tree.expand(deep->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return deep->rowCount() == 1; }));
    EXPECT_TRUE(tree.IsItemChecked(deep->child(0)));

    Click(tree, BoxOf(tree, gamma));
    EXPECT_FALSE(tree.IsItemChecked(deep->child(0)));
}

} // namespace
} // namespace treetest
