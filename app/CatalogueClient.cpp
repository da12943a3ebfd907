#include "app/AppParts.h"

#include "browser/trees/ExcludedFolders.h"
#include "catalogue/service/CommunicationLayer.h"
#include "model/FolderIdentity.h"

namespace appparts {

int FacadeCatalogue::StartClientLayer(CDBNotificationHandlers* handlers)
{
    if (!started_)
        started_ = CDBCommunicationLayer::Instance().Start(handlers) == 1;
    return started_ ? 1 : 0;
}

int FacadeCatalogue::UpgradeCatalog(const std::string& path)
{
    CLocalDatabase db(path);
    return CDBCommunicationLayer::Instance().UpgradeDatabase(&db);
}

int FacadeCatalogue::CreateCatalog(const std::string& path)
{
    CLocalDatabase db(path);
    return CDBCommunicationLayer::Instance().CreateCatalog(&db);
}

void FacadeCatalogue::SetUpNewCatalogueExclusions(CDataManagerContext* context)
{
    ExcludeDefaultFolders(context);
}

void FacadeCatalogue::ReloadFolderRoots(CDataManagerContext* context)
{
    ReloadFolderRootMap(context);
}

void FacadeCatalogue::Stop()
{
    if (!started_)
        return;
    CDBCommunicationLayer::Instance().Stop();
    CDBCommunicationLayer::Instance().Shutdown();
    started_ = false;
}

std::unique_ptr<ICatalogueService> MakeCatalogueService()
{
    // Without the business layer's connections every request would fail: windows then open
    // without a catalogue instead of telling the user it cannot be reached.
    if (CConnectionManager::Instance().HasConnectionFactory())
        return std::make_unique<FacadeCatalogue>();
    return std::make_unique<NoCatalogue>();
}

} // namespace appparts
