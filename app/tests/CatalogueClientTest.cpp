// The application's catalogue part: the facade once catalogue connections can be made, the
// windows without a catalogue before.

#include "app/AppParts.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/testing/ScriptedConnection.h"
#include "core/DBNotificationHandlers.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderIdentity.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

TEST(CatalogueClientTest, WithoutConnectionsTheWindowsWorkWithoutACatalogue)
{
    std::unique_ptr<ICatalogueService> service = appparts::MakeCatalogueService();
    EXPECT_NE(dynamic_cast<appparts::NoCatalogue*>(service.get()), nullptr);
}

TEST(CatalogueClientTest, TheFirstStartCreatesTheCatalogueAndTheNextOpensIt)
{
    scripted::Script script;
    CConnectionManager& manager = CConnectionManager::Instance();
    manager.SetConnectionFactory(script.Factory());
    CConnectionManager::Timing timing;
    timing.shutdownRoundSleepMilliseconds = 0;
    manager.SetTiming(timing);
    std::unique_ptr<ICatalogueService> service = appparts::MakeCatalogueService();
    ASSERT_NE(dynamic_cast<appparts::FacadeCatalogue*>(service.get()), nullptr);

    CDBNotificationHandlers handlers;
    ASSERT_EQ(service->StartClientLayer(&handlers), 1);
    EXPECT_EQ(service->StartClientLayer(&handlers), 1);
    script.RemoveCatalogue("/home/user/Catalogue/");
    EXPECT_EQ(service->CreateCatalog("/home/user/Catalogue"), ICatalogueService::kCreated);
    EXPECT_EQ(service->CreateCatalog("/home/user/Catalogue"), ICatalogueService::kOpened);
    service->Stop();
    EXPECT_EQ(service->CreateCatalog("/home/user/Catalogue"), 619);
    service->Stop();
    manager.SetConnectionFactory({});
}

// At connection the program takes up the folder roots that earlier runs put into the catalogue:
// a root it would make again is refused by the catalogue, and the folders below it would look
// uncatalogued.
TEST(CatalogueClientTest, ConnectingTakesUpTheCataloguesFolderRoots)
{
    testsupport::TempDir folder("lumvex-catalogue-client");
    const std::string path = folder.path() + "/Main";
    CConnectionManager& manager = CConnectionManager::Instance();
    manager.SetConnectionFactory(BusinessConnectionFactory());
    CConnectionManager::Timing timing;
    timing.shutdownRoundSleepMilliseconds = 0;
    manager.SetTiming(timing);
    std::unique_ptr<ICatalogueService> service = appparts::MakeCatalogueService();
    CDBNotificationHandlers handlers;
    ASSERT_EQ(service->StartClientLayer(&handlers), 1);
    ASSERT_EQ(service->CreateCatalog(path), ICatalogueService::kCreated);
    std::int64_t made = 0;
    {
        DataManager::CDataManagerContext context(path, "");
        ASSERT_TRUE(
            context.GetDBFSAccess()->AddFolderRoot("Local\\1234ABCD", "/srv/photos", "1234ABCD", "Local", &made));
        ASSERT_NE(made, 0);
        ClearFolderRootMap(); // as a new run begins

        service->ReloadFolderRoots(&context);
        std::int64_t mapped = 0;
        EXPECT_TRUE(LookupFolderRoot("/srv/photos", &mapped));
        EXPECT_EQ(mapped, made);
        ClearFolderRootMap();
        context.Shutdown();
    }
    service->Stop();
    manager.SetConnectionFactory({});
}

// A new catalogue keeps the program's temporary folder out, while the test pictures (beside it,
// never in it) stay catalogued; including the temporary folder again catalogues it again.
TEST(CatalogueClientTest, ANewCatalogueExcludesTheTemporaryFolderButNotThePictures)
{
    testsupport::TempDir folder("lumvex-catalogue-exclusions");
    const std::string pictures = folder.file("pictures");
    std::filesystem::create_directories(pictures);
    modeltest::TestPlugIns plugIns;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope(&volumes);
    modeltest::FolderModelScope modelScope(&plugIns);
    modeltest::TestDataManagerContext context;
    auto open = [&](const std::string& at) {
        RefCountPtr<CVirtualFolder> opened;
        if (DirEntryRefCountPtr entry = context.GetEntry(at))
            entry->OpenAsFolder(opened);
        return opened;
    };
    auto excluded = [&](const std::string& at) {
        RefCountPtr<CVirtualFolder> opened = open(at);
        EXPECT_TRUE(opened) << at;
        return opened && opened->IsExcludedRecursive(&context, 0) != 0;
    };
    const std::string temporary = QDir::tempPath().toStdString();
    ASSERT_NE(pictures.rfind(temporary + "/", 0), 0u) << "the fixture keeps test files out of TMPDIR";

    appparts::FacadeCatalogue().SetUpNewCatalogueExclusions(&context);
    EXPECT_TRUE(excluded(temporary));
    EXPECT_TRUE(excluded("/usr"));
    EXPECT_FALSE(excluded(pictures));

    RefCountPtr<CVirtualFolder> opened = open(temporary);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->SetExcluded(opened, &context, 0));
    EXPECT_FALSE(excluded(temporary));
}
