// The viewer's properties pane and its category sub-menu: the pane shows the viewer's current
// picture as its selection and follows it, its page keys cycle the tabs, and the category menu
// is made from the pane's category tree with the current picture's marks, assigning and
// removing categories through it.

#include "AppTestSupport.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "browser/PropertyBar.h"
#include "browser/panes/PropertyDialog.h"
#include "core/Options.h"
#include "imaging/SharedDib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

using apptest::ViewerWindowFixture;
using apptest::WriteBmp;

namespace {

constexpr UINT kCategoryPlaceholder = 2529;
constexpr UINT kRemoveAllCategories = 6699;

class ViewerProperties : public ViewerWindowFixture {
protected:
    void TearDown() override
    {
        // A viewer made here is not in the application's table: it goes first, taking its
        // context with it.
        delete ownViewer_;
        ownViewer_ = nullptr;
        uitest::RunPending();
        ViewerWindowFixture::TearDown();
    }

    // A viewer over a context of the test's: its catalogue and its categories in memory.
    Viewer* OpenViewerWithContext(modeltest::TestDataManagerContext* context)
    {
        if (!app)
            Start();
        if (!app->AllPlugInsLoaded())
            app->LoadPlugIns(CLumvexApp::kDecodersOnly);
        options_ = std::make_unique<COptions>(kOptionsKeyPath);
        ownViewer_ = new Viewer(context, nullptr, options_.get(), nullptr);
        EXPECT_TRUE(ownViewer_->Create());
        ownViewer_->show();
        return ownViewer_;
    }

    static std::string ShownPath(CPropertyBar2* bar)
    {
        DirEntryRefCountPtr entry = bar->GetFirstShownEntry();
        return entry ? entry->GetPath() : std::string();
    }

    // The viewer's category sub-menu, opened.
    static QMenu* OpenCategoryMenu(Viewer* viewer)
    {
        QAction* placeholder = viewer->FindAction(kCategoryPlaceholder);
        if (!placeholder)
            return nullptr;
        for (QObject* object : placeholder->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(object)) {
                Q_EMIT menu->aboutToShow();
                return menu;
            }
        return nullptr;
    }

    static QAction* ItemNamed(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (QMenu* sub = action->menu())
                if (QAction* found = ItemNamed(sub, text))
                    return found;
        }
        return nullptr;
    }

    testsupport::TempDir folder{"lumvex-viewer-properties"};
    std::unique_ptr<COptions> options_;
    Viewer* ownViewer_ = nullptr;
};

TEST_F(ViewerProperties, ThePaneShowsTheCurrentPictureAndFollowsIt)
{
    const std::string first = folder.file("first.bmp");
    const std::string second = folder.file("second.bmp");
    WriteBmp(first, 16, 12);
    WriteBmp(second, 20, 10);
    Viewer* viewer = OpenViewerOn({first, second});
    CPropertyBar2* bar = viewer->GetPropertyBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(static_cast<QDockWidget*>(bar), viewer->GetPane(ID_VIEWER_PROPERTIES_PANE));
    EXPECT_FALSE(bar->isVisible());

    ASSERT_TRUE(Enabled(viewer, ID_VIEWER_PROPERTIES_PANE));
    viewer->RouteCommand(ID_VIEWER_PROPERTIES_PANE);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(uitest::RunUntil([&] { return ShownPath(bar) == first; }));
    EXPECT_EQ(bar->GetShownEntryCount(), 1) << "exactly the current picture";
    EXPECT_NE(bar->GetCurrentTab(), kPropsNoSelectionTab);

    viewer->RouteCommand(ID_VIEWER_NEXT);
    ASSERT_TRUE(uitest::RunUntil([&] { return ShownPath(bar) == second; }));
    EXPECT_EQ(bar->GetShownEntryCount(), 1);

    // Alt+. and Alt+, step through the tabs and wrap.
    const int tabs = bar->GetTabCtrl()->GetTabCount();
    ASSERT_GE(tabs, 2);
    const int start = bar->GetCurrentTab();
    viewer->RouteCommand(2533);
    EXPECT_NE(bar->GetCurrentTab(), start);
    viewer->RouteCommand(2534);
    EXPECT_EQ(bar->GetCurrentTab(), start);
    for (int i = 0; i < tabs; ++i)
        viewer->RouteCommand(2533);
    EXPECT_EQ(bar->GetCurrentTab(), start) << "after the last tab comes the first";

    viewer->RouteCommand(ID_VIEWER_PROPERTIES_PANE);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ViewerProperties, WithoutAPictureThePaneShowsNoSelectionAndCannotBeOpened)
{
    Viewer* viewer = OpenViewerOn({});
    CPropertyBar2* bar = viewer->GetPropertyBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(Enabled(viewer, ID_VIEWER_PROPERTIES_PANE));
    viewer->show();
    bar->show();
    uitest::RunPending();
    EXPECT_EQ(bar->GetShownEntryCount(), 0);
    EXPECT_EQ(bar->GetCurrentTab(), kPropsNoSelectionTab);
}

// The viewer goes while its pane is open and holds the picture: the pane leaves the viewer's
// observers and its worker ends first (the sanitizers catch a late call).
TEST_F(ViewerProperties, ClosingTheViewerWithThePaneOpenLeavesNothingBehind)
{
    const std::string picture = folder.file("shown.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    viewer->RouteCommand(ID_VIEWER_PROPERTIES_PANE);
    ASSERT_TRUE(uitest::RunUntil([&] { return ShownPath(viewer->GetPropertyBar()) == picture; }));
    viewer->CloseForGood();
    uitest::RunPending();
    Finish();
}

// While a picture loads, the viewer shows the catalogue's thumbnail of it in its place.
TEST_F(ViewerProperties, ThePlaceholderIsTheCataloguesThumbnailOfThePicture)
{
    const std::string held = folder.file("held.bmp");
    const std::string plain = folder.file("plain.bmp");
    WriteBmp(held, 40, 30);
    WriteBmp(plain, 40, 30);
    auto* context = new modeltest::TestDataManagerContext();
    Viewer* viewer = OpenViewerWithContext(context);
    std::int64_t assetId = 0;
    ASSERT_TRUE(context->Catalogue().AddAsset("held.bmp", context->BrowsedFolderID(context->GetEntry(held)), &assetId));
    auto small = std::make_unique<Dib>();
    ASSERT_TRUE(small->Create(8, 6, 24));
    SharedDib* thumbnail = SharedDib::SharedDibFromDib(small.release());
    SharedDib* kept = nullptr;
    ASSERT_TRUE(context->Catalogue().StoreThumbnail(assetId, thumbnail, 0, &kept));
    thumbnail->Release();
    if (kept)
        kept->Release();

    Dib placeholder;
    ASSERT_TRUE(viewer->GetCatalogueThumbnail(held, &placeholder));
    EXPECT_EQ(placeholder.GetWidth(), 8);
    EXPECT_EQ(placeholder.GetHeight(), 6);
    placeholder.Free();
    EXPECT_FALSE(viewer->GetCatalogueThumbnail(plain, &placeholder)) << "the catalogue has no record of it";
}

class ViewerCategories : public ViewerProperties {
protected:
    // A viewer on a catalogued picture, over a context whose category store holds People
    // (Ann, Bob) and Places (Sea).
    Viewer* OpenOnCataloguedPicture()
    {
        context_ = new modeltest::TestDataManagerContext();
        auto& store = context_->Categories();
        people_ = store.AddRoot("People", 343);
        ann_ = store.AddCategory(people_, "Ann");
        bob_ = store.AddCategory(people_, "Bob");
        places_ = store.AddRoot("Places", 344);
        sea_ = store.AddCategory(places_, "Sea");
        picture_ = folder.file("beach.bmp");
        WriteBmp(picture_, 16, 12);
        Viewer* viewer = OpenViewerWithContext(context_);
        DirEntryRefCountPtr entry = context_->GetEntry(picture_);
        CDBAssetRec record;
        record.folderId = context_->BrowsedFolderID(entry);
        record.name = "beach.bmp";
        record.fileTypeId = 7;
        asset_ = context_->Catalogue().AddAssetRecord(record);
        store.Join(ann_, asset_);
        OpenIn(viewer, {picture_});
        return viewer;
    }

    modeltest::TestDataManagerContext* context_ = nullptr; // the viewer's
    std::int64_t people_ = 0, ann_ = 0, bob_ = 0, places_ = 0, sea_ = 0, asset_ = 0;
    std::string picture_;
};

TEST_F(ViewerCategories, TheMenuListsTheTreesCategoriesWithThePicturesMarks)
{
    Viewer* viewer = OpenOnCataloguedPicture();
    ASSERT_FALSE(viewer->GetPropertyBar()->IsContentCreated()) << "the menu makes the pane's contents";
    QMenu* menu = OpenCategoryMenu(viewer);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(viewer->GetPropertyBar()->IsContentCreated());

    QAction* ann = ItemNamed(menu, "Ann");
    QAction* bob = ItemNamed(menu, "Bob");
    QAction* sea = ItemNamed(menu, "Sea");
    ASSERT_TRUE(ann && bob && sea);
    std::set<UINT> ids;
    for (QAction* item : {ann, bob, sea}) {
        const UINT id = item->data().toUInt();
        EXPECT_GE(id, 6200u);
        EXPECT_LE(id, 6698u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(viewer->GetCategoryCommands().at(ann->data().toUInt()), ann_);
    EXPECT_EQ(ann->property("categoryStatus").toInt(), 2);
    EXPECT_TRUE(ann->isChecked());
    EXPECT_FALSE(bob->isChecked());
    EXPECT_TRUE(ann->isEnabled()) << "a catalogued picture may be given categories";

    const QList<QAction*> items = menu->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.back()->data().toUInt(), kRemoveAllCategories);
    EXPECT_EQ(items.back()->text().toStdString(), "解除此物件之類別屬性");
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());

    // Opened again, the menu is made anew: one set of items, numbered as before.
    const qsizetype before = menu->actions().size();
    const UINT annId = ann->data().toUInt();
    menu = OpenCategoryMenu(viewer);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> again = menu->actions();
    EXPECT_EQ(again.size(), before);
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](QAction* a) { return a->data().toUInt() == kRemoveAllCategories; }),
              1);
    ASSERT_NE(ItemNamed(menu, "Ann"), nullptr);
    EXPECT_EQ(ItemNamed(menu, "Ann")->data().toUInt(), annId);
}

TEST_F(ViewerCategories, AnItemAssignsItsCategoryAndRemoveAllClearsThePicture)
{
    Viewer* viewer = OpenOnCataloguedPicture();
    QMenu* menu = OpenCategoryMenu(viewer);
    ASSERT_NE(menu, nullptr);
    QAction* bob = ItemNamed(menu, "Bob");
    ASSERT_NE(bob, nullptr);
    bob->trigger();
    ASSERT_TRUE(uitest::RunUntil([&] { return context_->Categories().IsJoined(bob_, asset_); }));
    EXPECT_TRUE(context_->Categories().IsJoined(ann_, asset_)) << "the other category stays";
    EXPECT_FALSE(context_->Categories().IsJoined(sea_, asset_));

    menu = OpenCategoryMenu(viewer);
    EXPECT_TRUE(ItemNamed(menu, "Bob")->isChecked()) << "the mark follows the assignment";
    viewer->RouteCommand(kRemoveAllCategories);
    EXPECT_FALSE(context_->Categories().IsJoined(ann_, asset_));
    EXPECT_FALSE(context_->Categories().IsJoined(bob_, asset_));
}

TEST_F(ViewerCategories, WithoutAPictureTheCategoryItemsAreDisabledAndDoNothing)
{
    context_ = new modeltest::TestDataManagerContext();
    people_ = context_->Categories().AddRoot("People", 343);
    ann_ = context_->Categories().AddCategory(people_, "Ann");
    Viewer* viewer = OpenViewerWithContext(context_);
    QMenu* menu = OpenCategoryMenu(viewer);
    ASSERT_NE(menu, nullptr);
    QAction* ann = ItemNamed(menu, "Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_FALSE(Enabled(viewer, ann->data().toUInt()));
    EXPECT_FALSE(ann->isEnabled());
    viewer->RouteCommand(kRemoveAllCategories);
    EXPECT_EQ(context_->Categories().CallsOf("UncategorizeAssets"), 0);
}

} // namespace
