#include "model/FolderFactory.h"

#include "core/PathUtils.h"
#include "model/AmbryxFolder.h"
#include "model/DataManagerContext.h"
#include "model/FileFolder.h"
#include "model/FolderIdentity.h"
#include "model/RootFolders.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "plugins/host/PlugInManager.h"

#include <atomic>
#include <climits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using FolderArray = std::vector<RefCountPtr<CVirtualFolder>>;

struct FolderModel {
    CriticalSection factoryLock;
    CriticalSection folderRootMapLock;
    bool initialised = false; // under the factory lock
    std::unique_ptr<shell::ShellFolder> desktop;
    ItemIDListHolder desktopIdList;
    // Exact folder path -> the folders of that path (they differ in their ID lists).
    std::unordered_map<std::string, FolderArray> cache;
    std::atomic<FolderModelPlugIns*> plugIns{nullptr};
    std::atomic<ArchiveFolderMaker> archiveMaker{nullptr};
};

// Folders and entries may outlive the model and the static objects; the model stays.
FolderModel& Model()
{
    static FolderModel* model = new FolderModel;
    return *model;
}

std::string LastPathComponent(const std::string& path)
{
    std::string_view name = files::FileName(path);
    return name.empty() ? path : std::string(name);
}

bool LookupCachedFolder(RefCountPtr<CVirtualFolder>& out, const std::string& key, const ItemIDListHolder* idList)
{
    FolderModel& model = Model();
    auto found = model.cache.find(key);
    if (key.empty() || found == model.cache.end())
        return false;
    for (const RefCountPtr<CVirtualFolder>& folder : found->second) {
        if (!idList || !idList->IsValid() || folder->HasSameIDList(idList->Get())) {
            out = folder;
            return true;
        }
    }
    return false;
}

// The cache takes a reference to a new folder under the folder's own path.
void AddToCache(CVirtualFolder* made, RefCountPtr<CVirtualFolder>& out)
{
    out.Reset(made);
    if (!out)
        return;
    std::string key = out->GetPath();
    if (!key.empty())
        Model().cache[key].push_back(out);
}

void CreateRootFolder(RefCountPtr<CVirtualFolder>& out)
{
    if (!LookupCachedFolder(out, kRootFolderPath, nullptr))
        AddToCache(new CRootFolder(), out);
}

void CreateOfflineFolder(RefCountPtr<CVirtualFolder>& out)
{
    if (LookupCachedFolder(out, kOfflineMediaPath, nullptr))
        return;
    RefCountPtr<CVirtualFolder> root;
    CreateRootFolder(root);
    AddToCache(new COfflineFolder(root), out);
}

void CreateFileFolder(RefCountPtr<CVirtualFolder>& out, RefCountPtr<CVirtualFolder> parent, const std::string& path,
                      const ItemIDListHolder& idList)
{
    if (!LookupCachedFolder(out, path, &idList))
        AddToCache(new CFileFolder(std::move(parent), idList), out);
}

void CreateArchiveFolder(RefCountPtr<CVirtualFolder>& out, RefCountPtr<CVirtualFolder> parent, const std::string& path)
{
    if (LookupCachedFolder(out, path, nullptr))
        return;
    if (ArchiveFolderMaker maker = Model().archiveMaker.load())
        AddToCache(maker(std::move(parent), path), out);
}

// A disc's top folder lies in "Offline Media", each of its folders in the folder above.
void CreateDiscFolder(RefCountPtr<CVirtualFolder>& out, const std::string& path, RefCountPtr<CVirtualFolder> parent,
                      CDataManagerContext* context)
{
    if (LookupCachedFolder(out, path, nullptr))
        return;
    const std::size_t separator = path.rfind('/');
    const std::string parentPath = separator == std::string::npos ? kOfflineMediaPath : path.substr(0, separator);
    if (!parent || parent->GetPath() != parentPath)
        GetFolderForPath(parent, parentPath, nullptr, context, {}, 0);
    AddToCache(CreateAmbryxFolder(std::move(parent), path, context), out);
}

void CreateNullFolder(RefCountPtr<CVirtualFolder>& out, const std::string& path, RefCountPtr<CVirtualFolder> parent)
{
    out.Reset(new CNullFolder(std::move(parent), path));
}

void CreateFolderFromIDList(RefCountPtr<CVirtualFolder>& out, const std::string& path, ItemIDListHolder* idList,
                            RefCountPtr<CVirtualFolder> parent)
{
    if (idList->IsSame(Model().desktopIdList)) {
        RefCountPtr<CVirtualFolder> root;
        CreateRootFolder(root);
        CreateFileFolder(out, root, path, *idList);
        return;
    }
    if (!parent)
        GetParentFolderForPath(parent, idList);
    if (parent)
        CreateFileFolder(out, parent, path, *idList);
}

void CreateArchiveFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path,
                                RefCountPtr<CVirtualFolder> parent)
{
    if (!parent) {
        ItemIDListHolder idList;
        idList.Attach(PathToIDList(path.c_str(), nullptr), false);
        GetParentFolderForPath(parent, &idList);
        if (!parent)
            return;
    }
    CreateArchiveFolder(out, parent, path);
}

// A file that an archive plug-in claims opens as an archive folder unless it is empty; a
// path inside an archive folder is a member of that archive.
// Whether the path lies below an archive file: the nearest ancestor the disk has is a file an
// archive plug-in claims.
bool LiesInArchiveFile(const std::string& path)
{
    for (std::string up = files::ParentPath(path); !up.empty() && up != "/"; up = files::ParentPath(up)) {
        if (!files::Exists(up))
            continue;
        return !files::IsFolder(up) && GetFolderModelPlugIns().IsArchiveFile(up);
    }
    return false;
}

bool TryArchiveFolder(RefCountPtr<CVirtualFolder>& out, const std::string& key,
                      RefCountPtr<CVirtualFolder> parent)
{
    // A member's path named without its folder: the folder of the path above it.
    if (!parent && !files::Exists(key) && Model().archiveMaker.load() && LiesInArchiveFile(key)) {
        RefCountPtr<CVirtualFolder> above;
        GetFolderForPath(above, files::ParentPath(key), nullptr, nullptr, {}, 0);
        if (above && above->IsArchiveFolder())
            parent = above;
    }
    const bool inside = parent && parent->IsArchiveFolder();
    if (!inside && !GetFolderModelPlugIns().IsArchiveFile(key))
        return false;
    files::FileFacts facts;
    const bool opened = files::GetFileFacts(key, &facts, true) == ERROR_SUCCESS && !facts.isFolder;
    if (!inside && (!opened || facts.size == 0))
        return false;
    CreateArchiveFolderForPath(out, key, parent);
    return static_cast<bool>(out);
}

// Runs body over every cached folder under the factory lock.
template <class Body> void ForEachCachedFolder(Body body)
{
    for (auto& [key, folders] : Model().cache)
        for (RefCountPtr<CVirtualFolder>& folder : folders)
            body(folder);
}

} // namespace

// ---- Plug-in answers

FolderModelPlugIns::FolderModelPlugIns(PlugInManager* manager, ArchiveClaims archiveClaims)
    : manager_(manager), archiveClaims_(std::move(archiveClaims))
{
}

bool FolderModelPlugIns::IsArchiveFile(const std::string& path)
{
    std::string extension = PlugInManager::GetFileExtension(path.c_str());
    if (extension.empty())
        return false;
    if (archiveClaims_)
        return archiveClaims_(extension);
    return manager_ && manager_->IsArchiveFile(path.c_str());
}

AM_PlugIn* FolderModelPlugIns::FindArchivePlugIn(const AmpOpenRecord& record)
{
    return manager_ ? manager_->FindArchiveManager(&record) : nullptr;
}

DWORD FolderModelPlugIns::GetDecoderFormatFlags(const std::string& name)
{
    std::string extension = PlugInManager::GetFileExtension(name.c_str());
    return manager_ && !extension.empty() ? manager_->GetDecoderFormatFlagsByExtension(extension.c_str()) : 0;
}

bool FolderModelPlugIns::ListsDecoderExtension(const std::string& name)
{
    std::string extension = PlugInManager::GetFileExtension(name.c_str());
    return manager_ && !extension.empty() && manager_->GetFormatCodeByExtension(extension.c_str()) != 1;
}

COLORREF FolderModelPlugIns::GetFormatColour(const std::string& name)
{
    std::string extension = PlugInManager::GetFileExtension(name.c_str());
    if (!manager_ || extension.empty())
        return 0xFFFFFFFFu;
    const DWORD code = manager_->GetFormatCodeByExtension(extension.c_str());
    return code == 1 ? 0xFFFFFFFFu : manager_->GetFormatColor(code);
}

// Writing audio into pictures belongs to the encoders' in-place writer, above the model: the
// program's answers (writing/PictureFiles.h) reach it.
int FolderModelPlugIns::ReplaceImageAudio(const std::string& path, const char* sound)
{
    return path.empty() ? -7 : -9;
}

bool FolderModelPlugIns::CanEmbedAudio(const std::string&)
{
    return false;
}

int FolderModelPlugIns::EmbedAudio(const std::string& path, const char* sound, AudioProgress, void*)
{
    return ReplaceImageAudio(path, sound);
}

FolderModelPlugIns& GetFolderModelPlugIns()
{
    static FolderModelPlugIns* none = new FolderModelPlugIns();
    FolderModelPlugIns* plugIns = Model().plugIns.load();
    return plugIns ? *plugIns : *none;
}

void SetArchiveFolderMaker(ArchiveFolderMaker maker)
{
    Model().archiveMaker.store(maker);
}

CriticalSection& FolderRootMapLock()
{
    return Model().folderRootMapLock;
}

// ---- Start and end

void InitializeFolderModel(FolderModelPlugIns* plugIns)
{
    FolderModel& model = Model();
    CriticalSectionScope scope(model.factoryLock);
    if (model.initialised)
        return;
    model.plugIns.store(plugIns);
    model.desktop = std::make_unique<shell::ShellFolder>();
    model.desktopIdList.Set(CopyItemIDList(model.desktop->AbsoluteList()), false);
    InitShellGlobals();
    model.initialised = true;
}

void ShutdownFolderModel()
{
    FolderModel& model = Model();
    std::unordered_map<std::string, FolderArray> dropped;
    {
        CriticalSectionScope scope(model.factoryLock);
        if (!model.initialised)
            return;
        dropped.swap(model.cache);
        model.desktop.reset();
        model.desktopIdList.Clear();
        model.plugIns.store(nullptr);
        ReleaseShellGlobals();
        model.initialised = false;
    }
    ClearFolderRootMap();
    // Outside the factory lock: a folder's own locks come before it.
    for (auto& [key, folders] : dropped) {
        for (RefCountPtr<CVirtualFolder>& folder : folders) {
            folder->Invalidate();
            folder->ReleaseShellFolder();
        }
    }
}

// ---- The factory

void GetFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path, ItemIDListHolder* idList,
                      CDataManagerContext* context, RefCountPtr<CVirtualFolder> parent, int verifyDisc)
{
    out.Release();
    FolderModel& model = Model();
    CriticalSectionScope scope(model.factoryLock);
    if (!model.initialised || path.size() >= PATH_MAX)
        return;
    ItemIDListHolder ownList;
    ItemIDListHolder* list = idList ? idList : &ownList;
    const std::string key = NormalizeRootPath(path);
    if (LookupCachedFolder(out, key, list))
        return;
    if (key == kRootFolderPath)
        return CreateRootFolder(out);
    if (key == kOfflineMediaPath)
        return CreateOfflineFolder(out);
    if (TryArchiveFolder(out, key, parent))
        return;
    if (IsAmbryxPath(key, context))
        return CreateDiscFolder(out, key, parent, context);
    if (!parent || parent->GetPath() != kOfflineMediaPath) {
        if (!list->IsValid())
            list->Attach(PathToIDList(key.c_str(), nullptr), false);
        if (list->IsValid())
            return CreateFolderFromIDList(out, key, list, parent);
    }
    // No kind claims the path: a placeholder.
    CreateNullFolder(out, key, parent);
}

void GetParentFolderForPath(RefCountPtr<CVirtualFolder>& out, ItemIDListHolder* idList)
{
    out.Release();
    if (!idList || !idList->IsValid())
        return;
    ItemIDListHolder parent;
    idList->GetParent(parent);
    GetFolderForPath(out, ItemIDListPathOrName(parent.Get()), &parent, nullptr, {}, 0);
}

// ---- Cache maintenance

void RemoveFolderFromCache(RefCountPtr<CVirtualFolder> folder)
{
    const std::string old = folder ? folder->GetPath() : std::string();
    std::vector<FolderArray> dropped;
    CriticalSectionScope scope(Model().factoryLock);
    auto& cache = Model().cache;
    for (auto at = cache.begin(); at != cache.end();) {
        bool covered = false;
        for (RefCountPtr<CVirtualFolder>& cached : at->second)
            covered = covered || IsPathAtOrBelow(cached->GetPath(), old);
        if (!covered) {
            ++at;
            continue;
        }
        dropped.push_back(std::move(at->second));
        at = cache.erase(at);
    }
}

void RenameCachedFolders(RefCountPtr<CVirtualFolder> folder, const std::string& newPath)
{
    const std::string old = folder ? folder->GetPath() : std::string();
    if (old.empty())
        return;
    CriticalSectionScope scope(Model().factoryLock);
    auto& cache = Model().cache;
    std::vector<std::pair<std::string, std::string>> moves; // old key, new key
    for (auto& [key, folders] : cache) {
        std::string newKey;
        for (RefCountPtr<CVirtualFolder>& cached : folders) {
            const std::string path = cached->GetPath();
            if (!IsPathAtOrBelow(path, old))
                continue;
            const std::string rest = path.substr(old.size());
            const std::string renamed = rest.empty() ? newPath : files::Join(newPath, rest);
            if (LPITEMIDLIST list = PathToIDList(renamed.c_str(), nullptr))
                cached->SetIDList(list);
            cached->ReleaseShellFolder();
            cached->SetPath(renamed);
            cached->SetName(LastPathComponent(renamed));
            newKey = renamed;
        }
        if (!newKey.empty() && newKey != key)
            moves.emplace_back(key, newKey);
    }
    std::vector<std::pair<std::string, FolderArray>> moving;
    for (auto& [oldKey, newKey] : moves)
        moving.emplace_back(newKey, std::move(cache.extract(oldKey).mapped()));
    for (auto& [newKey, folders] : moving) {
        FolderArray& target = cache[newKey];
        for (RefCountPtr<CVirtualFolder>& moved : folders)
            target.push_back(std::move(moved));
    }
}

void SetExcludedOnCachedSubfolders(RefCountPtr<CVirtualFolder> folder, int excluded)
{
    const std::string old = folder ? folder->GetPath() : std::string();
    CriticalSectionScope scope(Model().factoryLock);
    ForEachCachedFolder([&](RefCountPtr<CVirtualFolder>& cached) {
        const std::string path = cached->GetPath();
        if (path != old && IsPathAtOrBelow(path, old))
            cached->SetExcludedCache(excluded);
    });
}
