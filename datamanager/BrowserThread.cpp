// The browse thread: folders listed into the master list and published to the view filter,
// catalogue queries and searches, and the browse that scans entries' folders.

#include "datamanager/BrowseAndScanManager.h"

#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace DataManager {

namespace {

constexpr std::uint32_t kSortFieldMask = 0x00200000;
constexpr std::uint32_t kQueryMask = 0x40208407;

unsigned BrowserThreadFunc(void* parameter)
{
    auto* record = static_cast<CBrowseAndScanManager::ThreadRecord*>(parameter);
    if (!record || !record->job) {
        delete record;
        return 0;
    }
    CBrowseScanJob* job = record->job;
    const bool notify = record->request.browseKind != 3;
    job->SetBrowsing();
    if (record->manager && !job->IsCancelled())
        record->manager->RunBrowse(*record);
    // Everything the record holds goes before the job is handed back: once the job has no
    // thread, the manager and its context may go.
    delete record;
    job->BrowseDone(notify);
    return 1;
}

// Fields the entries hold without the catalogue: sorting by them reads nothing.
bool SortFieldNeedsCatalogue(int field)
{
    return field >= 0 && field != 2 && field != 4 && !(field >= 7 && field <= 14);
}

// What a catalogue query hands from the browse thread to its callback. The browse thread owns
// it and waits on done; the callback's last act is to signal done.
struct CatalogueBrowseContext {
    CBrowseAndScanManager* manager = nullptr;
    CDataManagerContext* context = nullptr;
    IBrowseViewFilter* viewFilter = nullptr;
    CBrowseScanJob* job = nullptr;
    std::map<std::string, RefCountPtr<CVirtualFolder>> folders;
    std::unique_ptr<CBrowseAndScanManager::MasterListItem> queryItem;

    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;

    void SignalDone()
    {
        std::lock_guard<std::mutex> hold(doneLock);
        done = true;
        doneSignal.notify_all(); // under the lock: the waiter cannot leave (and free this) before
    }
    void WaitDone()
    {
        std::unique_lock<std::mutex> hold(doneLock);
        doneSignal.wait(hold, [this] { return done; });
    }
};

std::string FolderPathOf(const CDBAssetRec& record)
{
    if (!record.folderPath.empty())
        return NormalizeRootPath(record.folderPath);
    const std::size_t slash = record.path.rfind('/');
    return slash == std::string::npos ? std::string() : NormalizeRootPath(record.path.substr(0, slash + 1));
}

} // namespace

// ---- Starting

DWORD CBrowseAndScanManager::Browse(const CBrowseParam& request, HWND window)
{
    if (request.browseKind != 0 && request.browseKind != 1 && request.browseKind != 3)
        return 0;
    CancelViewJobs();
    auto record = std::make_unique<ThreadRecord>(request);
    record->manager = this;
    const int kind = request.browseKind;
    record->job = new CBrowseScanJob(context_, &jobs_, kind == 0 ? 1 : 2, window, 1, {}, 0, kind == 3 ? 1 : 0, 1);
    CBrowseScanJob* job = record->job;
    job->SetViewFilter(request.viewFilter);
    if (request.viewFilter)
        request.viewFilter->SetBrowsing(1);
    {
        // Marked served before the thread runs, so that no cancel lets the job go meanwhile.
        CriticalSectionScope scope(job->lock_);
        job->browseThreadId_ = ~DWORD{0};
    }
    const DWORD id = StartThread(&BrowserThreadFunc, record.get(), "BrowserThreadFunc");
    if (id == 0) {
        if (request.viewFilter)
            request.viewFilter->SetBrowsing(0);
        job->Cancel();
        job->BrowseDone(false);
        return 0;
    }
    record.release();
    return id;
}

DWORD CBrowseAndScanManager::BrowseForScan(const CBrowseParam& request, const CScanParam* options, HWND window)
{
    CancelAllJobs();
    auto record = std::make_unique<ThreadRecord>(request);
    record->request.browseKind = 2;
    record->request.viewFilter = nullptr;
    record->manager = this;
    if (options)
        record->scan = std::make_unique<CScanParam>(*options);
    record->job = new CBrowseScanJob(context_, &jobs_, 1, window, 2, {}, request.recursive, 0, 0);
    CBrowseScanJob* job = record->job;
    job->SetKeepsGoing();
    {
        CriticalSectionScope scope(job->lock_);
        job->browseThreadId_ = ~DWORD{0};
    }
    const DWORD id = StartThread(&BrowserThreadFunc, record.get(), "BrowserThreadFunc");
    if (id == 0) {
        job->Cancel();
        job->BrowseDone(false);
        return 0;
    }
    record.release();
    return id;
}

void CBrowseAndScanManager::RunBrowse(ThreadRecord& record)
{
    switch (record.request.browseKind) {
    case 0:
        BrowseFolders(record);
        if (record.request.viewFilter)
            record.request.viewFilter->SetBrowsing(0);
        break;
    case 2:
        ScanBrowseEntries(record);
        break;
    case 1:
    case 3:
        BrowseCatalogueQuery(record);
        if (record.request.viewFilter)
            record.request.viewFilter->SetBrowsing(0);
        break;
    default:
        break;
    }
}

// ---- Folders

void CBrowseAndScanManager::BrowseFolders(ThreadRecord& record)
{
    CBrowseScanJob* job = record.job;
    const CDirRefTable& requested = record.request.entries;
    std::vector<DirEntryRefCountPtr> toBrowse;
    {
        CriticalSectionScope scope(lock_);
        if (record.request.refresh || (!masterList_.empty() && !masterList_.front()->folder))
            masterList_.clear();
        if (masterList_.empty()) {
            for (std::int32_t i = 0; i < requested.GetCount(); ++i)
                toBrowse.push_back(requested[i]);
        } else {
            std::vector<std::unique_ptr<MasterListItem>> present;
            present.swap(masterList_);
            for (auto& item : present)
                for (std::int32_t i = 0; i < requested.GetCount(); ++i)
                    if (item->folder->GetPath() == requested[i]->GetPath()) {
                        masterList_.push_back(std::move(item));
                        break;
                    }
            if (job->IsCancelled())
                return;
            for (std::int32_t i = 0; i < requested.GetCount(); ++i) {
                bool kept = false;
                for (const auto& item : masterList_)
                    kept = kept || item->folder->GetPath() == requested[i]->GetPath();
                if (!kept)
                    toBrowse.push_back(requested[i]);
            }
        }
    }
    for (const DirEntryRefCountPtr& folder : toBrowse) {
        if (job->IsCancelled())
            break;
        if (!folder)
            continue;
        auto item = std::make_unique<MasterListItem>();
        item->folder = folder;
        if (!EnumerateFolder(job, folder, item->entries, record.request.archivesAsFolders != 0))
            continue;
        // The superseded browse appends nothing: the test and the append are one step.
        CriticalSectionScope scope(lock_);
        if (job->IsCancelled())
            break;
        masterList_.push_back(std::move(item));
    }
    if (!job->IsCancelled())
        SortFieldPass(record);
    PublishMasterList(record);
}

// The one enumeration of a folder: the file system's own listing for a file-system folder
// (cameras and phones are mounted folders too), the folder object's children for the rest.
bool CBrowseAndScanManager::EnumerateFolder(CBrowseScanJob* job, const DirEntryRefCountPtr& folderEntry,
                                            CDirRefTable& destination, bool archivesAsFolders)
{
    RefCountPtr<CVirtualFolder> folder;
    folderEntry->OpenAsFolder(folder, true, archivesAsFolders);
    if (!folder)
        return false;
    if (folder->GetKind() == CVirtualFolder::kFileSystem) {
        std::vector<files::FolderChild> children;
        if (files::ListFolderFacts(folder->GetPath(), &children) != ERROR_SUCCESS)
            return !job->IsCancelled();
        for (const files::FolderChild& child : children) {
            if (job->IsCancelled())
                return false;
            if (DirEntryRefCountPtr entry = context_->GetOrCreateEntryFromFindData(child.name, &child.facts, nullptr,
                                                                                    folder))
                destination.Add(entry);
        }
        return !job->IsCancelled();
    }
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!folder->EnumerateChildren(items, lists, context_, job->GetNotify() ? 0 : 1))
        return !job->IsCancelled();
    if (folder->IsOfflineMedia())
        job->SetScanMode(2);
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        if (job->IsCancelled())
            return false;
        auto copy = std::make_unique<CDBAssetRec>(*items[i]);
        ItemIDListHolder list(i < lists.GetCount() ? lists[i] : nullptr);
        if (DirEntryRefCountPtr entry = context_->UpdateCachedEntryPath(std::move(copy), &list, folder))
            destination.Add(entry);
    }
    return !job->IsCancelled();
}

void CBrowseAndScanManager::SortFieldPass(ThreadRecord& record)
{
    IBrowseViewFilter* viewFilter = record.request.viewFilter;
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    if (!viewFilter || !catalogue)
        return;
    const int field = viewFilter->GetSortField();
    if (!SortFieldNeedsCatalogue(field))
        return;
    std::uint32_t fieldMask = 0;
    std::vector<std::int64_t> fieldIds;
    CriticalSectionScope scope(lock_);
    AddFieldToRequest(field, &fieldMask, &fieldIds);
    for (const auto& item : masterList_) {
        if (record.job->IsCancelled())
            return;
        std::vector<CDBAssetRec*> records;
        for (std::int32_t i = 0; i < item->entries.GetCount(); ++i)
            records.push_back(item->entries[i]->LockItemRecord());
        std::uint32_t mask = fieldMask | kSortFieldMask;
        if (!records.empty())
            catalogue->GetAssetInfo(records.data(), static_cast<std::int32_t>(records.size()), &mask,
                                    fieldIds.data(), static_cast<std::int32_t>(fieldIds.size()));
        for (std::int32_t i = 0; i < item->entries.GetCount(); ++i)
            item->entries[i]->UnlockItemRecord();
    }
}

void CBrowseAndScanManager::AddFieldToRequest(int tag, std::uint32_t* mask, std::vector<std::int64_t>* ids)
{
    IntList sources;
    if (CMetadataManager::IsComputedTag(tag)) {
        // Tags 4 to 7 have no sources: nothing is read for them.
        CMetadataManager::GetSourceFields(tag, &sources);
    } else {
        sources.push_back(tag);
    }
    CMetadataManager* manager = context_->GetMetadataManager();
    for (int source : sources) {
        const MetadataField* field = manager ? manager->GetField(source) : nullptr;
        if (field && field->assetMask) {
            *mask |= field->assetMask;
            continue;
        }
        const std::int64_t id = context_->GetDatabaseFieldID(source);
        if (id > 0 && std::find(ids->begin(), ids->end(), id) == ids->end())
            ids->push_back(id);
    }
}

void CBrowseAndScanManager::CollectDisplayFields(IBrowseViewFilter* viewFilter, std::uint32_t* mask,
                                                 std::vector<std::int64_t>* ids)
{
    std::vector<int> tags;
    auto gather = [&tags](int tag) {
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    };
    COptions* options = viewFilter->GetOptions();
    if (options) {
        LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
        ColumnInfoTable columns;
        fileList->GetDetailsColumns(columns);
        for (std::int32_t i = 0; i < columns.GetCount(); ++i)
            gather(columns[i]->tag);
        CTilesInfoTable lines;
        fileList->GetTilesModeItems(lines);
        for (std::int32_t i = 0; i < lines.GetCount(); ++i)
            gather(lines[i]->tag);
        fileList->GetThumbsModeItems(lines);
        for (std::int32_t i = 0; i < lines.GetCount(); ++i)
            gather(lines[i]->tag);
    }
    if (const int sortField = viewFilter->GetSortField(); sortField != -1)
        gather(sortField);
    for (int tag : tags)
        AddFieldToRequest(tag, mask, ids);
    if (!options)
        return;
    LockHolder<CThumbnailOptions> thumbnails(options->GetThumbnailOptions());
    constexpr std::uint32_t kOverlayBits[] = {0x10000000, 0x08000000, 0x00000200, 0x02000000};
    for (int overlay = 0; overlay < 4; ++overlay)
        if (thumbnails->GetOverlayFlag(overlay))
            *mask |= kOverlayBits[overlay];
}

void CBrowseAndScanManager::PublishMasterList(ThreadRecord& record)
{
    IBrowseViewFilter* viewFilter = record.request.viewFilter;
    CBrowseScanJob* job = record.job;
    if (!viewFilter)
        return;
    CDirRefTable filtered;
    {
        CriticalSectionScope scope(lock_);
        for (const auto& item : masterList_) {
            if (job->IsCancelled())
                return;
            viewFilter->FilterEntries(item->entries, filtered);
        }
    }
    if (job->IsCancelled())
        return;
    viewFilter->SetEntries(filtered);
    int answer = 0;
    {
        CriticalSectionScope scope(lock_);
        if (masterList_.size() == 1 && masterList_.front()->folder) {
            answer = masterList_.front()->folder->HasCustomSortOrder(true) ? 1 : 0;
            viewFilter->SetFolderCustomOrder(answer);
        }
    }
    if (job->IsCancelled())
        return;
    viewFilter->Rebrowse(answer && !record.request.customOrderOff ? 1 : 0, 0, 0);
    if (job->IsCancelled())
        return;
    CDirRefTable published;
    viewFilter->CopyFilterEntries(published);
    job->SetEntries(published);
}

// ---- Catalogue queries and searches

void CBrowseAndScanManager::BrowseCatalogueQuery(ThreadRecord& record)
{
    CBrowseScanJob* job = record.job;
    {
        CriticalSectionScope scope(lock_);
        masterList_.clear();
    }
    if (job->IsCancelled())
        return;
    CatalogueBrowseContext query;
    query.manager = this;
    query.context = context_;
    query.viewFilter = record.request.viewFilter;
    query.job = job;
    query.queryItem = std::make_unique<MasterListItem>();
    std::uint32_t fieldMask = 0;
    std::vector<std::int64_t> fieldIds;
    if (query.viewFilter)
        CollectDisplayFields(query.viewFilter, &fieldMask, &fieldIds);
    CBrowseParam request = record.request;
    if (job->GetIncremental()) {
        PostMessage(job->GetWindow(), WM_SCAN_PROGRESS, 0, 100);
    } else {
        request.searchText.clear();
        request.strings.clear();
        request.ids.clear();
        request.queryValueC = request.queryValueD = 0;
    }
    QueryStarter starter;
    {
        std::lock_guard<std::mutex> hold(starterLock_);
        starter = queryStarter_;
    }
    if (starter && starter(request, fieldMask | kQueryMask, fieldIds, &CBrowseAndScanManager::OnCatalogueQueryBatch, &query)) {
        query.WaitDone();
    } else if (job->GetIncremental() && !job->IsCancelled()) {
        // A query that cannot start is an empty result.
        PostMessage(job->GetWindow(), WM_SCAN_DONE, 0, 0);
        PostMessage(job->GetWindow(), WM_SEARCH_LAST_BATCH, 0,
                    std::make_unique<SearchBatchPayload>(std::make_unique<CDirRefTable>()));
    }
    if (!job->GetIncremental())
        PublishMasterList(record);
}

int CBrowseAndScanManager::OnCatalogueQueryBatch(void* queryContext, int status, int progress,
                                                 std::vector<std::unique_ptr<CDBAssetRec>>* records, int last)
{
    auto* query = static_cast<CatalogueBrowseContext*>(queryContext);
    if (!query)
        return 1;
    CBrowseScanJob* job = query->job;
    if (!query->manager || !query->context || !job || !query->queryItem || job->IsCancelled() ||
        status != kCatalogueCallSuccess) {
        query->SignalDone();
        return 1;
    }
    auto batch = std::make_unique<CDirRefTable>();
    std::vector<std::unique_ptr<CDBAssetRec>> none;
    for (std::unique_ptr<CDBAssetRec>& asset : records ? *records : none) {
        if (job->IsCancelled())
            break;
        if (!asset)
            continue;
        const std::string folderPath = FolderPathOf(*asset);
        asset->path = files::Join(folderPath, asset->name);
        RefCountPtr<CVirtualFolder>& folder = query->folders[folderPath];
        if (!folder && !folderPath.empty()) {
            RefCountPtr<CVirtualFolder> parent;
            if (CDBFSAccess* catalogue = query->context->GetDBFSAccess())
                catalogue->GetArchiveFolderForPath(parent, asset->path);
            query->context->CreateFolder(folder, folderPath, nullptr, parent);
        }
        if (!folder)
            continue;
        if (DirEntryRefCountPtr entry = query->context->UpdateCachedEntryPath(std::move(asset), nullptr, folder)) {
            query->queryItem->entries.Add(entry);
            if (job->GetIncremental())
                batch->Add(entry);
        }
    }
    if (job->IsCancelled()) {
        query->SignalDone();
        return 1;
    }
    CBrowseAndScanManager* manager = query->manager;
    if (job->GetIncremental()) {
        auto filtered = std::make_unique<CDirRefTable>();
        if (query->viewFilter) {
            query->viewFilter->FilterEntries(*batch, *filtered);
            query->viewFilter->AppendEntries(*filtered);
        }
        if (!last) {
            PostMessage(job->GetWindow(), WM_SCAN_PROGRESS, static_cast<WPARAM>(progress), 100);
            PostMessage(job->GetWindow(), WM_SEARCH_BATCH, 0, std::make_unique<SearchBatchPayload>(std::move(filtered)));
        } else {
            job->SetEntries(query->queryItem->entries);
            {
                CriticalSectionScope scope(manager->lock_);
                manager->masterList_.push_back(std::move(query->queryItem));
            }
            PostMessage(job->GetWindow(), WM_SCAN_DONE, 0, 0);
            PostMessage(job->GetWindow(), WM_SEARCH_LAST_BATCH, 0,
                        std::make_unique<SearchBatchPayload>(std::move(filtered)));
        }
    } else if (last) {
        CriticalSectionScope scope(manager->lock_);
        manager->masterList_.push_back(std::move(query->queryItem));
    }
    if (last) {
        query->SignalDone();
        return 0;
    }
    return 0;
}

// ---- Scans of entries' folders

void CBrowseAndScanManager::ScanBrowseEntries(ThreadRecord& record)
{
    CBrowseScanJob* job = record.job;
    ScanRecord scan;
    if (record.scan)
        scan.options = *record.scan;
    scan.manager = this;
    scan.job = job;
    scan.context = context_;
    scan.addFolders = true;
    const CDirRefTable& entries = record.request.entries;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        if (job->IsCancelled())
            return;
        if (!entries[i])
            continue;
        RefCountPtr<CVirtualFolder> folder;
        entries[i]->OpenAsFolder(folder, true, record.request.archivesAsFolders != 0);
        if (folder)
            ScanFolderTree(entries[i], record.request, record.scan ? &scan : nullptr, job, nullptr, {}, 0);
    }
    if (!job->IsCancelled() && !job->GetNotify() && job->GetWindow())
        PostMessage(job->GetWindow(), WM_SCAN_DONE, 0, 0);
}

} // namespace DataManager
