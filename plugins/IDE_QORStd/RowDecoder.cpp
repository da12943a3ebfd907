#include "plugins/IDE_QORStd/RowDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

RowDecoder::RowDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

RowDecoder::~RowDecoder() = default;

std::size_t RowDecoder::ReadAt(std::size_t offset, void* destination, std::size_t count)
{
    if (offset >= source_.size || count == 0)
        return 0;
    const std::size_t end = count > source_.size - offset ? source_.size : offset + count;
    MakeAvailable(end); // a short answer still leaves what the host could make available
    if (offset >= available_)
        return 0;
    const std::size_t have = (end < available_ ? end : available_) - offset;
    std::memcpy(destination, source_.data + offset, have);
    return have;
}

int32_t RowDecoder::Prepare(const IdpDecodeParams& params, IdpDecodeStartInfo* start)
{
    PageDecodeStop();
    std::memset(start, 0, sizeof(*start));
    int32_t result = BeginRows(params, start);
    if (result == kIdpOk &&
        (start->width <= 0 || start->height <= 0 || !IsDeliveredLayout(start->bitsPerPixel, start->compression) ||
         DibStride(start->width, start->bitsPerPixel) * static_cast<std::uint64_t>(start->height) > kMaxPageBytes))
        result = kIdpNoBitmap;
    if (result != kIdpOk)
        EndRows(false);
    start->order = LVX_IDP_ORDER_TOP_DOWN;
    return result;
}

int32_t RowDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    IdpDecodeStartInfo start;
    int32_t result = Prepare(*params, &start);
    if (result != kIdpOk)
        return result;
    std::uint8_t* block = NewPageDib(start);
    result = block ? DecodeRowsInto(*params, start, PageDibRows(block, start)) : kIdpNoBitmap;
    EndRows(result == kIdpOk);
    if (result != kIdpOk) {
        std::free(block);
        return result;
    }
    output->dib = block;
    return kIdpOk;
}

int32_t RowDecoder::DecodeRowsInto(const IdpDecodeParams& params, const IdpDecodeStartInfo& start, std::uint8_t* rows)
{
    const std::uint64_t stride = DibStride(start.width, start.bitsPerPixel);
    for (int32_t y = 0; y < start.height; ++y) {
        // The block is bottom-up: picture row y is memory row height - 1 - y.
        const int32_t result = ProduceRow(y, rows + static_cast<std::uint64_t>(start.height - 1 - y) * stride);
        if (result != kIdpOk)
            return result;
        if (params.progress && !params.progress(params.progressUserData, y + 1, start.height))
            return kIdpCancelled;
    }
    return kIdpOk;
}

void RowDecoder::Abandon()
{
    delivering_ = false;
    row_.reset();
    EndRows(false);
}

int32_t RowDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    const int32_t result = Prepare(*params, start);
    if (result != kIdpOk)
        return result;
    row_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(DibStride(start->width, start->bitsPerPixel))]());
    if (!row_) {
        EndRows(false);
        return kIdpNoBitmap;
    }
    width_ = start->width;
    height_ = start->height;
    rowsDone_ = 0;
    progress_ = params->progress;
    progressUserData_ = params->progressUserData;
    delivering_ = true;
    return kIdpOk;
}

int32_t RowDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!delivering_ || rowsDone_ >= height_)
        return kIdpInternal;
    int32_t result = ProduceRow(rowsDone_, row_.get());
    if (result != kIdpOk) {
        Abandon();
        return result;
    }
    ++rowsDone_;
    FillRowStep(step, row_.get(), rowsDone_ - 1, width_, rowsDone_, height_);
    if (progress_ && !progress_(progressUserData_, rowsDone_, height_)) {
        Abandon();
        return kIdpCancelled;
    }
    if (rowsDone_ == height_)
        EndRows(true); // the last row stays readable until the host's Stop
    return kIdpOk;
}

int32_t RowDecoder::PageDecodeStop()
{
    if (delivering_) {
        const bool complete = rowsDone_ == height_;
        delivering_ = false;
        row_.reset();
        if (!complete)
            EndRows(false);
    }
    return kIdpOk;
}

void RowDecoder::DescribeCanvas(IdpImageInfo* info, const char* formatCode, int32_t width, int32_t height, bool alpha,
                                int32_t pageCount)
{
    std::memset(info, 0, sizeof(*info));
    info->flags = pageCount > 1 ? 0x2 : 0;
    std::memcpy(&info->formatCode, formatCode, std::min<std::size_t>(std::strlen(formatCode) + 1, 4));
    info->width = width;
    info->height = height;
    info->bitsPerChannel = 8;
    info->channels = alpha ? 4 : 3;
    info->pageCount = pageCount;
}

void RowDecoder::DescribeCanvasPage(IdpPageInfo* info, int32_t width, int32_t height, bool alpha, int32_t frameDelay)
{
    std::memset(info, 0, sizeof(*info));
    info->width = width;
    info->height = height;
    info->bitsPerChannel = 8;
    info->channels = alpha ? 4 : 3;
    info->frameDelay = frameDelay;
}
