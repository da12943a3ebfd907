#include "browser/testing/FakeBrowseManager.h"

namespace browsertest {

void FakeBrowseManager::Browse(const CBrowseParam& request, HWND window)
{
    StopAndWait();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    cancelled_.store(false);
    if (request.requester)
        request.requester->SetBusy(true);
    job_ = std::thread([this, request, window] { Run(request, window); });
}

void FakeBrowseManager::StopAndWait()
{
    cancelled_.store(true);
    if (job_.joinable())
        job_.join();
}

void FakeBrowseManager::Run(CBrowseParam request, HWND window)
{
    IBrowseRequester* requester = request.requester;
    CDirRefTable listed;
    if (request.kind == kBrowseFolders) {
        for (std::int32_t i = 0; i < request.folders.GetCount() && !cancelled_.load(); ++i) {
            DirEntryRefCountPtr folder = request.folders.GetAtOrNull(i);
            CDirRefTable members;
            if (context_->BrowseFolder(folder->GetPath(), nullptr, members, BrowseSwitches()) == 0)
                for (std::int32_t m = 0; m < members.GetCount(); ++m)
                    listed.Add(members.GetAtOrNull(m));
        }
    }
    CDirRefTable passed;
    requester->FilterEntries(listed, passed, true);
    for (std::int32_t start = 0; start < passed.GetCount() && !cancelled_.load(); start += batchSize_) {
        CDirRefTable batch;
        for (std::int32_t i = start; i < passed.GetCount() && i < start + batchSize_; ++i)
            batch.Add(passed.GetAtOrNull(i));
        requester->AddEntries(batch);
        const bool last = start + batchSize_ >= passed.GetCount();
        PostMessage(window, last ? WM_BROWSE_LAST_BATCH : WM_BROWSE_BATCH, 0,
                    std::make_unique<PayloadOf<CDirRefTable>>(batch));
    }
    if (!cancelled_.load())
        requester->SortEntries(request.plainOrder == 0, false, 0);
    requester->SetBusy(false);
    if (!cancelled_.load())
        PostMessage(window, WM_BROWSE_COMPLETED, 0, 0);
}

void FakeBrowseManager::AddEntry(const DirEntryRefCountPtr& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    added_.push_back(entry->GetPath());
}

void FakeBrowseManager::RemoveEntryByPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    forgotten_.push_back(path);
}

std::vector<CBrowseParam> FakeBrowseManager::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

CBrowseParam FakeBrowseManager::LastRequest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.empty() ? CBrowseParam() : requests_.back();
}

int FakeBrowseManager::RequestCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(requests_.size());
}

std::vector<std::string> FakeBrowseManager::AddedPaths()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return added_;
}

std::vector<std::string> FakeBrowseManager::ForgottenPaths()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return forgotten_;
}

} // namespace browsertest
