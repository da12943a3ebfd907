#include "browser/trees/BaseTreeCtrl.h"

#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A tree whose modifier keys the test holds down.
class KeyedTree : public CBaseTreeCtrl {
public:
    using CBaseTreeCtrl::CBaseTreeCtrl;
    DWORD keys = 0;
    Item unselectable = nullptr;
    Item multiRow = nullptr;
    std::vector<std::pair<Item, Item>> hotChanges;

    bool CanSelectItem(Item item) override { return item && item != unselectable; }
    bool IsMultiRowItem(Item item) override { return item && item == multiRow; }
    int GetMultiRowCount() override { return 3; }
    void OnHotItemChanged(Item old, Item now) override { hotChanges.emplace_back(old, now); }

protected:
    DWORD ReadModifierKeys() const override { return keys; }
};

// Five root folders a..e, and c with two children c1 and c2, expanded.
struct TreeFixture {
    explicit TreeFixture(bool withCompanion)
    {
        uitest::TestApplication();
        if (withCompanion)
            strip = std::make_unique<CTreeCtrlSelector>();
        tree = std::make_unique<KeyedTree>(strip.get());
        for (const char* name : {"a", "b", "c", "d", "e"})
            items.push_back(tree->InsertItem(name, &data[items.size()]));
        c1 = tree->InsertItem("c1", &data[5], items[2]);
        c2 = tree->InsertItem("c2", &data[6], items[2]);
        tree->expand(items[2]->index());
        tree->resize(200, 400);
        tree->show();
        if (strip) {
            strip->AttachTree(tree.get());
            strip->resize(20, 400);
        }
        tree->selectionChanged = [this](CBaseTreeCtrl::Item, void*, int action) { actions.push_back(action); };
    }
    std::set<std::string> Selected() const
    {
        std::set<std::string> names;
        for (const auto& [item, itemData] : tree->Selection())
            names.insert(item->text().toStdString());
        return names;
    }

    int data[7] = {};
    std::unique_ptr<CTreeCtrlSelector> strip;
    std::unique_ptr<KeyedTree> tree;
    std::vector<CBaseTreeCtrl::Item> items;
    CBaseTreeCtrl::Item c1 = nullptr;
    CBaseTreeCtrl::Item c2 = nullptr;
    std::vector<int> actions;
};

struct ClickCase {
    const char* name;
    bool companion;
    DWORD keys;
    bool anchorFirst; // a plain click on "a" before the click
    std::set<std::string> expected;
    int action;
};

TEST(BaseTreeCtrl, ClicksWithModifiersBuildTheMultiSelection)
{
    const ClickCase cases[] = {
        {"plain click selects only the item", true, 0, true, {"d"}, CBaseTreeCtrl::kActionClick},
        {"ctrl-click adds", true, MK_CONTROL, true, {"a", "d"}, CBaseTreeCtrl::kActionModifier},
        {"shift-click selects the range in display order", true, MK_SHIFT, true, {"a", "b", "c", "c1", "c2", "d"},
         CBaseTreeCtrl::kActionModifier},
        {"shift-click without an anchor selects the item", true, MK_SHIFT, false, {"d"},
         CBaseTreeCtrl::kActionModifier},
        {"without a companion ctrl is a plain click", false, MK_CONTROL, true, {"d"}, CBaseTreeCtrl::kActionClick},
        {"without a companion shift is a plain click", false, MK_SHIFT, true, {"d"}, CBaseTreeCtrl::kActionClick},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture f(c.companion);
        if (c.anchorFirst) {
            f.tree->SelectItemByClick(f.items[0], false);
            f.tree->SelectRange(f.items[0], f.items[0], false); // the click makes "a" the anchor
        }
        f.tree->keys = c.keys;
        EXPECT_TRUE(f.tree->SelectItemByClick(f.items[3], false));
        EXPECT_EQ(f.Selected(), c.expected);
        EXPECT_EQ(f.actions.back(), c.action);
    }
}

TEST(BaseTreeCtrl, ShiftRangeSkipsItemsThatCannotBeSelectedAndWorksBackwards)
{
    TreeFixture f(true);
    f.tree->unselectable = f.c1;
    f.tree->SelectRange(f.items[4], f.items[4], true);
    f.tree->keys = MK_SHIFT | MK_CONTROL;
    f.tree->AddItemToSelection(f.items[0]);
    EXPECT_TRUE(f.tree->SelectItemByClick(f.items[2], false));
    EXPECT_EQ(f.Selected(), (std::set<std::string>{"a", "c", "c2", "d", "e"}));
    EXPECT_EQ(f.tree->Anchor(), f.items[2]);
    EXPECT_FALSE(f.tree->SelectItemByClick(f.c1, false)) << "an item that cannot be selected";
}

TEST(BaseTreeCtrl, StripClickTogglesTheRowsItemAndNothingPastTheLastRow)
{
    TreeFixture f(true);
    const int height = f.tree->ItemHeight();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, height * 1 + 2), QPointF(5, height * 1 + 2),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.strip.get(), &press);
    EXPECT_EQ(f.Selected(), (std::set<std::string>{"b"}));
    EXPECT_EQ(f.actions.back(), CBaseTreeCtrl::kActionToggle);
    QApplication::sendEvent(f.strip.get(), &press);
    EXPECT_TRUE(f.Selected().empty()) << "a second click toggles it off";
    EXPECT_EQ(f.tree->GetItemAtRow(6), f.items[4]);
    EXPECT_EQ(f.tree->GetItemAtRow(7), nullptr);
    EXPECT_FALSE(f.tree->ClickRow(7, true));
    EXPECT_TRUE(f.Selected().empty());
}

TEST(BaseTreeCtrl, MultiRowItemsCountTheirRows)
{
    TreeFixture f(true);
    f.tree->multiRow = f.items[0];
    EXPECT_EQ(f.tree->GetItemAtRow(2), f.items[0]);
    EXPECT_EQ(f.tree->GetItemAtRow(3), f.items[1]);
}

TEST(BaseTreeCtrl, MouseClickOnTheBlankPartOfARowIsLeftToTheView)
{
    TreeFixture f(true);
    const QRect cell = f.tree->visualRect(f.items[1]->index());
    auto click = [&](QPoint point) {
        QMouseEvent press(QEvent::MouseButtonPress, point, f.tree->viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.tree->viewport(), &press);
    };
    click(QPoint(cell.right() - 2, cell.center().y()));
    EXPECT_TRUE(f.Selected().empty());
    click(QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_EQ(f.Selected(), (std::set<std::string>{"b"}));
    EXPECT_EQ(f.tree->Anchor(), f.items[1]);
    EXPECT_EQ(f.tree->GetCaretItem(), f.items[1]);

    f.tree->multiRow = f.items[3];
    const QRect wide = f.tree->visualRect(f.items[3]->index());
    click(QPoint(wide.right() - 2, wide.center().y()));
    EXPECT_EQ(f.Selected(), (std::set<std::string>{"d"})) << "a multi-row item reacts anywhere on its row";
}

TEST(BaseTreeCtrl, DeletedItemsLeaveTheMapsAndTheSelection)
{
    TreeFixture f(true);
    f.tree->AddDataToSelection(&f.data[5]);
    f.tree->AddItemToSelection(f.items[2]);
    f.tree->DeleteItem(f.items[2]);
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_EQ(f.tree->FindItemByData(&f.data[5]), nullptr);
    EXPECT_EQ(f.tree->FindItemByData(&f.data[2]), nullptr);
    EXPECT_EQ(f.tree->FindItemByData(&f.data[3]), f.items[3]);
    EXPECT_EQ(f.tree->FindItemByData(nullptr), nullptr);
    EXPECT_EQ(f.tree->GetItemDataSafe(nullptr), nullptr);
}

TEST(BaseTreeCtrl, CurrentItemIsTheDropHighlightBeforeTheCaret)
{
    TreeFixture f(true);
    void* data = &f;
    EXPECT_EQ(f.tree->GetCurrentItemData(&data), nullptr);
    EXPECT_EQ(data, nullptr);
    f.tree->SetCaretItem(f.items[1]);
    EXPECT_EQ(f.tree->GetCurrentItemData(&data), f.items[1]);
    EXPECT_EQ(data, &f.data[1]);
    f.tree->SetDropHighlight(f.c2);
    EXPECT_EQ(f.tree->GetCurrentItemData(&data), f.c2);
    EXPECT_EQ(data, &f.data[6]);
}

TEST(BaseTreeCtrl, HotItemFollowsTheMouseOnlyWhileCtrlIsHeld)
{
    TreeFixture f(true);
    const QPoint over = f.tree->visualRect(f.items[1]->index()).center();
    QMouseEvent move(QEvent::MouseMove, over, f.tree->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.tree->viewport(), &move);
    EXPECT_EQ(f.tree->HotItem(), nullptr);
    f.tree->keys = MK_CONTROL;
    QApplication::sendEvent(f.tree->viewport(), &move);
    EXPECT_EQ(f.tree->HotItem(), f.items[1]);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(f.tree.get(), &release);
    EXPECT_EQ(f.tree->HotItem(), nullptr);
    ASSERT_EQ(f.tree->hotChanges.size(), 2u);
    EXPECT_EQ(f.tree->hotChanges[1], std::make_pair(f.items[1], CBaseTreeCtrl::Item(nullptr)));
}

TEST(BaseTreeCtrl, BusyCountNeverGoesBelowZeroFromAnyThread)
{
    TreeFixture f(false);
    f.tree->EndBusy();
    EXPECT_EQ(f.tree->BusyCount(), 0);
    f.tree->BeginBusy();
    f.tree->BeginBusy();
    f.tree->EndBusy();
    EXPECT_EQ(f.tree->BusyCount(), 1) << "the second expansion is still pending";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                f.tree->EndBusy();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(f.tree->BusyCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(f.tree->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(BaseTreeCtrl, ClearCutStateReachesEveryDescendant)
{
    TreeFixture f(true);
    for (auto item : {f.items[2], f.c1, f.c2, f.items[4]})
        f.tree->SetCutState(item, true);
    f.tree->ClearCutState(f.items[2]);
    EXPECT_FALSE(f.tree->IsCut(f.c2));
    EXPECT_TRUE(f.tree->IsCut(f.items[4]));
    f.tree->ClearCutState(nullptr);
    EXPECT_FALSE(f.tree->IsCut(f.items[4]));
}

} // namespace
