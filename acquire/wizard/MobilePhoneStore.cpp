#include "acquire/wizard/MobilePhoneStore.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kDatabase[] = "MobilePhoneDatabase";
constexpr char kScan1[] = "MobilePhoneLastScan1";
constexpr char kScan2[] = "MobilePhoneLastScan2";
constexpr char kPhoneFolderValue[] = "MobilePhoneFolder";
constexpr char kTime[] = "MobilePhoneLastModifiedTime";
constexpr char kSize[] = "MobilePhoneFileSize";
constexpr char kIsFile[] = "MobilePhoneIsFile";
// Folder levels below the phone folder that a stored scan is read to; a damaged store
// cannot lead the walk on for ever.
constexpr int kMaxDepth = 64;

std::string ReadText(HKEY key, const char* name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return {};
    std::string text(size, '\0');
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    text.resize(std::strlen(text.c_str()));
    return text;
}

void WriteText(HKEY key, const char* name, const std::string& text)
{
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

template <typename T>
bool ReadExact(HKEY key, const char* name, T* value)
{
    DWORD type = 0;
    DWORD size = sizeof(T);
    return RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           size == sizeof(T);
}

void Close(HKEY& key)
{
    if (key)
        RegCloseKey(key);
    key = nullptr;
}

} // namespace

MobilePhoneStore::~MobilePhoneStore()
{
    CloseKeys();
}

void MobilePhoneStore::CloseKeys()
{
    Close(previous_);
    Close(current_);
    Close(root_);
}

bool MobilePhoneStore::IsOpen() const
{
    return current_ != nullptr;
}

bool MobilePhoneStore::Open(HKEY root, const std::string& keyPath, const std::string& sourceFolder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CloseKeys();
    known_.clear();
    previousName_.clear();
    currentName_.clear();
    if (RegCreateKeyEx(root, keyPath.c_str(), KEY_ALL_ACCESS, &root_) != ERROR_SUCCESS) {
        root_ = nullptr;
        return false;
    }
    const std::string database = ReadText(root_, kDatabase);
    if (!database.empty() && RegOpenKeyEx(root_, database.c_str(), KEY_ALL_ACCESS, &previous_) == ERROR_SUCCESS)
        previousName_ = database;
    else
        previous_ = nullptr;
    currentName_ = strcasecmp(previousName_.c_str(), kScan1) == 0 ? kScan2 : kScan1;
    // What an earlier, uncommitted run left in the new scan's key is no record of this one.
    RegDeleteTree(root_, currentName_.c_str());
    if (RegCreateKeyEx(root_, currentName_.c_str(), KEY_ALL_ACCESS, &current_) != ERROR_SUCCESS) {
        current_ = nullptr;
        CloseKeys();
        return false;
    }
    if (previous_ && strcasecmp(ReadText(previous_, kPhoneFolderValue).c_str(), sourceFolder.c_str()) == 0)
        ReadScan(previous_, {}, 0);
    WriteText(current_, kPhoneFolderValue, sourceFolder);
    source_ = sourceFolder;
    return true;
}

void MobilePhoneStore::ReadScan(HKEY key, const std::string& relative, int depth)
{
    if (depth > kMaxDepth)
        return;
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    for (const std::string& child : names) {
        HKEY sub = nullptr;
        if (RegOpenKeyEx(key, child.c_str(), KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        const std::string path = (relative.empty() ? std::string() : relative + "/") + NameOfKey(child);
        DWORD isFile = 0;
        Known known;
        if (ReadExact(sub, kIsFile, &isFile) && isFile != 0) {
            if (ReadExact(sub, kTime, &known.time) && ReadExact(sub, kSize, &known.size))
                known_[path] = known;
        } else {
            ReadScan(sub, path, depth + 1);
        }
        RegCloseKey(sub);
    }
}

std::string MobilePhoneStore::RelativePath(const std::string& path) const
{
    if (source_.empty())
        return {};
    const std::string folder = source_.back() == '/' ? source_ : source_ + "/";
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return {};
    return path.substr(folder.size());
}

std::string MobilePhoneStore::KeyPathOf(const std::string& relative)
{
    std::string key;
    for (char c : relative) {
        if (c == '/')
            key += '\\';
        else if (c == '\\')
            key += "%5C";
        else if (c == '%')
            key += "%25";
        else
            key += c;
    }
    return key;
}

std::string MobilePhoneStore::NameOfKey(const std::string& key)
{
    std::string name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && key.compare(i, 3, "%5C") == 0) {
            name += '\\';
            i += 2;
        } else if (key[i] == '%' && key.compare(i, 3, "%25") == 0) {
            name += '%';
            i += 2;
        } else {
            name += key[i];
        }
    }
    return name;
}

bool MobilePhoneStore::IsKnown(const MobilePhoneFile& file)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = known_.find(RelativePath(file.path));
    return found != known_.end() && found->second.size == file.size &&
           found->second.time.dwLowDateTime == file.time.dwLowDateTime &&
           found->second.time.dwHighDateTime == file.time.dwHighDateTime;
}

void MobilePhoneStore::Record(const MobilePhoneFile& file)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string relative = RelativePath(file.path);
    if (!current_ || relative.empty())
        return;
    HKEY key = nullptr;
    if (RegCreateKeyEx(current_, KeyPathOf(relative).c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, kTime, REG_BINARY, reinterpret_cast<const BYTE*>(&file.time), sizeof file.time);
    RegSetValueEx(key, kSize, REG_BINARY, reinterpret_cast<const BYTE*>(&file.size), sizeof file.size);
    const DWORD one = 1;
    RegSetValueEx(key, kIsFile, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    known_[relative] = Known{file.size, file.time};
}

void MobilePhoneStore::Commit()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ && root_) {
        WriteText(root_, kDatabase, currentName_);
        Close(current_);
    }
    if (previous_ && root_) {
        Close(previous_);
        RegDeleteTree(root_, previousName_.c_str());
    }
    known_.clear();
    CloseKeys();
}
