#pragma once
// CBackupWizard: what one run of the backup wizard has chosen, and the work on the set that
// follows from it. This much lays a set out: its folder's name, its index file, its disc label
// and the place of every file inside it.
//
// Threads: the thread that owns the wizard.

#include "maintenance/backup/BackupSet.h"

#include <functional>
#include <string>
#include <vector>

class CBackupWizard {
public:
    CBackupWizard();

    // The unit being written, with its set's fields.
    CDBBackupUnitRec& Unit() { return unit_; }
    const CDBBackupUnitRec& Unit() const { return unit_; }

    // path: the destination folder on the way in, the set folder's path on the way out (the
    // first free "LumvexBK_<today>[(n)]" in it, by exists: the file system unless given, the
    // disc's tree for an appended session). False when every name is taken; path is then
    // emptied, so that no caller can take a folder that exists.
    bool MakeSetFolderName(std::string& path, const std::function<bool(const std::string&)>& exists = {});
    // Writes the unit's "Lumvex.bkup" into the folder, replacing an old one whole.
    bool WriteIndexFile(const std::string& folder) const;
    // The unit's volume label from its set's name and its number.
    void MakeDiscLabel();
    // The destination of every item in the unit's set folder (BackupPath) or, for a disc set, on
    // the disc below the set folder; false when the set folder's path is too long
    // (IDS_BACKUP_PATH_TOO_LONG).
    bool MapFolderPaths(std::vector<CDBBackupItemRec>& items) const;
    bool MapDiscPaths(std::vector<CDBBackupItemRec>& items) const;

    // Tests: the machine's special folders and today's date.
    void SetSpecialFolders(const backup::SpecialFolders& folders) { specialFolders_ = folders; }
    void SetToday(const SYSTEMTIME& localDate) { today_ = localDate; }

private:
    CDBBackupUnitRec unit_;
    backup::SpecialFolders specialFolders_;
    SYSTEMTIME today_{};
};
