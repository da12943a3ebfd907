#include "platform/plugins/IDE_QORStd/WholePage.h"

#include <cstdlib>
#include <cstring>

namespace {

void Put32(std::uint8_t* to, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A band is usable when it is one row inside the page with its pixels.
bool IsRow(const IdpDecodeStep& step, int32_t width, int32_t height)
{
    return step.pixels && step.band.left == 0 && step.band.right == width && step.band.top >= 0 &&
           step.band.bottom == step.band.top + 1 && step.band.bottom <= height;
}

int32_t Gather(IdpDecoder& decoder, const IdpDecodeStartInfo& start, std::uint8_t* rows, std::uint64_t stride)
{
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(start.width) * start.bitsPerPixel + 7) / 8;
    for (;;) {
        IdpDecodeStep step;
        std::memset(&step, 0, sizeof(step));
        const int32_t result = decoder.PageDecodeStep(&step);
        if (result != kIdpOk)
            return result;
        if (step.pixels) {
            if (!IsRow(step, start.width, start.height))
                return kIdpInternal;
            // The block is bottom-up: picture row y is memory row height - 1 - y.
            const auto memoryRow = static_cast<std::uint64_t>(start.height - 1 - step.band.top);
            std::memcpy(rows + memoryRow * stride, step.pixels, rowBytes);
        }
        if (step.rowsDone >= step.rowsInAll)
            return kIdpOk;
    }
}

} // namespace

void FillRowStep(IdpDecodeStep* step, const std::uint8_t* pixels, int32_t y, int32_t width, int32_t done, int32_t inAll)
{
    step->band = {0, y, width, y + 1};
    step->pixels = const_cast<std::uint8_t*>(pixels);
    step->rowsDone = done;
    step->rowsInAll = inAll;
    step->unitsDone = static_cast<int32_t>(static_cast<int64_t>(done) * 10000 / inAll);
    step->unitsInAll = 10000;
}

int32_t DecodeWholePageByRows(IdpDecoder& decoder, const IdpDecodeParams* params, IdpDecodeOutput* output,
                              std::uint32_t compression)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    IdpDecodeStartInfo start;
    std::memset(&start, 0, sizeof(start));
    int32_t result = decoder.PageDecodeStart(params, &start);
    if (result != kIdpOk)
        return result;
    const int32_t bits = start.bitsPerPixel;
    const bool known = compression == 0
                           ? (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
                           : (bits == (compression == kDibGrey16 ? 16 : 64));
    if (start.width <= 0 || start.height <= 0 || !known) {
        decoder.PageDecodeStop();
        return kIdpInternal;
    }
    const std::uint64_t stride = DibStride(start.width, bits);
    const std::size_t entries = bits <= 8 ? std::size_t{1} << bits : 0;
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(start.height);
    auto* block = pixelBytes <= kMaxPageBytes
                      ? static_cast<std::uint8_t*>(std::calloc(1, pixelBytes + 4 * entries + 40))
                      : nullptr;
    if (!block) {
        decoder.PageDecodeStop();
        return kIdpNoBitmap;
    }
    WriteDibHeader(block, start.width, start.height, bits);
    Put32(block + 16, compression);
    std::memcpy(block + 40, start.palette, 4 * entries);
    result = Gather(decoder, start, block + 40 + 4 * entries, stride);
    const int32_t stopped = decoder.PageDecodeStop();
    if (result == kIdpOk)
        result = stopped;
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    return kIdpOk;
}
