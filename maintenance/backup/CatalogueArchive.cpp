// The catalogue brought into a backup set: copied by the catalogue service on one of its
// threads while the run waits on the user-interface thread, packed into "LumvexDB.zip" through
// the archive plug-in that writes ZIP, and, for a disc set, staged in a private folder on a
// file system with room.

#include "maintenance/backup/BackupWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/base/Text.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "plugins/host/ArchivePlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace backup {
namespace {

enum : UINT {
    IDS_COPYING_CATALOGUE = 6226,
    IDS_COMPRESSING_CATALOGUE = 6231,
    IDS_NO_ZIP_PLUGIN = 11473,
    IDS_ARCHIVE_NOT_CREATED = 11474,
};

const StringResource kArchiveStrings[] = {
    {6231, "資料庫檔壓縮中..."},
    {11472, "未找到資料庫"},
    {11473, "未找到 AM_Deflate.zpm 外掛程式。備份和還原作業需要此外掛程式。"},
    {11474, "壓縮資料庫檔失敗。"},
    {11490, "錯誤: 未找到壓縮的資料庫檔。"},
};

HINSTANCE ArchiveStrings()
{
    static HINSTANCE module = RegisterStringTable("LumvexBackup", kArchiveStrings);
    return module;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string ExtensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The copy state the polling loop and the service's callback share.
struct CopyState {
    std::mutex lock;
    std::condition_variable changed;
    int status = DB_SERVICE_SUCCESS;
    int percentage = 0;
    bool done = false;
    bool stop = false;
};

int OnCopyReport(void* user, int status, int percentage, bool finished)
{
    auto* state = static_cast<CopyState*>(user);
    std::lock_guard<std::mutex> hold(state->lock);
    if (finished) {
        state->status = status;
        state->done = true;
    } else {
        state->percentage = percentage;
    }
    state->changed.notify_all();
    return state->stop ? 1 : 0;
}

int OnServiceCopyReport(void* user, const AsyncStatusRecord* status, const char*, int done)
{
    return OnCopyReport(user, status ? status->status : DB_STATUS_BAD_ARGUMENT, status ? status->progress : 0,
                        done != 0);
}

int32_t OnArchiveProgress(void* user, int32_t done, int32_t total, int32_t, const char*)
{
    return BackupProgress(static_cast<CBackupProgressPage*>(user), done, total, nullptr);
}

} // namespace

bool IsCatalogueArchiveMember(const std::string& name)
{
    if (!IsPlainName(name))
        return false;
    const std::string extension = ExtensionOf(name);
    if (extension != ".cdx" && extension != ".dbf" && extension != ".fpt" && extension != ".bin")
        return false;
    const std::string lower = Lower(name);
    return lower.compare(0, 5, "thumb") != 0 || lower.compare(0, 9, "thumbdefn") == 0;
}

bool IsThumbnailTable(const std::string& name)
{
    if (!IsPlainName(name))
        return false;
    const std::string extension = ExtensionOf(name);
    const std::string lower = Lower(name);
    return (extension == ".cdx" || extension == ".dbf" || extension == ".fpt") && lower.compare(0, 5, "thumb") == 0 &&
           lower.compare(0, 9, "thumbdefn") != 0;
}

} // namespace backup

using namespace backup;

AM_PlugIn* FindZipArchivePlugIn(PlugInManager* manager, DWORD* formatCode)
{
    if (!manager)
        return nullptr;
    Table<AM_PlugIn> archives;
    manager->GetArchivePlugIns(archives);
    for (std::int32_t i = 0; i < archives.GetCount(); ++i) {
        AM_PlugIn* plugIn = archives.GetItems()[i];
        // Plug-ins load on first call: an enabled one with a description serves.
        if (!plugIn || !plugIn->IsEnabled())
            continue;
        for (const IDP_FormatInfoS& format : plugIn->GetWritableFormats())
            if (Lower(std::string(format.shortName, strnlen(format.shortName, sizeof format.shortName))) == "zip") {
                *formatCode = format.formatCode;
                return plugIn;
            }
    }
    return nullptr;
}

int CBackupWizard::CopyCatalogue(const std::string& folder, bool withoutThumbnails)
{
    ArchiveStrings();
    TaskText(IDS_COPYING_CATALOGUE);
    CopyState state;
    int started = 0;
    if (runCalls_.backupCatalog) {
        started = runCalls_.backupCatalog(&OnCopyReport, &state, unit_.unitId, folder, withoutThumbnails);
    } else {
        // A handle of its own: the service deletes it once the copy has run, and it stays ours
        // only when the service turns the request away.
        auto connection = std::make_unique<CLocalDatabase>(cataloguePath_);
        connection->SetConnectionMode(0);
        started = CDBCommunicationLayer::Instance().AsyncBackupCatalog(
            connection.get(), &OnServiceCopyReport, &state, unit_.unitId, folder.c_str(), withoutThumbnails ? 1 : 0);
        if (started == DB_SERVICE_SUCCESS) {
            connection.release();
            started = 0;
        }
    }
    if (started != 0)
        return started;
    int shown = -1;
    int outcome = 0;
    for (;;) {
        int percentage = 0;
        {
            std::unique_lock<std::mutex> hold(state.lock);
            state.changed.wait_for(hold, std::chrono::milliseconds(100),
                                   [&] { return state.done || (!outcome && state.percentage != shown); });
            if (state.done)
                break;
            percentage = state.percentage;
        }
        if (outcome)
            continue;
        if (percentage != shown) {
            shown = percentage;
            BackupProgress(progress_, percentage, 100, nullptr);
        } else {
            PumpPendingMessages(progress_);
        }
        if (progress_ && progress_->Cancelled()) {
            std::lock_guard<std::mutex> hold(state.lock);
            state.stop = true;
            outcome = kCopyCancelled;
        }
    }
    // The service has let go of the folder and of the state: both may go now.
    return outcome ? outcome : state.status;
}

int CBackupWizard::CompressCatalogue(const std::string& folder, std::string* archive)
{
    ArchiveStrings();
    if (progress_) {
        StartBackupStage(0);
        progress_->MarkCompressStep();
        progress_->SetProgress(0);
        progress_->SetTaskText(BackupText(IDS_COMPRESSING_CATALOGUE));
    }
    DWORD format = 0;
    AM_PlugIn* plugIn = FindZipArchivePlugIn(plugIns_, &format);
    if (!plugIn) {
        Report(IDS_NO_ZIP_PLUGIN);
        return 0;
    }
    uint32_t size = 0;
    std::vector<unsigned char> params;
    LONG asked = plugIn->GetDefaultAddParams(format, &size, nullptr);
    if (asked == -5 && size > 0) {
        params.assign(size, 0);
        asked = plugIn->GetDefaultAddParams(format, &size, params.data());
    }
    *archive = folder + "/" + kCatalogueArchiveName;
    // The archive takes its name only when complete: a set never holds half an archive.
    const std::string partial = folder + "/." + kCatalogueArchiveName + ".part";
    files::DeleteFile(partial);
    const AmpCreateRecord create{0, partial.c_str(), format, nullptr, nullptr};
    LvxArchiveHandle handle = nullptr;
    if (plugIn->CreateArchive(&create, &handle) != 0 || !handle) {
        files::DeleteFile(partial);
        Report(IDS_ARCHIVE_NOT_CREATED);
        return 0;
    }
    std::vector<std::string> names;
    files::ListFolder(folder, &names);
    std::sort(names.begin(), names.end());
    std::vector<std::string> sources;
    std::vector<std::string> members;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        files::FileFacts facts;
        if (!IsCatalogueArchiveMember(name) || files::IsSymlink(path) || files::GetLinkFacts(path, &facts) != 0 ||
            facts.isFolder)
            continue;
        sources.push_back(path);
        members.push_back(name);
    }
    std::vector<const char*> sourceList, memberList;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sourceList.push_back(sources[i].c_str());
        memberList.push_back(members[i].c_str());
    }
    sourceList.push_back(nullptr);
    memberList.push_back(nullptr);
    const AmpAddRequest request{0, sourceList.data(), memberList.data(), &OnArchiveProgress, progress_};
    const AMP_FileInfoS* added = nullptr;
    bool failed = !sources.empty() && plugIn->AddFiles(handle, params.empty() ? nullptr : params.data(), &request,
                                                       &added) != 0;
    const AmpCloseRecord close{0, nullptr, nullptr};
    failed = plugIn->CloseArchive(handle, &close) != 0 || failed;
    for (const std::string& source : sources) {
        files::SetReadOnly(source, false);
        files::DeleteFile(source);
    }
    if (failed || files::RenameInPlace(partial, *archive, true) != ERROR_SUCCESS) {
        files::DeleteFile(partial);
        return 0;
    }
    return 1;
}

int CBackupWizard::PrepareStagingFolder()
{
    double needed = db_ + db_ / 6;
    if (!(unit_.typeFlags & kNoThumbnails))
        needed += thumbs_;
    if (db_ <= 0) {
        ArchiveStrings();
        Report(11472);
        return 0;
    }
    const auto roomIn = [&](const std::string& folder) {
        std::uint64_t available = 0, total = 0;
        return files::GetDiskSpace(folder, &available, &total) == ERROR_SUCCESS &&
               static_cast<double>(available) > needed && files::IsVolumeWritable(folder);
    };
    const auto makeIn = [&](const std::string& folder) {
        std::string made;
        if (files::MakeTempFolder(folder, "QOR", &made) != ERROR_SUCCESS)
            return false;
        stagingFolder_ = made;
        return true;
    };
    std::string catalogueFolder = cataloguePath_;
    while (catalogueFolder.size() > 1 && catalogueFolder.back() == '/')
        catalogueFolder.pop_back();
    catalogueFolder = files::ParentPath(catalogueFolder);
    if (!catalogueFolder.empty() && roomIn(catalogueFolder) && makeIn(catalogueFolder))
        return 1;
    // Another local file system with room: neither the catalogue's nor the destination's.
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return 0;
    const files::MountEntry* own = files::FindMountFor(mounts, files::AbsolutePath(cataloguePath_));
    const files::MountEntry* target = files::FindMountFor(mounts, files::AbsolutePath(unit_.location));
    std::vector<std::string> candidates{files::TempFolder()};
    for (const files::MountEntry& mount : mounts)
        if (files::IsUserVisibleMount(mount) && !files::IsNetworkFileSystem(mount.fsType))
            candidates.push_back(mount.mountPoint);
    for (const std::string& candidate : candidates) {
        const files::MountEntry* at = files::FindMountFor(mounts, candidate);
        if (at && ((own && at->id == own->id) || (target && at->id == target->id)))
            continue;
        if (roomIn(candidate) && makeIn(candidate))
            return 1;
    }
    return 0;
}

void CBackupWizard::ClearStagingFolder()
{
    if (stagingFolder_.empty())
        return;
    std::vector<std::string> names;
    files::ListFolder(stagingFolder_, &names);
    for (const std::string& name : names) {
        const std::string path = stagingFolder_ + "/" + name;
        if (files::IsFolder(path))
            continue;
        if (!files::IsSymlink(path))
            files::SetReadOnly(path, false);
        files::DeleteFile(path);
    }
}
