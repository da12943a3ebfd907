#include "platform/files/Paths.h"

#include "platform/base/Time.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace files {

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EISDIR:
        return ERROR_DIRECTORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string Join(std::string_view folder, std::string_view name)
{
    std::string result(folder);
    if (name.empty())
        return result;
    while (!name.empty() && name.front() == '/' && !result.empty())
        name.remove_prefix(1);
    if (!result.empty() && result.back() != '/')
        result += '/';
    result += name;
    return result;
}

std::string_view FileName(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ParentPath(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    path = path.substr(0, slash);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path.empty() ? std::string("/") : std::string(path);
}

std::string AbsolutePath(std::string_view path)
{
    std::string full;
    if (path.empty() || path.front() != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE)
                return {};
            cwd.resize(cwd.size() * 2);
        }
        full = cwd.data();
        full += '/';
    }
    full += path;

    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (std::string_view part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? std::string("/") : result;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymlink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsOwnPlainFile(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

namespace {

FILETIME FileTimeOfStatx(const struct statx_timestamp& t)
{
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return FileTimeFromTimespec(ts);
}

// What a listing knows once for all the children of a folder: the folder's mount, whether
// that mount is read-only, and who asks.
struct FolderWriteCheck {
    std::uint64_t mountId = 0;
    bool known = false;
    bool readOnlyMount = false;
    uid_t user = 0;
};

// Whether the user may write the file. A file of the asking user on the folder's own mount
// is decided by its mode (the owner's bit, any bit for root, who overrides the rest), by the
// mount and by the immutable mark, as the system decides it; any other file is asked of the
// system (access lists, groups, other mounts).
bool IsWritable(const struct statx& st, const FolderWriteCheck* check, int accessDirFd, const char* accessName)
{
    if ((st.stx_mode & 0222) == 0)
        return false;
    // A link's own mode grants everything; what may be written through it is its target's.
    if (S_ISLNK(st.stx_mode))
        return true;
    if (check && check->known && (st.stx_mask & STATX_MNT_ID) && st.stx_mnt_id == check->mountId &&
        st.stx_uid == check->user && (st.stx_attributes_mask & STATX_ATTR_IMMUTABLE)) {
        if (check->readOnlyMount || (st.stx_attributes & STATX_ATTR_IMMUTABLE))
            return false;
        return check->user == 0 || (st.stx_mode & S_IWUSR) != 0;
    }
    return faccessat(accessDirFd, accessName, W_OK, AT_EACCESS) == 0;
}

// The facts of a file read with statx from dirFd and name as statx takes them (an open file
// with an empty name, a path, or a name in an open folder). Writability is asked of
// accessDirFd and accessName, which name the file itself, unless the folder's check decides
// it; fileName decides whether it is hidden.
LONG StatxFacts(int dirFd, const char* name, int flags, int accessDirFd, const char* accessName,
                std::string_view fileName, FileFacts* facts, const FolderWriteCheck* check = nullptr)
{
    struct statx st {};
    if (statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &st) != 0)
        return ErrorFromErrno(errno);
    facts->size = st.stx_size;
    facts->lastWrite = FileTimeOfStatx(st.stx_mtime);
    facts->lastAccess = FileTimeOfStatx(st.stx_atime);
    facts->created = (st.stx_mask & STATX_BTIME) ? FileTimeOfStatx(st.stx_btime) : FILETIME{};
    facts->isFolder = S_ISDIR(st.stx_mode);
    facts->device = makedev(st.stx_dev_major, st.stx_dev_minor);
    facts->inode = st.stx_ino;
    facts->readOnly = !IsWritable(st, check, accessDirFd, accessName);
    facts->mode = st.stx_mode & 07777;
    facts->hidden = !fileName.empty() && fileName.front() == '.' && fileName != "." && fileName != "..";
    return ERROR_SUCCESS;
}

FolderWriteCheck WriteCheckOf(int folderFd)
{
    FolderWriteCheck check;
    struct statx st {};
    struct statvfs fs {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) == 0 && (st.stx_mask & STATX_MNT_ID) &&
        fstatvfs(folderFd, &fs) == 0) {
        check.mountId = st.stx_mnt_id;
        check.readOnlyMount = (fs.f_flag & ST_RDONLY) != 0;
        check.user = geteuid();
        check.known = true;
    }
    return check;
}

LONG PathFacts(const std::string& path, int flags, FileFacts* facts)
{
    return StatxFacts(AT_FDCWD, path.c_str(), flags, AT_FDCWD, path.c_str(), FileName(path), facts);
}

}  // namespace

LONG GetFileFacts(const std::string& path, FileFacts* facts, bool openForReading)
{
    if (!openForReading)
        return PathFacts(path, 0, facts);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrorFromErrno(errno);
    LONG rc = StatxFacts(fd, "", AT_EMPTY_PATH, AT_FDCWD, path.c_str(), FileName(path), facts);
    close(fd);
    return rc;
}

LONG GetLinkFacts(const std::string& path, FileFacts* facts)
{
    return PathFacts(path, AT_SYMLINK_NOFOLLOW, facts);
}

LONG ReadChildFacts(const std::string& folder, std::vector<std::string>&& names, std::vector<FolderChild>* children)
{
    children->clear();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    children->reserve(names.size());
    const FolderWriteCheck check = WriteCheckOf(fd);
    for (std::string& name : names) {
        FolderChild child;
        // A link whose target is gone still lists, with its own facts; a name deleted since
        // the folder was read lists no more.
        const char* n = name.c_str();
        if (StatxFacts(fd, n, 0, fd, n, name, &child.facts, &check) != ERROR_SUCCESS &&
            StatxFacts(fd, n, AT_SYMLINK_NOFOLLOW, fd, n, name, &child.facts, &check) != ERROR_SUCCESS)
            continue;
        child.name = std::move(name);
        children->push_back(std::move(child));
    }
    close(fd);
    return ERROR_SUCCESS;
}

LONG ListFolderFacts(const std::string& folder, std::vector<FolderChild>* children)
{
    std::vector<std::string> names;
    const LONG rc = ListFolder(folder, &names);
    if (rc != ERROR_SUCCESS) {
        children->clear();
        return rc;
    }
    return ReadChildFacts(folder, std::move(names), children);
}

// How long a file whose lease cannot be had is watched for a write.
constexpr int kPathsGrowthWatchMs = 300;

static std::function<void()>& PathsGrowthWatchStartedHook()
{
    static std::function<void()> hook;
    return hook;
}

// Whether the file is written to within the interval and not closed by its writer: a write
// tells at once that it still grows, its writer's close or a quiet interval that it does not.
static bool PathsFileGrowsWithin(const std::string& path, int milliseconds)
{
    const int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (in < 0)
        return false;
    bool written = false, closed = false;
    if (inotify_add_watch(in, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) >= 0) {
        if (PathsGrowthWatchStartedHook())
            PathsGrowthWatchStartedHook()();
        pollfd ready{in, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) > 0) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = read(in, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                written = written || (event->mask & IN_MODIFY) != 0;
                closed = closed || (event->mask & IN_CLOSE_WRITE) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    close(in);
    return written && !closed;
}

void SetGrowthWatchStartedHookForTesting(std::function<void()> hook)
{
    PathsGrowthWatchStartedHook() = std::move(hook);
}

bool IsOpenForWritingElsewhere(const std::string& path)
{
    // Non-blocking: a FIFO in a watched folder must not hang the caller, and an open that a
    // writer's own lease would delay answers EWOULDBLOCK at once.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EWOULDBLOCK;
    struct stat st;
    bool held = false;
    bool leaseRefused = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
            fcntl(fd, F_SETLEASE, F_UNLCK);
        else if (errno == EAGAIN)
            held = true;
        else
            leaseRefused = errno == EACCES || errno == EPERM; // another user's file
    }
    close(fd);
    return held || (leaseRefused && PathsFileGrowsWithin(path, kPathsGrowthWatchMs));
}

LONG DeleteFile(const std::string& path)
{
    if (IsFolder(path))
        return ERROR_ACCESS_DENIED;
    return unlink(path.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG CreateFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    const int error = errno;
    struct stat a, b;
    const bool same = lstat(from.c_str(), &a) == 0 && lstat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                      a.st_ino == b.st_ino;
    // Both names reach one file only on a file system that folds case: the rename changes the
    // letters of that very file and replaces nothing.
    if (error == EEXIST && same && from != to)
        return rename(from.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
    return ErrorFromErrno(error);
}

LONG SetReadOnly(const std::string& path, bool readOnly)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    const mode_t write = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = readOnly ? (st.st_mode & ~write) : (st.st_mode | S_IWUSR);
    return chmod(path.c_str(), mode & 07777) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG ListFolder(const std::string& folder, std::vector<std::string>* names)
{
    names->clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return ErrorFromErrno(errno);
    while (dirent* e = readdir(dir)) {
        std::string name(e->d_name);
        if (name != "." && name != "..")
            names->push_back(std::move(name));
    }
    closedir(dir);
    return ERROR_SUCCESS;
}

std::string TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    struct stat st;
    if (tmp && *tmp == '/' && stat(tmp, &st) == 0 && S_ISDIR(st.st_mode))
        return tmp;
    return "/tmp";
}

LONG CreateNewFile(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrorFromErrno(errno);
    close(fd);
    return ERROR_SUCCESS;
}

namespace {

std::string TempPattern(const std::string& folder, std::string_view prefix)
{
    return Join(folder, std::string(prefix) + "XXXXXX");
}

}  // namespace

LONG MakeTempFile(const std::string& folder, std::string_view prefix, std::string* path, std::string_view suffix)
{
    std::string pattern = TempPattern(folder, prefix) + std::string(suffix);
    int fd = mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    close(fd);
    *path = pattern;
    return ERROR_SUCCESS;
}

LONG MakeTempFolder(const std::string& folder, std::string_view prefix, std::string* path)
{
    std::string pattern = TempPattern(folder, prefix);
    if (!mkdtemp(pattern.data()))
        return ErrorFromErrno(errno);
    *path = pattern;
    return ERROR_SUCCESS;
}

LONG CreateFolders(const std::string& path)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = path.find('/', end + 1);
        std::string prefix = path.substr(0, end);
        if (prefix.empty() || prefix.back() == '/')
            continue;
        struct stat st;
        if (stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ERROR_DIRECTORY;
            continue;
        }
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

LONG RemoveFolderTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? ERROR_SUCCESS : ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return ec ? ErrorFromErrno(ec.value()) : ERROR_SUCCESS;
}

LONG CreatePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0)
        return ERROR_SUCCESS;
    if (errno != EEXIST)
        return ErrorFromErrno(errno);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
    struct stat st;
    LONG result = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0)
        result = ErrorFromErrno(errno);
    else if (st.st_uid != geteuid())
        result = ERROR_ACCESS_DENIED;
    else if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0700) != 0)
        result = ErrorFromErrno(errno);
    close(fd);
    return result;
}

}  // namespace files
