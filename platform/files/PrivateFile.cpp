#include "platform/files/PrivateFile.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace files {

std::FILE* CreatePrivateFile(const std::string& path, LONG* error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!stream) {
        if (error)
            *error = ErrorFromErrno(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    if (error)
        *error = ERROR_SUCCESS;
    return stream;
}

}  // namespace files
