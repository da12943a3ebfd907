// The scanner: each entry's file facts, image facts, metadata and thumbnails read and written
// to the catalogue, the rows the user looks at first; and the folder walk that collects a
// folder's members by a set of options.

#include "datamanager/BrowseAndScanManager.h"

#include "core/Formatting.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "imaging/SharedDib.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"

namespace DataManager {

namespace {

constexpr std::uint32_t kScanSortFieldMask = 0x00200000;
constexpr std::uint32_t kModeOneExcluded = 0x00011C60;
constexpr int kNearRows = 300;
constexpr int kDecodeWhole = 1;
constexpr int kDecodeEmbeddedFirst = 3;
constexpr UINT kRemovableDrive = 2;
constexpr UINT kCdDrive = 5;

// The catalogue's answers that the scan reacts to (the record's lookup status after a scan
// question).
constexpr BYTE kScanChanged = 2;
constexpr BYTE kScanNew = 3;
constexpr BYTE kScanThumbnailOnly = 6;
constexpr BYTE kScanFullDecode = 7;

unsigned ScannerThreadFunc(void* parameter)
{
    auto* record = static_cast<CBrowseAndScanManager::ScanRecord*>(parameter);
    if (!record)
        return 0;
    CBrowseScanJob* job = record->job;
    const int result = record->manager->RunScan(*record);
    delete record;
    job->ScanDone();
    return static_cast<unsigned>(result);
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

} // namespace

bool RefreshFileInfo(const DirEntryRefCountPtr& entry)
{
    return entry && entry->RefreshFromFileSystem();
}

// ---- Starting scans

CBrowseScanJob* CBrowseAndScanManager::StartScanJob(const CScanParam* options, CBrowseScanJob* job)
{
    auto record = std::make_unique<ScanRecord>();
    record->options = *options;
    record->manager = this;
    record->job = job;
    record->context = context_;
    {
        CriticalSectionScope scope(job->lock_);
        job->scanThreadId_ = ~DWORD{0};
        job->scanStarted_ = true;
    }
    if (StartThread(&ScannerThreadFunc, record.get(), "ScannerThreadFunc") == 0) {
        job->Cancel();
        job->ScanDone();
        return nullptr;
    }
    record.release();
    return job;
}

CBrowseScanJob* CBrowseAndScanManager::StartScan(const CScanParam* options, HWND window, const CDirRefTable& entries,
                                                 bool flag)
{
    if (!options)
        return nullptr;
    CancelViewJobs();
    auto* job = new CBrowseScanJob(context_, &jobs_, flag ? 1 : 2, window, 1, {}, 0, 0, 1);
    job->SetEntries(entries);
    return StartScanJob(options, job);
}

CBrowseScanJob* CBrowseAndScanManager::StartEntryScan(const CScanParam* options, HWND window,
                                                      const CDirRefTable& entries)
{
    if (!options)
        return nullptr;
    CancelViewJobs();
    // The list's priority callback answers the list's rows, not these entries' indexes: a
    // scan of chosen entries runs in its own order.
    CScanParam own = *options;
    own.priorityCallback = nullptr;
    own.callbackArgument = nullptr;
    auto* job = new CBrowseScanJob(context_, &jobs_, 0, window, 1, {}, 0, 0, 1);
    job->SetEntries(entries);
    return StartScanJob(&own, job);
}

CBrowseScanJob* CBrowseAndScanManager::StartScanThread(const CScanParam* options, CBrowseScanJob* job)
{
    if (!options || !job)
        return nullptr;
    {
        // The job of a 32770 that arrived late may have been cancelled and let go.
        CriticalSectionScope list(jobs_.lock_);
        if (std::find(jobs_.jobs_.begin(), jobs_.jobs_.end(), job) == jobs_.jobs_.end())
            return nullptr;
        CriticalSectionScope scope(job->lock_);
        if (job->scanThreadId_ != 0 || job->state_ == CBrowseScanJob::kCancelled)
            return nullptr;
    }
    return StartScanJob(options, job);
}

CBrowseScanJob* CBrowseAndScanManager::RescanView(const CScanParam* options, HWND window,
                                                  IBrowseViewFilter* viewFilter)
{
    if (!options)
        return nullptr;
    auto* job = new CBrowseScanJob(context_, &jobs_, 3, window, 0, {}, 0, 0, 1);
    job->SetViewFilter(viewFilter);
    ThreadRecord publish;
    publish.request.viewFilter = viewFilter;
    publish.manager = this;
    publish.job = job;
    PublishMasterList(publish);
    return StartScanJob(options, job);
}

int CBrowseAndScanManager::RunScanInCallingThread(const CScanParam* options, CBrowseScanJob& job)
{
    ScanRecord record;
    record.options = *options;
    record.manager = this;
    record.job = &job;
    record.context = context_;
    const int result = RunScan(record);
    job.ScanDone();
    return result;
}

int CBrowseAndScanManager::QueueScan(const CScanParam* options, HWND window, const CDirRefTable& entries,
                                     bool sendEach, RefCountPtr<CThreadStore::CQuitThread> quit)
{
    if (!options)
        return 0;
    CBrowseScanJob job(context_, nullptr, 2, window, sendEach ? 2 : 0, std::move(quit), 0, 0, 1);
    job.SetEntries(entries);
    return RunScanInCallingThread(options, job);
}

int CBrowseAndScanManager::ScanNow(const CScanParam* options, HWND window, const CDirRefTable& entries, bool sendEach,
                                   RefCountPtr<CThreadStore::CQuitThread> quit)
{
    if (!options)
        return 0;
    CBrowseScanJob job(context_, nullptr, 0, window, sendEach ? 2 : 0, std::move(quit), 0, 0, 0);
    job.SetEntries(entries);
    return RunScanInCallingThread(options, job);
}

bool CBrowseAndScanManager::ScanAssetIds(const std::int64_t* ids, std::int32_t count, const CScanParam* options,
                                         HWND window, RefCountPtr<CThreadStore::CQuitThread> quit)
{
    auto* access = dynamic_cast<CDBFSAccess*>(context_->GetDBFSAccess());
    CDirRefTable entries;
    if (!options || !access || !access->GetEntriesOfAssets(ids, count, &entries))
        return false;
    ScanNow(options, window, entries, false, std::move(quit));
    return true;
}

int CBrowseAndScanManager::ScanEntriesNow(const CBrowseParam& request, const CScanParam* options, HWND window,
                                          RefCountPtr<CThreadStore::CQuitThread> quit)
{
    if (!options)
        return 0;
    CBrowseScanJob job(context_, nullptr, 1, window, 2, std::move(quit), 0, 0, 1);
    job.SetBrowsing();
    ScanRecord record;
    record.options = *options;
    record.manager = this;
    record.job = &job;
    record.context = context_;
    for (std::int32_t i = 0; i < request.entries.GetCount() && !job.IsCancelled(); ++i) {
        RefCountPtr<CVirtualFolder> folder;
        request.entries[i]->OpenAsFolder(folder, true, request.archivesAsFolders != 0);
        if (folder)
            ScanFolderTree(request.entries[i], request, &record, &job, nullptr, {}, 0);
    }
    job.BrowseDone(false);
    return job.IsCancelled() ? 0 : 1;
}

namespace {

// An entry is made for any path; a file-system folder that is not there has nothing to walk.
bool CanBrowse(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder, true, false);
    return folder && (folder->GetKind() != CVirtualFolder::kFileSystem || files::Exists(folder->GetPath()));
}

} // namespace

int CBrowseAndScanManager::BrowseFolderNow(const std::string& path, const CBrowseParam& options,
                                           CDirRefTable& destination, RefCountPtr<CThreadStore::CQuitThread> quit,
                                           bool silent)
{
    CBrowseScanJob job(context_, nullptr, 1, nullptr, 1, quit, 0, 0, 1);
    DirEntryRefCountPtr folder = context_->GetEntry(path);
    if (!CanBrowse(folder)) {
        // The caller's table stays as it was.
        if (!silent) {
            char text[1024];
            LoadFormatString(text, sizeof text, ModelInstance(), IDS_CANNOT_BROWSE_TO_FOLDER, path.c_str());
            MessageBox(nullptr, text, "Lumvex", MB_OK | MB_ICONEXCLAMATION);
        }
        return 1;
    }
    return ScanFolderTree(folder, options, nullptr, &job, &destination, quit, 0);
}

// ---- The walk

int CBrowseAndScanManager::ScanFolderTree(const DirEntryRefCountPtr& folderEntry, const CBrowseParam& walk,
                                          ScanRecord* record, CBrowseScanJob* job, CDirRefTable* destination,
                                          RefCountPtr<CThreadStore::CQuitThread> quit, int depth)
{
    const bool archives = walk.archivesAsFolders != 0;
    CDirRefTable members;
    EnumerateFolder(job, folderEntry, members, archives);
    CDirRefTable selected;
    for (std::int32_t i = 0; i < members.GetCount(); ++i) {
        if (job->IsCancelled())
            return 0;
        const DirEntryRefCountPtr& member = members[i];
        bool take = false;
        if (walk.allItems)
            take = true;
        else if (walk.foldersOnly)
            take = member->IsContainer(archives);
        else if (member->IsArchive())
            take = archives;
        else if (walk.imagesOnly)
            take = member->IsImage() &&
                   (job->GetNotify() || !(member->HasDecoderFlag4() || member->HasDecoderFlag8()));
        else
            take = true;
        if (take)
            (destination ? *destination : selected).Add(member);
    }
    if (job->IsCancelled())
        return 0;
    if (!destination && record && selected.GetCount() > 0 && !folderEntry->IsExcluded()) {
        if (record->addFolders) {
            RefCountPtr<CVirtualFolder> folder;
            folderEntry->OpenAsFolder(folder, true, archives);
            std::int64_t folderId = 0, folderAssetId = 0;
            if (folder)
                folder->GetDatabaseIDs(&folderId, &folderAssetId, context_, 1);
        }
        job->SetEntries(selected);
        RunScan(*record);
        job->ScanDone(); // the browse still serves the job, so it stays
    }
    // Links to folders are not walked: one to a folder above would scan the tree for ever.
    if (walk.recursive && depth < kFolderWalkDepthLimit)
        for (std::int32_t i = 0; i < members.GetCount() && !job->IsCancelled(); ++i)
            if (IsWalkedFolder(*members[i].Get(), archives))
                ScanFolderTree(members[i], walk, record, job, destination, quit, depth + 1);
    return job->IsCancelled() ? 0 : 1;
}

// ---- Scanning

int CBrowseAndScanManager::RunScan(ScanRecord& record)
{
    CBrowseScanJob* job = record.job;
    job->SetScanning();
    switch (job->GetScanMode()) {
    case 0:
        return ScanEntriesInOrder(record);
    case 1:
    case 2:
    case 3:
        return ScanEntries(record, job->GetScanMode());
    default:
        return 0;
    }
}

int CBrowseAndScanManager::ScanEntriesInOrder(ScanRecord& record)
{
    CBrowseScanJob* job = record.job;
    for (std::int32_t i = 0; i < job->GetEntryCount(); ++i) {
        if (job->IsCancelled())
            break;
        DirEntryRefCountPtr listed = job->GetEntry(i);
        DirEntryRefCountPtr entry = listed;
        if (entry && entry->IsShortcut())
            if (DirEntryRefCountPtr target = entry->GetShortcutTarget())
                entry = target;
        if (!entry) {
            job->SkipEntry();
            continue;
        }
        RefreshFileInfo(entry);
        ScanEntry(entry, record, false, true, false);
        job->ReportEntryDone(listed, true);
    }
    return 1;
}

int CBrowseAndScanManager::ScanEntries(ScanRecord& record, int mode)
{
    CBrowseScanJob* job = record.job;
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    SIZE size{};
    context_->GetThumbnailSize(&size);
    const std::int32_t count = job->GetEntryCount();
    std::int32_t start = -1, files = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        DirEntryRefCountPtr entry = job->GetEntry(i);
        if (entry && !entry->IsContainer()) {
            ++files;
            if (start < 0)
                start = i;
        }
    }
    std::vector<char> done(static_cast<std::size_t>(count), 0);
    std::int32_t left = count;
    std::vector<std::int64_t> fieldIds;
    std::uint32_t shownMask = 0;
    // The fields the view shows come with each answer: a list painted from what its entries
    // hold shows a caption column filled after a new start of the program too.
    if (mode != 2) {
        if (IBrowseViewFilter* viewFilter = job->GetViewFilter(); viewFilter && !job->IsCancelled())
            CollectDisplayFields(viewFilter, &shownMask, &fieldIds);
        shownMask |= kScanSortFieldMask;
    }
    auto nextNotDone = [&](std::int32_t from) {
        for (std::int32_t step = 0; step < count; ++step) {
            const std::int32_t i = (from + step) % count;
            if (!done[static_cast<std::size_t>(i)])
                return i;
        }
        return -1;
    };
    std::int32_t index = start < 0 ? 0 : start;
    std::int32_t priority = 0, lastAnswer = -1;
    while (left > 0 && !job->IsCancelled()) {
        const DirEntryRefCountPtr listed = job->GetEntry(index);
        DirEntryRefCountPtr entry = listed;
        bool skip = !entry;
        if (!skip && entry->IsShortcut()) {
            entry = entry->GetShortcutTarget();
            skip = !entry;
        }
        RefCountPtr<CVirtualFolder> folder = skip ? RefCountPtr<CVirtualFolder>() : entry->GetFolder(false);
        if (!skip) {
            const std::string path = entry->GetPath();
            skip = path == "/" || entry->IsVolumeRoot();
            if (!skip && folder && folder->GetKind() == CVirtualFolder::kFileSystem && !entry->Exists(true))
                skip = true;
            if (!skip && folder) {
                std::int64_t folderId = 0, folderAssetId = 0;
                folder->GetDatabaseIDs(&folderId, &folderAssetId, context_, 0);
                const UINT drive = folder->GetDriveType();
                skip = folderId == 0 && drive != kRemovableDrive && drive != kCdDrive;
            }
        }
        bool process = false, isNew = false, fullDecode = false, thumbnailOnly = false;
        if (!skip) {
            entry->IsContainer();
            entry->GetIconIndex(0);
            if (job->IsCancelled())
                break;
            auto ask = [&](std::uint32_t mask, bool withFields) {
                CDBAssetRec* asset = entry->LockItemRecord();
                if (catalogue)
                    catalogue->GetScanInfo(&asset, 1, mask, withFields ? fieldIds.data() : nullptr,
                                           withFields ? static_cast<std::int32_t>(fieldIds.size()) : 0,
                                           record.options.makeThumbnails, record.options.useEmbeddedThumbnails,
                                           record.options.readMetadata, size.cx, size.cy);
                const BYTE state = asset->lookupStatus;
                entry->UnlockItemRecord();
                return state;
            };
            auto decide = [&](BYTE state, bool newCounts) {
                process = state == kScanChanged || state == kScanFullDecode || (newCounts && state == kScanNew);
                isNew = newCounts && state == kScanNew;
                fullDecode = state == kScanFullDecode;
                thumbnailOnly = state == kScanThumbnailOnly;
            };
            if (mode == 1) {
                entry->GetFileTypeID();
                if (entry->IsExcluded())
                    process = true;
                else
                    decide(ask(shownMask & ~kModeOneExcluded, true), true);
            } else if (mode == 2) {
                const bool found = RefreshFileInfo(entry);
                FILETIME modified{};
                entry->GetModifiedTime(&modified, kLoadCacheOnly);
                if (found && !SameTime(modified, entry->GetLastScanTime()))
                    process = true;
                else if (!entry->IsExcluded())
                    decide(ask(0, false), false);
            } else if (RefreshFileInfo(entry)) {
                entry->GetFileTypeID();
                if (entry->IsExcluded())
                    process = true;
                else
                    decide(ask(shownMask, true), true);
            }
            if (job->IsCancelled())
                break;
            entry->HasAudio(true);
            if (process)
                ScanEntry(entry, record, isNew, index < priority + kNearRows, fullDecode);
            else if (thumbnailOnly && catalogue)
                catalogue->RebuildCellThumbnail(entry);
            job->ReportEntryDone(listed, true);
        } else {
            job->SkipEntry();
        }
        done[static_cast<std::size_t>(index)] = 1;
        --left;
        if (!skip)
            --files;
        if (left == 0 || job->IsCancelled())
            break;
        index = (index + 1) % count;
        if (record.options.priorityCallback) {
            const int answer = record.options.priorityCallback(record.options.callbackArgument);
            if (answer >= count)
                break;
            if (answer >= 0 && answer != lastAnswer) {
                index = answer;
                priority = answer;
            }
            lastAnswer = answer;
        }
        if (files >= 2)
            for (std::int32_t step = 0; step < count; ++step) {
                DirEntryRefCountPtr at = job->GetEntry(index);
                if (done[static_cast<std::size_t>(index)] || (at && !at->IsContainer()))
                    break;
                index = (index + 1) % count;
            }
        if (done[static_cast<std::size_t>(index)])
            index = nextNotDone(index);
        if (index < 0)
            break;
    }
    return 1;
}

bool CBrowseAndScanManager::ScanEntry(const DirEntryRefCountPtr& entry, ScanRecord& record, bool isNew, bool near,
                                      bool fullDecode)
{
    CBrowseScanJob* job = record.job;
    const CScanParam& options = record.options;
    entry->GetFileTypeID();
    SharedDib* folderThumbnail = nullptr;
    std::unique_ptr<Image> image;
    bool decodeError = false;
    if (entry->IsContainer()) {
        RefCountPtr<CVirtualFolder> own;
        entry->OpenAsFolder(own, true, false);
        if (!own)
            return false;
        if (options.thumbnailsOnFolders && options.makeThumbnails && !entry->IsExcluded())
            if (RefCountPtr<CVirtualFolder> folder = entry->GetFolder(false))
                folderThumbnail = folder->CreateThumbnail(entry->GetPath(), context_, 1, 1, 0, 0);
    } else if (entry->IsImage()) {
        RefCountPtr<CVirtualFolder> folder = entry->GetFolder(false);
        if (!folder || job->IsCancelled())
            return false;
        image.reset(folder->CreateImageSourceForPath(entry->GetPath(), job->GetNotify() ? 0 : 2));
        if (image) {
            if (options.makeThumbnails && !entry->IsExcluded()) {
                const int box = context_->GetMaxDisplayThumbSize();
                DecodeOptions decode;
                decode.targetWidth = decode.targetHeight = box;
                decode.targetDepth = 24;
                const bool embedded = options.useEmbeddedThumbnails && !fullDecode;
                decode.decoderOption = embedded ? kDecodeEmbeddedFirst : kDecodeWhole;
                auto cancelled = [job] { return job->IsCancelled(); };
                if (!DecodePicture(*image, decode, &decodeError, cancelled))
                    return false;
                SIZE size{};
                context_->GetThumbnailSize(&size);
                if (embedded && !decodeError && image->GetDisplayWidth(-1) < size.cx &&
                    image->GetDisplayHeight(-1) < size.cy) {
                    image->Reset(true);
                    decode.decoderOption = kDecodeWhole;
                    if (!DecodePicture(*image, decode, &decodeError, cancelled))
                        return false;
                }
            }
            if (!decodeError) {
                entry->SetImageType(image->GetFormatCode(), kSetCacheOnly);
                entry->SetWidth(image->GetPageWidth(-1), kSetCacheOnly);
                entry->SetHeight(image->GetPageHeight(-1), kSetCacheOnly);
                entry->SetBitsPerPixel(image->GetPageBitsPerPixel(-1), kSetCacheOnly);
                entry->SetPageCount(image->GetPageCount(), kSetCacheOnly);
                entry->SetAttributes(static_cast<int>(image->GetInfoFlags()), kSetCacheOnly);
                const bool read = options.readMetadata && context_->ReadImageMetadata(image.get(), entry);
                entry->SetExifScanned(read ? 1 : 0);
            }
        }
    }
    FILETIME date{};
    bool dated = false;
    if (options.dateMode == 1)
        dated = entry->GetExifDate(&date, kLoadCacheOnly);
    else if (options.dateMode == 2)
        dated = entry->GetModifiedTime(&date, kLoadCacheOnly);
    else if (options.dateMode == 3)
        dated = (date = options.fixedDate, true);
    if (dated)
        entry->SetDatabaseDate(date, kSetCacheOnly);
    if (!job->IsCancelled()) {
        // A picture that did not decode whole (a file still being copied) is not marked
        // scanned, so that the next scan reads it again.
        if (!decodeError) {
            FILETIME modified{};
            entry->GetModifiedTime(&modified, kLoadSourceOnly); // the scan time is the file's own
            entry->MarkScanned();
        }
        entry->WriteToCatalogueLocked(true);
        if (!job->IsCancelled() && !decodeError) {
            if (image && image->GetPageBitmap(-1))
                entry->SaveImageThumbnail(entry, image.get(), job->GetNotify() != 0, 0, near ? 1 : 0);
            else if (folderThumbnail)
                entry->SaveBitmapThumbnail(entry, folderThumbnail, job->GetNotify() != 0, 0, near ? 1 : 0);
        }
    }
    if (folderThumbnail)
        folderThumbnail->Release();
    return true;
}

} // namespace DataManager
