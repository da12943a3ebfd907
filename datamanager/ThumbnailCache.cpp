#include "datamanager/ThumbnailCache.h"

#include "datamanager/DataManagerContext.h"
#include "imaging/Scaler.h"
#include "imaging/SharedDib.h"
#include "model/VirtualFolder.h"
#include "plugins/host/Image.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>

namespace DataManager {

namespace {

constexpr DWORD kTiffFormatCode = 0x46464954; // "TIFF" in memory order
constexpr int kBandRows = 100;
constexpr int kCacheDecodeWhole = 1;
constexpr int kCacheDecodeEmbeddedFirst = 3;

std::atomic<std::uint64_t> g_decodes{0};

// The stored bitmap fitted into width x height keeping its aspect ratio.
void FitInto(const Dib& stored, int width, int height, int* outWidth, int* outHeight)
{
    const double w = stored.GetWidth(), h = stored.GetHeight();
    *outWidth = width;
    *outHeight = height;
    if (h > w)
        *outWidth = std::max(1, static_cast<int>(w / h * height));
    else
        *outHeight = std::max(1, static_cast<int>(h / w * width));
}

SharedDib* PageBitmapOf(Image& image)
{
    HBITMAP bitmap = image.GetPageBitmap(-1);
    return bitmap ? SharedDib::SharedDibFromBitmap(bitmap) : nullptr;
}

} // namespace

bool DecodePicture(Image& image, const DecodeOptions& options, bool* error, const std::function<bool()>& cancelled)
{
    *error = false;
    g_decodes.fetch_add(1);
    if (image.GetFormatCode() == kTiffFormatCode) {
        if (!image.StartDecode(options))
            return false;
        const LONG rows = image.GetPageHeight(-1);
        const LONG steps = rows / kBandRows + (rows % kBandRows ? 1 : 0);
        bool stopped = false;
        for (LONG step = 0; step < steps; ++step) {
            image.DecodeStep(kBandRows, nullptr);
            if (cancelled && cancelled()) {
                stopped = true;
                break;
            }
        }
        if (image.HasRenderer())
            image.TakeRenderedPage(true);
        return !stopped && image.GetPageBitmap(-1) != nullptr;
    }
    if (image.Decode(options) == 0) {
        // A decoder that stopped part way may still have left rows: usable, but not whole.
        if (!image.GetPageBitmap(-1))
            return false;
        *error = true;
    }
    return !(cancelled && cancelled());
}

std::uint64_t ThumbnailCache::DecodeCount()
{
    return g_decodes.load();
}

ThumbnailCache::ThumbnailCache(CDataManagerContext* context) : context_(context) {}

ThumbnailCache::~ThumbnailCache()
{
    Clear();
}

// ---- Items

void ThumbnailCache::RemoveItemLocked(CCacheItem* item)
{
    ages_.erase(item->node);
    map_.erase(item->key);
    item->thumbnail->Release();
    delete item;
}

void ThumbnailCache::RemoveOldestLocked()
{
    if (!ages_.empty())
        RemoveItemLocked(ages_.front());
}

void ThumbnailCache::TouchLocked(CCacheItem* item)
{
    ages_.splice(ages_.end(), ages_, item->node);
}

void ThumbnailCache::InsertLocked(const DirEntryRefCountPtr& entry, SharedDib* thumbnail)
{
    auto* item = new CCacheItem;
    item->key = entry->GetSerial();
    item->entry = entry;
    thumbnail->AddRef();
    item->thumbnail = thumbnail;
    item->node = ages_.insert(ages_.end(), item);
    map_[item->key] = item;
}

void ThumbnailCache::Clear()
{
    // The entries' last references may drop entries from the context's cache: released
    // outside the cache lock.
    std::vector<DirEntryRefCountPtr> released;
    CriticalSectionScope scope(lock_);
    while (!ages_.empty()) {
        released.push_back(std::move(ages_.front()->entry));
        RemoveItemLocked(ages_.front());
    }
    map_.clear();
}

void ThumbnailCache::SetCapacity(int capacity)
{
    capacity = std::max(0, capacity);
    CriticalSectionScope scope(lock_);
    while (static_cast<int>(ages_.size()) > capacity)
        RemoveOldestLocked();
    capacity_ = capacity;
}

int ThumbnailCache::GetCapacity()
{
    CriticalSectionScope scope(lock_);
    return capacity_;
}

int ThumbnailCache::GetCount()
{
    CriticalSectionScope scope(lock_);
    return static_cast<int>(ages_.size());
}

// ---- Size

int ThumbnailCache::CapacityForMemory(std::uint64_t physicalBytes, int width, int height)
{
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(std::max(width, 1)) * 24 + 31) / 8) & ~std::uint64_t{3};
    const std::uint64_t thumbnailBytes = static_cast<std::uint64_t>(std::max(height, 1)) * rowBytes;
    const std::uint64_t megabytes = physicalBytes >> 20;
    const double fraction = megabytes <= 256 ? 0.15 : megabytes <= 512 ? 0.10 : 0.07;
    const double capacity = fraction * static_cast<double>(physicalBytes) / static_cast<double>(thumbnailBytes);
    return capacity >= INT_MAX ? INT_MAX : static_cast<int>(capacity);
}

std::uint64_t ThumbnailCache::PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void ThumbnailCache::SizeFromMemory(bool clearAll)
{
    SIZE size{};
    context_->GetThumbnailSize(&size);
    SetCapacity(CapacityForMemory(PhysicalMemoryBytes(), size.cx, size.cy));
    if (clearAll)
        Clear();
}

// ---- Get, put, remove

bool ThumbnailCache::Get(const DirEntryRefCountPtr& entry, SharedDib** out, int mode)
{
    *out = nullptr;
    if (mode < 0 || mode > 2 || !entry)
        return false;
    const LONG key = entry->GetSerial();
    {
        CriticalSectionScope scope(lock_);
        auto found = map_.find(key);
        if (found != map_.end()) {
            found->second->thumbnail->AddRef();
            *out = found->second->thumbnail;
            TouchLocked(found->second);
            return true;
        }
        if (mode == 0)
            return false;
    }
    SIZE size{};
    context_->GetThumbnailSize(&size);
    SharedDib* fetched = nullptr;
    if (!FetchFromCatalogue(entry, &fetched, size.cx, size.cy, false) || !fetched)
        return false;
    CriticalSectionScope scope(lock_);
    // Another thread may have cached the entry while the lock was free: its item stays, so
    // the map and the age list keep one item per key.
    auto found = map_.find(key);
    if (found != map_.end()) {
        fetched->Release();
        found->second->thumbnail->AddRef();
        *out = found->second->thumbnail;
        TouchLocked(found->second);
        return true;
    }
    if (capacity_ > 0) {
        while (static_cast<int>(ages_.size()) >= capacity_)
            RemoveOldestLocked();
        InsertLocked(entry, fetched);
    }
    *out = fetched; // the fetch's reference goes to the caller
    return true;
}

bool ThumbnailCache::Put(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, bool replace, bool mayEvict)
{
    if (!entry || !thumbnail)
        return false;
    CriticalSectionScope scope(lock_);
    auto found = map_.find(entry->GetSerial());
    if (found != map_.end()) {
        if (!replace)
            return false;
        thumbnail->AddRef();
        found->second->thumbnail->Release();
        found->second->thumbnail = thumbnail;
        TouchLocked(found->second);
        return true;
    }
    if (capacity_ <= 0)
        return false;
    if (static_cast<int>(ages_.size()) >= capacity_) {
        if (!mayEvict)
            return false;
        while (static_cast<int>(ages_.size()) >= capacity_)
            RemoveOldestLocked();
    }
    InsertLocked(entry, thumbnail);
    return true;
}

bool ThumbnailCache::Remove(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    DirEntryRefCountPtr released;
    CriticalSectionScope scope(lock_);
    auto found = map_.find(entry->GetSerial());
    if (found == map_.end())
        return false;
    released = std::move(found->second->entry);
    RemoveItemLocked(found->second);
    return true;
}

// ---- Fetch

int ThumbnailCache::CheckCached(const DirEntryRefCountPtr& entry, int* width, int* height)
{
    LONG cachedWidth = 0, cachedHeight = 0;
    bool cached = false;
    {
        CriticalSectionScope scope(lock_);
        auto found = map_.find(entry->GetSerial());
        if (found != map_.end()) {
            cached = true;
            cachedWidth = found->second->thumbnail->GetDib().GetWidth();
            cachedHeight = found->second->thumbnail->GetDib().GetHeight();
        }
    }
    if (!cached) {
        SIZE size{};
        context_->GetThumbnailSize(&size);
        return *width > size.cx && *height > size.cy ? 2 : 0;
    }
    if (entry->IsContainer())
        return 1;
    int pictureWidth = 0, pictureHeight = 0;
    entry->GetWidth(&pictureWidth, kLoadCacheOnly);
    entry->GetHeight(&pictureHeight, kLoadCacheOnly);
    if (pictureWidth == cachedWidth && pictureHeight == cachedHeight)
        return 1;
    if (*width <= cachedWidth || *height <= cachedHeight)
        return 1;
    if (*width >= pictureWidth || *height >= pictureHeight) {
        *width = pictureWidth;
        *height = pictureHeight;
    }
    return 2;
}

int ThumbnailCache::Fetch(const DirEntryRefCountPtr& listed, int width, int height, bool allowDecode)
{
    DirEntryRefCountPtr entry = listed;
    if (entry && entry->IsShortcut())
        entry = entry->GetShortcutTarget();
    if (!entry)
        return 0;
    const int check = CheckCached(entry, &width, &height);
    if (check == 1)
        return 1;
    bool scale = check == 2;
    SharedDib* thumbnail = nullptr;
    if (entry->IsExcluded()) {
        if (DecodeThumbnail(entry, &thumbnail, width, height) && thumbnail)
            scale = true;
    } else if (!FetchFromCatalogue(entry, &thumbnail, width, height, scale) && allowDecode) {
        if (DecodeThumbnail(entry, &thumbnail, width, height) && thumbnail)
            scale = true;
    }
    if (!thumbnail)
        return 0;
    const bool stored = Put(entry, thumbnail, scale, true);
    thumbnail->Release();
    return stored ? 2 : 0;
}

bool ThumbnailCache::FetchFromCatalogue(const DirEntryRefCountPtr& entry, SharedDib** out, int width, int height,
                                        bool scale)
{
    *out = nullptr;
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    if (!catalogue || !entry)
        return false;
    SharedDib* stored = nullptr;
    if (const std::int64_t assetId = entry->GetAssetID(kLoadCatalogueOnly)) {
        catalogue->GetThumbnail(assetId, &stored, !scale);
    } else {
        RefCountPtr<CVirtualFolder> folder = entry->GetFolder(false);
        std::int64_t folderId = 0, folderAssetId = 0;
        if (folder && folder->GetDatabaseIDs(&folderId, &folderAssetId, context_, 0))
            catalogue->GetThumbnailForDefinition(folderId, entry->GetName(true), &stored, !scale);
    }
    if (!stored)
        return false;
    if (!scale || width <= 0 || height <= 0) {
        *out = stored;
        return true;
    }
    int fitWidth = 0, fitHeight = 0;
    FitInto(stored->GetDib(), width, height, &fitWidth, &fitHeight);
    Dib* scaled = ScaleDib(&stored->GetDib(), fitWidth, fitHeight, kScaleAverageSharpened, nullptr, nullptr);
    stored->Release();
    *out = SharedDib::SharedDibFromDib(scaled);
    return *out != nullptr;
}

bool ThumbnailCache::DecodeThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int width, int height)
{
    *out = nullptr;
    if (entry->IsContainer() || !entry->IsImage())
        return false;
    std::unique_ptr<Image> image(entry->GetImage(true));
    if (!image)
        return true;
    DecodeOptions options;
    options.targetWidth = width;
    options.targetHeight = height;
    options.targetDepth = 24;
    const bool embedded = context_->UseEmbeddedThumbnails();
    options.decoderOption = embedded ? kCacheDecodeEmbeddedFirst : kCacheDecodeWhole;
    {
        CriticalSectionScope scope(decodeLock_);
        bool error = false;
        if (!DecodePicture(*image, options, &error))
            return false;
        if (embedded && !error && image->GetDisplayWidth(-1) != width && image->GetDisplayHeight(-1) != height) {
            image->Reset(true);
            options.decoderOption = kCacheDecodeWhole;
            if (!DecodePicture(*image, options, &error))
                return false;
        }
    }
    *out = PageBitmapOf(*image);
    return *out != nullptr;
}

int ThumbnailCache::FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int fixedSize)
{
    return Fetch(entry, width, height, true);
}

} // namespace DataManager
