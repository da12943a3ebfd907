#include "platform/files/ReadWriteFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LONG ReadWriteFile::Open(const std::string& path, bool create)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_FILE_NOT_FOUND;
        if (errno == EISDIR)
            return ERROR_DIRECTORY;
        return errno == EACCES || errno == EPERM || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return ERROR_DIRECTORY;
    }
    fd_ = fd;
    return ERROR_SUCCESS;
}

void ReadWriteFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ReadWriteFile::GetSize(std::uint64_t* size) const
{
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || status.st_size < 0)
        return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

LONG ReadWriteFile::GrowTo(std::uint64_t size)
{
    std::uint64_t now = 0;
    if (!GetSize(&now) || size > static_cast<std::uint64_t>(INT64_MAX))
        return ERROR_WRITE_FAULT;
    if (now >= size)
        return ERROR_SUCCESS;
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0)
        return ERROR_SUCCESS;
    return errno == EFBIG || errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

LONG ReadWriteFile::WriteAt(std::uint64_t offset, const void* data, std::size_t length)
{
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX) - length)
        return ERROR_WRITE_FAULT;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, length - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC || errno == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        if (n == 0)
            return ERROR_WRITE_FAULT;
        done += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}
