#include "acquire/devices/AcquireCamera.h"

#include "imaging/Dib.h"
#include "imaging/Scaler.h"
#include "imaging/SharedDib.h"
#include "plugins/host/CameraPlugIn.h"
#include "platform/ui/ImageList.h"

#include <cstdlib>

namespace {

// The byte position of a download: the base plus the item's share of done / total.
struct DownloadContext {
    IAcquireProgress* progress;
    std::uint64_t base;
    std::uint64_t size;
};

int32_t DownloadProgress(void* data, int32_t done, int32_t total)
{
    auto* context = static_cast<DownloadContext*>(data);
    if (!context->progress)
        return 1;
    if (total > 0 && done >= 0)
        context->progress->SetBytePosition(context->base + context->size * static_cast<std::uint64_t>(done) /
                                                               static_cast<std::uint64_t>(total));
    return context->progress->IsCancelled() ? 0 : 1;
}

} // namespace

CAcquireFLControllerCamera::CAcquireFLControllerCamera(IBrowser* browser) : CAcquireFLController(browser) {}

CAcquireFLControllerCamera::~CAcquireFLControllerCamera()
{
    StopThumbnails();
    StopFetchThread(INFINITE);
    connection_.reset();
    ReleaseThumbnails();
}

bool CAcquireFLControllerCamera::Connect(HWND owner, DC_PlugIn* plugIn, int modelIndex)
{
    bool connected = false;
    if (plugIn && !connection_) {
        LONG result = 0;
        connection_ = CameraConnection::Connect(*plugIn, modelIndex, owner, &result);
        if (connection_) {
            plugIn_ = plugIn;
            modelIndex_ = modelIndex;
            std::lock_guard<std::mutex> guard(lock_);
            thumbnails_.assign(connection_->Files().size(), nullptr);
            connected = true;
        }
    }
    ResetChecks();
    return connected;
}

int CAcquireFLControllerCamera::GetItemCount(bool)
{
    return connection_ ? static_cast<int>(connection_->Files().size()) : 0;
}

std::string CAcquireFLControllerCamera::GetItemTitle(int item)
{
    if (!connection_ || item < 0 || item >= GetItemCount(true))
        return {};
    return connection_->Files()[static_cast<std::size_t>(item)].name;
}

std::string CAcquireFLControllerCamera::GetItemFileName(int item)
{
    return CameraConnection::PlainName(GetItemTitle(item));
}

bool CAcquireFLControllerCamera::GetColumnText(int item, int column, std::string* out)
{
    if (column != 0 || !connection_ || item < 0 || item >= GetItemCount(true))
        return false;
    *out = GetItemTitle(item);
    return true;
}

std::int64_t CAcquireFLControllerCamera::GetItemSize(int item)
{
    if (!connection_ || item < 0 || item >= GetItemCount(true))
        return 0;
    return connection_->Files()[static_cast<std::size_t>(item)].size;
}

int CAcquireFLControllerCamera::GetItemIconIndex(int item)
{
    return IconIndexOfName(GetItemFileName(item));
}

QIcon CAcquireFLControllerCamera::GetItemIcon(int item, bool large)
{
    const int index = GetItemIconIndex(item);
    ImageList* list = index >= 0 ? SystemImageList(!large) : nullptr;
    return list ? QIcon(list->Pixmap(index)) : QIcon();
}

SharedDib* CAcquireFLControllerCamera::GetItemThumbnail(int item, int)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (item < 0 || static_cast<std::size_t>(item) >= thumbnails_.size() || !thumbnails_[static_cast<std::size_t>(item)])
        return nullptr;
    SharedDib* thumbnail = thumbnails_[static_cast<std::size_t>(item)];
    thumbnail->AddRef();
    return thumbnail;
}

void CAcquireFLControllerCamera::StartThumbnails()
{
    if (thread_.joinable() || !connection_)
        return;
    stop_.store(0);
    const SIZE cell = GetThumbCellSize();
    thread_ = std::thread([this, cell] { ThumbnailThread(cell); });
}

void CAcquireFLControllerCamera::StopThumbnails()
{
    stop_.store(1);
    if (thread_.joinable())
        thread_.join();
}

void CAcquireFLControllerCamera::ThumbnailThread(SIZE cell)
{
    const std::size_t count = connection_->Files().size();
    for (std::size_t i = 0; i < count && !stop_.load(); ++i) {
        SharedDib* thumbnail = FetchThumbnail(i, cell);
        if (!thumbnail)
            continue;
        {
            std::lock_guard<std::mutex> guard(lock_);
            std::swap(thumbnails_[i], thumbnail);
        }
        if (thumbnail)
            thumbnail->Release();
        PostRedrawItem(static_cast<int>(i));
    }
}

SharedDib* CAcquireFLControllerCamera::FetchThumbnail(std::size_t item, SIZE cell)
{
    std::vector<std::uint8_t> block;
    if (!connection_->GetThumbnail(item, &block))
        return nullptr;
    Dib* picture = DibFromPackedBlock(block.data(), block.size());
    if (!picture)
        return nullptr;
    const LONG width = std::labs(picture->GetWidth()), height = std::labs(picture->GetHeight());
    // A picture larger than the cell is scaled once here, not at every paint.
    if (width > cell.cx || height > cell.cy) {
        Dib* scaled = ScaleDib(picture, cell.cx, cell.cy, 1, nullptr, nullptr);
        DeleteDib(picture);
        picture = scaled;
    }
    return SharedDib::SharedDibFromDib(picture);
}

bool CAcquireFLControllerCamera::DownloadItem(int item, const std::string& path, IAcquireProgress* progress,
                                              std::uint64_t base)
{
    if (!connection_ || item < 0 || item >= GetItemCount(true))
        return false;
    DownloadContext context{progress, base, static_cast<std::uint64_t>(GetItemSize(item))};
    const LONG result = connection_->CopyToPath(static_cast<std::size_t>(item), path, &DownloadProgress, &context);
    return result == 0 && !(progress && progress->IsCancelled());
}

bool CAcquireFLControllerCamera::CanDeleteItems()
{
    return connection_ && connection_->CanDelete();
}

bool CAcquireFLControllerCamera::DeleteItems(const std::vector<int>& items)
{
    if (!connection_)
        return false;
    for (int item : items)
        if (item < 0 || item >= GetItemCount(true) || connection_->Delete(static_cast<std::size_t>(item)) != 0)
            return false;
    return true;
}

void CAcquireFLControllerCamera::ReleaseThumbnails()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (SharedDib*& thumbnail : thumbnails_) {
        if (thumbnail)
            thumbnail->Release();
        thumbnail = nullptr;
    }
}
