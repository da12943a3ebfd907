#pragma once
// Joins the two sides of a browse: the view filter speaks IBrowseAndScanManager and is an
// IBrowseRequester; the data-manager context's browse-and-scan manager takes its own browse
// request and reports to an IBrowseViewFilter. The adapter translates the request field by
// field and stands for the view filter towards the manager's jobs.
//
// Threads: Browse, CancelAllJobs, StopAndWait, Refilter and the master-list calls run on the
// user-interface thread; the job-facing side (RequesterView) is called on browse threads and
// only forwards to the view filter, which takes its own locks. The adapter must outlive every
// job it started: its owner stops the jobs (StopAndWait) before destroying it.

#include "browser/BrowserJobs.h"
#include "browser/viewfilter/BrowseRequest.h"
#include "datamanager/BrowseAndScanManager.h"

#include <map>
#include <memory>

class BrowseManagerAdapter : public IBrowseAndScanManager, public IBrowserJobs {
public:
    explicit BrowseManagerAdapter(DataManager::CBrowseAndScanManager* manager);
    ~BrowseManagerAdapter() override;

    void Browse(const CBrowseParam& request, HWND window) override;
    void CancelAllJobs() override;
    void StopAndWait() override;
    void Refilter(IBrowseRequester* requester) override;
    void AddEntry(const DirEntryRefCountPtr& entry) override;
    void RemoveEntryByPath(const std::string& path) override;

    // ---- IBrowserJobs
    void StartScan(const DataManager::CScanParam& request, HWND window, const CDirRefTable& entries) override;
    void StartEntryScan(const DataManager::CScanParam& request, HWND window, const CDirRefTable& entries) override;
    void StartScanThread(const DataManager::CScanParam& request, LPARAM job) override;
    void QueueScan(const DataManager::CScanParam& request, const CDirRefTable& entries) override;
    bool FindMasterListEntries(const std::string& path, CDirRefTable& entries) override;
    void RescanView(const DataManager::CScanParam& request, HWND window, IBrowseRequester* requester) override;
    bool HasRunningJob() override;

    // The manager's form of the view filter's request.
    static DataManager::CBrowseParam Translate(const CBrowseParam& request, DataManager::IBrowseViewFilter* view);

    // The view filter as the manager's jobs see it.
    class RequesterView : public DataManager::IBrowseViewFilter {
    public:
        explicit RequesterView(IBrowseRequester* requester) : requester_(requester) {}
        void SetBrowsing(int flag) override { requester_->SetBusy(flag != 0); }
        void FilterEntries(const CDirRefTable& source, CDirRefTable& destination) override
        {
            requester_->FilterEntries(source, destination, false);
        }
        void SetEntries(const CDirRefTable& entries) override { requester_->SetEntries(entries); }
        void AppendEntries(const CDirRefTable& entries) override { requester_->AddEntries(entries); }
        void CopyFilterEntries(CDirRefTable& destination) override;
        void SetFolderCustomOrder(int answer) override { requester_->SetCustomOrder(answer != 0); }
        void Rebrowse(int customOrder, int post, WPARAM wParam) override
        {
            requester_->SortEntries(customOrder != 0, post != 0, wParam);
        }
        int GetSortField() override;
        COptions* GetOptions() override;

    private:
        IBrowseRequester* requester_;
    };

private:
    RequesterView* ViewOf(IBrowseRequester* requester);

    DataManager::CBrowseAndScanManager* manager_;
    std::map<IBrowseRequester*, std::unique_ptr<RequesterView>> views_;
};
