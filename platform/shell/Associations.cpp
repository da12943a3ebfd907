#include "platform/shell/Associations.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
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
                           const std::vector<std::string>& mimeTypes, const std::string& icon)
{
    return WriteApplicationEntry(desktopId, name, program, mimeTypes, icon, {});
}

LONG WriteApplicationEntry(const std::string& desktopId, const std::string& name, const std::string& program,
                           const std::vector<std::string>& mimeTypes, const std::string& icon,
                           const std::vector<DesktopAction>& actions)
{
    if (icon.find_first_of("\n\r") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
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
    if (!icon.empty())
        entry += "Icon=" + icon + "\n";
    std::string actionList, actionGroups;
    for (const DesktopAction& action : actions) {
        if (action.id.empty() ||
            !std::all_of(action.id.begin(), action.id.end(), [](unsigned char c) { return std::isalnum(c) != 0; }) ||
            !IsPlainValue(action.name) || action.exec.empty() || action.exec.find_first_of("\n\r") != std::string::npos)
            return ERROR_INVALID_PARAMETER;
        actionList += action.id + ";";
        actionGroups += "\n[Desktop Action " + action.id + "]\nName=" + action.name + "\nExec=" + action.exec + "\n";
    }
    if (!actionList.empty())
        entry += "Actions=" + actionList + "\n" + actionGroups;
    LONG status = files::CreateFolders(UserApplicationsFolder());
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(files::Join(UserApplicationsFolder(), desktopId), entry)
                                   : status;
}

} // namespace shell

namespace shell {

namespace {

struct EntryFile {
    std::string name, exec, mimeTypes, icon;
    bool hidden = false;
};

// The [Desktop Entry] group's keys that matter here.
EntryFile ReadEntryFile(const std::string& text)
{
    EntryFile entry;
    bool inGroup = false;
    for (std::string_view rest(text); !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string value(Trim(line.substr(equals + 1)));
        if (key == "Name")
            entry.name = value;
        else if (key == "Exec")
            entry.exec = value;
        else if (key == "MimeType")
            entry.mimeTypes = value;
        else if (key == "Icon")
            entry.icon = value;
        else if ((key == "Hidden" || key == "NoDisplay") && value == "true")
            entry.hidden = entry.hidden || key == "Hidden";
    }
    return entry;
}

bool ListHas(std::string_view list, std::string_view item)
{
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t stop = std::min(list.find(';', start), list.size());
        if (Trim(list.substr(start, stop - start)) == item)
            return true;
        start = stop + 1;
    }
    return false;
}

// The ids a group of the defaults files gives the type, file by file in their order.
std::vector<std::string> AssociationsIn(const char* group, const std::string& mimeType)
{
    std::vector<std::string> ids;
    for (const std::string& path : DefaultsFiles()) {
        std::string text;
        if (files::ReadWholeFile(path, &text, 1 << 20) != ERROR_SUCCESS)
            continue;
        bool inGroup = false;
        for (std::string_view rest(text); !rest.empty();) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = Trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!line.empty() && line.front() == '[') {
                inGroup = line == group;
                continue;
            }
            const std::size_t equals = line.find('=');
            if (!inGroup || equals == std::string_view::npos || Trim(line.substr(0, equals)) != mimeType)
                continue;
            const std::string_view value = Trim(line.substr(equals + 1));
            for (std::size_t start = 0; start < value.size();) {
                const std::size_t stop = std::min(value.find(';', start), value.size());
                const std::string_view id = Trim(value.substr(start, stop - start));
                if (!id.empty())
                    ids.emplace_back(id);
                start = stop + 1;
            }
        }
    }
    return ids;
}

// Every installed entry by id, the earlier folder winning, in the folders' order.
std::vector<std::pair<ApplicationEntry, EntryFile>> InstalledEntries()
{
    std::vector<std::string> folders = {UserApplicationsFolder()};
    for (const std::string& folder : SplitList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        folders.push_back(files::Join(folder, "applications"));
    std::vector<std::pair<ApplicationEntry, EntryFile>> entries;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        std::error_code error;
        std::vector<std::string> found;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().extension() == ".desktop")
                found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        for (const std::string& path : found) {
            std::string id = path.substr(folder.size() + 1);
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second)
                continue;
            std::string text;
            if (files::ReadWholeFile(path, &text, 1 << 20) != ERROR_SUCCESS)
                continue;
            EntryFile file = ReadEntryFile(text);
            entries.push_back({ApplicationEntry{id, file.name, file.exec, path}, std::move(file)});
        }
    }
    return entries;
}

// Splits Exec= as the desktop entry format quotes it; false for an unbalanced quote.
bool SplitExec(const std::string& exec, std::vector<std::string>* words)
{
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1]))
                word += exec[++i];
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words->push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words->push_back(word);
    return !quoted;
}

// A file URI with the apostrophe encoded too, so that it can stand in a quoted list.
std::string FileUri(const std::string& path)
{
    std::string uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
    for (std::size_t at; (at = uri.find('\'')) != std::string::npos;)
        uri.replace(at, 1, "%27");
    return uri;
}

}  // namespace

std::vector<ApplicationEntry> ApplicationsFor(const std::string& mimeType)
{
    const std::vector<std::string> added = AssociationsIn("[Added Associations]", mimeType);
    const std::vector<std::string> removed = AssociationsIn("[Removed Associations]", mimeType);
    const std::string preferred = DefaultApplicationFor(mimeType);
    std::vector<ApplicationEntry> list;
    auto installed = InstalledEntries();
    auto claims = [&](const std::pair<ApplicationEntry, EntryFile>& e) {
        if (e.second.hidden || e.second.exec.empty() ||
            std::find(removed.begin(), removed.end(), e.first.id) != removed.end())
            return false;
        return ListHas(e.second.mimeTypes, mimeType) || std::find(added.begin(), added.end(), e.first.id) != added.end();
    };
    for (const auto& e : installed)
        if (claims(e))
            list.push_back(e.first);
    std::stable_partition(list.begin(), list.end(), [&](const ApplicationEntry& e) { return e.id == preferred; });
    return list;
}

std::vector<std::vector<std::string>> ApplicationCommands(const ApplicationEntry& entry,
                                                          const std::vector<std::string>& paths)
{
    std::vector<std::string> words;
    if (!SplitExec(entry.exec, &words) || words.empty())
        return {};
    // The program is named by the entry itself: a field code there would run a picture, the
    // entry's name or its file as the program.
    if (words.front().empty() || words.front().find('%') != std::string::npos)
        return {};
    bool takesList = false, takesOne = false;
    for (const std::string& w : words) {
        takesList = takesList || w == "%F" || w == "%U";
        takesOne = takesOne || w.find("%f") != std::string::npos || w.find("%u") != std::string::npos;
    }
    // A program that takes one file at a time is started once for each.
    const std::size_t starts = takesOne && !takesList && !paths.empty() ? paths.size() : 1;
    std::vector<std::vector<std::string>> commands;
    for (std::size_t n = 0; n < starts; ++n) {
        std::vector<std::string> argv;
        for (const std::string& w : words) {
            if (w == "%F" || w == "%U") {
                for (const std::string& p : paths)
                    argv.push_back(w == "%F" ? p : FileUri(p));
                continue;
            }
            if (w == "%f" || w == "%u") {
                if (!paths.empty())
                    argv.push_back(w == "%f" ? paths[n] : FileUri(paths[n]));
                continue;
            }
            std::string out;
            for (std::size_t i = 0; i < w.size(); ++i) {
                if (w[i] != '%' || i + 1 == w.size()) {
                    out += w[i];
                    continue;
                }
                const char code = w[++i];
                if (code == '%')
                    out += '%';
                else if (code == 'c')
                    out += entry.name;
                else if (code == 'k')
                    out += entry.path;
            }
            if (!out.empty() || w.empty())
                argv.push_back(out);
        }
        commands.push_back(std::move(argv));
    }
    return commands;
}

LONG LaunchApplication(const ApplicationEntry& entry, const std::vector<std::string>& paths)
{
    const auto commands = ApplicationCommands(entry, paths);
    if (commands.empty())
        return ERROR_FILE_NOT_FOUND;
    for (const auto& argv : commands)
        if (LONG rc = StartProcess(argv); rc != ERROR_SUCCESS)
            return rc;
    return ERROR_SUCCESS;
}

LONG ShowItemsInFolder(const std::vector<std::string>& paths)
{
    // File URIs are percent-encoded: nothing in them can end the quoted strings of the list.
    std::string list = "[";
    for (const std::string& p : paths)
        list += (list.size() > 1 ? ", '" : "'") + FileUri(p) + "'";
    list += "]";
    return StartProcess({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                         "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems", list,
                         ""});
}

}  // namespace shell

namespace shell {

namespace {

std::string XmlText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UserMimeFolder()
{
    return files::Join(GetSpecialFolder(SpecialFolder::LocalAppData), "mime");
}

} // namespace

std::string UserApplicationEntryValue(const std::string& desktopId, const std::string& key)
{
    if (!IsPlainValue(desktopId))
        return "";
    std::string text;
    if (files::ReadWholeFile(files::Join(UserApplicationsFolder(), desktopId), &text, 1 << 20) != ERROR_SUCCESS)
        return "";
    const EntryFile entry = ReadEntryFile(text);
    if (key == "Icon")
        return entry.icon;
    if (key == "Exec")
        return entry.exec;
    if (key == "Name")
        return entry.name;
    if (key == "MimeType")
        return entry.mimeTypes;
    return "";
}

LONG RemoveUserApplicationEntry(const std::string& desktopId)
{
    if (!IsPlainValue(desktopId))
        return ERROR_INVALID_PARAMETER;
    std::error_code error;
    std::filesystem::remove(files::Join(UserApplicationsFolder(), desktopId), error);
    return error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG WriteUserMimeType(const std::string& mimeType, const std::string& comment, const std::vector<std::string>& globs)
{
    if (!IsMimeType(mimeType) || comment.find_first_of("\n\r") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"" + XmlText(mimeType) + "\">\n"
                      "    <comment>" + XmlText(comment) + "</comment>\n";
    for (const std::string& glob : globs) {
        if (glob.empty() || glob.find_first_of("\n\r/") != std::string::npos)
            return ERROR_INVALID_PARAMETER;
        xml += "    <glob pattern=\"" + XmlText(glob) + "\" case-sensitive=\"false\"/>\n";
    }
    xml += "  </mime-type>\n</mime-info>\n";
    std::string name = mimeType;
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string packages = files::Join(UserMimeFolder(), "packages");
    LONG status = files::CreateFolders(packages);
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(files::Join(packages, name + ".xml"), xml) : status;
}

void RefreshUserAssociations()
{
    RunProcessForOutput({"update-desktop-database", UserApplicationsFolder()});
    RunProcessForOutput({"update-mime-database", UserMimeFolder()});
}

} // namespace shell

namespace shell {

namespace {

// One line of a defaults file with its own ending ("\n", "\r\n" or none at the file's end).
struct FileLine {
    std::string text;
    std::string ending;
};

std::vector<FileLine> SplitLines(const std::string& bytes)
{
    std::vector<FileLine> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        std::size_t textEnd = end;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({bytes.substr(start, textEnd - start), bytes.substr(textEnd, end + 1 - textEnd)});
        start = end + 1;
    }
    return lines;
}

bool IsHeading(std::string_view line)
{
    line = Trim(line);
    return !line.empty() && line.front() == '[';
}

// The key of a "key=value" line; "" for any other line.
std::string_view LineKey(std::string_view line)
{
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
}

std::string UserDefaultsPath()
{
    return files::Join(GetSpecialFolder(SpecialFolder::AppData), kDefaultsFile);
}

// The index of the type's first line inside the group, or -1; groupEnd receives the index
// after the group's last key line (-1 when the file has no such group).
long FindGroupLine(const std::vector<FileLine>& lines, const std::string& group, const std::string& mimeType,
                   long* groupEnd)
{
    *groupEnd = -1;
    long found = -1;
    bool inGroup = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i].text);
        if (IsHeading(line)) {
            inGroup = line == group;
            if (inGroup)
                *groupEnd = static_cast<long>(i) + 1;
            continue;
        }
        if (!inGroup)
            continue;
        if (!line.empty())
            *groupEnd = static_cast<long>(i) + 1;
        if (found < 0 && LineKey(line) == mimeType)
            found = static_cast<long>(i);
    }
    return found;
}

std::string FirstId(std::string_view value)
{
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t stop = std::min(value.find(';', start), value.size());
        const std::string_view id = Trim(value.substr(start, stop - start));
        if (!id.empty())
            return std::string(id);
        start = stop + 1;
    }
    return "";
}

} // namespace

bool UserAssociationLine(const std::string& group, const std::string& mimeType, std::string* value)
{
    std::string bytes;
    if (files::ReadWholeFile(UserDefaultsPath(), &bytes, 1 << 20) != ERROR_SUCCESS)
        return false;
    const std::vector<FileLine> lines = SplitLines(bytes);
    long groupEnd = -1;
    const long at = FindGroupLine(lines, group, mimeType, &groupEnd);
    if (at < 0)
        return false;
    const std::string_view line = Trim(lines[static_cast<std::size_t>(at)].text);
    if (value)
        *value = std::string(Trim(line.substr(line.find('=') + 1)));
    return true;
}

LONG SetUserAssociationLine(const std::string& group, const std::string& mimeType, const std::string* value)
{
    if (!IsMimeType(mimeType) || group.size() < 3 || group.front() != '[' || group.back() != ']' ||
        group.find_first_of("\n\r") != std::string::npos ||
        (value && value->find_first_of("\n\r") != std::string::npos))
        return ERROR_INVALID_PARAMETER;
    const std::string path = UserDefaultsPath();
    std::string bytes;
    LONG status = files::ReadWholeFile(path, &bytes, 1 << 20);
    if (status != ERROR_SUCCESS && files::Exists(path))
        return status; // never replace a file that could not be read
    std::vector<FileLine> lines = SplitLines(bytes);
    const std::string ending = !lines.empty() && !lines.front().ending.empty() ? lines.front().ending : "\n";
    long groupEnd = -1;
    const long at = FindGroupLine(lines, group, mimeType, &groupEnd);
    if (!value) {
        if (at < 0)
            return ERROR_SUCCESS;
        lines.erase(lines.begin() + at);
        // A heading left with nothing under it goes too: it was written with the line.
        long heading = at - 1;
        while (heading >= 0 && Trim(lines[static_cast<std::size_t>(heading)].text).empty())
            --heading;
        std::size_t next = static_cast<std::size_t>(at);
        while (next < lines.size() && Trim(lines[next].text).empty())
            ++next;
        if (heading >= 0 && Trim(lines[static_cast<std::size_t>(heading)].text) == group && next == lines.size()) {
            // The blank line written before the heading goes with it.
            const long from =
                heading > 0 && Trim(lines[static_cast<std::size_t>(heading) - 1].text).empty() ? heading - 1 : heading;
            lines.erase(lines.begin() + from, lines.end());
        }
    } else if (at >= 0) {
        lines[static_cast<std::size_t>(at)].text = mimeType + "=" + *value;
    } else {
        if (groupEnd < 0) {
            if (!lines.empty() && lines.back().ending.empty())
                lines.back().ending = ending;
            if (!lines.empty())
                lines.push_back({"", ending});
            lines.push_back({group, ending});
            groupEnd = static_cast<long>(lines.size());
        }
        if (groupEnd > 0 && lines[static_cast<std::size_t>(groupEnd) - 1].ending.empty())
            lines[static_cast<std::size_t>(groupEnd) - 1].ending = ending;
        lines.insert(lines.begin() + groupEnd, FileLine{mimeType + "=" + *value, ending});
    }
    std::string result;
    for (const FileLine& line : lines)
        result += line.text + line.ending;
    status = files::CreateFolders(GetSpecialFolder(SpecialFolder::AppData));
    return status == ERROR_SUCCESS ? files::AtomicWriteFile(path, result) : status;
}

std::vector<std::string> UserTypesListing(const std::string& group, const std::string& desktopId, bool anywhere)
{
    std::vector<std::string> types;
    std::string bytes;
    if (files::ReadWholeFile(UserDefaultsPath(), &bytes, 1 << 20) != ERROR_SUCCESS)
        return types;
    bool inGroup = false;
    for (const FileLine& fileLine : SplitLines(bytes)) {
        const std::string_view line = Trim(fileLine.text);
        if (IsHeading(line)) {
            inGroup = line == group;
            continue;
        }
        const std::string key(LineKey(line));
        if (!inGroup || !IsMimeType(key))
            continue;
        const std::string_view value = line.substr(line.find('=') + 1);
        if (anywhere ? ListHas(value, desktopId) : FirstId(value) == desktopId)
            types.push_back(key);
    }
    return types;
}

} // namespace shell
