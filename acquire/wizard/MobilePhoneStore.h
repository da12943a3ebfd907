#pragma once
// MobilePhoneStore: what the phone wizard has copied from a phone folder, kept in the settings
// store below "MobilePhoneSync" so that a later run copies only new or changed files.
//
// Two scan keys take turns: "MobilePhoneDatabase" names the one that holds the last completed
// scan; a run records into the other and Commit makes it the database and deletes the old
// one. Each recorded file is a nested key per folder level of its path relative to the phone
// folder, holding its modification time, size and "MobilePhoneIsFile".
//
// Threads: Record and IsKnown run on the copy thread while the wizard waits; Open and Commit
// on the user-interface thread while the copy thread is idle. A lock keeps the map whole.

#include "platform/base/Types.h"
#include "platform/settings/Registry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// One file of the phone folder as the store compares it.
struct MobilePhoneFile {
    std::string path;  // full path
    std::uint64_t size = 0;
    FILETIME time{};   // last write, UTC
};

class MobilePhoneStore {
public:
    MobilePhoneStore() = default;
    ~MobilePhoneStore();
    MobilePhoneStore(const MobilePhoneStore&) = delete;
    MobilePhoneStore& operator=(const MobilePhoneStore&) = delete;

    // Opens keyPath below root for a scan of sourceFolder; false when the key cannot be made.
    bool Open(HKEY root, const std::string& keyPath, const std::string& sourceFolder);
    bool IsOpen() const;
    bool IsKnown(const MobilePhoneFile& file);
    void Record(const MobilePhoneFile& file);
    void Commit();

    // The path below the source folder with '/' between levels; empty when the file is not
    // below it.
    std::string RelativePath(const std::string& path) const;
    // The store's key path for a relative path: levels joined with '\', and a '\' or '%'
    // inside a name written as %5C or %25 so that a name stays one level.
    static std::string KeyPathOf(const std::string& relative);
    static std::string NameOfKey(const std::string& key);

private:
    struct Known {
        std::uint64_t size = 0;
        FILETIME time{};
    };
    void ReadScan(HKEY key, const std::string& relative, int depth);
    void CloseKeys();

    std::mutex mutex_;
    HKEY root_ = nullptr;
    HKEY previous_ = nullptr;
    HKEY current_ = nullptr;
    std::string previousName_;
    std::string currentName_;
    std::string source_;
    std::map<std::string, Known> known_;
};
