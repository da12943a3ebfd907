#include "browser/BatchOutputCatalogue.h"

#include "browser/BrowserOptionAccess.h"
#include "core/DBNotificationHandlers.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "datamanager/metadata/MetadataUtility.h"

namespace {

DataManager::CScanParam ScanRequestOf(COptions* options)
{
    DataManager::CScanParam request;
    WithOptions(options, &COptions::GetFileListOptions, [&request](CFileListOptions& list) {
        request.useEmbeddedThumbnails = list.useEmbeddedThumbnails;
        request.dateMode = list.dateMode;
        if (list.dateMode == 3)
            request.fixedDate = list.specificDateTime;
    });
    request.readMetadata = 1;
    request.makeThumbnails = 1;
    return request;
}

} // namespace

void RegisterWrittenFile(const std::string& path, IBrowser* browser)
{
    ::CDataManagerContext* context = browser ? browser->GetDataContext() : nullptr;
    DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
    if (!entry)
        return;
    // The written file gets its asset record now, so the scan updates it instead of skipping it.
    entry->GetAssetID(2);
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context);
    DataManager::CBrowseAndScanManager* scans = manager ? manager->GetBrowseAndScanManager() : nullptr;
    if (!scans)
        return;
    const DataManager::CScanParam request = ScanRequestOf(browser->GetOptions());
    CDirRefTable entries;
    entries.Add(entry);
    scans->QueueScan(&request, nullptr, entries, false, {});
}

void BrowserBatchCatalogue::CarryRecord(const DirEntryRefCountPtr& source, const std::string& target, bool replaced)
{
    ::CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DirEntryRefCountPtr entry = context ? context->GetEntry(target) : DirEntryRefCountPtr();
    if (!entry)
        return;
    if (replaced)
        context->RemoveEntryFromCatalogue(entry, true, false);
    DataManager::CMetadataUtility::CopyAssetRecord(source, entry);
}

void BrowserBatchCatalogue::ForgetFile(const std::string& path)
{
    ::CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr())
        context->RemoveEntryFromCatalogue(entry, true, false);
}
