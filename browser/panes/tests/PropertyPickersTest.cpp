// The details-column and information-line pickers over the real metadata table: what is
// offered, the check-box tree's clicks and order, the moves between tree and list, Reset,
// the line counts, and what OK, Cancel and an empty list store.

#include "browser/panes/PropertyPickers.h"

#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\PickerTests";
using Mode = CFieldListPickerDialog::Mode;

struct Stored {
    int tag;
    int group;
    int count;
    bool operator==(const Stored&) const = default;
};

class PropertyPickers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kKeyPath);
        options_ = std::make_unique<COptions>(kKeyPath);
    }

    DataManager::CMetadataManager& Manager() { return metadata_.Manager(); }
    LockedSharedPtr<CFileListOptions> FileList() { return options_->GetFileListOptions(); }
    std::unique_ptr<CFieldListPickerDialog> Open(Mode mode)
    {
        return std::make_unique<CFieldListPickerDialog>(&metadata_.context, FileList(), nullptr, mode);
    }

    std::vector<Stored> Lines(Mode mode)
    {
        CTilesInfoTable lines;
        LockHolder<CFileListOptions> holder(FileList());
        mode == Mode::kTiles ? holder.Get()->GetTilesModeItems(lines) : holder.Get()->GetThumbsModeItems(lines);
        std::vector<Stored> out;
        for (std::int32_t i = 0; i < lines.GetCount(); ++i)
            out.push_back({lines[i]->tag, lines[i]->group, lines[i]->count});
        return out;
    }
    void SetLines(Mode mode, const std::vector<Stored>& stored)
    {
        CTilesInfoTable lines;
        for (const Stored& s : stored)
            lines.Add(new CTilesInfo{s.tag, s.group, s.count});
        LockHolder<CFileListOptions> holder(FileList());
        mode == Mode::kTiles ? holder.Get()->SetTilesModeItems(lines) : holder.Get()->SetThumbsModeItems(lines);
    }
    struct Column {
        int tag;
        int group;
        int width;
        bool operator==(const Column&) const = default;
    };
    std::vector<Column> Columns()
    {
        ColumnInfoTable columns;
        LockHolder<CFileListOptions> holder(FileList());
        holder.Get()->GetDetailsColumns(columns);
        std::vector<Column> out;
        for (std::int32_t i = 0; i < columns.GetCount(); ++i)
            out.push_back({columns[i]->tag, columns[i]->group, holder.Get()->GetColumnWidth(i)});
        return out;
    }
    std::vector<int> Order()
    {
        LockHolder<CFileListOptions> holder(FileList());
        return holder.Get()->GetColumnOrder();
    }

    // The tags of the list's rows, top to bottom.
    static std::vector<int> RowTags(CFieldListPickerDialog& dialog)
    {
        std::vector<int> tags;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            tags.push_back(Tag(dialog, row));
        return tags;
    }
    static int Tag(CFieldListPickerDialog& dialog, int row)
    {
        const auto* data = static_cast<PickerItemData*>(
            dialog.List()->topLevelItem(row)->data(0, Qt::UserRole + 1).value<void*>());
        return data && data->field ? data->field->tag : -1;
    }
    static int TagOf(QTreeWidgetItem* item)
    {
        const auto* data = static_cast<PickerItemData*>(item->data(0, Qt::UserRole + 1).value<void*>());
        return data && data->field ? data->field->tag : -1;
    }
    static std::set<int> TreeTags(CFieldListPickerDialog& dialog)
    {
        std::set<int> tags;
        for (QTreeWidgetItem* item = dialog.Tree()->topLevelItem(0); item; item = dialog.Tree()->GetNextItemPreOrder(item))
            if (TagOf(item) >= 0)
                tags.insert(TagOf(item));
        return tags;
    }
    // The offered field items in the tree's order with their groups.
    static std::vector<std::pair<int, int>> TreeFields(CFieldListPickerDialog& dialog)
    {
        std::vector<std::pair<int, int>> fields;
        for (QTreeWidgetItem* item = dialog.Tree()->topLevelItem(0); item; item = dialog.Tree()->GetNextItemPreOrder(item))
            if (const auto* data = static_cast<PickerItemData*>(item->data(0, Qt::UserRole + 1).value<void*>());
                data && data->field)
                fields.push_back({data->group, data->field->tag});
        return fields;
    }
    void Click(QWidget* viewport, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    dmtest::MetadataContext metadata_;
    std::unique_ptr<COptions> options_;
};

TEST_F(PropertyPickers, CategoriesAndTheColourProfileAreNeverOffered)
{
    for (Mode mode : {Mode::kDetails, Mode::kTiles, Mode::kThumbnails}) {
        auto dialog = Open(mode);
        std::set<int> offered = TreeTags(*dialog);
        for (int tag : RowTags(*dialog))
            offered.insert(tag);
        EXPECT_GT(offered.size(), 20u);
        EXPECT_EQ(offered.count(16), 0u);
        EXPECT_EQ(offered.count(23), 0u);
        // A stored line of those fields opens as nothing offered.
    }
    SetLines(Mode::kTiles, {{23, 1, 2}, {16, 4, 1}});
    auto dialog = Open(Mode::kTiles);
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
}

TEST_F(PropertyPickers, ATextClickNeitherSelectsNorChecksOnlyTheBoxAndSpaceDo)
{
    auto dialog = Open(Mode::kTiles);
    dialog->resize(800, 600);
    dialog->show();
    CMultiplePropertyPickerDialogTree* tree = dialog->Tree();
    tree->expandAll();
    QApplication::processEvents();
    QTreeWidgetItem* field = nullptr;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item && !field; item = tree->GetNextItemPreOrder(item))
        if (TagOf(item) >= 0)
            field = item;
    ASSERT_NE(field, nullptr);
    QTreeWidgetItem* before = tree->currentItem();
    const QRect text = tree->visualItemRect(field);
    Click(tree->viewport(), QPoint(text.right() - 5, text.center().y()));
    EXPECT_EQ(field->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(field->isSelected());
    EXPECT_EQ(tree->currentItem(), before);
    EXPECT_FALSE(dialog->Button(3005)->isEnabled());

    Click(tree->viewport(), tree->CheckBoxRect(field).center());
    EXPECT_EQ(field->checkState(0), Qt::Checked);
    EXPECT_TRUE(dialog->Button(3005)->isEnabled());

    tree->setCurrentItem(field);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(tree, &space);
    EXPECT_EQ(field->checkState(0), Qt::Unchecked);
    // A group is never checkable.
    tree->setCurrentItem(field->parent());
    QApplication::sendEvent(tree, &space);
    EXPECT_EQ(field->parent()->data(0, Qt::CheckStateRole), QVariant());
}

// Checked in any order, added in the tree's order right after the selected row, all selected.
TEST_F(PropertyPickers, AddInsertsTheCheckedFieldsInTreeOrderAfterTheSelectedRow)
{
    SetLines(Mode::kTiles, {{4, 1, 1}, {8, 1, 2}});
    auto dialog = Open(Mode::kTiles);
    ASSERT_EQ(RowTags(*dialog), (std::vector<int>{4, 8}));
    EXPECT_EQ(dialog->List()->topLevelItem(1)->text(1), "2") << "the stored count";
    EXPECT_EQ(dialog->FindFieldItem(1, 4), nullptr) << "a stored line is not offered again";
    EXPECT_EQ(dialog->FindFieldItem(1, 8), nullptr);
    const std::vector<std::pair<int, int>> fields = TreeFields(*dialog);
    ASSERT_GE(fields.size(), 12u);
    // Three fields far apart, checked bottom first.
    const std::vector<std::pair<int, int>> picked = {fields[fields.size() - 1], fields[fields.size() / 2], fields[1]};
    for (const auto& [group, tag] : picked)
        dialog->Tree()->Toggle(dialog->FindFieldItem(group, tag));
    dialog->List()->topLevelItem(0)->setSelected(true);
    dialog->OnAdd();
    EXPECT_EQ(RowTags(*dialog), (std::vector<int>{4, picked[2].second, picked[1].second, picked[0].second, 8}));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(dialog->List()->topLevelItem(row)->isSelected(), row >= 1 && row <= 3) << row;
    for (const auto& [group, tag] : picked)
        EXPECT_EQ(dialog->FindFieldItem(group, tag), nullptr) << "moved out of the tree";
    EXPECT_FALSE(dialog->Button(3005)->isEnabled());
}

TEST_F(PropertyPickers, TheLastFieldOfAGroupTakesItsGroupAlongAndComesBackUnderTheExifGroup)
{
    auto dialog = Open(Mode::kThumbnails);
    // A group nested under group 4 with its fields.
    int nested = -1;
    for (int group = 6; group <= 17 && nested < 0; ++group)
        if (QTreeWidgetItem* item = dialog->FindGroupItem(group); item && item->childCount() > 0)
            nested = group;
    ASSERT_GE(nested, 0);
    QTreeWidgetItem* groupItem = dialog->FindGroupItem(nested);
    ASSERT_NE(groupItem->parent(), nullptr);
    EXPECT_EQ(groupItem->parent(), dialog->FindGroupItem(4));
    const int fieldCount = groupItem->childCount();
    for (int i = 0; i < fieldCount; ++i)
        dialog->Tree()->Toggle(groupItem->child(i));
    dialog->OnAdd();
    EXPECT_EQ(dialog->FindGroupItem(nested), nullptr);
    ASSERT_EQ(dialog->List()->topLevelItemCount(), fieldCount);
    for (int row = 0; row < fieldCount; ++row)
        dialog->List()->topLevelItem(row)->setSelected(true);
    dialog->OnRemove();
    QTreeWidgetItem* back = dialog->FindGroupItem(nested);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->childCount(), fieldCount);
    EXPECT_EQ(back->parent(), dialog->FindGroupItem(4));
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
}

TEST_F(PropertyPickers, ResetGivesTheFlaggedFieldsWithOneLineInTheirOrder)
{
    struct Row {
        Mode mode;
        int flag;
    };
    for (const Row& row : {Row{Mode::kTiles, 8}, Row{Mode::kThumbnails, 16}}) {
        SetLines(row.mode, {{4, 1, 3}});
        auto dialog = Open(row.mode);
        dialog->OnReset();
        std::vector<std::pair<int, int>> expected; // order number, tag
        for (int tag = 0; tag < DataManager::kMetadataFieldCount; ++tag)
            if (const MetadataField* field = Manager().GetField(tag);
                field && (field->viewBits & row.flag) && tag != 16 && tag != 23 && Manager().GetEntry(tag).group >= 0)
                expected.push_back({field->number, tag});
        std::sort(expected.begin(), expected.end());
        std::vector<int> tags;
        for (const auto& [number, tag] : expected)
            tags.push_back(tag);
        ASSERT_FALSE(tags.empty());
        EXPECT_EQ(RowTags(*dialog), tags);
        for (int r = 0; r < dialog->List()->topLevelItemCount(); ++r)
            EXPECT_EQ(dialog->List()->topLevelItem(r)->text(1), "1");
        dialog->accept();
        const std::vector<Stored> stored = Lines(row.mode);
        ASSERT_EQ(stored.size(), tags.size());
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i].count, 1);
    }
    auto details = Open(Mode::kDetails);
    details->OnReset();
    std::vector<int> groups;
    for (int r = 0; r < details->List()->topLevelItemCount(); ++r) {
        const int tag = Tag(*details, r);
        EXPECT_TRUE(Manager().GetField(tag)->viewBits & 1) << tag;
        groups.push_back(Manager().GetEntry(tag).group);
    }
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
}

TEST_F(PropertyPickers, TheLinesCellTakesOneDigitAndZeroKeepsTheCount)
{
    SetLines(Mode::kTiles, {{4, 1, 2}});
    auto dialog = Open(Mode::kTiles);
    struct Row {
        const char* typed;
        const char* shown;
    };
    for (const Row& row : {Row{"5", "5"}, Row{"0", "5"}, Row{"", "5"}, Row{"x", "5"}, Row{"9", "9"}}) {
        dialog->SetLinesFromText(0, row.typed);
        EXPECT_EQ(dialog->List()->topLevelItem(0)->text(1).toStdString(), row.shown) << row.typed;
    }
    // A click on the "Lines" cell opens its editor; one on the name does not.
    dialog->resize(800, 600);
    dialog->show();
    QApplication::processEvents();
    QTreeWidget* list = dialog->List();
    const QRect nameCell = list->visualRect(list->model()->index(0, 0));
    Click(list->viewport(), nameCell.center());
    EXPECT_EQ(list->findChild<QLineEdit*>(), nullptr);
    const QRect linesCell = list->visualRect(list->model()->index(0, 1));
    Click(list->viewport(), linesCell.center());
    QLineEdit* cellEditor = list->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    cellEditor->setText("4");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(cellEditor, &enter);
    QApplication::processEvents();
    EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "4");
    dialog->SetLinesFromText(0, "9");
    // The editor of the cell: one character; the property name has none.
    QAbstractItemDelegate* delegate = dialog->List()->itemDelegate();
    QStyleOptionViewItem option;
    const QModelIndex name = dialog->List()->model()->index(0, 0);
    const QModelIndex lines = dialog->List()->model()->index(0, 1);
    EXPECT_EQ(delegate->createEditor(dialog->List()->viewport(), option, name), nullptr);
    std::unique_ptr<QWidget> editor(delegate->createEditor(dialog->List()->viewport(), option, lines));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(static_cast<QLineEdit*>(editor.get())->maxLength(), 1);
    dialog->accept();
    EXPECT_EQ(Lines(Mode::kTiles), (std::vector<Stored>{{4, 1, 9}}));
}

TEST_F(PropertyPickers, CancelChangesNothingAndAnEmptyListStoresZeroLines)
{
    SetLines(Mode::kThumbnails, {{4, 1, 2}, {8, 1, 1}});
    {
        auto dialog = Open(Mode::kThumbnails);
        dialog->List()->topLevelItem(0)->setSelected(true);
        dialog->OnRemove();
        dialog->OnReset();
        dialog->SetLinesFromText(0, "7");
        dialog->reject();
    }
    EXPECT_EQ(Lines(Mode::kThumbnails), (std::vector<Stored>{{4, 1, 2}, {8, 1, 1}}));
    auto dialog = Open(Mode::kThumbnails);
    for (int row = 0; row < dialog->List()->topLevelItemCount(); ++row)
        dialog->List()->topLevelItem(row)->setSelected(true);
    dialog->OnRemove();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 0);
    dialog->accept();
    EXPECT_TRUE(Lines(Mode::kThumbnails).empty());
}

// The file-name column cannot leave, stays first in the stored table and keeps its width; a
// kept column keeps its width though it moved, a new one gets 100.
TEST_F(PropertyPickers, TheFileNameColumnStaysFirstAndWidthsAreKeptOrNew)
{
    {
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, -1});
        columns.Add(new ColumnInfo{8, 1, -1});
        LockHolder<CFileListOptions> holder(FileList());
        holder.Get()->SetDetailsColumns(columns);
        holder.Get()->SetColumnWidth(0, 230);
        holder.Get()->SetColumnWidth(1, 77);
    }
    auto dialog = Open(Mode::kDetails);
    ASSERT_EQ(RowTags(*dialog), (std::vector<int>{4, 8}));
    dialog->List()->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(dialog->Button(3006)->isEnabled()) << "the file name cannot be removed";
    dialog->OnRemove();
    EXPECT_EQ(RowTags(*dialog), (std::vector<int>{4, 8}));
    dialog->OnMoveDown();
    ASSERT_EQ(RowTags(*dialog), (std::vector<int>{8, 4}));
    const std::pair<int, int> added = TreeFields(*dialog).front();
    dialog->Tree()->Toggle(dialog->FindFieldItem(added.first, added.second));
    dialog->List()->clearSelection();
    dialog->OnAdd();
    ASSERT_EQ(RowTags(*dialog), (std::vector<int>{8, 4, added.second}));
    dialog->accept();
    EXPECT_EQ(Columns(), (std::vector<Column>{{4, 1, 230}, {8, 1, 77}, {added.second, added.first, 100}}));
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2})) << "displayed in the list's order";
}

// The field items of a filled tree in its order: (group, tag).
std::vector<std::pair<int, int>> FilledFields(QTreeWidget* tree)
{
    std::vector<std::pair<int, int>> fields;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        int group = 0;
        int tag = 0;
        if (FieldOfItem(item, &group, &tag))
            fields.push_back({group, tag});
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
    return fields;
}

QTreeWidgetItem* FindFilled(QTreeWidget* tree, int wantedGroup, int wantedTag)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int group = 0;
        int tag = 0;
        if (FieldOfItem(*it, &group, &tag) && group == wantedGroup && tag == wantedTag)
            return *it;
    }
    return nullptr;
}

// Checked bottom first, returned top to bottom; OK only with something checked.
TEST_F(PropertyPickers, TheMultiplePickerReturnsTheCheckedPropertiesInTreeOrder)
{
    CMultiplePropertyPickerDialog dialog(&metadata_.context, nullptr, 0);
    const std::vector<std::pair<int, int>> fields = FilledFields(dialog.Tree());
    std::set<int> tags;
    for (const auto& field : fields)
        tags.insert(field.second);
    EXPECT_EQ(tags.count(16), 0u);
    EXPECT_EQ(tags.count(23), 1u) << "only the single and details pickers leave the categories out";
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    const std::vector<std::pair<int, int>> picked = {fields.back(), fields[fields.size() / 2], fields.front()};
    std::set<int> pickedGroups;
    for (const auto& [group, tag] : picked) {
        dialog.Tree()->Toggle(FindFilled(dialog.Tree(), group, tag));
        pickedGroups.insert(group);
    }
    EXPECT_EQ(pickedGroups.size(), 3u) << "three different groups";
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.Groups(), (std::vector<int>{picked[2].first, picked[1].first, picked[0].first}));
    EXPECT_EQ(dialog.Tags(), (std::vector<int>{picked[2].second, picked[1].second, picked[0].second}));

    CMultiplePropertyPickerDialog search(&metadata_.context, nullptr, 4);
    for (const auto& [group, tag] : FilledFields(search.Tree()))
        EXPECT_TRUE(Manager().GetField(tag)->viewBits & 4) << tag;
}

TEST_F(PropertyPickers, TheSinglePickerTakesOnlyAProperty)
{
    CSinglePropertyPickerDialog dialog(&metadata_.context, nullptr, 0);
    const std::vector<std::pair<int, int>> fields = FilledFields(dialog.Tree());
    for (const auto& [group, tag] : fields) {
        EXPECT_NE(tag, 16);
        EXPECT_NE(tag, 23);
    }
    QTreeWidgetItem* field = FindFilled(dialog.Tree(), fields[3].first, fields[3].second);
    dialog.Tree()->setCurrentItem(field->parent());
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "a group is no property";
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    dialog.Tree()->setCurrentItem(field);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Group(), fields[3].first);
    EXPECT_EQ(dialog.Tag(), fields[3].second);
}

// F1 opens the topic of the control that has the focus.
TEST_F(PropertyPickers, F1OpensTheTopicOfTheFocusedControl)
{
    ProgramHelpRecorder recorder;
    auto dialog = Open(Mode::kDetails);
    dialog->show();
    for (QWidget* control : {static_cast<QWidget*>(dialog->Tree()), static_cast<QWidget*>(dialog->List()),
                             static_cast<QWidget*>(dialog->Button(3004))}) {
        control->setFocus();
        uitest::PressKey(control, Qt::Key_F1);
    }
    CSinglePropertyPickerDialog single(&metadata_.context, nullptr, 0);
    single.show();
    single.Tree()->setFocus();
    uitest::PressKey(single.Tree(), Qt::Key_F1);
    EXPECT_EQ(recorder.Topics(), (std::vector<int>{51, 52, 53, 54}));
}

} // namespace
