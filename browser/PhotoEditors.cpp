#include "browser/PhotoEditors.h"

#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Associations.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <strings.h>
#include <vector>

namespace {

struct AppPathsKey {
    const char* key;
    bool becomesDefault;
    bool onlyWithoutPrevious; // read only when the previous key gave no existing program
};

const AppPathsKey kAppPaths[] = {
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quendral2.exe", false, false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QuendralLite2.exe", false, false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quendral.exe", false, false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QuendralLite.exe", false, false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QORPhotoEditor3.exe", true, false},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quendral3.exe", true, true},
};

constexpr DWORD kMaxPath = 260;

// A text value of at most kMaxPath bytes; "" when missing, of another type or too long.
std::string ReadText(HKEY key, const char* name)
{
    char buffer[kMaxPath + 1] = {};
    DWORD type = 0;
    DWORD size = kMaxPath;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    return std::string(buffer, strnlen(buffer, size));
}

// The last version of the maker's editors that does not read a list file.
constexpr int kLastVersionWithoutList = 302;
// Desktop entries are small; a larger file is not read.
constexpr std::uintmax_t kMaxDesktopEntry = 64 * 1024;

bool IsDesktopEntry(const std::string& path)
{
    return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

std::string FileTitle(const std::string& path)
{
    std::string name(files::FileName(path));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

struct Version {
    int major = 0, minor = 0, build = 0;
    bool read = false;
    int Packed() const { return read ? major * 100 + minor * 10 + build : 0; }
};

Version ParseVersion(const std::string& text)
{
    Version v;
    const int fields = std::sscanf(text.c_str(), "%d.%d.%d", &v.major, &v.minor, &v.build);
    v.read = fields >= 1 && v.major >= 0 && v.minor >= 0 && v.minor <= 9 && v.build >= 0 && v.build <= 9;
    return v.read ? v : Version{};
}

Version ReadVersion(const std::string& path)
{
    if (IsDesktopEntry(path))
        return ParseVersion(DesktopEntryValue(path, "X-AppVersion"));
    std::ifstream file(path + ".version");
    std::string line;
    if (!file || !std::getline(file, line))
        return {};
    return ParseVersion(line);
}

bool IsMakersEditor(const std::string& path)
{
    return path.find("Quendral") != std::string::npos || path.find("QORPhotoEditor") != std::string::npos;
}

} // namespace

void STable_PhotoEditor::Load(const char* keyPath)
{
    keyPath_ = keyPath ? keyPath : "";
    Reload();
}

void STable_PhotoEditor::Reload()
{
    RemoveAll();
    Add(new PhotoEditor{files::Join(modules::ProgramFolder(), "Lumvex7"), kSelfEditorName, 1, 1, 0});
    defaultIndex_ = 0;

    bool previousFound = false;
    for (const AppPathsKey& entry : kAppPaths) {
        if (entry.onlyWithoutPrevious && previousFound)
            continue;
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, entry.key, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        const std::string path = ReadText(key, "");
        RegCloseKey(key);
        previousFound = !path.empty() && files::Exists(path);
        if (!previousFound)
            continue;
        bool listed = false;
        for (std::int32_t i = 0; i < GetCount() && !listed; ++i)
            listed = (*this)[i]->path == path;
        if (listed)
            continue;
        Add(new PhotoEditor{path, PhotoEditor::MakeDisplayName(path), 1, 0, 0});
        if (entry.becomesDefault)
            defaultIndex_ = GetCount() - 1;
    }

    HKEY key = nullptr;
    if (keyPath_.empty() || RegOpenKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), KEY_READ, &key) != ERROR_SUCCESS) {
        for (std::int32_t i = 0; i < GetCount(); ++i)
            (*this)[i]->multipleFiles = (*this)[i]->self || IsMakersEditor((*this)[i]->path);
        return;
    }
    for (DWORD index = 0;; ++index) {
        char name[kMaxPath + 1] = {};
        BYTE data[kMaxPath + 1] = {};
        DWORD nameSize = sizeof name;
        DWORD dataSize = kMaxPath;
        DWORD type = 0;
        const LONG status = RegEnumValue(key, index, name, &nameSize, &type, data, &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || name[0] == '\0' || type != REG_SZ)
            continue;
        const std::string path(reinterpret_cast<const char*>(data),
                               strnlen(reinterpret_cast<const char*>(data), dataSize));
        if (!path.empty() && files::Exists(path))
            Add(new PhotoEditor{path, name, 0, 0, 0});
    }

    HKEY multiple = nullptr;
    const bool hasMultiple = RegOpenKeyEx(key, "MultipleSupport", KEY_READ, &multiple) == ERROR_SUCCESS;
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        PhotoEditor* editor = (*this)[i];
        if (hasMultiple) {
            DWORD size = 0;
            editor->multipleFiles =
                RegQueryValueEx(multiple, editor->name.c_str(), nullptr, nullptr, &size) == ERROR_SUCCESS;
        } else {
            editor->multipleFiles = editor->self || IsMakersEditor(editor->path);
        }
    }
    if (hasMultiple)
        RegCloseKey(multiple);

    const std::string chosen = ReadText(key, "");
    RegCloseKey(key);
    for (std::int32_t i = 0; i < GetCount() && !chosen.empty(); ++i)
        if (strcasecmp((*this)[i]->name.c_str(), chosen.c_str()) == 0)
            defaultIndex_ = i;
}

PhotoEditor* STable_PhotoEditor::GetByCommandId(UINT id) const
{
    if (id < kFirstEditorCommand)
        return nullptr;
    return GetAtOrNull(static_cast<std::int32_t>(id - kFirstEditorCommand));
}

std::string DesktopEntryValue(const std::string& path, const std::string& key)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kMaxDesktopEntry)
        return {};
    std::ifstream file(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || line.compare(0, key.size(), key) != 0)
            continue;
        std::size_t at = key.size();
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == '=') {
            ++at;
            while (at < line.size() && line[at] == ' ')
                ++at;
            return line.substr(at);
        }
    }
    return {};
}

bool IsUsableEditorProgram(const std::string& path)
{
    std::error_code error;
    if (path.empty() || path.front() != '/' || !std::filesystem::is_regular_file(path, error))
        return false;
    if (IsDesktopEntry(path))
        return !DesktopEntryValue(path, "Exec").empty();
    return ::access(path.c_str(), X_OK) == 0;
}

std::string PhotoEditor::MakeDisplayName(const std::string& path)
{
    std::string name = FileTitle(path);
    if (IsDesktopEntry(path))
        if (std::string described = DesktopEntryValue(path, "Name"); !described.empty())
            name = described;
    const Version version = ReadVersion(path);
    if (version.read)
        name += " " + std::to_string(version.major) + "." + std::to_string(version.minor);
    return name;
}

bool PhotoEditor::SupportsFileList()
{
    if (self)
        return false;
    if (version > 0)
        return version > kLastVersionWithoutList;
    if (!IsMakersEditor(path))
        return false;
    version = ReadVersion(path).Packed();
    return version > kLastVersionWithoutList;
}

std::int32_t STable_PhotoEditor::IndexOf(const PhotoEditor* editor) const
{
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i] == editor)
            return i;
    return -1;
}

bool STable_PhotoEditor::AddEditor(PhotoEditor* editor)
{
    if (!editor)
        return false;
    // Paths are compared exactly: two programs may differ only in case.
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if ((*this)[i]->path == editor->path)
            return false;
    Add(editor);
    if (GetCount() == 1)
        defaultIndex_ = 0;
    return true;
}

bool STable_PhotoEditor::RemoveEditor(PhotoEditor* editor)
{
    const std::int32_t index = IndexOf(editor);
    if (index < 0 || editor->builtIn)
        return false;
    PhotoEditor* keep = index == defaultIndex_ ? nullptr : GetAtOrNull(defaultIndex_);
    DeleteAt(index);
    defaultIndex_ = -1;
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        if (keep && (*this)[i] == keep)
            defaultIndex_ = i;
        if (!keep && (*this)[i]->builtIn)
            defaultIndex_ = i;
    }
    return true;
}

void STable_PhotoEditor::Save() const
{
    if (keyPath_.empty())
        return;
    RegDeleteTree(HKEY_CURRENT_USER, keyPath_.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    HKEY multiple = nullptr;
    if (RegCreateKeyEx(key, "MultipleSupport", KEY_READ | KEY_WRITE, &multiple) != ERROR_SUCCESS)
        multiple = nullptr;
    auto setText = [](HKEY target, const std::string& name, const std::string& text) {
        RegSetValueEx(target, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
    };
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        const PhotoEditor* editor = (*this)[i];
        if (!editor->builtIn && !editor->name.empty())
            setText(key, editor->name, editor->path);
        if (editor->multipleFiles && multiple && !editor->name.empty())
            setText(multiple, editor->name, editor->path);
    }
    if (const PhotoEditor* chosen = GetAtOrNull(defaultIndex_))
        setText(key, "", chosen->name);
    if (multiple)
        RegCloseKey(multiple);
    RegCloseKey(key);
}

std::vector<std::string> EditorCommand(const PhotoEditor& editor, const std::vector<std::string>& files)
{
    if (editor.path.empty())
        return {};
    if (!IsDesktopEntry(editor.path)) {
        std::vector<std::string> argv{editor.path};
        argv.insert(argv.end(), files.begin(), files.end());
        return argv;
    }
    shell::ApplicationEntry entry;
    entry.id = std::string(files::FileName(editor.path));
    entry.name = editor.name;
    entry.exec = DesktopEntryValue(editor.path, "Exec");
    entry.path = editor.path;
    std::vector<std::vector<std::string>> commands = shell::ApplicationCommands(entry, files);
    // An entry that takes one file per start opens the first.
    if (commands.empty() && files.size() > 1)
        commands = shell::ApplicationCommands(entry, {files.front()});
    return commands.empty() ? std::vector<std::string>() : commands.front();
}
