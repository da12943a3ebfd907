#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <cstdlib>

namespace shell {

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? files::AbsolutePath(home) : std::string("/");
}

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string BaseFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return files::AbsolutePath(value);
    return files::Join(Home(), fallback);
}

std::string ConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDir(const char* key, const char* fallback)
{
    std::string home = Home();
    std::string text;
    if (files::ReadWholeFile(files::Join(ConfigHome(), "user-dirs.dirs"), &text, 1 << 20) == ERROR_SUCCESS) {
        auto dirs = ParseUserDirs(text, home);
        auto it = dirs.find(key);
        if (it != dirs.end())
            return it->second;
    }
    return files::Join(home, fallback);
}

std::string_view TrimDirsText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value between double quotes, with \" \\ \$ and \` undone; false when unquoted.
bool Unquote(std::string_view value, std::string* out)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return false;
    value = value.substr(1, value.size() - 2);
    out->clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        else if (value[i] == '"')
            return false;
        *out += value[i];
    }
    return true;
}

}  // namespace

std::map<std::string, std::string> ParseUserDirs(std::string_view text, const std::string& home)
{
    std::map<std::string, std::string> dirs;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = TrimDirsText(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view key = TrimDirsText(line.substr(0, equals));
        if (key.size() <= 8 || key.substr(0, 4) != "XDG_" || key.substr(key.size() - 4) != "_DIR")
            continue;
        std::string value;
        if (!Unquote(TrimDirsText(line.substr(equals + 1)), &value))
            continue;
        std::string path;
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            path = home + value.substr(5);
        else if (!value.empty() && value.front() == '/')
            path = value;
        else
            continue;
        // A NUL would end the path early wherever it is used: a damaged line names no folder.
        if (path.find('$') != std::string::npos || path.find('\0') != std::string::npos)
            continue;
        std::string name(key.substr(4, key.size() - 8));
        std::string clean = files::AbsolutePath(path);
        dirs[name] = clean;
    }
    return dirs;
}

std::string GetSpecialFolder(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::Home:
        return Home();
    case SpecialFolder::Desktop:
        return UserDir("DESKTOP", "Desktop");
    case SpecialFolder::Documents:
        return UserDir("DOCUMENTS", "Documents");
    case SpecialFolder::Pictures:
        return UserDir("PICTURES", "Pictures");
    case SpecialFolder::Music:
        return UserDir("MUSIC", "Music");
    case SpecialFolder::Videos:
        return UserDir("VIDEOS", "Videos");
    case SpecialFolder::Downloads:
        return UserDir("DOWNLOAD", "Downloads");
    case SpecialFolder::AppData:
        return ConfigHome();
    case SpecialFolder::LocalAppData:
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    case SpecialFolder::Cache:
        return BaseFolder("XDG_CACHE_HOME", ".cache");
    case SpecialFolder::State:
        return BaseFolder("XDG_STATE_HOME", ".local/state");
    case SpecialFolder::Temp:
        return files::TempFolder();
    }
    return {};
}

}  // namespace shell
