// Backup set indexes: the input is read as a set's "Lumvex.bkup" file, from a disc or folder
// that anyone may have written. A unit that was read is written again with the special folders
// it names and must read back into a unit that writes the same text; its disc name, label and
// date are made as the restore shows them. Anything else is a finding.
#include "fuzz/FuzzFolder.h"
#include "maintenance/backup/BackupSet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

backup::SpecialFolders FoldersOf(const CDBBackupUnitRec& unit)
{
    return {unit.myPictures, unit.myVideo, unit.myMusic, unit.myDocuments, unit.desktop};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput(backup::kIndexFileName, data, size);
    CDBBackupUnitRec unit;
    if (!backup::ReadBackupIndex(path, &unit))
        return 0;
    const std::string written = backup::FormatBackupIndex(unit, FoldersOf(unit));
    CDBBackupUnitRec again;
    if (!backup::ParseBackupIndex(written, &again) || backup::FormatBackupIndex(again, FoldersOf(again)) != written) {
        std::fprintf(stderr, "read back differently: %s\n", written.c_str());
        __builtin_trap();
    }
    std::string name;
    backup::GetDiscName(unit, &name);
    // The label holds 16 bytes; only a "(n)" longer than that may make it longer.
    const std::size_t suffix = unit.updateNo < 2 ? 0 : std::to_string(unit.updateNo).size() + 2;
    if (backup::MakeDiscLabelText(unit.name, unit.updateNo).size() > std::max<std::size_t>(16, suffix))
        __builtin_trap();
    const FILETIME when = unit.date.ToFileTime();
    std::string text;
    backup::FormatBackupDate(when, &text);
    return 0;
}
