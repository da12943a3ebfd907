#pragma once
// CEntryComparator: the order of file lists. Entries sort by one metadata field, ascending or
// descending, after two optional leading keys (the user's custom positions, then folders
// before files), and by file name last. Each sort makes its own comparator with its own
// parameters, so windows that sort on their own threads at the same time do not disturb each
// other.
//
// Threads: a comparator is used by the one thread that sorts with it; it reads the entries
// through their own locks and never loads a value (except a custom position not loaded yet).

#include "model/DataManagerContext.h"

namespace DataManager {

class CEntryComparator : public EntryComparator {
public:
    // The parameters as given, except that size in KB (group 1, field 9) sorts by the exact
    // size (field 8, compared as a real).
    explicit CEntryComparator(const EntrySortParameters& parameters);
    const EntrySortParameters& GetParameters() const { return parameters_; }
    int Compare(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) const override;

private:
    int CompareField(CDirEntry& a, CDirEntry& b) const;
    int CompareValues(CDirEntry& a, CDirEntry& b) const;
    int Directed(int order) const { return parameters_.direction ? -order : order; }

    EntrySortParameters parameters_;
};

} // namespace DataManager
