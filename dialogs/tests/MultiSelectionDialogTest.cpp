// Ids chosen before open in the chosen list, ids with high bits never do, assigning and
// removing keep list order, and OK writes the chosen order (Cancel writes nothing).

#include "dialogs/MultiSelectionDialog.h"

#include "core/DBRecords.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

CDBLookupListItemRec Item(std::int64_t id, const char* value)
{
    CDBLookupListItemRec item;
    item.itemId = id;
    item.listId = 9;
    item.value = value;
    return item;
}

std::vector<std::string> Texts(QTreeWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.push_back(list->topLevelItem(i)->text(0).toStdString());
    return texts;
}

class MultiSelection : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    CMultiSelectionDlg::ItemReader Reader()
    {
        return [this](std::int64_t listId, std::vector<CDBLookupListItemRec>* items) {
            askedFor = listId;
            *items = {Item(1, "Alpha"), Item(2, "Beta"), Item(3, "Gamma"), Item((std::int64_t{1} << 32) | 4, "Delta"),
                      Item(5, "Epsilon")};
            return true;
        };
    }
    static void Select(QTreeWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }
    std::int64_t askedFor = 0;
};

TEST_F(MultiSelection, EarlierIdsComeBackChosenAndOkWritesTheNewList)
{
    std::vector<std::int32_t> ids = {3, 4, 77, 1};
    CMultiSelectionDlg dialog(Reader(), 9, 0, &ids, nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(askedFor, 9);
    EXPECT_EQ(Texts(dialog.ChosenList()), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(Texts(dialog.AvailableList()), (std::vector<std::string>{"Beta", "Delta", "Epsilon"}))
        << "an id with high bits never starts chosen";
    EXPECT_FALSE(dialog.Item(3808)->isEnabled());
    EXPECT_FALSE(dialog.Item(3738)->isEnabled());

    Select(dialog.AvailableList(), {2, 0});
    EXPECT_TRUE(dialog.Item(3808)->isEnabled());
    qobject_cast<QAbstractButton*>(dialog.Item(3808))->click();
    EXPECT_EQ(Texts(dialog.ChosenList()), (std::vector<std::string>{"Alpha", "Gamma", "Beta", "Epsilon"}));
    Select(dialog.ChosenList(), {0});
    qobject_cast<QAbstractButton*>(dialog.Item(3738))->click();
    EXPECT_EQ(Texts(dialog.AvailableList()), (std::vector<std::string>{"Delta", "Alpha"}));

    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 2, 5})) << "77, no longer in the list, is gone";
}

TEST_F(MultiSelection, ListZeroOrAFailedReadLeavesBothEmptyAndCancelWritesNothing)
{
    std::vector<std::int32_t> ids = {1};
    CMultiSelectionDlg none(Reader(), 0, 0, &ids, nullptr);
    none.OnInitDialog();
    EXPECT_EQ(askedFor, 0);
    EXPECT_EQ(none.AvailableList()->topLevelItemCount() + none.ChosenList()->topLevelItemCount(), 0);

    CMultiSelectionDlg failed([](std::int64_t, std::vector<CDBLookupListItemRec>*) { return false; }, 9, 0, &ids,
                              nullptr);
    failed.OnInitDialog();
    EXPECT_EQ(failed.AvailableList()->topLevelItemCount() + failed.ChosenList()->topLevelItemCount(), 0);
    failed.OnCancel();
    EXPECT_EQ(ids, std::vector<std::int32_t>{1});
}

} // namespace
