#include "maintenance/backup/BackupWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/PathUtils.h"
#include "discs/burner/BurnerWrapper.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <set>

namespace backup {
namespace {

const StringResource kStrings[] = {
    {6211, "不含縮圖"},
    {6213, "相片光碟的縮圖"},
    {6220, "Lumvex7_Backup"},
    {6235, "離線"},
    {6248, "本機磁碟機"},
    {6250, "網路和本機磁碟機"},
    {6306, "所有縮圖"},
    {6308, "媒體檔案"},
    {6309, "封存檔案"},
    {6311, "影像"},
    {6312, "沒有檔案"},
    {6314, "媒體檔案和封存檔案"},
    {6315, "影像和媒體檔案"},
    {6316, "影像和封存檔案"},
    {6317, "影像、媒體檔案和封存檔案"},
    {11425, "燒錄到光碟"},
    {11429, "Lumvex 備份精靈已成功的完成。"},
    {11466, "檔案遺失錯誤: 您要更新的備份檔未被找到， 若更新之，您可能不能完整的從這個備份檔中還原。\n\n您想要繼續嗎?"},
    {11467, "偵測到封包燒錄軟體，若封包燒錄軟體正在執行中，則不可以更新光碟中的備份檔。"},
    {11468, "找不到燒錄機，不能更新光碟中的備份檔。"},
    {11492, "錯誤: 備份資料夾之路徑太長，請選擇一個不同的備份位置。"},
};

constexpr UINT kFileKindTexts[8] = {6312, 6311, 6308, 6315, 6309, 6316, 6314, 6317};

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string ThumbnailText(std::int32_t flags)
{
    return BackupText(flags & kNoThumbnails ? IDS_NO_THUMBNAILS
                                            : (flags & kAllThumbnails ? IDS_ALL_THUMBNAILS : IDS_DISC_THUMBNAILS));
}

std::string FileKindText(std::int32_t flags)
{
    const int index = (flags & kImageFiles ? 1 : 0) | (flags & kMediaFiles ? 2 : 0) | (flags & kArchiveFiles ? 4 : 0);
    return BackupText(kFileKindTexts[index]);
}

std::string SourceText(const CDBBackupUnitRec& unit)
{
    if (unit.typeFlags & kLocalDrives)
        return BackupText(IDS_LOCAL_DRIVES);
    if (unit.typeFlags & kNetworkAndLocalDrives)
        return BackupText(IDS_NETWORK_AND_LOCAL_DRIVES);
    return unit.folder;
}

// The folder that holds path's last component; empty when that is the file system's root.
std::string ParentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Makes the folder with the parents it lacks, checks that files can be made in it, and removes
// again what it made, so that a page's check leaves nothing behind.
bool TryFolder(const std::string& folder)
{
    std::vector<std::string> made;
    for (std::string at = folder; !at.empty() && !Exists(at); at = ParentOf(at))
        made.push_back(at);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (mkdir(it->c_str(), 0777) != 0) {
            for (auto back = std::next(it).base(); back != made.end(); ++back)
                rmdir(back->c_str());
            return false;
        }
    const bool writable = IsFolderWritable(folder.c_str());
    for (const std::string& path : made)
        rmdir(path.c_str());
    return writable;
}

// The burners, as the wrapper lists them before and after it starts.
bool ListBurners(CBurnerWrapper* burner, CBurnerWrapper::DeviceList& list)
{
    list.clear();
    if (!burner)
        return false;
    return burner->ListWriters(list) || burner->EnumerateDevices(list, false);
}

// The wizard's number for a burner: its index in the wrapper's list and 1, as 0 stands for none.
std::int32_t WizardIndex(const CBurnerWrapper::CDstDeviceInfo& device)
{
    return static_cast<std::int32_t>(device.deviceIndex) + 1;
}

} // namespace

HINSTANCE BackupModule()
{
    static HINSTANCE module = RegisterStringTable("LumvexBackup", kStrings);
    return module;
}

std::string BackupText(UINT id)
{
    const char* text = FindResourceString(BackupModule(), id);
    return text ? text : "";
}

} // namespace backup

using namespace backup;

CBackupWizard::~CBackupWizard() = default;

void CBackupWizard::SetBurner(std::unique_ptr<CBurnerWrapper> burner)
{
    burner_ = std::move(burner);
}

SYSTEMTIME CBackupWizard::Today() const
{
    SYSTEMTIME today = today_;
    if (today.wYear == 0)
        GetLocalTime(&today);
    return today;
}

// The catalogue keeps its backup dates in UTC, as the files' own times are.
FILETIME CBackupWizard::Now() const
{
    FILETIME now{};
    if (today_.wYear == 0) {
        GetSystemTimeAsFileTime(&now);
        return now;
    }
    FILETIME local{};
    SystemTimeToFileTime(&today_, &local);
    LocalFileTimeToFileTime(&local, &now);
    return now;
}

int CBackupWizard::Ask(UINT id, UINT type) const
{
    return ask_ ? ask_(id, type) : ResourceMessageBox(BackupModule(), id, type);
}

void CBackupWizard::LoadBackupList()
{
    std::vector<CDBBackupUnitRec> units;
    const int status = catalogue_.getBackupList
                           ? catalogue_.getBackupList(&units)
                           : [&] {
                                 CLocalDatabase db(cataloguePath_);
                                 return CDBCommunicationLayer::Instance().GetBackupList(&db, &units);
                             }();
    if (status != DB_SERVICE_SUCCESS || units.empty())
        return;
    NormalizeBackupList(units);
    std::stable_sort(units.begin(), units.end(), CompareUnitsByDate);
    std::set<std::int64_t> roots;
    for (const CDBBackupUnitRec& unit : setList_)
        roots.insert(unit.rootId);
    for (CDBBackupUnitRec& unit : units)
        if (roots.insert(unit.rootId).second)
            setList_.push_back(std::move(unit));
}

bool CBackupWizard::MakeDefaultName(std::string& name) const
{
    const std::string base = BackupText(IDS_DEFAULT_SET_NAME);
    const auto used = [this](const std::string& candidate) {
        return std::any_of(setList_.begin(), setList_.end(),
                           [&](const CDBBackupUnitRec& unit) { return AsciiEqualsNoCase(unit.name, candidate); });
    };
    name = base;
    for (int n = 1; n <= 9999 && used(name); ++n)
        name = base + "(" + std::to_string(n) + ")";
    return !used(name);
}

void CBackupWizard::InitWelcomePage(WelcomePage& page)
{
    page.updateChoice = false;
    page.updateEnabled = !setList_.empty();
    if (page.updateEnabled)
        page.updateChoice = update_;
    else
        update_ = false;
}

void CBackupWizard::ApplyWelcomePage(const WelcomePage& page)
{
    update_ = page.updateChoice;
    // A disc that packet-writing software keeps mounted for writing would fight the burner.
    if (discWriting_)
        discWriting_ = CBurnerWrapper::NoWritableOpticalDisc();
}

void CBackupWizard::FillUpdateList(UpdatePage& page) const
{
    page.entries.clear();
    page.defaultIndex = -1;
    for (const CDBBackupUnitRec& unit : setList_) {
        if (unit.isDefault && page.defaultIndex < 0)
            page.defaultIndex = static_cast<int>(page.entries.size());
        page.entries.push_back({unit.name, static_cast<std::uint32_t>(unit.unitId)});
    }
    page.selection = page.entries.empty() ? -1 : std::max(page.defaultIndex, 0);
}

SetDetails CBackupWizard::Describe(const CDBBackupUnitRec& unit) const
{
    return DescribeUnit(unit);
}

SetDetails backup::DescribeUnit(const CDBBackupUnitRec& unit)
{
    SetDetails details;
    details.name = unit.name;
    FormatBackupDate(unit.date.ToFileTime(), &details.date);
    details.thumbnails = ThumbnailText(unit.typeFlags);
    details.fileKinds = FileKindText(unit.typeFlags);
    details.sourceShown = !(unit.typeFlags & kCatalogueOnly);
    if (details.sourceShown)
        details.source = SourceText(unit);
    return details;
}

int CBackupWizard::ShowUpdateDetails(const UpdatePage& page, SetDetails& details) const
{
    if (page.selection < 0 || page.selection >= static_cast<int>(setList_.size()))
        return 0;
    const CDBBackupUnitRec& unit = setList_[static_cast<std::size_t>(page.selection)];
    details = Describe(unit);
    // The folder that holds the set's folders, where its next update goes.
    std::string location = unit.location;
    const auto slash = location.rfind('/');
    if (slash != std::string::npos && slash > 1)
        location = location.substr(0, slash + 1);
    details.location =
        (unit.typeFlags & kWrittenToDisc ? "(" + BackupText(IDS_OFFLINE) + ") " : std::string()) + location;
    return 1;
}

int CBackupWizard::PrepareUpdate(const UpdatePage& page)
{
    chooseBurner_ = false;
    if (page.selection < 0 || page.selection >= static_cast<int>(setList_.size()))
        return -2;
    const CDBBackupUnitRec& chosen = setList_[static_cast<std::size_t>(page.selection)];
    const bool disc = chosen.typeFlags & kWrittenToDisc;
    if (!disc && !(chosen.typeFlags & kCatalogueOnly) && !Exists(chosen.location) &&
        Ask(IDS_UPDATED_SET_MISSING, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    unit_ = chosen;
    previousUnitId_ = chosen.unitId;
    unit_.unitId = 0;
    unit_.master = 0;
    unit_.spanId = 0;
    unit_.serial = 0;
    unit_.desktop.clear();
    unit_.myDocuments.clear();
    unit_.label.clear();
    unit_.updateNo = chosen.updateNo + 1;
    unit_.date = DBFileTime(Now());
    if (disc) {
        if (!discWriting_) {
            Ask(IDS_PACKET_WRITER_FOUND, MB_OK | MB_ICONWARNING);
            return -3;
        }
        CBurnerWrapper::DeviceList burners;
        if (!ListBurners(burner_.get(), burners) || burners.empty()) {
            Ask(IDS_NO_BURNER, MB_OK | MB_ICONWARNING);
            return -4;
        }
        if (burners.size() > 1) {
            chooseBurner_ = true;
            unit_.location.clear();
            return 0;
        }
        deviceIndex_ = WizardIndex(burners[0]);
        burnerDrive_ = burners[0].driveRoot;
        std::string path = burnerDrive_;
        if (!MakeSetFolderName(path))
            return -5;
        unit_.location = path;
        return 0;
    }
    const auto slash = chosen.location.rfind('/');
    if (slash == std::string::npos || slash < 1)
        return -5;
    std::string path = chosen.location.substr(0, slash);
    if (!MakeSetFolderName(path))
        return -5;
    if (!Exists(path) && !TryFolder(path))
        return -6;
    unit_.location = path;
    return 0;
}

void CBackupWizard::InitTypePage(TypePage& page) const
{
    page = TypePage{};
}

void CBackupWizard::ApplyTypePage(const TypePage& page)
{
    unit_ = CDBBackupUnitRec{};
    MakeDefaultName(unit_.name);
    unit_.date = DBFileTime(Now());
    unit_.rootDate = unit_.date;
    static constexpr std::int32_t kThumbnailFlags[3] = {kNoThumbnails, kDiscThumbnails, kAllThumbnails};
    unit_.typeFlags = kThumbnailFlags[std::clamp(page.thumbnails, 0, 2)];
    if (!page.files) {
        unit_.typeFlags |= kCatalogueOnly;
        return;
    }
    unit_.typeFlags |= (page.images ? kImageFiles : 0) | (page.media ? kMediaFiles : 0) |
                       (page.archives ? kArchiveFiles : 0);
    if (page.scope == 2) {
        unit_.typeFlags |= kRootFolderScope;
        std::string folder = page.rootFolder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        unit_.folder = folder;
    } else {
        unit_.typeFlags |= page.scope == 1 ? kNetworkAndLocalDrives : kLocalDrives;
    }
}

void CBackupWizard::InitLocationPage(LocationPage& page) const
{
    page.mayAskName = !update_;
    page.name = unit_.name;
}

void CBackupWizard::FillDestinationList(LocationPage& page)
{
    page.entries.clear();
    if (discWriting_) {
        CBurnerWrapper::DeviceList burners;
        ListBurners(burner_.get(), burners);
        for (const CBurnerWrapper::CDstDeviceInfo& device : burners)
            page.entries.push_back({device.driveRoot + "   (" + device.name + " - " + BackupText(IDS_BURN_TO_DISC) + ")",
                                    WizardIndex(device)});
    }
    if (!update_) {
        // Beside the catalogue's folder: "<its parent>/LumvexBK".
        std::string folder = cataloguePath_;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const auto slash = folder.rfind('/');
        if (slash != std::string::npos)
            folder = folder.substr(0, slash + 1);
        page.entries.push_back({folder + kSetFolderPrefix, 0});
    }
    page.selection = page.entries.empty() ? -1 : 0;
}

int CBackupWizard::ApplyLocationPage(const LocationPage& page)
{
    if (page.selection < 0 || page.selection >= static_cast<int>(page.entries.size()))
        return -2;
    const LocationPage::Entry& entry = page.entries[static_cast<std::size_t>(page.selection)];
    if (entry.data != 0) {
        // The burner by its number, not by parsing the entry's text.
        CBurnerWrapper::DeviceList burners;
        ListBurners(burner_.get(), burners);
        const auto found = std::find_if(burners.begin(), burners.end(), [&](const auto& device) {
            return WizardIndex(device) == entry.data;
        });
        if (found == burners.end() || found->driveRoot.empty())
            return -2;
        std::string path = found->driveRoot;
        if (!MakeSetFolderName(path))
            return -2;
        burnerDrive_ = found->driveRoot;
        unit_.location = path;
        deviceIndex_ = entry.data;
        unit_.typeFlags |= kWrittenToDisc;
    } else {
        if (update_)
            return -2;
        std::string path = entry.text;
        if (!MakeSetFolderName(path) || !TryFolder(path))
            return -2;
        unit_.location = path;
        deviceIndex_ = 0;
        unit_.typeFlags &= ~kWrittenToDisc;
    }
    if (!update_) {
        if (page.name.empty())
            return -1;
        for (const CDBBackupUnitRec& unit : setList_)
            if (AsciiEqualsNoCase(unit.name, page.name))
                return -3;
        unit_.name = page.name;
    }
    return 0;
}

void CBackupWizard::ShowSummary(SetDetails& summary) const
{
    summary = Describe(unit_);
    summary.location =
        (IsDiscBackup() ? "(" + BackupText(IDS_OFFLINE) + ") " : std::string()) + unit_.location;
}

bool CBackupWizard::QueryBackupSize()
{
    db_ = thumbs_ = files_ = 0;
    fileCount_ = 0;
    const int status = catalogue_.getBackupSize
                           ? catalogue_.getBackupSize(&unit_, &db_, &thumbs_, &files_, &fileCount_)
                           : [&] {
                                 CLocalDatabase db(cataloguePath_);
                                 return CDBCommunicationLayer::Instance().GetBackupSize(&db, &unit_, &db_, &thumbs_,
                                                                                        &files_, &fileCount_);
                             }();
    return status == DB_SERVICE_SUCCESS;
}

std::string CBackupWizard::EstimateBackupSize()
{
    QueryBackupSize();
    const double megabytes = std::trunc((db_ / 6 + files_ + thumbs_) / 1048576);
    char text[32];
    std::snprintf(text, sizeof text, "%d MB", std::max(1, static_cast<int>(megabytes)));
    return text;
}

bool CBackupWizard::IsDiscBackup() const
{
    return (unit_.typeFlags & kWrittenToDisc) != 0;
}

int CBackupWizard::CheckBeforeBackup()
{
    if (IsDiscBackup())
        return discWriting_ ? 0 : -2;
    const double needed = db_ / 6 + files_ + thumbs_ + db_;
    std::uint64_t freeBytes = 0, totalBytes = 0;
    std::string existing = unit_.location;
    while (!existing.empty() && !Exists(existing))
        existing = ParentOf(existing);
    if (GetDiskFreeSpaceOfPath(existing.empty() ? "/" : existing.c_str(), &freeBytes, &totalBytes) &&
        static_cast<double>(freeBytes) < needed)
        return -1;
    // The set folder is made here, and only here, with a call that fails on a taken name: a
    // folder that appeared since the location page belongs to someone else, and the set takes
    // the next free name instead, so that a failed run never removes a folder it did not make.
    const std::string parent = ParentOf(unit_.location);
    if (!parent.empty())
        CreateFolderChain(parent.c_str());
    if (mkdir(unit_.location.c_str(), 0777) != 0) {
        if (errno != EEXIST)
            return -3;
        const std::string fresh = CreateSetFolder(parent, Today());
        if (fresh.empty())
            return -3;
        unit_.location = fresh;
    }
    madeSetFolder_ = unit_.location;
    if (!IsFolderWritable(unit_.location.c_str()))
        return -3;
    if (context_) {
        RefCountPtr<CVirtualFolder> folder;
        GetFolderForPath(folder, unit_.location, nullptr, context_, RefCountPtr<CVirtualFolder>(), 0);
        if (folder && folder->IsRealFolder() && !folder->IsOfflineMedia())
            folder->SetExcluded(folder, context_, 1);
    }
    return 0;
}

void CBackupWizard::ShowFinish(std::string* name, std::string* message) const
{
    *name = unit_.name;
    *message = BackupText(IDS_BACKUP_FINISHED);
}
