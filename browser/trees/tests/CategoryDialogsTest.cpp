// The category dialogs: names proposed and refused, renames, icons, and the chooser.

#include "CategoryTreeFixture.h"

#include "browser/trees/CategoryDialogs.h"
#include "core/ProgramHelp.h"
#include "platform/ui/TestKeys.h"

#include <QComboBox>
#include <QLineEdit>

namespace categorytest {
namespace {

class CategoryDialogsTest : public CategoryTreeFixture {
protected:
    void SetName(QWidget* dialog, int id, const std::string& text)
    {
        static_cast<QLineEdit*>(GetDlgItem(dialog, id))->setText(QString::fromStdString(text));
    }
    std::string Name(QWidget* dialog, int id)
    {
        return static_cast<QLineEdit*>(GetDlgItem(dialog, id))->text().toStdString();
    }
};

TEST_F(CategoryDialogsTest, TheCreateDialogProposesAUniqueNameAndRefusesBadOnes)
{
    const std::string album = CategoryString(IDS_NEW_ALBUM);
    Store().AddCategory(albums_, album);
    CCategoryCreateDlg dialog(nullptr, &SharedTree(), NodeOf(albums_), IDS_NEW_ALBUM);
    dialog.OnInitDialog();
    EXPECT_EQ(Name(&dialog, IDC_CREATE_NAME), album + " (2)");
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_CREATE_ICON)->isEnabled()) << "a sub-category has its root's icon";
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_CREATE_SUB), UINT(BST_CHECKED));

    struct Case {
        std::string name;
        bool okEnabled;
        UINT message; // 0: none
        std::string after;
    };
    const Case cases[] = {
        {"   ", false, 0, "   "},
        {".", true, IDS_CATEGORY_NAME_INVALID, "."},
        {"..", true, IDS_CATEGORY_NAME_INVALID, ".."},
        {"a/b", true, IDS_CATEGORY_NAME_INVALID, "a/b"},
        {" " + album + " ", true, IDS_CATEGORY_NAME_EXISTS, album + " (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        SetName(&dialog, IDC_CREATE_NAME, c.name);
        EXPECT_EQ(dialog.IsOKEnabled(), c.okEnabled);
        if (!c.okEnabled)
            continue;
        dialog.OnOK();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], CategoryString(c.message));
        EXPECT_EQ(Name(&dialog, IDC_CREATE_NAME), c.after);
        EXPECT_EQ(dialog.GetResultNode(), nullptr);
    }
    EXPECT_EQ(Store().CallsOf("AddCategory"), 0);

    messages.clear();
    SetName(&dialog, IDC_CREATE_NAME, "  Trip ");
    dialog.OnOK();
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(dialog.GetResultNode(), nullptr);
    EXPECT_EQ(SharedTree().GetNodeName(dialog.GetResultNode()), "Trip");
    EXPECT_EQ(dialog.GetResultNode()->GetParent(), NodeOf(albums_));
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(CategoryDialogsTest, ACatalogueFailureIsToldAndKeepsTheDialogOpen)
{
    CCategoryCreateDlg dialog(nullptr, &SharedTree(), NodeOf(people_), IDS_NEW_CATEGORY);
    dialog.OnInitDialog();
    Store().Refuse("AddCategory");
    SetName(&dialog, IDC_CREATE_NAME, "Friends");
    dialog.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], CategoryString(IDS_CATEGORY_CREATE_FAILED));
    EXPECT_EQ(dialog.GetResultNode(), nullptr);
    EXPECT_NE(dialog.result(), IDOK);
    EXPECT_EQ(SharedTree().GetFirstChild(NodeOf(people_)), nullptr);
}

TEST_F(CategoryDialogsTest, TheCreateDialogAtTheTopLevelOffersTheIcon)
{
    CCategoryCreateDlg dialog(nullptr, &SharedTree(), nullptr, IDS_NEW_CATEGORY);
    dialog.OnInitDialog();
    EXPECT_TRUE(GetDlgItem(&dialog, IDC_CREATE_ICON)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_CREATE_SUB)->isEnabled());
    static_cast<QComboBox*>(GetDlgItem(&dialog, IDC_CREATE_ICON))->setCurrentIndex(6);
    dialog.OnOK();
    ASSERT_NE(dialog.GetResultNode(), nullptr);
    std::int32_t icon = 0;
    EXPECT_TRUE(SharedTree().LookupNodeRootIcon(dialog.GetResultNode(), &icon));
    EXPECT_EQ(icon, 348);
    EXPECT_EQ(SharedTree().GetNodeName(dialog.GetResultNode()), CategoryString(IDS_NEW_CATEGORY));
}

TEST_F(CategoryDialogsTest, F1OnACreateDialogControlOpensItsTopic)
{
    CCategoryCreateDlg dialog(nullptr, &SharedTree(), NodeOf(albums_), IDS_NEW_ALBUM);
    dialog.OnInitDialog();
    dialog.show();
    ProgramHelpRecorder recorder;
    for (int id : {IDC_CREATE_TOP_LEVEL, IDC_CREATE_SUB, IDC_CREATE_NAME, IDC_CREATE_ICON}) {
        QWidget* control = GetDlgItem(&dialog, id);
        control->setEnabled(true); // a disabled control never has the focus
        control->setFocus();
        uitest::PressKey(control, Qt::Key_F1);
    }
    EXPECT_EQ(recorder.Topics(), (std::vector<int>{31, 32, 33, 34}));
}

TEST_F(CategoryDialogsTest, RenamingRefusesASiblingsNameButTakesACaseChange)
{
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    Store().AddCategory(people_, "Family");
    {
        CCategoryEditDlg dialog(nullptr, &SharedTree(), NodeOf(kids));
        dialog.OnInitDialog();
        EXPECT_FALSE(GetDlgItem(&dialog, IDC_EDIT_ICON)->isEnabled());
        SetName(&dialog, IDC_EDIT_NAME, "family");
        dialog.OnOK();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], CategoryString(IDS_CATEGORY_NAME_EXISTS));
        EXPECT_EQ(Name(&dialog, IDC_EDIT_NAME), "Kids") << "the old name comes back";
        EXPECT_NE(dialog.result(), IDOK);

        messages.clear();
        SetName(&dialog, IDC_EDIT_NAME, "KIDS");
        dialog.OnOK();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(SharedTree().GetNodeName(NodeOf(kids)), "KIDS");
        EXPECT_EQ(Store().Category(kids).name, "KIDS");
    }
    CCategoryEditDlg top(nullptr, &SharedTree(), NodeOf(places_));
    top.OnInitDialog();
    EXPECT_TRUE(GetDlgItem(&top, IDC_EDIT_ICON)->isEnabled());
    static_cast<QComboBox*>(GetDlgItem(&top, IDC_EDIT_ICON))->setCurrentIndex(9);
    top.OnOK();
    EXPECT_EQ(Manager().GetRootIcon(Store().RootIDOf(places_)), 351);
}

TEST_F(CategoryDialogsTest, TheFolderDialogStartsWithStructureAndFiles)
{
    CCategoriesAddFolderDlg dialog(nullptr);
    dialog.OnInitDialog();
    dialog.OnOK();
    EXPECT_EQ(dialog.GetMode(), 2);
    CheckDlgButton(&dialog, IDC_FOLDERS_STRUCTURE_AND_FILES, BST_UNCHECKED);
    CheckDlgButton(&dialog, IDC_FOLDERS_ASSIGN_FILES, BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetMode(), 0);
}

TEST_F(CategoryDialogsTest, TheChoosersOKStaysOffOnHeads)
{
    CCategoryTreeChooserDlg dialog(&browser_, nullptr);
    dialog.OnInitDialog();
    ASSERT_NE(dialog.Tree(), nullptr);
    EXPECT_FALSE(dialog.IsOKEnabled());
    dialog.Tree()->SetCaretItem(dialog.Tree()->GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES));
    EXPECT_FALSE(dialog.IsOKEnabled());
    dialog.Tree()->SetCaretItem(dialog.Tree()->FindNodeItem(NodeOf(places_)));
    EXPECT_TRUE(dialog.IsOKEnabled());
    dialog.OnOK();
    ASSERT_NE(dialog.GetResultCategory(), nullptr);
    EXPECT_EQ(dialog.GetResultCategory()->GetID(), places_);
}

} // namespace
} // namespace categorytest
