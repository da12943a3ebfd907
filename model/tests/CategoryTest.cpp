#include "ModelTestSupport.h"

#include "model/Category.h"
#include "model/ModelResources.h"
#include "platform/ui/ImageResources.h"

#include <unistd.h>

namespace {

using Node = CCategoryTree::Node;

std::vector<std::string> ChildNames(CCategoryTree& tree, Node* parent)
{
    std::vector<std::string> names;
    for (Node* child = tree.GetFirstChild(parent); child; child = tree.GetNextSibling(child))
        names.push_back(tree.GetNodeName(child));
    return names;
}

} // namespace

class Categories : public ModelTest {
protected:
    modeltest::TestCategoryStore& Store() { return Context().Categories(); }
    CCategoryManager& Manager() { return *Context().GetCategoryManager(); }
    // A fresh tree of the store as it stands.
    std::unique_ptr<CCategoryTree> Load() { return std::unique_ptr<CCategoryTree>(Manager().LoadCategoryTree(1)); }
    // A catalogued picture below the temporary folder; its asset id.
    std::int64_t Catalogued(DirEntryRefCountPtr& entry, const std::string& name)
    {
        entry = Context().GetEntry(WriteFile(name));
        CDBAssetRec record;
        record.folderId = BrowsedFolderID(entry);
        record.name = name;
        record.fileTypeId = 7;
        return Context().Catalogue().AddAssetRecord(record);
    }
};

TEST_F(Categories, ACatalogueWithoutRootsGetsTheFiveDefaultsInOrder)
{
    std::unique_ptr<CCategoryTree> tree = Load();
    EXPECT_EQ(tree->GetNodeName(tree->GetRoot()), "DummyRootCategory");
    EXPECT_FALSE(CCategoryTree::CanEdit(tree->GetRoot()));

    const std::vector<std::string> expected = {ModelString(IDS_CATEGORY_ALBUMS), ModelString(IDS_CATEGORY_PEOPLE),
                                               ModelString(IDS_CATEGORY_PLACES), ModelString(IDS_CATEGORY_OTHER),
                                               ModelString(IDS_CATEGORY_BURNED_DISCS)};
    EXPECT_EQ(ChildNames(*tree, tree->GetRoot()), expected);
    const std::int32_t icons[] = {342, 343, 344, 345, 352};
    const std::int32_t attributes[] = {3, 0, 0, 0, 5};
    int i = 0;
    for (Node* top = tree->GetFirstChild(tree->GetRoot()); top; top = tree->GetNextSibling(top), ++i) {
        CCategory* category = CCategoryTree::GetNodeCategory(top);
        EXPECT_EQ(category->GetAttributes(), attributes[i]) << expected[i];
        std::int32_t icon = 0;
        EXPECT_TRUE(tree->LookupNodeRootIcon(top, &icon));
        EXPECT_EQ(icon, icons[i]);
        EXPECT_EQ(tree->GetRootIconFromCatalogue(top), icons[i]);
    }
    EXPECT_EQ(tree->FindTopLevelWithFlag2(), tree->GetFirstChild(tree->GetRoot()));
    EXPECT_EQ(tree->GetNodeName(tree->FindTopLevelWithFlag4()), ModelString(IDS_CATEGORY_BURNED_DISCS));

    // A second load finds the roots and adds none.
    Load();
    EXPECT_EQ(Store().Roots().size(), 5u);
    // The manager keeps its own tree.
    EXPECT_EQ(Manager().LoadCategoryTree(0), Manager().LoadCategoryTree(0));
}

TEST(CategoryRootIcons, EachDefaultRootHasItsOwnSmallAndLargeIcon)
{
    std::vector<QImage> smalls;
    for (UINT id : {342u, 343u, 344u, 345u, 352u}) {
        const std::vector<QImage> images = IconGroupImages(ModelInstance(), id);
        ASSERT_EQ(images.size(), 2u) << id;
        for (const QImage& image : images) {
            EXPECT_EQ(image.depth(), 32) << id;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id << " a transparent corner";
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() * 3 / 4)), 255) << id;
        }
        EXPECT_EQ(images[0].size(), QSize(16, 16));
        EXPECT_EQ(images[1].size(), QSize(32, 32));
        for (const QImage& other : smalls)
            EXPECT_NE(images[0], other) << id;
        smalls.push_back(images[0]);
    }
}

TEST_F(Categories, RecordsBuildTheTreeAndAMissingParentPutsACategoryAtTheTop)
{
    const std::int64_t people = Store().AddRoot("People", 343);
    const std::int64_t family = Store().AddCategory(people, "Family");
    Store().AddCategory(family, "Cousins");
    const std::int64_t places = Store().AddRoot("Places", 344);
    // An orphan of the root's list: its parent is not among the records.
    const std::int64_t orphan = Store().AddCategory(places, "Orphan");
    Store().AddCategory(orphan, "Below the orphan");

    std::unique_ptr<CCategoryTree> tree = Load();
    EXPECT_EQ(ChildNames(*tree, tree->GetRoot()), (std::vector<std::string>{"People", "Places"}));
    Node* familyNode = tree->FindNodeByID(tree->GetRoot(), family, true);
    ASSERT_NE(familyNode, nullptr);
    EXPECT_EQ(ChildNames(*tree, familyNode), (std::vector<std::string>{"Cousins"}));
    EXPECT_EQ(tree->GetNodeName(familyNode->GetParent()), "People");
}

TEST_F(Categories, FindingNodes)
{
    const std::int64_t people = Store().AddRoot("People", 343, kCategoryBuiltIn);
    const std::int64_t family = Store().AddCategory(people, "Family");
    const std::int64_t cousins = Store().AddCategory(family, "Cousins");
    const std::int64_t albums = Store().AddRoot("Albums", 342, kCategoryAlbums);
    Store().AddRoot("Both", 342, kCategoryAlbums | kCategoryBuiltIn);
    std::unique_ptr<CCategoryTree> tree = Load();
    Node* peopleNode = tree->FindNodeByID(tree->GetRoot(), people, false);
    ASSERT_NE(peopleNode, nullptr);

    EXPECT_NE(tree->FindNodeByID(peopleNode, family, false), nullptr);
    EXPECT_EQ(tree->FindNodeByID(peopleNode, cousins, false), nullptr) << "not the grandchildren";
    EXPECT_EQ(tree->GetNodeName(tree->FindNodeByID(tree->GetRoot(), cousins, true)), "Cousins");
    EXPECT_EQ(tree->FindNodeByID(peopleNode, people, true), peopleNode) << "the start itself first";
    EXPECT_EQ(tree->FindNodeByID(nullptr, people, true), nullptr);

    // Mask 2 passes over a built-in top category; mask 3 needs both bits.
    EXPECT_EQ(tree->GetNodeName(tree->FindTopLevelWithFlags(2)), "Albums");
    EXPECT_EQ(tree->GetNodeName(tree->FindTopLevelWithFlags(3)), "Both");
    EXPECT_EQ(CCategoryTree::GetNodeCategory(tree->FindTopLevelWithFlag2())->GetID(), albums);
    EXPECT_EQ(tree->FindTopLevelWithFlag4(), nullptr);
    EXPECT_FALSE(CCategoryTree::CanEdit(peopleNode));
    EXPECT_TRUE(CCategoryTree::CanEdit(tree->FindNodeByID(peopleNode, family, false)));
}

TEST_F(Categories, UniqueChildNames)
{
    const std::int64_t trips = Store().AddRoot("Trips", 345);
    Store().AddCategory(trips, "Trip");
    Store().AddCategory(trips, "Trip (2)");
    std::unique_ptr<CCategoryTree> tree = Load();
    Node* parent = tree->FindNodeByID(tree->GetRoot(), trips, false);

    const struct {
        const char* name;
        const char* unique;
    } cases[] = {
        {"Beach", "Beach"},
        {"Trip", "Trip (3)"},
        {"TRIP", "TRIP (3)"}, // names that differ in case clash
        {"Trip (2)", "Trip (2) (2)"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        tree->MakeUniqueChildName(parent, name);
        EXPECT_EQ(name, c.unique) << c.name;
    }
    // A null parent means the root.
    std::string top = "trips";
    tree->MakeUniqueChildName(nullptr, top);
    EXPECT_EQ(top, "trips (2)");
}

TEST_F(Categories, AddingRenamingAndDeleting)
{
    std::unique_ptr<CCategoryTree> tree = Load();
    Node* pets = tree->AddCategory(nullptr, "Pets", 344);
    ASSERT_NE(pets, nullptr);
    CCategory* petsCategory = CCategoryTree::GetNodeCategory(pets);
    std::int32_t icon = 0;
    EXPECT_TRUE(tree->LookupRootIcon(petsCategory->GetRootID(), &icon));
    EXPECT_EQ(icon, 344);
    EXPECT_EQ(tree->GetRoot()->GetLastChild(), pets);
    Node* cats = tree->AddCategory(pets, "Cats", 0);
    ASSERT_NE(cats, nullptr);
    const std::int64_t catsID = CCategoryTree::GetNodeCategory(cats)->GetID();
    EXPECT_EQ(Store().Category(catsID).parentId, petsCategory->GetID());

    // A top category renames its root, any other its category.
    EXPECT_EQ(tree->RenameNode(pets, "Animals"), 1);
    EXPECT_EQ(Store().Roots().back().name, "Animals");
    EXPECT_EQ(tree->RenameNode(cats, "Kittens"), 1);
    EXPECT_EQ(Store().Category(catsID).name, "Kittens");

    // A refused change is not shown.
    Store().Refuse("EditCategoryRoot");
    EXPECT_EQ(tree->RenameNode(pets, "Beasts"), 0);
    EXPECT_EQ(tree->GetNodeName(pets), "Animals");
    Store().Refuse("EditCategory");
    EXPECT_EQ(tree->RenameNode(cats, "Tigers"), 0);
    EXPECT_EQ(tree->GetNodeName(cats), "Kittens");
    Store().Refuse("DeleteCategory");
    EXPECT_EQ(tree->DeleteNode(cats, 1), 0);
    EXPECT_EQ(tree->FindNodeByID(tree->GetRoot(), catsID, true), cats);
    Store().Refuse("AddCategory");
    EXPECT_EQ(tree->AddCategory(pets, "Dogs", 0), nullptr);
    EXPECT_EQ(ChildNames(*tree, pets), (std::vector<std::string>{"Kittens"}));

    // Deleting a top category deletes its whole root.
    Store().ClearCalls();
    EXPECT_EQ(tree->DeleteNode(pets, 1), 1);
    EXPECT_EQ(Store().CallsOf("DeleteCategoryRoot"), 1);
    EXPECT_FALSE(Store().HasCategory(catsID));
    EXPECT_EQ(tree->FindNodeByID(tree->GetRoot(), catsID, true), nullptr);
}

TEST_F(Categories, MovingToTheTopMakesARootWithTheOldIcon)
{
    const std::int64_t places = Store().AddRoot("Places", 344);
    const std::int64_t europe = Store().AddCategory(places, "Europe");
    const std::int64_t paris = Store().AddCategory(europe, "Paris");
    std::unique_ptr<CCategoryTree> tree = Load();
    Node* europeNode = tree->FindNodeByID(tree->GetRoot(), europe, true);

    ASSERT_TRUE(tree->MoveNode(tree->GetRoot(), europeNode));
    EXPECT_EQ(europeNode->GetParent(), tree->GetRoot());
    const std::vector<CDBCategoryRootRec> roots = Store().Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1].name, "Europe");
    EXPECT_EQ(roots[1].iconId, 344);
    const std::int64_t newRoot = roots[1].categoryRootId;
    EXPECT_EQ(CCategoryTree::GetNodeCategory(europeNode)->GetRootID(), newRoot);
    EXPECT_EQ(CCategoryTree::GetNodeCategory(tree->FindNodeByID(europeNode, paris, false))->GetRootID(), newRoot);
    EXPECT_EQ(Store().RootIDOf(paris), newRoot);
    std::int32_t icon = 0;
    EXPECT_TRUE(Manager().LoadCategoryTree(0)->LookupRootIcon(newRoot, &icon));
    EXPECT_EQ(icon, 344);
    // The catalogue now has it as the top category of its root.
    std::unique_ptr<CCategoryTree> reloaded = Load();
    EXPECT_EQ(ChildNames(*reloaded, reloaded->GetRoot()), (std::vector<std::string>{"Places", "Europe"}));

    // A refused move leaves the tree as it was.
    Node* parisNode = tree->FindNodeByID(tree->GetRoot(), paris, true);
    Store().Refuse("MoveCategoryTree");
    EXPECT_FALSE(tree->MoveNode(tree->FindNodeByID(tree->GetRoot(), places, false), parisNode));
    EXPECT_EQ(parisNode->GetParent(), europeNode);
}

TEST_F(Categories, ACopyIsNeverSpecial)
{
    const std::int64_t albums = Store().AddRoot("Albums", 342, kCategoryBuiltIn | kCategoryAlbums);
    Store().AddCategory(albums, "Summer");
    const std::int64_t people = Store().AddRoot("People", 343);
    CCategoryTree* own = Manager().LoadCategoryTree(0);
    Node* albumsNode = own->FindNodeByID(own->GetRoot(), albums, false);
    Node* peopleNode = own->FindNodeByID(own->GetRoot(), people, false);

    Node* copy = nullptr;
    ASSERT_TRUE(own->CopyNode(peopleNode, albumsNode, &copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), peopleNode);
    CCategory* copied = CCategoryTree::GetNodeCategory(copy);
    EXPECT_EQ(copied->GetAttributes(), 0);
    EXPECT_EQ(Store().Category(copied->GetID()).attributes, 0);
    EXPECT_EQ(copied->GetRootID(), Store().RootIDOf(people));
    EXPECT_EQ(ChildNames(*own, copy), (std::vector<std::string>{"Summer"}));

    Store().Refuse("CopyCategoryTree");
    copy = nullptr;
    EXPECT_FALSE(own->CopyNode(peopleNode, albumsNode, &copy));
    EXPECT_EQ(copy, nullptr);
}

TEST_F(Categories, ACopiedCategoryHasItsSharedStateUnknown)
{
    CCategory shared("Shared", 1, 2, 0);
    EXPECT_EQ(shared.GetSharedState(), 0);
    shared.SetShared(1);
    EXPECT_EQ(shared.GetSharedState(), 1);
    CCategory copy(shared);
    EXPECT_EQ(copy.GetSharedState(), 0);
    EXPECT_EQ(copy.GetName(), "Shared");
    shared.SetShared(0);
    EXPECT_EQ(shared.GetSharedState(), 255);
}

TEST_F(Categories, StatusAndUncategorizingSendOnlyCataloguedEntries)
{
    DirEntryRefCountPtr a = Context().GetEntry(WriteFile("a.jpg"));
    DirEntryRefCountPtr b, c;
    const std::int64_t idB = Catalogued(b, "b.jpg");
    const std::int64_t idC = Catalogued(c, "c.jpg");
    const std::int64_t people = Store().AddRoot("People", 343);

    CDirRefTable uncatalogued;
    uncatalogued.Add(a);
    Manager().UncategorizeEntries(&uncatalogued);
    std::vector<CategoryStatus> statuses;
    Manager().GetCategoryStatus(&uncatalogued, &statuses);
    EXPECT_TRUE(Store().Calls().empty()) << "no catalogue call";
    EXPECT_TRUE(statuses.empty());

    CDirRefTable entries;
    entries.Add(a);
    entries.Add(b);
    entries.Add(c);
    Manager().AssignEntries(people, &entries, {});
    EXPECT_TRUE(Store().IsJoined(people, idB));
    Manager().GetCategoryStatus(&entries, &statuses);
    EXPECT_EQ(Store().LastAssetIDs(), (std::vector<std::int64_t>{idB, idC}));
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].categoryId, people);
    EXPECT_EQ(statuses[0].status, 2);

    Manager().UncategorizeEntries(&entries);
    EXPECT_EQ(Store().LastAssetIDs(), (std::vector<std::int64_t>{idB, idC}));
    EXPECT_FALSE(Store().IsJoined(people, idB));
    EXPECT_EQ(b->IsInCategory(false), 0);
}

TEST_F(Categories, AssigningFollowsShortcutsAndStopsOnQuit)
{
    DirEntryRefCountPtr picture;
    const std::int64_t id = Catalogued(picture, "picture.jpg");
    ASSERT_EQ(symlink(picture->GetPath().c_str(), Path("live.lnk").c_str()), 0);
    ASSERT_EQ(symlink(Path("gone.jpg").c_str(), Path("dead.lnk").c_str()), 0);
    const std::int64_t people = Store().AddRoot("People", 343);

    CDirRefTable entries;
    entries.Add(Context().GetEntry(Path("live.lnk")));
    entries.Add(Context().GetEntry(Path("dead.lnk")));
    Manager().AssignEntries(people, &entries, {});
    EXPECT_EQ(Store().LastAssetIDs(), (std::vector<std::int64_t>{id})) << "the target; nothing for the dead one";
    EXPECT_EQ(picture->IsInCategory(false), 1);

    // A quit request while the ids are gathered leaves the catalogue alone.
    const std::int64_t places = Store().AddRoot("Places", 344);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    quit->SetQuit(1);
    Store().ClearCalls();
    Manager().AssignEntries(places, &entries, quit);
    EXPECT_TRUE(Store().Calls().empty());
    EXPECT_FALSE(Store().IsJoined(places, id));

    CDirRefTable pictures;
    pictures.Add(picture);
    Manager().RemoveEntriesFromCategory(people, &pictures);
    EXPECT_FALSE(Store().IsJoined(people, id));
    EXPECT_EQ(picture->IsInCategory(false), 0);
}

TEST_F(Categories, AFileListBecomesAnAlbumOfItsExistingPictures)
{
    DirEntryRefCountPtr a, b, late;
    const std::int64_t idA = Catalogued(a, "with blank.jpg");
    const std::int64_t idB = Catalogued(b, "b.jpg");
    const std::int64_t idLate = Catalogued(late, "late.jpg");
    const std::int64_t albums = Store().AddRoot("Albums", 342, kCategoryAlbums | kCategoryBuiltIn);
    Store().AddCategory(albums, "Trip");
    const std::string list = WriteFile("Trip.txt", "\"" + a->GetPath() + "\"\n" + Path("missing.jpg") + "\n" +
                                                       b->GetPath() + "\tcomment\n\n" + late->GetPath() + "\n");

    CCategoryTree* tree = Manager().LoadCategoryTree(0);
    Node* made = LoadFileListText(&Context(), list);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree->GetNodeName(made), "Trip (2)");
    EXPECT_EQ(tree->GetNodeName(made->GetParent()), "Albums");
    const std::int64_t id = CCategoryTree::GetNodeCategory(made)->GetID();
    EXPECT_TRUE(Store().IsJoined(id, idA));
    EXPECT_TRUE(Store().IsJoined(id, idB));
    EXPECT_FALSE(Store().IsJoined(id, idLate)) << "the list ends at its first empty path";

    Node* empty = LoadFileListText(&Context(), WriteFile("empty.list", ""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(tree->GetNodeName(empty), "empty");
    EXPECT_EQ(LoadFileListText(&Context(), Path("no such list.txt")), nullptr);
}

// An over-long line names no picture; it neither ends the list nor runs into the next line.
TEST_F(Categories, AnOverLongLineOfAFileListIsPassedOver)
{
    DirEntryRefCountPtr b;
    const std::int64_t idB = Catalogued(b, "b.jpg");
    Store().AddRoot("Albums", 342, kCategoryAlbums | kCategoryBuiltIn);
    const std::string tooLong = "\"" + Path(std::string(5000, 'a') + ".jpg") + "\"";
    const std::string list = WriteFile("Long.txt", tooLong + "\n" + b->GetPath() + "\n");
    CCategoryTree* tree = Manager().LoadCategoryTree(0);
    Node* made = LoadFileListText(&Context(), list);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree->GetNodeName(made->GetParent()), "Albums");
    EXPECT_TRUE(Store().IsJoined(CCategoryTree::GetNodeCategory(made)->GetID(), idB));

    // Through a tree of the caller's own: the manager's tree is left as it was.
    std::unique_ptr<CCategoryTree> own(Manager().LoadCategoryTree(1));
    ASSERT_NE(own, nullptr);
    Node* second = LoadFileListText(&Context(), list, own.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(own->GetNodeName(second), "Long (2)");
    EXPECT_EQ(tree->FindNodeByID(made->GetParent(), CCategoryTree::GetNodeCategory(second)->GetID(), true), nullptr);
    EXPECT_TRUE(Store().IsJoined(CCategoryTree::GetNodeCategory(second)->GetID(), idB));
}

TEST_F(Categories, AFileListNeedsAnAlbumsCategory)
{
    Store().AddRoot("People", 343);
    EXPECT_EQ(LoadFileListText(&Context(), WriteFile("Trip.txt", "")), nullptr);
}
