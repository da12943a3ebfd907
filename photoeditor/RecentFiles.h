#pragma once
// The photo editor's recent-file list: the files opened last, newest first, shared by every
// window of the process and kept in the profile's "Recent File List" section ("File1" ...).
//
// Threads: the main thread only.

#include <string>
#include <vector>

class RecentFileList {
public:
    static constexpr int kEntries = 10;

    // Reads the stored entries (the profile under the key path) into the list.
    explicit RecentFileList(std::string keyPath);

    // The path becomes the newest entry; an older entry of the same path goes, and the oldest
    // falls off a full list. The list is written back at once, so another process started
    // later sees it.
    void Add(const std::string& path);
    // The entry at index (0 newest), or "" past the end.
    std::string Entry(int index) const;
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    void Load();
    void Save() const;

    std::string keyPath_;
    std::vector<std::string> entries_;
};
