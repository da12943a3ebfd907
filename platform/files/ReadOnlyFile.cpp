#include "platform/files/ReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LONG ReadOnlyFile::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ERROR_FILE_NOT_FOUND;
        return errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return ERROR_DIRECTORY;
    }
    fd_ = fd;
    return ERROR_SUCCESS;
}

void ReadOnlyFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ReadOnlyFile::GetSize(std::uint64_t* size) const
{
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || status.st_size < 0)
        return false;
    *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
{
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX))
        return -1;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            ::pread(fd_, static_cast<char*>(buffer) + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}
