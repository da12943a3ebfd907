#include "maintenance/backup/BackupSet.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/locale/Locale.h"
#include "platform/shell/Shell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace backup {
namespace {

// An index holds a few paths and names; anything much larger is not one.
constexpr std::size_t kMaxIndexSize = 64 * 1024;
constexpr int kMaxFolderNumber = 10000;

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that stands for nothing in particular: empty, the file system's root (or another
// path ending in '/'), or a name without any folder.
bool IsUsableBase(const std::string& folder)
{
    return !folder.empty() && folder.back() != '/' && folder.find('/') != std::string::npos;
}

// The folder that holds base, with its final '/'.
std::string ParentWithSlash(const std::string& base)
{
    return base.substr(0, base.rfind('/') + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutLeadingSlashes(const std::string& folder)
{
    std::size_t slashes = 0;
    while (slashes < folder.size() && folder[slashes] == '/')
        ++slashes;
    return folder.substr(slashes);
}

// The source folder as it is placed in the set: below the root folder keeping the root's own
// name, else below the first special folder that holds it keeping that folder's name, else
// without its leading slashes. Only the leading parent is cut: a folder deeper down with the
// same name as the root's parent stays as it is.
std::string ShortenFolder(const std::string& folder, const std::string& rootFolder, const SpecialFolders& folders)
{
    if (IsUsableBase(rootFolder)) {
        if (!StartsWith(folder, rootFolder))
            return WithoutLeadingSlashes(folder);
        return folder.substr(ParentWithSlash(rootFolder).size());
    }
    for (const std::string* special :
         {&folders.myPictures, &folders.myVideo, &folders.myMusic, &folders.myDocuments, &folders.desktop}) {
        if (IsUsableBase(*special) && StartsWith(folder, *special))
            return folder.substr(ParentWithSlash(*special).size());
    }
    return WithoutLeadingSlashes(folder);
}

// The name an item takes when it cannot keep its own: the asset id and the extension, when
// that is shorter than six characters with its dot (a name without a dot counts as one whole
// extension, one character longer).
std::string IdName(std::int64_t id, const std::string& name)
{
    const auto dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot);
    const std::size_t length = dot == std::string::npos ? name.size() + 1 : extension.size();
    return std::to_string(id) + (length < 6 ? extension : std::string());
}

int ComponentCount(const std::string& folder, bool* longComponent)
{
    int count = 0;
    *longComponent = false;
    std::size_t at = 0;
    while (at < folder.size()) {
        const std::size_t end = std::min(folder.find('/', at), folder.size());
        if (end > at) {
            ++count;
            *longComponent = *longComponent || end - at > 63;
        }
        at = end + 1;
    }
    return count;
}

struct Limits {
    bool disc;
    std::string prefix; // the set folder's path and '/'
};

void MapItem(CDBBackupItemRec& item, const Limits& limits, const std::string& rootFolder,
             const SpecialFolders& folders)
{
    const auto slash = item.source.rfind('/');
    const std::string sourceFolder = slash == std::string::npos ? std::string() : item.source.substr(0, slash);
    const std::string name = slash == std::string::npos ? item.source : item.source.substr(slash + 1);
    std::string folder = ShortenFolder(sourceFolder, rootFolder, folders);
    const long long room = static_cast<long long>(limits.prefix.size());
    bool rename = false;
    long long nameLimit = 259;
    if (limits.disc) {
        bool longComponent = false;
        const int components = ComponentCount(folder, &longComponent);
        nameLimit = (240 - components) / 2;
        rename = static_cast<long long>(folder.size()) > nameLimit - room - 26 || longComponent;
    } else {
        rename = static_cast<long long>(folder.size()) > 234 - room;
    }
    if (rename)
        folder.clear();
    const std::string destinationFolder = folder.empty() ? limits.prefix : limits.prefix + folder + "/";
    const bool tooLong = static_cast<long long>(destinationFolder.size() + name.size()) > nameLimit ||
                         (limits.disc && name.size() > 63);
    item.destination = destinationFolder + (rename || tooLong ? IdName(item.id, name) : name);
    if (limits.disc)
        std::replace(item.destination.begin(), item.destination.end(), ';', '_');
}

bool MapPaths(std::vector<CDBBackupItemRec>& items, const Limits& limits, const std::string& rootFolder,
              const SpecialFolders& folders)
{
    const long long first = limits.disc ? 94 : 234;
    if (first - static_cast<long long>(limits.prefix.size()) < 0)
        return false;
    std::sort(items.begin(), items.end(), CompareItemsByPath);
    for (CDBBackupItemRec& item : items)
        if (!item.source.empty())
            MapItem(item, limits, rootFolder, folders);
    return true;
}

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string Decimal(long long value)
{
    return std::to_string(value);
}

const char* Bool(std::int32_t value)
{
    return value ? "TRUE" : "FALSE";
}

bool ParseNumber(const std::string& text, long long* value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && at == end && !text.empty();
}

// Folds ASCII letters, as the file names of a set compare.
int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = AsciiToLower(a[i]), y = AsciiToLower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<std::string> Components(const std::string& folder)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= folder.size()) {
        const std::size_t end = std::min(folder.find('/', at), folder.size());
        if (end > at)
            parts.push_back(folder.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The folder part of a path ("" for a file in the file system's root); false for a bare name.
bool FolderPart(const std::string& path, std::string* folder)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    *folder = path.substr(0, slash);
    return true;
}

} // namespace

// ---- Special folders

bool GetSpecialFolderPath(std::string* path, int csidl)
{
    shell::SpecialFolder kind;
    switch (csidl) {
    case CSIDL_PERSONAL:
        kind = shell::SpecialFolder::Documents;
        break;
    case CSIDL_MYMUSIC:
        kind = shell::SpecialFolder::Music;
        break;
    case CSIDL_MYVIDEO:
        kind = shell::SpecialFolder::Videos;
        break;
    case CSIDL_DESKTOPDIRECTORY:
        kind = shell::SpecialFolder::Desktop;
        break;
    case CSIDL_MYPICTURES:
        kind = shell::SpecialFolder::Pictures;
        break;
    default:
        return false;
    }
    const std::string folder = shell::GetSpecialFolder(kind);
    // The user-folders convention turns a folder off by pointing it at the home folder.
    if (folder.empty() || folder == shell::GetSpecialFolder(shell::SpecialFolder::Home) || !IsFolder(folder))
        return false;
    *path = folder;
    return true;
}

bool GetDesktopPath(std::string* path)
{
    return GetSpecialFolderPath(path, CSIDL_DESKTOPDIRECTORY);
}

bool GetMyDocumentsPath(std::string* path)
{
    return GetSpecialFolderPath(path, CSIDL_PERSONAL);
}

SpecialFolders CurrentSpecialFolders()
{
    SpecialFolders folders;
    GetSpecialFolderPath(&folders.myPictures, CSIDL_MYPICTURES);
    GetSpecialFolderPath(&folders.myVideo, CSIDL_MYVIDEO);
    GetSpecialFolderPath(&folders.myMusic, CSIDL_MYMUSIC);
    GetMyDocumentsPath(&folders.myDocuments);
    GetDesktopPath(&folders.desktop);
    return folders;
}

// ---- The set folder and its index

std::string SetFolderBaseName(const SYSTEMTIME& localDate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s_%04u-%02u-%02u", kSetFolderPrefix, localDate.wYear, localDate.wMonth,
                  localDate.wDay);
    return text;
}

std::string FirstFreeSetFolder(const std::string& folder, const std::string& baseName,
                               const std::function<bool(const std::string&)>& exists)
{
    const std::string base = WithSlash(folder) + baseName;
    if (!exists(base))
        return base;
    for (int n = 1; n <= kMaxFolderNumber; ++n) {
        const std::string candidate = base + "(" + std::to_string(n) + ")";
        if (!exists(candidate))
            return candidate;
    }
    return std::string();
}

std::string CreateSetFolder(const std::string& destination, const SYSTEMTIME& localDate)
{
    std::string made;
    FirstFreeSetFolder(destination, SetFolderBaseName(localDate), [&made](const std::string& candidate) {
        if (mkdir(candidate.c_str(), 0777) == 0) {
            made = candidate;
            return false;
        }
        // Only a name that is taken moves on to the next; any other failure ends the search.
        return errno == EEXIST;
    });
    return made;
}

std::string FormatBackupIndex(const CDBBackupUnitRec& unit, const SpecialFolders& folders)
{
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        text.append(key).append("::").append(value).append("\n");
    };
    line("Name", unit.name);
    line("Date", Decimal(static_cast<long long>(unit.date.value)));
    line("RootID", Decimal(unit.rootId));
    line("UnitID", Decimal(unit.unitId));
    line("SpanID", Decimal(unit.spanId));
    line("RootFolderID", Decimal(unit.folderId));
    line("RootFlags", Decimal(unit.typeFlags));
    line("RootFolder", unit.folder);
    line("BackupPath", unit.location);
    line("Default", Bool(unit.isDefault));
    line("SerialNumber", Decimal(unit.serial));
    line("Desktop", folders.desktop);
    line("My Documents", folders.myDocuments);
    if (!folders.myPictures.empty())
        line("My Pictures", folders.myPictures);
    if (!folders.myVideo.empty())
        line("My Video", folders.myVideo);
    if (!folders.myMusic.empty())
        line("My Music", folders.myMusic);
    line("Label", unit.label);
    line("Update No", Decimal(unit.updateNo));
    line("Master", Bool(unit.master));
    text.push_back('\0');
    return text;
}

namespace {

// One key of the index; false when its value is not what the key takes.
bool TakeIndexValue(const std::string& key, const std::string& value, CDBBackupUnitRec* unit, bool* sawName,
                    bool* sawUnit)
{
    long long number = 0;
    const auto asNumber = [&](auto* field) {
        if (!ParseNumber(value, &number))
            return false;
        *field = static_cast<std::remove_pointer_t<decltype(field)>>(number);
        return true;
    };
    if (key == "Name") {
        unit->name = value;
        *sawName = true;
    } else if (key == "Date") {
        if (!ParseNumber(value, &number))
            return false;
        unit->date = DBFileTime(static_cast<ULONGLONG>(number));
    } else if (key == "RootID") {
        return asNumber(&unit->rootId);
    } else if (key == "UnitID") {
        *sawUnit = true;
        return asNumber(&unit->unitId);
    } else if (key == "SpanID") {
        return asNumber(&unit->spanId);
    } else if (key == "RootFolderID") {
        return asNumber(&unit->folderId);
    } else if (key == "RootFlags") {
        return asNumber(&unit->typeFlags);
    } else if (key == "RootFolder") {
        unit->folder = value;
    } else if (key == "BackupPath") {
        unit->location = value;
    } else if (key == "Default") {
        unit->isDefault = value == "TRUE";
    } else if (key == "SerialNumber") {
        return asNumber(&unit->serial);
    } else if (key == "Desktop") {
        unit->desktop = value;
    } else if (key == "My Documents") {
        unit->myDocuments = value;
    } else if (key == "My Pictures") {
        unit->myPictures = value;
    } else if (key == "My Video") {
        unit->myVideo = value;
    } else if (key == "My Music") {
        unit->myMusic = value;
    } else if (key == "Label") {
        unit->label = value;
    } else if (key == "Update No") {
        return asNumber(&unit->updateNo);
    } else if (key == "Master") {
        unit->master = value == "TRUE";
    } else if (key == "UnitFlags") {
        return asNumber(&unit->master);
    }
    return true;
}

} // namespace

bool ParseBackupIndex(const std::string& text, CDBBackupUnitRec* unit)
{
    const std::string body = text.substr(0, text.find('\0'));
    bool sawName = false, sawUnit = false;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t end = std::min(body.find('\n', at), body.size());
        const std::string line = body.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        const auto separator = line.find("::");
        if (separator == std::string::npos)
            return false;
        if (!TakeIndexValue(line.substr(0, separator), line.substr(separator + 2), unit, &sawName, &sawUnit))
            return false;
    }
    return sawName && sawUnit;
}

bool ReadBackupIndex(const std::string& path, CDBBackupUnitRec* unit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text(kMaxIndexSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() > static_cast<std::streamsize>(kMaxIndexSize))
        return false;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseBackupIndex(text, unit);
}

// ---- Names and labels

void GetDiscName(const CDBBackupUnitRec& unit, std::string* name)
{
    *name = unit.updateNo < 2 ? unit.name : unit.name + "(" + std::to_string(unit.updateNo) + ")";
}

std::string MakeDiscLabelText(const std::string& name, int updateNo)
{
    constexpr std::size_t kLabelLength = 16;
    const std::string suffix = updateNo < 2 ? std::string() : "(" + std::to_string(updateNo) + ")";
    const std::size_t room = suffix.size() < kLabelLength ? kLabelLength - suffix.size() : 0;
    return name.substr(0, Utf8CutLength(name.data(), name.size(), room)) + suffix;
}

bool FormatBackupDate(const FILETIME& when, std::string* text)
{
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&when, &local) || !FileTimeToSystemTime(&local, &st))
        return false;
    char date[128], time[64];
    if (::FormatDateText(st, "MMMM dd yyyy", date, sizeof date) <= 0 ||
        ::FormatTimeText(st, " HH:mm:ss", time, sizeof time) <= 0)
        return false;
    *text = std::string(date) + time;
    return true;
}

// ---- Ordering and numbering

bool CompareItemsById(const CDBBackupItemRec& a, const CDBBackupItemRec& b)
{
    return a.id > b.id;
}

bool CompareItemsByPath(const CDBBackupItemRec& a, const CDBBackupItemRec& b)
{
    if (a.source.empty())
        return false;
    if (b.source.empty())
        return true;
    std::string folderA, folderB;
    if (!FolderPart(a.source, &folderA))
        return false;
    if (!FolderPart(b.source, &folderB))
        return true;
    const std::vector<std::string> partsA = Components(folderA), partsB = Components(folderB);
    for (std::size_t i = 0; i < partsA.size() && i < partsB.size(); ++i)
        if (const int order = CompareNoCase(partsA[i], partsB[i]))
            return order < 0;
    if (partsA.size() != partsB.size())
        return partsA.size() < partsB.size();
    return CompareNoCase(a.source, b.source) < 0;
}

bool CompareUnitsByRoot(const CDBBackupUnitRec& a, const CDBBackupUnitRec& b)
{
    return a.rootId != b.rootId ? a.rootId < b.rootId : a.unitId < b.unitId;
}

bool CompareUnitsByDate(const CDBBackupUnitRec& a, const CDBBackupUnitRec& b)
{
    return a.date.value > b.date.value;
}

void NormalizeBackupList(std::vector<CDBBackupUnitRec>& units)
{
    std::sort(units.begin(), units.end(), CompareUnitsByRoot);
    std::int64_t root = 0;
    std::int64_t span = 0;
    DBFileTime firstDate;
    int counter = 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        CDBBackupUnitRec& unit = units[i];
        CDBBackupUnitRec* previous = i > 0 ? &units[i - 1] : nullptr;
        if (i == 0 || unit.rootId != root) {
            if (previous && previous->spanId > 0)
                previous->master = 1;
            root = unit.rootId;
            firstDate = unit.date;
            counter = 1;
            span = unit.spanId;
        }
        unit.rootDate = firstDate;
        unit.updateNo = counter++;
        if (unit.spanId != span) {
            if (span > 0) {
                if (previous)
                    previous->master = 1;
            } else if (previous && unit.spanId > 0 && unit.spanId != unit.unitId && unit.spanId == previous->unitId) {
                previous->spanId = previous->unitId;
            }
            span = unit.spanId;
        }
    }
}

// ---- Where files go

bool MapFolderPaths(std::vector<CDBBackupItemRec>& items, const std::string& setFolder,
                    const std::string& rootFolder, const SpecialFolders& folders)
{
    return MapPaths(items, Limits{false, WithSlash(setFolder)}, rootFolder, folders);
}

bool MapDiscPaths(std::vector<CDBBackupItemRec>& items, const std::string& setFolder, const std::string& rootFolder,
                  const SpecialFolders& folders)
{
    return MapPaths(items, Limits{true, WithSlash(setFolder)}, rootFolder, folders);
}

std::string JoinLocation(const std::string& destination, const std::string& setFolder)
{
    std::string folder = setFolder;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return StartsWith(destination, folder + "/") ? destination.substr(folder.size()) : std::string();
}

} // namespace backup
