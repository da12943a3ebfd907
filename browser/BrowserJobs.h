#pragma once
// What the browser frame asks of its window's browse-and-scan manager beyond the view filter's
// browsing: the scans of the listed entries (in the background, after a browse job, or at once
// in the calling thread), the master list of a browsed folder, a view that is filtered and
// scanned again, and whether any job still runs. The manager's adapter implements it; tests
// give the frame a manager of their own.
//
// Threads: user-interface thread only; the scans run on the manager's threads except
// QueueScan, which blocks the caller.

#include "datamanager/BrowseAndScanManager.h"
#include "model/DirEntry.h"
#include "platform/ui/Window.h"

#include <string>

class IBrowseRequester;

class IBrowserJobs {
public:
    virtual ~IBrowserJobs() = default;
    // Cancels every job and scans the entries on a scanner thread that reports to the window.
    virtual void StartScan(const DataManager::CScanParam& request, HWND window, const CDirRefTable& entries) = 0;
    // Cancels every job and scans each of the entries again, whatever the catalogue holds of
    // them and whichever rows of the list show, on a scanner thread that reports to the window.
    virtual void StartEntryScan(const DataManager::CScanParam& request, HWND window, const CDirRefTable& entries) = 0;
    // The follow-up scan of a finished browse job (the job that message 32770 carried).
    virtual void StartScanThread(const DataManager::CScanParam& request, LPARAM job) = 0;
    // Scans the entries in the calling thread, with no window and no per-entry reports.
    virtual void QueueScan(const DataManager::CScanParam& request, const CDirRefTable& entries) = 0;
    // The master-list entries of the folder's path; false when the folder was not browsed.
    virtual bool FindMasterListEntries(const std::string& path, CDirRefTable& entries) = 0;
    // The view filter's folders are filtered again into its entries and scanned.
    virtual void RescanView(const DataManager::CScanParam& request, HWND window, IBrowseRequester* requester) = 0;
    virtual bool HasRunningJob() = 0;
};
