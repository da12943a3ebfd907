// The category tree: its heads by style, exclusive selection, keyboard browsing, the category
// clipboard and category drags.

#include "CategoryTreeFixture.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace categorytest {
namespace {

class CategoryTreeCtrlTest : public CategoryTreeFixture {};

std::string S(UINT id)
{
    return CategoryString(id);
}

TEST_F(CategoryTreeCtrlTest, TheStyleChoosesTheHeadsAndTheirItems)
{
    struct Case {
        int style;
        std::vector<std::string> heads;
        bool icons;
        bool checkBoxes;
    };
    const Case cases[] = {
        {0x2F,
         {S(IDS_CATEGORY_HEAD_CATEGORIES), S(IDS_CATEGORY_HEAD_BURN), S(IDS_CATEGORY_HEAD_RATINGS),
          S(IDS_CATEGORY_HEAD_SPECIAL)},
         true,
         false},
        {0x46, {S(IDS_CATEGORY_HEAD_CATEGORIES), S(IDS_CATEGORY_HEAD_BURN)}, false, true},
        {0x26, {S(IDS_CATEGORY_HEAD_CATEGORIES), S(IDS_CATEGORY_HEAD_BURN)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestCategoryTree& tree = Tree(c.style);
        EXPECT_EQ(Texts(tree.Model().invisibleRootItem()), c.heads);
        Item categories = tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES);
        // The burn-disc root stands under its own head, never among the categories.
        EXPECT_EQ(Texts(categories), (std::vector<std::string>{"Albums", "People", "Places"}));
        EXPECT_EQ(Texts(tree.GetHeadItem(IDS_CATEGORY_HEAD_BURN)), (std::vector<std::string>{"Burned"}));
        Item people = ItemOf(people_);
        EXPECT_EQ(!people->icon().isNull(), c.icons);
        EXPECT_EQ(people->data(Qt::CheckStateRole).isValid(), c.checkBoxes);
        EXPECT_FALSE(tree.CanSelectItem(categories)) << "heads are never selected";
        EXPECT_TRUE(tree.IsMultiRowItem(categories));
    }

    TestCategoryTree& full = Tree(0x2F);
    std::vector<std::string> ratings;
    for (int rating : {1, 2, 3, 4, 5})
        ratings.push_back(S(IDS_CATEGORY_HEAD_RATINGS + rating));
    ratings.push_back(S(IDS_CATEGORY_UNRATED));
    EXPECT_EQ(Texts(full.GetHeadItem(IDS_CATEGORY_HEAD_RATINGS)), ratings);
    EXPECT_EQ(Texts(full.GetHeadItem(IDS_CATEGORY_HEAD_SPECIAL)),
              (std::vector<std::string>{S(IDS_CATEGORY_IMAGE_WELL), S(IDS_CATEGORY_UNCATEGORIZED)}));
}

TEST_F(CategoryTreeCtrlTest, TheBurnDiscRootKeepsItsHeadAfterAReloadAndNewCategoriesAppear)
{
    TestCategoryTree& tree = Tree();
    Store().AddCategory(burned_, "Disc 1");
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    tree.ReloadTree();
    EXPECT_EQ(Texts(tree.GetHeadItem(IDS_CATEGORY_HEAD_BURN)), (std::vector<std::string>{"Burned"}));
    EXPECT_EQ(Texts(tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES)),
              (std::vector<std::string>{"Albums", "People", "Places"}));
    EXPECT_EQ(Texts(ItemOf(burned_)), (std::vector<std::string>{"Disc 1"}));
    ASSERT_NE(ItemOf(kids), nullptr);
    EXPECT_EQ(ItemOf(kids)->parent(), ItemOf(people_));
}

TEST_F(CategoryTreeCtrlTest, ARootWithoutAnIconShowsNoneSelectedToo)
{
    const std::int64_t plain = Store().AddRoot("Plain", 0);
    TestCategoryTree& tree = Tree();
    Item item = ItemOf(plain);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetItemImage(item), -1);
    EXPECT_TRUE(item->icon().isNull());
    tree.SelectItemByClick(item, false);
    EXPECT_TRUE(tree.IsItemInSelection(item));
    EXPECT_EQ(tree.GetItemImage(item), -1);
    EXPECT_TRUE(item->icon().isNull());
    EXPECT_EQ(tree.GetItemImage(ItemOf(people_)), 1) << "icon 343";
}

TEST_F(CategoryTreeCtrlTest, ExclusiveItemsStandAloneInTheSelection)
{
    TestCategoryTree& tree = Tree(0x2F, Strip());
    tree.keys = MK_CONTROL;
    const std::string well = S(IDS_CATEGORY_IMAGE_WELL);
    const std::string unrated = S(IDS_CATEGORY_UNRATED);
    struct Step {
        Item item;
        bool answer;
        std::vector<std::string> selected;
        int warnings;
    };
    const std::vector<Step> steps = {
        {ItemOf(people_), true, {"People"}, 0},
        {ItemOf(places_), true, {"People", "Places"}, 0},
        {tree.GetImageWellItem(), true, {well}, 1},
        {tree.GetRatingItem(3), true, {"3"}, 1},
        {tree.GetRatingItem(5), true, {"3", "5"}, 1},
        {tree.GetRatingItem(0), true, {unrated}, 2},
        {ItemOf(people_), true, {"People", unrated}, 2},
        {tree.GetUncategorizedItem(), false, {"People", unrated}, 3},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        tree.warningAnswer = steps[i].answer;
        tree.SelectItemByClick(steps[i].item, false);
        if (steps[i].answer)
            tree.SetCaretItem(steps[i].item);
        EXPECT_EQ(SelectedTexts(), steps[i].selected);
        EXPECT_EQ(tree.warnings, steps[i].warnings);
    }
    EXPECT_EQ(tree.GetCaretItem(), ItemOf(people_)) << "Cancel gives the caret back to the item clicked before";
    EXPECT_EQ(browser_.browsedNames, (std::vector<std::string>{"People"}));
    EXPECT_EQ(browser_.browsedRatings, (std::vector<int>{0}));
    EXPECT_EQ(browser_.browsedFlags, 4);

    // A ticked box silences the warning from then on.
    tree.tickDontShow = true;
    tree.warningAnswer = true;
    for (int i = 0; i < 3; ++i)
        tree.SelectItemByClick(tree.GetImageWellItem(), false);
    EXPECT_EQ(tree.warnings, 4);
    EXPECT_EQ(browser_.browsedFlags, 1) << "the image well browses alone";
    LockHolder<CCategoryTreeOptions> options(browser_.options.GetCategoryTreeOptions());
    EXPECT_EQ(options->showImageWellDlg, 0);
}

TEST_F(CategoryTreeCtrlTest, TheKeyboardBrowsesWhereTheCaretRestsTheMouseAtOnce)
{
    TestCategoryTree& tree = Tree(0x2F, Strip());
    tree.setFocus();
    tree.SetCaretItem(ItemOf(albums_));
    for (int i = 0; i < 2; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&tree, &down);
    }
    EXPECT_EQ(tree.GetCaretItem(), ItemOf(places_));
    EXPECT_TRUE(tree.IsKeyboardTimerActive());
    EXPECT_EQ(browser_.browses, 0);
    // The test's clock: 300 ms have passed.
    tree.OnTreeTimer(CCategoryTreeCtrl::kKeyboardTimer);
    EXPECT_EQ(browser_.browses, 1);
    EXPECT_EQ(browser_.browsedNames, (std::vector<std::string>{"Places"}));
    EXPECT_FALSE(tree.IsKeyboardTimerActive());

    tree.SelectItemByClick(ItemOf(people_), false);
    EXPECT_EQ(browser_.browses, 2);
    EXPECT_EQ(browser_.browsedNames, (std::vector<std::string>{"People"}));
}

TEST_F(CategoryTreeCtrlTest, CopyLeavesTheIdAsEightLittleEndianBytes)
{
    TestCategoryTree& tree = Tree();
    tree.SetCaretItem(ItemOf(people_));
    ASSERT_TRUE(tree.CopyCategory(false, false));
    const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(kCategoryDropMime);
    ASSERT_EQ(bytes.size(), 8);
    QByteArray expected(8, '\0');
    for (int i = 0; i < 8; ++i)
        expected[i] = static_cast<char>((static_cast<std::uint64_t>(people_) >> (8 * i)) & 0xFF);
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(tree.CopyCategory(false, true, ItemOf(albums_))) << "a built-in category is not cut";
}

TEST_F(CategoryTreeCtrlTest, PasteTakesOnlyAnEightByteCategoryRecord)
{
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    TestCategoryTree& tree = Tree();
    auto place = [&](int size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < std::min(size, 8); ++i)
            bytes[i] = static_cast<char>((static_cast<std::uint64_t>(kids) >> (8 * i)) & 0xFF);
        auto* data = new QMimeData;
        data->setData(kCategoryDropMime, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    place(8);
    for (Item target : {ItemOf(places_), tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES), tree.GetRatingItem(2)}) {
        tree.SetCaretItem(target);
        EXPECT_TRUE(tree.IsCommandEnabled(ID_CATEGORY_PASTE)) << target->text().toStdString();
    }
    for (Item refused : {tree.GetHeadItem(IDS_CATEGORY_HEAD_RATINGS), ItemOf(people_), ItemOf(kids)}) {
        tree.SetCaretItem(refused);
        EXPECT_FALSE(tree.IsCommandEnabled(ID_CATEGORY_PASTE)) << refused->text().toStdString();
    }
    for (int size : {7, 9, 0}) {
        place(size);
        std::int64_t id = 0;
        EXPECT_FALSE(ReadCategoryDrop(QGuiApplication::clipboard()->mimeData(), &id)) << size;
        tree.SetCaretItem(ItemOf(places_));
        EXPECT_FALSE(tree.IsCommandEnabled(ID_CATEGORY_PASTE)) << size;
    }
}

TEST_F(CategoryTreeCtrlTest, DragEffectsFollowTheRootsAndTheKeys)
{
    const std::int64_t disc = Store().AddCategory(burned_, "Disc");
    TestCategoryTree& tree = Tree();
    EXPECT_EQ(tree.GetDragEffects(ItemOf(albums_)), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(tree.GetDragEffects(ItemOf(burned_)), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(tree.GetDragEffects(ItemOf(people_)), DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE));

    std::unique_ptr<QMimeData> data(MakeCategoryDrop(places_, false));
    struct Case {
        Item target;
        DWORD keys;
        DWORD effect;
    };
    const Case cases[] = {
        {ItemOf(disc), 1, DROPEFFECT_COPY},
        {ItemOf(disc), 1 | 4, DROPEFFECT_MOVE},
        {ItemOf(people_), 1, DROPEFFECT_MOVE},
        {ItemOf(people_), 1 | 8, DROPEFFECT_COPY},
        {ItemOf(places_), 1, DROPEFFECT_NONE},
        {tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES), 1, DROPEFFECT_NONE},
        {tree.GetHeadItem(IDS_CATEGORY_HEAD_BURN), 1, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.OnDragOver(nullptr, data.get(), c.keys, PointOf(c.target)), c.effect)
            << c.target->text().toStdString() << " keys " << c.keys;
}

TEST_F(CategoryTreeCtrlTest, DropsOntoTheParentOrOntoAClashAreRefused)
{
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    Store().AddCategory(places_, "kids");
    TestCategoryTree& tree = Tree();
    std::unique_ptr<QMimeData> data(MakeCategoryDrop(kids, true));

    EXPECT_FALSE(tree.DropOnItem(data.get(), ItemOf(people_), DROPEFFECT_MOVE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], S(IDS_CATEGORY_INTO_ITSELF));

    answers = {IDNO};
    EXPECT_FALSE(tree.DropOnItem(data.get(), ItemOf(places_), DROPEFFECT_MOVE));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], CategoryStringF(IDS_CATEGORY_MERGE, "Kids"));
    EXPECT_EQ(Store().CallsOf("MoveCategoryTree") + Store().CallsOf("MergeCategories"), 0);
    EXPECT_EQ(ItemOf(kids)->parent(), ItemOf(people_));

    // A move without a clash carries the category and its item.
    std::unique_ptr<QMimeData> move(MakeCategoryDrop(kids, true));
    EXPECT_TRUE(tree.DropOnItem(move.get(), ItemOf(albums_), DROPEFFECT_MOVE));
    EXPECT_EQ(ItemOf(kids)->parent(), ItemOf(albums_));
    EXPECT_EQ(Store().Category(kids).parentId, albums_);
}

TEST_F(CategoryTreeCtrlTest, FilesDroppedOnACategoryAreAssigned)
{
    DirEntryRefCountPtr a, b;
    const std::int64_t idA = Catalogued(a, "a.jpg");
    const std::int64_t idB = Catalogued(b, "b.jpg");
    TestCategoryTree& tree = Tree();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a->GetPath())),
                  QUrl::fromLocalFile(QString::fromStdString(b->GetPath()))});
    EXPECT_EQ(tree.OnDragOver(nullptr, &data, 1, PointOf(ItemOf(people_))), DWORD(DROPEFFECT_LINK));
    Store().ClearCalls();
    EXPECT_TRUE(tree.DropOnItem(&data, ItemOf(people_), DROPEFFECT_LINK));
    EXPECT_EQ(Store().CallsOf("AddAssetsToCategory"), 1);
    EXPECT_EQ(Store().LastAssetIDs(), (std::vector<std::int64_t>{idA, idB}));
    EXPECT_TRUE(Store().IsJoined(people_, idA));
    EXPECT_FALSE(tree.LastRunUsedDialog());
}

TEST_F(CategoryTreeCtrlTest, ObserverCodesAreDeferredToTheTreesOwnMessages)
{
    Tree();
    Store().AddCategory(places_, "Paris");
    struct {
        std::int32_t code = 42;
        std::intptr_t value = 0;
    } reload;
    browser_.Notify(&reload);
    EXPECT_EQ(Texts(ItemOf(places_)), std::vector<std::string>{}) << "nothing happens inside the notification";
    EXPECT_TRUE(uitest::RunUntil([&] { return Texts(ItemOf(places_)) == std::vector<std::string>{"Paris"}; }));

    // While an assignment runs the catalogue's own change notices are left alone.
    Store().AddCategory(places_, "Rome");
    browser_.aux = reinterpret_cast<void*>(1);
    struct {
        std::int32_t code = 31;
        std::intptr_t value = 0x10;
    } change;
    browser_.Notify(&change);
    uitest::RunPending();
    EXPECT_EQ(Texts(ItemOf(places_)), std::vector<std::string>{"Paris"});
    browser_.aux = nullptr;
    browser_.Notify(&change);
    EXPECT_TRUE(uitest::RunUntil([&] { return Texts(ItemOf(places_)).size() == 2; }));
}

TEST_F(CategoryTreeCtrlTest, ANewCategoryIsNamedAfterItsRoot)
{
    const std::int64_t trip = Store().AddCategory(albums_, "Trip");
    const std::int64_t disc = Store().AddCategory(burned_, "Disc");
    TestCategoryTree& tree = Tree();
    struct Case {
        Item target;
        Node* parent;
        UINT nameId;
    };
    const Case cases[] = {
        {ItemOf(trip), NodeOf(trip), IDS_NEW_ALBUM},
        {ItemOf(disc), NodeOf(disc), IDS_NEW_DISC_FOLDER},
        {ItemOf(people_), NodeOf(people_), IDS_NEW_CATEGORY},
        {tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES), nullptr, IDS_NEW_CATEGORY},
    };
    for (const Case& c : cases) {
        tree.SetCaretItem(c.target);
        tree.AddNewCategory();
    }
    tree.SetCaretItem(tree.GetRatingItem(1));
    tree.AddNewCategory();
    ASSERT_EQ(tree.createdWith.size(), 4u) << "a rating item takes no new category";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tree.createdWith[i].first, cases[i].parent) << i;
        EXPECT_EQ(tree.createdWith[i].second, cases[i].nameId) << i;
    }
}

TEST_F(CategoryTreeCtrlTest, DeletingAsksAboutSubCategoriesOrAssignedItems)
{
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    const std::int64_t paris = Store().AddCategory(places_, "Paris");
    Store().Join(paris, 77);
    TestCategoryTree& tree = Tree();

    tree.SetCaretItem(ItemOf(people_));
    answers = {IDNO};
    tree.OnCommand(ID_CATEGORY_DELETE);
    EXPECT_EQ(messages, (std::vector<std::string>{CategoryString(IDS_CATEGORY_DELETE_SUBS)}));
    EXPECT_TRUE(Store().HasCategory(kids));

    messages.clear();
    tree.SetCaretItem(ItemOf(paris));
    answers = {IDYES};
    Store().Refuse("DeleteCategory");
    tree.OnCommand(ID_CATEGORY_DELETE);
    EXPECT_EQ(messages, (std::vector<std::string>{CategoryString(IDS_CATEGORY_DELETE_ASSIGNED)}));
    EXPECT_NE(ItemOf(paris), nullptr) << "the item stays while the catalogue keeps the category";

    Store().Refuse("DeleteCategory", kFacadeSuccess);
    messages.clear();
    answers = {IDYES};
    tree.SetCaretItem(ItemOf(people_));
    tree.OnCommand(ID_CATEGORY_DELETE);
    EXPECT_FALSE(Store().HasCategory(people_));
    EXPECT_EQ(tree.FindNodeItem(NodeOf(kids)), nullptr);
    EXPECT_EQ(browser_.filterCategories, (std::vector<std::string>{"People", "Kids"}));
    EXPECT_EQ(Texts(tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES)), (std::vector<std::string>{"Albums", "Places"}));
}

// Once a category has gone, the listed pictures that showed a category mark ask the catalogue
// again: one that was only in it loses the mark at once, not when its folder is read again.
TEST_F(CategoryTreeCtrlTest, DeletingACategoryTakesItsMarkOffTheListedPictures)
{
    const std::int64_t paris = Store().AddCategory(places_, "Paris");
    DirEntryRefCountPtr only, also;
    CDBAssetRec onlyRecord = context_->Catalogue().Asset(Catalogued(only, "trip/only.jpg"));
    CDBAssetRec alsoRecord = context_->Catalogue().Asset(Catalogued(also, "trip/also.jpg"));
    for (CDBAssetRec* record : {&onlyRecord, &alsoRecord}) {
        record->categorised = 1;
        context_->Catalogue().AddAssetRecord(*record);
        Store().Join(paris, record->assetId);
    }
    browser_.listed.Add(only);
    browser_.listed.Add(also);
    ASSERT_EQ(only->IsInCategory(false), 1);
    ASSERT_EQ(also->IsInCategory(false), 1);
    // What the catalogue answers once Paris is gone: also.jpg is in another category still.
    onlyRecord.categorised = 0;
    context_->Catalogue().AddAssetRecord(onlyRecord);

    TestCategoryTree& tree = Tree();
    answers = {IDYES};
    tree.SetCaretItem(ItemOf(paris));
    const int changedBefore = browser_.entriesChanged;
    tree.OnCommand(ID_CATEGORY_DELETE);
    ASSERT_FALSE(Store().HasCategory(paris));
    EXPECT_EQ(only->IsInCategory(false), 0) << "the mark goes with the category";
    EXPECT_EQ(also->IsInCategory(false), 1);
    EXPECT_GT(browser_.entriesChanged, changedBefore) << "the lists draw the pictures again";
}

// The view filter's notice of the released categories takes their items out of the tree
// before the catalogue deletes them: the delete and the merge of a moved category find the
// item gone, and a category the catalogue keeps is loaded into the tree again.
TEST_F(CategoryTreeCtrlTest, DeletingAfterTheFiltersNoticeTookTheItems)
{
    const std::int64_t kids = Store().AddCategory(people_, "Kids");
    const std::int64_t teens = Store().AddCategory(kids, "Teens");
    const std::int64_t paris = Store().AddCategory(places_, "Paris");
    const std::int64_t clash = Store().AddCategory(places_, "kids");
    browser_.filterNotices = true;
    TestCategoryTree& tree = Tree();

    Store().Refuse("DeleteCategory");
    tree.SetCaretItem(ItemOf(paris));
    tree.OnCommand(ID_CATEGORY_DELETE);
    EXPECT_EQ(ItemOf(paris), nullptr) << "the notice took it";
    EXPECT_TRUE(Store().HasCategory(paris));
    uitest::RunPending();
    EXPECT_NE(ItemOf(paris), nullptr) << "reloaded";

    Store().Refuse("DeleteCategory", kFacadeSuccess);
    answers = {IDYES};
    tree.SetCaretItem(ItemOf(kids));
    tree.OnCommand(ID_CATEGORY_DELETE);
    EXPECT_EQ(browser_.filterCategories, (std::vector<std::string>{"Kids", "Teens"}));
    EXPECT_FALSE(Store().HasCategory(kids));
    EXPECT_FALSE(Store().HasCategory(teens));
    uitest::RunPending();
    EXPECT_EQ(Texts(ItemOf(people_)), std::vector<std::string>{});

    // Moved onto a category of its name, a category is merged into it and goes.
    const std::int64_t moved = Store().AddCategory(people_, "Kids");
    tree.ReloadTree();
    ASSERT_NE(ItemOf(moved), nullptr);
    std::unique_ptr<QMimeData> data(MakeCategoryDrop(moved, true));
    answers = {IDYES};
    EXPECT_TRUE(tree.DropOnItem(data.get(), ItemOf(places_), DROPEFFECT_MOVE));
    EXPECT_EQ(browser_.filterCategories, std::vector<std::string>{"Kids"});
    EXPECT_FALSE(Store().HasCategory(moved));
    EXPECT_EQ(ItemOf(moved), nullptr);
    EXPECT_EQ(Texts(ItemOf(places_)), (std::vector<std::string>{"kids", "Paris"}));
    EXPECT_NE(ItemOf(clash), nullptr);
}

std::vector<UINT> Commands(const QMenu& menu)
{
    std::vector<UINT> ids;
    for (QAction* action : menu.actions())
        ids.push_back(action->isSeparator() ? 0u : action->menu() ? 1u : static_cast<UINT>(action->data().toInt()));
    return ids;
}

TEST_F(CategoryTreeCtrlTest, TheContextMenuFitsTheItem)
{
    TestCategoryTree& tree = Tree(0x2F, Strip());
    const std::vector<UINT> tail = {ID_CATEGORY_CUT, ID_CATEGORY_COPY, ID_CATEGORY_PASTE, ID_CATEGORY_DELETE2,
                                    ID_CATEGORY_RENAME};
    std::vector<UINT> category = {ID_CATEGORY_ASSIGN, ID_CATEGORY_REMOVE, 0, ID_CATEGORY_NEW, ID_CATEGORY_SEARCH, 0, 1, 0};
    category.insert(category.end(), tail.begin(), tail.end());
    std::vector<UINT> burn = {ID_CATEGORY_CREATE_DISC, ID_CATEGORY_EMPTY, 0};
    burn.insert(burn.end(), category.begin(), category.end());
    std::vector<UINT> head = {ID_CATEGORY_ASSIGN, ID_CATEGORY_REMOVE, 0, ID_CATEGORY_NEW, ID_CATEGORY_SEARCH, 0};
    head.insert(head.end(), tail.begin(), tail.end());
    struct Case {
        Item item;
        bool opens;
        std::vector<UINT> commands;
        int kind;
    };
    const Case cases[] = {
        {ItemOf(people_), true, category, 0},
        {ItemOf(albums_), true, category, 2},
        {ItemOf(burned_), true, burn, 1},
        {tree.GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES), true, head, 0},
        {tree.GetRatingItem(2), true, {ID_CATEGORY_ASSIGN, ID_CATEGORY_REMOVE, 0}, 0},
        {tree.GetImageWellItem(), false, {}, 0},
        {tree.GetUncategorizedItem(), false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        QMenu menu;
        EXPECT_EQ(tree.FillContextMenu(c.item, menu), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(Commands(menu), c.commands);
        EXPECT_EQ(tree.GetContextMenuKind(), c.kind);
    }
}

TEST_F(CategoryTreeCtrlTest, TheAssignMenuListsSubCategoriesSorted)
{
    Store().AddCategory(people_, "zoe");
    const std::int64_t kids = Store().AddCategory(people_, "Kids & more");
    Store().AddCategory(kids, "Ann");
    Store().AddCategory(people_, "bob");
    TestCategoryTree& tree = Tree();
    QMenu menu;
    std::map<UINT, Node*> commands;
    UINT next = 6200;
    tree.BuildCategoryMenu(NodeOf(people_), menu, commands, next);
    std::vector<std::string> texts;
    for (QAction* action : menu.actions())
        texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"People", "", "bob", "Kids && more", "zoe"}));
    EXPECT_EQ(next, 6200u + 5) << "People, bob, Kids, Ann and zoe";
    EXPECT_EQ(commands[6200], NodeOf(people_));
}

} // namespace
} // namespace categorytest
