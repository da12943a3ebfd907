#include "plugins/decoders/TextBitmap/TextDecoder.h"

#include "plugins/decoders/TextBitmap/TextScan.h"

TextDecoder::TextDecoder(const IdpOpenRecord& source, std::uint32_t formatCode, int32_t bitsPerChannel,
                         int32_t channels)
    : IdpDecoder(source), formatCode_(formatCode), bitsPerChannel_(bitsPerChannel), channels_(channels)
{
}

int32_t TextDecoder::EnsureHeader()
{
    if (headerRead_)
        return kIdpOk;
    const int32_t result = ReadHeader();
    headerRead_ = result == kIdpOk;
    return result;
}

int32_t TextDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 0;
    info->formatCode = formatCode_;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerChannel = bitsPerChannel_;
    info->channels = channels_;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t TextDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 5;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerChannel = bitsPerChannel_;
    info->channels = channels_;
    return kIdpOk;
}

int32_t TextDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!row_)
        return kIdpInternal;
    const std::uint32_t y = rowsDone_;
    if (const int32_t result = DecodeRowWithProgress(row_.get()); result != kIdpOk) {
        row_.reset();
        return result;
    }
    FillRowStep(step, row_.get(), static_cast<int32_t>(y), static_cast<int32_t>(width_),
                static_cast<int32_t>(rowsDone_), static_cast<int32_t>(height_));
    step->unitsDone = step->rowsDone;
    step->unitsInAll = step->rowsInAll;
    return kIdpOk;
}

int32_t TextDecoder::DecodeRowWithProgress(std::uint8_t* row)
{
    if (const int32_t result = DecodeRow(row); result != kIdpOk)
        return result;
    return progress_.Continue(static_cast<int32_t>(rowsDone_), static_cast<int32_t>(height_)) ? kIdpOk
                                                                                             : kIdpCancelled;
}

int TextDecoder::Peek()
{
    return RequestMoreData(1) ? *position_ : -1;
}

bool TextDecoder::SkipSpace()
{
    for (int c = Peek(); c >= 0; c = Peek()) {
        if (!IsTextSpace(static_cast<std::uint8_t>(c)))
            return true;
        ++position_;
    }
    return false;
}

bool TextDecoder::MoveTo(char wanted)
{
    for (int c = Peek(); c > 0; c = Peek()) {
        if (c == static_cast<std::uint8_t>(wanted))
            return true;
        ++position_;
    }
    return false;
}

bool TextDecoder::ReadLine(std::string* line, std::size_t limit)
{
    line->clear();
    for (int c = Peek(); c > 0; c = Peek()) {
        ++position_;
        if (c == '\n')
            break;
        if (line->size() == limit)
            return false;
        line->push_back(static_cast<char>(c));
    }
    return true;
}

bool TextDecoder::MakeAllAvailable()
{
    if (!MakeAvailable(source_.size))
        return false;
    end_ = source_.data + source_.size;
    return true;
}
