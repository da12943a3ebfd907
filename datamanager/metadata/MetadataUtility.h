#pragma once
// CMetadataUtility: metadata placeholders in text. A placeholder is "<", a group's display
// name, ":", a field's display name and ">"; templates of text and placeholders (text
// overlays, print headers and footers, album captions, comparator labels) are expanded for
// one entry, with the user's own date and time formats when asked. It also carries an entry's
// catalogue record over to the entry's new place after a file was copied.
//
// Threads: any; the operations keep no state. Entries are read from their cached values.

#include "model/DirEntry.h"

#include <string>
#include <vector>

namespace DataManager {

class CMetadataManager;

// How an expanded template is laid out and how its dates are written.
struct FieldTextStyle {
    const char* separator = nullptr; // after every piece; nothing when null
    bool withLabels = false;         // field pieces start with "name:" and the separator
    bool customDateTime = false;     // the date and time formats below, else the locale's
    std::string dateFormat;
    std::string timeFormat;
};

class CMetadataUtility {
public:
    static std::string FormatFieldToken(CMetadataManager& manager, int group, int tag);
    // The tokens of the pairs (groups[i], tags[i]), one after another.
    static std::string FormatFieldList(CMetadataManager& manager, const std::vector<int>& groups,
                                       const std::vector<int>& tags);
    // The template expanded for the entry: placeholders whose names match no field, or whose
    // field the entry lacks, disappear, and so does a stray "<" or ">".
    static void GetFieldText(CMetadataManager& manager, const std::string& text, std::string* out,
                             const DirEntryRefCountPtr& entry, const FieldTextStyle& style);
    // Copies the source's catalogue record into the target's folder under the target's name,
    // unless either folder is excluded from the catalogue. 1.
    static int CopyAssetRecord(const DirEntryRefCountPtr& source, const DirEntryRefCountPtr& target);
};

} // namespace DataManager
