#include "creators/album/player/ReelSounds.h"

#include "creators/album/PackageFile.h"
#include "platform/files/Paths.h"

#include <cerrno>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ReelSounds::~ReelSounds()
{
    if (!folder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
}

std::string ReelSounds::PlainName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string plain;
    for (const char c : name.substr(slash == std::string::npos ? 0 : slash + 1))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            plain += c;
    if (plain.empty() || plain == "." || plain == "..")
        return "sound.wma";
    return plain;
}

bool ReelSounds::MakeFolder()
{
    return !folder_.empty() || files::MakeTempFolder(files::TempFolder(), "reelplayer-", &folder_) == 0;
}

std::string ReelSounds::Write(PackageFile& package, int item, const std::string& name)
{
    if (!MakeFolder())
        return {};
    const std::uint8_t* data = nullptr;
    const std::unique_ptr<PackageMapping> mapping = package.MapItem(item, &data);
    if (!mapping)
        return {};
    const std::size_t size = static_cast<std::size_t>(package.ReadItem(item, nullptr, 0));
    const std::string plain = PlainName(name);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path =
            folder_ + "/" + (attempt ? std::to_string(attempt) + "-" : std::string()) + plain;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = WriteAll(fd, data, size);
        if (close(fd) != 0 || !written) {
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}
