#pragma once
// Backup sets as they lie on a disc or in a folder, shared by the backup and the restore:
//
//   <destination>/LumvexBK_yyyy-MM-dd[(n)]/   one unit of a set
//       Lumvex.bkup                             the index: the unit's record, one "key::value" a line
//       LumvexDB.zip                            the catalogue's tables
//       thumb*.dbf/.cdx/.fpt                    the thumbnail tables, as plain files
//       <shortened source folder>/<file>        the backed-up files
//
// and the numbering that ties a set's units together (RootID, UnitID, SpanID, Update No,
// Master, Label).
//
// Paths here are the program's: '/' separated, UTF-8. A source folder is shortened before it is
// placed in a set: below the set's root folder when there is one, else below the first special
// folder (pictures, videos, music, documents, desktop) that holds it, else with its leading
// slashes dropped; what would not fit the set's length limits goes into the set folder itself,
// named by the asset's id.
//
// Threads: any; nothing here is shared between calls except what the caller passes.

#include "catalogue/tables/TableRecords.h"
#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <functional>
#include <string>
#include <vector>

namespace backup {

inline constexpr char kSetFolderPrefix[] = "LumvexBK";
inline constexpr char kIndexFileName[] = "Lumvex.bkup";
inline constexpr char kCatalogueArchiveName[] = "LumvexDB.zip";

// The set's kind (RootFlags): one thumbnail choice, then catalogue only or a source scope with
// the kinds of files.
enum : std::int32_t {
    kNoThumbnails = 0x001,
    kAllThumbnails = 0x002,
    kDiscThumbnails = 0x004,
    kCatalogueOnly = 0x008,
    kArchiveFiles = 0x010,
    kMediaFiles = 0x020,
    kImageFiles = 0x040,
    kLocalDrives = 0x080,
    kNetworkAndLocalDrives = 0x100,
    kRootFolderScope = 0x200,
    kWrittenToDisc = 0x400,
};

enum : UINT { IDS_BACKUP_PATH_TOO_LONG = 11492 };

// The special folders a set records, by the shell's numbers for them.
enum : int {
    CSIDL_PERSONAL = 0x05,
    CSIDL_MYMUSIC = 0x0d,
    CSIDL_MYVIDEO = 0x0e,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_MYPICTURES = 0x27,
};

// ---- Special folders ----------------------------------------------------------------

// The user's folder for the number (the XDG user folders); false when the user has none of
// that kind: it is not set up, stands for the home folder itself, or does not exist.
bool GetSpecialFolderPath(std::string* path, int csidl);
bool GetDesktopPath(std::string* path);
bool GetMyDocumentsPath(std::string* path);

// The special folders the path rules try, in their order; an empty path is one the machine
// lacks. Tests give their own.
struct SpecialFolders {
    std::string myPictures;
    std::string myVideo;
    std::string myMusic;
    std::string myDocuments;
    std::string desktop;
};
SpecialFolders CurrentSpecialFolders();

// ---- The set folder and its index ---------------------------------------------------

// "LumvexBK_" and the date as yyyy-MM-dd.
std::string SetFolderBaseName(const SYSTEMTIME& localDate);

// The first of "name", "name(1)" ... "name(10000)" in the folder for which exists answers
// false; empty when every one is taken. exists gets the whole candidate path.
std::string FirstFreeSetFolder(const std::string& folder, const std::string& baseName,
                               const std::function<bool(const std::string&)>& exists);

// Makes the set folder in the destination folder by the same rule, each candidate made with a
// call that fails on an existing name, so that two runs never share a folder and a run never
// takes over a folder it did not make. The new folder's path, or empty.
std::string CreateSetFolder(const std::string& destination, const SYSTEMTIME& localDate);

// The index file's text for the unit, with the machine's special folders: one "key::value\n"
// a line, in the fixed key order, then one zero byte.
std::string FormatBackupIndex(const CDBBackupUnitRec& unit, const SpecialFolders& folders);

// Reads an index text back: lines split at "\n" (empty ones skipped, text after a zero byte
// ignored), each at its first "::"; unknown keys are skipped, "UnitFlags" goes to master.
// False, with the record half filled, for a line without "::", a number that does not parse,
// or a text without "Name" or "UnitID".
bool ParseBackupIndex(const std::string& text, CDBBackupUnitRec* unit);
// The same for a file; false also when it cannot be read or is larger than an index can be.
bool ReadBackupIndex(const std::string& path, CDBBackupUnitRec* unit);

// ---- Names and labels --------------------------------------------------------------

// What the user is told to write on a disc: the name, and "(n)" from the second unit on.
void GetDiscName(const CDBBackupUnitRec& unit, std::string* name);
// The volume label: the name, cut so that with "(n)" from the second unit on it stays within
// 16 bytes, never inside a character.
std::string MakeDiscLabelText(const std::string& name, int updateNo);
// "MMMM dd yyyy HH:mm:ss" in the user's locale, of a UTC time shown in local time; false when
// the time does not convert.
bool FormatBackupDate(const FILETIME& when, std::string* text);

// ---- Ordering and numbering ---------------------------------------------------------

bool CompareItemsById(const CDBBackupItemRec& a, const CDBBackupItemRec& b);
// Items with files first; then by folder, component by component without case, a folder
// before what lies in it; then by the whole path.
bool CompareItemsByPath(const CDBBackupItemRec& a, const CDBBackupItemRec& b);
bool CompareUnitsByRoot(const CDBBackupUnitRec& a, const CDBBackupUnitRec& b);
// Newest first.
bool CompareUnitsByDate(const CDBBackupUnitRec& a, const CDBBackupUnitRec& b);

// Sorts the units by set and unit and derives what the catalogue does not keep: each unit's
// number within its set, the set's first date, the last unit of each span chain (master) and
// the span id of a chain's first unit.
void NormalizeBackupList(std::vector<CDBBackupUnitRec>& units);

// ---- Where files go -----------------------------------------------------------------

// Sorts the items and gives each one with a source its destination inside the set folder
// setFolder (a folder set: a path in the file system; a disc set: the set folder's path on the
// disc, "/LumvexBK_..."). rootFolder is the set's root folder, empty when it has none. False
// when the set folder's own path leaves no room (IDS_BACKUP_PATH_TOO_LONG).
bool MapFolderPaths(std::vector<CDBBackupItemRec>& items, const std::string& setFolder,
                    const std::string& rootFolder, const SpecialFolders& folders);
bool MapDiscPaths(std::vector<CDBBackupItemRec>& items, const std::string& setFolder, const std::string& rootFolder,
                  const SpecialFolders& folders);

// An item's place as the catalogue keeps it: its destination below the set folder, beginning
// with '/'.
std::string JoinLocation(const std::string& destination, const std::string& setFolder);

} // namespace backup
