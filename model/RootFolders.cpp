#include "model/RootFolders.h"

#include "core/PathUtils.h"
#include "model/AmbryxCatalogue.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/ModelResources.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <vector>

namespace {

// A child record made from a path: the path and its last component as NAME.
void AddChildRecord(AssetRecordTable& items, const std::string& path)
{
    auto record = std::make_unique<CDBAssetRec>();
    record->path = path;
    std::string_view name = files::FileName(path);
    record->name = name.empty() ? path : std::string(name);
    record->loadedMask = ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME;
    record->modifiedMask = ASSET_FIELD_NAME;
    items.Add(record.release());
}

} // namespace

CRootFolder::CRootFolder() : CVirtualFolder({}, kRootFolderPath, kRootFolderPath, kRoot) {}

int CRootFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                   int flag)
{
    shell::ShellFolder desktop;
    idLists.Add(CopyItemIDList(desktop.AbsoluteList()));
    AddChildRecord(items, shell::GetSpecialFolder(shell::SpecialFolder::Desktop));
    std::string favorites;
    if (EnsureFavoritesFolder(&favorites)) {
        AddChildRecord(items, favorites);
        idLists.Add(PathToIDList(favorites.c_str(), nullptr));
    }
    AddChildRecord(items, kOfflineMediaPath);
    return 1;
}

COfflineFolder::COfflineFolder(RefCountPtr<CVirtualFolder> root)
    : CVirtualFolder(std::move(root), kOfflineMediaPath, ModelString(IDS_OFFLINE_MEDIA_NAME), kOfflineMedia)
{
}

int COfflineFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                      int flag)
{
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    std::vector<std::string> names;
    if (catalogue && catalogue->GetFolderRootsOfKind("Ambryx", &names, nullptr, nullptr))
        for (const std::string& name : names)
            AddChildRecord(items, name);
    return 1;
}

int COfflineFolder::HasItems(CDataManagerContext* context, int includeHidden)
{
    AssetRecordTable items;
    ItemIDListTable idLists;
    EnumerateChildren(items, idLists, context, 0);
    return items.GetCount() > 0;
}

int COfflineFolder::HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden)
{
    return HasItems(context, includeHidden);
}

int COfflineFolder::DoFileOperation(FileOperationRequest* request, CDataManagerContext* context)
{
    CDirRefTable& entries = *request->entries;
    if (request->operation == FILEOP_DELETE) {
        if (MessageBox(request->owner, ModelString(IDS_DELETE_DISC_QUESTION), ModelString(IDS_DELETE_DISC_CAPTION),
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return FILEOP_CANCELLED;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (!DeleteAmbryx(entries[i]->GetPath(), context))
                return FILEOP_FAILED;
        return FILEOP_DONE;
    }
    if (request->operation == FILEOP_RENAME) {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (!RenameAmbryx(entries[i], request, context))
                return FILEOP_OVERWRITE_DECLINED;
        return FILEOP_DONE;
    }
    return FILEOP_NOT_SUPPORTED;
}

namespace {

std::string PlaceholderName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "?" : path.substr(slash + 1);
}

} // namespace

CNullFolder::CNullFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path)
    : CVirtualFolder(std::move(parent), path, PlaceholderName(path), kPlaceholder)
{
}
