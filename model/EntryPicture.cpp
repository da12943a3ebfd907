// An entry's icons, its picture and its thumbnail from memory.

#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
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
    if (!files::Exists(path)) {
        DirEntryRefCountPtr self = context_ ? context_->GetEntry(path) : DirEntryRefCountPtr();
        return self ? folder_->CreateImageSourceForEntry(self, 0) : nullptr;
    }
    return folder_->CreateImageSourceForPath(path, 0);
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

bool CDirEntry::IsImage()
{
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->IsImage();
    }
    std::uint8_t answer = isImageAnswer_.load();
    if (answer == kAnswerUnknown) {
        answer = IsDecoderFormat() ? kAnswerYes : kAnswerNo;
        isImageAnswer_.store(answer);
    }
    return answer == kAnswerYes;
}

// ---- The thumbnail from memory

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
