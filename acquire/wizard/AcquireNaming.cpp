#include "acquire/wizard/AcquireNaming.h"

#include "acquire/wizard/AcquireResources.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/shell/ItemIdList.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace acquire {

namespace {

// The date and time the picture was taken: EXIF tag 0x9003, field 61 of group 8.
constexpr int kImageGroup = 8;
constexpr int kDateTakenField = 61;
constexpr char kDefaultPlaceholder[] = "<圖像:原始日期/時間>";

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

std::string FormatUnique(const std::string& base, int n, const std::string& extension)
{
    std::string pattern = AcquireString(IDS_UNIQUE_NAME_FORMAT);
    const auto put = [&pattern](const std::string& token, const std::string& value) {
        const auto at = pattern.find(token);
        if (at != std::string::npos)
            pattern.replace(at, token.size(), value);
    };
    put("%1", "\x01");
    put("%2!d!", "\x02");
    put("%3", "\x03");
    put("\x01", base);
    put("\x02", std::to_string(n));
    put("\x03", extension);
    return pattern;
}

std::size_t LastSlash(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

bool IsValidNameCharacter(unsigned char c)
{
    return c >= 0x20 && c != 0x7F && std::strchr("\\/:*?\"<>|", c) == nullptr;
}

bool IsValidName(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsValidNameCharacter(static_cast<unsigned char>(c)); });
}

std::string ReplaceInvalidNameCharacters(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (!IsValidNameCharacter(static_cast<unsigned char>(c)))
            c = '-';
    return out;
}

bool IsDateName(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

std::string TodayFolderName()
{
    return ReplaceInvalidNameCharacters(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

std::string NowFileName()
{
    const QString text = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return ReplaceInvalidNameCharacters(text.toStdString());
}

std::string CutToBytes(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    // Back off over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string ExpandCounterRuns(const std::string& text, long long counter)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '#') {
            out += text[i++];
            continue;
        }
        std::size_t run = 0;
        while (i + run < text.size() && text[i + run] == '#')
            ++run;
        char digits[64];
        std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(std::min<std::size_t>(run, 40)), counter);
        out += digits;
        i += run;
    }
    return out;
}

std::string DefaultNameTemplate(CDataManagerContext* context)
{
    std::string placeholder = kDefaultPlaceholder;
    auto* full = dynamic_cast<DataManager::CDataManagerContext*>(context);
    if (DataManager::CMetadataManager* manager = full ? full->GetMetadataManager() : nullptr)
        placeholder = DataManager::CMetadataUtility::FormatFieldToken(*manager, kImageGroup, kDateTakenField);
    return placeholder + "_####";
}

bool ExpandNameTemplate(CDataManagerContext* context, const std::string& nameTemplate, std::string* result,
                        const DirEntryRefCountPtr& entry, long long counter)
{
    if (!entry) {
        *result = AcquireString(IDS_NOT_AVAILABLE);
        return false;
    }
    const std::string fields = context ? context->GetFieldText(entry, nameTemplate) : nameTemplate;
    // Invalid characters go before the counter runs, so a value can never reach another folder.
    *result = CutToBytes(ExpandCounterRuns(ReplaceInvalidNameCharacters(fields), counter), kMaxNameBytes);
    return true;
}

std::string ExtensionOf(const std::string& path)
{
    const std::size_t start = LastSlash(path);
    const auto dot = path.find_last_of('.');
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

std::string WithoutExtension(const std::string& path)
{
    return path.substr(0, path.size() - ExtensionOf(path).size());
}

std::string FitName(const std::string& name, const std::string& extension)
{
    if (extension.size() >= kMaxNameBytes)
        return {};
    return CutToBytes(name, kMaxNameBytes - extension.size());
}

bool MakeUniquePath(std::string* path)
{
    if (!Exists(*path))
        return true;
    const std::string extension = ExtensionOf(*path);
    const std::string base = WithoutExtension(*path);
    const std::size_t nameStart = LastSlash(base);
    const std::string folder = base.substr(0, nameStart);
    for (int n = 2; n < 1000000; ++n) {
        // Room for the number: the name part is cut, never the folder.
        const std::string probe = FormatUnique(std::string(), n, extension);
        if (probe.size() >= kMaxNameBytes)
            return false;
        const std::string name = CutToBytes(base.substr(nameStart), kMaxNameBytes - probe.size());
        const std::string candidate = folder + FormatUnique(name, n, extension);
        if (candidate.size() > kMaxPathBytes)
            return false;
        if (!Exists(candidate)) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

int ResolveNameConflict(int* remembered, std::string* path, const ConflictAsker& ask, int* cancel, int* skip)
{
    if (!Exists(*path))
        return 1;
    if (*remembered == -1) {
        const int choice = ask ? ask() : -1;
        if (choice < kConflictUnique || choice > kConflictReplace) {
            *cancel = 1;
            return 0;
        }
        *remembered = choice;
    }
    switch (*remembered) {
    case kConflictUnique:
        return MakeUniquePath(path) ? 1 : 0;
    case kConflictSkip:
        *skip = 1;
        return 1;
    case kConflictReplace: {
        std::error_code error;
        // A read-only file is made writable first, as a delete of it would need.
        std::filesystem::permissions(*path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                     error);
        return std::filesystem::remove(*path, error) && !error ? 1 : 0;
    }
    default:
        *cancel = 1;
        return 0;
    }
}

std::vector<std::string> SubFolderNamesToStore(const std::string& current, const std::vector<std::string>& others)
{
    std::vector<std::string> names;
    const auto take = [&names](const std::string& name) {
        if (names.size() < kMaxSubFolderNames && !name.empty() && !IsDateName(name) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    take(current);
    for (const std::string& name : others)
        take(name);
    return names;
}

std::vector<std::uint8_t> PackNames(const std::vector<std::string>& names)
{
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

std::vector<std::string> UnpackNames(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < size && bytes[at] != 0 && names.size() < kMaxSubFolderNames) {
        std::size_t end = at;
        while (end < size && bytes[end] != 0)
            ++end;
        names.emplace_back(reinterpret_cast<const char*>(bytes + at), end - at);
        at = end + 1;
    }
    return names;
}

int AddRecentFolder(std::vector<std::string>& folders, const std::string& folder, bool atTop)
{
    const auto found = std::find(folders.begin(), folders.end(), folder);
    if (found != folders.end())
        return static_cast<int>(found - folders.begin());
    if (folders.size() >= kMaxRecentFolders)
        folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(kMaxRecentFolders - 1), folders.end());
    if (atTop) {
        folders.insert(folders.begin(), folder);
        return 0;
    }
    folders.push_back(folder);
    return static_cast<int>(folders.size() - 1);
}

std::vector<std::uint8_t> PackFolders(const std::vector<std::string>& folders)
{
    std::vector<std::uint8_t> bytes;
    for (const std::string& folder : folders) {
        LPITEMIDLIST list = shell::ItemIdListFromPath(folder);
        if (!list)
            continue;
        const std::vector<std::uint8_t> one = shell::ItemIdListToBytes(list);
        shell::FreeItemIdList(list);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<std::string> UnpackFolders(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<std::string> folders;
    std::size_t at = 0;
    while (at + 2 <= size && folders.size() < kMaxRecentFolders) {
        // One list: items of a 16-bit size each, up to the zero terminator.
        std::size_t end = at;
        std::size_t item = 0;
        while (end + 2 <= size && (item = bytes[end] | (std::size_t{bytes[end + 1]} << 8)) != 0) {
            if (item < 2 || item > size - end)
                return folders;
            end += item;
        }
        if (end + 2 > size || end == at)
            break; // a bad list, or the empty one that ends them
        LPITEMIDLIST list = shell::ItemIdListFromBytes(bytes + at, end + 2 - at);
        shell::ItemIdRecord record;
        const bool read = list && shell::ItemIdListToRecord(list, &record);
        shell::FreeItemIdList(list);
        if (!read || record.path.empty())
            break;
        folders.push_back(record.path);
        at = end + 2;
    }
    return folders;
}

bool FreeBytes(const std::string& path, std::uint64_t* bytes)
{
    std::uint64_t total = 0;
    return files::GetDiskSpace(path, bytes, &total) == ERROR_SUCCESS;
}

bool IsFolderWritable(const std::string& folder)
{
    std::string probe;
    if (files::MakeTempFile(folder, "QOR", &probe) != ERROR_SUCCESS)
        return false;
    std::error_code error;
    std::filesystem::remove(probe, error);
    return true;
}

} // namespace acquire
