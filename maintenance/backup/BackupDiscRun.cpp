// The backup run onto discs: the files go into the burner's image until the disc is full; then
// the catalogue (without its thumbnail tables) is copied and packed into a private staging
// folder, put on the disc with the index, and the disc is recorded; the next disc continues the
// set as a new unit of the same span chain. The last disc carries the whole catalogue and is
// the chain's master.

#include "maintenance/backup/BackupWizard.h"

#include "core/DBStatus.h"
#include "discs/burner/BurnerWrapper.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/files/Paths.h"

#include <algorithm>

namespace backup {
namespace {

enum : UINT {
    IDS_BUILDING_FILE_LIST = 6223,
    IDS_COPYING_FILES = 6226,
    IDS_NO_USABLE_BURNER = 11468,
    IDS_DEVICE_NOT_STARTED = 11470,
    IDS_INSERT_NEXT_DISC = 11471,
    IDS_INSERT_DISC = 11411,
    IDS_DISC_FULL = 11404,
    IDS_DISC_TOO_SMALL = 11413,
    IDS_DISC_NOT_COMPATIBLE = 11443,
    IDS_NO_MULTISESSION_DVD = 11506,
    IDS_NO_STAGING_ROOM = 11475,
    IDS_MEDIUM_UNREADABLE = 11477,
    IDS_SESSION_NOT_IMPORTED = 11478,
    IDS_NO_UNIQUE_FOLDER = 11479,
    IDS_BACKUP_UNIT_FAILED = 11480,
    IDS_FILE_TOO_BIG = 11481,
    IDS_CATALOGUE_COPY_FAILED = 11482,
    IDS_COMPRESS_FAILED = 11483,
    IDS_NO_ROOM_FOR_CATALOGUE = 11484,
    IDS_NOT_ADDED = 11485,
    IDS_INDEX_FAILED = 11486,
    IDS_ASSET_INFO_FAILED = 11487,
    IDS_BURN_FAILED = 11488,
    IDS_THUMBNAILS_TOO_BIG = 11489,
    IDS_ARCHIVE_MISSING = 11490,
    IDS_VERIFYING_FILES = 11500,
    IDS_INITIALISING_DISC = 11420,
    IDS_LOADING_IMAGE = 11501,
};

const StringResource kDiscStrings[] = {
    {11404, "目前的光碟已滿。請插入一個空白的光碟後按一下確定。"},
    {11411, "請插入一個碟片然後按一下確定繼續之。"},
    {11413, "目前的碟片沒有足夠的空間。請插入一個空白的碟片然後按一下確定。"},
    {11420, "初始化光碟中。這可能要花幾分鐘時間..."},
    {11443, "目前的碟片沒有一個相容的格式。請插入新的碟片，然後按一下確定。"},
    {11470, "初始化目的地裝置失敗。"},
    {11471, "全部檔案不能完全吻合上一張光碟。\n\n請插入另一張光碟然後按一下確定繼續之。"},
    {11475, "錯誤: 碟片中的空間不足以完成此作業。"},
    {11477, "讀取碟片媒體資訊失敗。"},
    {11478, "匯入碟片上已有的資料失敗。"},
    {11479, "尋找獨特的資料夾失敗。"},
    {11481, "檔案太大，一張光碟裝不下，將被略過。"},
    {11484, "錯誤: 碟片空間不足以儲存資料庫。"},
    {11485, "錯誤: 傳送檔案至燒錄機失敗。"},
    {11488, "錯誤: 燒錄失敗。"},
    {11489, "縮圖檔案太大，不能吻合於碟片。"},
    {11500, "檔案資訊驗證中。這可能要花幾分鍾時間..."},
    {11501, "光碟圖像載入中。這可能要花幾分鐘時間。"},
    {11506, "Lumvex 目前不能支援多階段的 DVD 光碟之燒錄，請插入一片空白的光碟然後按一下確定繼續之。"},
};

HINSTANCE DiscStrings()
{
    static HINSTANCE module = RegisterStringTable("LumvexBackup", kDiscStrings);
    return module;
}

constexpr std::uint64_t kLargestCdFile = 681574400;
constexpr DWORD kThumbnailsOnACd = 332800;

// The burner's image takes '\'-separated paths.
std::string ImagePath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

CDBBackupItemRec CatalogueFile(const std::string& source, const std::string& destination)
{
    CDBBackupItemRec file;
    file.source = source;
    file.destination = destination;
    return file;
}

DWORD Blocks(const std::string& path)
{
    files::FileFacts facts;
    return files::GetFileFacts(path, &facts) == ERROR_SUCCESS ? static_cast<DWORD>(facts.size / 2048) : 0;
}

int OnRecordProgress(void* user, int position, int range, const char* stage)
{
    return BackupProgress(static_cast<CBackupProgressPage*>(user), position, range, stage);
}

} // namespace
} // namespace backup

using namespace backup;

std::string CBackupWizard::DiscSetFolder() const
{
    std::string folder = unit_.location;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return "/" + folder.substr(folder.rfind('/') + 1);
}

bool CBackupWizard::NewDiscImage()
{
    return burner_->ResetFileSystem() && burner_->CreateFileSystem();
}

bool CBackupWizard::AddToDisc(const std::string& source, const std::string& destination, DWORD reserve)
{
    std::string path = ImagePath(destination);
    return burner_->AddFileToImage(source, path, reserve);
}

bool CBackupWizard::Eject()
{
    burner_->ejectWhenReleased = 1;
    const bool released = burner_->ReleaseMedium();
    burner_->ejectWhenReleased = 0;
    return released;
}

int CBackupWizard::MakeUniqueDiscFolder(std::ptrdiff_t first)
{
    const std::string folder = DiscSetFolder();
    const std::string parent = files::ParentPath(unit_.location);
    int found = 0;
    if (!burner_->FileExistsInImage(ImagePath(folder), &found))
        return 0;
    for (int n = 1; found && n <= 10000; ++n) {
        const std::string candidate = folder + "(" + std::to_string(n) + ")";
        if (!burner_->FileExistsInImage(ImagePath(candidate), &found))
            return 0;
        if (found)
            continue;
        unit_.location = parent + candidate;
        for (std::size_t i = first < 0 ? items_.size() : static_cast<std::size_t>(first); i < items_.size(); ++i)
            if (items_[i].destination.compare(0, folder.size() + 1, folder + "/") == 0)
                items_[i].destination = candidate + items_[i].destination.substr(folder.size());
    }
    return 1;
}

int CBackupWizard::BurnDisc(bool eject, bool nextDisc, DWORD required)
{
    DiscStrings();
    StartBackupStage(0);
    if (progress_)
        progress_->MarkBurnStep();
    if (!Progress(0))
        return 0;
    TaskText(IDS_INITIALISING_DISC);
    DisableSheetCancel(progress_);
    if (!burner_->PrepareSessionImage(unit_.label, finalise_)) {
        EnableSheetCancel(progress_);
        return 0;
    }
    TaskText(IDS_LOADING_IMAGE);
    if (!Progress(3)) {
        EnableSheetCancel(progress_);
        return 0;
    }
    const bool recorded = burner_->RecordSessions(&OnRecordProgress, progress_);
    burner_->ResetFileSystem();
    EnableSheetCancel(progress_);
    if (!recorded)
        return 0;
    if (!(eject ? Eject() : burner_->ReleaseMedium()))
        return 0;
    std::string name;
    GetDiscName(unit_, &name);
    if (showDiscName_)
        showDiscName_(name);
    else
        CNameDiscReminderDlg(name, progress_).DoModal();
    if (!nextDisc)
        return 1;
    if (!Progress(0))
        return 0;
    ++unit_.updateNo;
    if (!WaitForUsableDisc(required, true) || !burner_->SetWriteSpeed(writeSpeed_ > 0 ? writeSpeed_ : 80) ||
        !NewDiscImage())
        return 0;
    int blank = 0;
    if (!burner_->IsBlankMedium(&blank))
        return 0;
    MakeDiscLabel();
    if (blank)
        return 1;
    if (!burner_->ImportPreviousSession())
        return 0;
    std::string label;
    if (burner_->GetVolumeName(label) && !label.empty())
        unit_.label = label;
    return 1;
}

int CBackupWizard::ListCatalogueFiles(std::vector<CDBBackupItemRec>* files, bool skipThumbnails)
{
    DiscStrings();
    files->clear();
    const std::string archive = stagingFolder_ + "/" + kCatalogueArchiveName;
    if (!files::Exists(archive)) {
        Report(IDS_ARCHIVE_MISSING, "\r\n" + archive);
        return 0;
    }
    const std::string setFolder = DiscSetFolder() + "/";
    files->push_back(CatalogueFile(archive, setFolder + kCatalogueArchiveName));
    if ((unit_.typeFlags & kNoThumbnails) || skipThumbnails)
        return 1;
    std::vector<std::string> names;
    files::ListFolder(stagingFolder_, &names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (IsThumbnailTable(name) && !files::IsSymlink(stagingFolder_ + "/" + name))
            files->push_back(CatalogueFile(stagingFolder_ + "/" + name, setFolder + name));
    return 1;
}

int CBackupWizard::GetArchiveBlockCounts(DWORD* archiveBlocks, DWORD* thumbnailBlocks)
{
    std::vector<CDBBackupItemRec> listed;
    if (!ListCatalogueFiles(&listed, false))
        return 0;
    *archiveBlocks = Blocks(listed.front().source);
    *thumbnailBlocks = 0;
    for (std::size_t i = 1; i < listed.size(); ++i)
        *thumbnailBlocks += Blocks(listed[i].source);
    return 1;
}

int CBackupWizard::AddIndexFileToDisc()
{
    return WriteIndexFile(stagingFolder_) &&
           AddToDisc(stagingFolder_ + "/" + kIndexFileName, DiscSetFolder() + "/" + kIndexFileName, 0);
}

// The catalogue copied and packed into the staging folder; 0 after a cancel or a failure that
// was reported.
int CBackupWizard::StageCatalogue(bool withoutThumbnails)
{
    const int copied = CopyCatalogue(stagingFolder_, withoutThumbnails);
    if (copied == kCopyCancelled)
        return 0;
    if (copied != DB_SERVICE_SUCCESS) {
        Report(IDS_CATALOGUE_COPY_FAILED);
        return 0;
    }
    std::string archive;
    if (!CompressCatalogue(stagingFolder_, &archive)) {
        if (!BackupCancelled())
            Report(IDS_COMPRESS_FAILED);
        return 0;
    }
    return 1;
}

// The next unit of the chain: the same set and span, a new unit id.
int CBackupWizard::AddNextDiscUnit()
{
    previousUnitId_ = unit_.unitId;
    unit_.unitId = 0;
    if (unit_.spanId == 0)
        unit_.spanId = previousUnitId_;
    if (AddUnit() != DB_SERVICE_SUCCESS) {
        Report(IDS_BACKUP_UNIT_FAILED);
        return 0;
    }
    return 1;
}

int CBackupWizard::RecordDiscItems(std::size_t first, std::size_t end)
{
    std::vector<CDBBackupItemRec> recorded(items_.begin() + static_cast<std::ptrdiff_t>(first),
                                           items_.begin() + static_cast<std::ptrdiff_t>(end));
    for (CDBBackupItemRec& item : recorded)
        if (!item.destination.empty())
            item.destination = JoinLocation(item.destination, DiscSetFolder());
    if (RecordAssets(recorded) != DB_SERVICE_SUCCESS) {
        Report(IDS_ASSET_INFO_FAILED);
        return 0;
    }
    return 1;
}

int CBackupWizard::AddListed(const std::vector<CDBBackupItemRec>& listed)
{
    for (const CDBBackupItemRec& file : listed)
        if (!AddToDisc(file.source, file.destination, 0)) {
            Report(IDS_NOT_ADDED);
            return 0;
        }
    return 1;
}

int CBackupWizard::RunDiscBackup()
{
    DiscStrings();
    if (progress_)
        progress_->MarkCopyStep();
    StartBackupStage(0);
    TaskText(IDS_BUILDING_FILE_LIST);
    if (!burner_) {
        Report(IDS_DEVICE_NOT_STARTED);
        return 0;
    }
    if (!PrepareStagingFolder()) {
        Report(IDS_NO_STAGING_ROOM);
        return 0;
    }
    if (!NewDiscImage()) {
        Report(IDS_DEVICE_NOT_STARTED);
        return 0;
    }
    MakeDiscLabel();
    int blank = 0;
    if (!burner_->IsBlankMedium(&blank)) {
        Report(IDS_MEDIUM_UNREADABLE);
        return 0;
    }
    if (!blank) {
        if (!burner_->ImportPreviousSession()) {
            Report(IDS_SESSION_NOT_IMPORTED);
            return 0;
        }
        std::string label;
        if (burner_->GetVolumeName(label) && !label.empty())
            unit_.label = label;
        if (!MakeUniqueDiscFolder(-1)) {
            Report(IDS_NO_UNIQUE_FOLDER);
            return 0;
        }
    }
    if (AddUnit() != DB_SERVICE_SUCCESS) {
        Report(IDS_BACKUP_UNIT_FAILED);
        return 0;
    }
    StartBackupStage(3);
    Progress(3);
    bool spanned = false;
    bool added = false;
    items_.clear();
    if (!(unit_.typeFlags & kCatalogueOnly) && ListAssets(&items_) == DB_SERVICE_SUCCESS &&
        !items_.empty()) {
        if (!MapDiscPaths(items_)) {
            Report(IDS_BACKUP_PATH_TOO_LONG);
            return 0;
        }
        TaskText(IDS_VERIFYING_FILES);
        Progress(6);
        DWORD reserve = 7000 + static_cast<DWORD>(db_ / 12288);
        std::size_t first = 0;
        for (std::size_t next = 0; next < items_.size(); ++next) {
            CDBBackupItemRec& item = items_[next];
            if (item.source.empty())
                continue;
            files::FileFacts facts;
            if (files::GetFileFacts(item.source, &facts) != ERROR_SUCCESS || facts.isFolder) {
                item = CDBBackupItemRec{};
                continue;
            }
            if (AddToDisc(item.source, item.destination, reserve)) {
                added = true;
                continue;
            }
            if (burner_->LastError != kBurnNoRoomInImage) {
                Report(IDS_NOT_ADDED);
                return 0;
            }
            int dvd = 0;
            burner_->IsDvdMedium(&dvd);
            if (!dvd && facts.size > kLargestCdFile) {
                Report(IDS_FILE_TOO_BIG, item.source + "\n");
                continue;
            }
            const DWORD fileBlocks = dvd ? 0 : static_cast<DWORD>(facts.size / 2048);
            // The disc is full: it gets the catalogue without thumbnails and the next one follows.
            if (unit_.spanId == 0) {
                unit_.spanId = unit_.unitId;
                if (StoreSpanId() != DB_SERVICE_SUCCESS) {
                    Report(IDS_BACKUP_UNIT_FAILED);
                    return 0;
                }
            }
            if (!RecordDiscItems(first, next))
                return 0;
            first = next;
            if (!StageCatalogue(true))
                return 0;
            std::vector<CDBBackupItemRec> listed;
            if (!ListCatalogueFiles(&listed, true) || listed.size() != 1)
                return 0;
            const DWORD archiveBlocks = Blocks(listed.front().source) + 7512;
            if (!AddToDisc(listed.front().source, listed.front().destination, 0)) {
                Report(burner_->LastError == kBurnNoRoomInImage ? IDS_NO_ROOM_FOR_CATALOGUE : IDS_NOT_ADDED);
                return 0;
            }
            if (!AddIndexFileToDisc()) {
                Report(IDS_INDEX_FAILED);
                return 0;
            }
            if (!BurnDisc(true, true, fileBlocks + archiveBlocks)) {
                Report(IDS_BURN_FAILED);
                return 0;
            }
            if (progress_)
                progress_->MarkCopyStep();
            StartBackupStage(0);
            TaskText(IDS_VERIFYING_FILES);
            spanned = true;
            ClearStagingFolder();
            if (!MakeUniqueDiscFolder(static_cast<std::ptrdiff_t>(next))) {
                Report(IDS_NO_UNIQUE_FOLDER);
                return 0;
            }
            if (!AddNextDiscUnit())
                return 0;
            if (!AddToDisc(item.source, item.destination, archiveBlocks)) {
                Report(IDS_NOT_ADDED);
                return 0;
            }
            reserve = archiveBlocks;
        }
        if (!RecordDiscItems(first, items_.size()))
            return 0;
    }
    return FinishDiscRun(spanned, added);
}

// The catalogue with its thumbnail tables on the last disc, or, when they do not fit beside
// the archive, on one more disc.
int CBackupWizard::FinishDiscRun(bool spanned, bool added)
{
    if (!StageCatalogue(false))
        return 0;
    std::vector<CDBBackupItemRec> listed;
    DWORD archiveBlocks = 0, thumbnailBlocks = 0;
    if (!ListCatalogueFiles(&listed, false) || !GetArchiveBlockCounts(&archiveBlocks, &thumbnailBlocks))
        return 0;
    DWORD capacity = 0, image = 0;
    if (!burner_->GetFreeBlocks(&capacity) || capacity <= 6999 || !burner_->GetImageSize(&image)) {
        Report(IDS_MEDIUM_UNREADABLE);
        return 0;
    }
    const std::int64_t free = std::int64_t(capacity) - 7000 - image;
    const auto writeLast = [&](const std::vector<CDBBackupItemRec>& files) {
        if (!AddListed(files))
            return 0;
        if (spanned)
            unit_.master = 1;
        if (!AddIndexFileToDisc()) {
            Report(IDS_INDEX_FAILED);
            return 0;
        }
        if (!BurnDisc(true, false, 0)) {
            Report(IDS_BURN_FAILED);
            return 0;
        }
        return 1;
    };
    if (free >= std::int64_t(archiveBlocks) + thumbnailBlocks)
        return writeLast(listed);
    int dvd = 0;
    burner_->IsDvdMedium(&dvd);
    const bool thumbnailsFit = dvd || thumbnailBlocks <= kThumbnailsOnACd;
    if (free < std::int64_t(archiveBlocks) || !added) {
        Report(!added && !thumbnailsFit ? IDS_FILE_TOO_BIG : IDS_NO_ROOM_FOR_CATALOGUE);
        return 0;
    }
    if (!AddToDisc(listed.front().source, listed.front().destination, 0)) {
        Report(IDS_NO_ROOM_FOR_CATALOGUE);
        return 0;
    }
    if (!thumbnailsFit && spanned)
        unit_.master = 1;
    if (!AddIndexFileToDisc()) {
        Report(IDS_INDEX_FAILED);
        return 0;
    }
    if (!BurnDisc(true, thumbnailsFit, archiveBlocks + thumbnailBlocks + 7000)) {
        Report(IDS_BURN_FAILED);
        return 0;
    }
    if (!thumbnailsFit) {
        Report(IDS_THUMBNAILS_TOO_BIG);
        return 1;
    }
    TaskText(IDS_COPYING_FILES);
    if (progress_)
        progress_->MarkCopyStep();
    StartBackupStage(0);
    if (!MakeUniqueDiscFolder(-1)) {
        Report(IDS_NO_UNIQUE_FOLDER);
        return 0;
    }
    if (!AddNextDiscUnit() || !StageCatalogue(false) || !ListCatalogueFiles(&listed, false))
        return 0;
    return writeLast(listed);
}
