#include "plugins/decoders/Emblem/IcnDecoder.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('I', 'C', 'N', 0);
constexpr char kMagic[8] = {' ', '9', '6', '4', '2', '9', '1', '6'};
// The largest block a page may take, header and palette included: a DIB's size fields are 32-bit.
constexpr std::uint64_t kMaxBlockBytes = 0x7FFFFFFFu;

bool IsSpace(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number at an offset of the header as the C library's integer conversion reads it
// (leading white space, a sign, digits up to the first other character), but never beyond the
// header's end; values beyond 32 bits stop at the nearest 32-bit limit.
int64_t HeaderNumber(const std::uint8_t* header, int offset)
{
    int at = offset;
    while (at < IcnDecoder::kHeaderBytes && IsSpace(header[at]))
        ++at;
    const bool negative = at < IcnDecoder::kHeaderBytes && header[at] == '-';
    if (at < IcnDecoder::kHeaderBytes && (header[at] == '-' || header[at] == '+'))
        ++at;
    int64_t value = 0;
    for (; at < IcnDecoder::kHeaderBytes && header[at] >= '0' && header[at] <= '9'; ++at)
        value = value > INT32_MAX ? value : value * 10 + (header[at] - '0');
    if (value > INT32_MAX)
        value = negative ? INT64_C(0x80000000) : INT32_MAX;
    return negative ? -value : value;
}

void Put32(std::uint8_t* to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

IcnDecoder::IcnDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

int32_t IcnDecoder::ReadHeader()
{
    position_ = source_.data;
    std::uint8_t header[kHeaderBytes];
    if (!Read(header, sizeof(header)))
        return kIdpCorrupt;
    if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0)
        return kIdpCorrupt;
    const int64_t colours = HeaderNumber(header, 8) / 3;
    const int64_t bits = HeaderNumber(header, 24) * 8;
    const int64_t width = HeaderNumber(header, 40);
    const int64_t height = HeaderNumber(header, 48);
    if (colours < 0 || colours > 256 || (bits != 8 && bits != 24) || width <= 0 || height <= 0)
        return kIdpCorrupt;
    // Indices need a palette to point into; and the page's block must fit a DIB's sizes.
    if (bits == 8 && colours == 0)
        return kIdpCorrupt;
    const std::uint64_t paletteBytes = bits == 8 ? 4 * static_cast<std::uint64_t>(colours) : 0;
    if (DibStride(width, bits) * static_cast<std::uint64_t>(height) > kMaxBlockBytes - 40 - paletteBytes)
        return kIdpCorrupt;
    colours_ = static_cast<int32_t>(colours);
    bits_ = static_cast<int32_t>(bits);
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    rowLength_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bits_ / 8);
    return kIdpOk;
}

int32_t IcnDecoder::EnsureHeader()
{
    if (headerRead_)
        return kIdpOk;
    const int32_t result = ReadHeader();
    headerRead_ = result == kIdpOk;
    return result;
}

int32_t IcnDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = bits_ == 24 ? 3 : 1;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t IcnDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = bits_ == 8 ? 4 : 0;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = bits_ == 24 ? 3 : 1;
    return kIdpOk;
}

int32_t IcnDecoder::ReadColourMap(std::uint8_t* palette)
{
    const std::size_t count = static_cast<std::size_t>(colours_);
    if (!RequestMoreData(3 * count))
        return kIdpTruncated;
    if (palette) {
        for (std::size_t i = 0; i < count; ++i) {
            palette[4 * i] = position_[2 * count + i];
            palette[4 * i + 1] = position_[count + i];
            palette[4 * i + 2] = position_[i];
            palette[4 * i + 3] = 0;
        }
    }
    position_ += 3 * count;
    return kIdpOk;
}

int32_t IcnDecoder::ReadRow(std::uint8_t* row)
{
    if (!Read(row, rowLength_))
        return kIdpTruncated;
    if (bits_ == 8) {
        const auto last = static_cast<std::uint8_t>(colours_ - 1);
        for (std::size_t x = 0; x < rowLength_; ++x)
            row[x] = row[x] > last ? last : row[x];
    }
    return kIdpOk;
}

int32_t IcnDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    row_.reset();
    progress_.Keep(params);
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    // Every decode starts at the colour map, however far an earlier one got.
    position_ = source_.data + kHeaderBytes;
    rowsDone_ = 0;
    info->order = LVX_IDP_ORDER_TOP_DOWN;
    info->width = width_;
    info->height = height_;
    info->bitsPerPixel = bits_;
    info->paletteCount = PaletteEntries();
    if (const int32_t result = ReadColourMap(bits_ == 8 ? info->palette : nullptr); result != kIdpOk)
        return result;
    row_.reset(new (std::nothrow) std::uint8_t[rowLength_ + 4]());
    return row_ ? kIdpOk : kIdpNoBitmap;
}

int32_t IcnDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!row_ || rowsDone_ >= height_)
        return kIdpInternal;
    if (const int32_t result = ReadRow(row_.get()); result != kIdpOk)
        return result;
    const int32_t y = rowsDone_++;
    FillRowStep(step, row_.get(), y, width_, rowsDone_, height_);
    step->unitsDone = rowsDone_;
    step->unitsInAll = height_;
    if (!progress_.Continue(rowsDone_, height_)) {
        row_.reset();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t IcnDecoder::PageDecodeStop()
{
    return kIdpOk;
}

int32_t IcnDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    position_ = source_.data + kHeaderBytes;
    const std::size_t stride = static_cast<std::size_t>(DibStride(width_, bits_));
    const std::size_t paletteBytes = 4 * static_cast<std::size_t>(PaletteEntries());
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, stride * static_cast<std::size_t>(height_) + paletteBytes + 40));
    if (!block)
        return kIdpNoBitmap;
    WriteDibHeader(block, width_, height_, bits_);
    Put32(block + 32, static_cast<std::uint32_t>(PaletteEntries()));
    Put32(block + 36, static_cast<std::uint32_t>(PaletteEntries()));
    if (ReadColourMap(bits_ == 8 ? block + 40 : nullptr) != kIdpOk) {
        std::free(block);
        return kIdpTruncated;
    }
    // A picture cut short keeps the rows read so far in the output; a cancelled decode leaves
    // no page behind.
    output->dib = block;
    std::uint8_t* row = block + 40 + paletteBytes + stride * static_cast<std::size_t>(height_ - 1);
    RowProgress progress;
    progress.Keep(params);
    for (int32_t i = 1; i <= height_; ++i, row -= stride) {
        if (!progress.Continue(i, height_)) {
            std::free(block);
            output->dib = nullptr;
            return kIdpCancelled;
        }
        if (const int32_t result = ReadRow(row); result != kIdpOk)
            return result;
    }
    return kIdpOk;
}
