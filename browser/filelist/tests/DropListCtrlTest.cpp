// The yes/no list of the scan wizard's folder page and the drag source's answers.

#include "browser/filelist/DropListCtrl.h"
#include "browser/filelist/DropTarget.h"
#include "model/EntryClipboard.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QMimeData>
#include <QScrollBar>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

class DropListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list_ = std::make_unique<CDropListCtrl>();
        list_->setColumnCount(4);
        list_->setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column)
                list_->setItem(row, column, new QTableWidgetItem(column >= 2 ? "是" : "x"));
            list_->SetRowRecord(row, records_[row]);
        }
        list_->resize(400, 200);
        list_->show();
        QApplication::processEvents();
    }
    // Opens the choice on the cell, picks the entry (or cancels with Escape) and ends the edit.
    void Choose(int row, int column, const QString& answer, bool escape = false)
    {
        CComboItem* combo = list_->ShowChoiceCombo(row, column);
        ASSERT_NE(combo, nullptr);
        combo->hidePopup();
        combo->setCurrentIndex(combo->findText(answer));
        QKeyEvent key(QEvent::KeyPress, escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(combo, &key);
        uitest::DeleteDeferred();
    }

    std::unique_ptr<CDropListCtrl> list_;
    std::int32_t records_[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
};

TEST_F(DropListTest, AnswersGoIntoTheCellAndTheRecord)
{
    Choose(0, 2, "否");
    EXPECT_EQ(list_->item(0, 2)->text(), "否");
    EXPECT_EQ(records_[0][2], 0);
    EXPECT_EQ(records_[0][1], 7);
    Choose(1, 3, "是");
    EXPECT_EQ(list_->item(1, 3)->text(), "是");
    EXPECT_EQ(records_[1][1], 1);
    EXPECT_EQ(records_[1][2], 7);
}

TEST_F(DropListTest, EscapeKeepsTheOldText)
{
    Choose(2, 2, "否", true);
    EXPECT_EQ(list_->item(2, 2)->text(), "是");
    EXPECT_EQ(records_[2][2], 7);
}

TEST_F(DropListTest, OnlyTheYesNoColumnsOpenTheChoice)
{
    for (int column : {0, 1}) {
        list_->OnClick(0, column);
        EXPECT_TRUE(list_->viewport()->findChildren<CComboItem*>().isEmpty()) << column;
    }
    list_->OnClick(0, 3);
    const auto combos = list_->viewport()->findChildren<CComboItem*>();
    ASSERT_EQ(combos.size(), 1);
    EXPECT_EQ(combos[0]->count(), 2);
    EXPECT_EQ(combos[0]->itemText(0), "是");
    EXPECT_EQ(combos[0]->itemText(1), "否");
    EXPECT_EQ(combos[0]->currentText(), "是");
    combos[0]->hidePopup();
    delete combos[0];
    EXPECT_EQ(list_->ShowChoiceCombo(5, 2), nullptr);
}

TEST_F(DropListTest, ACellLeftOfTheViewIsScrolledToTheLeftEdge)
{
    for (int column = 0; column < 4; ++column)
        list_->setColumnWidth(column, 250);
    list_->horizontalScrollBar()->setValue(list_->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_LT(list_->visualRect(list_->model()->index(0, 2)).left(), 0);
    CComboItem* combo = list_->ShowChoiceCombo(0, 2);
    ASSERT_NE(combo, nullptr);
    combo->hidePopup();
    EXPECT_EQ(combo->geometry().left(), list_->visualRect(list_->model()->index(0, 2)).left());
    EXPECT_GE(combo->geometry().left(), 0);
    EXPECT_LE(combo->geometry().right(), list_->viewport()->rect().right());
    delete combo;
}

// A list that records every end-of-edit its editors report.
class RecordingDropList : public CDropListCtrl {
public:
    void OnEndEdit(const ComboEndEdit& edit) override { edits.push_back(edit); }
    std::vector<ComboEndEdit> edits;
};

class ComboItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        window_ = std::make_unique<QWidget>();
        list_ = new RecordingDropList;
        list_->setParent(window_.get());
        list_->setColumnCount(4);
        list_->setRowCount(2);
        list_->setGeometry(0, 0, 400, 150);
        elsewhere_ = new QLineEdit(window_.get());
        elsewhere_->setGeometry(0, 160, 100, 20);
        window_->resize(400, 200);
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        combo_ = new CComboItem(list_, 1, 2, {"first", "second"}, {QVariant(11), QVariant(22)});
        combo_->setGeometry(10, 10, 100, 20);
        combo_->show();
        combo_->setFocus();
        ASSERT_TRUE(uitest::RunUntil([&] { return combo_->hasFocus(); }));
    }

    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(combo_.data(), &press);
    }

    bool EditorGone()
    {
        uitest::DeleteDeferred();
        return combo_.isNull();
    }

    std::unique_ptr<QWidget> window_;
    RecordingDropList* list_ = nullptr;
    QLineEdit* elsewhere_ = nullptr;
    QPointer<CComboItem> combo_;
};

TEST_F(ComboItemTest, PickingAChoiceThenClickingElsewhereReportsItOnce)
{
    combo_->setCurrentIndex(1);
    Q_EMIT combo_->activated(1);
    elsewhere_->setFocus();
    ASSERT_TRUE(uitest::RunUntil([&] { return !list_->edits.empty(); }));
    uitest::RunPending();
    ASSERT_EQ(list_->edits.size(), 1u);
    const ComboEndEdit& edit = list_->edits[0];
    EXPECT_EQ(edit.controlId, 187);
    EXPECT_EQ(edit.item, 1);
    EXPECT_EQ(edit.subItem, 2);
    EXPECT_EQ(edit.text, std::optional<QString>("second"));
    EXPECT_EQ(edit.itemData, QVariant(22));
    EXPECT_TRUE(EditorGone());
}

TEST_F(ComboItemTest, KeysEndTheEdit)
{
    struct Case {
        const char* name;
        int key;
        int selection;
        std::optional<QString> text;
    } const cases[] = {
        {"Escape cancels", Qt::Key_Escape, 0, std::nullopt},
        {"Return ends like a click elsewhere", Qt::Key_Return, 1, QString("second")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_->edits.clear();
        if (!combo_) {
            combo_ = new CComboItem(list_, 1, 2, {"first", "second"}, {QVariant(11), QVariant(22)});
            combo_->show();
        }
        combo_->setCurrentIndex(c.selection);
        Key(c.key);
        ASSERT_EQ(list_->edits.size(), 1u);
        EXPECT_EQ(list_->edits[0].text, c.text);
        EXPECT_EQ(list_->edits[0].itemData, QVariant(c.selection == 0 ? 11 : 22));
        EXPECT_TRUE(EditorGone());
    }
}

TEST_F(ComboItemTest, WithoutASelectionNothingIsReportedAndTheEditorStillGoes)
{
    combo_->setCurrentIndex(-1);
    Key(Qt::Key_Return);
    EXPECT_TRUE(list_->edits.empty());
    EXPECT_TRUE(EditorGone());
}

TEST(DropSource, ContinuesDropsOrCancels)
{
    uitest::TestApplication();
    QMimeData data;
    CDropSource* source = CreateDropSource(&data);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(false, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(false, MK_RBUTTON | MK_SHIFT), S_OK);
    const QString marker = QString::fromStdString(ClipboardFormatMimeType(RegisterClipboardFormat("InShellDragLoop")));
    EXPECT_FALSE(data.hasFormat(marker));
    EXPECT_EQ(source->QueryContinueDrag(false, MK_SHIFT), DRAGDROP_S_DROP);
    EXPECT_EQ(data.data(marker), QByteArray(4, '\0'));
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY | DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->AddRef(), 2u);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
}

} // namespace
