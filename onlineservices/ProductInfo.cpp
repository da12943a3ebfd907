// The product-information and statistics documents the library uploads.

#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraDocuments.h"

typVTResult CVeltoraBase::GetStatsXML(std::string& xml)
{
    // Nothing in the suite counts statistics: the document is always the empty root.
    xml = veltora::WriteDocument(veltora::Stats());
    return VT_OK;
}

typVTResult CVeltoraBase::GetProductInfoXML(std::string& xml)
{
    veltora::ProductInfo info;
    FillLumvexProductInfo(info);
    FillVeltoraProductInfo(info);
    FillInventoryProductInfo(info);
    xml = veltora::WriteDocument(info);
    return VT_OK;
}

void CVeltoraBase::FillLumvexProductInfo(veltora::ProductInfo&) {}

void CVeltoraBase::FillVeltoraProductInfo(veltora::ProductInfo&) {}

void CVeltoraBase::FillInventoryProductInfo(veltora::ProductInfo&) {}
