#include "browser/PhotoEditors.h"

#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"

#include <cstring>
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

std::string DisplayName(const std::string& path)
{
    std::string name(files::FileName(path));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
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
        Add(new PhotoEditor{path, DisplayName(path), 1, 0, 0});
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
