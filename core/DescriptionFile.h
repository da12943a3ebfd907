#pragma once
// DescriptionFile: the description list that file managers keep in a folder ("descript.ion"):
// one line per file, the name (in double quotes when it holds a blank), one blank, the
// description. The whole file is read into a table sorted by name without regard to case, in
// descending order (names later in the alphabet first), and written back when the object is
// destroyed after a change.
//
// Writing back goes to a temporary file beside the list that is renamed over it only when
// complete, so a crash never loses the descriptions already there. The hidden flag is kept
// for callers: a Linux file is hidden by its name, which the caller chooses. Text is UTF-8,
// so the OEM flag converts nothing.
//
// Threads: one thread at a time.

#include "core/Table.h"

#include <cstdint>
#include <string>
#include <string_view>

struct DescriptionEntry {
    std::string name;
    std::string description;
    bool hasDescription = false;
};

class DescriptionFile : public Table<DescriptionEntry> {
public:
    DescriptionFile(const std::string& path, bool hidden, bool oem, bool load);
    ~DescriptionFile() override;

    // The stored description of the name (any case), or null; valid until the entry changes.
    const char* GetDescription(std::string_view name) const;
    // Replaces any entry of the name (any case); the new entry's index.
    std::int32_t SetDescription(std::string_view name, const char* text);

    bool IsLoaded() const { return loaded_ != 0; }
    bool IsChanged() const { return changed_ != 0; }
    const std::string& GetPath() const { return path_; }

    // Reads one line of the file into a name and description; false for a line to ignore.
    static bool ParseLine(std::string_view line, std::string* name, std::string* description);

private:
    void Load();
    bool WriteBack() const;
    // The first index whose name is not greater than name (the descending order).
    std::int32_t LowerBound(std::string_view name) const;

    std::int32_t changed_ = 0;
    // Kept as the caller gave them (see above: neither changes what is written).
    [[maybe_unused]] std::int32_t hidden_ = 0;
    [[maybe_unused]] std::int32_t oem_ = 0;
    std::int32_t loaded_ = 0;
    std::string path_;
};
