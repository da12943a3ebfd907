#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"
#include "platform/shell/Shell.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace shell {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsUrl(std::string_view text)
{
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (char c : text.substr(0, colon)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.'))
            return false;
    }
    return true;
}

std::string UnescapeDesktopValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char c = value[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The URL= of a Link entry or a web shortcut; false when the file has none. A desktop entry
// counts only with Type=Link: an application entry is never a shortcut, so nothing that reads
// shortcuts can be led to its Exec line.
bool ReadLinkUrl(const std::string& text, std::string* url)
{
    std::string_view rest(text);
    std::string group, type;
    bool found = false;
    bool fromEntry = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            group = std::string(line);
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        bool entry = group == "[Desktop Entry]";
        if (entry && key == "Type")
            type = std::string(value);
        if ((entry || group == "[InternetShortcut]") && key == "URL" && !found) {
            *url = entry ? UnescapeDesktopValue(value) : std::string(value);
            found = !url->empty();
            fromEntry = entry;
        }
    }
    return found && (!fromEntry || type == "Link");
}

// A file:// URL's local path; false for any other URL.
bool LocalPathOfUrl(const std::string& url, std::string* path)
{
    std::string_view rest(url);
    if (rest.substr(0, 7) != "file://")
        return false;
    rest.remove_prefix(7);
    if (rest.substr(0, 9) == "localhost")
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return false;
    return files::PercentDecode(rest, path) && path->find('\0') == std::string::npos;
}

}  // namespace

std::string EscapeDesktopValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

LONG CreateShortcutFile(const std::string& target, const std::string& linkPath, const std::string& description)
{
    if (target.empty() || linkPath.empty())
        return ERROR_INVALID_PARAMETER;
    bool url = IsUrl(target);
    std::string absolute = url ? target : files::AbsolutePath(target);
    if (!EndsWith(linkPath, ".desktop")) {
        if (url)
            return ERROR_INVALID_PARAMETER;
        return symlink(absolute.c_str(), linkPath.c_str()) == 0 ? ERROR_SUCCESS : files::ErrorFromErrno(errno);
    }
    if (files::Exists(linkPath))
        return ERROR_FILE_EXISTS;
    std::string name = description.empty() ? std::string(files::FileName(absolute)) : description;
    std::string text = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + EscapeDesktopValue(name) + "\nURL=" +
                       EscapeDesktopValue(url ? absolute : "file://" + files::PercentEncodePath(absolute)) + "\n";
    return files::AtomicWriteFile(linkPath, text);
}

LONG ReadShortcutFile(const std::string& linkPath, ShortcutTarget* target)
{
    *target = ShortcutTarget();
    if (files::IsSymlink(linkPath)) {
        std::vector<char> buffer(4096);
        ssize_t n = readlink(linkPath.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return files::ErrorFromErrno(errno);
        if (static_cast<std::size_t>(n) >= buffer.size())
            return ERROR_FILENAME_EXCED_RANGE;
        std::string text(buffer.data(), static_cast<std::size_t>(n));
        std::string folder = files::ParentPath(files::AbsolutePath(linkPath));
        target->path = files::AbsolutePath(text.front() == '/' ? text : files::Join(folder, text));
        return ERROR_SUCCESS;
    }
    std::string text;
    LONG rc = files::ReadWholeFile(linkPath, &text, 1 << 20);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::string url;
    if (!ReadLinkUrl(text, &url))
        return ERROR_BAD_PATHNAME;
    if (LocalPathOfUrl(url, &target->path))
        return ERROR_SUCCESS;
    if (!IsUrl(url))
        return ERROR_BAD_PATHNAME;
    target->url = url;
    return ERROR_SUCCESS;
}

}  // namespace shell
