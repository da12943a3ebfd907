#pragma once
// DataManager::CBrowseAndScanManager: the background work of one data-manager context. A
// browse thread ("BrowserThreadFunc") lists folders, or the assets a catalogue query finds,
// into the master list and from there, filtered, into the window's view filter; scanner
// threads ("ScannerThreadFunc") catalogue the listed entries (file facts, image facts,
// metadata, stored and cached thumbnails), the rows the user looks at first. Every piece of
// work is a job (CBrowseScanJob) that reports to its window only by messages (below).
//
// Threads and locks. The caller's thread (normally the user-interface thread) starts and
// cancels jobs; browse and scanner threads change job states and read the master list. The
// manager lock guards the master list; the job list's lock guards the list; each job's lock
// guards its state, thread ids and remaining count. Lock order, everywhere: the job list's
// lock before any job's lock (a job that reports the end of its scan takes the list lock
// first, then the jobs' locks). Cancelling is cooperative: a cancelled job is marked and its
// threads stop at their next test; nothing is killed. A user-interface thread that waits for
// the jobs (CancelAndWait) handles the messages that scanner threads send it meanwhile.
//
// Paths of the master list are compared exactly, as every path of the suite is.
//
// Jobs of the job list are dropped from it once they are scanned or cancelled and no thread
// serves them any more, except the job a finished browse hands to its window with 32770,
// which stays until its scan is started and ends (or the manager ends).

#include "core/Handles.h"
#include "model/Category.h"
#include "core/Observer.h"
#include "core/DBRecords.h"
#include "model/DirEntry.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CCategory;

class COptions;

namespace DataManager {

class CDataManagerContext;
class CDBFSAccess;

// The messages a job sends to its window.
enum : UINT {
    WM_BROWSE_DONE = 32770,      // (1, the job): a browse ended; the job stays the manager's
    WM_ENTRY_SCANNED = 32771,    // (0, the entry's serial)
    WM_SCAN_DONE = 32773,        // (0, 0): scanning ended, or a search's last batch came
    WM_SCAN_PROGRESS = 32774,    // (done, total)
    WM_SEARCH_BATCH = 32776,     // payload: a CDirRefTable of one batch of search results
    WM_SEARCH_LAST_BATCH = 32777, // payload: the last batch
    WM_ENTRY_SCANNED_SENT = 32778, // sent; payload: a DirEntryRefCountPtr of the entry
};

using SearchBatchPayload = PayloadOf<std::unique_ptr<CDirRefTable>>;
using ScannedEntryPayload = PayloadOf<DirEntryRefCountPtr>;

// What the browse asks of the window's view filter. Its entry tables are guarded inside these
// operations by the view filter's own lock; any thread may call them.
class IBrowseViewFilter {
public:
    virtual ~IBrowseViewFilter() = default;
    // 1 before a browse thread starts, 0 when its browse ends.
    virtual void SetBrowsing(int flag) = 0;
    // Appends to destination the source entries that pass the filter's settings.
    virtual void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) = 0;
    virtual void SetEntries(const CDirRefTable& entries) = 0;
    virtual void AppendEntries(const CDirRefTable& entries) = 0;
    virtual void CopyFilterEntries(CDirRefTable& destination) = 0;
    virtual void SetFolderCustomOrder(int answer) = 0;
    // Sorts its entries again (in the folder's custom order with customOrder); posts 32770
    // (wParam, 0) to the window with post.
    virtual void Rebrowse(int customOrder, int post, WPARAM wParam) = 0;
    // The current sort field: a metadata tag, or 2 while the custom order is on.
    virtual int GetSortField() = 0;
    // The window's options, whose file list says which fields it shows; null for none.
    virtual COptions* GetOptions() { return nullptr; }
};

// The caller's scan options.
class CScanParam {
public:
    virtual ~CScanParam() = default;
    // Asked after every reported entry for the index the user looks at; null for none.
    int (*priorityCallback)(void* argument) = nullptr;
    void* callbackArgument = nullptr;
    int useEmbeddedThumbnails = 0;
    int thumbnailsOnFolders = 0;
    int readMetadata = 0;
    int makeThumbnails = 0;
    int reserved = 0;
    int dateMode = 0; // 0 none, 1 the EXIF date, 2 the modified time, 3 the fixed date
    FILETIME fixedDate{};
};

// A browse request. Kinds: 0 folders, 1 catalogue query, 2 scan of entries, 3 catalogue search.
class CBrowseParam {
public:
    virtual ~CBrowseParam() = default;
    CDirRefTable entries;
    int customOrderOff = 0;
    int browseKind = 0;
    IBrowseViewFilter* viewFilter = nullptr;
    // Kinds 1 and 3: what bounds and what the query asks; carried to the query unchanged.
    CDirRefTable scopeEntries;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> dateRanges;
    int queryValueA = 0;
    int queryValueB = 0;
    std::vector<CDBQueryPhraseRec> queryPhrases;
    std::uint16_t queryFlags = 0;
    std::string searchText;
    std::vector<std::string> strings;
    std::vector<std::int64_t> ids;
    int queryValueC = 0;
    int queryValueD = 0;
    // Kind 2: the walk's options; kinds 0 and 2: archives among the entries are listed as folders.
    int recursive = 0;
    int archivesAsFolders = 0;
    int imagesOnly = 0;
    int foldersOnly = 0;
    int refresh = 0; // kind 0: forget the master list first
    int allItems = 0;
};

class CBrowseScanJobList;

class CBrowseScanJob {
public:
    enum State : int { kCreated = 0, kBrowsing = 1, kBrowsed = 2, kScanning = 3, kScanned = 4, kCancelled = 101 };

    // A listed job (list given) is appended to it.
    CBrowseScanJob(CDataManagerContext* context, CBrowseScanJobList* list, int scanMode, HWND window, int reportKind,
                   RefCountPtr<CThreadStore::CQuitThread> quit, int autoDelete, int incremental, int notify);
    ~CBrowseScanJob();
    CBrowseScanJob(const CBrowseScanJob&) = delete;
    CBrowseScanJob& operator=(const CBrowseScanJob&) = delete;

    void SetEntries(const CDirRefTable& entries);
    const CDirRefTable& GetEntries() const { return entries_; }
    DirEntryRefCountPtr GetEntry(std::int32_t index) const;
    std::int32_t GetEntryCount() const { return entries_.GetCount(); }
    // One entry needs no work: counted as done without a message.
    void SkipEntry();
    int GetState();
    int GetRemaining();
    bool IsCancelled();
    void Cancel();
    // A job that keeps going while the window's own work starts over (the catalogue scan
    // wizard's): only a cancel of every job stops it. Set before its thread starts.
    void SetKeepsGoing() { keepsGoing_.store(true); }
    bool KeepsGoing() const { return keepsGoing_.load(); }
    // The view whose list the job fills, when it has one: its scan reads the fields the view
    // shows with each entry's scan answer. Set before its thread starts.
    void SetViewFilter(IBrowseViewFilter* viewFilter) { viewFilter_ = viewFilter; }
    IBrowseViewFilter* GetViewFilter() const { return viewFilter_; }

    void SetBrowsing();
    // Hands the job over: an auto-delete job that no thread serves is deleted, a listed job
    // that is finished leaves its list and is deleted. The job must not be used afterwards.
    void BrowseDone(bool notifyWindow);
    void SetScanning();
    void ScanDone();
    void ReportEntryDone(const DirEntryRefCountPtr& entry, bool report);

    CDataManagerContext* GetContext() const { return context_; }
    HWND GetWindow() const { return window_; }
    int GetScanMode() const { return scanMode_.load(); }
    void SetScanMode(int mode) { scanMode_.store(mode); }
    int GetNotify() const { return notify_; }
    int GetIncremental() const { return incremental_; }
    int GetReportKind() const { return reportKind_; }
    DWORD GetBrowseThreadId();
    DWORD GetScanThreadId();

private:
    friend class CBrowseScanJobList;
    friend class CBrowseAndScanManager;

    // Under the job lock: whether a state change is still allowed.
    bool IsCancelledLocked();
    // The job is finished and may go (no thread serves it, and it is not the browsed job
    // waiting for its scan).
    bool MayGoLocked() const;
    // Runs the end of a thread's work under the locks, then lets the job go when it is done.
    void EndThreadWork(const std::function<void()>& transition);
    bool WindowExists() const;

    CDataManagerContext* context_;
    CBrowseScanJobList* list_;
    HWND window_;
    const int reportKind_;
    CriticalSection lock_;
    int state_ = kCreated;
    RefCountPtr<CThreadStore::CQuitThread> quit_;
    DWORD browseThreadId_ = 0;
    DWORD scanThreadId_ = 0;
    int autoDelete_;
    const int incremental_;
    std::atomic<int> scanMode_;
    const int notify_;
    CDirRefTable entries_;
    int remaining_ = 0;
    bool handedToWindow_ = false; // posted with 32770, waiting for its scan
    std::atomic<bool> keepsGoing_{false};
    bool scanStarted_ = false;
    IBrowseViewFilter* viewFilter_ = nullptr;
};

// The jobs of one manager, in start order.
class CBrowseScanJobList {
public:
    CBrowseScanJobList() = default;
    ~CBrowseScanJobList();
    CBrowseScanJobList(const CBrowseScanJobList&) = delete;
    CBrowseScanJobList& operator=(const CBrowseScanJobList&) = delete;

    std::int32_t GetCount();
    // Every job, or with spareKeepers every job but those that keep going.
    void CancelAll(bool spareKeepers = false);
    bool HasRunningJob();
    // Whether a thread still works for a listed job (cancelled ones included).
    bool HasServedJob();
    // Whether the job is listed (it may have been finished and deleted meanwhile).
    bool Contains(const CBrowseScanJob* job);

private:
    friend class CBrowseScanJob;
    friend class CBrowseAndScanManager;

    CriticalSection lock_;
    std::list<CBrowseScanJob*> jobs_;
};

class CBrowseAndScanManager {
public:
    // One folder's members as the last browse found them; the query item has no folder.
    struct MasterListItem {
        DirEntryRefCountPtr folder;
        CDirRefTable entries;
    };

    // How a catalogue query is started: the query is run with callback, which is called once
    // per batch (on any thread) until its last batch or until it answers 1. False when the
    // query could not be started (then no callback comes). Set by the catalogue's asset-list
    // query; without one, every catalogue query is an empty result.
    using QueryCallback = int (*)(void* queryContext, int status, int progress,
                                  std::vector<std::unique_ptr<CDBAssetRec>>* records, int last);
    using QueryStarter = std::function<bool(const CBrowseParam& request, std::uint32_t mask,
                                            const std::vector<std::int64_t>& fieldIds, QueryCallback callback,
                                            void* queryContext)>;

    explicit CBrowseAndScanManager(CDataManagerContext* context);
    // Cancels every job and waits for its threads, then frees the jobs and the master list.
    ~CBrowseAndScanManager();
    CBrowseAndScanManager(const CBrowseAndScanManager&) = delete;
    CBrowseAndScanManager& operator=(const CBrowseAndScanManager&) = delete;

    CDataManagerContext* GetContext() const { return context_; }
    CBrowseScanJobList& GetJobList() { return jobs_; }
    void SetQueryStarter(QueryStarter starter);

    void CancelAllJobs();
    // The window's own work, which a new browse or scan replaces: every job but those that
    // keep going.
    void CancelViewJobs();
    bool HasRunningJob();
    // Up to 100 polls 20 ms apart, handling messages sent to this thread meanwhile; 1 when no
    // job runs and no thread works for a job any more, 0 when the polls ran out.
    int CancelAndWait();

    // ---- Master list
    bool FindMasterListEntries(const std::string& path, CDirRefTable& destination, int* queryItem);
    void AddMasterListEntry(const DirEntryRefCountPtr& entry);
    void RemoveMasterListEntry(const std::string& path);
    int ApplyMasterListToViewFilter(IBrowseViewFilter* viewFilter);
    // A snapshot of the master list's folders' paths ("" for the query item), for tests.
    std::vector<std::string> GetMasterListFolders();

    // ---- Browsing (on a browse thread). The thread library's start result.
    DWORD Browse(const CBrowseParam& request, HWND window);
    DWORD BrowseForScan(const CBrowseParam& request, const CScanParam* options, HWND window);

    // ---- Scanning
    CBrowseScanJob* StartScan(const CScanParam* options, HWND window, const CDirRefTable& entries, bool flag);
    CBrowseScanJob* StartEntryScan(const CScanParam* options, HWND window, const CDirRefTable& entries);
    // The job handed to the window with 32770; null when options or job is null, or the job
    // is no longer listed.
    CBrowseScanJob* StartScanThread(const CScanParam* options, CBrowseScanJob* job);
    CBrowseScanJob* RescanView(const CScanParam* options, HWND window, IBrowseViewFilter* viewFilter);
    // In the calling thread; each answers the scan's result.
    int QueueScan(const CScanParam* options, HWND window, const CDirRefTable& entries, bool sendEach,
                  RefCountPtr<CThreadStore::CQuitThread> quit);
    int ScanNow(const CScanParam* options, HWND window, const CDirRefTable& entries, bool sendEach,
                RefCountPtr<CThreadStore::CQuitThread> quit);
    int ScanEntriesNow(const CBrowseParam& request, const CScanParam* options, HWND window,
                       RefCountPtr<CThreadStore::CQuitThread> quit);
    // The catalogue's assets of those ids, scanned in the calling thread as ScanNow does, until
    // quit is set; false when the catalogue could not name them (nothing is scanned then).
    bool ScanAssetIds(const std::int64_t* ids, std::int32_t count, const CScanParam* options, HWND window,
                      RefCountPtr<CThreadStore::CQuitThread> quit = {});
    // A folder's members (and with recursive its sub-folders') into destination, in the
    // calling thread. 1, or 0 when the quit object stopped the walk.
    int BrowseFolderNow(const std::string& path, const CBrowseParam& options, CDirRefTable& destination,
                        RefCountPtr<CThreadStore::CQuitThread> quit, bool silent);

    // The thread bodies (public for the thread entry points).
    struct ThreadRecord;
    struct ScanRecord;
    void RunBrowse(ThreadRecord& record);
    int RunScan(ScanRecord& record);

private:
    void BrowseFolders(ThreadRecord& record);
    void BrowseCatalogueQuery(ThreadRecord& record);
    void ScanBrowseEntries(ThreadRecord& record);
    void PublishMasterList(ThreadRecord& record);
    // archivesAsFolders: an archive member of a walk that counts archives as folders is opened
    // as the folder of its contents.
    bool EnumerateFolder(CBrowseScanJob* job, const DirEntryRefCountPtr& folderEntry, CDirRefTable& destination,
                         bool archivesAsFolders = false);
    void SortFieldPass(ThreadRecord& record);
    // The fields a window shows (its details columns, tiles and thumbnail lines, the sort
    // field) and its overlays, as a catalogue request's mask bits and field records.
    void CollectDisplayFields(IBrowseViewFilter* viewFilter, std::uint32_t* mask, std::vector<std::int64_t>* ids);
    void AddFieldToRequest(int tag, std::uint32_t* mask, std::vector<std::int64_t>* ids);
    static int OnCatalogueQueryBatch(void* queryContext, int status, int progress,
                                     std::vector<std::unique_ptr<CDBAssetRec>>* records, int last);

    int ScanEntriesInOrder(ScanRecord& record);
    int ScanEntries(ScanRecord& record, int mode);
    bool ScanEntry(const DirEntryRefCountPtr& entry, ScanRecord& record, bool isNew, bool near, bool fullDecode);
    int ScanFolderTree(const DirEntryRefCountPtr& folder, const CBrowseParam& walk, ScanRecord* record,
                       CBrowseScanJob* job, CDirRefTable* destination, RefCountPtr<CThreadStore::CQuitThread> quit,
                       int depth);
    DWORD StartThread(unsigned (*function)(void*), void* record, const char* name);
    CBrowseScanJob* StartScanJob(const CScanParam* options, CBrowseScanJob* job);
    int RunScanInCallingThread(const CScanParam* options, CBrowseScanJob& job);

    CDataManagerContext* context_;
    CriticalSection lock_; // the master list
    std::vector<std::unique_ptr<MasterListItem>> masterList_;
    CBrowseScanJobList jobs_;
    std::mutex starterLock_;
    QueryStarter queryStarter_;
};

// A browse thread's own copy of its request.
struct CBrowseAndScanManager::ThreadRecord {
    ThreadRecord() = default;
    explicit ThreadRecord(const CBrowseParam& copy) : request(copy) {}
    CBrowseParam request;
    CBrowseAndScanManager* manager = nullptr;
    CBrowseScanJob* job = nullptr;
    std::unique_ptr<CScanParam> scan; // kind 2
};

// A scan's own record: a copy of the caller's options.
struct CBrowseAndScanManager::ScanRecord {
    CScanParam options;
    CBrowseAndScanManager* manager = nullptr;
    CBrowseScanJob* job = nullptr;
    CDataManagerContext* context = nullptr;
    // A scan that catalogues folders the catalogue may not hold yet (the catalogue scan
    // wizard's): each walked folder gets its record before its files are scanned, since files
    // of a folder without one are passed over.
    bool addFolders = false;
};

// The file facts of the entry's path, read again into the entry as cached values; false when
// the file is gone.
bool RefreshFileInfo(const DirEntryRefCountPtr& entry);

} // namespace DataManager
