#pragma once
// A browse manager for the frame's tests that also answers the frame's jobs: the master list
// of a browsed folder is what the view filter holds in it, so that a folder refresh finds what
// was listed there; the scans are left to the tests that look at them.

#include "browser/BrowserJobs.h"
#include "browser/testing/FakeBrowseManager.h"
#include "browser/viewfilter/ViewFilter.h"

namespace browsertest {

class MasterListJobs : public FakeBrowseManager, public IBrowserJobs {
public:
    using FakeBrowseManager::FakeBrowseManager;

    void StartScan(const DataManager::CScanParam&, HWND, const CDirRefTable&) override {}
    void StartEntryScan(const DataManager::CScanParam&, HWND, const CDirRefTable&) override {}
    void StartScanThread(const DataManager::CScanParam&, LPARAM) override {}
    void QueueScan(const DataManager::CScanParam&, const CDirRefTable&) override {}
    // A folder that some request browsed answers the filter's entries that lie in it.
    bool FindMasterListEntries(const std::string& path, CDirRefTable& out) override
    {
        bool browsed = false;
        for (const CBrowseParam& request : Requests())
            for (std::int32_t i = 0; i < request.folders.GetCount(); ++i)
                browsed |= request.folders[i]->GetPath() == path;
        if (!browsed || !filter)
            return false;
        CDirRefTable all;
        filter->CopyFilterEntries(all);
        for (std::int32_t i = 0; i < all.GetCount(); ++i)
            if (all[i]->GetFolderPath() == path)
                out.Add(all[i]);
        return true;
    }
    void RescanView(const DataManager::CScanParam&, HWND, IBrowseRequester*) override {}
    bool HasRunningJob() override { return false; }

    CViewFilter* filter = nullptr;
};

} // namespace browsertest
