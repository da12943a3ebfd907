#include "platform/files/AtomicFile.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// A link is followed to the file it names, so that replacing keeps the link.
std::string ResolveTarget(const std::string& path)
{
    if (!IsSymlink(path))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;  // a dangling link: replace the link itself
    std::string result(real);
    free(real);
    return result;
}

LONG SyncFolder(const std::string& folder)
{
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    int rc = fsync(fd);
    int error = errno;
    close(fd);
    // Some file systems cannot sync a folder; the rename has happened all the same.
    return rc == 0 || error == EINVAL || error == ENOTSUP ? ERROR_SUCCESS : ErrorFromErrno(error);
}

}  // namespace

// Unlike mkstemp's 0600, the mode is that of any new file, without touching the umask.
int CreateTempBeside(const std::string& folder, const std::string& name, std::string* path)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Keep the temporary name within the 255 bytes a name may have, cut between characters.
    std::string base = name.substr(0, 200);
    while (base.size() < name.size() && !base.empty() && (static_cast<unsigned char>(name[base.size()]) & 0xC0) == 0x80)
        base.pop_back();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        std::string suffix;
        for (unsigned char r : random)
            suffix += kLetters[r % (sizeof kLetters - 1)];
        *path = Join(folder, "." + base + "." + suffix);
        int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

LONG RenameInPlace(const std::string& from, const std::string& to, bool replaceExisting)
{
    if (replaceExisting)
        return rename(from.c_str(), to.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return ERROR_SUCCESS;
    if (errno != EINVAL && errno != ENOSYS)
        return ErrorFromErrno(errno);
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (link(from.c_str(), to.c_str()) != 0)
        return ErrorFromErrno(errno);
    unlink(from.c_str());
    return ERROR_SUCCESS;
}

AtomicFileWriter::AtomicFileWriter(std::string path) : target_(ResolveTarget(path)) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Abort();
}

LONG AtomicFileWriter::Open()
{
    if (fd_ >= 0 || target_.empty())
        return ERROR_INVALID_PARAMETER;
    std::string folder = ParentPath(target_);
    std::string name(FileName(target_));
    if (name.empty())
        return ERROR_INVALID_NAME;
    std::string temp;
    int fd = CreateTempBeside(folder, name, &temp);
    if (fd < 0)
        return error_ = ErrorFromErrno(errno);
    // A new file gets 0666 less the umask from open(); a replaced one keeps its mode.
    struct stat st;
    if (stat(target_.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    fd_ = fd;
    temp_ = temp;
    error_ = ERROR_SUCCESS;
    return ERROR_SUCCESS;
}

LONG AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (error_ != ERROR_SUCCESS)
        return error_;
    if (fd_ < 0)
        return error_ = ERROR_INVALID_HANDLE;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return error_ = ErrorFromErrno(errno);
        }
        if (n == 0)
            return error_ = ERROR_WRITE_FAULT;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

LONG AtomicFileWriter::Commit(bool replaceExisting, bool syncNow)
{
    if (fd_ < 0)
        return error_ != ERROR_SUCCESS ? error_ : ERROR_INVALID_HANDLE;
    LONG rc = error_;
    if (rc == ERROR_SUCCESS && syncNow && fsync(fd_) != 0)
        rc = ErrorFromErrno(errno);
    if (close(fd_) != 0 && rc == ERROR_SUCCESS)
        rc = ErrorFromErrno(errno);
    fd_ = -1;
    if (rc == ERROR_SUCCESS)
        rc = RenameInPlace(temp_, target_, replaceExisting);
    if (rc != ERROR_SUCCESS) {
        unlink(temp_.c_str());
        temp_.clear();
        return error_ = rc;
    }
    temp_.clear();
    return syncNow ? SyncFolder(ParentPath(target_)) : ERROR_SUCCESS;
}

void AtomicFileWriter::Abort()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

LONG AtomicWriteFile(const std::string& path, const void* data, std::size_t size)
{
    AtomicFileWriter writer(path);
    LONG rc = writer.Open();
    if (rc == ERROR_SUCCESS)
        rc = writer.Write(data, size);
    if (rc == ERROR_SUCCESS)
        rc = writer.Commit();
    return rc;
}

LONG ReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxSize)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    std::string result;
    char block[65536];
    LONG rc = ERROR_SUCCESS;
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            rc = ErrorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        if (result.size() + static_cast<std::size_t>(n) > maxSize) {
            rc = ERROR_INSUFFICIENT_BUFFER;
            break;
        }
        result.append(block, static_cast<std::size_t>(n));
    }
    close(fd);
    if (rc == ERROR_SUCCESS)
        *bytes = std::move(result);
    return rc;
}

}  // namespace files
