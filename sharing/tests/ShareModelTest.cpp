// The share model over a real catalogue: folders and categories shared, found, changed and
// unshared, with the share record and the item's link written together; and the default names.

#include "sharing/ShareModel.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/tables/SharePassword.h"
#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "sharing/ShareListEntry.h"
#include "sharing/tests/ShareCatalogueFixture.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace share_model_test {

namespace {

// The catalogue's own protocols, whose folder and category writes a test can make fail.
class FailingProtocols : public CLocalProtocols {
public:
    using CLocalProtocols::CLocalProtocols;
    int EditFolder(CLocalDatabase* db, CDBFolderRec* folder) override
    {
        return failEdits ? 512 : CLocalProtocols::EditFolder(db, folder);
    }
    int EditCategory(CLocalDatabase* db, CDBCategoryRec* category) override
    {
        return failEdits ? 512 : CLocalProtocols::EditCategory(db, category);
    }
    int AddShareDefinition(CLocalDatabase* db, CDBShareDefinitionRec* share) override
    {
        return failAdds ? 512 : CLocalProtocols::AddShareDefinition(db, share);
    }
    bool failEdits = false;
    bool failAdds = false;
};

using sharingtest::TestVolume;

class ShareModelTest : public ::testing::Test {
protected:
    ShareModelTest() : modelScope(&plugIns) { uitest::TestApplication(); }

    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        summer =
            std::filesystem::path(catalogue.AddPicture("Summer/a.jpg", dmtest::Day(2004, 7, 1))).parent_path().string();
        pictures = summer.substr(0, summer.rfind('/'));
        volumes.AddVolume(TestVolume(pictures));
        context = std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &protocols);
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

    int ShareCount()
    {
        CollectionClass<CDBShareDefinitionRec> shares;
        EXPECT_TRUE(ShareModel(context.get()).GetShareList(&shares));
        return shares.GetCount();
    }
    std::int64_t CachedShareId(const std::string& path)
    {
        RefCountPtr<CVirtualFolder> folder;
        context->CreateFolder(folder, path);
        return folder ? folder->GetShareDefinitionID() : -1;
    }
    std::int64_t AddCategory(const std::string& name)
    {
        std::unique_ptr<CategoryDatabase> store = context->OpenCategoryDatabase("");
        return catalogue.AddCategory(*store, name, {}).GetID();
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    testsupport::TempDir folder{"lumvex-shares"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    FailingProtocols protocols{catalogue.manager, catalogue.queue};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    std::string pictures, summer;
    bool openedThreads = false;
};

TEST_F(ShareModelTest, FolderShareIsAddedLinkedFoundAndRemoved)
{
    ShareModel model(context.get());
    EXPECT_NE(model.FindRootID(summer), 0);
    EXPECT_FALSE(model.IsFolderShared(summer));

    CDBShareDefinitionRec share;
    InitFolderShare(share, summer);
    share.password = "Zq7-share-pass";
    ASSERT_TRUE(model.AddFolderShare(share, summer));
    EXPECT_NE(share.shareDefinitionId, 0);
    EXPECT_EQ(share.shareType, 1);
    EXPECT_TRUE(model.IsFolderShared(summer));
    std::int64_t folderId = 0, shareId = 0;
    ASSERT_TRUE(model.GetFolderShare(summer, &folderId, &shareId));
    EXPECT_EQ(shareId, share.shareDefinitionId);
    std::int64_t sharedFolder = 0;
    ASSERT_TRUE(model.GetSharedFolderID(shareId, &sharedFolder));
    EXPECT_EQ(sharedFolder, folderId);
    EXPECT_FALSE(model.GetSharedCategoryID(shareId, &sharedFolder));
    EXPECT_EQ(CachedShareId(summer), shareId);
    EXPECT_EQ(model.GetFolderShareLocation(share), summer + "/");

    // The dialogs' row: the stored name is the default again when shown.
    StripShareNameDefaults(share, summer + "/");
    ASSERT_TRUE(model.UpdateShare(share));
    CollectionClass<CDBShareDefinitionRec> shares;
    ASSERT_TRUE(model.GetShareList(&shares));
    ASSERT_EQ(shares.GetCount(), 1);
    ShareListEntry row(*shares.GetAt(0), model.GetFolderShareLocation(*shares.GetAt(0)), folderId);
    EXPECT_EQ(row.name, "");
    FillShareNameDefaults(row, row.location);
    EXPECT_EQ(row.name, "Summer");
    EXPECT_TRUE(VerifySharePassword(row.password, "Zq7-share-pass"));

    // A second share of the same folder is refused and adds nothing.
    CDBShareDefinitionRec again;
    InitFolderShare(again, summer);
    EXPECT_FALSE(model.AddFolderShare(again, summer));
    EXPECT_EQ(ShareCount(), 1);

    ASSERT_TRUE(model.RemoveShare(shareId));
    EXPECT_FALSE(model.IsFolderShared(summer));
    EXPECT_EQ(CachedShareId(summer), 0);
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_FALSE(model.RemoveShare(shareId));
}

TEST_F(ShareModelTest, SharePasswordNeverReachesTheCatalogueFiles)
{
    CDBShareDefinitionRec share;
    InitFolderShare(share, summer);
    share.password = "Zq7-share-pass";
    ASSERT_TRUE(ShareModel(context.get()).AddFolderShare(share, summer));
    context->Shutdown();
    context.reset();
    catalogue.Close();
    for (const auto& file : std::filesystem::directory_iterator(catalogue.Folder())) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.find("Zq7-share-pass"), std::string::npos) << file.path();
    }
}

TEST_F(ShareModelTest, PathsWithoutCataloguedRootHaveNoShare)
{
    // A root of the catalogue whose mount point differs from the path's only in case.
    const std::string upper = folder.path() + "/Media";
    std::filesystem::create_directories(upper + "/trip");
    volumes.AddVolume(TestVolume(upper));
    std::int64_t lowerRoot = 0;
    ASSERT_TRUE(context->GetDBFSAccess()->AddFolderRoot("Local\\5EED0002", folder.path() + "/media", "5EED0002",
                                                        "Local", &lowerRoot));
    ShareModel model(context.get());
    for (const std::string& path : {std::string("photos/trip"), std::string("/elsewhere/trip"), upper + "/trip"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(model.FindRootID(path), 0);
        EXPECT_FALSE(model.IsFolderShared(path));
        CDBShareDefinitionRec share;
        InitFolderShare(share, path);
        EXPECT_FALSE(model.AddFolderShare(share, path));
        std::int64_t folderId = 0, shareId = 0;
        EXPECT_FALSE(model.GetFolderShare(path, &folderId, &shareId));
    }
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_NE(model.FindRootID(summer), lowerRoot);
}

TEST_F(ShareModelTest, FailedLinkLeavesNoDefinition)
{
    const std::int64_t category = AddCategory("Trips");
    protocols.failEdits = true;
    ShareModel model(context.get());
    CDBShareDefinitionRec folderShare;
    InitFolderShare(folderShare, summer);
    EXPECT_FALSE(model.AddFolderShare(folderShare, summer));
    CDBShareDefinitionRec categoryShare;
    InitCategoryShare(categoryShare, "Trips");
    EXPECT_FALSE(model.AddCategoryShare(categoryShare, category));
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_EQ(CachedShareId(summer), 0);

    protocols.failEdits = false;
    EXPECT_FALSE(model.IsFolderShared(summer));
    EXPECT_FALSE(model.IsCategoryShared(category));
}

TEST_F(ShareModelTest, AFailedAddDeletesNoOtherShare)
{
    ShareModel model(context.get());
    CDBShareDefinitionRec first;
    InitFolderShare(first, summer);
    ASSERT_TRUE(model.AddFolderShare(first, summer));
    // A copy of that record offered for another folder when the catalogue refuses the add: the id
    // it brought along is not the failed add's to delete.
    const std::string winter =
        std::filesystem::path(catalogue.AddPicture("Winter/b.jpg", dmtest::Day(2004, 12, 1))).parent_path().string();
    const std::int64_t category = AddCategory("Trips");
    protocols.failAdds = true;
    CDBShareDefinitionRec copy = first;
    EXPECT_FALSE(model.AddFolderShare(copy, winter));
    copy = first;
    EXPECT_FALSE(model.AddCategoryShare(copy, category));
    protocols.failAdds = false;
    EXPECT_TRUE(model.IsFolderShared(summer));
    EXPECT_FALSE(model.IsFolderShared(winter));
    EXPECT_EQ(ShareCount(), 1);
}

TEST_F(ShareModelTest, CategorySharedTwicePointsToTheNewerShare)
{
    const std::int64_t category = AddCategory("Trips");
    ShareModel model(context.get());
    CDBShareDefinitionRec first, second;
    InitCategoryShare(first, "Trips");
    InitCategoryShare(second, "Trips");
    ASSERT_TRUE(model.AddCategoryShare(first, category));
    ASSERT_TRUE(model.AddCategoryShare(second, category));
    std::int64_t shareId = 0;
    ASSERT_TRUE(model.GetCategoryShareID(category, &shareId));
    EXPECT_EQ(shareId, second.shareDefinitionId);
    EXPECT_EQ(ShareCount(), 2);
    EXPECT_EQ(model.GetCategoryShareLocation(second), "Trips");
    std::int64_t found = 0;
    ASSERT_TRUE(model.GetSharedCategoryID(second.shareDefinitionId, &found));
    EXPECT_EQ(found, category);

    ASSERT_TRUE(model.RemoveShare(second.shareDefinitionId));
    EXPECT_FALSE(model.IsCategoryShared(category));
    EXPECT_EQ(ShareCount(), 1);
}

TEST_F(ShareModelTest, ShareOfAFolderNoLongerFoundIsDeletedOnRemoval)
{
    ShareModel model(context.get());
    CDBShareDefinitionRec share;
    InitFolderShare(share, summer);
    ASSERT_TRUE(model.AddFolderShare(share, summer));
    // The volume now comes as a removable one, whose folders the catalogue does not hold.
    files::VolumeInfo removable = TestVolume(pictures);
    removable.removable = true;
    volumes.AddVolume(removable);
    EXPECT_TRUE(model.RemoveShare(share.shareDefinitionId));
    EXPECT_EQ(ShareCount(), 0);
}

TEST_F(ShareModelTest, StaleEditOfAShareFails)
{
    ShareModel model(context.get());
    CDBShareDefinitionRec share;
    InitFolderShare(share, summer);
    ASSERT_TRUE(model.AddFolderShare(share, summer));
    CDBShareDefinitionRec mine = share, theirs = share;
    theirs.pageTitle = "Theirs";
    ASSERT_TRUE(model.UpdateShare(theirs));
    mine.pageTitle = "Mine";
    EXPECT_FALSE(model.UpdateShare(mine));
    CDBShareDefinitionRec fresh;
    EXPECT_FALSE(model.UpdateShare(fresh));
}

TEST(ShareNamesTest, DefaultNamesFollowTheFolderOrCategory)
{
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope scope(&volumes);
    volumes.AddVolume(TestVolume("/media/p"));
    const struct {
        const char* path;
        const char* name;
    } folders[] = {{"/media/p/Summer", "Summer"},
                   {"/media/p/Summer/", "Summer"},
                   {"/media/p", ""},
                   {"/media/p/", ""},
                   {"/", ""},
                   {"/home/u/2004 Trip", "2004 Trip"}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.path);
        CDBShareDefinitionRec share;
        share.password = "old";
        InitFolderShare(share, f.path);
        EXPECT_EQ(share.name, f.name);
        EXPECT_EQ(share.pageTitle, f.name);
        EXPECT_EQ(share.shareType, 1);
        EXPECT_EQ(share.password, "");
        EXPECT_EQ(share.isRecursive, 1);
        EXPECT_EQ(share.enableFreshDownload, 1);
    }
    CDBShareDefinitionRec category;
    InitCategoryShare(category, "Trips");
    EXPECT_EQ(category.shareType, 2);
    EXPECT_EQ(category.name, "Trips");
    EXPECT_EQ(category.pageTitle, "Trips");
}

TEST(ShareNamesTest, FillAndStripCompareExactly)
{
    const struct {
        int shareType;
        const char* location;
        const char* name;
        const char* filled;   // an empty name and title filled
        const char* stripped; // the name stripped
    } cases[] = {
        {1, "/media/p/Summer/", "Summer", "Summer", ""}, {1, "/media/p/Summer", "summer", "Summer", "summer"},
        {1, "Summer", "Summer", "Summer", ""},           {1, "", "Summer", "", "Summer"},
        {2, "Travel\\Trips\\", "Trips", "Trips", ""},    {2, "Rock/Pop", "Rock/Pop", "Rock/Pop", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        CDBShareDefinitionRec empty;
        empty.shareType = c.shareType;
        FillShareNameDefaults(empty, c.location);
        EXPECT_EQ(empty.name, c.filled);
        EXPECT_EQ(empty.pageTitle, c.filled);
        CDBShareDefinitionRec named;
        named.shareType = c.shareType;
        named.name = c.name;
        named.pageTitle = "Own title";
        StripShareNameDefaults(named, c.location);
        EXPECT_EQ(named.name, c.stripped);
        EXPECT_EQ(named.pageTitle, "Own title");
        FillShareNameDefaults(named, c.location);
        EXPECT_EQ(named.name, c.name);
    }
}

} // namespace

} // namespace share_model_test
