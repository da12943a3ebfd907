#include "platform/stillimage/StillImage.h"

#include "platform/stillimage/StillImageBackends.h"

#include <QImage>

#include <mutex>

namespace stillimage {

namespace {

constexpr char kGPhotoPrefix[] = "gphoto2:";
constexpr char kSanePrefix[] = "sane:";
constexpr char kDirectoryBrowse[] = "Directory Browse";
constexpr std::uint64_t kMaxThumbnailBytes = 16u << 20;

std::mutex g_extraLock;
std::vector<std::string> g_browseFolders;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

void AddDirectoryBrowseCamera(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_extraLock);
    if (folder.empty())
        g_browseFolders.clear();
    else
        g_browseFolders.push_back(folder);
}

std::vector<DeviceInfo> ListDevices()
{
    std::vector<DeviceInfo> devices;
    ListGPhotoCameras(&devices);
    {
        std::lock_guard<std::mutex> guard(g_extraLock);
        for (const std::string& folder : g_browseFolders)
            devices.push_back(DeviceInfo{std::string(kGPhotoPrefix) + kDirectoryBrowse + "@disk:" + folder,
                                         kDirectoryBrowse, kCameraDevice});
    }
    ListSaneScanners(&devices);
    return devices;
}

std::unique_ptr<Device> OpenDevice(const std::string& id)
{
    if (StartsWith(id, kGPhotoPrefix)) {
        const std::string rest = id.substr(sizeof kGPhotoPrefix - 1);
        const auto at = rest.find('@');
        if (at == std::string::npos || at == 0 || at + 1 >= rest.size())
            return nullptr;
        return OpenGPhotoCamera(id, rest.substr(0, at), rest.substr(at + 1));
    }
    if (StartsWith(id, kSanePrefix) && id.size() > sizeof kSanePrefix - 1)
        return OpenSaneScanner(id, id.substr(sizeof kSanePrefix - 1));
    return nullptr;
}

bool AsksThumbnail(const std::vector<int>& ids)
{
    for (int id : ids)
        if (id == kThumbnailBytes || id == kThumbnailWidth || id == kThumbnailHeight)
            return true;
    return false;
}

void FillThumbnail(const QImage& picture, const std::vector<int>& ids, std::vector<PropertyValue>& values)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const std::uint64_t stride = (static_cast<std::uint64_t>(rgb.width()) * 3 + 3) & ~std::uint64_t(3);
    if (rgb.isNull() || stride * static_cast<std::uint64_t>(rgb.height()) > kMaxThumbnailBytes)
        return;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(rgb.height()), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        std::uint8_t* out = rows.data() + stride * static_cast<std::size_t>(rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    for (std::size_t i = 0; i < ids.size() && i < values.size(); ++i) {
        if (ids[i] == kThumbnailWidth)
            values[i] = std::int32_t(rgb.width());
        else if (ids[i] == kThumbnailHeight)
            values[i] = std::int32_t(rgb.height());
        else if (ids[i] == kThumbnailBytes)
            values[i] = rows;
    }
}

bool ThumbnailFits(std::int32_t width, std::int32_t height, std::size_t bytes)
{
    if (width <= 0 || height <= 0)
        return false;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t(3);
    return stride * static_cast<std::uint64_t>(height) <= bytes;
}

} // namespace stillimage
