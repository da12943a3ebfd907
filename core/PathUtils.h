#pragma once
// Path, file and shell routines: taking paths apart and putting them together, making
// and removing folders, unique and temporary names, wildcard matching, item id lists
// and shortcuts.
//
// Paths are UTF-8 with '/' and compare with exact case. A routine that fills a buffer
// writes at most MAX_PATH bytes with the terminator (unless it takes a size); a result
// that would not fit is refused - the routine answers false or null and leaves its
// output as it was - and never cut, since a cut path names another file. Multibyte
// characters need no care when looking for '/', since no byte of a UTF-8 sequence is
// '/'; the wildcard matcher counts each of them as one character.
//
// The routines keep no state and may be called from any thread.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/Shell.h"

#include <cstdint>
#include <string>

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// ---- Path strings ------------------------------------------------------------------

// What follows the last '/', else the whole path.
const char* GetFileNamePart(const char* path);
char* GetFileNamePart(char* path);

// Appends the name with a '/' between when the path is not empty, does not end with
// '/' and the name is not empty. False (path unchanged) when either is null or the
// result would not fit.
bool AppendPathComponent(char* path, const char* name);

// add: appends '/' unless the path ends with one (an empty path stays empty, since "/"
// would name the root); remove: cuts one final '/' (the root "/" stays).
bool SetTrailingBackslash(char* path, bool add);

// folder, then exactly one '/', then the name without its leading '/'s (no separator
// after an empty folder). The buffer may be the folder. Null when buffer or folder is
// null or the result would not fit.
char* JoinPath(char* buffer, const char* folder, const char* name);

// Replaces what follows the last dot of the file name with the extension (given
// without dot); a name without extension gets one; an empty or null extension removes
// the extension and its dot. The buffer may be the path.
bool ChangeExtension(const char* path, const char* extension, char* buffer);

// The extension's leading dot is optional; compared without regard to ASCII case with
// what follows the file name's last dot; a name without a dot matches only "".
bool HasExtension(const char* path, const char* extension);

// mode -1: splits at the first '/' after the leading '/'s, so the folder gets the first
// component ("/a" of "/a/b/c"); any other mode: at the last '/' (the folder of "/c" is
// "/"). Without a '/' the whole path goes to the folder (mode -1) or to the name.
// Either output may be null.
bool SplitPathAtSeparator(const char* path, char* folder, char* name, int mode);

// True with folder = the text before the path's last '/' (without it; "" for a file in the
// root folder) and name = the text after it; false with name = the whole path and folder
// untouched when the path has no '/'.
bool SplitFolderAndName(const std::string& path, std::string* folder, std::string* name);

// Cuts the path in place to its parent folder ("/a/b" -> "/a", "/a" -> "/"); false for
// the root, an empty path or a bare name.
bool GetParentFolder(char* path);

// The absolute folder that holds the path (made absolute against the current folder,
// "." and ".." removed by text), then a zero byte, then the file name and its zero
// byte. Answers a pointer to the file name in the buffer; null when the path has no
// file name (the root, or a final '/') or it does not fit in size bytes.
char* MakeFullPath(const char* path, char* buffer, int size);

// Cuts an absolute path to the root of the volume (the mount point) that holds it,
// ending in '/'. False for an empty or relative path.
bool TruncateToRoot(char* path);
// The same; answers true exactly for the rooted (absolute) paths.
bool TruncateToRootLoose(char* path);
// True for "/" and for a mount point, with or without a final '/'.
bool IsRootPath(const char* path);

// There are no short names to expand: the path is copied when every component exists
// (only its folder when the last component holds a wildcard); a path without '~' is
// copied unchecked, as before.
bool ExpandToLongPath(const char* path, char* buffer);

// Wildcard match with exact case: * ? [set] [!set] [a-z] and \ for a literal; a UTF-8
// character counts as one.
bool MatchWildcardMultibyte(const char* name, const char* pattern);

// Splits one path into its components. Use from one thread at a time.
class PathTokenizer {
public:
    explicit PathTokenizer(const char* path);
    PathTokenizer(const PathTokenizer&) = delete;
    PathTokenizer& operator=(const PathTokenizer&) = delete;

    // False when the walk is over. The first call at a path that begins with '/'
    // skips the leading '/'s (unless flag bit 0 is set). Components fit in MAX_PATH.
    bool NextComponent(char* buffer);
    // True when the folder (without a final '/') begins this path and is followed in
    // it by '/' or the end, with exact case; false for a null or empty folder.
    bool StartsWith(const char* folder) const;

    WORD flags = 0;
    char separator = '/';
    char path[MAX_PATH] = {};
    // Set to path before the first NextComponent; null when the walk is over. A path
    // too long for the copy leaves the walk empty.
    char* cursor = nullptr;
    bool valid = true;
};

// ---- Files and folders -------------------------------------------------------------

// Either output may be null. False when the file cannot be opened for reading.
bool GetFileTimeAndSize(const char* path, FILETIME* lastWrite, std::uint64_t* size);

// Creates every missing folder of the path; false at the first that cannot be made.
bool CreateFolderPath(const char* path);
// The same with errors ignored.
void CreateFolderChain(const char* path);
// True when the folder is gone (a missing folder counts); never follows links.
bool DeleteFolderTree(const char* path);
// Creates and deletes a temporary file "qor..." in the folder.
bool IsFolderWritable(const char* folder);
// A new empty temporary file "<prefix>XXXXXX" in the user's temporary folder.
bool MakeTempFileName(char* buffer, const char* prefix);

// Finds the first free name in the row photo.jpg, photo_2.jpg, photo_3.jpg ... (the
// separator is '_' for 0) and creates it as an empty file, exclusively, so that no
// other thread or program can take it between the test and the use: the caller owns
// the file and writes into it or replaces it. With wildcardTest a name is also taken
// when any file begins with it. False when no name could be created or the name would
// not fit in MAX_PATH.
bool MakeUniqueFileName(const char* path, char* buffer, char separator, bool wildcardTest);

// The bytes available to the caller and the total bytes of the volume holding the path.
bool GetDiskFreeSpaceOfPath(const char* path, std::uint64_t* freeBytes, std::uint64_t* totalBytes);
// The label of the volume holding root. False when it cannot be read or does not fit
// in size bytes (the buffer then holds "").
bool GetVolumeLabel(const char* root, char* buffer, int size = 12);

// Copies made with new[]; null gives an empty string.
char* StrDupNew(const char* text);
WCHAR* WStrDupNew(const WCHAR* text);

// ---- Item id lists and shortcuts ---------------------------------------------------

UINT ItemIDListSize(LPCITEMIDLIST list);
bool IsSameItemIDList(LPCITEMIDLIST a, LPCITEMIDLIST b);
LPITEMIDLIST CopyItemIDList(LPCITEMIDLIST list);
LPITEMIDLIST ConcatItemIDLists(LPCITEMIDLIST a, LPCITEMIDLIST b);
void FreeItemIDList(LPITEMIDLIST list);
// A copy without the last item; the last item as a list of its own when last is given.
LPITEMIDLIST SplitParentItemIDList(LPCITEMIDLIST list, LPITEMIDLIST* last);

// The item's display name as a new[] string; null when the folder cannot name it.
char* StrRetToNewString(const shell::ShellFolder* folder, LPCITEMIDLIST item, DWORD flags);
LPITEMIDLIST ParseDisplayNameToIDList(const shell::ShellFolder* folder, const char* path, DWORD* attributes);
LPITEMIDLIST PathToIDList(const char* path, DWORD* attributes);
// The caller deletes the folder.
shell::ShellFolder* BindToShellFolder(LPCITEMIDLIST absolute);
shell::ShellFolder* PathToShellFolder(const char* path);

HRESULT CreateShortcut(LPCITEMIDLIST target, const char* linkPath, const char* description);
HRESULT CreateShortcutToPath(const char* targetPath, const char* linkPath, const char* description);

// Loads a shortcut: its target path as a new[] string in *path; with resolve, a target
// that is gone is an error (ERROR_FILE_NOT_FOUND); a shortcut that names no local path
// gives its list when list is asked; with tryInternetShortcut a web shortcut gives its
// URL in *path. resolveFlags are kept for callers and have no meaning here.
HRESULT ResolveShortcut(const char* linkPath, char** path, DWORD resolveFlags, bool resolve,
                        bool tryInternetShortcut, LPITEMIDLIST* list);
