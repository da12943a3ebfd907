#include "plugins/IDE_QORStd/BmpDecoder.h"

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <bit>
#include <climits>
#include <cstring>
#include <new>

namespace {

enum : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;

std::uint32_t Get16(const std::uint8_t* from)
{
    return from[0] | static_cast<std::uint32_t>(from[1]) << 8;
}

std::uint32_t Get32(const std::uint8_t* from)
{
    return Get16(from) | Get16(from + 2) << 16;
}

bool IsInfoHeaderSize(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel of a 16- or 32-bit pixel: its place in the pixel and its largest value.
struct Channel {
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t mask)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    std::uint8_t Value(std::uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        const std::uint64_t value = (pixel >> shift) & max;
        return static_cast<std::uint8_t>(value * 255 / max);
    }
};

} // namespace

struct BmpDecoder::State {
    std::uint64_t rawStride = 0;
    std::unique_ptr<std::uint8_t[]> raw;       // one stored row (uncompressed), or one index a pixel (RLE)
    std::unique_ptr<std::uint8_t[]> delivered; // one delivered row
    IdpProgressCallback progress = nullptr;
    void* progressUserData = nullptr;
    int32_t rowsDone = 0;
    // Run-length state: where the next row starts, rows a delta skipped, the end code seen.
    int32_t runStartX = 0;
    int32_t blankRows = 0;
    bool runEnded = false;
};

BmpDecoder::BmpDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

BmpDecoder::~BmpDecoder() = default;

int32_t BmpDecoder::ReadFileHeader()
{
    position_ = source_.data;
    std::uint8_t head[kFileHeaderBytes + 4];
    if (!Read(head, sizeof(head)) || head[0] != 'B' || head[1] != 'M')
        return kIdpUnknownFormat;
    Header& h = header_;
    h.pixelOffset = Get32(head + 10);
    h.headerSize = Get32(head + 14);
    std::uint8_t info[124] = {};
    if (h.headerSize == kCoreHeaderBytes) {
        if (!Read(info + 4, 8))
            return kIdpTruncated;
        h.width = static_cast<int32_t>(Get16(info + 4));
        h.height = static_cast<int32_t>(Get16(info + 6));
        h.bits = static_cast<int>(Get16(info + 10));
    } else if (IsInfoHeaderSize(h.headerSize)) {
        if (!Read(info + 4, h.headerSize - 4))
            return kIdpTruncated;
        h.width = static_cast<int32_t>(Get32(info + 4));
        const auto height = static_cast<int32_t>(Get32(info + 8));
        h.bits = static_cast<int>(Get16(info + 14));
        h.compression = Get32(info + 16);
        if (height == INT32_MIN)
            return kIdpCorrupt;
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
    } else {
        return kIdpUnknownFormat;
    }
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return kIdpUnknownFormat;
    if (h.compression > kBiBitFields)
        return kIdpUnknownFormat; // embedded JPEG or PNG, and the rarer forms
    if (h.width <= 0 || h.height <= 0)
        return kIdpCorrupt;
    const bool compressionFits = h.compression == kBiRgb || (h.compression == kBiRle8 && h.bits == 8) ||
                                 (h.compression == kBiRle4 && h.bits == 4) ||
                                 (h.compression == kBiBitFields && (h.bits == 16 || h.bits == 32));
    // Run-length rows can only be stored bottom-up.
    if (!compressionFits || (h.topDown && (h.compression == kBiRle8 || h.compression == kBiRle4)))
        return kIdpCorrupt;

    std::uint32_t paletteStart = kFileHeaderBytes + h.headerSize;
    if (h.compression == kBiBitFields) {
        if (h.headerSize == 40) {
            // The masks follow the short header.
            if (!Read(info + 40, 12))
                return kIdpTruncated;
            paletteStart += 12;
        }
        for (int i = 0; i < 3; ++i)
            h.masks[i] = Get32(info + 40 + 4 * i);
        // Headers from 56 bytes on carry an alpha mask as well.
        if (h.headerSize >= 56)
            h.masks[3] = Get32(info + 52);
        if (h.bits == 16 && ((h.masks[0] | h.masks[1] | h.masks[2] | h.masks[3]) >> 16) != 0)
            return kIdpCorrupt;
    } else if (h.bits == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0x0000FF;
    }
    std::uint32_t declared = 0;
    if (h.bits <= 8) {
        const std::uint32_t used = h.headerSize == kCoreHeaderBytes ? 0 : Get32(info + 32);
        declared = used != 0 ? used : 1u << h.bits;
    }
    return ReadPalette(paletteStart, h.headerSize == kCoreHeaderBytes ? 3 : 4, declared);
}

int32_t BmpDecoder::ReadPalette(std::uint32_t paletteStart, std::uint32_t entrySize, std::uint32_t declared)
{
    Header& h = header_;
    // The palette as declared lies between the headers and the rows, whatever its size; of a
    // palette larger than the indices reach only the entries they can reach matter.
    const std::uint64_t paletteEnd = paletteStart + static_cast<std::uint64_t>(entrySize) * declared;
    if (paletteEnd > h.pixelOffset)
        return kIdpCorrupt;
    h.paletteCount = static_cast<int>(declared < 256 ? declared : 256);
    std::uint8_t entry[4] = {};
    for (int i = 0; i < h.paletteCount; ++i) {
        if (!Read(entry, entrySize))
            return kIdpTruncated;
        std::memcpy(h.palette + 4 * i, entry, 3);
        h.palette[4 * i + 3] = 0;
    }
    return kIdpOk;
}

int32_t BmpDecoder::ReadHeader()
{
    if (headerRead_)
        return kIdpOk;
    header_ = Header{};
    const int32_t result = ReadFileHeader();
    headerRead_ = result == kIdpOk;
    return result;
}

int32_t BmpDecoder::GetImageInfo(IdpImageInfo* info)
{
    const int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(&info->formatCode, "BMP", 4);
    info->width = header_.width;
    info->height = header_.height;
    info->channels = header_.bits <= 8 ? 1 : header_.masks[3] != 0 ? 4 : 3;
    info->bitsPerChannel = header_.bits <= 8 ? header_.bits : 8;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t BmpDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    IdpImageInfo image;
    const int32_t result = GetImageInfo(&image);
    if (result != kIdpOk)
        return result;
    if (page != 0)
        return kIdpNoSuchPage;
    std::memset(info, 0, sizeof(*info));
    info->width = image.width;
    info->height = image.height;
    info->bitsPerChannel = image.bitsPerChannel;
    info->channels = image.channels;
    return kIdpOk;
}

int32_t BmpDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return DecodeWholePage(params, output);
}

int32_t BmpDecoder::PrepareRows(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    const Header& h = header_;
    const bool runs = h.compression == kBiRle8 || h.compression == kBiRle4;
    const std::uint64_t rawStride = DibStride(h.width, h.bits);
    if (!runs) {
        // Every row must be there; the last may lack its padding.
        const std::uint64_t end = h.pixelOffset + rawStride * static_cast<std::uint64_t>(h.height - 1) +
                                  (static_cast<std::uint64_t>(h.width) * h.bits + 7) / 8;
        if (end > source_.size)
            return kIdpTruncated;
    } else if (h.pixelOffset >= source_.size) {
        return kIdpTruncated;
    }
    const std::uint64_t stride = DibStride(h.width, DeliveredBits());
    if (stride * static_cast<std::uint64_t>(h.height) > kMaxPageBytes)
        return kIdpNoBitmap;
    state_.reset(new (std::nothrow) State);
    if (!state_)
        return kIdpNoBitmap;
    State* s = state_.get();
    s->rawStride = rawStride;
    s->raw.reset(new (std::nothrow) std::uint8_t[runs ? static_cast<std::size_t>(h.width) : rawStride]());
    s->delivered.reset(new (std::nothrow) std::uint8_t[stride]());
    if (!s->raw || !s->delivered)
        return kIdpNoBitmap;
    s->progress = params->progress;
    s->progressUserData = params->progressUserData;
    position_ = source_.data + h.pixelOffset;

    start->order = h.topDown ? 1 : 2;
    start->width = h.width;
    start->height = h.height;
    start->bitsPerPixel = DeliveredBits();
    if (h.bits <= 8) {
        start->paletteCount = 1 << h.bits;
        std::memcpy(start->palette, h.palette, 4 * static_cast<std::size_t>(start->paletteCount));
    }
    return kIdpOk;
}

int32_t BmpDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    if (params->page != 0)
        return kIdpNoSuchPage;
    state_.reset();
    int32_t result = ReadHeader();
    if (result == kIdpOk)
        result = PrepareRows(params, start);
    if (result != kIdpOk)
        state_.reset();
    return result;
}

int32_t BmpDecoder::ReadRawRow(std::uint8_t* row)
{
    const Header& h = header_;
    State* s = state_.get();
    const std::uint64_t used = (static_cast<std::uint64_t>(h.width) * h.bits + 7) / 8;
    const bool last = s->rowsDone == h.height - 1;
    if (!Read(row, static_cast<std::size_t>(last ? used : s->rawStride)))
        return kIdpTruncated;
    std::uint8_t* out = s->delivered.get();
    const auto width = static_cast<std::size_t>(h.width);
    if (h.bits <= 8) {
        std::memcpy(out, row, static_cast<std::size_t>(used));
        return kIdpOk;
    }
    if (h.bits == 24) {
        std::memcpy(out, row, 3 * width);
        return kIdpOk;
    }
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const std::size_t bytes = h.masks[3] != 0 ? 4 : 3;
    for (std::size_t x = 0; x < width; ++x, out += bytes) {
        const std::uint32_t pixel = h.bits == 16 ? Get16(row + 2 * x) : Get32(row + 4 * x);
        out[0] = blue.Value(pixel);
        out[1] = green.Value(pixel);
        out[2] = red.Value(pixel);
        if (bytes == 4)
            out[3] = alpha.Value(pixel);
    }
    return kIdpOk;
}

bool BmpDecoder::NextByte(std::uint8_t* byte)
{
    const std::size_t offset = GetOffset();
    if (offset >= available_) {
        // Ask for a good stretch at once; near the end, for what is left.
        constexpr std::size_t kChunk = 64 * 1024;
        if (offset >= source_.size)
            return false;
        const std::size_t end = source_.size - offset > kChunk ? offset + kChunk : source_.size;
        if (!MakeAvailable(end) && !MakeAvailable(offset + 1))
            return false;
    }
    *byte = *position_++;
    return true;
}

// One row of BI_RLE8 or BI_RLE4 data into one index a pixel. Indices that fall outside the
// row are dropped; pixels that no code sets keep index 0.
int32_t BmpDecoder::DecodeRunRow(std::uint8_t* row)
{
    State* s = state_.get();
    const int32_t width = header_.width;
    const bool four = header_.compression == kBiRle4;
    std::memset(row, 0, static_cast<std::size_t>(width));
    if (s->runEnded)
        return kIdpOk;
    if (s->blankRows > 0) {
        --s->blankRows;
        return kIdpOk;
    }
    int32_t x = s->runStartX;
    s->runStartX = 0;
    auto put = [&](std::uint8_t index) {
        if (x < width)
            row[x] = index;
        if (x <= width)
            ++x;
    };
    for (;;) {
        std::uint8_t count = 0, value = 0;
        if (!NextByte(&count) || !NextByte(&value))
            return kIdpTruncated;
        if (count != 0) {
            for (int i = 0; i < count; ++i)
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0)
            return kIdpOk; // end of the row
        if (value == 1) {
            s->runEnded = true; // end of the picture: the rows left stay index 0
            return kIdpOk;
        }
        if (value == 2) {
            std::uint8_t dx = 0, dy = 0;
            if (!NextByte(&dx) || !NextByte(&dy))
                return kIdpTruncated;
            x = x + dx < width ? x + dx : width;
            if (dy == 0)
                continue;
            s->blankRows = dy - 1;
            s->runStartX = x;
            return kIdpOk;
        }
        // A literal run of value indices, its bytes padded to an even count.
        const int bytes = four ? (value + 1) / 2 : value;
        std::uint8_t data = 0;
        for (int i = 0; i < value; ++i) {
            if ((!four || i % 2 == 0) && !NextByte(&data))
                return kIdpTruncated;
            put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? data >> 4 : data & 15) : data);
        }
        if (bytes % 2 != 0 && !NextByte(&data))
            return kIdpTruncated;
    }
}

int32_t BmpDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!state_ || state_->rowsDone >= header_.height)
        return kIdpInternal;
    State* s = state_.get();
    const Header& h = header_;
    int32_t result = kIdpOk;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        result = DecodeRunRow(s->raw.get());
        const auto width = static_cast<std::size_t>(h.width);
        std::uint8_t* out = s->delivered.get();
        if (h.compression == kBiRle8) {
            std::memcpy(out, s->raw.get(), width);
        } else {
            std::memset(out, 0, (width + 1) / 2);
            for (std::size_t x = 0; x < width; ++x)
                out[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? s->raw[x] << 4 : s->raw[x]);
        }
    } else {
        result = ReadRawRow(s->raw.get());
    }
    if (result != kIdpOk) {
        state_.reset();
        return result;
    }
    const int32_t y = h.topDown ? s->rowsDone : h.height - 1 - s->rowsDone;
    ++s->rowsDone;
    FillRowStep(step, s->delivered.get(), y, h.width, s->rowsDone, h.height);
    if (s->progress && !s->progress(s->progressUserData, s->rowsDone, h.height)) {
        state_.reset();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t BmpDecoder::PageDecodeStop()
{
    state_.reset();
    return kIdpOk;
}
