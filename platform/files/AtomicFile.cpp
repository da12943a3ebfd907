#include "platform/files/AtomicFile.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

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

AtomicFileWriter::AtomicFileWriter(const std::string& path, LinkRule rule) : file_(path, rule) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Abort();
}

LONG AtomicFileWriter::Open()
{
    if (Descriptor() >= 0)
        return ERROR_INVALID_PARAMETER;
    error_ = file_.Create();
    return error_;
}

LONG AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (error_ != ERROR_SUCCESS)
        return error_;
    if (Descriptor() < 0)
        return error_ = ERROR_INVALID_HANDLE;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(Descriptor(), p, size);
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
    if (Descriptor() < 0)
        return error_ != ERROR_SUCCESS ? error_ : ERROR_INVALID_HANDLE;
    if (error_ != ERROR_SUCCESS) {
        file_.Abort();
        return error_;
    }
    ReplaceOptions options;
    options.attributesFrom = attributesFrom_;
    options.replaceExisting = replaceExisting;
    options.syncData = syncNow;
    options.syncFolder = syncNow;
    return error_ = file_.Commit(options);
}

void AtomicFileWriter::Abort()
{
    file_.Abort();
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
