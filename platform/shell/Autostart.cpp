#include "platform/shell/Autostart.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) : std::string("/");
}

std::string WithoutFinalSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolder(const std::string& path)
{
    struct stat facts;
    return !path.empty() && stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_CANTWRITE;
    }
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// XDG_<key>_DIR of user-dirs.dirs: "$HOME/..." or an absolute path in double quotes.
std::string UserDir(const char* key, const char* fallback)
{
    std::ifstream in(UserConfigFolder() + "/user-dirs.dirs");
    std::string wanted = std::string("XDG_") + key + "_DIR";
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = Trim(line);
        std::size_t equals = text.find('=');
        if (text.empty() || text.front() == '#' || equals == std::string_view::npos ||
            Trim(text.substr(0, equals)) != wanted)
            continue;
        std::string_view value = Trim(text.substr(equals + 1));
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        if (value == "$HOME" || value.substr(0, 6) == "$HOME/")
            path = Home() + std::string(value.substr(5));
        else if (!value.empty() && value.front() == '/')
            path = value;
        if (!path.empty() && path.find_first_of("\"\\$") == std::string::npos)
            return WithoutFinalSlash(path);
    }
    return WithoutFinalSlash(Home() + "/" + fallback);
}

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool IsUtf8(std::string_view text)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// An argument of only these characters needs no quotes.
bool IsPlainArgument(std::string_view argument)
{
    return !argument.empty() && argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789/_.,:+@=-") == std::string_view::npos;
}

// Writes the bytes to a new file in the same folder and renames it over path.
LONG ReplaceFile(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return ErrorFromErrno(errno);
    LONG status = ERROR_SUCCESS;
    for (std::size_t done = 0; done < bytes.size() && status == ERROR_SUCCESS;) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            status = ErrorFromErrno(errno);
        else if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
    }
    if (status == ERROR_SUCCESS && (fchmod(fd, 0644) != 0 || fsync(fd) != 0))
        status = ErrorFromErrno(errno);
    if (close(fd) != 0 && status == ERROR_SUCCESS)
        status = ErrorFromErrno(errno);
    if (status == ERROR_SUCCESS && rename(temp.c_str(), path.c_str()) != 0)
        status = ErrorFromErrno(errno);
    if (status != ERROR_SUCCESS)
        unlink(temp.c_str());
    return status;
}

}  // namespace

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return WithoutFinalSlash(config);
    return WithoutFinalSlash(Home() + "/.config");
}

LONG CreateFolderPath(const std::string& path)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        std::string part = path.substr(0, at);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return ErrorFromErrno(errno);
        if (at == std::string::npos)
            break;
    }
    return IsFolder(path) ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_FILE_EXISTS);
}

std::string UserPicturesFolder()
{
    std::string pictures = UserDir("PICTURES", "Pictures");
    if (IsFolder(pictures))
        return pictures;
    std::string documents = UserDir("DOCUMENTS", "Documents");
    return IsFolder(documents) ? documents : WithoutFinalSlash(Home());
}

std::vector<BYTE> ItemIdListBytesFromPath(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath.front() != '/')
        return {};
    // The file-system root: size 4, the root kind, root number 4.
    std::vector<BYTE> bytes = {4, 0, 0x1F, 4};
    std::string_view rest(absolutePath);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty())
            continue;
        if (!IsPlainName(name) || name.size() > 0xFFFF - 3)
            return {};
        std::size_t size = name.size() + 3;
        bytes.push_back(static_cast<BYTE>(size & 0xFF));
        bytes.push_back(static_cast<BYTE>(size >> 8));
        bytes.push_back(0x31);
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::string RunningProgramPath()
{
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string AutostartFolder()
{
    return UserConfigFolder() + "/autostart";
}

std::string AutostartEntryPath(std::string_view name)
{
    return AutostartFolder() + "/" + std::string(name) + ".desktop";
}

std::string QuoteExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    // The string-value escapes come last: the reader undoes them first.
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

LONG WriteAutostartEntry(std::string_view name, const std::string& program, const std::vector<std::string>& arguments)
{
    if (!IsPlainName(name) || !IsUtf8(name) || name.find_first_of("\n\r") != std::string_view::npos ||
        program.empty() || !IsUtf8(program))
        return ERROR_INVALID_PARAMETER;
    std::string exec = QuoteExecArgument(program);
    for (const std::string& argument : arguments) {
        if (!IsUtf8(argument))
            return ERROR_INVALID_PARAMETER;
        exec += " " + (IsPlainArgument(argument) ? argument : QuoteExecArgument(argument));
    }
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + exec + "\n";
    LONG status = CreateFolderPath(AutostartFolder());
    return status == ERROR_SUCCESS ? ReplaceFile(AutostartEntryPath(name), entry) : status;
}

LONG RemoveAutostartEntry(std::string_view name)
{
    if (!IsPlainName(name))
        return ERROR_INVALID_PARAMETER;
    if (unlink(AutostartEntryPath(name).c_str()) != 0 && errno != ENOENT)
        return ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

bool IsAutostartEntryOn(std::string_view name)
{
    if (!IsPlainName(name))
        return false;
    std::ifstream in(AutostartEntryPath(name));
    bool inMainGroup = false, hasCommand = false, hidden = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = Trim(line);
        if (!text.empty() && text.front() == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = text.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = Trim(text.substr(0, equals));
        std::string_view value = Trim(text.substr(equals + 1));
        if (key == "Exec")
            hasCommand = !value.empty();
        else if (key == "Hidden")
            hidden = value == "true";
    }
    return hasCommand && !hidden;
}

}  // namespace shell
