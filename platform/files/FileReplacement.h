#pragma once
// The one way a file that already has a life of its own (a user's picture, above all) is
// rewritten or replaced, shared by every writer: the new bytes go to a hidden temporary file
// beside the file, which at the end takes over what the old file had besides its bytes (owner
// and group where the system permits, user extended attributes, the access control list, the
// permission bits), is put on disc and only then renamed over it. A file reached through a
// symbolic link is rewritten where it really is, and the link stays.
//
// A new file in its place would split a file from its other names (hard links), and would make
// another user's file this user's: such a file, when it is rewritten with what it has (not
// replaced by another file's bytes and attributes, as a copy is), gets its new bytes in place,
// into the file itself (InPlaceRewrite.h), so that every name shows them and the owner stays.
// Where this user may not write the file, it is replaced all the same: its other names keep
// the old bytes and the new file is this user's. Root gives a new file its owner back, so only
// other names make root write in place.
//
// Temporary names beside a file have one pattern, ".<name>.qor<8 letters or digits><suffix>",
// hidden from folder views. A process killed while writing leaves one behind: the first
// rewrite in a folder for a while removes the user's own ones of that pattern that nobody has
// touched for a day, and puts back what a killed rewrite in place left; nothing else.
//
// Every function may be called from any thread; a FileReplacement belongs to the thread that
// uses it.

#include "platform/base/Errors.h"

#include <string>
#include <string_view>

namespace files {

// What a rewrite does with a symbolic link at the name it is given.
enum class LinkRule {
    // The file the link leads to is rewritten; the link stays.
    kWriteThrough,
    // The same, but only when that file lies inside the folder the link is in: a writer that
    // puts files into a folder never follows a link out of it. Otherwise the link itself is
    // replaced and what it pointed at is left alone.
    kWithinFolder,
};

// The file that a rewrite of the path replaces under the rule: the path itself for a plain file,
// a name that does not exist yet or a link that leads nowhere.
std::string RewriteTarget(const std::string& path, LinkRule rule = LinkRule::kWriteThrough);

// Opens a new hidden temporary file of the pattern for name (a file name, cut to fit) in the
// folder, exclusively, for writing, with the mode a new file gets (0666 less the umask, which is
// never changed: other threads may be creating files), but never more open to others than the
// file of that name in the folder while the bytes are written; the descriptor, or -1 with errno
// set.
int CreateTempBeside(const std::string& folder, const std::string& name, std::string* path,
                     std::string_view suffix = {});

// The same for a writer that names the file by its path (an encoder): the new empty file beside
// the target, closed again; the caller owns the name from then on.
LONG MakeTempBeside(const std::string& target, std::string* path, std::string_view suffix = {});

// Whether a file name has the pattern of the temporary files made here.
bool IsTemporaryName(std::string_view name);

// Removes from the folder the temporary files of the pattern that belong to this process's user,
// are plain files and have not changed for a day (a writer at work keeps changing its file), and
// puts back the old bytes a killed rewrite in place kept (RestoreInterruptedRewrites). A
// folder is looked through at most once an hour by one process; the temporary files made here
// call this themselves.
void RemoveStaleTemporaries(const std::string& folder);

// Gives the open file (descriptor to) what the file at the path from has besides its bytes and
// times: its owner and group where the system permits (root keeps the owner, a user a group
// they belong to), its "user." extended attributes, its access control list (or none, when the
// file has none) and its permission bits. What a file system cannot keep is left out.
void CarryFileAttributes(const std::string& from, int to);

struct ReplaceOptions {
    // Where the new file's attributes come from: the file named here when it exists, else the
    // target when it exists; a new file keeps the mode it was made with.
    std::string attributesFrom;
    // Without it an existing target is kept and the answer is ERROR_FILE_EXISTS.
    bool replaceExisting = true;
    // The new file is put on disc before the rename. Only a caller that puts many new files on
    // disc at once afterwards (CopyBatch), and replaces nothing, goes without.
    bool syncData = true;
    // The folder is put on disc after the rename, so the new name survives a power loss too.
    bool syncFolder = false;
    // The old file keeps a second name until the rename (a hard link, or on a file system
    // without them the old file renamed), which is then removed.
    bool keepBackup = false;
};

// Puts a finished temporary file (in the target's folder) in place of the target, which the
// caller has resolved with RewriteTarget: the attributes, the sync and the rename as the options
// say, or its bytes written into the target where the target must be kept (above; the backup
// option is then that of the rewrite in place). On failure the temporary file is removed and
// the target has its old bytes.
LONG ReplaceWithTemporary(const std::string& temporary, const std::string& target, const ReplaceOptions& options = {});

// One rewrite: the temporary file beside the file a path names (after the link rule), and its
// commit in place of it. Destroyed before Commit succeeds, it removes the temporary file and
// leaves the file as it was.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path, LinkRule rule = LinkRule::kWriteThrough);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the temporary file (CreateTempBeside), ending with suffix (".jpg" for writers that
    // go by the name), and keeps it open for writing.
    LONG Create(std::string_view suffix = {});
    // The open temporary file; -1 before Create and after CloseDescriptor or Commit.
    int Descriptor() const { return fd_; }
    // For writers that open the temporary file by its name: the descriptor is let go of. The
    // error of the close (a write the file system failed late), if any.
    LONG CloseDescriptor();

    const std::string& TargetPath() const { return target_; }
    const std::string& TemporaryPath() const { return temporary_; }

    // Puts the temporary file in place of the target (ReplaceWithTemporary).
    LONG Commit(const ReplaceOptions& options = {});
    // Removes the temporary file; the target is untouched.
    void Abort();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

} // namespace files
