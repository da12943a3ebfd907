#include "plugins/decoders/AliasImage/PixDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('P', 'I', 'X', 0);

std::uint32_t Big16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

// Whether a source's name ends in ".pix", in any letter case.
bool HasPixExtension(const char* name)
{
    if (!name)
        return false;
    const std::string_view text(name);
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || text.size() - dot != 4)
        return false;
    const std::string_view extension = text.substr(dot + 1);
    return std::equal(extension.begin(), extension.end(), "pix",
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
}

} // namespace

PixDecoder::PixDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

int32_t PixDecoder::ReadHeader()
{
    position_ = source_.data;
    if (!HasPixExtension(source_.name))
        return kIdpUnknownFormat;
    std::uint8_t header[kHeaderBytes];
    if (!Read(header, sizeof(header)))
        return kIdpTruncated;
    if (Big16(header + 8) != 24)
        return kIdpUnknownFormat;
    width_ = static_cast<int32_t>(Big16(header));
    height_ = static_cast<int32_t>(Big16(header + 2));
    // A picture without pixels cannot be shown: such a header is not one of a picture.
    if (width_ == 0 || height_ == 0)
        return kIdpUnknownFormat;
    stride_ = static_cast<std::size_t>(DibStride(width_, 24));
    return kIdpOk;
}

int32_t PixDecoder::EnsureHeader()
{
    if (!headerRead_) {
        headerResult_ = ReadHeader();
        headerRead_ = true;
    }
    return headerResult_;
}

int32_t PixDecoder::GetImageInfo(IdpImageInfo* info)
{
    const int32_t result = EnsureHeader();
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    info->pageCount = 1;
    return result;
}

int32_t PixDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 1;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    return kIdpOk;
}

int32_t PixDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return DecodeWholePage(params, output);
}

int32_t PixDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    row_.reset();
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    progress_ = params ? params->progress : nullptr;
    progressUserData_ = params ? params->progressUserData : nullptr;
    // Every pass starts with the first row, however far an earlier one got.
    position_ = source_.data + kHeaderBytes;
    row_.reset(new (std::nothrow) std::uint8_t[stride_]());
    if (!row_)
        return kIdpNoBitmap;
    rowsDone_ = 0;
    info->order = LVX_IDP_ORDER_TOP_DOWN;
    info->width = width_;
    info->height = height_;
    info->bitsPerPixel = 24;
    info->paletteCount = 0;
    return kIdpOk;
}

int32_t PixDecoder::DecodeRow()
{
    std::uint8_t* out = row_.get();
    for (int32_t left = width_; left > 0;) {
        std::uint8_t run[4];
        if (!Read(run, sizeof(run)))
            return kIdpCorrupt;
        // The part of a run beyond the row's end is dropped.
        const int32_t count = std::min<int32_t>(run[0], left);
        for (int32_t i = 0; i < count; ++i, out += 3) {
            out[0] = run[1];
            out[1] = run[2];
            out[2] = run[3];
        }
        left -= count;
    }
    return kIdpOk;
}

int32_t PixDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!row_)
        return kIdpInternal;
    if (rowsDone_ >= height_) {
        ++rowsDone_;
        return kIdpNotNow;
    }
    const int32_t y = rowsDone_;
    const int32_t result = DecodeRow();
    ++rowsDone_;
    FillRowStep(step, result == kIdpOk ? row_.get() : nullptr, y, width_, rowsDone_, height_);
    step->unitsDone = rowsDone_;
    step->unitsInAll = height_;
    if (result != kIdpOk) {
        step->band = IdpRect{0, 0, 0, 0};
        return result;
    }
    if (progress_ && progress_(progressUserData_, rowsDone_, height_) == 0)
        return kIdpCancelled;
    return kIdpOk;
}

int32_t PixDecoder::PageDecodeStop()
{
    row_.reset();
    rowsDone_ = 0;
    progress_ = nullptr;
    progressUserData_ = nullptr;
    headerRead_ = false;
    headerResult_ = kIdpInternal;
    width_ = height_ = 0;
    stride_ = 0;
    return kIdpOk;
}
