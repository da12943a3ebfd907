#include "plugins/IDE_QORStd/EncodeSupport.h"

#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beyond these the host's own bitmaps cannot go either.
constexpr std::int64_t kMaxSide = 1 << 18;
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 32;

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Row bits and the compression mark that each pixel format arrives with.
bool Layout(std::int32_t format, int* bitCount, std::uint32_t* compression)
{
    *compression = 0;
    switch (format) {
    case LVX_PF_GREY1:
    case LVX_PF_PALETTE1:
        *bitCount = 1;
        return true;
    case LVX_PF_GREY4:
    case LVX_PF_PALETTE4:
        *bitCount = 4;
        return true;
    case LVX_PF_GREY8:
    case LVX_PF_PALETTE8:
        *bitCount = 8;
        return true;
    case LVX_PF_RGB555:
        *bitCount = 16;
        return true;
    case LVX_PF_RGB24:
        *bitCount = 24;
        return true;
    case LVX_PF_GREY16:
        *bitCount = 16;
        *compression = 1000;
        return true;
    case LVX_PF_RGB48:
        *bitCount = 64;
        *compression = 1001;
        return true;
    default:
        return false;
    }
}

} // namespace

int EncodePage::Index(const std::uint8_t* row, int x) const
{
    switch (bitCount) {
    case 1:
        return row[x >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        return row[x];
    }
}

bool EncodePage::HasGreyRamp() const
{
    if (bitCount > 8)
        return false;
    const int levels = 1 << bitCount;
    if (static_cast<int>(palette.size()) != levels)
        return false;
    for (int i = 0; i < levels; ++i) {
        const int level = i * 255 / (levels - 1);
        if (palette[i].red != level || palette[i].green != level || palette[i].blue != level)
            return false;
    }
    return true;
}

std::int32_t ReadEncodePage(const IepImageRecord* record, EncodePage* page)
{
    if (!record || !record->header || !record->bits || !page)
        return LVX_IEP_BAD_PARAMETER;
    const auto* header = static_cast<const std::uint8_t*>(record->header);
    const std::uint32_t headerSize = U32(header);
    const std::int64_t width = static_cast<std::int32_t>(U32(header + 4));
    const std::int64_t height = static_cast<std::int32_t>(U32(header + 8));
    const int bitCount = U16(header + 14);
    const std::uint32_t compression = U32(header + 16);
    if (headerSize < 40 || headerSize > 1024 || U16(header + 12) != 1)
        return LVX_IEP_BAD_PARAMETER;
    int expectedBits = 0;
    std::uint32_t expectedCompression = 0;
    if (!Layout(record->pixelFormat, &expectedBits, &expectedCompression) || bitCount != expectedBits ||
        compression != expectedCompression)
        return LVX_IEP_BAD_PIXEL_FORMAT;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return LVX_IEP_BAD_PARAMETER;
    const std::int64_t rows = height < 0 ? -height : height;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    if (width > kMaxSide || rows > kMaxSide || stride * static_cast<std::uint64_t>(rows) > kMaxImageBytes)
        return LVX_IEP_TOO_LARGE;
    page->width = static_cast<int>(width);
    page->height = static_cast<int>(rows);
    page->pixelFormat = record->pixelFormat;
    page->bitCount = bitCount;
    page->bits = static_cast<const std::uint8_t*>(record->bits);
    page->stride = static_cast<std::size_t>(stride);
    page->topDown = height < 0;
    page->palette.clear();
    if (bitCount <= 8) {
        const std::uint32_t used = U32(header + 32);
        const std::uint32_t full = 1u << bitCount;
        const std::uint32_t count = used == 0 ? full : std::min(used, full);
        const auto* table = reinterpret_cast<const PaletteEntry*>(header + headerSize);
        page->palette.assign(table, table + count);
        // Indices beyond a short table show black, as they do on screen.
        page->palette.resize(full, PaletteEntry{0, 0, 0, 0});
    }
    return 0;
}

bool IsListed(std::int32_t code, const std::vector<std::int32_t>& list)
{
    return std::find(list.begin(), list.end(), code) != list.end();
}

bool EncodeProgress::Report(int done, int total) const
{
    if (!progress_ || !progress_->callback)
        return true;
    return progress_->callback(progress_->userData, done, total) != 0;
}

TargetFile::~TargetFile()
{
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
}

std::int32_t TargetFile::Create(const char* target)
{
    if (!target || !*target)
        return LVX_IEP_BAD_PARAMETER;
    // A picture reached through a link is written where it is; the link stays. The temporary
    // file has the mode of any new file, so that a new target needs no change of mode and the
    // process-wide umask is never touched (other threads may be creating files meanwhile).
    target_ = files::RewriteTarget(target);
    if (files::MakeTempBeside(target_, &temporary_) != ERROR_SUCCESS) {
        temporary_.clear();
        return LVX_IEP_WRITE_FAILED;
    }
    return 0;
}

std::int32_t TargetFile::Commit()
{
    if (temporary_.empty())
        return LVX_IEP_INTERNAL;
    // A replaced file keeps what it had besides its bytes; the new bytes are on disc before
    // they take its name. On failure the temporary file is gone and the target as it was.
    const LONG rc = files::ReplaceWithTemporary(temporary_, target_);
    temporary_.clear();
    return rc == ERROR_SUCCESS ? 0 : LVX_IEP_WRITE_FAILED;
}

bool ReadSmallFile(const char* path, std::size_t limit, std::vector<std::uint8_t>* bytes)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    bytes->clear();
    std::uint8_t buffer[65536];
    bool fits = true;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) {
        if (bytes->size() + n > limit) {
            fits = false;
            break;
        }
        bytes->insert(bytes->end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return fits && !failed;
}
