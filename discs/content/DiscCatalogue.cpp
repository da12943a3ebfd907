// The disc catalogue: the catalogue records of the disc's files, under their disc paths, in
// "Catalog/70".

#include "discs/content/DiscExtras.h"

#include "datamanager/DBFSAccess.h"
#include "discs/content/DiscFiles.h"
#include "discs/wizard/BurnChoices.h"
#include "model/Category.h"
#include "platform/files/Paths.h"

namespace {

constexpr char kCatalogueFolder[] = "Catalog";
constexpr char kCatalogueSubfolder[] = "70";

class DataContextCatalogue : public DiscCatalogueAccess {
public:
    explicit DataContextCatalogue(DataManager::CDBFSAccess* access) : access_(access) {}
    bool BeginBackup() override { return access_ && access_->BeginBackup(); }
    bool AddAssetBackupRecord(std::int64_t assetId, const std::string& discPath) override
    {
        return access_ && access_->AddAssetBackupRecord(assetId, discPath);
    }
    bool BackupCatalog(const std::string& folder, std::int64_t categoryId) override
    {
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(categoryId & 0xFFFFFFFF));
        const auto high = static_cast<std::int32_t>(static_cast<std::uint64_t>(categoryId) >> 32);
        return access_ && access_->BackupCatalog(folder, low, high);
    }
    bool EndBackup() override { return access_ && access_->EndBackup(); }

private:
    DataManager::CDBFSAccess* access_;
};

std::int64_t BurnCategoryId(DiscLayout& layout)
{
    const CCategory* category = layout.BurnCategory() ? CCategoryTree::GetNodeCategory(layout.BurnCategory()) : nullptr;
    return category ? category->GetID() : 0;
}

} // namespace

std::unique_ptr<DiscCatalogueAccess> MakeDiscCatalogueAccess(DataManager::CDBFSAccess* access)
{
    return std::make_unique<DataContextCatalogue>(access);
}

bool DiscExtras::RegisterDiscFiles(DiscBuild& build, const std::string& prefix, const DiscNodeList& list)
{
    for (const auto& node : list) {
        if (build.Choices().Cancelled())
            return false;
        const std::string path = prefix + "\\" + node->discName;
        if (node->folder || !node->sourceEntry || node->kind != kDiscNodeContent) {
            if (!RegisterDiscFiles(build, path, node->children))
                return false;
            continue;
        }
        CDirEntry& entry = *node->sourceEntry.Get();
        if (entry.IsShortcut())
            continue;
        // An entry the catalogue cannot take (an excluded one) has no record to carry.
        const std::int64_t assetId = entry.GetAssetID(2);
        if (assetId == 0)
            continue;
        if (!catalogue_->AddAssetBackupRecord(assetId, path))
            return false;
        ++build.catalogueFileCount;
    }
    return true;
}

bool DiscExtras::ExportDiscCatalogue(DiscBuild& build, int* files)
{
    build.catalogueFileCount = 0;
    if (!catalogue_ || !catalogue_->BeginBackup())
        return false;
    const bool registered = RegisterDiscFiles(build, kDiscCatalogueRoot, build.Layout().ActiveRootList());
    if (files)
        *files = build.catalogueFileCount;
    if (!registered || build.catalogueFileCount == 0) {
        catalogue_->EndBackup();
        return false;
    }
    const std::string top = build.WorkPath(kCatalogueFolder);
    const std::string folder = files::Join(top, kCatalogueSubfolder) + "/";
    if (!catalogue_->BackupCatalog(folder, BurnCategoryId(build.Layout()))) {
        catalogue_->EndBackup();
        return false;
    }
    // The catalogue stages its copy in a private folder; on the disc every reader needs it.
    discfiles::OpenUpTree(top);
    return catalogue_->EndBackup();
}

bool DiscExtras::AddCatalogueToTree(DiscBuild& build)
{
    return build.Layout().AddPathToTree(build.WorkPath(kCatalogueFolder), kDiscNodeCatalogue);
}
