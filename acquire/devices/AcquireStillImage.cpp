#include "acquire/devices/AcquireStillImage.h"

#include "imaging/Dib.h"
#include "imaging/SharedDib.h"
#include "plugins/host/CameraPlugIn.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

using stillimage::ItemPtr;
using stillimage::PropertyValue;

template <class T> const T* As(const PropertyValue& value)
{
    return std::get_if<T>(&value);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The name's own extension with its dot; "" when it has none.
std::string OwnExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

CAcquireFLControllerWIA::CAcquireFLControllerWIA(IBrowser* browser, std::shared_ptr<stillimage::Device> device)
    : CAcquireFLController(browser), device_(std::move(device))
{
    scanner_ = device_ && (device_->GetDeviceType() & 0xFFFF0000u) == stillimage::kScannerDevice;
    if (device_ && !scanner_)
        EnumerateItems(nullptr, 0);
    ResetChecks();
}

CAcquireFLControllerWIA::~CAcquireFLControllerWIA()
{
    StopThumbnails();
    StopFetchThread(INFINITE);
    ReleaseItems();
}

std::string CAcquireFLControllerWIA::ExtensionOfFormat(const std::string& format)
{
    static const struct {
        const char* type;
        const char* extension;
    } kFormats[] = {
        {"image/jpeg", ".jpg"}, {"image/bmp", ".bmp"},   {"image/x-ms-bmp", ".bmp"}, {"image/tiff", ".tif"},
        {"image/png", ".png"},  {"image/gif", ".gif"},   {"image/wmf", ".wmf"},      {"image/x-wmf", ".wmf"},
        {"image/emf", ".emf"},  {"image/x-emf", ".emf"},
    };
    for (const auto& entry : kFormats)
        if (EqualNoCase(format, entry.type))
            return entry.extension;
    return {};
}

std::string CAcquireFLControllerWIA::StoredName(const CWiaFile& file)
{
    const std::string name = CameraConnection::PlainName(file.name);
    if (name.empty())
        return {};
    // A camera's thumbnail companion holds a JPEG but is no picture of its own: it keeps its
    // name, so that it still pairs with its picture.
    if (EqualNoCase(OwnExtension(name), ".THM"))
        return name;
    return EqualNoCase(OwnExtension(name), file.extension) ? name : name + file.extension;
}

void CAcquireFLControllerWIA::EnumerateItems(const ItemPtr& parent, int depth)
{
    std::vector<ItemPtr> children;
    if (!device_->EnumerateChildren(parent, &children))
        return;
    for (const ItemPtr& child : children) {
        if (child->kind == stillimage::kItemFile)
            ReadItemInfo(child);
        else if (child->kind == stillimage::kItemFolder && depth < kMaxDepth)
            EnumerateItems(child, depth + 1);
    }
    count_.store(static_cast<int>(files_.size()));
}

void CAcquireFLControllerWIA::ReadItemInfo(const ItemPtr& item)
{
    static const std::vector<int> kIds{stillimage::kItemName, stillimage::kItemSize, stillimage::kPreferredFormat,
                                       stillimage::kExtension};
    CWiaFile file;
    file.item = item;
    std::vector<PropertyValue> values;
    if (device_->ReadProperties(item, kIds, &values) && values.size() == kIds.size()) {
        if (const auto* name = As<std::string>(values[0]))
            file.name = *name;
        if (const auto* size = As<std::int32_t>(values[1]))
            file.size = *size;
        if (const auto* format = As<std::string>(values[2]))
            file.format = *format;
        // The device's extension is outside input as much as its names are.
        const auto* extension = As<std::string>(values[3]);
        const std::string plain = extension ? CameraConnection::PlainName(*extension) : std::string();
        file.extension = extension ? (plain.empty() ? std::string() : "." + plain) : ExtensionOfFormat(file.format);
        if (!file.extension.empty())
            file.iconIndex = IconIndexOfName("x" + file.extension);
    }
    std::lock_guard<std::mutex> guard(lock_);
    files_.push_back(std::move(file));
    count_.store(static_cast<int>(files_.size()));
}

void CAcquireFLControllerWIA::ReleaseItems()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (CWiaFile& file : files_)
        if (file.thumbnail)
            file.thumbnail->Release();
    files_.clear();
    count_.store(0);
}

bool CAcquireFLControllerWIA::ChooseItemsWithDialog(HWND owner)
{
    if (!scanner_)
        return false;
    StopThumbnails();
    ReleaseItems();
    std::vector<ItemPtr> items;
    const bool chosen = device_->ShowDeviceDialog(WidgetFromHandle(owner), &items);
    if (chosen)
        for (const ItemPtr& item : items)
            ReadItemInfo(item);
    ResetChecks();
    if (CFileListCtrl* list = GetListCtrl())
        list->Reload(0);
    return chosen;
}

int CAcquireFLControllerWIA::GetItemCount(bool)
{
    return count_.load();
}

std::string CAcquireFLControllerWIA::GetItemTitle(int item)
{
    return InRange(item) ? files_[static_cast<std::size_t>(item)].name : std::string();
}

std::string CAcquireFLControllerWIA::GetItemFileName(int item)
{
    return InRange(item) ? StoredName(files_[static_cast<std::size_t>(item)]) : std::string();
}

bool CAcquireFLControllerWIA::GetColumnText(int item, int column, std::string* out)
{
    if (column != 0 || !InRange(item))
        return false;
    *out = GetItemTitle(item);
    return true;
}

std::int64_t CAcquireFLControllerWIA::GetItemSize(int item)
{
    return InRange(item) ? files_[static_cast<std::size_t>(item)].size : 0;
}

int CAcquireFLControllerWIA::GetItemIconIndex(int item)
{
    return InRange(item) ? files_[static_cast<std::size_t>(item)].iconIndex : -1;
}

SharedDib* CAcquireFLControllerWIA::GetItemThumbnail(int item, int)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!InRange(item) || !files_[static_cast<std::size_t>(item)].thumbnail)
        return nullptr;
    SharedDib* thumbnail = files_[static_cast<std::size_t>(item)].thumbnail;
    thumbnail->AddRef();
    return thumbnail;
}

void CAcquireFLControllerWIA::StartThumbnails()
{
    if (thread_.joinable() || !device_)
        return;
    std::vector<ItemPtr> items;
    for (const CWiaFile& file : files_)
        items.push_back(file.item);
    stop_.store(0);
    thread_ = std::thread([this, items = std::move(items)]() mutable { ThumbnailThread(std::move(items)); });
}

void CAcquireFLControllerWIA::StopThumbnails()
{
    stop_.store(1);
    if (thread_.joinable())
        thread_.join();
}

void CAcquireFLControllerWIA::ThumbnailThread(std::vector<ItemPtr> items)
{
    for (std::size_t i = 0; i < items.size() && !stop_.load(); ++i) {
        bool read = false;
        SharedDib* thumbnail = FetchThumbnail(items[i], &read);
        if (thumbnail) {
            std::lock_guard<std::mutex> guard(lock_);
            if (i < files_.size() && files_[i].item == items[i])
                std::swap(files_[i].thumbnail, thumbnail);
        }
        if (thumbnail)
            thumbnail->Release();
        if (read)
            PostRedrawItem(static_cast<int>(i));
    }
}

SharedDib* CAcquireFLControllerWIA::FetchThumbnail(const ItemPtr& item, bool* read)
{
    static const std::vector<int> kIds{stillimage::kThumbnailWidth, stillimage::kThumbnailHeight,
                                       stillimage::kThumbnailBytes};
    std::vector<PropertyValue> values;
    *read = device_->ReadProperties(item, kIds, &values) && values.size() == kIds.size();
    if (!*read)
        return nullptr;
    const auto* width = As<std::int32_t>(values[0]);
    const auto* height = As<std::int32_t>(values[1]);
    const auto* bytes = As<std::vector<std::uint8_t>>(values[2]);
    // A picture is made over the bytes only when its padded rows fit them.
    if (!width || !height || !bytes || !stillimage::ThumbnailFits(*width, *height, bytes->size()))
        return nullptr;
    Dib* picture = NewDib(*width, *height, 24, 0, nullptr, bytes->data());
    return picture ? SharedDib::SharedDibFromDib(picture) : nullptr;
}

bool CAcquireFLControllerWIA::DownloadItem(int item, const std::string& path, IAcquireProgress* progress,
                                           std::uint64_t base)
{
    if (!device_ || !InRange(item))
        return false;
    const CWiaFile& file = files_[static_cast<std::size_t>(item)];
    const std::uint64_t size = file.size > 0 ? static_cast<std::uint64_t>(file.size) : 0;
    auto report = [progress, base, size](std::uint64_t done, std::uint64_t total) {
        if (!progress)
            return true;
        if (total > 0)
            progress->SetBytePosition(base + size * std::min(done, total) / total);
        return !progress->IsCancelled();
    };
    const int result = device_->Transfer(file.item, path, report);
    if (result == 0 && progress && progress->IsCancelled()) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return false;
    }
    return result == 0;
}

bool CAcquireFLControllerWIA::CanDeleteItems()
{
    if (!device_ || files_.empty())
        return false;
    std::vector<PropertyValue> values;
    if (!device_->ReadProperties(files_.front().item, {stillimage::kAccessRights}, &values) || values.size() != 1)
        return false;
    const auto* rights = As<std::uint32_t>(values[0]);
    return rights && (*rights & stillimage::kAccessDelete);
}

bool CAcquireFLControllerWIA::DeleteItems(const std::vector<int>& items)
{
    if (!device_)
        return false;
    bool ok = true;
    for (std::size_t i = 0; i < items.size() && ok; ++i)
        if (InRange(items[i]))
            ok = device_->DeleteItem(files_[static_cast<std::size_t>(items[i])].item);
    return ok;
}
