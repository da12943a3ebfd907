#include "platform/shell/Associations.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace shell {

namespace {

const char kDefaultsGroup[] = "[Default Applications]";
const char kDefaultsFile[] = "mimeapps.list";

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> SplitList(const char* value, const char* fallback)
{
    std::string text = value && *value ? value : fallback;
    std::vector<std::string> items;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The defaults files in the order they are consulted.
std::vector<std::string> DefaultsFiles()
{
    std::vector<std::string> folders = {GetSpecialFolder(SpecialFolder::AppData)};
    for (const std::string& folder : SplitList(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg"))
        folders.push_back(folder);
    folders.push_back(files::Join(GetSpecialFolder(SpecialFolder::LocalAppData), "applications"));
    for (const std::string& folder : SplitList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        folders.push_back(files::Join(folder, "applications"));
    std::vector<std::string> desktops = SplitList(std::getenv("XDG_CURRENT_DESKTOP"), "");
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        for (std::string desktop : desktops) {
            std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            paths.push_back(files::Join(folder, desktop + "-" + kDefaultsFile));
        }
        paths.push_back(files::Join(folder, kDefaultsFile));
    }
    return paths;
}

// The first entry of the type's value in the defaults group; "" when the file has none.
std::string DefaultIn(const std::string& text, const std::string& mimeType)
{
    bool inGroup = false;
    for (std::string_view rest(text); !rest.empty();) {
        std::size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            inGroup = line == kDefaultsGroup;
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos || Trim(line.substr(0, equals)) != mimeType)
            continue;
        std::string_view value = Trim(line.substr(equals + 1));
        for (std::size_t start = 0; start < value.size();) {
            std::size_t stop = std::min(value.find(';', start), value.size());
            std::string_view id = Trim(value.substr(start, stop - start));
            if (!id.empty())
                return std::string(id);
            start = stop + 1;
        }
        return "";
    }
    return "";
}

bool IsPlainValue(const std::string& text)
{
    return !text.empty() && text.find_first_of("\n\r=;[]/\\") == std::string::npos && text.front() != ' ';
}

bool IsMimeType(const std::string& text)
{
    std::size_t slash = text.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < text.size() &&
           text.find('/', slash + 1) == std::string::npos && text.find_first_of("\n\r=;[] \t") == std::string::npos;
}

std::string UserApplicationsFolder()
{
    return files::Join(GetSpecialFolder(SpecialFolder::LocalAppData), "applications");
}

} // namespace

std::string DefaultApplicationFor(const std::string& mimeType)
{
    for (const std::string& path : DefaultsFiles()) {
        std::string text;
        if (files::ReadWholeFile(path, &text, 1 << 20) != ERROR_SUCCESS)
            continue;
        std::string id = DefaultIn(text, mimeType);
        if (!id.empty())
            return id;
    }
    return "";
}

LONG SetDefaultApplication(const std::string& desktopId, const std::vector<std::string>& mimeTypes)
{
    if (!IsPlainValue(desktopId) ||
        !std::all_of(mimeTypes.begin(), mimeTypes.end(), [](const std::string& t) { return IsMimeType(t); }))
        return ERROR_INVALID_PARAMETER;
    const std::string folder = GetSpecialFolder(SpecialFolder::AppData);
    const std::string path = files::Join(folder, kDefaultsFile);
    std::string text;
    LONG status = files::ReadWholeFile(path, &text, 1 << 20);
    if (status != ERROR_SUCCESS && files::Exists(path))
        return status; // never replace a file that could not be read

    // Lines of the defaults group naming one of the types are replaced; the others stay.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string values;
    for (const std::string& type : mimeTypes)
        values += type + "=" + desktopId + ";\n";
    std::string result;
    bool inGroup = false;
    bool written = false;
    for (const std::string& line : lines) {
        std::string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (inGroup && !written) {
                result += values;
                written = true;
            }
            inGroup = trimmed == kDefaultsGroup;
        } else if (inGroup) {
            std::size_t equals = trimmed.find('=');
            std::string key(equals == std::string_view::npos ? std::string_view() : Trim(trimmed.substr(0, equals)));
            if (std::find(mimeTypes.begin(), mimeTypes.end(), key) != mimeTypes.end())
                continue;
        }
        result += line + "\n";
    }
    if (!written) {
        if (!inGroup)
            result += std::string(result.empty() ? "" : "\n") + kDefaultsGroup + "\n";
        result += values;
    }
    status = files::CreateFolders(folder);
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(path, result) : status;
}

bool HasApplicationEntry(const std::string& desktopId)
{
    if (!IsPlainValue(desktopId))
        return false;
    if (files::Exists(files::Join(UserApplicationsFolder(), desktopId)))
        return true;
    for (const std::string& folder : SplitList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        if (files::Exists(files::Join(files::Join(folder, "applications"), desktopId)))
            return true;
    return false;
}

LONG WriteApplicationEntry(const std::string& desktopId, const std::string& name, const std::string& program,
                           const std::vector<std::string>& mimeTypes)
{
    if (!IsPlainValue(desktopId) || !IsPlainValue(name) || program.empty() ||
        program.find_first_of("\n\r") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    std::string types;
    for (const std::string& type : mimeTypes) {
        if (!IsMimeType(type))
            return ERROR_INVALID_PARAMETER;
        types += type + ";";
    }
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + QuoteExecArgument(program) +
                        " %F\nMimeType=" + types + "\nTerminal=false\n";
    LONG status = files::CreateFolders(UserApplicationsFolder());
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(files::Join(UserApplicationsFolder(), desktopId), entry)
                                   : status;
}

} // namespace shell
