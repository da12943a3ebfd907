// The program's category store over a real catalogue: the data-manager context opens the
// category facade on the catalogue service, whose requests reach the catalogue's category tables.

#include "datamanager/DataManagerContext.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CatalogueCategoriesTest : public ::testing::Test {
protected:
    CatalogueCategoriesTest() : modelScope(&plugIns) { uitest::TestApplication(); }

    void SetUp() override
    {
        // The model may have opened the thread library already.
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        context =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
    }
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    // count pictures in one folder of the catalogue; their ids.
    std::vector<std::int64_t> Pictures(int count)
    {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < count; ++i) {
            const std::string name = "trips/P" + std::to_string(i) + ".jpg";
            ids.push_back(catalogue.AssetId(catalogue.AddPicture(name, dmtest::Day(2004, 3, 10))));
        }
        return ids;
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    testsupport::TempDir folder{"lumvex-categories"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    bool openedThreads = false;
};

TEST_F(CatalogueCategoriesTest, TreesAndFiledPicturesLiveInTheCatalogue)
{
    const std::vector<std::int64_t> pictures = Pictures(3);
    std::unique_ptr<CategoryDatabase> store = context->OpenCategoryDatabase("");
    ASSERT_NE(store, nullptr);

    CDBCategoryRootRec people;
    people.name = "People";
    std::int64_t top = 0;
    ASSERT_EQ(store->AddCategoryRoot(&people, &top, true), DB_SERVICE_SUCCESS);
    CDBCategoryRec family;
    family.name = "Family";
    family.categoryRootId = people.categoryRootId;
    ASSERT_EQ(store->AddCategory(top, 0, &family), DB_SERVICE_SUCCESS);
    CDBCategoryRec kids;
    kids.name = "Kids";
    kids.categoryRootId = people.categoryRootId;
    ASSERT_EQ(store->AddCategory(family.categoryId, 0, &kids), DB_SERVICE_SUCCESS);
    CollectionClass<CDBCategoryRec> tree;
    ASSERT_EQ(store->GetCategoryTree(people.categoryRootId, top, -1, &tree), DB_SERVICE_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 3);

    // The pictures filed in a category are its own, not those below it, in id order.
    ASSERT_EQ(store->AddAssetsToCategory(kids.categoryId, &pictures[1], 2), DB_SERVICE_SUCCESS);
    ASSERT_EQ(store->AddAssetsToCategory(family.categoryId, &pictures[0], 1), DB_SERVICE_SUCCESS);
    std::vector<std::int64_t> filed;
    ASSERT_EQ(store->GetCategoryAssetIDs(kids.categoryId, &filed), DB_SERVICE_SUCCESS);
    EXPECT_EQ(filed, (std::vector<std::int64_t>{pictures[1], pictures[2]}));
    filed.clear();
    ASSERT_EQ(store->GetCategoryAssetIDs(family.categoryId, &filed), DB_SERVICE_SUCCESS);
    EXPECT_EQ(filed, std::vector<std::int64_t>{pictures[0]});

    // Kids holds both of the two pictures asked about, Family neither.
    std::vector<CategoryStatus> statuses;
    ASSERT_EQ(store->GetCategoryStatusList(0, &pictures[1], 2, &statuses), DB_SERVICE_SUCCESS);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].categoryId, kids.categoryId);
    EXPECT_EQ(statuses[0].status, 2);

    // Moved out as a root of its own, as the category manager does it: a root made without a
    // top category, of which the moved category becomes the top.
    CDBCategoryRootRec own;
    own.name = "Kids";
    std::int64_t none = -1;
    ASSERT_EQ(store->AddCategoryRoot(&own, &none, false), DB_SERVICE_SUCCESS);
    EXPECT_EQ(none, 0);
    ASSERT_EQ(store->MoveCategoryTree(kids.categoryId, own.categoryRootId, 0, 0), DB_SERVICE_SUCCESS);
    std::int64_t newTop = 0;
    ASSERT_EQ(store->GetCategoryIDByRootID(own.categoryRootId, &newTop), DB_SERVICE_SUCCESS);
    EXPECT_EQ(newTop, kids.categoryId);

    // A second store on the same catalogue sees it all.
    std::unique_ptr<CategoryDatabase> again = context->OpenCategoryDatabase("");
    std::vector<CDBCategoryRootRec> roots;
    ASSERT_EQ(again->GetCategoryRootList(&roots), DB_SERVICE_SUCCESS);
    int named = 0;
    for (const CDBCategoryRootRec& root : roots)
        named += root.name == "People" || root.name == "Kids";
    EXPECT_EQ(named, 2);
    std::int32_t flags[3] = {};
    ASSERT_EQ(again->IsAssetCategorized(pictures.data(), flags, 3), DB_SERVICE_SUCCESS);
    EXPECT_EQ(flags[0] + flags[1] + flags[2], 3);
}

} // namespace
