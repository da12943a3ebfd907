#include "platform/files/FileReplacement.h"

#include "platform/base/DiscSync.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/InPlaceRewrite.h"
#include "platform/files/Paths.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace files {

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kMark = ".qor";
constexpr std::size_t kRandomLength = 8;
constexpr std::size_t kMaxSuffix = 16;
constexpr std::string_view kBackupSuffix = ".bak";
constexpr const char* kAccessList = "system.posix_acl_access";
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;
constexpr auto kSweepInterval = std::chrono::hours(1);

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "", or '.' and up to kMaxSuffix letters, digits, '_' or '-'.
bool IsSuffix(std::string_view suffix)
{
    if (suffix.empty())
        return true;
    if (suffix.size() < 2 || suffix.size() > kMaxSuffix + 1 || suffix[0] != '.')
        return false;
    for (char c : suffix.substr(1))
        if (!IsLetterOrDigit(c) && c != '_' && c != '-')
            return false;
    return true;
}

std::string RandomLetters()
{
    unsigned char random[kRandomLength];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return {};
    std::string letters;
    for (unsigned char r : random)
        letters += kLetters[r % (sizeof kLetters - 1)];
    return letters;
}

// The name of the pattern for a file name, cut between characters to stay within the 255 bytes
// a name may have; "" when no random letters could be had.
std::string TemporaryName(std::string_view name, std::string_view suffix)
{
    std::string base(name.substr(0, 200));
    while (base.size() < name.size() && !base.empty() && (static_cast<unsigned char>(name[base.size()]) & 0xC0) == 0x80)
        base.pop_back();
    const std::string random = RandomLetters();
    if (random.empty())
        return {};
    return "." + base + std::string(kMark) + random + std::string(suffix);
}

// A folder is looked through once an hour at most, whatever the number of files rewritten in it.
bool TimeToSweep(const std::string& folder)
{
    static std::mutex lock;
    static std::unordered_map<std::string, std::chrono::steady_clock::time_point> swept;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(lock);
    auto found = swept.find(folder);
    if (found != swept.end() && now - found->second < kSweepInterval)
        return false;
    if (swept.size() > 4096)
        swept.clear();
    swept[folder] = now;
    return true;
}

bool IsWithinFolder(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string RealPath(const std::string& path)
{
    char* real = realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    free(real);
    return result;
}

// An extended attribute's value; false when the file has none of that name or it cannot be read.
bool ReadAttribute(const std::string& path, const char* name, std::vector<char>* value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value->resize(static_cast<std::size_t>(size));
        const ssize_t read = getxattr(path.c_str(), name, value->data(), value->size());
        if (read >= 0) {
            value->resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) // it grew meanwhile: again
            return false;
    }
    return false;
}

std::vector<std::string> AttributeNames(const std::string& path)
{
    std::vector<char> list;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return {};
        list.resize(static_cast<std::size_t>(size));
        const ssize_t read = listxattr(path.c_str(), list.data(), list.size());
        if (read >= 0) {
            list.resize(static_cast<std::size_t>(read));
            break;
        }
        if (errno != ERANGE)
            return {};
        list.clear();
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

LONG SyncFolder(const std::string& folder)
{
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    const bool synced = base::SyncFile(fd);
    int error = errno;
    close(fd);
    // Some file systems cannot sync a folder; the rename has happened all the same.
    return synced || error == EINVAL || error == ENOTSUP ? ERROR_SUCCESS : ErrorFromErrno(error);
}

// The file whose attributes the new one takes: the caller's when it exists, else the target when
// it is a plain file (a link the rule kept is not looked through); "" for none.
std::string AttributeSource(const std::string& target, const ReplaceOptions& options)
{
    struct stat st;
    if (!options.attributesFrom.empty() && stat(options.attributesFrom.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return options.attributesFrom;
    if (lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return target;
    return {};
}

// The finished temporary file takes its attributes and goes on disc; *made tells what it has.
LONG PrepareTemporary(const std::string& temporary, const std::string& target, const ReplaceOptions& options,
                      struct stat* made)
{
    const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    if (const std::string from = AttributeSource(target, options); !from.empty())
        CarryFileAttributes(from, fd);
    LONG rc = ERROR_SUCCESS;
    if (options.syncData && !base::SyncFile(fd))
        rc = ErrorFromErrno(errno);
    if (rc == ERROR_SUCCESS && fstat(fd, made) != 0)
        rc = ErrorFromErrno(errno);
    close(fd);
    return rc;
}

// Whether the rewrite must keep the target file itself rather than put a new file in its
// place: the target is rewritten with what it has (not replaced by another file's bytes and
// attributes, as a copy or a batch output of another picture is), and a new file would split
// it from its other names, or would belong to this user where the target belongs to another
// (a user cannot give a file away; root's new file has taken the owner already).
bool KeepsTheFile(const std::string& target, const struct stat& made, const ReplaceOptions& options)
{
    struct stat old, from;
    if (!options.replaceExisting || lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return false;
    if (!options.attributesFrom.empty() && stat(options.attributesFrom.c_str(), &from) == 0 &&
        S_ISREG(from.st_mode) && (from.st_dev != old.st_dev || from.st_ino != old.st_ino))
        return false;
    return old.st_nlink > 1 || made.st_uid != old.st_uid;
}

// A second name for the target: a hard link, or where the file system keeps none the target
// itself renamed (*renamed). Its name is one of the pattern, ending ".bak".
LONG MakeBackup(const std::string& target, std::string* backup, bool* renamed)
{
    *renamed = false;
    const std::string folder = ParentPath(target);
    const std::string name(FileName(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(name, kBackupSuffix);
        if (candidate.empty())
            return ERROR_GEN_FAILURE;
        *backup = Join(folder, candidate);
        LONG rc = CreateHardLink(target, *backup);
        if (rc == ERROR_NOT_SUPPORTED) {
            rc = RenameInPlace(target, *backup, false);
            *renamed = rc == ERROR_SUCCESS;
        }
        if (rc != ERROR_FILE_EXISTS) {
            if (rc != ERROR_SUCCESS)
                backup->clear();
            return rc;
        }
    }
    backup->clear();
    return ERROR_FILE_EXISTS;
}

LONG Swap(const std::string& temporary, const std::string& target, const ReplaceOptions& options)
{
    std::string backup;
    bool renamed = false;
    struct stat st;
    if (options.keepBackup && options.replaceExisting && lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        if (const LONG rc = MakeBackup(target, &backup, &renamed); rc != ERROR_SUCCESS)
            return rc;
    const LONG rc = RenameInPlace(temporary, target, options.replaceExisting);
    if (rc != ERROR_SUCCESS && renamed)
        RenameInPlace(backup, target, false);
    else if (!backup.empty())
        unlink(backup.c_str());
    return rc;
}

} // namespace

std::string RewriteTarget(const std::string& path, LinkRule rule)
{
    if (!IsSymlink(path))
        return path;
    const std::string real = RealPath(path);
    struct stat st;
    // A link that leads nowhere, or to something that is no plain file, is replaced itself.
    if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return path;
    if (rule == LinkRule::kWithinFolder) {
        const std::string folder = RealPath(ParentPath(path));
        if (folder.empty() || !IsWithinFolder(real, folder))
            return path;
    }
    return real;
}

int CreateTempBeside(const std::string& folder, const std::string& name, std::string* path, std::string_view suffix)
{
    if (name.empty() || !IsSuffix(suffix)) {
        errno = EINVAL;
        return -1;
    }
    RemoveStaleTemporaries(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(name, suffix);
        if (candidate.empty())
            return -1;
        *path = Join(folder, candidate);
        int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        // A private picture's new bytes are not for others' eyes either; the owner keeps
        // writing them by name.
        struct stat old, made;
        if (fd >= 0 && lstat(Join(folder, name).c_str(), &old) == 0 && S_ISREG(old.st_mode) && fstat(fd, &made) == 0)
            (void)!fchmod(fd, (made.st_mode & old.st_mode & 0777) | S_IRUSR | S_IWUSR);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

LONG MakeTempBeside(const std::string& target, std::string* path, std::string_view suffix)
{
    const int fd = CreateTempBeside(ParentPath(target), std::string(FileName(target)), path, suffix);
    if (fd < 0)
        return ErrorFromErrno(errno);
    close(fd);
    return ERROR_SUCCESS;
}

bool IsTemporaryName(std::string_view name)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // The mark may appear in the file's own name too: any place that fits the pattern counts.
    for (std::size_t at = name.find(kMark, 2); at != std::string_view::npos; at = name.find(kMark, at + 1)) {
        const std::size_t random = at + kMark.size();
        if (name.size() < random + kRandomLength)
            return false;
        bool letters = true;
        for (std::size_t i = random; i < random + kRandomLength && letters; ++i)
            letters = IsLetterOrDigit(name[i]);
        if (letters && IsSuffix(name.substr(random + kRandomLength)))
            return true;
    }
    return false;
}

void RemoveStaleTemporaries(const std::string& folder)
{
    const std::string where = folder.empty() ? "." : folder;
    if (!TimeToSweep(RealPath(where)))
        return;
    const int fd = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    const std::time_t cutoff = std::time(nullptr) - kStaleSeconds;
    const uid_t user = geteuid();
    bool interrupted = false;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The old bytes of a rewrite in place are put back, whatever their age, never removed.
        if (IsInPlaceBackupName(name)) {
            interrupted = true;
            continue;
        }
        struct stat st;
        if (!IsTemporaryName(name) || fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != user || st.st_mtime > cutoff)
            continue;
        // A backup that is the old file's last name (its swap was cut short after the rename)
        // is the only copy of that version left: it stays.
        const bool backup =
            name.size() >= kBackupSuffix.size() && name.substr(name.size() - kBackupSuffix.size()) == kBackupSuffix;
        if (backup && st.st_nlink < 2)
            continue;
        unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
    if (interrupted)
        RestoreInterruptedRewrites(where);
}

void CarryFileAttributes(const std::string& from, int to)
{
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        return;
    // Root gives the file back to its owner; a user can give it a group of their own. The
    // owner's change comes first: it takes the set-id bits away, which the mode then restores.
    if (fchown(to, st.st_uid, st.st_gid) != 0)
        (void)!fchown(to, static_cast<uid_t>(-1), st.st_gid);
    // A user's own attributes need the file writable, which the new file still is here.
    for (const std::string& name : AttributeNames(from)) {
        std::vector<char> value;
        if (name.rfind("user.", 0) == 0 && !IsInPlaceMark(name) && ReadAttribute(from, name.c_str(), &value))
            (void)!fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
    }
    // The list as the system stores it; a new file may have one from its folder's default list,
    // which the old file did not have.
    std::vector<char> list;
    if (ReadAttribute(from, kAccessList, &list))
        (void)!fsetxattr(to, kAccessList, list.data(), list.size(), 0);
    else if (errno == ENODATA)
        (void)!fremovexattr(to, kAccessList);
    // After the list: the mode's group bits are the list's mask, which this leaves as it was.
    (void)!fchmod(to, st.st_mode & 07777);
}

LONG ReplaceWithTemporary(const std::string& temporary, const std::string& target, const ReplaceOptions& options)
{
    struct stat made {};
    LONG rc = PrepareTemporary(temporary, target, options, &made);
    if (rc == ERROR_SUCCESS && KeepsTheFile(target, made, options)) {
        rc = RewriteInPlace(temporary, target);
        if (rc != kCannotRewriteInPlace) {
            unlink(temporary.c_str());
            return rc == ERROR_SUCCESS && options.syncFolder ? SyncFolder(ParentPath(target)) : rc;
        }
        // A file this user may not write is replaced as before: its other names keep the old
        // bytes, and the new file is this user's.
        rc = ERROR_SUCCESS;
    }
    if (rc == ERROR_SUCCESS)
        rc = Swap(temporary, target, options);
    if (rc != ERROR_SUCCESS) {
        unlink(temporary.c_str());
        return rc;
    }
    return options.syncFolder ? SyncFolder(ParentPath(target)) : ERROR_SUCCESS;
}

FileReplacement::FileReplacement(const std::string& path, LinkRule rule) : target_(RewriteTarget(path, rule)) {}

FileReplacement::~FileReplacement()
{
    Abort();
}

LONG FileReplacement::Create(std::string_view suffix)
{
    if (fd_ >= 0 || !temporary_.empty() || target_.empty())
        return ERROR_INVALID_PARAMETER;
    const std::string name(FileName(target_));
    if (name.empty())
        return ERROR_INVALID_NAME;
    std::string temporary;
    const int fd = CreateTempBeside(ParentPath(target_), name, &temporary, suffix);
    if (fd < 0)
        return ErrorFromErrno(errno);
    fd_ = fd;
    temporary_ = std::move(temporary);
    return ERROR_SUCCESS;
}

LONG FileReplacement::CloseDescriptor()
{
    if (fd_ < 0)
        return ERROR_SUCCESS;
    const LONG rc = close(fd_) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
    fd_ = -1;
    return rc;
}

LONG FileReplacement::Commit(const ReplaceOptions& options)
{
    if (temporary_.empty())
        return ERROR_INVALID_HANDLE;
    LONG rc = CloseDescriptor();
    if (rc == ERROR_SUCCESS)
        rc = ReplaceWithTemporary(temporary_, target_, options);
    else
        unlink(temporary_.c_str());
    temporary_.clear();
    return rc;
}

void FileReplacement::Abort()
{
    CloseDescriptor();
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace files
