#include "plugins/IDE_QORStd/RowDecoder.h"

#include <algorithm>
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

int32_t RowDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return DecodeWholePage(params, output);
}

void RowDecoder::Abandon()
{
    delivering_ = false;
    row_.reset();
    EndRows(false);
}

int32_t RowDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    PageDecodeStop();
    std::memset(start, 0, sizeof(*start));
    int32_t result = BeginRows(*params, start);
    if (result != kIdpOk) {
        EndRows(false);
        return result;
    }
    const std::uint64_t rowBytes = DibStride(start->width, start->bitsPerPixel);
    if (start->width <= 0 || start->height <= 0 ||
        rowBytes * static_cast<std::uint64_t>(start->height) > kMaxPageBytes) {
        EndRows(false);
        return kIdpNoBitmap;
    }
    row_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(rowBytes)]());
    if (!row_) {
        EndRows(false);
        return kIdpNoBitmap;
    }
    start->order = 1;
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
