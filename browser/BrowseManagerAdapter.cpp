#include "browser/BrowseManagerAdapter.h"

#include "browser/viewfilter/ViewFilter.h"

BrowseManagerAdapter::BrowseManagerAdapter(DataManager::CBrowseAndScanManager* manager) : manager_(manager) {}

BrowseManagerAdapter::~BrowseManagerAdapter() = default;

DataManager::CBrowseParam BrowseManagerAdapter::Translate(const CBrowseParam& request,
                                                          DataManager::IBrowseViewFilter* view)
{
    DataManager::CBrowseParam out;
    out.entries = request.folders;
    out.customOrderOff = request.plainOrder;
    out.browseKind = request.kind;
    out.viewFilter = view;
    out.scopeEntries = request.scopeFolders;
    AssignCategories(out.categories, request.categories);
    out.dateRanges = request.dateRanges;
    // The calendar's date field reaches the catalogue as the query's first two words (low, high).
    const auto dateField = static_cast<std::uint64_t>(request.dateFieldId);
    out.queryValueA = static_cast<std::int32_t>(static_cast<std::uint32_t>(dateField));
    out.queryValueB = static_cast<std::int32_t>(static_cast<std::uint32_t>(dateField >> 32));
    out.queryPhrases = request.phrases;
    out.queryFlags = request.flags;
    out.searchText = request.searchText;
    out.strings = request.strings;
    out.ids = request.ids;
    out.queryValueC = request.value1;
    out.queryValueD = request.value2;
    out.refresh = request.refresh;
    out.archivesAsFolders = request.archivesAsFolders;
    return out;
}

BrowseManagerAdapter::RequesterView* BrowseManagerAdapter::ViewOf(IBrowseRequester* requester)
{
    if (!requester)
        return nullptr;
    std::unique_ptr<RequesterView>& view = views_[requester];
    if (!view)
        view = std::make_unique<RequesterView>(requester);
    return view.get();
}

void BrowseManagerAdapter::Browse(const CBrowseParam& request, HWND window)
{
    if (manager_)
        manager_->Browse(Translate(request, ViewOf(request.requester)), window);
}

void BrowseManagerAdapter::CancelAllJobs()
{
    if (manager_)
        manager_->CancelAllJobs();
}

void BrowseManagerAdapter::StopAndWait()
{
    if (manager_)
        manager_->CancelAndWait();
}

void BrowseManagerAdapter::Refilter(IBrowseRequester* requester)
{
    if (manager_ && requester)
        manager_->ApplyMasterListToViewFilter(ViewOf(requester));
}

void BrowseManagerAdapter::AddEntry(const DirEntryRefCountPtr& entry)
{
    if (manager_)
        manager_->AddMasterListEntry(entry);
}

void BrowseManagerAdapter::RemoveEntryByPath(const std::string& path)
{
    if (manager_)
        manager_->RemoveMasterListEntry(path);
}

void BrowseManagerAdapter::RequesterView::CopyFilterEntries(CDirRefTable& destination)
{
    if (auto* filter = dynamic_cast<CViewFilter*>(requester_))
        filter->CopyFilterEntries(destination);
}

int BrowseManagerAdapter::RequesterView::GetSortField()
{
    auto* filter = dynamic_cast<CViewFilter*>(requester_);
    return filter ? filter->GetSortTag() : 0;
}

COptions* BrowseManagerAdapter::RequesterView::GetOptions()
{
    auto* filter = dynamic_cast<CViewFilter*>(requester_);
    return filter && filter->GetBrowser() ? filter->GetBrowser()->GetOptions() : nullptr;
}

// ---- The frame's jobs

void BrowseManagerAdapter::StartScan(const DataManager::CScanParam& request, HWND window, const CDirRefTable& entries)
{
    if (manager_)
        manager_->StartScan(&request, window, entries, true);
}

void BrowseManagerAdapter::StartEntryScan(const DataManager::CScanParam& request, HWND window,
                                          const CDirRefTable& entries)
{
    if (manager_)
        manager_->StartEntryScan(&request, window, entries);
}

void BrowseManagerAdapter::StartScanThread(const DataManager::CScanParam& request, LPARAM job)
{
    if (manager_)
        manager_->StartScanThread(&request, reinterpret_cast<DataManager::CBrowseScanJob*>(job));
}

void BrowseManagerAdapter::QueueScan(const DataManager::CScanParam& request, const CDirRefTable& entries)
{
    if (manager_)
        manager_->QueueScan(&request, nullptr, entries, false, {});
}

bool BrowseManagerAdapter::FindMasterListEntries(const std::string& path, CDirRefTable& entries)
{
    int queryItem = 0;
    return manager_ && manager_->FindMasterListEntries(path, entries, &queryItem);
}

void BrowseManagerAdapter::RescanView(const DataManager::CScanParam& request, HWND window,
                                      IBrowseRequester* requester)
{
    if (manager_ && requester)
        manager_->RescanView(&request, window, ViewOf(requester));
}

bool BrowseManagerAdapter::HasRunningJob()
{
    return manager_ && manager_->HasRunningJob();
}
