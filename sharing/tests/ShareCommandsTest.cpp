// The sharing commands over a real catalogue, with an installed server (a fake service), a
// stand-in for the share wizard and the properties dialog, and a stub opener: what each command
// changes in the catalogue, the settings and the category's cached state, and when it does
// nothing.

#include "sharing/ShareCommands.h"

#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/Category.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareAddress.h"
#include "sharing/ShareModel.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"
#include "sharing/tests/ShareCatalogueFixture.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

class ShareCommands : public sharingtest::ShareCatalogueFixture {
protected:
    ShareCommands() : ShareCatalogueFixture("lumvex-share-commands") { answer = IDNO; }

    void SetUp() override
    {
        ShareCatalogueFixture::SetUp();
        if (HasFatalFailure())
            return;
        PhotoServerCataloguePathSource() = [] { return std::string("/catalogues/now"); };
        SetShareWizardRunner([this](ShareWizardRequest& request) { return RunWizard(request); });
        SetSharePropertiesRunner([this](SharePropertiesRequest& request) {
            shown = request;
            request.name = "Beach";
            request.recursive = false;
            return IDOK;
        });
        SetLocalAddressLister([] { return std::vector<std::uint32_t>{}; });
    }
    void TearDown() override
    {
        SetShareWizardRunner(nullptr);
        SetSharePropertiesRunner(nullptr);
        SetLocalAddressLister(nullptr);
        PhotoServerCataloguePathSource() = nullptr;
        ShareCatalogueFixture::TearDown();
    }

    // What the wizard does when it finishes: add the share (a category's record brings the
    // category's id, which the wizard clears) and change its copy of the settings.
    int RunWizard(ShareWizardRequest& request)
    {
        ++wizardRuns;
        if (!finishWizard)
            return IDCANCEL;
        ShareModel model(request.context);
        if (request.kind == kShareFolderKind) {
            model.AddFolderShare(*request.record, request.location);
        } else {
            const std::int64_t category = request.record->shareDefinitionId;
            request.record->shareDefinitionId = 0;
            model.AddCategoryShare(*request.record, category);
        }
        request.settings.sharedRoots.webSiteName = "From the wizard";
        request.tellFriend = tellFriend;
        request.showedErrorPage = showedErrorPage;
        return ID_WIZFINISH;
    }

    DirEntryRefCountPtr Entry(const std::string& path) { return context->GetEntry(path); }
    CCategory AddCategory(const std::string& name)
    {
        std::unique_ptr<CategoryDatabase> store = context->OpenCategoryDatabase("");
        return CCategory(name, 0, catalogue.AddCategory(*store, name, {}).GetID(), 0);
    }
    std::int64_t FolderShareId()
    {
        std::int64_t folderId = 0, shareId = 0;
        ShareModel(context.get()).GetFolderShare(summer, &folderId, &shareId);
        return shareId;
    }

    bool finishWizard = true;
    bool tellFriend = false;
    bool showedErrorPage = false;
    int wizardRuns = 0;
    SharePropertiesRequest shown;
};

TEST_F(ShareCommands, SharingAFolderAddsTheRecordAndTheLinkAndSavesTheWizardsSettings)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_EQ(ShareCount(), 1);
    EXPECT_NE(FolderShareId(), 0);
    EXPECT_TRUE(IsSharedFolderEntry(context.get(), Entry(summer)));
    EXPECT_EQ(Stored().sharedRoots.webSiteName, "From the wizard");
    EXPECT_EQ(Stored().paths.dbPath, "/catalogues/now");

    // A shared folder is not shared again.
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    EXPECT_EQ(wizardRuns, 1);
}

TEST_F(ShareCommands, TheNewSharesAddressIsMailedWhenTheUserAskedForIt)
{
    // A mail program on PATH that notes its arguments, NUL-separated.
    testsupport::TempDir bin{"lumvex-mail"};
    const std::string script = bin.file("xdg-email");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" << bin.file("args") << "'\n";
    chmod(script.c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    const auto mails = [&] {
        std::ifstream in(bin.file("args"), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return text;
    };

    tellFriend = true;
    showedErrorPage = true;
    CCategory trips = AddCategory("Trips");
    ShareItemWithServer(context.get(), &trips, nullptr);
    EXPECT_EQ(mails(), "") << "no mail after the wizard's error page";

    showedErrorPage = false;
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    setenv("PATH", oldPath.c_str(), 1);
    const std::string sent = mails();
    EXPECT_NE(sent.find("shareid=" + std::to_string(FolderShareId()) + "&folderid=0"), std::string::npos) << sent;
}

TEST_F(ShareCommands, ACancelledWizardSavesNothing)
{
    finishWizard = false;
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_EQ(Stored().sharedRoots.webSiteName, PhotoServerSettings().sharedRoots.webSiteName);
}

TEST_F(ShareCommands, OnlyFileSystemFoldersAreShared)
{
    DirEntryRefCountPtr root = Entry(kRootFolderPath);
    RefCountPtr<CVirtualFolder> rootFolder;
    ASSERT_TRUE(root);
    root->OpenAsFolder(rootFolder);
    ASSERT_TRUE(rootFolder);
    ASSERT_NE(rootFolder->GetKind(), CVirtualFolder::kFileSystem);
    ShareFolderEntryWithServer(context.get(), root, nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_ONLY_DISK_FOLDERS)});
    EXPECT_EQ(wizardRuns, 0);
}

TEST_F(ShareCommands, UnsharingTheHomePagesShareResetsTheHomePage)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    const std::int64_t shareId = FolderShareId();
    PhotoServerSettings settings = Stored();
    settings.html.homePageType = 1;
    settings.html.homePageShareId = shareId;
    ASSERT_TRUE(SavePhotoServerSettings(settings));

    UnshareFolderEntry(context.get(), Entry(summer));
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_FALSE(IsSharedFolderEntry(context.get(), Entry(summer)));
    EXPECT_EQ(Stored().html.homePageType, 0u);
    EXPECT_EQ(Stored().html.homePageShareId, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ShareCommands, AnotherSharesHomePageStays)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    PhotoServerSettings settings = Stored();
    settings.html.homePageType = 1;
    settings.html.homePageShareId = FolderShareId() + 100;
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    UnshareFolderEntry(context.get(), Entry(summer));
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_EQ(Stored().html.homePageType, 1u);
}

TEST_F(ShareCommands, CategoriesAreSharedAndUnsharedWithTheirCachedState)
{
    CCategory trips = AddCategory("Trips");
    ShareItemWithServer(context.get(), &trips, nullptr);
    EXPECT_EQ(trips.GetSharedState(), 1);
    std::int64_t shareId = 0;
    ASSERT_TRUE(ShareModel(context.get()).GetCategoryShareID(trips.GetID(), &shareId));

    // A fresh copy asks the catalogue once.
    CCategory copy(trips.GetName(), 0, trips.GetID(), 0);
    EXPECT_TRUE(IsSharedItem(context.get(), &copy));
    EXPECT_EQ(copy.GetSharedState(), 1);

    UnshareCategory(context.get(), &trips);
    EXPECT_EQ(trips.GetSharedState(), 255);
    EXPECT_EQ(ShareCount(), 0);
    EXPECT_FALSE(IsSharedItem(context.get(), nullptr));
}

TEST_F(ShareCommands, ACategoryCachedAsNotSharedStaysSo)
{
    CCategory trips = AddCategory("Trips");
    CDBShareDefinitionRec record;
    InitCategoryShare(record, "Trips");
    ASSERT_TRUE(ShareModel(context.get()).AddCategoryShare(record, trips.GetID()));
    trips.SetShared(0);
    EXPECT_FALSE(IsSharedItem(context.get(), &trips));
    EXPECT_EQ(trips.GetSharedState(), 255);
}

TEST_F(ShareCommands, NothingHappensWithoutAnInstalledServer)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    CCategory trips = AddCategory("Trips");
    ShareItemWithServer(context.get(), &trips, nullptr);
    ASSERT_EQ(ShareCount(), 2);
    wizardRuns = 0;

    services.available = false;
    ASSERT_FALSE(PhotoServer::IsInstalled());
    UnshareFolderEntry(context.get(), Entry(summer));
    UnshareCategory(context.get(), &trips);
    EditFolderShareProperties(context.get(), Entry(summer), nullptr);
    EditCategoryShareProperties(context.get(), &trips);
    CCategory other = AddCategory("Other");
    ShareItemWithServer(context.get(), &other, nullptr);
    EXPECT_EQ(ShareCount(), 2);
    EXPECT_EQ(wizardRuns, 0);
    EXPECT_EQ(shown.location, "");
    EXPECT_EQ(trips.GetSharedState(), 1);
}

TEST_F(ShareCommands, PropertiesAreShownWithTheirDefaultsAndStoredWithout)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    EditFolderShareProperties(context.get(), Entry(summer), nullptr);
    EXPECT_EQ(shown.name, "Summer");
    EXPECT_EQ(shown.pageTitle, "Summer");
    EXPECT_TRUE(shown.recursive);

    CollectionClass<CDBShareDefinitionRec> shares;
    ASSERT_TRUE(ShareModel(context.get()).GetShareList(&shares));
    ASSERT_EQ(shares.GetCount(), 1);
    EXPECT_EQ(shares.GetAt(0)->name, "Beach");
    EXPECT_EQ(shares.GetAt(0)->pageTitle, "") << "the default title is stored empty";
    EXPECT_EQ(shares.GetAt(0)->isRecursive, 0);
}

TEST_F(ShareCommands, SharePagesCarryTheirItemsIds)
{
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    CCategory trips = AddCategory("Trips");
    ShareItemWithServer(context.get(), &trips, nullptr);
    std::int64_t folderId = 0, folderShare = 0, categoryShare = 0;
    ShareModel model(context.get());
    ASSERT_TRUE(model.GetFolderShare(summer, &folderId, &folderShare));
    ASSERT_TRUE(model.GetCategoryShareID(trips.GetID(), &categoryShare));
    const std::string base = "http://localhost:8080/index.html?op=index&shareid=";
    EXPECT_EQ(GetShareUrl(context.get(), folderShare),
              base + std::to_string(folderShare) + "&folderid=" + std::to_string(folderId));
    EXPECT_EQ(GetShareUrl(context.get(), categoryShare),
              base + std::to_string(categoryShare) + "&folderid=" + std::to_string(trips.GetID()));
    EXPECT_EQ(GetShareUrl(context.get(), 0), base + "0&folderid=0");
}

TEST_F(ShareCommands, APageOpensOnlyWhileTheServerRuns)
{
    testsupport::OpenerStub opener;
    ShareFolderEntryWithServer(context.get(), Entry(summer), nullptr);
    server->state = service::SERVICE_STOPPED;
    answer = IDNO;
    OpenFolderSharePage(context.get(), Entry(summer));
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_START_NOW)});

    server->state = service::SERVICE_RUNNING;
    OpenFolderSharePage(context.get(), Entry(summer));
    EXPECT_EQ(messages.size(), 1u) << "a running server is not offered a start";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); }));
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{GetShareUrl(context.get(), FolderShareId())});
}

} // namespace
