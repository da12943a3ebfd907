// The browser frame's side of its browse and scan jobs: what it does when a browse completes
// (32770), when the scans end (32773) and when a catalogue query's last batch arrives (32777);
// the total size of the listed entries, counted by a worker and posted back (1050); and the
// IBrowser operations through which other parts tell the frame that entries came, changed or
// went.

#include "browser/Browser.h"

#include "browser/AnimateControl.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserOptionAccess.h"
#include "core/Formatting.h"
#include "core/Observer.h"
#include "core/ThreadLib.h"
#include "platform/base/Debug.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

// What the total-size worker owns: where it posts, its copy of the listed entries and its
// quit request.
struct TotalSizeJob {
    HWND window = nullptr;
    CDirRefTable entries;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

unsigned TotalSizeThread(void* data)
{
    std::unique_ptr<TotalSizeJob> job(static_cast<TotalSizeJob*>(data));
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < job->entries.GetCount(); ++i) {
        if (job->quit->IsQuitRequested())
            return static_cast<unsigned>(-1);
        double size = 0;
        if (job->entries[i]->GetSize(&size, kLoadCatalogueThenSource))
            total += static_cast<std::int64_t>(size);
    }
    char text[kFileSizeTextSize];
    FormatFileSize(total, text);
    PostMessage(job->window, WM_TOTAL_SIZE_TEXT, 0,
                std::make_unique<PayloadOf<TotalSizeText>>(TotalSizeText{text, total}));
    job->quit->Unregister();
    return 0;
}

} // namespace

// ---- The manager ----

void CBrowser::SetBrowseManager(std::unique_ptr<IBrowseAndScanManager> manager)
{
    if (browseManager_)
        browseManager_->StopAndWait();
    browseManager_ = std::move(manager);
}

IBrowserJobs* CBrowser::GetJobs() const
{
    return dynamic_cast<IBrowserJobs*>(browseManager_.get());
}

bool CBrowser::HandleListMessage(Message& message)
{
    switch (message.message) {
    case WM_BROWSE_COMPLETED: OnBrowseCompleted(message.wParam, message.lParam); return true;
    case WM_SCANS_COMPLETED: OnScansCompleted(); return true;
    case WM_BROWSE_LAST_BATCH: {
        // The batch comes owned by the message, held directly or through a pointer.
        CDirRefTable* batch = message.PayloadAs<CDirRefTable>();
        if (auto* held = message.PayloadAs<std::unique_ptr<CDirRefTable>>())
            batch = held->get();
        OnBrowseFinalBatch(batch);
        message.payload.reset();
        return true;
    }
    case WM_TOTAL_SIZE_TEXT:
        if (const TotalSizeText* text = message.PayloadAs<TotalSizeText>()) {
            if (listController_)
                listController_->SetTotalSize(static_cast<std::uint64_t>(std::max<std::int64_t>(text->bytes, 0)));
            OnTotalSizeText(text->text);
        }
        return true;
    default: return false;
    }
}

// ---- Completion messages ----

void CBrowser::OnBrowseCompleted(WPARAM wParam, LPARAM lParam)
{
    OutputDebugString("Completed the browse\n");
    NotifyCode(kNotifyBrowseCompleted);
    browseEndedWord_ = 1;
    if (!list_)
        return;
    // A list that does not follow the browser's notices takes what the filter found now.
    CDirRefTable entries;
    viewFilter_->CopyFilterEntries(entries);
    list_->SetEntries(entries);
    list_->SetViewFilterMode(static_cast<UINT>(viewFilter_->GetEmptyListTextId()), false);
    if (!pendingSelectionKeys_.empty()) {
        list_->SelectItemsByKey(pendingSelectionKeys_);
        pendingSelectionKeys_.clear();
    }
    list_->GetCachedTopIndex(true);
    if (wParam != 0) {
        UpdateWindowTitle();
        const DataManager::CScanParam request =
            MakeScanRequest(true, WithOptions(options_, &COptions::GetFileListOptions,
                                              [](CFileListOptions& o) { return o.importExifMetadata; }),
                            false);
        IBrowserJobs* jobs = GetJobs();
        if (lParam != 0 && jobs)
            jobs->StartScanThread(request, lParam);
        else
            ScanCurrentFolder();
        if (WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.autoRefresh; }))
            RestartFolderWatch();
        UpdateStatusBar(CDirRefTable());
        StartTotalSizeWorker();
    }
    list_->InvalidateList();
}

void CBrowser::OnScansCompleted()
{
    StopBusyAnimation();
    if (rescanPending_) {
        ScanCurrentFolder();
        rescanPending_ = 0;
    }
    if (list_ && list_->IsDetailsView() &&
        WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.columnAutoWidth; })) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        list_->AutoFitColumns();
        QGuiApplication::restoreOverrideCursor();
    }
}

void CBrowser::OnBrowseFinalBatch(CDirRefTable* batch)
{
    BrowserNotification hint;
    hint.code = kNotifyBrowseFinalBatch;
    hint.value = reinterpret_cast<std::intptr_t>(batch);
    Notify(&hint);
    if (list_) {
        CDirRefTable entries;
        viewFilter_->CopyFilterEntries(entries);
        list_->SetEntries(entries);
    }
    UpdateStatusBar(CDirRefTable());
    StartTotalSizeWorker();
    StopBusyAnimation();
    ScanCurrentFolder();
    if (list_)
        list_->SetViewFilterMode(static_cast<UINT>(viewFilter_->GetEmptyListTextId()), false);
}

// ---- Total size ----

void CBrowser::StartTotalSizeWorker()
{
    if (!sizeWorkers_)
        sizeWorkers_ = std::make_unique<CThreadStore>();
    sizeWorkers_->QuitAll(false);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    auto job = std::make_unique<TotalSizeJob>();
    job->window = frame_;
    viewFilter_->CopyFilterEntries(job->entries);
    job->quit = quit;
    const DWORD id = ThreadLib::CreateThread(&TotalSizeThread, job.get(), false);
    if (id == 0)
        return;
    job.release();
    ThreadLib::SetThreadPriority(id, 1);
    sizeWorkers_->Add(quit, id);
    ThreadLib::StartThread(id);
}

int CBrowser::GetTotalSizeWorkerCount()
{
    return sizeWorkers_ ? sizeWorkers_->GetCount() : 0;
}

void CBrowser::OnTotalSizeText(const std::string& text)
{
    totalSizeText_ = text;
    CDirRefTable selected;
    GetEntries(kSourceFileList, selected, 1);
    UpdateStatusBar(selected);
}

// ---- Entries that came, changed or went ----

void CBrowser::NotifyEntriesModified(const CDirRefTable& entries)
{
    NotifyTable(kNotifyEntriesModified, entries);
    StartTotalSizeWorker();
}

void CBrowser::UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int select)
{
    viewFilter_->UpdateEntry(folder, entries, select);
    StartTotalSizeWorker();
}

// Paths are sorted and matched exactly: two files may differ only in case.
void CBrowser::BrowseEntryList(const std::vector<std::string>& paths)
{
    std::vector<std::string> sorted(paths);
    std::sort(sorted.begin(), sorted.end());
    viewFilter_->RemovePaths(sorted);
    StartTotalSizeWorker();
}

void CBrowser::NotifyEntriesChanged(const CDirRefTable& entries)
{
    NotifyTable(kNotifyEntriesChanged, entries);
    CDirRefTable selected;
    GetEntries(kSourceFocused, selected, 1);
    UpdateStatusBar(selected);
}

void CBrowser::NotifyFocusedBasketEntry(const CDirRefTable& entries)
{
    BrowserNotification hint;
    hint.code = kNotifyFocusedEntry;
    GetFocusedEntry(kSourceFocused, &hint.entry);
    Notify(&hint);
    UpdateStatusBar(entries);
    if (list_)
        list_->InvalidateList();
}
