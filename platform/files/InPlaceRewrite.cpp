#include "platform/files/InPlaceRewrite.h"

#include "platform/base/DiscSync.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

constexpr std::size_t kCopyPiece = 256 * 1024;
constexpr std::string_view kOldBytesTail = ".qorOldBytes.keep";
// The extended attribute that marks a file as being rewritten in place.
constexpr const char* kRewritingMark = "user.lumvex.rewriting";

std::function<void(InPlaceStep)>& InPlaceStepHook()
{
    static std::function<void(InPlaceStep)> hook;
    return hook;
}

void Reached(InPlaceStep step)
{
    if (const auto& hook = InPlaceStepHook())
        hook(step);
}

// A descriptor closed with the object.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
    ~OwnedDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// What tells one file from every other of its file system over time: its inode number, and its
// birth time, which a later file given the same number after this one's removal does not share.
// "" when the system cannot say.
std::string Identity(int fd)
{
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_INO))
        return {};
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIx64 "-%" PRIx64 "-%" PRIx32, static_cast<std::uint64_t>(st.stx_ino),
                  born ? static_cast<std::uint64_t>(st.stx_btime.tv_sec) : 0, born ? st.stx_btime.tv_nsec : 0);
    return text;
}

std::string OldBytesName(const std::string& identity)
{
    return "." + identity + std::string(kOldBytesTail);
}

// The identity a backup's name gives, and its inode number; false for another name.
bool BackupIdentity(std::string_view name, std::string* identity, ino_t* inode)
{
    if (!IsInPlaceBackupName(name))
        return false;
    *identity = std::string(name.substr(1, name.size() - 1 - kOldBytesTail.size()));
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(identity->c_str(), &end, 16);
    if (errno != 0 || end == identity->c_str() || *end != '-')
        return false;
    *inode = static_cast<ino_t>(number);
    return true;
}

// Puts all of from into to from its start, cuts to where from ends and syncs; the step, if
// any, is reached after the first piece. False with errno set on failure.
bool CopyWhole(int from, int to, std::optional<InPlaceStep> halfWay)
{
    std::vector<char> piece(kCopyPiece);
    off_t at = 0;
    for (bool first = true;; first = false) {
        const ssize_t got = pread(from, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, piece.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                if (put == 0)
                    errno = EIO;
                return false;
            }
            done += put;
        }
        at += got;
        if (first && halfWay)
            Reached(*halfWay);
    }
    return ftruncate(to, at) == 0 && base::SyncFile(to);
}

void SyncFolderOf(const std::string& path)
{
    const std::string folder = ParentPath(path);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        base::SyncFile(fd);
        close(fd);
    }
}

// The file to rewrite, open for reading and writing by its own name, when the process may: a
// lease another program holds answers at once instead of holding the caller up.
int OpenRewritable(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// The file in the folder whose identity the backup names, open for writing; -1 when there is
// none or the process may not write it.
int FindBackedUpFile(const std::string& folder, const std::string& identity, ino_t inode)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(dir)) {
        // The number the folder lists may differ from the file's own on some file systems
        // (overlays): the file is asked.
        struct stat st;
        if (IsTemporaryName(entry->d_name) || fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_ino != inode || !S_ISREG(st.st_mode))
            continue;
        const int fd = OpenRewritable(Join(folder, entry->d_name));
        if (fd >= 0 && Identity(fd) == identity) {
            found = fd;
            break;
        }
        if (fd >= 0)
            close(fd);
    }
    closedir(dir);
    return found;
}

// The backup a file's mark names: "<identity of the backup> <its absolute path>"; false when
// the file has no mark.
bool ReadMark(int file, std::string* identity, std::string* path)
{
    char value[PATH_MAX + 128];
    const ssize_t size = fgetxattr(file, kRewritingMark, value, sizeof value - 1);
    if (size <= 0)
        return false;
    const std::string text(value, static_cast<std::size_t>(size));
    const std::size_t space = text.find(' ');
    if (space == std::string::npos)
        return false;
    *identity = text.substr(0, space);
    *path = text.substr(space + 1);
    return true;
}

// Whether the file is marked as being rewritten from this backup (open).
bool MarkedWith(int file, int backup)
{
    std::string identity, path;
    return ReadMark(file, &identity, &path) && identity == Identity(backup);
}

// The old bytes of the locked backup back in the file, the mark taken off and the backup's name
// removed, in that order: a kill on the way leaves what the next restore finishes.
bool PutBack(int backup, int file, const std::string& backupPath)
{
    if (!CopyWhole(backup, file, InPlaceStep::kRestoreHalfWay))
        return false;
    fremovexattr(file, kRewritingMark);
    unlink(backupPath.c_str());
    return true;
}

// The backup at the path, open and locked, when no writer holds it and the name still leads to
// it; -1 with *busy set while a writer holds it.
int OpenFreeBackup(const std::string& path, bool* busy)
{
    *busy = false;
    OwnedDescriptor backup(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!backup.ok())
        return -1;
    if (flock(backup.get(), LOCK_EX | LOCK_NB) != 0) {
        *busy = true;
        return -1;
    }
    // The name may have gone, or come to another backup, between the open and the lock.
    struct stat held, named;
    if (fstat(backup.get(), &held) != 0 || lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino || !S_ISREG(held.st_mode))
        return -1;
    return dup(backup.get());
}

// The backup in the folder of a writer that is gone: its old bytes go back into their file when
// the file is still marked as being rewritten from it; otherwise the rewrite never touched the
// file or a later one has finished it, and the backup is only removed.
void RestoreOne(const std::string& folder, const std::string& name)
{
    std::string identity;
    ino_t inode = 0;
    if (!BackupIdentity(name, &identity, &inode))
        return;
    const std::string path = Join(folder, name);
    bool busy = false;
    OwnedDescriptor backup(OpenFreeBackup(path, &busy));
    if (!backup.ok())
        return;
    OwnedDescriptor file(FindBackedUpFile(folder, identity, inode));
    if (!file.ok())
        return; // the only whole copy of that picture left
    if (MarkedWith(file.get(), backup.get()))
        PutBack(backup.get(), file.get(), path);
    else
        unlink(path.c_str());
}

// Before a new rewrite of the file: a rewrite of it that was cut short, through any of its
// names, is undone first, else its backup would later be put back over the new bytes.
// ERROR_SUCCESS, or ERROR_SHARING_VIOLATION while its writer is still at work.
LONG UndoCutShortRewrite(int file, const std::string& ownBackupPath)
{
    std::string identity, path;
    if (ReadMark(file, &identity, &path)) {
        // A mark names a backup of this very file (its name tells); one that came over with a
        // copy of the file's attributes, or whose backup is gone, marks nothing.
        std::string named;
        ino_t inode = 0;
        const bool ours = BackupIdentity(FileName(path), &named, &inode) && named == Identity(file);
        bool busy = false;
        OwnedDescriptor backup(ours ? OpenFreeBackup(path, &busy) : -1);
        if (busy)
            return ERROR_SHARING_VIOLATION;
        if (backup.ok() && Identity(backup.get()) == identity) {
            if (!PutBack(backup.get(), file, path))
                return ErrorFromErrno(errno);
        } else {
            fremovexattr(file, kRewritingMark);
        }
    }
    if (access(ownBackupPath.c_str(), F_OK) == 0) {
        RestoreOne(ParentPath(ownBackupPath), std::string(FileName(ownBackupPath)));
        if (access(ownBackupPath.c_str(), F_OK) == 0)
            return ERROR_SHARING_VIOLATION;
    }
    return ERROR_SUCCESS;
}

// A whole copy of the file's bytes under the backup's name, locked; false with errno set.
bool KeepOldBytes(int file, const std::string& target, const std::string& backupPath, int* locked)
{
    std::string staged;
    const int written = CreateTempBeside(ParentPath(target), std::string(FileName(target)), &staged);
    if (written < 0)
        return false;
    // The lock and the reads of a put-back go through a descriptor of their own.
    const int fd = open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Only a copy that is whole and on disc takes the name a restore looks for.
    bool kept = fd >= 0 && flock(fd, LOCK_EX) == 0 && CopyWhole(file, written, std::nullopt);
    if (close(written) != 0)
        kept = false;
    if (kept && renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, backupPath.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            errno = EBUSY;
        kept = false;
    }
    if (!kept) {
        const int error = errno;
        unlink(staged.c_str());
        if (fd >= 0)
            close(fd);
        errno = error;
        return false;
    }
    SyncFolderOf(backupPath);
    *locked = fd;
    return true;
}

// The file marked as being rewritten from the backup, so that a rewrite or restore through any
// of its names finds the backup; false (errno set) where the file system keeps no such mark.
bool Mark(int file, int backup, const std::string& backupPath)
{
    char* real = realpath(ParentPath(backupPath).c_str(), nullptr);
    if (!real)
        return false;
    const std::string value = Identity(backup) + " " + Join(real, FileName(backupPath));
    free(real);
    return fsetxattr(file, kRewritingMark, value.data(), value.size(), 0) == 0 && base::SyncFile(file);
}

} // namespace

bool IsInPlaceMark(std::string_view attribute)
{
    return attribute == kRewritingMark;
}

LONG RewriteInPlace(const std::string& temporary, const std::string& target)
{
    OwnedDescriptor file(OpenRewritable(target));
    if (!file.ok())
        return kCannotRewriteInPlace;
    const std::string identity = Identity(file.get());
    if (identity.empty())
        return kCannotRewriteInPlace;
    const std::string backupPath = Join(ParentPath(target), OldBytesName(identity));
    if (const LONG rc = UndoCutShortRewrite(file.get(), backupPath); rc != ERROR_SUCCESS)
        return rc;
    OwnedDescriptor source(open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.ok())
        return ErrorFromErrno(errno);
    int lockedBackup = -1;
    if (!KeepOldBytes(file.get(), target, backupPath, &lockedBackup))
        return errno == EBUSY ? ERROR_SHARING_VIOLATION : ErrorFromErrno(errno);
    OwnedDescriptor backup(lockedBackup);
    if (!Mark(file.get(), backup.get(), backupPath)) {
        // Without the mark a rewrite through another name could not find the backup.
        const bool unsupported = errno == ENOTSUP || errno == EOPNOTSUPP;
        const LONG rc = ErrorFromErrno(errno);
        fremovexattr(file.get(), kRewritingMark);
        unlink(backupPath.c_str());
        return unsupported ? kCannotRewriteInPlace : rc;
    }
    Reached(InPlaceStep::kOldBytesKept);
    if (!CopyWhole(source.get(), file.get(), InPlaceStep::kNewBytesHalfWay)) {
        const LONG rc = ErrorFromErrno(errno);
        // The old bytes go back now; if even that fails, the backup stays for a later restore.
        PutBack(backup.get(), file.get(), backupPath);
        return rc;
    }
    Reached(InPlaceStep::kNewBytesOnDisc);
    fremovexattr(file.get(), kRewritingMark);
    unlink(backupPath.c_str());
    Reached(InPlaceStep::kOldBytesGone);
    return ERROR_SUCCESS;
}

bool IsInPlaceBackupName(std::string_view name)
{
    return name.size() > kOldBytesTail.size() + 1 && name[0] == '.' &&
           name.substr(name.size() - kOldBytesTail.size()) == kOldBytesTail;
}

void RestoreInterruptedRewrites(const std::string& folder)
{
    std::vector<std::string> names;
    if (ListFolder(folder, &names) != ERROR_SUCCESS)
        return;
    for (const std::string& name : names)
        if (IsInPlaceBackupName(name))
            RestoreOne(folder, name);
}

void SetInPlaceStepHookForTesting(std::function<void(InPlaceStep)> hook)
{
    InPlaceStepHook() = std::move(hook);
}

} // namespace files
