// Checks and changes of one file's access: writing alone, its permission bits and second names.

#include "platform/files/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

LONG CheckWritableAlone(const std::string& path)
{
    FileFacts facts;
    if (LONG rc = GetFileFacts(path, &facts); rc != ERROR_SUCCESS)
        return rc;
    if (facts.isFolder || facts.readOnly)
        return ERROR_ACCESS_DENIED;
    // Asked before this process opens the file itself: its own descriptor would hold the lease.
    if (IsOpenForWritingElsewhere(path))
        return ERROR_SHARING_VIOLATION;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(errno);
    close(fd);
    return ERROR_SUCCESS;
}

LONG SetFileMode(const std::string& path, std::uint32_t mode)
{
    return chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

LONG CreateHardLink(const std::string& existing, const std::string& newName)
{
    if (link(existing.c_str(), newName.c_str()) == 0)
        return ERROR_SUCCESS;
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
        return ERROR_NOT_SUPPORTED;
    return ErrorFromErrno(errno);
}

}  // namespace files
