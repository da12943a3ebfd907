// The backup run: the unit registered, its files copied into the set folder, the catalogue
// copied by the catalogue service and packed, the index written and the time of the backup
// stamped. Everything here runs on the user-interface thread inside the progress page's
// handler and pumps the page's events after every report, so that Cancel is heard.

#include "maintenance/backup/BackupWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/base/Time.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"


namespace backup {
namespace {

enum : UINT {
    IDS_BUILDING_FILE_LIST = 6223,
    IDS_COPYING_FILES = 6226,
    IDS_BACKUP_UNIT_FAILED = 11480,
    IDS_CATALOGUE_COPY_FAILED = 11482,
    IDS_COMPRESS_FAILED = 11483,
    IDS_INDEX_FAILED = 11486,
    IDS_ASSET_INFO_FAILED = 11487,
    IDS_FILE_COPY_FAILED = 11491,
};

const StringResource kEngineStrings[] = {
    {6223, "備份檔清單建立中..."},
    {6226, "複製檔案中..."},
    {6229, "燒錄檔案中..."},
    {11421, "燒錄導出資訊中..."},
    {11480, "在資料庫中寫入備份資訊失敗。"},
    {11482, "複製資料庫檔案失敗。"},
    {11483, "錯誤: 壓縮資料庫失敗。"},
    {11486, "錯誤: 建立 *.bkup 檔案失敗。"},
    {11487, "錯誤: 寫入備份/資料聯合表格項目失敗。"},
    {11491, "錯誤: 複製檔案失敗"},
};

HINSTANCE EngineStrings()
{
    static HINSTANCE module = RegisterStringTable("LumvexBackup", kEngineStrings);
    return module;
}

// Where the progress of one run stands: the base of the current stage, the last position
// shown, the top, and whether the user cancelled. One backup runs at a time (its wizard is
// modal).
struct ProgressState {
    int base = 0;
    int shown = 0;
    int top = 100;
    bool cancelled = false;
};
ProgressState g_progress;

} // namespace

void StartBackupStage(int base)
{
    g_progress.base = base;
    g_progress.shown = base;
    g_progress.top = 100;
}

bool BackupCancelled()
{
    return g_progress.cancelled;
}

} // namespace backup

using namespace backup;

int BackupProgress(CBackupProgressPage* page, double done, double total, const char* stage)
{
    if (done < 0 || total <= 0)
        return 1;
    const int position = g_progress.base + static_cast<int>(done / total * (g_progress.top - g_progress.base));
    if (position > g_progress.shown)
        g_progress.shown = position;
    const bool goOn = page ? page->SetProgress(g_progress.shown) : true;
    if (!goOn)
        g_progress.cancelled = true;
    if (stage && goOn && page) {
        if (std::string_view(stage) == "BURN2")
            page->SetTaskText(BackupText(6229));
        else if (std::string_view(stage) == "BURN3")
            page->SetTaskText(BackupText(11421));
    }
    return goOn ? 1 : 0;
}

LONG CopyFileMakingFolders(const std::string& source, const std::string& destination, bool overwrite,
                           const files::TransferOptions& options)
{
    const std::string folder = files::ParentPath(destination);
    if (!folder.empty()) {
        const LONG made = files::CreateFolders(folder);
        if (made != ERROR_SUCCESS)
            return made;
    }
    files::TransferOptions copy = options;
    copy.overwrite = overwrite;
    return files::CopyPath(source, destination, copy);
}

void CBackupWizard::Report(UINT id, const std::string& more) const
{
    EngineStrings();
    std::string text = BackupText(id);
    if (!more.empty())
        text += more;
    if (report_)
        report_(id, more);
    else
        MessageBox(progress_ ? WindowHandle(progress_) : nullptr, text.c_str(), "Lumvex", MB_OK);
}

bool CBackupWizard::Progress(int position)
{
    g_progress.shown = position;
    const bool goOn = progress_ ? progress_->SetProgress(position) : true;
    if (!goOn)
        g_progress.cancelled = true;
    return goOn;
}

void CBackupWizard::TaskText(UINT id)
{
    EngineStrings();
    if (progress_)
        progress_->SetTaskText(BackupText(id));
}

int CBackupWizard::RunBackup(CBackupProgressPage* progress)
{
    progress_ = progress;
    // A cancel of an earlier run must not silence this run's messages.
    g_progress = ProgressState{};
    EngineStrings();
    int done = 0;
    if (unit_.typeFlags & kWrittenToDisc) {
        done = RunDiscBackup();
        ClearStagingFolder();
        if (!stagingFolder_.empty())
            files::RemoveEmptyFolder(stagingFolder_);
        stagingFolder_.clear();
    } else {
        done = RunFolderBackup();
        // Only a folder this run made exclusively goes: a folder of that name that was there
        // before belongs to someone else. Links inside are removed, never followed.
        if (!done && !madeSetFolder_.empty() && madeSetFolder_ == unit_.location)
            files::RemoveFolderTree(madeSetFolder_);
    }
    if (!done) {
        RemoveUnit();
        return 0;
    }
    StampLastBackup();
    return 1;
}

int CBackupWizard::RemoveUnit()
{
    if (unit_.unitId == 0)
        return DB_SERVICE_SUCCESS;
    const std::int64_t id = unit_.unitId;
    const int status = runCalls_.removeBackupUnit ? runCalls_.removeBackupUnit(id) : [&] {
        CLocalDatabase db(cataloguePath_);
        return CDBCommunicationLayer::Instance().RemoveBackupUnit(&db, id);
    }();
    if (status == DB_SERVICE_SUCCESS)
        unit_.unitId = 0;
    return status;
}

// The catalogue's answers for the run, through the service unless a test gave its own.
int CBackupWizard::AddUnit()
{
    if (runCalls_.addBackupUnit)
        return runCalls_.addBackupUnit(previousUnitId_, &unit_);
    CLocalDatabase db(cataloguePath_);
    return CDBCommunicationLayer::Instance().AddBackupUnit(&db, previousUnitId_, &unit_);
}

int CBackupWizard::ListAssets(std::vector<CDBBackupItemRec>* items)
{
    items->clear();
    if (runCalls_.getBackupAssets)
        return runCalls_.getBackupAssets(unit_.unitId, items);
    CLocalDatabase db(cataloguePath_);
    CollectionClass<CDBBackupAssetRec> assets(true);
    const int status = CDBCommunicationLayer::Instance().GetBackupAssets(&db, unit_.unitId, &assets);
    for (std::int32_t i = 0; i < assets.GetCount(); ++i) {
        const CDBBackupAssetRec* asset = assets.GetAt(i);
        CDBBackupItemRec item;
        item.id = asset->assetId;
        item.source = asset->sourcePath;
        item.flags = asset->flags;
        items->push_back(std::move(item));
    }
    return status;
}

int CBackupWizard::RecordAssets(const std::vector<CDBBackupItemRec>& items)
{
    if (runCalls_.addBackupAssetInfo)
        return runCalls_.addBackupAssetInfo(unit_.unitId, items);
    CLocalDatabase db(cataloguePath_);
    for (const CDBBackupItemRec& item : items) {
        if (item.id == 0)
            continue;
        // The row's location is where the copy lies inside the set (empty: no copy), which is
        // where a restore looks for it; the picture's own path is the catalogue's already.
        CDBBackupAssetRec asset;
        asset.assetId = item.id;
        asset.sourcePath = item.destination;
        asset.targetPath = item.source;
        asset.flags = item.flags;
        const int status = CDBCommunicationLayer::Instance().AddBackupAssetInfo(&db, unit_.unitId, &asset);
        if (status != DB_SERVICE_SUCCESS)
            return status;
    }
    return DB_SERVICE_SUCCESS;
}

int CBackupWizard::StoreSpanId()
{
    if (runCalls_.addBackupSpanDiscID)
        return runCalls_.addBackupSpanDiscID(unit_.unitId, unit_.spanId);
    CLocalDatabase db(cataloguePath_);
    return CDBCommunicationLayer::Instance().AddBackupSpanDiscID(&db, unit_.unitId, unit_.spanId);
}

void CBackupWizard::StampLastBackup() const
{
    const std::string key = registryKeyPath_.empty() ? "Software\\Qor Systems\\Lumvex\\70" : registryKeyPath_;
    HKEY opened = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_WRITE, &opened) != ERROR_SUCCESS)
        return;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    RegSetValueEx(opened, "QorDBWizLastBackup", REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof(now));
    RegCloseKey(opened);
}

int CBackupWizard::RunFolderBackup()
{
    if (progress_) {
        progress_->HideBurnStep(false);
        progress_->MarkCopyStep();
    }
    StartBackupStage(0);
    TaskText(IDS_BUILDING_FILE_LIST);
    // The run writes only into a set folder it made itself, so that a failure may remove it.
    if (madeSetFolder_.empty() || madeSetFolder_ != unit_.location) {
        files::CreateFolders(files::ParentPath(unit_.location));
        if (files::CreateFolder(unit_.location) != ERROR_SUCCESS) {
            Report(IDS_INDEX_FAILED);
            return 0;
        }
        madeSetFolder_ = unit_.location;
    }
    const int added = AddUnit();
    if (added != DB_SERVICE_SUCCESS) {
        Report(IDS_BACKUP_UNIT_FAILED);
        return 0;
    }
    StartBackupStage(3);
    if (!Progress(3))
        return 0;
    if (!(unit_.typeFlags & kCatalogueOnly) && !FolderCopyFiles(items_))
        return 0;
    if (!WriteIndexFile(unit_.location)) {
        Report(IDS_INDEX_FAILED);
        return 0;
    }
    const int copied = CopyCatalogue(unit_.location, false);
    if (copied == kCopyCancelled)
        return 0;
    if (copied != DB_SERVICE_SUCCESS) {
        Report(IDS_CATALOGUE_COPY_FAILED);
        return 0;
    }
    if (!Progress(100))
        return 0;
    std::string archive;
    if (!CompressCatalogue(unit_.location, &archive)) {
        if (!g_progress.cancelled)
            Report(IDS_COMPRESS_FAILED);
        return 0;
    }
    return 1;
}

// 0 ends the run: a cancel, or a failure already reported.
int CBackupWizard::FolderCopyFiles(std::vector<CDBBackupItemRec>& items)
{
    const int listed = ListAssets(&items);
    if (listed != DB_SERVICE_SUCCESS || items.empty())
        return 1;
    if (!MapFolderPaths(items)) {
        Report(IDS_BACKUP_PATH_TOO_LONG);
        return 0;
    }
    TaskText(IDS_COPYING_FILES);
    const double total = thumbs_ + db_ + files_;
    const int span = g_progress.top - g_progress.base;
    const auto positionAt = [&](double bytes) {
        return total > 0 ? g_progress.base + static_cast<int>(bytes / total * span) : g_progress.base;
    };
    double sum = 0;
    std::string failures;
    files::CopyBatch batch;
    for (CDBBackupItemRec& item : items) {
        if (item.source.empty())
            continue;
        files::FileFacts facts;
        if (files::GetFileFacts(item.source, &facts) != ERROR_SUCCESS || facts.isFolder) {
            // Gone since the catalogue listed it: nothing to keep.
            item = CDBBackupItemRec{};
            continue;
        }
        files::TransferOptions options;
        options.batch = &batch;
        options.progress = [&](std::uint64_t done, std::uint64_t) {
            const int position = positionAt(sum + static_cast<double>(done));
            return position == g_progress.shown || Progress(position);
        };
        const LONG copied = CopyFileMakingFolders(item.source, item.destination, false, options);
        if (copied == ERROR_SUCCESS) {
            sum += static_cast<double>(facts.size);
            const int position = positionAt(sum);
            if (position != g_progress.shown && !Progress(position))
                return 0;
            continue;
        }
        if (copied == ERROR_CANCELLED || g_progress.cancelled)
            return 0;
        // Two items mapped to one place: the first keeps it, the second is not in the set
        // rather than recorded over the first one's copy.
        if (copied == ERROR_FILE_EXISTS)
            item.destination.clear();
        failures += item.source + "\n";
    }
    if (batch.Flush() != ERROR_SUCCESS) {
        Report(IDS_FILE_COPY_FAILED);
        return 0;
    }
    if (!failures.empty())
        Report(IDS_FILE_COPY_FAILED, "\r\n" + failures);
    for (CDBBackupItemRec& item : items)
        if (!item.destination.empty())
            item.destination = JoinLocation(item.destination, unit_.location);
    const int recorded = RecordAssets(items);
    if (recorded != DB_SERVICE_SUCCESS) {
        Report(IDS_ASSET_INFO_FAILED);
        return 0;
    }
    StartBackupStage(total > 0 ? positionAt(files_) : g_progress.base);
    return Progress(g_progress.base) ? 1 : 0;
}
