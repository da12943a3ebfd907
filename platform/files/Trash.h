#pragma once
// The user's recycle bin: the freedesktop trash in $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash), which desktop file managers show and restore from. Each
// trashed file lives in Trash/files under a unique name, with Trash/info/<name>.trashinfo
// giving its original path (percent-encoded) and the local deletion time.
//
// Safe from any thread: a name is reserved by creating its info file exclusively.

#include "platform/base/Errors.h"

#include <string>
#include <string_view>
#include <vector>

namespace files {

struct TrashEntry {
    std::string name;          // the name in Trash/files
    std::string originalPath;  // decoded
    std::string deletionDate;  // "YYYY-MM-DDThh:mm:ss", local time
};

// The trash folder of the user's home.
std::string HomeTrashFolder();

// Moves a file or folder (by absolute or relative path) into the trash; the name it got
// there goes to *trashName when asked.
LONG MoveToTrash(const std::string& path, std::string* trashName = nullptr);
// As MoveToTrash, but the entry names originalPath as the place it came from and restores to:
// for a file kept under a second name (a hard link made before its original was replaced).
LONG MoveToTrashAs(const std::string& path, const std::string& originalPath, std::string* trashName = nullptr);

// As MoveToTrash, but a copy goes and the file stays where it is: the old version of a file
// about to be replaced where no second name for it can be made (a file system without hard
// links).
LONG CopyToTrash(const std::string& path, std::string* trashName = nullptr);

// Every entry that has an info file and a trashed file.
LONG ListTrash(std::vector<TrashEntry>* entries);

// Moves a trashed entry back to its original path, making its folder again when it has
// gone; ERROR_FILE_EXISTS when something is there now (the entry then stays in the trash).
LONG RestoreFromTrash(const std::string& trashName);

// Percent-encoding of the Path key: every byte but letters, digits, "-_.~/" becomes %XX.
std::string PercentEncodePath(std::string_view path);
// The reverse; false for a malformed escape or an escaped zero byte.
bool PercentDecode(std::string_view text, std::string* out);

}  // namespace files
