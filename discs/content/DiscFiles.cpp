#include "discs/content/DiscFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace discfiles {

namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool WriteFile(const std::string& path, std::string_view bytes, Create how)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (how == Create::New ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, kFileMode);
    if (fd < 0)
        return false;
    struct stat facts {};
    const bool regular = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode);
    // The umask may have taken bits away; the disc wants the same mode for every reader.
    const bool written = regular && ::fchmod(fd, kFileMode) == 0 && WriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    if (how == Create::New && regular)
        ::unlink(path.c_str());
    return false;
}

bool ReserveFile(const std::string& path)
{
    return WriteFile(path, {}, Create::New);
}

bool MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), kFolderMode) == 0)
        return ::chmod(path.c_str(), kFolderMode) == 0;
    struct stat facts {};
    return errno == EEXIST && ::lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

void OpenUpTree(const std::string& path, int depth)
{
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0)
        return;
    if (S_ISREG(facts.st_mode)) {
        ::chmod(path.c_str(), kFileMode);
        return;
    }
    if (!S_ISDIR(facts.st_mode) || depth <= 0)
        return;
    ::chmod(path.c_str(), kFolderMode);
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return;
    while (const dirent* child = ::readdir(folder)) {
        const std::string name = child->d_name;
        if (name != "." && name != "..")
            OpenUpTree(path + "/" + name, depth - 1);
    }
    ::closedir(folder);
}

} // namespace discfiles
