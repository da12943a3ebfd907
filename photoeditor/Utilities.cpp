#include "photoeditor/Utilities.h"

#include "platform/ui/Dialogs.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace {

const StringResource kStrings[] = {
    {IDS_PE_CONTACT_HELP, "\\program files\\common files\\qor systems\\en\\contactinfo.chm"},
    {IDS_PE_PROFILE_NAME, "QOR Photo Editor\\31"},
    {IDS_PE_CANNOT_OPEN, "%APPTITLE% cannot open:\n%s"},
    {IDS_PE_NO_MEMORY, "There is not enough memory to complete the operation."},
    {IDS_PE_NO_STANDARD_PLUGIN,
     "The standard picture plug-in IDE_QORStd.zpm cannot be loaded. Without it parts of %APPTITLE% will not "
     "work properly."},
    {IDS_PE_UNTITLED, "Untitled"},
    {IDS_PE_VELTORA_FOLDER, "\\Qor Systems\\QORPhotoEditor\\3.1\\QORVeltora"},
    {IDS_PE_OPEN_REFUSED, "%APPTITLE% cannot open a path this long:\n%s"},
};

bool IsForbiddenInName(char c)
{
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

std::uint64_t MemInfoKilobytes(const std::string& text, const char* field)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
    }
    return 0;
}

} // namespace

HINSTANCE PhotoEditorInstance()
{
    static HINSTANCE instance = RegisterStringTable("QORPhotoEditor3", kStrings);
    return instance;
}

std::string ReplaceAll(const std::string& text, const std::string& token, const std::string& replacement,
                       std::size_t size)
{
    std::string result = text;
    if (!token.empty()) {
        for (std::size_t at = result.find(token); at != std::string::npos;
             at = result.find(token, at + replacement.size()))
            result.replace(at, token.size(), replacement);
    }
    if (size > 0 && result.size() > size - 1)
        result.resize(size - 1);
    return result;
}

std::string ReplaceAppTitle(const std::string& text)
{
    return ReplaceAll(text, kAppTitlePlaceholder, kPhotoEditorProductName);
}

std::string LoadTextWithTitle(HINSTANCE instance, UINT id, std::size_t size)
{
    const char* text = FindResourceString(instance, id);
    if (!text)
        return std::string();
    return ReplaceAll(text, kAppTitlePlaceholder, kPhotoEditorProductName, size);
}

std::uint64_t AvailableMemoryBytes()
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return std::numeric_limits<std::uint64_t>::max();
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    return (MemInfoKilobytes(all, "MemAvailable:") + MemInfoKilobytes(all, "SwapFree:")) * 1024;
}

bool CheckMemory(std::uint64_t bytes, bool warn, const MemoryProbe& probe)
{
    const std::uint64_t available = probe ? probe() : AvailableMemoryBytes();
    if (bytes < available)
        return true;
    if (warn)
        MessageBox(nullptr, LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_NO_MEMORY, 256).c_str(),
                   kPhotoEditorProductName, MB_OK | MB_ICONWARNING);
    return false;
}

std::string MakeFileNameSafe(const std::string& text)
{
    std::string result;
    std::string run;
    bool anyForbidden = false;
    for (char c : text) {
        if (!IsForbiddenInName(c)) {
            run += c;
            continue;
        }
        anyForbidden = true;
        if (!run.empty())
            result += (result.empty() ? "" : "-") + run;
        run.clear();
    }
    if (!anyForbidden)
        return text;
    if (!run.empty())
        result += (result.empty() ? "" : "-") + run;
    return result;
}

std::string CompactPathForMenu(const std::string& path, std::size_t maximum, bool keepName)
{
    const std::size_t nameAt = path.find_last_of("\\/:");
    const std::string name = nameAt == std::string::npos ? path : path.substr(nameAt + 1);
    if (path.size() <= maximum)
        return path;
    if (name.size() > maximum)
        return keepName ? name : std::string();
    // The head is the server of a network path, then the first folder when more than a drive
    // precedes the name.
    std::size_t headEnd = 0;
    if (path.rfind("\\\\", 0) == 0) {
        const std::size_t next = path.find('\\', 2);
        headEnd = next == std::string::npos ? path.size() : next;
    }
    const std::size_t folderStart = nameAt == std::string::npos ? 0 : nameAt + 1;
    if (folderStart > 3) {
        const std::size_t first = path.find_first_of("\\/", headEnd);
        const std::size_t next = first == std::string::npos ? first : path.find_first_of("\\/", first + 1);
        if (next != std::string::npos && next < folderStart)
            headEnd = next;
    }
    const std::string head = path.substr(0, headEnd);
    if (head.size() + name.size() + 5 > maximum)
        return name;
    std::string rest = path.substr(headEnd);
    if (rest.empty())
        return name;
    // Folders go from the left of the rest until head, "\..." and the rest fit.
    while (head.size() + 4 + rest.size() > maximum) {
        const std::size_t next = rest.find_first_of("\\/", 1);
        if (next == std::string::npos)
            break;
        rest = rest.substr(next);
    }
    // The ellipsis takes the separator the path itself uses.
    return head + rest[0] + "..." + rest;
}
