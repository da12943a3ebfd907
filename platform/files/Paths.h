#pragma once
// POSIX path helpers, file facts, temporary files and folders, and exclusive creation.
//
// Paths are UTF-8 byte strings with '/' and compare with exact case. Nothing here
// limits their length: fixed widths belong to the records that store them. Every
// function is safe from any thread (none keeps state); results are Win32 status codes.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The Win32 code that callers test for an errno value.
LONG ErrorFromErrno(int error);

// folder + "/" + name with exactly one '/' between them; either part may be empty.
std::string Join(std::string_view folder, std::string_view name);

// What follows the last '/' (the whole path when it has none).
std::string_view FileName(std::string_view path);

// The path without its last component and without trailing '/' (a root stays "/");
// "" for a bare name.
std::string ParentPath(std::string_view path);

// The path made absolute against the current folder, with "." and ".." and repeated
// '/' removed by text alone (symbolic links are not followed). "" when the current
// folder cannot be read.
std::string AbsolutePath(std::string_view path);

// lstat-based facts: the name itself, not what a symbolic link points at.
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);      // a real folder, not a link to one
bool IsSymlink(const std::string& path);
bool IsOwnPlainFile(const std::string& path); // a regular file of this process's user

// What a folder listing tells of one file. Times are UTC; a time the file system does not
// keep (many keep no creation time) is zero.
struct FileFacts {
    std::uint64_t size = 0;
    FILETIME lastWrite{};
    FILETIME created{};     // the birth time
    FILETIME lastAccess{};
    bool isFolder = false;
    // The user may not write it: the system refuses, or its mode gives no one write access
    // (which holds for root too, as the read-only mark of other systems does).
    bool readOnly = false;
    bool hidden = false;  // the name begins with '.'
    std::uint32_t mode = 0;  // the permission bits (07777)
    // The file's identity on this machine: with size and lastWrite it tells one version of
    // one file from every other.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
// Follows symbolic links, as opening the file would. With openForReading the facts
// come from the file opened for reading, so a file that cannot be read fails.
LONG GetFileFacts(const std::string& path, FileFacts* facts, bool openForReading = false);
// The facts of the name itself: a symbolic link's own, not its target's.
LONG GetLinkFacts(const std::string& path, FileFacts* facts);

// One child of a folder with what the folder listing tells of it.
struct FolderChild {
    std::string name;
    FileFacts facts;
};
// The children of a folder with their facts: the names are read once, then each name's facts
// relative to the open folder (following links, as GetFileFacts does; a link whose target is
// gone gives its own facts). A name that is gone by the time its facts are read is left out.
LONG ListFolderFacts(const std::string& folder, std::vector<FolderChild>* children);
// The second half of that: the facts of the given names of the folder (taken over).
LONG ReadChildFacts(const std::string& folder, std::vector<std::string>&& names, std::vector<FolderChild>* children);

// Whether some descriptor (of any process, this one included) holds the file open for
// writing: a file still being written is left alone until its writer closes it. Told by
// asking for a read lease, which the kernel refuses while the file has a writer. A file of
// another user, whose lease this process may not take, is held while it grows: written to
// within a short wait (a fraction of a second) and not closed by its writer. A file that
// cannot be opened, or on a file system without leases, counts as held by nobody.
bool IsOpenForWritingElsewhere(const std::string& path);
// For tests: called on the caller's thread once the watch of such a file is in place, before the
// wait, so that a test's writer acts at that moment instead of at a guessed pace. Empty: none.
void SetGrowthWatchStartedHookForTesting(std::function<void()> hook);

// Whether the file may be opened for writing by this process alone, as a writer that must not
// share the file asks: ERROR_SUCCESS; ERROR_FILE_NOT_FOUND; ERROR_ACCESS_DENIED when it is
// read-only (see FileFacts::readOnly) or the system refuses to open it for writing;
// ERROR_SHARING_VIOLATION while another descriptor holds it open for writing
// (IsOpenForWritingElsewhere). Nothing is written.
LONG CheckWritableAlone(const std::string& path);

// Sets the permission bits (07777) of the file a path names.
LONG SetFileMode(const std::string& path, std::uint32_t mode);

// Gives an existing file a second name (a hard link) in the same file system, which the
// file keeps when the first name is replaced. ERROR_FILE_EXISTS when the new name is taken;
// ERROR_NOT_SUPPORTED where the file system keeps no second names.
LONG CreateHardLink(const std::string& existing, const std::string& newName);

// The names in a folder, without "." and "..", in no particular order.
LONG ListFolder(const std::string& folder, std::vector<std::string>* names);

// The user's folder for temporary files: $TMPDIR when it names a folder, else /tmp.
std::string TempFolder();

// Creates the file only when nothing of that name exists (O_CREAT | O_EXCL), empty,
// with mode 0666 less the umask, and closes it again: the caller owns the name from
// then on. ERROR_FILE_EXISTS when the name is taken.
LONG CreateNewFile(const std::string& path);

// A new empty file "<prefix>XXXXXX<suffix>" (six random characters) in the folder, created
// exclusively; its path goes to *path. On failure errno still holds the system's reason.
LONG MakeTempFile(const std::string& folder, std::string_view prefix, std::string* path,
                  std::string_view suffix = {});
// The same for a new folder (mode 0700).
LONG MakeTempFolder(const std::string& folder, std::string_view prefix, std::string* path);

// Creates one folder (mode 0777 less the umask) in a folder that exists, only when nothing
// of that name exists: ERROR_FILE_EXISTS when the name is taken.
LONG CreateFolder(const std::string& path);

// Creates the folder and every missing folder above it. A folder that exists already
// is success; a component that exists as a file is ERROR_DIRECTORY.
LONG CreateFolders(const std::string& path);

// Renames a file or folder within its file system and never replaces anything:
// ERROR_FILE_EXISTS when the new name is taken (a link or an empty folder included). A new
// name that differs only in letter case is an ordinary rename; where the file system folds
// case, so that both names reach the same file, the file is renamed in place.
LONG RenameNoReplace(const std::string& from, const std::string& to);

// Gives the file the read-only mark (no write bit for anyone) or takes it away (its owner may
// write again); the other mode bits stay. Follows symbolic links.
LONG SetReadOnly(const std::string& path, bool readOnly);

// Removes one file (or a symbolic link, never what it points at); a folder is
// ERROR_ACCESS_DENIED, a missing name ERROR_FILE_NOT_FOUND.
LONG DeleteFile(const std::string& path);

// Removes a folder with everything inside it, never following symbolic links (a link
// inside is removed, not what it points at). A missing folder is success; a path that
// is not a folder is ERROR_DIRECTORY.
LONG RemoveFolderTree(const std::string& path);

// A private work folder in a folder that exists: made with mode 0700 when missing. One that
// exists already is taken only when it is a real folder (not a symbolic link) owned by the
// caller, and is then cut to owner-only bits; ERROR_ACCESS_DENIED otherwise.
LONG CreatePrivateFolder(const std::string& path);

}  // namespace files
