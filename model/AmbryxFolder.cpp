#include "model/AmbryxFolder.h"

#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "imaging/SharedDib.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ImageResources.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

// The insert-disc dialog polls the drives this often, and closes this long after the disc
// turned up, so that the drive has settled.
constexpr int kDiscPollMs = 250;
constexpr int kDiscSettleMs = 500;

struct InsertDiscRequest {
    const std::string* discName;
    const std::string* serialText;
};

std::string ComponentAfterFirst(const std::string& path)
{
    std::string discName, rest;
    SplitDiscPath(path, &discName, &rest);
    return rest;
}

} // namespace

// ---- Helpers

std::string PrependChar(char character, const std::string& text)
{
    return std::string(1, character) + text;
}

void SplitDiscPath(const std::string& path, std::string* discName, std::string* rest)
{
    const std::size_t separator = path.find('/');
    *discName = path.substr(0, separator);
    *rest = separator == std::string::npos ? std::string() : path.substr(separator + 1);
}

std::string DiscCataloguePath(const std::string& path)
{
    std::string relative = ComponentAfterFirst(path);
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    return PrependChar('\\', relative);
}

bool OpenDiscAtRoot(const std::string& root, std::unique_ptr<Ambryx>* disc)
{
    files::VolumeInfo volume;
    if (!GetDiscVolumes().GetVolume(root, &volume) || !(volume.removable || volume.optical))
        return false;
    if (!*disc)
        *disc = CreatePhotoCDDisc(root.c_str());
    if (!*disc)
        *disc = CreatePictureCDDisc(root.c_str());
    if (!*disc)
        *disc = CreateGenericCDDisc(root.c_str());
    return *disc && (*disc)->Open();
}

std::string FindDriveBySerialText(const std::string& serialText)
{
    if (serialText.empty())
        return {};
    DiscVolumes& volumes = GetDiscVolumes();
    for (const std::string& root : volumes.ListDriveRoots()) {
        files::VolumeInfo volume;
        if (volumes.GetVolume(root, &volume) && (volume.removable || volume.optical) &&
            FormatVolumeSerial(volume.serial) == serialText)
            return root;
    }
    return {};
}

bool IsAmbryxPath(const std::string& path, CDataManagerContext* context)
{
    if (!context || path.empty() || path.front() == '/')
        return false;
    std::string discName, rest;
    SplitDiscPath(path, &discName, &rest);
    RefCountPtr<CVirtualFolder> offline;
    context->CreateFolder(offline, kOfflineMediaPath);
    if (!offline)
        return false;
    AssetRecordTable items;
    ItemIDListTable idLists;
    offline->EnumerateChildren(items, idLists, context, 0);
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        if (strcasecmp(items[i]->name.c_str(), discName.c_str()) == 0)
            return true;
    return false;
}

bool FindAmbryxNameForDrive(const std::string& root, std::string* name, CDataManagerContext* context)
{
    name->clear();
    files::VolumeInfo volume;
    const DWORD serial = GetDiscVolumes().GetVolume(root, &volume) ? volume.serial : 0;
    const std::string serialText = FormatVolumeSerial(serial);
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    std::vector<std::string> names, serials;
    if (!catalogue || !catalogue->GetFolderRootsOfKind("Ambryx", &names, &serials, nullptr))
        return false;
    for (std::size_t i = 0; i < names.size() && i < serials.size(); ++i)
        if (serials[i] == serialText) {
            *name = names[i];
            return true;
        }
    return false;
}

QIcon AmbryxDiscIcon()
{
    QIcon icon;
    for (const QImage& image : IconGroupImages(ModelInstance(), IDI_AMBRYX_DISC))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// ---- The folder

CVirtualFolder* CreateAmbryxFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path,
                                   CDataManagerContext* context)
{
    return new CAmbryx(std::move(parent), path, context);
}

CAmbryx::CAmbryx(RefCountPtr<CVirtualFolder> parent, const std::string& path, CDataManagerContext* context)
    : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kCataloguedDisc), context_(context)
{
    std::string rest;
    SplitDiscPath(path, &discName_, &rest);
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    std::vector<std::string> names, serials;
    if (catalogue && catalogue->GetFolderRootsOfKind("Ambryx", &names, &serials, nullptr))
        for (std::size_t i = 0; i < names.size() && i < serials.size(); ++i)
            if (names[i] == discName_) {
                serialText_ = serials[i];
                break;
            }
}

CAmbryx::~CAmbryx() = default;

void CAmbryx::SetPath(const std::string& path)
{
    CVirtualFolder::SetPath(path);
    CriticalSectionScope scope(FolderLock());
    std::string rest;
    SplitDiscPath(path, &discName_, &rest);
}

std::string CAmbryx::GetDiscName()
{
    CriticalSectionScope scope(FolderLock());
    return discName_;
}

void CAmbryx::ResolveFolderRootID(CDataManagerContext* context)
{
    CriticalSectionScope scope(FolderLock());
    CDataManagerContext* own = context ? context : context_;
    CDBFSAccess* catalogue = own ? own->GetDBFSAccess() : nullptr;
    std::int64_t rootId = 0;
    if (rootNotResolved_ && catalogue && catalogue->FindAmbryxRoot(discName_, &rootId)) {
        folderRootId_ = rootId;
        rootNotResolved_ = 0;
    }
}

int CAmbryx::GetDatabaseIDs(std::int64_t* folderId, std::int64_t* assetId, CDataManagerContext* context, int create)
{
    CriticalSectionScope scope(FolderLock());
    CDataManagerContext* own = context ? context : context_;
    CDBFSAccess* catalogue = own ? own->GetDBFSAccess() : nullptr;
    if (idsNotResolved_) {
        ResolveFolderRootID(own);
        if (folderRootId_ != 0 && catalogue) {
            CDBFolderRec record;
            if (!catalogue->GetFolderInfo(folderRootId_, DiscCataloguePath(GetPath()), true, false, &record))
                return 0;
            SetFolderRecord(record);
            RefCountPtr<CVirtualFolder> parent = GetParentFolder();
            if (ComponentAfterFirst(GetPath()).empty()) {
                isDiscRoot_ = true;
            } else if (parent) {
                std::int64_t parentFolderId = 0;
                parent->GetDatabaseIDs(&parentFolderId, nullptr, own, create);
                std::int64_t folderAsset = 0;
                if (parentFolderId != 0 && !catalogue->GetAssetID(parentFolderId, GetName(), &folderAsset))
                    catalogue->AddAsset(GetName(), parentFolderId, &folderAsset, CDBFSAccess::kFolderFileTypeId);
                assetId_ = folderAsset;
            }
        }
        idsNotResolved_ = 0;
    }
    if (folderId)
        *folderId = GetFolderRecord().folderId;
    if (assetId)
        *assetId = assetId_;
    return 1;
}

int CAmbryx::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                               int flag)
{
    CDataManagerContext* own = context ? context : context_;
    ResolveFolderRootID(own);
    std::int64_t folderId = 0;
    GetDatabaseIDs(&folderId, nullptr, own, 1);
    CDBFSAccess* catalogue = own ? own->GetDBFSAccess() : nullptr;
    Table<CDBAssetRec> found;
    found.SetOwnsItems(true);
    if (!catalogue || !catalogue->GetFolderAssets(folderId, &found))
        return 0;
    found.SetOwnsItems(false);
    const std::string path = GetPath();
    for (std::int32_t i = 0; i < found.GetCount(); ++i) {
        CDBAssetRec* record = found[i];
        record->path = path + "/" + record->name;
        record->loadedMask |= ASSET_FIELD_FROM_PATH;
        items.Add(record);
    }
    return 1;
}

int CAmbryx::IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context)
{
    CDataManagerContext* own = context ? context : context_;
    ResolveFolderRootID(own);
    std::int64_t rootId = 0;
    {
        CriticalSectionScope scope(FolderLock());
        rootId = folderRootId_;
    }
    CDBFSAccess* catalogue = own ? own->GetDBFSAccess() : nullptr;
    std::int64_t folderId = 0;
    return rootId != 0 && catalogue && catalogue->GetFolderID(rootId, DiscCataloguePath(path), false, &folderId);
}

int CAmbryx::HasItems(CDataManagerContext* context, int any)
{
    AssetRecordTable items;
    ItemIDListTable idLists;
    EnumerateChildren(items, idLists, context, 0);
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        if (any || items[i]->isHidden == 255)
            return 1;
    return 0;
}

int CAmbryx::HasSubfolders(CDataManagerContext* context, bool countArchives, int skipHidden)
{
    AssetRecordTable items;
    ItemIDListTable idLists;
    EnumerateChildren(items, idLists, context, 0);
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        const CDBAssetRec& record = *items[i];
        if (skipHidden && record.isHidden == 1)
            continue;
        if (record.fileTypeId == 1 || (countArchives && GetFolderModelPlugIns().IsArchiveFile(record.name)))
            return 1;
    }
    return 0;
}

// ---- Icons

bool CAmbryx::IsTopFolder()
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    return parent && parent->GetPath() == kOfflineMediaPath;
}

int CAmbryx::GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    if (IsTopFolder()) {
        if (iconIndex_ < 0) {
            // Both system lists take the icon together, so the index means the same in each.
            const QIcon icon = AmbryxDiscIcon();
            const int small = SystemImageList(true)->AddIcon(icon);
            if (SystemImageList(false)->AddIcon(icon) == small)
                iconIndex_ = small;
        }
        return iconIndex_;
    }
    if (path.empty())
        return 0;
    // A folder's type icon comes from any folder; a file's from its name alone.
    return SystemIconIndex(isFolder ? "/" : ComponentAfterFirst(path), false);
}

QIcon CAmbryx::GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    if (IsTopFolder()) {
        QIcon& cached = large ? largeIcon_ : smallIcon_;
        if (cached.isNull())
            cached = AmbryxDiscIcon();
        return cached;
    }
    if (path.empty())
        return {};
    return shell::FileTypeIcon(isFolder ? "/" : ComponentAfterFirst(path));
}

// ---- Thumbnails and pictures

SharedDib* CAmbryx::CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                                   int folderPicture, int, int quality)
{
    CDataManagerContext* own = context ? context : context_;
    if (!own)
        return nullptr;
    RefCountPtr<CVirtualFolder> self;
    own->CreateFolder(self, GetPath());
    DirEntryRefCountPtr entry = own->GetEntry(path, nullptr, self);
    SharedDib* thumbnail = nullptr;
    if (!entry || !entry->GetThumbnail(entry, &thumbnail, quality, 1, false))
        return nullptr;
    return thumbnail;
}

Image* CAmbryx::CreateImageSourceForEntry(DirEntryRefCountPtr entry, int flag)
{
    return entry ? CreateImageSourceForPath(entry->GetPath(), flag) : nullptr;
}

Image* CAmbryx::CreateImageSourceForPath(const std::string& path, int flag)
{
    if (flag & 4)
        return nullptr;
    std::string real;
    if (!GetDisplayPath(path, real, (flag & 2) ? 1 : 0, 0, 0))
        return nullptr;
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    return manager ? new (std::nothrow) Image(*manager, real.c_str()) : nullptr;
}

// ---- Finding the disc

std::string CAmbryx::FindDiscDrive()
{
    return FindDriveBySerialText(serialText_);
}

int CAmbryx::GetDisplayPath(const std::string& path, std::string& out, int flags, int, int)
{
    if (!(flags & 4) && !EnsureDiscAvailable(flags & 1))
        return 0;
    std::string discName, rest;
    SplitDiscPath(path, &discName, &rest);
    // Only a drive holding this disc's volume will do: another card or disc may hold the same
    // relative path.
    const std::string root = FindDiscDrive();
    CriticalSectionScope scope(FolderLock());
    if (disc_ && disc_->IsPresent() && disc_->GetRoot() == root) {
        out = files::Join(root, rest);
        return 1;
    }
    if (root.empty() || !files::Exists(files::Join(root, rest)))
        return 0;
    disc_.reset();
    OpenDiscAtRoot(root, &disc_);
    out = files::Join(root, rest);
    return 1;
}

bool CAmbryx::EnsureDiscAvailable(bool quiet)
{
    // Without a serial there is no volume to wait for.
    if (serialText_.empty())
        return false;
    {
        CriticalSectionScope scope(FolderLock());
        if (!disc_) {
            const std::string root = FindDiscDrive();
            if (!root.empty() && !OpenDiscAtRoot(root, &disc_))
                disc_.reset();
        }
    }
    return WaitForDisc(quiet);
}

namespace {

std::intptr_t InsertDiscDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const InsertDiscRequest*>(lParam);
        QWidget* widget = WidgetFromHandle(dialog);
        CenterWindowOverParent(dialog, widget && widget->parentWidget() ? WindowHandle(widget->parentWidget())
                                                                         : nullptr);
        SetDlgItemText(dialog, IDC_DISC_TITLE, request->discName->c_str());
        SetDlgItemText(dialog, IDC_DISC_SERIAL, request->serialText->c_str());
        // The timer belongs to the dialog and stops with it.
        auto* timer = new QTimer(widget);
        const std::string serialText = *request->serialText;
        QObject::connect(timer, &QTimer::timeout, widget, [timer, dialog, serialText] {
            if (FindDriveBySerialText(serialText).empty())
                return;
            timer->stop();
            QTimer::singleShot(kDiscSettleMs, WidgetFromHandle(dialog), [dialog] { EndDialog(dialog, IDOK); });
        });
        timer->start(kDiscPollMs);
        return TRUE;
    }
    const WORD id = static_cast<WORD>(wParam & 0xFFFF);
    if (message == WM_COMMAND && static_cast<WORD>(wParam >> 16) == BN_CLICKED && id != 9) {
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

} // namespace

namespace {
thread_local DiscQuestionScope* t_discQuestions = nullptr;
} // namespace

DiscQuestionScope::DiscQuestionScope() : outer_(t_discQuestions) { t_discQuestions = this; }

DiscQuestionScope::~DiscQuestionScope() { t_discQuestions = outer_; }

bool DiscQuestionScope::WasRefused(const std::string& serialText)
{
    for (const DiscQuestionScope* scope = t_discQuestions; scope; scope = scope->outer_)
        if (std::find(scope->refused_.begin(), scope->refused_.end(), serialText) != scope->refused_.end())
            return true;
    return false;
}

void DiscQuestionScope::NoteRefusal(const std::string& serialText)
{
    if (t_discQuestions)
        t_discQuestions->refused_.push_back(serialText);
}

bool CAmbryx::WaitForDisc(bool quiet)
{
    while (FindDiscDrive().empty()) {
        if (quiet || serialText_.empty() || DiscQuestionScope::WasRefused(serialText_))
            return false;
        QWidget* active = QApplication::activeWindow();
        const std::string discName = GetDiscName();
        InsertDiscRequest request{&discName, &serialText_};
        if (DialogBoxWithGuiFont(ModelInstance(), IDD_INSERT_DISC, active ? WindowHandle(active) : nullptr,
                                 &InsertDiscDlgProc, reinterpret_cast<LPARAM>(&request)) != IDOK) {
            DiscQuestionScope::NoteRefusal(serialText_);
            return false;
        }
    }
    return true;
}
