// The restore run: the restore folder beside the catalogue, the catalogue unpacked into it, the
// special folders rebound, the thumbnail tables and the pictures copied back, the restored
// catalogue swapped in, and the error log.

#include "maintenance/restore/RestoreWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/LocalProtocols.h"
#include "catalogue/service/ResultArray.h"
#include "core/DBStatus.h"
#include "maintenance/backup/BackupWizard.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/files/PrivateFile.h"
#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/ArchivePlugIn.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>
#include <strings.h>

using namespace backup;
using namespace restore;

namespace {

const StringResource kRestoreStrings[] = {
    {6099, "還原檔案"},
    {6112, "不能載入壓縮檔外掛程式。還原作業無法繼續。"},
    {6113, "不能讀取被壓縮的資料庫。還原作業無法繼續。"},
    {6161, "被復原中的資料庫無效。無法繼續復原。"},
    {6162, "不能從資料庫中提取備份清單。無法繼續復原。"},
    {6179, "未從資料庫中找到目前的備份單元。 無法繼續復原."},
    {6180, "不能建立備份檔清單，無法繼續復原."},
    {6186, "不能復原縮圖檔。必須手動重新建立縮圖。\r\n"},
    {6187, "不能復原位於: %1!s! \r\n 的資料"},
    {6192, "資料庫復原之錯誤記錄\r\n"},
    {6215, "還原縮圖"},
    {6217, "解壓縮資料庫"},
    {6219, "還原資料庫"},
    {6230, "沒有足夠的磁碟空間可用來儲存您所復原的資料庫。"},
    {6260, "發現不正確或損壞的備份檔。無法繼續復原。"},
    {6262, "Lumvex.bkup 檔遺失。無法繼續復原。"},
    {6264, "未在備份檔資料夾中找到壓縮的資料庫檔。無法繼續復原。"},
    {6266, "未在預計的位置找到備份檔。若備份檔已被移動，請瀏覽到相應的位置。"},
    {11493, "還原資料庫檔失敗。"},
};

HINSTANCE RestoreStrings()
{
    static HINSTANCE module = RegisterStringTable("LumvexRestore", kRestoreStrings);
    return module;
}

enum : UINT {
    IDS_STEP_UNPACK = 6217,
    IDS_STEP_THUMBNAILS = 6215,
    IDS_STEP_FILES = 6099,
    IDS_STEP_CATALOGUE = 6219,
};

// The step lines of the progress page: icon and text.
constexpr int kStepIcons[] = {6353, 6355, 6356, 6361};
constexpr int kStepTexts[] = {6368, 6369, 6370, 6371};

constexpr char kErrorLogName[] = "RestoreErrorLog.txt";

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// No empty, "." or ".." component: the path says plainly where it leads.
bool IsPlainPath(const std::string& path)
{
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsUnder(const std::string& path, const std::string& folder)
{
    const std::string root = WithoutTrailingSlash(folder);
    if (root == "/")
        return path.size() > 1 && path.front() == '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

// The path as it really leads: its deepest folder that exists with its links resolved, and the
// names below it that the restore will make.
std::string ResolvedPath(const std::string& path)
{
    std::string existing = WithoutTrailingSlash(path);
    std::string below;
    while (!existing.empty() && existing != "/" && !files::Exists(existing)) {
        below = files::Join(files::FileName(existing), below);
        existing = files::ParentPath(existing);
    }
    const std::string real = RealPath(existing.empty() ? "/" : existing);
    if (real.empty())
        return {};
    return below.empty() ? real : files::Join(real, WithoutTrailingSlash(below));
}

} // namespace

std::string restore::RestoreText(UINT id)
{
    const char* text = FindResourceString(RestoreStrings(), id);
    return text ? text : "";
}

CRestoreWizard::CRestoreWizard()
{
    RestoreStrings();
}

CRestoreWizard::~CRestoreWizard() = default;

int CRestoreWizard::Call(const std::function<int()>& call) const
{
    return call();
}

void CRestoreWizard::Report(UINT id) const
{
    if (report_)
        report_(id);
    else
        MessageBox(progress_ ? WindowHandle(progress_) : nullptr, RestoreText(id).c_str(), "Lumvex",
                   MB_OK | MB_ICONERROR);
}

bool CRestoreWizard::Progress(int position)
{
    if (progress_ && !progress_->SetProgress(position))
        cancelled_ = true;
    return !cancelled_;
}

void CRestoreWizard::ProgressRange(int low, int high)
{
    if (progress_)
        progress_->SetProgressRange(low, high);
}

void CRestoreWizard::MarkStep(int line, UINT icon)
{
    if (progress_ && line >= 1 && line <= 4)
        SetStepIcon(progress_, kStepIcons[line - 1], icon);
}

void CRestoreWizard::SetUpProgressSteps()
{
    std::vector<UINT> texts{IDS_STEP_UNPACK};
    if (!(chosen_->typeFlags & kNoThumbnails))
        texts.push_back(IDS_STEP_THUMBNAILS);
    if (!(chosen_->typeFlags & kCatalogueOnly))
        texts.push_back(IDS_STEP_FILES);
    texts.push_back(IDS_STEP_CATALOGUE);
    stepCount_ = int(texts.size());
    if (!progress_)
        return;
    for (std::size_t line = 0; line < texts.size(); ++line) {
        SetDlgItemText(progress_, kStepTexts[line], RestoreText(texts[line]).c_str());
        for (int id : {kStepIcons[line], kStepTexts[line]})
            if (QWidget* control = GetDlgItem(progress_, id))
                control->show();
    }
}

bool CRestoreWizard::CreateRestoreFolder()
{
    const std::string parent = files::ParentPath(WithoutTrailingSlash(cataloguePath_));
    for (int n = 0; n < 10000; ++n) {
        const std::string candidate = files::Join(parent, n ? "Restore" + std::to_string(n) : "Restore");
        const LONG made = files::CreateFolder(candidate);
        if (made == ERROR_SUCCESS) {
            restoreFolder_ = candidate;
            return true;
        }
        if (made != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

void CRestoreWizard::DeleteRestoreFolder()
{
    if (!restoreFolder_.empty())
        files::RemoveFolderTree(restoreFolder_);
    restoreFolder_.clear();
}

// ---- The catalogue archive

namespace {

struct OpenArchive {
    AM_PlugIn* plugIn = nullptr;
    LvxArchiveHandle handle = nullptr;
    ~OpenArchive()
    {
        if (handle) {
            AmpCloseRecord close{};
            plugIn->CloseArchive(handle, &close);
        }
    }
};

} // namespace

bool CRestoreWizard::ExtractCatalogue()
{
    MarkStep(1, IDI_STEP_RUNNING);
    const auto fail = [&](UINT id) {
        MarkStep(1, IDI_STEP_FAILED);
        if (!cancelled_ && id)
            Report(id);
        return false;
    };
    DWORD format = 0;
    OpenArchive archive;
    archive.plugIn = FindZipArchivePlugIn(plugIns_, &format);
    if (!archive.plugIn)
        return fail(IDS_NO_ARCHIVE_PLUGIN);
    const std::string path = files::Join(chosen_->location, kCatalogueArchiveName);
    const AmpOpenRecord open{1, path.c_str(), nullptr, nullptr};
    AmpArchiveInfo info{};
    if (archive.plugIn->OpenArchive(&open, &archive.handle) != 0 || !archive.handle ||
        archive.plugIn->GetArchiveInfo(archive.handle, &info) != 0)
        return fail(IDS_ARCHIVE_UNREADABLE);
    ProgressRange(0, int(info.count));
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < info.count; ++i)
        total += info.files[i].size;
    std::uint64_t available = 0;
    if (files::GetDiskSpace(restoreFolder_, &available, nullptr) == ERROR_SUCCESS && available < total)
        return fail(IDS_NO_ROOM);
    for (std::uint32_t i = 0; i < info.count; ++i) {
        const AMP_FileInfoS& member = info.files[i];
        const std::string name(member.path, strnlen(member.path, sizeof member.path));
        const std::string target = files::Join(restoreFolder_, name);
        // Only the catalogue's own tables, each once, straight into the fresh folder: a member
        // that names a folder, climbs out or would land on something there is refused.
        files::FileFacts facts;
        if (!IsCatalogueArchiveMember(name) || files::GetLinkFacts(target, &facts) == ERROR_SUCCESS) {
            LogRestoreError(name);
            continue;
        }
        const AmpDecodeTarget decode{0, target.c_str(), nullptr, nullptr, nullptr, 0};
        if (archive.plugIn->FileDecode(archive.handle, &member, &decode) != 0)
            return fail(IDS_ARCHIVE_UNREADABLE);
        files::SetReadOnly(target, false);
        if (!Progress(int(i)))
            return fail(0);
    }
    if (!Progress(int(info.count)))
        return fail(0);
    if (!CheckRestoredCatalogue())
        return fail(IDS_RESTORED_CATALOGUE_INVALID);
    MarkStep(1, IDI_STEP_DONE);
    return true;
}

bool CRestoreWizard::CheckRestoredCatalogue()
{
    return Call([&] {
               if (calls_.checkCatalogue)
                   return calls_.checkCatalogue(restoreFolder_);
               CLocalDatabase db(restoreFolder_);
               int ticket = 0;
               CDBCommunicationLayer& layer = CDBCommunicationLayer::Instance();
               const int status = layer.OpenExclusiveConnection(&db, &ticket);
               if (status == DB_SERVICE_SUCCESS) {
                   db.SetConnectionMode(ticket);
                   layer.CloseExclusiveConnection(&db);
               }
               return status;
           }) == DB_SERVICE_SUCCESS;
}

// ---- Special folders

void CRestoreWizard::CompleteSpecialFolders()
{
    if (!specialFoldersSet_)
        current_ = CurrentSpecialFolders();
    if (!chosen_->desktop.empty() && !chosen_->myDocuments.empty())
        return;
    CDBBackupUnitRec index;
    if (!ReadBackupIndex(files::Join(chosen_->location, kIndexFileName), &index))
        return;
    working_ = *chosen_;
    working_.desktop = index.desktop;
    working_.myDocuments = index.myDocuments;
    working_.myPictures = index.myPictures;
    working_.myVideo = index.myVideo;
    working_.myMusic = index.myMusic;
    chosen_ = &working_;
}

void CRestoreWizard::RebindSpecialFolders()
{
    const std::pair<const std::string*, const std::string*> pairs[] = {
        {&current_.desktop, &chosen_->desktop},       {&current_.myDocuments, &chosen_->myDocuments},
        {&current_.myPictures, &chosen_->myPictures}, {&current_.myVideo, &chosen_->myVideo},
        {&current_.myMusic, &chosen_->myMusic},
    };
    for (const auto& pair : pairs) {
        // Named copies: Clang 14 cannot capture a structured binding.
        const std::string* current = pair.first;
        const std::string* backedUp = pair.second;
        if (current->empty() || backedUp->empty() || strcasecmp(current->c_str(), backedUp->c_str()) == 0)
            continue;
        Call([&] {
            if (calls_.rebindSpecialFolder)
                return calls_.rebindSpecialFolder(restoreFolder_, *current, *backedUp);
            CLocalDatabase db(restoreFolder_);
            CDBCommunicationLayer& layer = CDBCommunicationLayer::Instance();
            int ticket = 0;
            int status = layer.OpenExclusiveConnection(&db, &ticket);
            if (status != DB_SERVICE_SUCCESS)
                return status;
            db.SetConnectionMode(ticket);
            status = layer.RebindSpecialFolder(&db, current->c_str(), backedUp->c_str());
            layer.CloseExclusiveConnection(&db);
            return status;
        });
    }
}

// ---- Thumbnail tables

bool CRestoreWizard::RestoreThumbnails(const std::string& sourceFolder)
{
    MarkStep(2, IDI_STEP_RUNNING);
    ProgressRange(0, 100);
    std::vector<std::string> names;
    files::ListFolder(sourceFolder, &names);
    std::vector<std::pair<std::string, std::uint64_t>> tables;
    std::uint64_t total = 0;
    for (const std::string& name : names) {
        files::FileFacts facts;
        const std::string path = files::Join(sourceFolder, name);
        if (!IsThumbnailTable(name) || files::IsSymlink(path) || files::GetLinkFacts(path, &facts) != ERROR_SUCCESS ||
            facts.isFolder)
            continue;
        tables.emplace_back(name, facts.size);
        total += facts.size;
    }
    if (tables.empty()) {
        Progress(100);
        return true;
    }
    if (tables.size() % 3 != 0 || total == 0)
        return false;
    std::uint64_t done = 0;
    int shown = 0;
    bool failed = false;
    for (const auto& [name, size] : tables) {
        files::TransferOptions options;
        const std::uint64_t before = done;
        options.progress = [&](std::uint64_t copied, std::uint64_t) {
            const int position = int(std::min<std::uint64_t>(100, (before + copied) * 100 / total));
            if (position > shown) {
                shown = position;
                return Progress(position);
            }
            return true;
        };
        options.overwrite = true;
        if (files::CopyPath(files::Join(sourceFolder, name), files::Join(restoreFolder_, name), options) !=
            ERROR_SUCCESS) {
            failed = true;
            break;
        }
        done += size;
    }
    if (failed)
        for (const auto& table : tables)
            files::DeleteFile(files::Join(restoreFolder_, table.first));
    MarkStep(2, failed ? IDI_STEP_FAILED : IDI_STEP_DONE);
    Progress(100);
    return !cancelled_;
}

// ---- Pictures

std::vector<std::string> CRestoreWizard::Roots() const
{
    std::vector<std::string> roots = restoredRoots_;
    for (const std::string* folder :
         {&current_.desktop, &current_.myDocuments, &current_.myPictures, &current_.myVideo, &current_.myMusic})
        if (!folder->empty())
            roots.push_back(*folder);
    return roots;
}

bool CRestoreWizard::SafeSource(const std::string& unitFolder, const std::string& relative, std::string* source) const
{
    std::string inside = relative;
    while (!inside.empty() && inside.front() == '/')
        inside.erase(0, 1);
    if (inside.empty() || !IsPlainPath(inside))
        return false;
    *source = files::Join(unitFolder, inside);
    files::FileFacts facts;
    if (files::IsSymlink(*source) || files::GetLinkFacts(*source, &facts) != ERROR_SUCCESS || facts.isFolder)
        return false;
    // The folders on the way may not lead out of the unit's folder either.
    const std::string realFolder = RealPath(unitFolder);
    const std::string realSource = RealPath(*source);
    return !realFolder.empty() && IsUnder(realSource, realFolder);
}

bool CRestoreWizard::SafeTarget(const std::string& target) const
{
    if (target.empty() || target.front() != '/' || !IsPlainPath(target))
        return false;
    // Where the file really lands: a folder on the way that is a link may not lead out of the
    // root either (a link at the file's own name is the copy's to judge: it never follows one
    // out of its folder).
    const std::string lands = files::Join(ResolvedPath(files::ParentPath(target)), files::FileName(target));
    for (const std::string& root : Roots()) {
        const std::string realRoot = ResolvedPath(root);
        if (!realRoot.empty() && IsUnder(target, root) && IsUnder(lands, realRoot))
            return true;
    }
    return false;
}

bool CRestoreWizard::RestoreOneFile(const std::string& unitFolder, const CDBBackupItemRec& item)
{
    std::string source;
    if (!SafeSource(unitFolder, item.source, &source) || !SafeTarget(item.destination) ||
        CopyFileMakingFolders(source, item.destination, true) != ERROR_SUCCESS) {
        LogRestoreError(item.destination);
        return false;
    }
    // Read-only is the write bits; hidden has no mark of its own here and stays in the catalogue.
    files::SetReadOnly(item.destination, (item.flags & CDBBackupAssetRec::kReadOnly) != 0);
    return true;
}

bool CRestoreWizard::RestoreFiles()
{
    const int line = stepCount_ == 3 ? 2 : 3;
    MarkStep(line, IDI_STEP_RUNNING);
    std::vector<CDBBackupUnitRec> listed;
    if (Call([&] {
            if (calls_.getBackupList)
                return calls_.getBackupList(restoreFolder_, &listed);
            CLocalDatabase db(restoreFolder_);
            return CDBCommunicationLayer::Instance().GetBackupList(&db, &listed);
        }) != DB_SERVICE_SUCCESS) {
        Report(IDS_NO_BACKUP_LIST);
        return false;
    }
    NormalizeBackupList(listed);
    std::stable_sort(listed.begin(), listed.end(), CompareUnitsByDate);
    std::vector<std::int64_t> ids;
    const CDBBackupUnitRec* own = nullptr;
    for (const CDBBackupUnitRec& unit : listed) {
        if (unit.rootId == chosen_->rootId && !(chosen_->date < unit.date))
            ids.push_back(unit.unitId);
        if (unit.unitId == chosen_->unitId)
            own = &unit;
    }
    if (!own || ids.empty()) {
        Report(IDS_UNIT_NOT_LISTED);
        return false;
    }
    // A set found somewhere else than recorded: its other units moved along with it.
    std::string oldParent;
    std::string newParent;
    CDBBackupUnitRec unit = *own;
    if (strcasecmp(WithoutTrailingSlash(chosen_->location).c_str(), WithoutTrailingSlash(own->location).c_str()) != 0) {
        oldParent = files::ParentPath(WithoutTrailingSlash(own->location));
        newParent = files::ParentPath(WithoutTrailingSlash(chosen_->location));
        unit.location = chosen_->location;
    }
    working_ = unit;
    chosen_ = &working_;
    std::vector<CDBBackupItemRec> items;
    if (Call([&] {
            if (calls_.getRestoreAssets)
                return calls_.getRestoreAssets(restoreFolder_, ids, &items);
            CLocalDatabase db(restoreFolder_);
            CDBIDVector runs;
            for (std::int64_t id : ids)
                runs.Add(id);
            std::vector<CDBBackupAssetRec> assets;
            const int status = CDBCommunicationLayer::Instance().GetRestoreAssets(&db, &runs, &assets);
            for (const CDBBackupAssetRec& asset : assets) {
                CDBBackupItemRec item;
                item.id = asset.assetId;
                item.source = asset.sourcePath;
                item.destination = asset.targetPath;
                item.flags = asset.flags;
                items.push_back(std::move(item));
            }
            return status;
        }) != DB_SERVICE_SUCCESS) {
        Report(IDS_NO_FILE_LIST);
        return false;
    }
    Call([&] {
        if (calls_.getFolderRoots)
            return calls_.getFolderRoots(restoreFolder_, &restoredRoots_);
        CLocalDatabase db(restoreFolder_);
        ResultArray<CDBFolderRootRec> roots;
        const int status = CDBCommunicationLayer::Instance().GetFolderRootList(&db, &roots);
        for (std::int32_t i = 0; i < roots.Count(); ++i)
            if (!roots[i].systemPath.empty())
                restoredRoots_.push_back(roots[i].systemPath);
        return status;
    });
    if (items.empty()) {
        MarkStep(line, IDI_STEP_DONE);
        return true;
    }
    ProgressRange(0, int(items.size()));
    std::stable_sort(items.begin(), items.end(), CompareItemsById);
    std::int64_t current = working_.unitId;
    bool reachable = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CDBBackupItemRec& item = items[i];
        if (item.id != current) {
            current = item.id;
            const auto found = std::find_if(listed.begin(), listed.end(),
                                            [&](const CDBBackupUnitRec& u) { return u.unitId == current; });
            if (found == listed.end()) {
                Report(IDS_UNIT_NOT_LISTED);
                return false;
            }
            working_ = *found;
            if (!oldParent.empty() && working_.location.compare(0, oldParent.size(), oldParent) == 0)
                working_.location = newParent + working_.location.substr(oldParent.size());
            reachable = (working_.typeFlags & kWrittenToDisc) ? LocateUnit(working_) : VerifyUnitFolder(working_);
        }
        if (reachable)
            RestoreOneFile(working_.location, item);
        else
            LogRestoreError(item.destination);
        if (!Progress(int(i + 1)))
            return false;
    }
    MarkStep(line, IDI_STEP_DONE);
    return true;
}

// ---- Error log

void CRestoreWizard::LogRestoreError(const std::string& path)
{
    std::string line = RestoreText(IDS_FILE_NOT_RESTORED);
    const std::size_t slot = line.find("%1!s!");
    if (slot != std::string::npos)
        line.replace(slot, 5, path);
    errorText_ += line;
    errors_ = true;
}

bool CRestoreWizard::WriteErrorLog()
{
    errorLogPath_.clear();
    std::string folder = logFolder_;
    if (folder.empty()) {
        folder = files::Join(shell::GetSpecialFolder(shell::SpecialFolder::State), "lumvex");
        if (files::CreateFolders(files::ParentPath(folder)) != ERROR_SUCCESS ||
            files::CreatePrivateFolder(folder) != ERROR_SUCCESS)
            return false;
    }
    // A new file each time, only the user's: an older log (or anything put in its place) goes.
    const std::string path = files::Join(folder, kErrorLogName);
    files::DeleteFile(path);
    LONG error = 0;
    std::FILE* file = files::CreatePrivateFile(path, &error);
    if (!file)
        return false;
    const std::string text = RestoreText(IDS_ERROR_LOG_TITLE) + errorText_;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    errorLogPath_ = path;
    return true;
}

// ---- The run

bool CRestoreWizard::RunRestore(CRestoreProgressPage* progress)
{
    progress_ = progress;
    errorText_.clear();
    errors_ = false;
    cancelled_ = false;
    restored_ = false;
    errorLogPath_.clear();
    restoredRoots_.clear();
    if (!chosen_)
        return false;
    SetUpProgressSteps();
    const auto giveUp = [&] {
        DeleteRestoreFolder();
        return false;
    };
    if (!CreateRestoreFolder())
        return false;
    if (!ExtractCatalogue())
        return giveUp();
    CompleteSpecialFolders();
    if (!Progress(0))
        return giveUp();
    RebindSpecialFolders();
    if (!(chosen_->typeFlags & kNoThumbnails) && !RestoreThumbnails(chosen_->location)) {
        if (cancelled_)
            return giveUp();
        errorText_ += RestoreText(IDS_THUMBNAILS_NOT_RESTORED);
        errors_ = true;
    }
    if (!(chosen_->typeFlags & kCatalogueOnly) && !RestoreFiles())
        return giveUp();
    DisableSheetCancel(progress_);
    if (cancelled_)
        return giveUp();
    const int line = stepCount_;
    MarkStep(line, IDI_STEP_RUNNING);
    ProgressRange(0, 1);
    const int status = Call([&] {
        if (calls_.restoreCatalog)
            return calls_.restoreCatalog(cataloguePath_, restoreFolder_);
        CLocalDatabase db(cataloguePath_);
        return CDBCommunicationLayer::Instance().RestoreCatalog(&db, restoreFolder_.c_str());
    });
    if (status != DB_SERVICE_SUCCESS) {
        Report(IDS_SWAP_FAILED);
        MarkStep(line, IDI_STEP_FAILED);
        return giveUp();
    }
    if (errors_)
        WriteErrorLog();
    restored_ = true;
    if (progress_)
        progress_->SetProgress(1);
    MarkStep(line, IDI_STEP_DONE);
    return true;
}
