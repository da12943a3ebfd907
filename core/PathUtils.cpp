#include "core/PathUtils.h"

#include "core/Table.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kSeparator = '/';

bool Fits(std::size_t length)
{
    return length < MAX_PATH;
}

// Copies text into a MAX_PATH buffer; false (buffer unchanged) when it does not fit.
bool CopyOut(std::string_view text, char* buffer)
{
    if (!Fits(text.size()))
        return false;
    if (!text.empty())
        std::memmove(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// The offset of the file name's last dot; npos when the name has none.
std::size_t ExtensionDot(std::string_view path)
{
    std::size_t nameStart = path.rfind(kSeparator);
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < nameStart ? std::string_view::npos : dot;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool TruncateAbsoluteToRoot(char* path)
{
    if (!path || path[0] != kSeparator)
        return false;
    std::string root = files::GetVolumeRoot(files::AbsolutePath(path));
    if (root.back() != kSeparator)
        root += kSeparator;
    return CopyOut(root, path);
}

// ---- Wildcards ---------------------------------------------------------------------

// One UTF-8 character as a code point; a byte that does not start a well-formed
// sequence is a character of its own, kept apart from every code point.
char32_t NextChar(const unsigned char*& p)
{
    unsigned char c = *p;
    int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    char32_t value = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            length = 0;
            break;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (length == 0) {
        ++p;
        return 0x110000 + c;
    }
    p += length;
    return value;
}

struct WildToken {
    enum Kind { Literal, Any, Star, Set } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool Matches(char32_t c) const
    {
        if (kind == Any)
            return true;
        if (kind == Literal)
            return c == ch;
        bool in = false;
        for (const auto& r : ranges)
            in = in || (c >= r.first && c <= r.second);
        return in != negated;
    }
};

// The set after '[' up to the next ']'; false when there is none.
bool ParseSet(const unsigned char*& p, WildToken* token)
{
    token->kind = WildToken::Set;
    if (*p == '!') {
        token->negated = true;
        ++p;
    }
    while (*p && *p != ']') {
        if (*p == '\\' && p[1])
            ++p;
        char32_t low = NextChar(p);
        char32_t high = low;
        if (*p == '-' && p[1] && p[1] != ']') {
            ++p;
            if (*p == '\\' && p[1])
                ++p;
            high = NextChar(p);
        }
        if (low <= high)
            token->ranges.emplace_back(low, high);
    }
    if (*p != ']')
        return false;
    ++p;
    return true;
}

bool ParsePattern(const char* pattern, std::vector<WildToken>* tokens)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    while (*p) {
        WildToken token;
        if (*p == '*') {
            token.kind = WildToken::Star;
            ++p;
        } else if (*p == '?') {
            token.kind = WildToken::Any;
            ++p;
        } else if (*p == '[') {
            ++p;
            if (!ParseSet(p, &token))
                return false;
        } else {
            if (*p == '\\' && p[1])
                ++p;
            token.ch = NextChar(p);
        }
        tokens->push_back(std::move(token));
    }
    return true;
}

// ---- Unique names ------------------------------------------------------------------

std::string EscapeWildcards(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool NameTaken(const std::string& candidate, bool wildcardTest)
{
    if (files::Exists(candidate))
        return true;
    if (!wildcardTest)
        return false;
    std::string folder = files::ParentPath(candidate);
    std::string pattern = EscapeWildcards(files::FileName(candidate)) + "*";
    std::vector<std::string> names;
    files::ListFolder(folder.empty() ? "." : folder, &names);
    for (const std::string& name : names) {
        if (MatchWildcardMultibyte(name.c_str(), pattern.c_str()))
            return true;
    }
    return false;
}

// photo.jpg -> photo_2.jpg, photo_2.jpg -> photo_3.jpg, photo2.jpg -> photo2_2.jpg.
std::string NextCandidate(const std::string& candidate, char separator, std::string_view extension)
{
    std::size_t nameStart = candidate.rfind(kSeparator);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = ExtensionDot(candidate);
    std::size_t stemEnd = dot == std::string::npos ? candidate.size() : dot;
    std::size_t digits = stemEnd;
    while (digits > nameStart && candidate[digits - 1] >= '0' && candidate[digits - 1] <= '9')
        --digits;
    std::uint64_t number = 1;
    std::size_t cut = stemEnd;
    // Up to 18 digits fit; a longer run is part of the name.
    if (digits < stemEnd && stemEnd - digits <= 18 && digits > nameStart && candidate[digits - 1] == separator) {
        number = std::stoull(candidate.substr(digits, stemEnd - digits));
        cut = digits - 1;
    }
    return candidate.substr(0, cut) + separator + std::to_string(number + 1) + std::string(extension);
}

}  // namespace

// ---- Path strings ------------------------------------------------------------------

const char* GetFileNamePart(const char* path)
{
    if (!path)
        return nullptr;
    const char* slash = std::strrchr(path, kSeparator);
    return slash ? slash + 1 : path;
}

char* GetFileNamePart(char* path)
{
    return const_cast<char*>(GetFileNamePart(static_cast<const char*>(path)));
}

bool AppendPathComponent(char* path, const char* name)
{
    if (!path || !name)
        return false;
    std::string result(path);
    if (!result.empty() && result.back() != kSeparator && *name)
        result += kSeparator;
    result += name;
    return CopyOut(result, path);
}

bool SetTrailingBackslash(char* path, bool add)
{
    if (!path)
        return false;
    std::size_t length = std::strlen(path);
    if (add) {
        if (length == 0 || path[length - 1] == kSeparator)
            return true;
        if (!Fits(length + 1))
            return false;
        path[length] = kSeparator;
        path[length + 1] = '\0';
    } else if (length > 1 && path[length - 1] == kSeparator) {
        path[length - 1] = '\0';
    }
    return true;
}

char* JoinPath(char* buffer, const char* folder, const char* name)
{
    if (!buffer || !folder)
        return nullptr;
    std::string result(folder);
    if (name) {
        while (*name == kSeparator)
            ++name;
        if (!result.empty() && result.back() != kSeparator)
            result += kSeparator;
        result += name;
    }
    return CopyOut(result, buffer) ? buffer : nullptr;
}

bool ChangeExtension(const char* path, const char* extension, char* buffer)
{
    if (!path || !buffer)
        return false;
    std::string result(path);
    std::size_t dot = ExtensionDot(result);
    if (dot != std::string::npos)
        result.erase(dot);
    if (extension && *extension) {
        result += '.';
        result += extension;
    }
    return CopyOut(result, buffer);
}

bool HasExtension(const char* path, const char* extension)
{
    if (!path)
        return false;
    std::string_view wanted(extension ? extension : "");
    if (!wanted.empty() && wanted.front() == '.')
        wanted.remove_prefix(1);
    std::string_view p(path);
    std::size_t dot = ExtensionDot(p);
    if (dot == std::string_view::npos)
        return wanted.empty();
    std::string_view actual = p.substr(dot + 1);
    if (actual.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (AsciiLower(actual[i]) != AsciiLower(wanted[i]))
            return false;
    }
    return true;
}

bool SplitFolderAndName(const std::string& path, std::string* folder, std::string* name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *name = path;
        return false;
    }
    *folder = path.substr(0, slash);
    *name = path.substr(slash + 1);
    return true;
}

bool SplitPathAtSeparator(const char* path, char* folder, char* name, int mode)
{
    if (!path || !Fits(std::strlen(path)))
        return false;
    std::string_view p(path);
    std::size_t at;
    if (mode == -1) {
        std::size_t start = p.find_first_not_of(kSeparator);
        at = start == std::string_view::npos ? std::string_view::npos : p.find(kSeparator, start);
    } else {
        at = p.rfind(kSeparator);
    }
    std::string_view folderPart, namePart;
    if (at == std::string_view::npos) {
        (mode == -1 ? folderPart : namePart) = p;
    } else {
        folderPart = p.substr(0, at == 0 ? 1 : at);  // the folder of "/c" is the root
        namePart = p.substr(at + 1);
    }
    // Copies first: an output may be the path itself.
    std::string folderText(folderPart), nameText(namePart);
    if (folder)
        CopyOut(folderText, folder);
    if (name)
        CopyOut(nameText, name);
    return true;
}

bool GetParentFolder(char* path)
{
    if (!path)
        return false;
    std::string parent = files::ParentPath(path);
    if (parent.empty() || std::strcmp(path, "/") == 0 || path[std::strspn(path, "/")] == '\0')
        return false;
    return CopyOut(parent, path);
}

char* MakeFullPath(const char* path, char* buffer, int size)
{
    if (!path || !buffer || size <= 0 || !*path)
        return nullptr;
    std::string_view p(path);
    if (p.back() == kSeparator)
        return nullptr;
    std::string full = files::AbsolutePath(p);
    if (full.empty() || full == "/")
        return nullptr;
    std::string folder = files::ParentPath(full);
    std::string_view name = files::FileName(full);
    std::size_t needed = folder.size() + 1 + name.size() + 1;
    if (needed > static_cast<std::size_t>(size))
        return nullptr;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    char* namePart = buffer + folder.size() + 1;
    std::memcpy(namePart, name.data(), name.size());
    namePart[name.size()] = '\0';
    return namePart;
}

bool TruncateToRoot(char* path)
{
    return TruncateAbsoluteToRoot(path);
}

bool TruncateToRootLoose(char* path)
{
    return TruncateAbsoluteToRoot(path);
}

bool IsRootPath(const char* path)
{
    if (!path || path[0] != kSeparator)
        return false;
    std::string_view p(path);
    if (p == "/")
        return true;
    if (p.back() == kSeparator)
        p.remove_suffix(1);
    if (p.empty() || p.back() == kSeparator || files::AbsolutePath(p) != p)
        return false;
    return files::GetVolumeRoot(std::string(p)) == p;
}

bool ExpandToLongPath(const char* path, char* buffer)
{
    if (!path || !buffer || !Fits(std::strlen(path)))
        return false;
    std::string p(path);
    if (p.find('~') != std::string::npos) {
        std::string_view name = files::FileName(p);
        bool wildcard = name.find_first_of("*?") != std::string_view::npos;
        std::string mustExist = wildcard ? files::ParentPath(p) : p;
        if (!mustExist.empty() && !files::Exists(mustExist))
            return false;
    }
    return CopyOut(p, buffer);
}

bool MatchWildcardMultibyte(const char* name, const char* pattern)
{
    if (!name || !pattern)
        return false;
    std::vector<WildToken> tokens;
    if (!ParsePattern(pattern, &tokens))
        return false;
    std::vector<char32_t> chars;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p;)
        chars.push_back(NextChar(p));

    // Greedy match that backtracks to the last star: linear in practice, never
    // exponential.
    std::size_t i = 0, t = 0, starToken = std::string::npos, starChar = 0;
    while (i < chars.size()) {
        if (t < tokens.size() && tokens[t].kind == WildToken::Star) {
            starToken = t++;
            starChar = i;
        } else if (t < tokens.size() && tokens[t].Matches(chars[i])) {
            ++i;
            ++t;
        } else if (starToken != std::string::npos) {
            t = starToken + 1;
            i = ++starChar;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == WildToken::Star)
        ++t;
    return t == tokens.size();
}

// ---- PathTokenizer -----------------------------------------------------------------

PathTokenizer::PathTokenizer(const char* text)
{
    std::string_view p(text ? text : "");
    while (!p.empty() && p.back() == separator)
        p.remove_suffix(1);
    valid = CopyOut(p, path);
}

bool PathTokenizer::NextComponent(char* buffer)
{
    if (!cursor || !buffer)
        return false;
    if (cursor == path && *cursor == separator && !(flags & 1)) {
        while (*cursor == separator)
            ++cursor;
    }
    if (*cursor == '\0') {
        cursor = nullptr;
        return false;
    }
    char* end = std::strchr(cursor, separator);
    std::size_t length = end ? static_cast<std::size_t>(end - cursor) : std::strlen(cursor);
    std::memcpy(buffer, cursor, length);
    buffer[length] = '\0';
    cursor = end && end[1] ? end + 1 : nullptr;
    return true;
}

bool PathTokenizer::StartsWith(const char* folder) const
{
    if (!folder || !*folder)
        return false;
    std::string_view f(folder);
    while (!f.empty() && f.back() == separator)
        f.remove_suffix(1);
    std::string_view p(path);
    return p.size() >= f.size() && p.compare(0, f.size(), f) == 0 &&
           (p.size() == f.size() || p[f.size()] == separator);
}

// ---- Files and folders -------------------------------------------------------------

bool GetFileTimeAndSize(const char* path, FILETIME* lastWrite, std::uint64_t* size)
{
    if (!path)
        return false;
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts, true) != ERROR_SUCCESS || facts.isFolder)
        return false;
    if (lastWrite)
        *lastWrite = facts.lastWrite;
    if (size)
        *size = facts.size;
    return true;
}

bool CreateFolderPath(const char* path)
{
    return path && *path && files::CreateFolders(path) == ERROR_SUCCESS;
}

void CreateFolderChain(const char* path)
{
    if (path && *path)
        files::CreateFolders(path);
}

bool DeleteFolderTree(const char* path)
{
    return path && *path && files::RemoveFolderTree(path) == ERROR_SUCCESS;
}

bool IsFolderWritable(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string temp;
    if (files::MakeTempFile(folder, "qor", &temp) != ERROR_SUCCESS)
        return false;
    std::remove(temp.c_str());
    return true;
}

bool MakeTempFileName(char* buffer, const char* prefix)
{
    if (!buffer)
        return false;
    std::string temp;
    if (files::MakeTempFile(files::TempFolder(), prefix ? prefix : "", &temp) != ERROR_SUCCESS)
        return false;
    if (CopyOut(temp, buffer))
        return true;
    std::remove(temp.c_str());
    return false;
}

bool MakeUniqueFileName(const char* path, char* buffer, char separator, bool wildcardTest)
{
    if (!path || !*path || !buffer || !Fits(std::strlen(path)))
        return false;
    if (separator == 0)
        separator = '_';
    if (separator == kSeparator)
        return false;
    std::string candidate(path);
    std::size_t dot = ExtensionDot(candidate);
    std::string extension = dot == std::string::npos ? std::string() : candidate.substr(dot);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        if (!Fits(candidate.size()))
            return false;
        if (!NameTaken(candidate, wildcardTest)) {
            LONG rc = files::CreateNewFile(candidate);
            if (rc == ERROR_SUCCESS)
                return CopyOut(candidate, buffer);
            if (rc != ERROR_FILE_EXISTS)
                return false;  // another caller took it first: go on to the next name
        }
        candidate = NextCandidate(candidate, separator, extension);
    }
    return false;
}

bool GetDiskFreeSpaceOfPath(const char* path, std::uint64_t* freeBytes, std::uint64_t* totalBytes)
{
    if (!path || !*path)
        return false;
    std::string root = files::GetVolumeRoot(files::AbsolutePath(path));
    return files::GetDiskSpace(root, freeBytes, totalBytes) == ERROR_SUCCESS;
}

bool GetVolumeLabel(const char* root, char* buffer, int size)
{
    if (!root || !buffer || size <= 0)
        return false;
    buffer[0] = '\0';
    files::VolumeInfo info;
    if (files::GetVolumeInfo(root, &info) != ERROR_SUCCESS || info.label.size() >= static_cast<std::size_t>(size))
        return false;
    std::memcpy(buffer, info.label.c_str(), info.label.size() + 1);
    return true;
}

char* StrDupNew(const char* text)
{
    return NewStringCopy(text);
}

WCHAR* WStrDupNew(const WCHAR* text)
{
    std::u16string_view t(text ? text : u"");
    auto* copy = new WCHAR[t.size() + 1];
    std::memcpy(copy, t.data(), t.size() * sizeof(WCHAR));
    copy[t.size()] = 0;
    return copy;
}

// ---- Item id lists and shortcuts ---------------------------------------------------

UINT ItemIDListSize(LPCITEMIDLIST list)
{
    return static_cast<UINT>(shell::ItemIdListBytes(list));
}

bool IsSameItemIDList(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    if (!a || !b)
        return false;
    std::size_t size = shell::ItemIdListBytes(a);
    return size == shell::ItemIdListBytes(b) && std::memcmp(a, b, size) == 0;
}

LPITEMIDLIST CopyItemIDList(LPCITEMIDLIST list)
{
    return shell::CopyItemIdList(list);
}

LPITEMIDLIST ConcatItemIDLists(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    return shell::ConcatItemIdLists(a, b);
}

void FreeItemIDList(LPITEMIDLIST list)
{
    shell::FreeItemIdList(list);
}

LPITEMIDLIST SplitParentItemIDList(LPCITEMIDLIST list, LPITEMIDLIST* last)
{
    if (last)
        *last = nullptr;
    if (!list)
        return nullptr;
    int count = shell::ItemIdListCount(list);
    LPITEMIDLIST parent = shell::ItemIdListHead(list, count > 0 ? count - 1 : 0);
    if (last && count > 0)
        *last = shell::ItemIdListTail(list, count - 1);
    return parent;
}

char* StrRetToNewString(const shell::ShellFolder* folder, LPCITEMIDLIST item, DWORD flags)
{
    if (!folder || !item)
        return nullptr;
    std::string name = folder->DisplayNameOf(item, flags);
    return name.empty() ? nullptr : NewStringCopy(name.c_str());
}

LPITEMIDLIST ParseDisplayNameToIDList(const shell::ShellFolder* folder, const char* path, DWORD* attributes)
{
    if (!folder || !path)
        return nullptr;
    return folder->ParseDisplayName(path, attributes);
}

LPITEMIDLIST PathToIDList(const char* path, DWORD* attributes)
{
    shell::ShellFolder desktop;
    return ParseDisplayNameToIDList(&desktop, path, attributes);
}

shell::ShellFolder* BindToShellFolder(LPCITEMIDLIST absolute)
{
    return absolute ? shell::ShellFolder::Bind(absolute) : nullptr;
}

shell::ShellFolder* PathToShellFolder(const char* path)
{
    LPITEMIDLIST list = PathToIDList(path, nullptr);
    shell::ShellFolder* folder = BindToShellFolder(list);
    FreeItemIDList(list);
    return folder;
}

HRESULT CreateShortcut(LPCITEMIDLIST target, const char* linkPath, const char* description)
{
    shell::ItemIdRecord record;
    if (!target || !linkPath || !shell::ItemIdListToRecord(target, &record) ||
        record.root != shell::ShellRoot::FileSystem)
        return E_INVALIDARG;
    LONG rc = shell::CreateShortcutFile(record.path, linkPath, description ? description : "");
    return HRESULT_FROM_WIN32(rc);
}

HRESULT CreateShortcutToPath(const char* targetPath, const char* linkPath, const char* description)
{
    LPITEMIDLIST list = PathToIDList(targetPath, nullptr);
    if (!list)
        return E_FAIL;
    HRESULT hr = CreateShortcut(list, linkPath, description);
    FreeItemIDList(list);
    return hr;
}

HRESULT ResolveShortcut(const char* linkPath, char** path, DWORD resolveFlags, bool resolve,
                        bool tryInternetShortcut, LPITEMIDLIST* list)
{
    if (path)
        *path = nullptr;
    if (list)
        *list = nullptr;
    if (!linkPath || !path)
        return E_INVALIDARG;
    shell::ShortcutTarget target;
    LONG rc = shell::ReadShortcutFile(linkPath, &target);
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    if (!target.path.empty()) {
        if (resolve && !files::Exists(target.path))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        *path = NewStringCopy(target.path.c_str());
        return S_OK;
    }
    // A web shortcut has no local path and no item id list.
    if (!tryInternetShortcut || target.url.empty())
        return E_FAIL;
    *path = NewStringCopy(target.url.c_str());
    return S_OK;
}
