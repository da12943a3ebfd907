#pragma once
// What a browser window's view filter and the data manager's browse-and-scan manager say to
// each other: the browse request (CBrowseParam), the operations through which a browse job
// fills the requester's result table (IBrowseRequester), the manager's operations that the
// filter calls (IBrowseAndScanManager), the messages a job posts to the browser window, and the
// program-wide lock under which result tables change.
//
// Threads: the requester's operations are called on the manager's worker threads and on the
// user-interface thread; each takes the program-wide lock itself where it touches the table.

#include "core/DBRecords.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <string>
#include <vector>

// Messages that a browse posts to the browser window: a further batch (lParam: the batch's
// table, which the receiver frees), the last batch, and the end of the browse.
enum : UINT {
    WM_BROWSE_COMPLETED = 32770,
    WM_BROWSE_BATCH = 32776,
    WM_BROWSE_LAST_BATCH = 32777,
};

// The process-wide recursive lock of the browsers' result tables: the view filters and the
// browse jobs that fill them take it around every read and change of a table.
CriticalSection& ProgramWideLock();

class IBrowseRequester;

// Categories copy only by construction: the target becomes copies of the source's.
inline void AssignCategories(std::vector<CCategory>& to, const std::vector<CCategory>& from)
{
    if (&to == &from)
        return;
    std::vector<CCategory> copies(from.begin(), from.end());
    to.swap(copies);
}

// Flags of a catalogue query or search.
enum : std::uint16_t {
    kBrowseIncludeSubcategories = 0x0002,
    kBrowseMatchAll = 0x0004,
    kBrowseUncategorized = 0x0008,
    kBrowseImageWell = 0x0200,
    kBrowseHasCriteria = 0x0400,
};

// Kinds of a browse request.
enum : std::int32_t {
    kBrowseFolders = 0,
    kBrowseCatalogueQuery = 1,
    kBrowseSearch = 3,
};

// One browse request; the manager copies it into its job.
struct CBrowseParam {
    CDirRefTable folders;
    std::int32_t plainOrder = 0;
    std::int32_t kind = kBrowseFolders;
    IBrowseRequester* requester = nullptr;
    CDirRefTable scopeFolders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> dateRanges;
    std::int64_t dateFieldId = 0;
    std::vector<CDBQueryPhraseRec> phrases;
    std::uint16_t flags = 0;
    std::string searchText;
    std::vector<std::string> strings;
    std::vector<std::int64_t> ids;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t refresh = 0;
    // An archive among the folders is opened and listed like a folder.
    std::int32_t archivesAsFolders = 0;
};

// What a browse job calls on the view filter that asked for it.
class IBrowseRequester {
public:
    virtual ~IBrowseRequester() = default;
    // Appends the entries of source that the list's file-type rules pass to destination,
    // emptying destination first when clear is set.
    virtual void FilterEntries(const CDirRefTable& source, CDirRefTable& destination, bool clear) = 0;
    // The result table becomes a copy of the entries, or gets them appended.
    virtual void SetEntries(const CDirRefTable& entries) = 0;
    virtual void AddEntries(const CDirRefTable& entries) = 0;
    // Sorts the result table by the list's sort field; with postCompleted the browser window
    // gets WM_BROWSE_COMPLETED (completion, 0) afterwards.
    virtual void SortEntries(bool allowCustomOrder, bool postCompleted, WPARAM completion) = 0;
    // Words that the job writes directly: busy while it runs, and whether the single browsed
    // folder has a custom order in the catalogue.
    virtual void SetBusy(bool busy) = 0;
    virtual void SetCustomOrder(bool on) = 0;
};

// The browse-and-scan manager as the view filter uses it.
class IBrowseAndScanManager {
public:
    virtual ~IBrowseAndScanManager() = default;
    // Cancels every running job and starts the request; the job reports to the window.
    virtual void Browse(const CBrowseParam& request, HWND window) = 0;
    virtual void CancelAllJobs() = 0;
    // Cancels every job and waits until none runs.
    virtual void StopAndWait() = 0;
    // Filters the browsed folders' entries again into the requester and sorts them.
    virtual void Refilter(IBrowseRequester* requester) = 0;
    // The master list of browsed folders: an entry that appeared, a path that went.
    virtual void AddEntry(const DirEntryRefCountPtr& entry) = 0;
    virtual void RemoveEntryByPath(const std::string& path) = 0;
};
