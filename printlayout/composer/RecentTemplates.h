#pragma once
// The recent-template list of the main frame: full paths, most recent first, at most five,
// kept in the user hive as "MRU_TEMPLATE_1ED" onward under the designer's key.
//
// User-interface thread only.

#include <functional>
#include <string>
#include <vector>

class RecentTemplates {
public:
    static constexpr std::size_t kMaxEntries = 5;

    // Puts the path first; a later entry equal to it ignoring case goes.
    void Add(const std::string& path);
    void Remove(std::size_t index);
    const std::vector<std::string>& Entries() const { return entries_; }

    // Reads the values in order, stopping at the first missing or empty one.
    void Load();
    // Writes the entries there are; values past the count stay as they are.
    void Save() const;

private:
    std::vector<std::string> entries_;
};

// The template to select at start: the -T path when it is usable, else the first usable
// recent template, else "". Usable: not empty, exists, and ends in ".xml" in any case once
// trailing white space is gone.
std::string FindStartTemplate(const std::string& startTemplate, const std::vector<std::string>& recent);
bool IsUsableTemplatePath(const std::string& path);
