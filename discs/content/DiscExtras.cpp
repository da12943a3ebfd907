#include "discs/content/DiscExtras.h"

DiscExtras::DiscExtras(PlugInManager* plugIns, std::unique_ptr<DiscCatalogueAccess> catalogue,
                       DirEntryRefCountPtr album)
    : plugIns_(plugIns), catalogue_(std::move(catalogue)), album_(std::move(album))
{
}

DiscExtras::~DiscExtras() = default;
