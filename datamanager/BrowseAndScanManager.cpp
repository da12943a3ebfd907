// The browse-and-scan manager: jobs and their list, the master list, starting threads.

#include "datamanager/BrowseAndScanManager.h"

#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/sync/SystemThread.h"

#include <algorithm>

namespace DataManager {

namespace {

std::string FolderPartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// ---- CBrowseScanJob

CBrowseScanJob::CBrowseScanJob(CDataManagerContext* context, CBrowseScanJobList* list, int scanMode, HWND window,
                               int reportKind, RefCountPtr<CThreadStore::CQuitThread> quit, int autoDelete,
                               int incremental, int notify)
    : context_(context), list_(list), window_(window), reportKind_(reportKind), quit_(std::move(quit)),
      autoDelete_(autoDelete), incremental_(incremental), scanMode_(scanMode), notify_(notify)
{
    if (list_) {
        CriticalSectionScope scope(list_->lock_);
        list_->jobs_.push_back(this);
    }
}

CBrowseScanJob::~CBrowseScanJob()
{
    if (list_) {
        CriticalSectionScope scope(list_->lock_);
        list_->jobs_.remove(this);
    }
}

void CBrowseScanJob::SetEntries(const CDirRefTable& entries)
{
    entries_ = entries;
    CriticalSectionScope scope(lock_);
    remaining_ = entries_.GetCount();
}

DirEntryRefCountPtr CBrowseScanJob::GetEntry(std::int32_t index) const
{
    return index >= 0 && index < entries_.GetCount() ? entries_[index] : DirEntryRefCountPtr();
}

void CBrowseScanJob::SkipEntry()
{
    CriticalSectionScope scope(lock_);
    --remaining_;
}

int CBrowseScanJob::GetState()
{
    CriticalSectionScope scope(lock_);
    return state_;
}

int CBrowseScanJob::GetRemaining()
{
    CriticalSectionScope scope(lock_);
    return remaining_;
}

DWORD CBrowseScanJob::GetBrowseThreadId()
{
    CriticalSectionScope scope(lock_);
    return browseThreadId_;
}

DWORD CBrowseScanJob::GetScanThreadId()
{
    CriticalSectionScope scope(lock_);
    return scanThreadId_;
}

bool CBrowseScanJob::IsCancelledLocked()
{
    if (state_ == kCancelled)
        return true;
    if (quit_ && quit_->IsQuitRequested()) {
        state_ = kCancelled;
        return true;
    }
    return false;
}

bool CBrowseScanJob::IsCancelled()
{
    CriticalSectionScope scope(lock_);
    return IsCancelledLocked();
}

void CBrowseScanJob::Cancel()
{
    CriticalSectionScope scope(lock_);
    state_ = kCancelled;
    // Raising the priority only helps the thread reach its next test sooner.
    if (browseThreadId_)
        ThreadLib::SetThreadPriority(browseThreadId_, kThreadPriorityAboveNormal);
    if (scanThreadId_)
        ThreadLib::SetThreadPriority(scanThreadId_, kThreadPriorityAboveNormal);
}

bool CBrowseScanJob::WindowExists() const
{
    return window_ && IsWindow(window_);
}

bool CBrowseScanJob::MayGoLocked() const
{
    if (browseThreadId_ != 0 || scanThreadId_ != 0)
        return false;
    if (state_ == kCancelled)
        return true;
    if (state_ == kBrowsed && !handedToWindow_)
        return true; // nobody will scan it
    // The browsed job handed to the window stays until its scan has run.
    return state_ == kScanned && (!handedToWindow_ || scanStarted_);
}

void CBrowseScanJob::EndThreadWork(const std::function<void()>& transition)
{
    bool go = false;
    if (list_) {
        // The transition and the decision happen under the list lock, so a cancel that walks
        // the list never sees a job whose thread is still leaving it.
        CriticalSectionScope list(list_->lock_);
        {
            CriticalSectionScope scope(lock_);
            transition();
            go = MayGoLocked() || (autoDelete_ && browseThreadId_ == 0 && scanThreadId_ == 0 && !handedToWindow_);
        }
        if (go) {
            list_->jobs_.remove(this);
            list_ = nullptr;
        }
    } else {
        CriticalSectionScope scope(lock_);
        transition();
        go = autoDelete_ && browseThreadId_ == 0 && scanThreadId_ == 0;
    }
    if (go)
        delete this;
}

void CBrowseScanJob::SetBrowsing()
{
    CriticalSectionScope scope(lock_);
    if (!IsCancelledLocked())
        state_ = kBrowsing;
    browseThreadId_ = GetCurrentThreadId();
}

void CBrowseScanJob::BrowseDone(bool notifyWindow)
{
    EndThreadWork([&] {
        // A job whose browse scanned its entries already (a scan of folders) stays scanned and
        // is not handed over: nobody scans it again.
        if (!IsCancelledLocked()) {
            const bool scanned = state_ == kScanned;
            if (!scanned)
                state_ = kBrowsed;
            if (notifyWindow && window_) {
                handedToWindow_ = !scanned;
                PostMessage(window_, WM_BROWSE_DONE, 1, reinterpret_cast<LPARAM>(this));
            }
        }
        browseThreadId_ = 0;
    });
}

void CBrowseScanJob::SetScanning()
{
    auto set = [this] {
        CriticalSectionScope scope(lock_);
        if (!IsCancelledLocked()) {
            state_ = kScanning;
            if (WindowExists())
                PostMessage(window_, WM_SCAN_PROGRESS, 0, entries_.GetCount());
        }
        scanThreadId_ = GetCurrentThreadId();
    };
    if (list_) {
        CriticalSectionScope list(list_->lock_);
        set();
    } else {
        set();
    }
}

void CBrowseScanJob::ScanDone()
{
    EndThreadWork([&] {
        if (!IsCancelledLocked()) {
            state_ = kScanned;
            bool othersScanning = false;
            if (list_)
                for (CBrowseScanJob* other : list_->jobs_)
                    if (other != this && !other->KeepsGoing()) {
                        CriticalSectionScope otherScope(other->lock_);
                        othersScanning = othersScanning || other->state_ == kScanning;
                    }
            if (remaining_ == 0 && notify_ && !othersScanning && window_)
                PostMessage(window_, WM_SCAN_DONE, 0, 0);
        }
        scanThreadId_ = 0;
    });
}

void CBrowseScanJob::ReportEntryDone(const DirEntryRefCountPtr& entry, bool report)
{
    if (reportKind_ == 1 && report && entry && WindowExists() && !IsCancelled())
        PostMessage(window_, WM_ENTRY_SCANNED, 0, static_cast<LPARAM>(entry->GetSerial()));
    if (reportKind_ == 2 && entry && WindowExists() && !IsCancelled()) {
        Message message;
        message.message = WM_ENTRY_SCANNED_SENT;
        message.payload = std::make_unique<ScannedEntryPayload>(entry);
        SendMessage(window_, message);
    }
    int done = 0;
    {
        CriticalSectionScope scope(lock_);
        --remaining_;
        done = entries_.GetCount() - remaining_;
    }
    if (WindowExists())
        PostMessage(window_, WM_SCAN_PROGRESS, static_cast<WPARAM>(done), entries_.GetCount());
}

// ---- CBrowseScanJobList

CBrowseScanJobList::~CBrowseScanJobList()
{
    std::list<CBrowseScanJob*> jobs;
    {
        CriticalSectionScope scope(lock_);
        jobs.swap(jobs_);
    }
    for (CBrowseScanJob* job : jobs) {
        job->list_ = nullptr;
        delete job;
    }
}

std::int32_t CBrowseScanJobList::GetCount()
{
    CriticalSectionScope scope(lock_);
    return static_cast<std::int32_t>(jobs_.size());
}

void CBrowseScanJobList::CancelAll(bool spareKeepers)
{
    std::vector<CBrowseScanJob*> gone;
    {
        CriticalSectionScope scope(lock_);
        for (CBrowseScanJob* job : jobs_) {
            if (spareKeepers && job->KeepsGoing())
                continue;
            job->Cancel();
            CriticalSectionScope jobScope(job->lock_);
            if (job->MayGoLocked())
                gone.push_back(job);
        }
        for (CBrowseScanJob* job : gone) {
            jobs_.remove(job);
            job->list_ = nullptr;
        }
    }
    for (CBrowseScanJob* job : gone)
        delete job;
}

bool CBrowseScanJobList::HasRunningJob()
{
    CriticalSectionScope scope(lock_);
    for (CBrowseScanJob* job : jobs_) {
        CriticalSectionScope jobScope(job->lock_);
        if (job->state_ >= CBrowseScanJob::kCreated && job->state_ <= CBrowseScanJob::kScanning)
            return true;
    }
    return false;
}

bool CBrowseScanJobList::HasServedJob()
{
    CriticalSectionScope scope(lock_);
    for (CBrowseScanJob* job : jobs_) {
        CriticalSectionScope jobScope(job->lock_);
        if (job->browseThreadId_ != 0 || job->scanThreadId_ != 0)
            return true;
    }
    return false;
}

bool CBrowseScanJobList::Contains(const CBrowseScanJob* job)
{
    CriticalSectionScope scope(lock_);
    return std::find(jobs_.begin(), jobs_.end(), job) != jobs_.end();
}

// ---- CBrowseAndScanManager

CBrowseAndScanManager::CBrowseAndScanManager(CDataManagerContext* context) : context_(context) {}

CBrowseAndScanManager::~CBrowseAndScanManager()
{
    CancelAllJobs();
    // Threads still serving jobs end at their next test; nothing they touch may go first.
    while (jobs_.HasServedJob())
        WaitHandlingSentMessages([this] { return !jobs_.HasServedJob(); }, 100);
    CriticalSectionScope scope(lock_);
    masterList_.clear();
}

void CBrowseAndScanManager::SetQueryStarter(QueryStarter starter)
{
    std::lock_guard<std::mutex> hold(starterLock_);
    queryStarter_ = std::move(starter);
}

void CBrowseAndScanManager::CancelAllJobs()
{
    jobs_.CancelAll();
}

void CBrowseAndScanManager::CancelViewJobs()
{
    jobs_.CancelAll(true);
}

bool CBrowseAndScanManager::HasRunningJob()
{
    return jobs_.HasRunningJob();
}

int CBrowseAndScanManager::CancelAndWait()
{
    CancelAllJobs();
    for (int poll = 0; poll < 100; ++poll) {
        // A cancelled job is no longer running, but its thread may still be at work.
        if (!HasRunningJob() && !jobs_.HasServedJob())
            return 1;
        // A scanner may be sending to this thread meanwhile.
        WaitHandlingSentMessages([] { return false; }, 20);
    }
    return 0;
}

// ---- Master list

bool CBrowseAndScanManager::FindMasterListEntries(const std::string& path, CDirRefTable& destination, int* queryItem)
{
    *queryItem = 0;
    CriticalSectionScope scope(lock_);
    for (const auto& item : masterList_) {
        if (!item->folder) {
            destination = item->entries;
            *queryItem = 1;
            return true;
        }
        if (item->folder->GetPath() == path) {
            destination = item->entries;
            return true;
        }
    }
    return false;
}

void CBrowseAndScanManager::AddMasterListEntry(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return;
    CriticalSectionScope scope(lock_);
    if (masterList_.size() == 1) {
        masterList_.front()->entries.Add(entry);
        return;
    }
    const std::string folder = FolderPartOf(entry->GetPath());
    for (const auto& item : masterList_) {
        if (!item->folder)
            return;
        if (NormalizeRootPath(item->folder->GetPath()) == folder)
            item->entries.Add(entry);
    }
}

void CBrowseAndScanManager::RemoveMasterListEntry(const std::string& path)
{
    auto removeFrom = [&](CDirRefTable& entries) {
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetPath() == path) {
                entries.RemoveAt(i);
                return;
            }
    };
    CriticalSectionScope scope(lock_);
    if (masterList_.size() == 1) {
        removeFrom(masterList_.front()->entries);
        return;
    }
    const std::string folder = FolderPartOf(path);
    for (const auto& item : masterList_)
        if (item->folder && NormalizeRootPath(item->folder->GetPath()) == folder) {
            removeFrom(item->entries);
            return;
        }
}

int CBrowseAndScanManager::ApplyMasterListToViewFilter(IBrowseViewFilter* viewFilter)
{
    if (!viewFilter)
        return 0;
    CDirRefTable filtered;
    {
        CriticalSectionScope scope(lock_);
        for (const auto& item : masterList_)
            viewFilter->FilterEntries(item->entries, filtered);
    }
    viewFilter->SetEntries(filtered);
    int answer = 0;
    {
        CriticalSectionScope scope(lock_);
        if (masterList_.size() == 1 && masterList_.front()->folder) {
            answer = masterList_.front()->folder->HasCustomSortOrder(true) ? 1 : 0;
            viewFilter->SetFolderCustomOrder(answer);
        }
    }
    viewFilter->Rebrowse(answer, 0, 0);
    return 0;
}

std::vector<std::string> CBrowseAndScanManager::GetMasterListFolders()
{
    std::vector<std::string> folders;
    CriticalSectionScope scope(lock_);
    for (const auto& item : masterList_)
        folders.push_back(item->folder ? item->folder->GetPath() : std::string());
    return folders;
}

// ---- Threads

DWORD CBrowseAndScanManager::StartThread(unsigned (*function)(void*), void* record, const char* name)
{
    const DWORD id = ThreadLib::CreateThread(function, record, false);
    if (id == 0)
        return 0;
    ThreadLib::SetThreadName(id, name);
    ThreadLib::StartThread(id);
    return id;
}

} // namespace DataManager
