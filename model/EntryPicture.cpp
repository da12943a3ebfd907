// An entry's icons, its picture, its audio annotation and its thumbnails.

#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "imaging/SharedDib.h"
#include "model/VirtualFolder.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"

#include <QIcon>

#include <new>

namespace {

// From the last '.' of the path's file name, the dot included; "" without one.
std::string ExtensionOfPath(const std::string& path)
{
    std::string_view name = files::FileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

} // namespace

// ---- Icons

QIcon CDirEntry::GetIcon(bool large)
{
    CriticalSectionScope scope(iconLock_);
    std::unique_ptr<QIcon>& cached = large ? largeIcon_ : smallIcon_;
    if (cached)
        return *cached;
    std::string path = PathCopy();
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        path = target ? target->GetPath(false) : std::string();
    }
    const std::string extension = ExtensionOfPath(path);
    const bool container = IsContainer(false, true);
    // Programs carry icons of their own, and a folder's icon is not its extension's.
    const bool shared = !extension.empty() && !HasExtension(path.c_str(), "exe") && !container && context_;
    QIcon icon;
    if (shared && context_->LookupIcon(extension, &icon, large)) {
        cached = std::make_unique<QIcon>(icon);
        return icon;
    }
    ItemIDListHolder list;
    GetIDList(list, true);
    if (container) {
        RefCountPtr<CVirtualFolder> own;
        {
            CriticalSectionScope main(lock_);
            own = ownFolder_;
        }
        if (own)
            icon = own->GetIcon(large, 1, list.Get(), path);
    } else if (folder_) {
        // A file that is gone is asked by its name, which gives its kind's icon.
        const bool exists = Exists(true, false);
        icon = folder_->GetIcon(large, 0, exists ? list.Get() : nullptr, path);
    }
    if (shared && !icon.isNull())
        context_->StoreIcon(extension, icon, large);
    if (!icon.isNull())
        cached = std::make_unique<QIcon>(icon);
    return icon;
}

int CDirEntry::GetIconIndex(int flags)
{
    int index = iconIndex_.load();
    if (index == -2)
        return -1;
    if (index >= 0)
        return index;
    CriticalSectionScope scope(iconIndexLock_);
    std::string path = PathCopy();
    const bool shortcut = IsShortcut();
    if (shortcut) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        path = target ? target->GetPath(false) : std::string();
    }
    const std::string extension = ExtensionOfPath(path);
    const bool container = IsContainer(false, true);
    const bool shared = !shortcut && !container && !extension.empty() && !HasExtension(path.c_str(), "exe") && context_;
    if (!shared || !context_->LookupIconIndex(extension, &index)) {
        index = -1;
        ItemIDListHolder list;
        GetIDList(list, true);
        RefCountPtr<CVirtualFolder> own;
        {
            CriticalSectionScope main(lock_);
            own = container ? ownFolder_ : RefCountPtr<CVirtualFolder>();
        }
        if (own)
            index = own->GetIconIndex(flags, 1, list.Get(), path);
        else if (folder_)
            index =
                folder_->GetIconIndex(flags, container, container || Exists(true, false) ? list.Get() : nullptr, path);
        if (shared)
            context_->StoreIconIndex(extension, index);
    }
    iconIndex_.store(index);
    return index;
}

// ---- The picture

Image* CDirEntry::MakeImage()
{
    const std::string path = PathCopy();
    if (path.empty())
        return nullptr;
    if (!folder_) {
        PlugInManager* manager = GetFolderModelPlugIns().GetManager();
        return manager ? new (std::nothrow) Image(*manager, path.c_str()) : nullptr;
    }
    // Flag 2 keeps a catalogued disc's folder from asking for the disc; other folders keep
    // their own questions (an archive's password).
    const int flag = folder_->IsOfflineMedia() ? 2 : 0;
    if (!files::Exists(path)) {
        DirEntryRefCountPtr self = context_ ? context_->GetEntry(path) : DirEntryRefCountPtr();
        return self ? folder_->CreateImageSourceForEntry(self, flag) : nullptr;
    }
    return folder_->CreateImageSourceForPath(path, flag);
}

Image* CDirEntry::GetImage(bool fresh)
{
    if (fresh)
        return MakeImage();
    CriticalSectionScope scope(lock_);
    if (!image_)
        image_.reset(MakeImage());
    return image_.get();
}

// ---- Thumbnails

bool CDirEntry::GetThumbnail(const DirEntryRefCountPtr& self, SharedDib** out, int value, int mode,
                             bool includeContainers)
{
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->GetThumbnail(target, out, value, mode, includeContainers);
    }
    if (!includeContainers && IsContainer(true, false))
        return false;
    if (IsExcluded())
        mode = 0;
    return context_ && context_->LookupThumbnail(self, out, value, mode);
}

bool CDirEntry::SaveImageThumbnail(const DirEntryRefCountPtr& self, Image* image, bool putInCache, int value,
                                   int cacheValue)
{
    HBITMAP bitmap = image ? image->GetPageBitmap(-1) : nullptr;
    SharedDib* shared = bitmap ? SharedDib::SharedDibFromBitmap(bitmap) : nullptr;
    if (!shared)
        return false;
    const bool saved = SaveBitmapThumbnail(self, shared, putInCache, value, cacheValue);
    shared->Release();
    return saved;
}

// The asset is found or added first (an excluded entry, or a container whose folder cannot be
// made, has none and stores nothing).
bool CDirEntry::SaveBitmapThumbnail(const DirEntryRefCountPtr& self, SharedDib* bitmap, bool putInCache, int value,
                                    int cacheValue)
{
    if (!bitmap)
        return false;
    const std::int64_t assetId = IsExcluded() ? 0 : GetAssetID(kLoadCatalogueAgain);
    CDBFSAccess* catalogue = Catalogue();
    SharedDib* stored = nullptr;
    if (assetId != 0 && catalogue)
        catalogue->StoreThumbnail(assetId, bitmap, value, &stored);
    bool answer = true;
    if (putInCache && stored)
        answer = context_->StoreThumbnail(self, stored, cacheValue);
    if (stored)
        stored->Release();
    return answer;
}

void CDirEntry::InvalidateThumbnails(const DirEntryRefCountPtr& self)
{
    CDBFSAccess* catalogue = Catalogue();
    if (!IsExcluded() && catalogue) {
        const std::int64_t assetId = GetAssetID(kLoadCatalogueOnly);
        if (assetId > 0)
            catalogue->DeleteThumbnails(assetId);
    }
    if (context_)
        context_->RemoveThumbnail(self);
    CriticalSectionScope scope(lock_);
    image_.reset();
}

bool LoadDatabaseThumbnail(CDataManagerContext* context, DirEntryRefCountPtr entry, SharedDib** out)
{
    if (entry && entry->IsShortcut())
        entry = entry->GetShortcutTarget();
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!entry || !catalogue || entry->IsExcluded())
        return false;
    SharedDib* found = nullptr;
    if (const std::int64_t assetId = entry->GetAssetID(kLoadCatalogueThenSource)) {
        catalogue->GetThumbnail(assetId, &found);
    } else {
        RefCountPtr<CVirtualFolder> folder = entry->GetFolder(false);
        std::int64_t folderId = 0, folderAssetId = 0;
        if (!folder || !folder->GetDatabaseIDs(&folderId, &folderAssetId, context, 0))
            return false;
        catalogue->GetThumbnailForDefinition(folderId, folderAssetId, entry->GetName(true), &found);
    }
    if (!found)
        return false;
    *out = found;
    return true;
}

// ---- Audio annotation

std::string CompanionWavPath(const std::string& path, bool* exists)
{
    if (exists)
        *exists = false;
    const std::size_t name = path.rfind('/') + 1; // 0 without a '/'
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name)
        return std::string();
    std::string companion = path.substr(0, dot) + ".wav";
    files::FileFacts facts;
    if (exists)
        *exists = files::GetFileFacts(companion, &facts) == ERROR_SUCCESS && !facts.isFolder;
    return companion;
}

bool CDirEntry::CompanionExists(std::string* path)
{
    bool exists = false;
    *path = CompanionWavPath(PathCopy(), &exists);
    return exists;
}

bool CDirEntry::GetCompanionWavPath(std::string* out)
{
    if (IsShortcut()) {
        out->clear();
        return ForTarget(false, [&](CDirEntry& target) { return target.GetCompanionWavPath(out); });
    }
    return CompanionExists(out);
}

bool CDirEntry::HasAudio(bool refresh)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& target) { return target.HasAudio(refresh); });
    bool ask;
    {
        CriticalSectionScope scope(lock_);
        ask = !(item_->loadedMask & ASSET_FIELD_HAS_AUDIO) || refresh;
    }
    if (ask && IsImage()) {
        // The file system is asked outside the main lock.
        std::string companion;
        const bool exists = CompanionExists(&companion);
        CriticalSectionScope scope(lock_);
        item_->hasAudio = exists ? kAnswerYes : kAnswerNo;
        MarkValid(ASSET_FIELD_HAS_AUDIO);
    }
    CriticalSectionScope scope(lock_);
    return item_->hasAudio == kAnswerYes;
}

bool CDirEntry::HasEmbeddedAudio(int mode)
{
    int attributes = 0;
    return GetAttributes(&attributes, mode) && (attributes & 4) != 0;
}

void CDirEntry::RefreshAudioState(bool refresh)
{
    HasAudio(refresh);
    HasEmbeddedAudio(kLoadCatalogueThenSource);
}

// The cached picture is used under the main lock, so that no other thread drops it meanwhile.
bool CDirEntry::ExtractAudio(const std::string& target)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& entry) { return entry.ExtractAudio(target); });
    {
        // A picture that no decoder opens carries no audio of its own, but its companion
        // note is still its note.
        CriticalSectionScope scope(lock_);
        Image* image = GetImage(false);
        if (image && image->HasAudio())
            return image->GetAudio(target.c_str()) != 0;
    }
    std::string companion;
    if (!CompanionExists(&companion))
        return false;
    files::TransferOptions options;
    options.overwrite = true;
    return files::CopyPath(companion, target, options) == ERROR_SUCCESS;
}

bool CDirEntry::DeleteAudio(HWND window)
{
    if (IsShortcut())
        return ForTarget(false, [&](CDirEntry& entry) { return entry.DeleteAudio(window); });
    bool embedded;
    {
        CriticalSectionScope scope(lock_);
        Image* image = GetImage(false);
        embedded = image && image->HasAudio();
    }
    std::string companion;
    if (!embedded)
        return CompanionExists(&companion) && files::DeleteFile(companion) == ERROR_SUCCESS;
    if (GetFolderModelPlugIns().ReplaceImageAudio(PathCopy(), nullptr) != 0)
        return false;
    {
        // The cached picture describes the file as it was.
        CriticalSectionScope scope(lock_);
        image_.reset();
    }
    std::unique_ptr<Image> changed(GetImage(true));
    if (changed)
        SetAttributes(static_cast<int>(changed->GetInfoFlags()), kSetCatalogue);
    return true;
}
