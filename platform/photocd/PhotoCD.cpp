#include "platform/photocd/PhotoCD.h"

#include "platform/base/DibLayout.h"
#include "platform/files/ReadOnlyFile.h"

#include <Magick++.h>

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace photocd {

namespace {

constexpr std::uint64_t kSector = 0x800;
constexpr std::uint64_t kOverviewThumbnails = 2 * kSector;
constexpr std::uint64_t kOverviewHeader = 2 * kSector; // where the attribute bytes may lie
constexpr std::uint64_t kAttributesAt = 12;
constexpr std::uint64_t kInfoBlock = kSector;
constexpr std::uint64_t kScanTimeAt = kInfoBlock + 13;
constexpr std::uint64_t kTurnsAt = 0xE02;
constexpr std::uint64_t kPackHeader = 4 * kSector;

struct Resolution {
    int width, height;
    std::uint64_t at; // in an image pack
};
constexpr Resolution kResolutions[2] = {{192, 128, 4 * kSector}, {384, 256, 23 * kSector}};

// Rows of luma, luma, half-width chroma, half-width chroma for each pair of rows.
constexpr std::uint64_t PictureBytes(const Resolution& r)
{
    return std::uint64_t(r.width) * r.height * 3 / 2;
}

std::uint32_t Big32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The first length bytes of the file (fewer when it is shorter); false when it cannot be read.
bool ReadHead(const std::string& path, std::uint64_t length, std::string* bytes, std::uint64_t* size)
{
    ReadOnlyFile file;
    if (file.Open(path) != ERROR_SUCCESS || !file.GetSize(size))
        return false;
    bytes->assign(static_cast<std::size_t>(std::min(length, *size)), '\0');
    return file.ReadAt(0, bytes->data(), bytes->size()) == static_cast<std::int64_t>(bytes->size());
}

void InitializeImageMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// A picture from the bytes of an image pack (at least its header and the rows of the
// resolution), decoded by ImageMagick into a packed 24-bit DIB.
HGLOBAL DecodePack(const std::string& pack, const Resolution& resolution)
{
    InitializeImageMagick();
    Magick::Image image;
    std::vector<unsigned char> pixels;
    try {
        image.quiet(true);
        image.read(Magick::Blob(pack.data(), pack.size()), Magick::Geometry(resolution.width, resolution.height),
                   "PCD");
        // The coder gives the pack's YCC values as they are (its "PCDS" only relabels them).
        image.colorSpace(Magick::sRGBColorspace);
        const std::size_t width = image.columns(), height = image.rows();
        if (width == 0 || height == 0 || width > 4096 || height > 4096)
            return nullptr;
        pixels.resize(width * height * 3);
        image.write(0, 0, width, height, "BGR", Magick::CharPixel, pixels.data());
    } catch (const std::exception&) {
        return nullptr;
    }
    const LONG width = static_cast<LONG>(image.columns()), height = static_cast<LONG>(image.rows());
    const std::uint64_t stride = DibStride(width, 24);
    HGLOBAL block = GlobalAlloc(GHND, kPackedHeaderBytes + stride * height);
    auto* base = static_cast<unsigned char*>(GlobalLock(block));
    if (!base)
        return GlobalFree(block);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * height);
    std::memcpy(base, &header, sizeof(header));
    for (LONG y = 0; y < height; ++y)
        std::memcpy(base + kPackedHeaderBytes + stride * (height - 1 - y), pixels.data() + std::size_t(y) * width * 3,
                    std::size_t(width) * 3);
    GlobalUnlock(block);
    return block;
}

} // namespace

int ReadDiscInfo(const std::string& path, DiscInfo* info)
{
    std::string bytes;
    std::uint64_t size = 0;
    if (!ReadHead(path, 40, &bytes, &size) || bytes.size() < 34 || bytes.compare(0, 8, "PHOTO_CD") != 0)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    *info = DiscInfo();
    std::memcpy(info->serial, p + 12, sizeof(info->serial));
    info->created = Big32(p + 24);
    info->imageCount = static_cast<std::uint16_t>(p[32] << 8 | p[33]);
    return 0;
}

int OrientationCode(int quarterTurns)
{
    static const int kCodes[4] = {0, 4, 3, 7};
    return kCodes[quarterTurns & 3];
}

int Pack::Open(const std::string& path)
{
    Close();
    std::string head;
    std::uint64_t size = 0;
    if (!ReadHead(path, kPackHeader, &head, &size))
        return -1;
    if (head.size() >= kAttributesAt && head.compare(0, 7, "PCD_OPA") == 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(head.data());
        const std::uint64_t stated = std::uint64_t{p[10]} << 8 | p[11];
        const std::uint64_t present = size > kOverviewThumbnails ? (size - kOverviewThumbnails) / PictureBytes(kResolutions[0]) : 0;
        count_ = static_cast<int>(std::min(stated, present));
        attributes_ = head.substr(kAttributesAt, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                     stated, std::min<std::uint64_t>(head.size(), kOverviewHeader) - kAttributesAt)));
        overview_ = true;
    } else if (head.size() > kTurnsAt && head.compare(kInfoBlock, 7, "PCD_IPI") == 0) {
        count_ = 1;
        turns_ = static_cast<unsigned char>(head[kTurnsAt]);
        overview_ = false;
    } else {
        return -1;
    }
    path_ = path;
    size_ = size;
    return 0;
}

void Pack::Close()
{
    path_.clear();
    attributes_.clear();
    size_ = 0;
    overview_ = false;
    count_ = selected_ = resolution_ = 0;
    turns_ = 0;
}

int Pack::GetImageCount(int* count) const
{
    if (!IsOpen())
        return -1;
    *count = count_;
    return 0;
}

int Pack::SelectImage(int number)
{
    if (!IsOpen() || number < 1 || number > count_)
        return -1;
    selected_ = number;
    return 0;
}

int Pack::GetOrientation(int* code) const
{
    if (selected_ == 0)
        return -1;
    unsigned char turns = turns_;
    if (overview_)
        turns = static_cast<std::size_t>(selected_ - 1) < attributes_.size()
                    ? static_cast<unsigned char>(attributes_[selected_ - 1])
                    : 0;
    *code = OrientationCode(turns & 3);
    return 0;
}

int Pack::SetResolution(int resolution)
{
    if (resolution < 0 || resolution > 1)
        return -1;
    resolution_ = resolution;
    return 0;
}

int Pack::LoadImage(HGLOBAL* block) const
{
    if (selected_ == 0)
        return -1;
    std::string pack;
    Resolution resolution = kResolutions[overview_ ? 0 : resolution_];
    if (overview_) {
        // The thumbnail set into a pack of its own, turned as the overview says.
        const std::uint64_t bytes = PictureBytes(resolution);
        const std::uint64_t at = kOverviewThumbnails + bytes * static_cast<std::uint64_t>(selected_ - 1);
        ReadOnlyFile file;
        pack.assign(static_cast<std::size_t>(resolution.at + bytes), '\0');
        pack.replace(kInfoBlock, 7, "PCD_IPI");
        pack[kTurnsAt] = static_cast<char>(static_cast<std::size_t>(selected_ - 1) < attributes_.size()
                                               ? attributes_[selected_ - 1] & 3
                                               : 0);
        if (at + bytes > size_ || file.Open(path_) != ERROR_SUCCESS ||
            file.ReadAt(at, pack.data() + resolution.at, bytes) != static_cast<std::int64_t>(bytes))
            return -1;
    } else {
        std::uint64_t size = 0;
        const std::uint64_t end = resolution.at + PictureBytes(resolution);
        if (!ReadHead(path_, end, &pack, &size) || pack.size() < end)
            return -1;
    }
    *block = DecodePack(pack, resolution);
    return *block ? 0 : -1;
}

int Pack::ReadInfo(PackInfo* info) const
{
    std::string head;
    std::uint64_t size = 0;
    if (!IsOpen() || overview_ || !ReadHead(path_, kScanTimeAt + 4, &head, &size) || head.size() < kScanTimeAt + 4)
        return -1;
    const std::uint32_t scanned = Big32(reinterpret_cast<const unsigned char*>(head.data()) + kScanTimeAt);
    if (scanned == 0xFFFFFFFFu)
        return -1;
    info->scanned = scanned;
    return 0;
}

void FreeImage(HGLOBAL block)
{
    GlobalFree(block);
}

} // namespace photocd
