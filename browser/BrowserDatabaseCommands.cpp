// The Database menu of the browser frame: the whole-catalogue operations run with one window
// only, with background browses and scans stopped and resumed, the notification-area icon
// taken away meanwhile, and the program restarted when an operation replaced the catalogue;
// and the description files ("descript.ion") that the frame writes and reads itself.

#include "browser/Browser.h"

#include "browser/BrowserDatabaseTools.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "core/DescriptionFile.h"
#include "dialogs/ImportDescriptionDialog.h"
#include "core/WindowUtils.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDockWidget>

#include <filesystem>

namespace {

const StringResource kStrings[] = {
    {IDS_DB_MAINTENANCE_CAPTION, "資料庫維護"},
    {IDS_DB_RESTART_FOR_IMPORT, "Lumvex 將要重新啟動以完成資料庫匯入作業。"},
    {IDS_DB_RESTART_FOR_OPTIMISE, "Lumvex 將要重新啟動以完成資料庫最佳化作業。"},
    {IDS_DB_DESCRIPTION_FILTER, "說明檔 (*.ion)|*.ion||"},
    {IDS_DB_RESTART_FOR_RESTORE, "Lumvex 將要重新啟動以完成資料庫還原作業。"},
    {IDS_DB_NO_CAPTIONS, "所選的項目沒有標題，因此沒有建立說明檔。"},
    {IDS_DB_DESCRIPTIONS_OVERWRITE, "匯入的說明將覆寫現有的資料庫之標題。"},
    {IDS_DB_DESCRIPTIONS_SUBFOLDERS, "同時匯入子資料夾中的說明檔"},
    {IDS_DB_RESTART_FOR_MAINTENANCE, "Lumvex 將要重新啟動以完成資料庫維護作業。"},
    {IDS_CREATE_DISC_NEEDS_PACKAGE, "建立光碟精靈要求安裝QOR Media Support Package，可以從 myQOR 控制台安裝此免費的封裝。\n"
                                    "若要安裝 QOR 媒體支援封裝，請按一下說明然後選擇 myQOR。"},
    {IDS_CREATE_DISC_ALREADY_OPEN, "建立光碟精靈已被其他視窗開啟，請結束所有的建立光碟例項然後再啟動之。"},
};

constexpr int kImportValue = 345;

void RegisterDatabaseStrings()
{
    static const bool registered = [] {
        BrowserResources();
        RegisterStringTable("Lumvex7", kStrings);
        return true;
    }();
    (void)registered;
}

} // namespace

// ---- Registration and services ----

void CBrowser::RegisterDatabaseCommands()
{
    RegisterDatabaseStrings();
    CommandMap& map = Commands();
    map.On(ID_DB_CATALOGUE_FILES, [this] { OnCatalogueFiles(); });
    map.On(ID_DB_OPTIMISE, [this] { OnOptimizeDatabase(); });
    map.On(ID_DB_CONVERT, [this] { OnConvertDatabase(); });
    map.On(ID_DB_MAINTENANCE, [this] { OnDatabaseMaintenance(); });
    map.On(ID_DB_IMPORT, [this] { OnImportDatabase(); });
    map.On(ID_IMPORT_AMBRYX_INDEX, [this] { OnImportAmbryxDiscs(); });
    map.On(ID_DB_IMPORT_ALBUM, [this] { OnImportAlbum(); });
    map.On(ID_DB_IMPORT_DESCRIPTIONS, [this] { OnImportDescriptions(); });
    map.On(ID_DB_EXPORT, [this] { OnExportDatabase(); });
    map.On(ID_DB_EXPORT_DESCRIPTIONS, [this] { OnExportDescriptions(); });
    map.On(ID_DB_BACKUP, [this] { OnBackupDatabase(); });
    map.On(ID_DB_RESTORE, [this] { OnRestoreDatabase(); });
    for (UINT id : {ID_DB_CATALOGUE_FILES, ID_DB_OPTIMISE, ID_DB_CONVERT, ID_DB_IMPORT, ID_DB_IMPORT_ALBUM,
                    ID_DB_IMPORT_DESCRIPTIONS, ID_DB_BACKUP, ID_DB_RESTORE})
        map.OnUpdate(id, &CBrowser::EnableAlways);
}

IBrowserDatabaseTools& CBrowser::DatabaseTools()
{
    if (!databaseTools_)
        databaseTools_ = MakeDefaultDatabaseTools();
    return *databaseTools_;
}

int CBrowser::SuspendTrayIcon()
{
    IBrowserHost* host = BrowserHost();
    if (!host || host->GetTrayIconOption() == 0)
        return 0;
    host->SetTrayIconOption(0);
    host->UpdateTrayIcon();
    host->SetTrayIconOption(1);
    return 1;
}

void CBrowser::EndDatabaseOperation(bool traySuspended, bool jobsRan, bool clearBusy)
{
    IBrowserHost* host = BrowserHost();
    if (traySuspended && host)
        host->UpdateTrayIcon();
    if (jobsRan)
        ScanCurrentFolder();
    RestartFolderWatch();
    if (clearBusy && host)
        host->SetCommandLineBusy(0);
}

// The catalogue was replaced: the program closes and starts again. The busy mark stays (the
// program is closing).
void CBrowser::RequestRestart(UINT text, UINT caption)
{
    MessageBoxRes(Instance(), frame_, text, caption, MB_OK | MB_ICONWARNING);
    if (IBrowserHost* host = BrowserHost()) {
        host->SetRestartFlag(1);
        host->CloseMainWindow();
    }
}

namespace {

void SetBusy(int busy)
{
    if (IBrowserHost* host = BrowserHost())
        host->SetCommandLineBusy(busy);
}

std::string UserDataFolder()
{
    IBrowserHost* host = BrowserHost();
    return host ? host->GetUserDataFolder() : std::string();
}

std::unique_ptr<IMaintenanceJob> MakeJob(IBrowserDatabaseTools& tools, CDataManagerContext* context)
{
    std::string catalogue = context ? context->GetCataloguePath() : std::string();
    if (catalogue.empty() || catalogue.back() != '/')
        catalogue += '/';
    return tools.MakeMaintenanceJob(catalogue, UserDataFolder() + "/DBMaint");
}

} // namespace

// One whole-catalogue operation, with one window only: the busy mark set, background browses
// and scans cancelled and the notification-area icon taken away meanwhile. `run` answers the
// restart text when the operation replaced the catalogue (the program then starts again), else
// 0, and everything is given back.
void CBrowser::RunDatabaseOperation(const std::function<UINT(IMaintenanceJob& job)>& run)
{
    if (RequireSingleWindow())
        return;
    SetBusy(1);
    const bool jobs = CancelBrowseAndScan();
    const int tray = SuspendTrayIcon();
    std::unique_ptr<IMaintenanceJob> job = MakeJob(DatabaseTools(), context_);
    if (const UINT restartText = run(*job))
        return RequestRestart(restartText, IDS_BROWSER_PRODUCT_TITLE);
    EndDatabaseOperation(tray != 0, jobs, true);
}

// ---- The catalogue operations ----

void CBrowser::OnCatalogueFiles()
{
    if (RequireSingleWindow())
        return;
    SetBusy(1);
    const int tray = SuspendTrayIcon();
    const bool jobs = CancelBrowseAndScan();
    StopFolderWatch();
    watchedFolders_.clear();
    DatabaseTools().RunScanWizard(this);
    RestartFolderWatch();
    if (tray)
        if (IBrowserHost* host = BrowserHost())
            host->UpdateTrayIcon();
    if (jobs)
        ScanCurrentFolder();
    SetBusy(0);
}

void CBrowser::OnOptimizeDatabase()
{
    RunDatabaseOperation([this](IMaintenanceJob& job) -> UINT {
        const int done = job.Optimise(this, context_);
        if (done)
            Refresh();
        return done && job.RestartAfterOptimise() ? UINT(IDS_DB_RESTART_FOR_OPTIMISE) : 0u;
    });
}

void CBrowser::OnConvertDatabase()
{
    RunDatabaseOperation([this](IMaintenanceJob& job) -> UINT {
        return job.Convert(this, context_) && job.RestartNeeded() ? UINT(IDS_BROWSER_RESTART_FOR_CONVERSION) : 0u;
    });
}

void CBrowser::OnImportDatabase()
{
    RunDatabaseOperation([this](IMaintenanceJob& job) -> UINT {
        return job.Import(this, context_, kImportValue) && job.RestartNeeded() ? UINT(IDS_DB_RESTART_FOR_IMPORT) : 0u;
    });
}

void CBrowser::OnRestoreDatabase()
{
    RunDatabaseOperation(
        [this](IMaintenanceJob& job) -> UINT { return job.Restore(this) ? UINT(IDS_DB_RESTART_FOR_RESTORE) : 0u; });
}

void CBrowser::OnBackupDatabase()
{
    RunDatabaseOperation([this](IMaintenanceJob& job) -> UINT {
        // Without the disc layer the backup still runs, only without disc output.
        const bool disc = DatabaseTools().DiscWritingAvailable();
        if (!disc)
            MessageBoxRes(Instance(), frame_, IDS_BROWSER_MEDIA_PACKAGE_NEEDED, IDS_BROWSER_MEDIA_PACKAGE_MISSING,
                          MB_OK);
        job.BackupWizard(this, UserDataFolder(), context_, disc);
        return 0;
    });
}

// The selection's catalogued folders (a shortcut by its target), in order.
CDirRefTable CBrowser::CollectExportFolders(const CDirRefTable& selection)
{
    CDirRefTable folders;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selection[i];
        if (!entry || !entry->IsContainer(false, true))
            continue;
        RefCountPtr<CVirtualFolder> folder;
        entry->OpenAsFolder(folder, true);
        if (folder && (folder->GetKind() == CVirtualFolder::kFileSystem ||
                       folder->GetKind() == CVirtualFolder::kCataloguedDisc))
            folders.Add(entry);
    }
    return folders;
}

void CBrowser::OnExportDatabase()
{
    RunDatabaseOperation([this](IMaintenanceJob& job) -> UINT {
        CDirRefTable selection;
        GetEntries(kSourceFocused, selection, 1);
        const CDirRefTable folders = CollectExportFolders(selection);
        std::vector<std::int64_t> ids;
        int mode = 3;
        if (folders.GetCount() > 0) {
            for (std::int32_t i = 0; i < folders.GetCount(); ++i)
                ids.push_back(folders[i]->GetFolderID(true));
        } else {
            mode = 1;
            for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
                DirEntryRefCountPtr entry = selection[i];
                if (entry && entry->IsShortcut())
                    entry = entry->GetShortcutTarget();
                if (entry)
                    ids.push_back(entry->GetAssetID(2));
            }
        }
        job.Export(this, mode, ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()));
        return 0;
    });
}

void CBrowser::OnDatabaseMaintenance()
{
    if (RequireSingleWindow())
        return;
    SetBusy(1);
    IBrowserJobs* running = GetJobs();
    const bool jobs = running && running->HasRunningJob();
    if (browseManager_)
        browseManager_->StopAndWait();
    IBrowserHost* host = BrowserHost();
    if (host)
        host->ShowAllFrames(false);
    std::vector<QPointer<QDockWidget>> floating;
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->isFloating() && dock->isVisible()) {
            dock->hide();
            floating.emplace_back(dock);
        }
    std::unique_ptr<IMaintenanceJob> job = MakeJob(DatabaseTools(), context_);
    const int tray = SuspendTrayIcon();
    const int result = job->Maintenance(this, host ? host->GetHelpFilePath() : std::string(),
                                        host ? host->GetSettingsKeyPath() : std::string(), context_);
    if (result == 1)
        return RequestRestart(IDS_DB_RESTART_FOR_MAINTENANCE, IDS_DB_MAINTENANCE_CAPTION);
    if (tray && host)
        host->UpdateTrayIcon();
    show();
    for (const QPointer<QDockWidget>& dock : floating)
        if (dock)
            dock->show();
    if (result == 2 || jobs)
        ScanCurrentFolder();
    RestartFolderWatch();
    SetBusy(0);
}

// ---- Ambryx discs and albums ----

void CBrowser::OnImportAmbryxDiscs()
{
    const bool jobs = CancelBrowseAndScan();
    if (folderPane_)
        folderPane_->ImportAmbryxIndexFiles();
    if (jobs)
        ScanCurrentFolder();
    RestartFolderWatch();
}

void CBrowser::OnImportAlbum()
{
    const bool jobs = CancelBrowseAndScan();
    if (categoryPane_) {
        if (!categoryPane_->IsContentCreated())
            categoryPane_->show();
        categoryPane_->Record("ImportAlbum");
        if (categoryPane_->Answer("AlbumImported"))
            Refresh();
    }
    if (jobs)
        ScanCurrentFolder();
    RestartFolderWatch();
}

// ---- Description files ----

namespace {

std::string InitialDescriptionFolder(IBrowser& browser)
{
    DirEntryRefCountPtr folder;
    if (browser.GetSingleFilterFolder(&folder) && folder)
        return folder->GetPath();
    return {};
}

} // namespace

void CBrowser::OnImportDescriptions()
{
    if (RequireSingleWindow())
        return;
    const bool jobs = CancelBrowseAndScan();
    const int tray = SuspendTrayIcon();
    std::string path;
    bool subfolders = false;
    if (DatabaseTools().AskDescriptionFile(this, false, InitialDescriptionFolder(*this), &path, &subfolders) &&
        MessageBoxRes(Instance(), frame_, IDS_DB_DESCRIPTIONS_OVERWRITE, IDS_BROWSER_PRODUCT_TITLE, MB_OKCANCEL) ==
            IDOK) {
        // The import window shows the progress and the count, and Cancel stops it.
        CImportDescriptionDlg dialog(context_);
        if (subfolders)
            dialog.ImportDescriptionsForTree(WidgetFromHandle(frame_), path);
        else
            dialog.ImportDescriptionsForFolder(WidgetFromHandle(frame_), path);
    }
    EndDatabaseOperation(tray != 0, jobs, false);
}

void CBrowser::OnExportDescriptions()
{
    std::string path;
    if (!DatabaseTools().AskDescriptionFile(this, true, InitialDescriptionFolder(*this), &path, nullptr))
        return;
    SetBusy(1);
    const bool jobs = CancelBrowseAndScan();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    CDirRefTable entries;
    const bool listed = context_ && context_->BrowseFolder(folder, nullptr, entries, BrowseSwitches()) == 0;
    std::unique_ptr<DescriptionFile> file;
    if (listed) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        file = std::make_unique<DescriptionFile>(path, false, false, true);
        int captioned = 0;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
            const std::string full = entries[i]->GetPath();
            const std::string caption = entries[i]->GetCaption(1);
            if (full.empty() || caption.empty())
                continue;
            file->SetDescription(std::filesystem::path(full).filename().string(), caption.c_str());
            ++captioned;
        }
        if (captioned == 0)
            MessageBoxRes(Instance(), frame_, IDS_DB_NO_CAPTIONS, IDS_BROWSER_PRODUCT_TITLE, MB_OK);
    }
    if (jobs)
        ScanCurrentFolder();
    RestartFolderWatch();
    SetBusy(0);
    Refresh();
    file.reset(); // written back when it changed
    if (listed)
        QApplication::restoreOverrideCursor();
}
