// The folder chooser: OK waits for a folder, and the model's notify window comes back.

#include "browser/trees/FolderTreeChooserDlg.h"
#include "browser/trees/tests/FolderTreeFixture.h"

#include <QApplication>
#include <QKeyEvent>

namespace treetest {
namespace {

using FolderTreeChooserTest = FolderTreeFixture;

TEST_F(FolderTreeChooserTest, OKWaitsForAFolderAndTheNotifyWindowComesBack)
{
    CBaseFolderTreeCtrl& pane = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("gamma") != nullptr; }));
    {
        CFolderTreeChooserDlg dialog(&browser_, model_.get());
        ASSERT_TRUE(dialog.OnInitDialog() == FALSE);
        dialog.show();
        CBaseFolderTreeCtrl& tree = *dialog.Tree();
        ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 1 && tree.Model().item(0)->rowCount() == 4; }));
        EXPECT_FALSE(dialog.IsOKEnabled());
        dialog.OnOK();
        EXPECT_FALSE(dialog.GetChosenEntry()) << "OK does nothing without a folder";

        tree.setFocus();
        tree.SetCaretItem(tree.Model().item(0));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&tree, &down);
        EXPECT_TRUE(dialog.IsOKEnabled()) << "the keyboard chooses as well";
        dialog.OnOK();
        ASSERT_TRUE(dialog.GetChosenEntry());
        EXPECT_EQ(dialog.GetChosenEntry()->GetPath(), dir_.file("root/Alpha"));
    }
    EXPECT_EQ(model_->SetNotifyWindow(pane.Handle()), pane.Handle()) << "the pane's tree has the role back";
}

} // namespace
} // namespace treetest
