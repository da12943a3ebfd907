// The application's catalogue part: the facade once catalogue connections can be made, the
// windows without a catalogue before.

#include "app/AppParts.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/testing/ScriptedConnection.h"
#include "core/DBNotificationHandlers.h"

#include <gtest/gtest.h>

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
