#pragma once
// A browse-and-scan manager for the view filter's tests: a folder browse lists the request's
// folders through the data context on a thread of its own, passes the entries through the
// requester's file-type filter in batches into its result table, sorts it and posts the batch
// messages and the end of the browse to the window, as the data manager's browser thread does.
// Catalogue queries and searches find nothing and end at once. Every request is kept.
//
// Threads: Browse, CancelAllJobs and StopAndWait on the user-interface thread; the job on its
// own thread. The kept requests are locked.

#include "browser/viewfilter/BrowseRequest.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace browsertest {

class FakeBrowseManager : public IBrowseAndScanManager {
public:
    explicit FakeBrowseManager(CDataManagerContext* context, int batchSize = 4)
        : context_(context), batchSize_(batchSize)
    {
    }
    ~FakeBrowseManager() override { StopAndWait(); }

    void Browse(const CBrowseParam& request, HWND window) override;
    void CancelAllJobs() override { cancelled_.store(true); }
    void StopAndWait() override;
    // Waits for the running job to end by itself.
    void Wait()
    {
        if (job_.joinable())
            job_.join();
    }
    void Refilter(IBrowseRequester* requester) override { ++refilters_; }
    void AddEntry(const DirEntryRefCountPtr& entry) override;
    void RemoveEntryByPath(const std::string& path) override;

    // A copy of the requests made so far, oldest first.
    std::vector<CBrowseParam> Requests();
    CBrowseParam LastRequest();
    int RequestCount();
    int Refilters() const { return refilters_.load(); }
    std::vector<std::string> AddedPaths();
    std::vector<std::string> ForgottenPaths();

private:
    void Run(CBrowseParam request, HWND window);

    CDataManagerContext* context_;
    int batchSize_;
    std::thread job_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> refilters_{0};
    std::mutex mutex_;
    std::vector<CBrowseParam> requests_;
    std::vector<std::string> added_;
    std::vector<std::string> forgotten_;
};

} // namespace browsertest
