// The product-information and statistics documents the library uploads.

#include "onlineservices/ProductInventory.h"
#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraDocuments.h"
#include "onlineservices/VeltoraStrings.h"

#include "core/RegKey.h"
#include "platform/files/Paths.h"
#include "platform/modules/ModuleNotes.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Reads HKEY_CURRENT_USER first, HKEY_LOCAL_MACHINE as fallback.
void OpenUserThenMachine(RegKey& key, const std::string& path)
{
    key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
}

std::string ReadText(RegKey& key, const char* name)
{
    std::string value;
    CVeltoraBase::ReadRegistryString(key, name, value);
    return value;
}

int Number(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value <= 0x7FFFFFFF ? static_cast<int>(value) : 0;
}

// The stored profile id; empty when it does not decode, but always present.
std::string ProfileId(RegKey& key)
{
    std::string id = ReadText(key, "AppProfileID");
    if (!id.empty() && !CAppInfoBase::DecodeProfileID(id))
        id.clear();
    return id;
}

// "%d.%d.%02d.%04d" of the file's product version; false without a version block.
bool ProductVersionText(FileVersionInfo& info, std::string& text)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (info.GetError() != FileVersionInfo::kNoError || info.GetProductVersion(&major, &minor, &build, &revision) != 0)
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%02d.%04d", major, minor, build, revision);
    text = buffer;
    return true;
}

// A string of a module's table; our programs' tables are registered under the file's name.
std::string ModuleString(const std::string& moduleName, UINT id)
{
    const char* text = FindResourceString(FindModuleInstance(moduleName.c_str()), id);
    return text ? text : "";
}

veltora::Product InventoryProduct(const veltora::InventoryEntry& entry)
{
    veltora::Product product;
    product.name = entry.name;
    product.version = entry.version;
    product.type = std::to_string(entry.type);
    if (entry.type == 1)
        return product;
    const std::size_t slash = entry.regRoot.find('\\');
    RegKey key;
    OpenUserThenMachine(key, slash == std::string::npos ? entry.regRoot : entry.regRoot.substr(slash + 1));
    product.appGuid = ProfileId(key);
    const std::string language = ReadText(key, "Language");
    if (!language.empty())
        product.language = language;
    product.productId = Number(ReadText(key, "ProductID"));
    product.companyId = Number(ReadText(key, "CompanyID"));
    const int parent = Number(ReadText(key, "ParentProductID"));
    product.parentProductId = parent > 0 ? parent : product.productId;
    return product;
}

} // namespace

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

void CVeltoraBase::FillLumvexProductInfo(veltora::ProductInfo& info)
{
    RegKey appPaths;
    OpenUserThenMachine(appPaths, VeltoraString(IDS_VT_APP_PATHS_KEY));
    const std::string folder = ReadText(appPaths, "Path");
    if (folder.empty())
        return;
    // The default value is the program's full path; its file name goes in the folder. Joined
    // with one separator: a folder written without a final one still names the program.
    const std::string name(files::FileName(ReadText(appPaths, "")));
    const std::string program = files::Join(folder, name);
    FileVersionInfo version(program);
    veltora::Product product;
    std::string versionText;
    if (name.empty() || !ProductVersionText(version, versionText) || !files::Exists(program))
        return;
    product.name = "Lumvex";
    product.type = "0";
    product.version = versionText;
    RegKey productKey;
    OpenUserThenMachine(productKey, VeltoraString(IDS_VT_PRODUCT_KEY));
    product.appGuid = ProfileId(productKey);
    const std::string module = name.substr(0, name.find('.'));
    const std::string language = ModuleString(module, 705);
    if (!language.empty())
        product.language = language;
    product.productId = Number(ModuleString(module, 701));
    product.companyId = Number(ModuleString(module, 700));
    info.products.push_back(product);
}

void CVeltoraBase::FillVeltoraProductInfo(veltora::ProductInfo& info)
{
    FileVersionInfo version(modules::ModuleFileOfAddress(reinterpret_cast<const void*>(&VeltoraInstance)));
    veltora::Product product;
    std::string versionText;
    if (!ProductVersionText(version, versionText))
        return;
    product.name = "Veltora";
    product.type = "2";
    product.version = versionText;
    product.language = VeltoraString(IDS_VT_LANGUAGE);
    info.products.push_back(product);
}

void CVeltoraBase::FillInventoryProductInfo(veltora::ProductInfo& info)
{
    std::vector<veltora::InventoryEntry> entries;
    veltora::ProductInventory().Entries(entries);
    for (const veltora::InventoryEntry& entry : entries)
        info.products.push_back(InventoryProduct(entry));
}
