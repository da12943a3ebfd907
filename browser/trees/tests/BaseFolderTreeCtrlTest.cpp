// The folder tree base over the real folder model on a temporary tree.

#include "browser/trees/tests/FolderTreeFixture.h"
#include "testsupport/Wait.h"

#include <QApplication>
#include <QKeyEvent>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace treetest {
namespace {

using BaseFolderTreeTest = FolderTreeFixture;

TEST_F(BaseFolderTreeTest, RootChildrenArriveSortedAndExpandOnDemand)
{
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
    // Names that differ only in case are two folders, in their exact order.
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Alpha", "beta", "Gamma", "gamma"}));
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().hasChildren(gamma->index()); }));
    EXPECT_EQ(gamma->rowCount(), 0) << "nothing is listed before the item opens";
    tree.expand(gamma->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.isExpanded(gamma->index()) && gamma->rowCount() == 1; }));
    EXPECT_EQ(gamma->child(0)->text().toStdString(), "deep");
    EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
    // The empty folder loses its expand button once the probe has looked.
    CBaseTreeCtrl::Item beta = Top("beta");
    EXPECT_TRUE(uitest::RunUntil([&] { return !tree.Model().hasChildren(beta->index()); }));
}

// A locate that cancels (word 0) drops the model's queued expansions along with the running
// one; once its selection has arrived, the items that were waiting open when asked again.
TEST_F(BaseFolderTreeTest, ExpansionsDroppedByALocateCanBeAskedForAgain)
{
    const std::string alphaPath = context_->GetEntry(dir_.file("root/Alpha"))->GetPath();
    std::atomic<bool> seen{false};
    testsupport::Gate arrived, release;
    context_->SetBrowseHook([&](const std::string& path, const BrowseSwitches&) {
        if (path != alphaPath || seen.exchange(true))
            return;
        arrived.Open();
        release.Wait(std::chrono::seconds(20));
    });
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
    CBaseTreeCtrl::Item alpha = Top("Alpha");
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    ASSERT_TRUE(uitest::RunUntil([&] {
        return tree.Model().hasChildren(alpha->index()) && tree.Model().hasChildren(gamma->index());
    }));
    {
        // Both are queued before the worker takes the first. A view with a layout pending only
        // marks an item expanded and asks for its children at that layout: ask now.
        DataManager::CFolderTree::Lock hold(*model_);
        for (CBaseTreeCtrl::Item item : {alpha, gamma}) {
            tree.expand(item->index());
            if (tree.Model().canFetchMore(item->index()))
                tree.Model().fetchMore(item->index());
        }
    }
    const bool held = arrived.Wait(std::chrono::seconds(20));
    if (!held)
        release.Open();
    ASSERT_TRUE(held);
    model_->LocateEntry(context_->GetEntry(dir_.file("root/beta")), 0);
    release.Open();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.GetCaretItem() == Top("beta"); }));
    uitest::RunPending();
    EXPECT_EQ(gamma->rowCount(), 0) << "the queued expansion was dropped";

    for (CBaseTreeCtrl::Item item : {alpha, gamma}) {
        tree.collapse(item->index());
        tree.expand(item->index());
        EXPECT_TRUE(uitest::RunUntil([&] { return item->rowCount() == 1 && tree.isExpanded(item->index()); }))
            << item->text().toStdString();
    }
    EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
    context_->SetBrowseHook(nullptr);
}

// A folder on a slow medium is listed while the window goes on handling the model's notices;
// its children arrive when the listing ends.
TEST_F(BaseFolderTreeTest, TheWindowStaysLiveWhileAFolderIsListed)
{
    auto hold = std::make_shared<modeltest::ListingHold>();
    context_->HoldListings(context_->GetEntry(dir_.file("root/Gamma"))->GetPath(), hold);
    // However the case ends, the worker is let go before the model is destroyed.
    struct OpenAtEnd {
        modeltest::ListingHold& hold;
        ~OpenAtEnd() { hold.release.Open(); }
    } openAtEnd{*hold};
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Gamma") && tree.Model().hasChildren(Top("Gamma")->index()); }));
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    CBaseTreeCtrl::Item alpha = Top("Alpha");
    tree.expand(gamma->index());
    if (tree.Model().canFetchMore(gamma->index()))
        tree.Model().fetchMore(gamma->index());
    ASSERT_TRUE(hold->arrivals.WaitFor(1)) << "the expansion worker lists the folder";

    // Should the handlers below wait for the listing, the watchdog lets it end so that the
    // case fails rather than hangs.
    testsupport::CountedEvent returned;
    std::atomic<bool> late{false};
    std::thread watchdog([&] {
        if (!returned.WaitFor(1))
            late.store(true);
        hold->release.Open();
    });
    CDirRefTable changed;
    changed.Add(context_->GetEntry(dir_.file("root/Alpha")));
    model_->RefreshEntries(&changed);
    uitest::RunPending();
    const bool alphaKnown = tree.GetItemEntry(alpha) != nullptr;
    const int listedEarly = gamma->rowCount();
    returned.Add();
    watchdog.join();
    EXPECT_FALSE(late.load()) << "the window waited for the listing";
    EXPECT_TRUE(alphaKnown);
    EXPECT_EQ(listedEarly, 0) << "nothing arrives before the listing ends";

    ASSERT_TRUE(uitest::RunUntil([&] { return tree.isExpanded(gamma->index()) && gamma->rowCount() == 1; }));
    EXPECT_EQ(gamma->child(0)->text().toStdString(), "deep");
    EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
}

TEST_F(BaseFolderTreeTest, BrowsingTheSelectionFallsBackToTheCaret)
{
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
    tree.SetCaretItem(Top("beta"));
    tree.PostBrowseSelection();
    ASSERT_TRUE(uitest::RunUntil([&] { return !browser_.browsed.empty(); }));
    EXPECT_EQ(browser_.browsed, (std::vector<std::string>{dir_.file("root/beta")}));
    tree.ClearSelection();
    tree.AddItemToSelection(Top("Alpha"));
    tree.AddItemToSelection(Top("gamma"));
    tree.PostBrowseSelection();
    ASSERT_TRUE(uitest::RunUntil([&] { return browser_.browsed.size() == 2; }));
    EXPECT_EQ(std::set<std::string>(browser_.browsed.begin(), browser_.browsed.end()),
              (std::set<std::string>{dir_.file("root/Alpha"), dir_.file("root/gamma")}));
}

TEST_F(BaseFolderTreeTest, EnterTogglesTheCaretItemsExpansion)
{
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Gamma") && tree.Model().hasChildren(Top("Gamma")->index()); }));
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    tree.SetCaretItem(gamma);
    auto enter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&tree, &press);
    };
    enter();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.isExpanded(gamma->index()); }));
    enter();
    EXPECT_FALSE(tree.isExpanded(gamma->index()));
}

TEST_F(BaseFolderTreeTest, ANewFolderIsRevealedWithItsNameOpenForEditing)
{
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Alpha") != nullptr; }));
    CBaseTreeCtrl::Item alpha = Top("Alpha");
    tree.SetCaretItem(alpha);
    ASSERT_TRUE(tree.CreateNewFolderHere());
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("root/Alpha/新增資料夾")));
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.IsEditingLabel(); }));
    EXPECT_TRUE(tree.isExpanded(alpha->index()));
    EXPECT_EQ(tree.GetCaretItem()->text().toStdString(), "新增資料夾");
    EXPECT_EQ(tree.GetCaretItem()->parent(), alpha);
}

// Revealing an entry leaves its item selected alone, its ancestors open and in view at once,
// whether the model had listed the way down or not; the listings' own notices that follow add
// no second item.
TEST_F(BaseFolderTreeTest, RevealingAnEntryListsTheWayDownAndSelectsItsItemAlone)
{
    for (int i = 0; i < 60; ++i)
        std::filesystem::create_directories(dir_.file("root/Gamma/a" + std::to_string(i)));
    struct Case {
        const char* name;
        bool listedFirst; // the root's items have arrived before the reveal
        const char* made; // a folder made after its parent was listed, then revealed
        const char* path;
    } cases[] = {
        {"before any listing", false, nullptr, "root/Gamma/deep/deeper"},
        {"after the listing", true, nullptr, "root/Gamma/deep/deeper"},
        {"made after its parent was listed", true, "root/Gamma/deep/later", "root/Gamma/deep/later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseFolderTreeCtrl& tree = Tree();
        if (c.listedFirst) {
            ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
            tree.ClearSelection();
            tree.AddItemToSelection(Top("Alpha"));
            tree.AddItemToSelection(Top("beta"));
            ASSERT_TRUE(tree.RevealEntry(context_->GetEntry(dir_.file("root/Gamma/deep/deeper"))));
            ASSERT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
        }
        if (c.made)
            std::filesystem::create_directories(dir_.file(c.made));
        const std::string path = dir_.file(c.path);
        ASSERT_TRUE(tree.RevealEntry(context_->GetEntry(path)));
        CBaseTreeCtrl::Item item = tree.GetCaretItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(tree.GetItemEntry(item)->GetPath(), path);
        EXPECT_EQ(tree.Selection().size(), 1u);
        EXPECT_TRUE(tree.IsItemInSelection(item));
        for (QStandardItem* parent = item->parent(); parent; parent = parent->parent())
            EXPECT_TRUE(tree.isExpanded(parent->index())) << parent->text().toStdString();
        EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualRect(item->index()))) << "scrolled into view";

        ASSERT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0 && Top("gamma") && Top("Gamma")->rowCount() == 61; }));
        uitest::RunPending();
        const QString name = item->text();
        EXPECT_EQ(tree.Model().findItems(name, Qt::MatchRecursive | Qt::MatchExactly).size(), 1);
        EXPECT_EQ(tree.Model().findItems("deep", Qt::MatchRecursive | Qt::MatchExactly).size(), 1);
        EXPECT_EQ(tree.GetCaretItem(), item);
        tree_->DetachFromModel();
        tree_.reset();
        std::filesystem::remove_all(dir_.file("root/Gamma/deep/later"));
    }
}

TEST_F(BaseFolderTreeTest, AnEntryOutsideTheTreeIsNotRevealed)
{
    std::filesystem::create_directories(dir_.file("elsewhere/inside"));
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().rowCount() == 4; }));
    tree.SetCaretItem(Top("beta"));
    EXPECT_FALSE(tree.RevealEntry(context_->GetEntry(dir_.file("elsewhere/inside"))));
    EXPECT_FALSE(tree.RevealEntry(DirEntryRefCountPtr()));
    EXPECT_EQ(tree.GetCaretItem(), Top("beta"));
}

TEST_F(BaseFolderTreeTest, TreeFiltersRebuildUnderTheBusyCount)
{
    std::filesystem::create_directories(dir_.file("root/Alpha/gone"));
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Alpha") != nullptr; }));
    CBaseTreeCtrl::Item alpha = Top("Alpha");
    tree.expand(alpha->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return alpha->rowCount() == 2 && tree.BusyCount() == 0; }));
    std::filesystem::remove(dir_.file("root/Alpha/gone"));
    tree.ApplyTreeFilters();
    tree.ApplyTreeFilters();
    EXPECT_GE(tree.BusyCount(), 1);
    ASSERT_TRUE(uitest::RunUntil([&] { return alpha->rowCount() == 1 && tree.BusyCount() == 0; }))
        << alpha->rowCount() << " items, busy " << tree.BusyCount();
    EXPECT_EQ(alpha->child(0)->text().toStdString(), "inner");
}

// A rebuild asked for again when the model has finished the one before, whose end is still on
// its way to the tree: the busy count stays up until the second has finished too.
TEST_F(BaseFolderTreeTest, ARebuildAskedForAgainKeepsTheBusyCountUntilItEnds)
{
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Alpha") != nullptr && tree.BusyCount() == 0; }));
    struct RebuildEnds : Observer {
        testsupport::CountedEvent seen;
        bool Update(Observable*, void* hint) override
        {
            if (static_cast<const CDirEntryTree::TreeNotice*>(hint)->code == 7)
                seen.Add();
            return true;
        }
    } ends;
    testsupport::Gate arrived, release;
    std::atomic<bool> armed{false};
    // However the case ends, the rebuild is let go and nothing is left attached.
    struct Undo {
        CFolderTree& model;
        Observer& ends;
        testsupport::Gate& release;
        ~Undo()
        {
            release.Open();
            DataManager::SetFolderTreeRefreshHook(nullptr);
            model.GetObservable().Detach(&ends);
        }
    } undo{*model_, ends, release};
    model_->GetObservable().Attach(&ends);
    DataManager::SetFolderTreeRefreshHook([&](const std::string&) {
        if (armed.exchange(false)) {
            arrived.Open();
            release.Wait(std::chrono::seconds(20));
        }
    });
    tree.ApplyTreeFilters();
    ASSERT_TRUE(ends.seen.WaitFor(1)) << "the first rebuild finished";
    armed = true;
    tree.ApplyTreeFilters();
    ASSERT_TRUE(arrived.Wait(std::chrono::seconds(20)));
    uitest::RunPending();
    EXPECT_EQ(tree.BusyCount(), 1) << "the end of the first rebuild came while the second runs";
    release.Open();
    EXPECT_TRUE(uitest::RunUntil([&] { return ends.seen.WaitFor(2, std::chrono::milliseconds(0)) && tree.BusyCount() == 0; }))
        << "busy " << tree.BusyCount();
}

// Whatever the order in which the ends of an expansion or a rebuild and a locate's selection
// come, each raise of the busy count is lowered once: a selection does not end the wait for a
// listing or a rebuild still running, a cancelling locate that finds nothing still ends the
// expansion it cut, whose folder opens when asked again, and so does the end of an expansion
// that the model addresses to a chooser borrowing it.
TEST_F(BaseFolderTreeTest, TheBusyCountFollowsEachWaitWhateverTheOrderOfTheNotices)
{
    std::filesystem::create_directories(dir_.file("elsewhere/inside"));
    struct Case {
        const char* name;
        bool rebuild; // else the expansion of Alpha is held
        const char* located; // none for no locate
        std::int32_t word;
        bool selects; // the located folder is in the tree
        bool borrowed; // a chooser is the model's notify window as the wait ends
    } cases[] = {
        {"an expansion cut by a locate that finds nothing", false, "elsewhere/inside", 0, false, false},
        {"an expansion, then a selection added to", false, "root/beta", 1, true, false},
        {"a rebuild, then a cancelling locate's selection", true, "root/beta", 0, true, false},
        {"an expansion ending while a chooser borrows the model", false, nullptr, 0, false, true},
    };
    QObject chooser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseFolderTreeCtrl& tree = Tree();
        ASSERT_TRUE(uitest::RunUntil([&] {
            return tree.Model().rowCount() == 4 && tree.Model().hasChildren(Top("Alpha")->index()) &&
                   tree.BusyCount() == 0;
        }));
        CBaseTreeCtrl::Item alpha = Top("Alpha");
        const std::string alphaPath = context_->GetEntry(dir_.file("root/Alpha"))->GetPath();
        testsupport::Gate arrived, release;
        std::atomic<bool> armed{true};
        const auto hold = [&] {
            if (armed.exchange(false)) {
                arrived.Open();
                release.Wait(std::chrono::seconds(20));
            }
        };
        // However the case ends, the held worker is let go and the hooks go.
        struct Undo {
            testsupport::Gate& release;
            modeltest::TestDataManagerContext& context;
            ~Undo()
            {
                release.Open();
                context.SetBrowseHook(nullptr);
                DataManager::SetFolderTreeRefreshHook(nullptr);
            }
        } undo{release, *context_};
        if (c.rebuild) {
            DataManager::SetFolderTreeRefreshHook([&](const std::string&) { hold(); });
            tree.ApplyTreeFilters();
        } else {
            context_->SetBrowseHook([&](const std::string& path, const BrowseSwitches&) {
                if (path == alphaPath)
                    hold();
            });
            tree.expand(alpha->index());
            if (tree.Model().canFetchMore(alpha->index()))
                tree.Model().fetchMore(alpha->index());
        }
        ASSERT_TRUE(arrived.Wait(std::chrono::seconds(20)));
        if (c.located)
            model_->LocateEntry(context_->GetEntry(dir_.file(c.located)), c.word);
        if (c.borrowed)
            model_->SetNotifyWindow(WindowHandle(&chooser));
        if (c.selects) {
            ASSERT_TRUE(uitest::RunUntil([&] { return tree.IsItemInSelection(Top("beta")); }));
            EXPECT_EQ(tree.BusyCount(), 1) << "the selection came while the wait goes on";
        }
        release.Open();
        EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; })) << "busy " << tree.BusyCount();
        model_->SetNotifyWindow(tree.Handle());
        if (!c.rebuild) {
            if (!tree.isExpanded(alpha->index()) || alpha->rowCount() == 0) {
                tree.collapse(alpha->index());
                tree.expand(alpha->index());
            }
            EXPECT_TRUE(uitest::RunUntil([&] { return alpha->rowCount() == 1 && tree.isExpanded(alpha->index()); }))
                << "Alpha opens";
            EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
        }
        tree_->DetachFromModel();
        tree_.reset();
    }
}

// The model removes and lists nodes on its threads while the tree opens and closes items:
// once everything has settled, no item stands for a node that is gone and the busy count is
// back at zero.
TEST_F(BaseFolderTreeTest, RemovalsFromTheModelsThreadsNeverLeaveAnItemBehind)
{
    for (int i = 0; i < 20; ++i)
        std::filesystem::create_directories(dir_.file("root/many/f" + std::to_string(i) + "/sub"));
    CBaseFolderTreeCtrl& tree = Tree();
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("many") != nullptr; }));
    CBaseTreeCtrl::Item many = Top("many");
    tree.expand(many->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return many->rowCount() == 20; }));

    std::atomic<bool> done{false};
    std::thread remover([&] {
        for (int i = 0; i < 20; ++i) {
            CFolderTree::Lock hold(*model_);
            CTree::Node* node = model_->FindNodeByPath(model_->GetRoot(), dir_.file("root/many/f" + std::to_string(i)));
            if (node)
                model_->RemoveNode(node);
        }
        done = true;
    });
    for (int round = 0; round < 1000 && (!done || round < 50); ++round) {
        for (int row = 0; row < many->rowCount(); ++row) {
            QModelIndex child = many->child(row)->index();
            if (round % 2)
                tree.collapse(child);
            else
                tree.expand(child);
        }
        uitest::RunPending();
    }
    remover.join();
    ASSERT_TRUE(uitest::RunUntil([&] { return many->rowCount() == 0; }));
    for (int i = 0; i < 20; ++i) {
        CFolderTree::Lock hold(*model_);
        EXPECT_EQ(model_->FindNodeByPath(model_->GetRoot(), dir_.file("root/many/f" + std::to_string(i))), nullptr);
    }
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }, 20000));
    EXPECT_TRUE(tree.Selection().empty());
}

} // namespace
} // namespace treetest
