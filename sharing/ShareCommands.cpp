#include "sharing/ShareCommands.h"

#include "model/Category.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareAddress.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"

namespace {

ShareWizardRunner& WizardRunner()
{
    static ShareWizardRunner runner;
    return runner;
}

SharePropertiesRunner& PropertiesRunner()
{
    static SharePropertiesRunner runner;
    return runner;
}

RefCountPtr<CVirtualFolder> FolderOf(DirEntryRefCountPtr& entry)
{
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder, false, false);
    return folder;
}

// The share's record from the catalogue's list.
bool FindShare(ShareModel& model, std::int64_t shareId, CDBShareDefinitionRec& found)
{
    CollectionClass<CDBShareDefinitionRec> shares;
    if (!model.GetShareList(&shares))
        return false;
    for (std::int32_t i = 0; i < shares.GetCount(); ++i)
        if (shares.GetAt(i)->shareDefinitionId == shareId) {
            found = *shares.GetAt(i);
            return true;
        }
    return false;
}

// Removes a share found in the list; a home page that redirected to it goes back to its text
// first. False when the list has no such share.
bool RemoveListedShare(ShareModel& model, PhotoServerSettings& settings, std::int64_t shareId)
{
    CDBShareDefinitionRec record;
    if (!FindShare(model, shareId, record))
        return false;
    if (record.shareDefinitionId == settings.html.homePageShareId) {
        settings.html.homePageType = 0;
        settings.html.homePageShareId = 0;
        SavePhotoServerSettings(settings);
    }
    model.RemoveShare(shareId);
    return true;
}

// Runs the wizard; after a finished one (and what the caller does first) stores its settings
// with the current catalogue and mails the new share's address when the user asked for it.
bool RunShareWizard(ShareWizardRequest& request, const std::function<void()>& finished = {})
{
    if (!WizardRunner() || WizardRunner()(request) != ID_WIZFINISH)
        return false;
    if (finished)
        finished();
    PhotoServerSettings& settings = request.settings;
    const std::string catalogue = CurrentCataloguePath();
    if (!catalogue.empty())
        settings.paths.dbPath = catalogue;
    PhotoServer::SaveRunSettings(settings);
    if (!request.showedErrorPage && request.tellFriend)
        MailNewShare(request.context, request.record->shareDefinitionId);
    return true;
}

// Shows the record's properties; on IDOK writes them back without the default names and stores
// the record.
void EditShare(ShareModel& model, CDBShareDefinitionRec& record, const std::string& location, QWidget* parent)
{
    FillShareNameDefaults(record, location);
    SharePropertiesRequest request;
    request.parent = parent;
    request.name = record.name;
    request.pageTitle = record.pageTitle;
    request.password = record.password;
    request.location = location;
    request.recursive = record.isRecursive != 0;
    request.fullResolution = record.enableFreshDownload != 0;
    if (!PropertiesRunner() || PropertiesRunner()(request) != IDOK)
        return;
    record.name = request.name;
    record.pageTitle = request.pageTitle;
    record.password = request.password;
    record.isRecursive = request.recursive ? 1 : 0;
    record.enableFreshDownload = request.fullResolution ? 1 : 0;
    StripShareNameDefaults(record, location);
    model.UpdateShare(record);
}

} // namespace

void SetShareWizardRunner(ShareWizardRunner runner)
{
    WizardRunner() = std::move(runner);
}

void SetSharePropertiesRunner(SharePropertiesRunner runner)
{
    PropertiesRunner() = std::move(runner);
}

int RunShareProperties(SharePropertiesRequest& request)
{
    return PropertiesRunner() ? PropertiesRunner()(request) : IDCANCEL;
}

void ShareFolderEntryWithServer(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry, QWidget* parent)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    if (!folder || !PhotoServer::IsInstalled())
        return;
    if (folder->GetKind() != CVirtualFolder::kFileSystem) {
        ResourceMessageBox(SharingInstance(), IDS_SHARE_ONLY_DISK_FOLDERS, MB_OK | MB_ICONEXCLAMATION,
                           parent ? WindowHandle(parent) : nullptr);
        return;
    }
    const std::string path = folder->GetPath();
    ShareWizardRequest request;
    LoadSettingsForEditing(request.settings);
    ShareModel model(context);
    if (model.IsFolderShared(path))
        return;
    CDBShareDefinitionRec record;
    InitFolderShare(record, path);
    request.context = context;
    request.parent = parent;
    request.kind = kShareFolderKind;
    request.record = &record;
    request.location = path;
    RunShareWizard(request);
}

void ShareItemWithServer(DataManager::CDataManagerContext* context, CCategory* category, QWidget* parent)
{
    if (!category || !PhotoServer::IsInstalled())
        return;
    ShareWizardRequest request;
    LoadSettingsForEditing(request.settings);
    ShareModel model(context);
    if (model.IsCategoryShared(category->GetID()))
        return;
    CDBShareDefinitionRec record;
    InitCategoryShare(record, category->GetName());
    // The id carries the category to the wizard, which clears it before adding the share.
    record.shareDefinitionId = category->GetID();
    request.context = context;
    request.parent = parent;
    request.kind = kShareCategoryKind;
    request.record = &record;
    request.location = category->GetName();
    RunShareWizard(request, [category] { category->SetShared(1); });
}

void UnshareFolderEntry(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    if (!folder || !PhotoServer::IsInstalled())
        return;
    const std::string path = folder->GetPath();
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    ShareModel model(context);
    std::int64_t folderId = 0, shareId = 0;
    if (model.IsFolderShared(path) && model.GetFolderShare(path, &folderId, &shareId))
        RemoveListedShare(model, settings, shareId);
}

void UnshareCategory(DataManager::CDataManagerContext* context, CCategory* category)
{
    if (!category || !PhotoServer::IsInstalled())
        return;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    ShareModel model(context);
    std::int64_t shareId = 0;
    model.GetCategoryShareID(category->GetID(), &shareId);
    if (model.IsCategoryShared(category->GetID()) && RemoveListedShare(model, settings, shareId))
        category->SetShared(0);
}

void MailFolderShare(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    if (!folder)
        return;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    std::int64_t folderId = 0, shareId = 0;
    if (ShareModel(context).GetFolderShare(folder->GetPath(), &folderId, &shareId))
        MailShare(shareId, folderId, settings);
}

void MailCategoryShare(DataManager::CDataManagerContext* context, CCategory* category)
{
    if (!category)
        return;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    std::int64_t shareId = 0;
    if (ShareModel(context).GetCategoryShareID(category->GetID(), &shareId))
        MailShare(shareId, 0, settings);
}

void EditFolderShareProperties(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry, QWidget* parent)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    if (!folder || !PhotoServer::IsInstalled())
        return;
    const std::string path = folder->GetPath();
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    ShareModel model(context);
    std::int64_t folderId = 0, shareId = 0;
    CDBShareDefinitionRec record;
    if (model.IsFolderShared(path) && model.GetFolderShare(path, &folderId, &shareId) &&
        FindShare(model, shareId, record))
        EditShare(model, record, path, parent);
}

void EditCategoryShareProperties(DataManager::CDataManagerContext* context, CCategory* category)
{
    if (!category || !PhotoServer::IsInstalled())
        return;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    ShareModel model(context);
    std::int64_t shareId = 0;
    CDBShareDefinitionRec record;
    if (model.GetCategoryShareID(category->GetID(), &shareId) && model.IsCategoryShared(category->GetID()) &&
        FindShare(model, shareId, record))
        EditShare(model, record, category->GetName(), nullptr);
}

void OpenFolderSharePage(DataManager::CDataManagerContext* context, DirEntryRefCountPtr entry)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    if (!folder || !IsSharedFolderEntry(context, entry))
        return;
    std::int64_t folderId = 0, shareId = 0;
    if (ShareModel(context).GetFolderShare(folder->GetPath(), &folderId, &shareId))
        PhotoServer::OpenSharePage(context, shareId);
}

void OpenCategorySharePage(DataManager::CDataManagerContext* context, CCategory* category)
{
    std::int64_t shareId = 0;
    if (IsSharedItem(context, category) && ShareModel(context).GetCategoryShareID(category->GetID(), &shareId))
        PhotoServer::OpenSharePage(context, shareId);
}

bool IsSharedFolderEntry(DataManager::CDataManagerContext*, DirEntryRefCountPtr entry)
{
    RefCountPtr<CVirtualFolder> folder = FolderOf(entry);
    return folder && folder->GetShareDefinitionID() > 0;
}

bool IsSharedItem(DataManager::CDataManagerContext* context, CCategory* category)
{
    if (!category)
        return false;
    if (category->GetSharedState() == 0)
        category->SetShared(ShareModel(context).IsCategoryShared(category->GetID()) ? 1 : 0);
    return category->GetSharedState() == 1;
}

namespace PhotoServer {

void OpenSharePage(DataManager::CDataManagerContext* context, std::int64_t shareId)
{
    if (GetRunState() != kShareRunning &&
        ResourceMessageBox(SharingInstance(), IDS_SHARE_START_NOW, MB_YESNO | MB_ICONQUESTION) == IDYES)
        StartWithDialog(nullptr);
    if (!IsRunning())
        return;
    shell::ShellOpen(GetShareUrl(context, shareId));
}

} // namespace PhotoServer
