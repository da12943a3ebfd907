// Which unit is restored and whether it can be reached: the catalogue's sets and their dates,
// an index file the user picked, and the folder or disc that holds the unit.

#include "maintenance/restore/RestoreWizard.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"
#include "maintenance/backup/WizardProgress.h"
#include "maintenance/restore/InsertDiscDialog.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <set>
#include <strings.h>

using namespace backup;
using namespace restore;

namespace {

std::string UnitPathWithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The mounted file systems a user can see: where a disc of the set may be.
std::vector<std::string> VisibleMounts()
{
    std::vector<files::MountEntry> mounts;
    std::vector<std::string> roots;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return roots;
    for (const files::MountEntry& mount : mounts)
        if (files::IsUserVisibleMount(mount))
            roots.push_back(mount.mountPoint);
    return roots;
}

} // namespace

void CRestoreWizard::LoadBackupList()
{
    units_.clear();
    chosen_ = nullptr;
    std::vector<CDBBackupUnitRec> units;
    const int status = Call([&] {
        if (calls_.getBackupList)
            return calls_.getBackupList(cataloguePath_, &units);
        CLocalDatabase db(cataloguePath_);
        return CDBCommunicationLayer::Instance().GetBackupList(&db, &units);
    });
    if (status != DB_SERVICE_SUCCESS || units.empty())
        return;
    NormalizeBackupList(units);
    std::stable_sort(units.begin(), units.end(), CompareUnitsByDate);
    units_ = std::move(units);
}

std::vector<std::pair<std::string, std::int64_t>> CRestoreWizard::BackupNames(int* preselected) const
{
    std::vector<std::pair<std::string, std::int64_t>> names;
    std::set<std::int64_t> seen;
    *preselected = 0;
    for (const CDBBackupUnitRec& unit : units_) {
        if (!seen.insert(unit.rootId).second)
            continue;
        if (unit.isDefault)
            *preselected = int(names.size());
        names.emplace_back(unit.name, unit.rootId);
    }
    if (names.empty())
        *preselected = -1;
    return names;
}

std::vector<const CDBBackupUnitRec*> CRestoreWizard::BackupDates(std::int64_t rootId) const
{
    std::vector<const CDBBackupUnitRec*> dates;
    std::set<std::int64_t> spans;
    for (const CDBBackupUnitRec& unit : units_) {
        if (unit.rootId != rootId)
            continue;
        if (unit.spanId != 0 && !spans.insert(unit.spanId).second)
            continue;
        dates.push_back(&unit);
    }
    return dates;
}

void CRestoreWizard::SelectUnit(std::int64_t unitId)
{
    for (const CDBBackupUnitRec& unit : units_)
        if (unit.unitId == unitId) {
            chosen_ = &unit;
            browsedChosen_ = false;
        }
}

bool CRestoreWizard::ReadChosenIndex(const std::string& path)
{
    CDBBackupUnitRec unit;
    if (!ReadBackupIndex(path, &unit))
        return false;
    // The set may have been moved: the unit is where its index was found.
    const std::string folder = files::ParentPath(path);
    if (strcasecmp(UnitPathWithoutSlash(folder).c_str(), UnitPathWithoutSlash(unit.location).c_str()) != 0)
        unit.location = folder;
    browsed_ = std::move(unit);
    chosen_ = &browsed_;
    browsedChosen_ = true;
    discRoot_.clear();
    return true;
}

bool CRestoreWizard::IsSelectedUnitOnDisc() const
{
    if (!chosen_)
        return false;
    if (!browsedChosen_)
        return (chosen_->typeFlags & kWrittenToDisc) != 0;
    files::VolumeInfo volume;
    return files::GetVolumeInfo(chosen_->location, &volume) == ERROR_SUCCESS && (volume.removable || volume.optical);
}

UINT CRestoreWizard::CheckBackupFolder(const std::string& folder, const CDBBackupUnitRec& unit) const
{
    if (!files::IsFolder(folder))
        return IDS_FOLDER_MISSING;
    if (!files::Exists(files::Join(folder, kCatalogueArchiveName)))
        return IDS_ARCHIVE_MISSING;
    const std::string index = files::Join(folder, kIndexFileName);
    if (!files::Exists(index))
        return IDS_INDEX_MISSING;
    CDBBackupUnitRec read;
    if (!ReadBackupIndex(index, &read) || read.unitId != unit.unitId || read.rootId != unit.rootId ||
        read.date != unit.date)
        return IDS_WRONG_SET;
    return 0;
}

bool CRestoreWizard::VerifyUnitFolder(const CDBBackupUnitRec& unit) const
{
    return CheckBackupFolder(unit.location, unit) == 0;
}

UINT CRestoreWizard::CheckSelectedUnit()
{
    if (!chosen_)
        return IDS_FOLDER_MISSING;
    if (!IsSelectedUnitOnDisc())
        return CheckBackupFolder(chosen_->location, *chosen_);
    CDBBackupUnitRec& unit = browsedChosen_ ? browsed_ : const_cast<CDBBackupUnitRec&>(*chosen_);
    return AskForDisc(unit, false) == IDOK ? 0u : UINT(IDS_FOLDER_MISSING);
}

// The unit's set folder on one of the discs that are in: its location then names it there.
bool CRestoreWizard::FindUnitOnDiscs(CDBBackupUnitRec& unit)
{
    const std::string setFolder(files::FileName(UnitPathWithoutSlash(unit.location)));
    const std::vector<std::string> mounts = discMounts_ ? discMounts_() : VisibleMounts();
    for (const std::string& mount : mounts) {
        const std::string candidate = files::Join(mount, setFolder);
        if (CheckBackupFolder(candidate, unit) == 0) {
            discRoot_ = mount;
            unit.location = candidate;
            return true;
        }
    }
    return false;
}

int CRestoreWizard::AskForDisc(CDBBackupUnitRec& unit, bool allowSkip)
{
    std::string name;
    GetDiscName(unit, &name);
    for (;;) {
        if (FindUnitOnDiscs(unit))
            return IDOK;
        const int answer = askForDisc_ ? askForDisc_(name, unit.label, allowSkip)
                                       : CInsertDisc(name, unit.label, allowSkip, progress_).DoModal();
        if (answer != IDOK)
            return answer;
    }
}

bool CRestoreWizard::LocateUnit(CDBBackupUnitRec& unit)
{
    if (!discRoot_.empty()) {
        const std::string candidate =
            files::Join(discRoot_, std::string(files::FileName(UnitPathWithoutSlash(unit.location))));
        if (CheckBackupFolder(candidate, unit) == 0) {
            unit.location = candidate;
            return true;
        }
    }
    return AskForDisc(unit, true) == IDOK;
}
