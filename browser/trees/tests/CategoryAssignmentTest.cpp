// Category assignment: direct and worker runs, folders turned into categories, check-box
// cycles, ratings, and Cancel.

#include "CategoryTreeFixture.h"

#include "browser/trees/GenericProgressDlg.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace categorytest {
namespace {

class CategoryAssignmentTest : public CategoryTreeFixture {
protected:
    // count pictures <folder>/a0.jpg ..., catalogued.
    CDirRefTable Pictures(int count, const std::string& folder = "many")
    {
        CDirRefTable table;
        for (int i = 0; i < count; ++i) {
            DirEntryRefCountPtr entry;
            Catalogued(entry, folder + "/a" + std::to_string(i) + ".jpg");
            table.Add(entry);
        }
        return table;
    }
    // trip/one.jpg, trip/day/two.jpg, trip/day/night/three.jpg
    DirEntryRefCountPtr Trip(const std::string& name = "trip")
    {
        WriteFile(name + "/one.jpg");
        WriteFile(name + "/day/two.jpg");
        WriteFile(name + "/day/night/three.jpg");
        return Entry(name);
    }
    std::vector<std::string> ChildNames(std::int64_t id)
    {
        std::vector<std::string> names;
        for (Node* child = SharedTree().GetFirstChild(NodeOf(id)); child; child = SharedTree().GetNextSibling(child))
            names.push_back(SharedTree().GetNodeName(child));
        return names;
    }
    bool Joined(std::int64_t category, const std::string& name)
    {
        return Store().IsJoined(category, Entry(name)->GetAssetID(1));
    }
};

TEST_F(CategoryAssignmentTest, LongRunsGoToTheWorkerShortOnesRunDirectly)
{
    TestCategoryTree& tree = Tree();
    struct Case {
        int pictures;
        bool withFolder;
        bool dialog;
    };
    const Case cases[] = {{50, false, false}, {51, false, true}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        const std::string folder = "p" + std::to_string(c.pictures);
        CDirRefTable entries = Pictures(c.pictures, folder);
        if (c.withFolder)
            entries.Add(Trip());
        tree.AssignEntriesToItem(ItemOf(places_), &entries);
        EXPECT_EQ(tree.LastRunUsedDialog(), c.dialog);
        EXPECT_TRUE(Joined(places_, folder + "/a0.jpg"));
        EXPECT_TRUE(Joined(places_, folder + "/a" + std::to_string(c.pictures - 1) + ".jpg"));
        EXPECT_EQ(browser_.auxSets.back(), false) << "the marker is cleared after the run";
    }
    EXPECT_TRUE(Joined(places_, "trip/day/night/three.jpg")) << "mode 0 takes the files below the folder";
    EXPECT_EQ(tree.folderQuestions, 1);
}

TEST_F(CategoryAssignmentTest, FolderModesBuildCategoriesAndAssignFiles)
{
    TestCategoryTree& tree = Tree();
    struct Case {
        int mode;
        std::int64_t target;
        std::vector<std::string> made;
        bool filesJoined;
    };
    const std::int64_t a = Store().AddRoot("A", 345);
    const std::int64_t b = Store().AddRoot("B", 345);
    const std::int64_t c = Store().AddRoot("C", 345);
    tree.ReloadTree();
    const Case cases[] = {{0, a, {}, true}, {1, b, {"trip"}, false}, {2, c, {"trip"}, true}};
    DirEntryRefCountPtr trip = Trip();
    // A link to a folder above is no sub-folder: through it the walk would never end.
    std::filesystem::create_directory_symlink("..", trip->GetPath() + "/day/up");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        tree.folderMode = k.mode;
        CDirRefTable entries;
        entries.Add(trip);
        tree.AssignEntriesToItem(ItemOf(k.target), &entries);
        EXPECT_EQ(ChildNames(k.target), k.made);
        if (k.mode == 0) {
            EXPECT_TRUE(Joined(a, "trip/one.jpg"));
            EXPECT_TRUE(Joined(a, "trip/day/night/three.jpg"));
            continue;
        }
        Node* made = SharedTree().GetFirstChild(NodeOf(k.target));
        const std::int64_t tripId = CCategoryTree::GetNodeCategory(made)->GetID();
        Node* day = SharedTree().FindChildByName(made, "day");
        ASSERT_NE(day, nullptr);
        ASSERT_NE(SharedTree().FindChildByName(day, "night"), nullptr);
        EXPECT_EQ(SharedTree().FindChildByName(day, "up"), nullptr);
        EXPECT_EQ(Joined(tripId, "trip/one.jpg"), k.filesJoined);
        EXPECT_FALSE(Joined(k.target, "trip/one.jpg"));
        EXPECT_EQ(Store().Category(tripId).parentId, k.target);
    }
    // The trees hear of the new categories and show them.
    EXPECT_TRUE(uitest::RunUntil([&] { return ItemOf(b) && ItemOf(b)->rowCount() == 1; }));
}

TEST_F(CategoryAssignmentTest, AClashingFolderNameIsNumbered)
{
    Store().AddCategory(people_, "trip");
    TestCategoryTree& tree = Tree();
    tree.folderMode = 1;
    DirEntryRefCountPtr trip = Trip();
    for (int i = 0; i < 2; ++i) {
        CDirRefTable entries;
        entries.Add(trip);
        tree.AssignEntriesToItem(ItemOf(people_), &entries);
    }
    EXPECT_EQ(ChildNames(people_), (std::vector<std::string>{"trip", "trip (2)", "trip (3)"}));
}

TEST_F(CategoryAssignmentTest, AFolderCategoryTheCatalogueRefusesIsToldOnce)
{
    TestCategoryTree& tree = Tree();
    tree.folderMode = 2;
    Store().Refuse("AddCategory");
    CDirRefTable entries;
    entries.Add(Trip());
    entries.Add(Trip("holiday"));
    tree.AssignEntriesToItem(ItemOf(people_), &entries);
    EXPECT_EQ(messages, std::vector<std::string>{CategoryString(IDS_CATEGORY_CREATE_FAILED)});
    EXPECT_TRUE(ChildNames(people_).empty());
    EXPECT_FALSE(Joined(people_, "trip/one.jpg"));
}

TEST_F(CategoryAssignmentTest, TheWorkerLeavesTheSharedTreeToTheUserInterfaceThread)
{
    TestCategoryTree& tree = Tree();
    tree.folderMode = 1;
    DirEntryRefCountPtr trip = Trip();
    std::atomic<int> childrenSeenByWorker{-1};
    context_->SetBrowseHook([&](const std::string& path, const BrowseSwitches&) {
        if (path == trip->GetPath()) {
            int count = 0;
            for (Node* child = NodeOf(people_)->GetFirstChild(); child; child = child->GetNextSibling())
                ++count;
            childrenSeenByWorker = count;
        }
    });
    CDirRefTable entries;
    entries.Add(trip);
    tree.AssignEntriesToItem(ItemOf(people_), &entries);
    context_->SetBrowseHook({});
    EXPECT_TRUE(tree.LastRunUsedDialog());
    EXPECT_EQ(childrenSeenByWorker, 0) << "the new category is linked after the worker ended";
    EXPECT_EQ(ChildNames(people_), (std::vector<std::string>{"trip"}));
}

TEST_F(CategoryAssignmentTest, CheckBoxClicksCycleNoneAllAndThePartialStart)
{
    DirEntryRefCountPtr a, b, c;
    Catalogued(a, "a.jpg");
    const std::int64_t idB = Catalogued(b, "b.jpg");
    Catalogued(c, "c.jpg");
    Store().Join(people_, idB);
    browser_.acting.Add(a);
    browser_.acting.Add(b);
    browser_.acting.Add(c);
    TestCategoryTree& tree = Tree(0x46, Strip());
    tree.RebuildStatusMap(1, 0);
    EXPECT_EQ(tree.GetItemStateImage(ItemOf(people_)), 3) << "partly checked";
    struct Step {
        std::vector<bool> joined;
        int stateImage;
    };
    const Step steps[] = {{{false, false, false}, 1}, {{true, true, true}, 2}, {{false, true, false}, 3}};
    for (const Step& step : steps) {
        tree.AssignEntriesToItem(ItemOf(people_), nullptr);
        tree.RebuildStatusMap(0, 0);
        EXPECT_EQ((std::vector<bool>{Joined(people_, "a.jpg"), Joined(people_, "b.jpg"), Joined(people_, "c.jpg")}),
                  step.joined);
        EXPECT_EQ(tree.GetItemStateImage(ItemOf(people_)), step.stateImage);
    }
}

TEST_F(CategoryAssignmentTest, RemovingFromARatingClearsOnlyThatRating)
{
    TestCategoryTree& tree = Tree();
    CDirRefTable entries = Pictures(3);
    const int ratings[] = {1, 3, 3};
    for (int i = 0; i < 3; ++i)
        entries.GetAtOrNull(i)->SetRating(ratings[i], kSetCatalogue);
    tree.RemoveEntriesFromItem(tree.GetRatingItem(3), &entries);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries.GetAtOrNull(i)->GetRating(2), i == 0 ? 1 : 0) << i;

    tree.AssignEntriesToItem(tree.GetRatingItem(4), &entries);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries.GetAtOrNull(i)->GetRating(2), 4) << i;
}

TEST_F(CategoryAssignmentTest, RatingAFolderAsksWhetherToRateWhatLiesBelow)
{
    TestCategoryTree& tree = Tree();
    DirEntryRefCountPtr loose, below;
    Catalogued(loose, "loose.jpg");
    Catalogued(below, "trip/one.jpg");
    Catalogued(below, "trip/day/night/three.jpg");
    DirEntryRefCountPtr trip = Entry("trip");
    struct Case {
        int answer;
        int rating;
        int loose;
        int below;
    };
    const Case cases[] = {{IDCANCEL, 2, 0, 0}, {IDNO, 2, 2, 0}, {IDYES, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CDirRefTable entries;
        entries.Add(loose);
        entries.Add(trip);
        answers = {c.answer};
        messages.clear();
        tree.SetRating(entries, c.rating);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], CategoryString(IDS_RATE_FOLDERS));
        EXPECT_EQ(loose->GetRating(2), c.loose);
        EXPECT_EQ(below->GetRating(2), c.below);
    }
}

TEST_F(CategoryAssignmentTest, CancelStopsTheWorkerAfterTheEntryAtHand)
{
    TestCategoryTree& tree = Tree();
    tree.folderMode = 0;
    const DirEntryRefCountPtr first = Trip("first");
    const DirEntryRefCountPtr second = Trip("second");
    std::mutex lock;
    std::condition_variable changed;
    int phase = 0; // 1: the worker is in the first folder; 2: Cancel was pressed
    context_->SetBrowseHook([&](const std::string& path, const BrowseSwitches&) {
        if (path != first->GetPath())
            return;
        std::unique_lock<std::mutex> hold(lock);
        phase = 1;
        changed.notify_all();
        changed.wait_for(hold, std::chrono::seconds(10), [&] { return phase == 2; });
    });
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        std::lock_guard<std::mutex> hold(lock);
        CGenericProgressDlg* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<CGenericProgressDlg*>(window); progress && progress->isVisible())
                dialog = progress;
        if (phase != 1 || !dialog)
            return;
        dialog->OnCancel();
        phase = 2;
        changed.notify_all();
    });
    cancel.start(5);
    CDirRefTable entries;
    entries.Add(first);
    entries.Add(second);
    tree.AssignEntriesToItem(ItemOf(people_), &entries);
    cancel.stop();
    context_->SetBrowseHook({});
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(context_->Browses(first->GetPath()), 1);
    EXPECT_EQ(context_->Browses(second->GetPath()), 0) << "the next folder is not begun";
    EXPECT_FALSE(Joined(people_, "second/one.jpg"));
    EXPECT_FALSE(Joined(people_, "first/one.jpg")) << "a cancelled folder leaves its assignment out";
    EXPECT_EQ(browser_.entriesChanged, 1);
}

} // namespace
} // namespace categorytest
