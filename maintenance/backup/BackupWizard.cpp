#include "maintenance/backup/BackupWizard.h"

#include "discs/burner/BurnerWrapper.h"
#include "platform/base/Time.h"
#include "platform/files/AtomicFile.h"

#include <sys/stat.h>

CBackupWizard::CBackupWizard() : specialFolders_(backup::CurrentSpecialFolders()) {}

bool CBackupWizard::MakeSetFolderName(std::string& path, const std::function<bool(const std::string&)>& exists)
{
    SYSTEMTIME today = today_;
    if (today.wYear == 0)
        GetLocalTime(&today);
    const auto inFileSystem = [](const std::string& candidate) {
        struct stat st {};
        return lstat(candidate.c_str(), &st) == 0;
    };
    path = backup::FirstFreeSetFolder(path, backup::SetFolderBaseName(today), exists ? exists : inFileSystem);
    return !path.empty();
}

bool CBackupWizard::WriteIndexFile(const std::string& folder) const
{
    const std::string text = backup::FormatBackupIndex(unit_, specialFolders_);
    return files::AtomicWriteFile(folder + "/" + backup::kIndexFileName, text) == ERROR_SUCCESS;
}

void CBackupWizard::MakeDiscLabel()
{
    unit_.label = backup::MakeDiscLabelText(unit_.name, unit_.updateNo);
}

bool CBackupWizard::MapFolderPaths(std::vector<CDBBackupItemRec>& items) const
{
    return backup::MapFolderPaths(items, unit_.location, unit_.folder, specialFolders_);
}

// A disc set's folder lies in the root of the disc, whatever names the drive.
bool CBackupWizard::MapDiscPaths(std::vector<CDBBackupItemRec>& items) const
{
    std::string folder = unit_.location;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return backup::MapDiscPaths(items, "/" + folder.substr(folder.rfind('/') + 1), unit_.folder, specialFolders_);
}
