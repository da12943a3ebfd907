#include "plugins/host/PageRenderer.h"

#include "imaging/Convert.h"
#include "imaging/Scaler.h"
#include "plugins/host/DecoderPlugIn.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

constexpr int kRenderComplete = LVX_IDP_UNITS_IN_ALL;
constexpr DWORD kOrderTopDown = LVX_IDP_ORDER_TOP_DOWN;
constexpr DWORD kOrderBottomUp = LVX_IDP_ORDER_BOTTOM_UP;
constexpr DWORD kOrderLeftRight = LVX_IDP_ORDER_LEFT_RIGHT;
constexpr DWORD kOrderRightLeft = LVX_IDP_ORDER_RIGHT_LEFT;
constexpr DWORD kOrderAny = LVX_IDP_ORDER_ANY_ROW;

int Measure(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(done * kRenderComplete / total, 0, kRenderComplete));
}

int MulDivDown(std::int64_t a, std::int64_t b, std::int64_t c)
{
    return c == 0 ? 0 : static_cast<int>(a * b / c);
}

// The decoder's packed DIB as a picture of its own, a page with alpha put over the
// background; the block is freed in every case. The allocation's usable size bounds what the
// header may claim.
Dib* TakePackedDib(void* block, COLORREF background)
{
    if (!block)
        return nullptr;
    Dib* dib = DibFromPackedBlock(block, malloc_usable_size(block), &background);
    std::free(block);
    return dib;
}

// A decoder's whole page, kept in its own block where the rows can stay as they are (the
// output bitmap may then take the block over instead of copying it), else copied (a page with
// alpha put over the background).
struct DecodedPage {
    DecodedPage(void* decoded, COLORREF background)
        : block(decoded), size(decoded ? malloc_usable_size(decoded) : 0)
    {
        if (block && !ViewPackedBlock(block, size, &dib)) {
            Dib* copy = TakePackedDib(block, background);
            block = nullptr;
            if (copy) {
                dib = *copy;
                delete copy;
            }
        }
    }
    ~DecodedPage()
    {
        dib.Free();
        std::free(block);
    }
    DecodedPage(const DecodedPage&) = delete;
    DecodedPage& operator=(const DecodedPage&) = delete;

    void* block;
    std::size_t size;
    Dib dib;
};

// Turns the rows of a block upside down where they lie.
void FlipRows(BYTE* bits, std::size_t stride, LONG height)
{
    std::vector<BYTE> row(stride);
    for (LONG top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        BYTE* a = bits + stride * static_cast<std::size_t>(top);
        BYTE* b = bits + stride * static_cast<std::size_t>(bottom);
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

bool IsDeepDib(const Dib& dib)
{
    return dib.header && (dib.header->biBitCount > 32 || dib.GetPixelFormat() == PF_GREY16);
}

// The row-stage colour reduction: a method of the quantizer, or the plain cut to 5-5-5.
struct Reduction {
    bool plain555 = false;
    int method = 0;
    int colors = 0;
    int depth = 0;
};

// Dither mode and depth to a reduction; 0, -3 (the mode is not possible for the depth) or -1.
LONG ChooseReduction(int depth, int dither, Reduction* out)
{
    out->depth = depth;
    if (depth == 16) {
        if (dither == 0)
            out->plain555 = true;
        else if (dither == 1)
            out->method = ColorQuantizer::kOrdered555;
        else
            return -3;
        return 0;
    }
    if (depth != 8)
        return -1;
    if (dither < 0 || dither > 3)
        return -3;
    static const int kMethods[] = {ColorQuantizer::kNone, ColorQuantizer::kOrdered, ColorQuantizer::kDiffused,
                                   ColorQuantizer::kDiffused};
    out->method = kMethods[dither];
    out->colors = 240;
    return 0;
}

void RowTo555(const BYTE* source, BYTE* destination, int pixels)
{
    for (int x = 0; x < pixels; ++x) {
        const BYTE* p = source + 3 * x;
        const WORD v = static_cast<WORD>((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | (p[0] >> 3));
        std::memcpy(destination + 2 * x, &v, 2);
    }
}

} // namespace

ImageRenderer::ImageRenderer(ID_PlugIn* decoder, LvxImageHandle handle) : decoder_(decoder), handle_(handle) {}

ImageRenderer::~ImageRenderer()
{
    Reset();
}

IdpDecodeParams ImageRenderer::BuildDecoderParams(DWORD decoderFlags) const
{
    IdpDecodeParams p;
    std::memset(&p, 0, sizeof(p));
    p.flags = decoderFlags;
    p.page = params_.page;
    p.showWidth = params_.width;
    p.showHeight = params_.height;
    p.option = static_cast<uint32_t>(params_.decoderOption);
    p.progress = params_.progress;
    p.progressUserData = params_.progressContext;
    return p;
}

void ImageRenderer::Reset()
{
    if (pluginSteps_ && decoder_)
        decoder_->PageDecodeStop(handle_);
    pluginSteps_ = false;
    reducer_.reset();
    paletteBuilder_.reset();
    rowScaler_.reset();
    gamma_.reset();
    if (bitmap_ && ownsBitmap_)
        DeleteObject(bitmap_);
    if (palette_ && ownsPalette_)
        DeleteObject(palette_);
    bitmap_ = nullptr;
    bits_ = nullptr;
    palette_ = nullptr;
    ownsBitmap_ = ownsPalette_ = false;
    whole_.Free();
    whole_.Clear();
    trueColour_.Free();
    trueColour_.Clear();
    DeleteDib(deep_);
    deep_ = nullptr;
    std::memset(&start_, 0, sizeof(start_));
    header_ = BITMAPINFOHEADER{};
    colorCount_ = 0;
    stride_ = 0;
    nextWholeRow_ = 0;
    to555_ = scaling_ = greyRows_ = false;
    rowDepth_ = outputDepth_ = 24;
    lineDepth_ = 24;
    opaque_.clear();
    expanded_.clear();
    work_.clear();
    reduced_.clear();
    rowsStored_ = rowsMapped_ = 0;
    valid_ = RECT{};
    mode_ = phase_ = 1;
    rowsMeasure_ = pagesMeasure_ = 0;
}

HBITMAP ImageRenderer::TakeBitmap(bool giveUp)
{
    if (giveUp)
        ownsBitmap_ = false;
    return bitmap_;
}

HPALETTE ImageRenderer::TakePalette(bool giveUp)
{
    if (giveUp)
        ownsPalette_ = false;
    return palette_;
}

Dib* ImageRenderer::TakeDeepDib()
{
    Dib* dib = deep_;
    deep_ = nullptr;
    return dib;
}

void ImageRenderer::SetPalette(const RGBQUAD* colors, int count)
{
    count = std::clamp(count, 0, 256);
    if (colors != colors_)
        std::memcpy(colors_, colors, sizeof(RGBQUAD) * static_cast<std::size_t>(count));
    colorCount_ = count;
    if (palette_ && ownsPalette_)
        DeleteObject(palette_);
    palette_ = nullptr;
    ownsPalette_ = false;
    if (count == 0)
        return;
    std::vector<BYTE> record(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
    auto* logical = reinterpret_cast<LOGPALETTE*>(record.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        logical->palPalEntry[i] = PALETTEENTRY{colors_[i].rgbRed, colors_[i].rgbGreen, colors_[i].rgbBlue, 0};
    palette_ = CreatePalette(logical);
    ownsPalette_ = palette_ != nullptr;
}

// ---- Whole-page decode --------------------------------------------------------------------

LONG ImageRenderer::Decode(const RenderParams& params)
{
    if (&params != &params_)
        params_ = params;
    IdpDecodeParams decoderParams = BuildDecoderParams(params_.decoderRequest ? 2 : 0);
    IdpDecodeOutput output;
    std::memset(&output, 0, sizeof(output));
    const LONG result = decoder_->PageDecode(handle_, &decoderParams, &output);
    // Vector pages have no drawing surface on this platform: only raster results are taken.
    DecodedPage page(output.dib, params_.background);
    if (!page.dib.header)
        return result != 0 ? result : -1;
    IdpPageInfo info;
    std::memset(&info, 0, sizeof(info));
    const LONG infoResult = decoder_->GetPageInfo(handle_, params_.page, &info);
    if (infoResult != 0)
        return infoResult;
    const LONG made = FinishWholePage(page.dib, &page.block, page.size);
    if (made != 0)
        return made;
    return (bitmap_ || deep_) ? result : -1;
}

// block: the decoder's packed DIB that dib may be a view of; taken over (and set to null) when
// the output bitmap keeps the rows where they are.
LONG ImageRenderer::FinishWholePage(Dib& dib, void** block, std::size_t blockSize)
{
    if (!params_.decoderRequest) {
        const int width = params_.width > 0 ? params_.width : dib.GetWidth();
        const int height = params_.height > 0 ? params_.height : dib.GetHeight();
        if (dib.GetWidth() > width || dib.GetHeight() > height) {
            const bool greyByte = dib.header->biBitCount == 8 && dib.IsGrey();
            int filter = kScaleAverage;
            if ((params_.flags & kRenderPrecise) && (IsDeepDib(dib) || greyByte))
                filter = kScaleNearest;
            else if (dib.GetWidth() > 3 * width || dib.GetHeight() > 3 * height)
                filter = kScaleAverageSharpened;
            Dib* scaled = ScaleDib(&dib, width, height, filter, nullptr, nullptr);
            if (!scaled)
                return -1;
            dib.Free();
            dib = *scaled;
            delete scaled;
        }
        int dither = params_.dither;
        const bool forced = (params_.flags & kRenderForcedReduction) && params_.depth == 8;
        if (forced && dither == 3)
            dither = 2;
        if (!IsDeepDib(dib) && (params_.depth < dib.header->biBitCount || forced)) {
            Reduction reduction;
            if (ChooseReduction(params_.depth, dither, &reduction) != 0)
                return -1;
            Dib* rgb = ConvertDibToFormat(&dib, PF_RGB24, nullptr, nullptr, nullptr, 0);
            if (!rgb)
                return -1;
            Dib* reduced = nullptr;
            if (reduction.plain555 || reduction.method == ColorQuantizer::kOrdered555) {
                reduced = NewDib(rgb->GetWidth(), rgb->GetHeight(), 16);
                ColorQuantizer quantizer;
                const bool ordered =
                    !reduction.plain555 && quantizer.Init(0, ColorQuantizer::kOrdered555, rgb->GetWidth(), 24, nullptr);
                for (LONG y = 0; reduced && y < rgb->GetHeight(); ++y) {
                    if (ordered)
                        quantizer.MapRow(rgb->Row(y), reduced->Row(y), static_cast<int>(y));
                    else
                        RowTo555(rgb->Row(y), reduced->Row(y), rgb->GetWidth());
                }
            } else if (dither == 3) {
                reduced = QuantizeDib(rgb, 3, 8, 236, 0, 0, nullptr);
            } else {
                ColorQuantizer quantizer;
                if (quantizer.Init(reduction.colors, reduction.method, rgb->GetWidth(), 24, nullptr)) {
                    RGBQUAD colors[256] = {};
                    const int count = quantizer.GetPalette(colors);
                    reduced = NewDib(rgb->GetWidth(), rgb->GetHeight(), 8, static_cast<DWORD>(count), colors);
                    for (LONG y = 0; reduced && y < rgb->GetHeight(); ++y)
                        quantizer.MapRow(rgb->Row(y), reduced->Row(y), static_cast<int>(y));
                }
            }
            if (rgb != &dib)
                DeleteDib(rgb);
            if (!reduced)
                return -1;
            dib.Free();
            dib = *reduced;
            delete reduced;
        }
        if (params_.gamma != 1.0)
            dib.ApplyGamma(params_.gamma);
    }
    return MakeOutputFrom(dib, block, blockSize);
}

LONG ImageRenderer::MakeOutputFrom(Dib& dib, void** block, std::size_t blockSize)
{
    if (IsDeepDib(dib)) {
        deep_ = new Dib;
        if (!deep_->Assign(dib)) {
            delete deep_;
            deep_ = nullptr;
            return -1;
        }
        return 0;
    }
    header_ = BITMAPINFOHEADER{};
    header_.biSize = 40;
    header_.biWidth = dib.GetWidth();
    header_.biHeight = (params_.flags & kRenderTopDown) ? -dib.GetHeight() : dib.GetHeight();
    header_.biPlanes = 1;
    header_.biBitCount = dib.header->biBitCount;
    const int count = dib.header->biBitCount <= 8 ? static_cast<int>(GetDibColorCount(dib.header)) : 0;
    header_.biClrUsed = static_cast<DWORD>(count);
    stride_ = static_cast<DWORD>(DibStride(header_.biWidth, header_.biBitCount));
    const LONG height = dib.GetHeight();
    const bool topDown = (params_.flags & kRenderTopDown) != 0;
    // Rows still in the decoder's block (nothing was scaled or reduced) stay there: the bitmap
    // takes the block over, so the page is held once and never copied.
    const auto* first = block ? static_cast<const BYTE*>(*block) : nullptr;
    if (first && dib.bits >= first && dib.bits < first + blockSize) {
        bitmap_ = CreateDIBSectionOver(&header_, dib.GetColorTable(), *block, blockSize, dib.bits);
        if (bitmap_) {
            *block = nullptr;
            if (topDown)
                FlipRows(dib.bits, stride_, height);
        }
    } else {
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(&header_, dib.GetColorTable(), &bits);
        for (LONG y = 0; bitmap_ && y < height; ++y) {
            // Memory row y of the output: from the top in a top-down section, else from the bottom.
            const BYTE* row = topDown ? dib.Row(y) : dib.Row(height - 1 - y);
            std::memcpy(static_cast<BYTE*>(bits) + std::size_t{stride_} * y, row,
                        std::min<DWORD>(stride_, dib.GetStride()));
        }
    }
    if (!bitmap_)
        return -1;
    ownsBitmap_ = true;
    DIBSECTION section{};
    GetDibSection(bitmap_, &section);
    bits_ = static_cast<BYTE*>(section.dsBits);
    // The colour table already carries the gamma.
    if (count > 0)
        SetPalette(dib.GetColorTable(), count);
    valid_ = RECT{0, 0, header_.biWidth, height};
    rowsMeasure_ = pagesMeasure_ = kRenderComplete;
    rowsStored_ = height;
    return 0;
}

// ---- Band-by-band decode ------------------------------------------------------------------

LONG ImageRenderer::Start(const RenderParams& params)
{
    Reset();
    params_ = params;
    IdpDecodeParams decoderParams = BuildDecoderParams(0);
    IdpImageInfo info;
    std::memset(&info, 0, sizeof(info));
    LONG result = decoder_->GetImageInfo(handle_, &info);
    if (result != 0)
        return result;
    IdpPageInfo page;
    std::memset(&page, 0, sizeof(page));
    result = decoder_->GetPageInfo(handle_, params_.page, &page);
    if (result != 0)
        return result;
    if (page.flags & 0x10)
        return Decode(params_);
    pageCount_ = std::max(1, info.pageCount);
    const bool offered = OfferRows(page, &decoderParams);
    if (decoder_->PageDecodeStart(handle_, &decoderParams, &start_) == 0) {
        pluginSteps_ = true;
    } else {
        if (offered)
            DropOutput();
        result = StartFromWholePage();
        if (result != 0)
            return result;
    }
    const int bits = start_.bitsPerPixel;
    const DWORD order = start_.order;
    if (start_.width <= 0 || start_.height <= 0 || start_.paletteCount < 0 || start_.paletteCount > 256 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        (order != kOrderTopDown && order != kOrderBottomUp && order != kOrderLeftRight && order != kOrderRightLeft &&
         order != kOrderAny))
        return -2;
    if (offered && pluginSteps_) {
        // Rows just like the bitmap offered: it is the output as it was made.
        if (order == kOrderTopDown && start_.width == outWidth_ && start_.height == outHeight_ && bits == 24 &&
            start_.paletteCount == 0 && start_.compression == 0)
            return 0;
        DropOutput();
    }
    return CreateOutput((page.flags & 0x2) && bits <= 8 ? -bits : bits);
}

// A 24-bit page that goes to the output as it comes (no scaling, gamma or reduction) may be
// written by the decoder straight into the output bitmap: the bitmap is made for the size shown
// and offered to it, which saves copying every row. A decoder whose rows turn out otherwise
// writes nothing there, and the output is made again for its rows.
bool ImageRenderer::OfferRows(const IdpPageInfo& page, IdpDecodeParams* decoderParams)
{
    if (page.channels != 3 || page.bitsPerChannel != 8 || (page.flags & 0x2) || params_.width <= 0 ||
        params_.height <= 0 || params_.gamma != 1.0)
        return false;
    start_.order = kOrderTopDown;
    start_.width = params_.width;
    start_.height = params_.height;
    start_.bitsPerPixel = 24;
    const bool made = CreateOutput(24) == 0;
    std::memset(&start_, 0, sizeof(start_)); // the decoder is given it zeroed
    if (!made || scaling_ || rowScaler_ || reducer_ || to555_ || paletteBuilder_ || gamma_ || outputDepth_ != 24 ||
        stride_ > static_cast<DWORD>(INT32_MAX)) {
        DropOutput();
        return false;
    }
    const bool topDown = (params_.flags & kRenderTopDown) != 0;
    decoderParams->flags |= LVX_IDP_HOST_ROWS;
    decoderParams->hostRows = OutputRow(0);
    decoderParams->hostStride = topDown ? static_cast<int32_t>(stride_) : -static_cast<int32_t>(stride_);
    return true;
}

void ImageRenderer::DropOutput()
{
    if (bitmap_ && ownsBitmap_)
        DeleteObject(bitmap_);
    bitmap_ = nullptr;
    bits_ = nullptr;
    ownsBitmap_ = false;
    SetPalette(colors_, 0);
    scaling_ = false;
    rowScaler_.reset();
    reducer_.reset();
    to555_ = false;
    paletteBuilder_.reset();
    trueColour_.Free();
    trueColour_.Clear();
    gamma_.reset();
    mode_ = 1;
}

LONG ImageRenderer::StartFromWholePage()
{
    IdpDecodeParams decoderParams = BuildDecoderParams(0);
    IdpDecodeOutput output;
    std::memset(&output, 0, sizeof(output));
    const LONG result = decoder_->PageDecode(handle_, &decoderParams, &output);
    Dib* dib = TakePackedDib(output.dib, params_.background);
    if (result != 0 || !dib) {
        DeleteDib(dib);
        return result != 0 ? result : -1;
    }
    whole_ = *dib;
    delete dib;
    start_.order = kOrderBottomUp;
    start_.width = whole_.GetWidth();
    start_.height = whole_.GetHeight();
    start_.bitsPerPixel = whole_.header->biBitCount;
    start_.paletteCount = whole_.header->biBitCount <= 8 ? static_cast<int32_t>(GetDibColorCount(whole_.header)) : 0;
    if (start_.paletteCount > 0 && whole_.GetColorTable())
        std::memcpy(start_.palette, whole_.GetColorTable(), 4 * static_cast<std::size_t>(start_.paletteCount));
    nextWholeRow_ = 0;
    return 0;
}

LONG ImageRenderer::NextWholePageRow(IdpDecodeStep* step)
{
    const int height = whole_.GetHeight();
    if (!whole_.bits || nextWholeRow_ >= height)
        return -2;
    const int k = nextWholeRow_++;
    step->band = IdpRect{0, height - k - 1, whole_.GetWidth(), height - k};
    step->pixels = whole_.Row(height - k - 1);
    step->rowsDone = k + 1;
    step->rowsInAll = height;
    step->unitsDone = (k + 1) * 1000 / height + params_.page * 1000;
    step->unitsInAll = pageCount_ * 1000;
    return 0;
}

bool ImageRenderer::IsColumns() const
{
    return (start_.order & (kOrderLeftRight | kOrderRightLeft)) != 0;
}

// signedDepth: the source's bits per pixel, negative for a grey source.
LONG ImageRenderer::CreateOutput(int signedDepth)
{
    // Rows with alpha go on as the 24-bit rows they make over the background.
    const int sourceDepth = std::abs(signedDepth) == 32 ? 24 : std::abs(signedDepth);
    const bool grey = signedDepth < 0;
    const bool columns = IsColumns();
    sourceWidth_ = start_.width;
    sourceHeight_ = start_.height;
    outWidth_ = params_.width > 0 && params_.width < sourceWidth_ ? params_.width : sourceWidth_;
    outHeight_ = params_.height > 0 && params_.height < sourceHeight_ ? params_.height : sourceHeight_;
    scaling_ = outWidth_ < sourceWidth_ || outHeight_ < sourceHeight_;
    greyRows_ = grey;
    lineDepth_ = sourceDepth;
    rowDepth_ = scaling_ ? (grey ? 8 : 24) : sourceDepth;
    // Deep rows asked for precisely are sampled; everything else is reduced by area as the
    // lines arrive, sharpened when the page is more than three times the output.
    if (scaling_ && !((params_.flags & kRenderPrecise) && sourceDepth > 8)) {
        const bool strong = sourceWidth_ > 3 * outWidth_ || sourceHeight_ > 3 * outHeight_;
        rowScaler_ = std::make_unique<ImageScaler>();
        if (rowScaler_->Init(LineLength(false), LineCount(false), LineLength(true), LineCount(true), sourceDepth, grey,
                             reinterpret_cast<const RGBQUAD*>(start_.palette), strong))
            rowDepth_ = rowScaler_->OutputBitCount();
        else
            rowScaler_.reset();
    }

    int dither = params_.dither;
    const bool forced = (params_.flags & kRenderForcedReduction) && params_.depth == 8;
    if (forced && dither == 3)
        dither = 2;
    if (start_.order == kOrderAny && dither == 2)
        dither = 1;
    outputDepth_ = rowDepth_;
    if (params_.depth < rowDepth_ || forced) {
        Reduction reduction;
        const LONG chosen = ChooseReduction(params_.depth, dither, &reduction);
        if (chosen != 0)
            return chosen;
        if (dither == 3 && params_.depth == 8) {
            if (!trueColour_.Create(outWidth_, outHeight_, 24))
                return -10;
            paletteBuilder_ = std::make_unique<MedianCutQuantizer>();
            if (!paletteBuilder_->Init(236, true, outWidth_, nullptr))
                return -1;
            mode_ = 2;
        }
        to555_ = reduction.plain555;
        if (!to555_) {
            reducer_ = std::make_unique<ColorQuantizer>();
            if (!reducer_->Init(reduction.colors, reduction.method, LineLength(true), 24, nullptr))
                return -1;
        }
        outputDepth_ = reduction.depth;
    }
    if (columns && outputDepth_ < 8)
        return -1;
    if (params_.gamma != 1.0)
        gamma_ = std::make_unique<GammaTable>(params_.gamma);

    RGBQUAD colors[256] = {};
    int count = 0;
    if (reducer_ && outputDepth_ == 8) {
        count = reducer_->GetPalette(colors);
    } else if (outputDepth_ <= 8 && scaling_ && grey) {
        count = 256;
        for (int i = 0; i < 256; ++i)
            colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    } else if (outputDepth_ <= 8) {
        count = start_.paletteCount > 0 ? start_.paletteCount : 1 << outputDepth_;
        std::memcpy(colors, start_.palette, 4 * static_cast<std::size_t>(std::min(count, start_.paletteCount)));
    }
    // Rows of 8 bits or fewer reach the output untouched: their gamma goes into the colours
    // (reduced rows had it applied before the reduction).
    if (gamma_ && !reducer_ && count > 0)
        gamma_->ApplyRgbx(reinterpret_cast<BYTE*>(colors), count);
    header_ = BITMAPINFOHEADER{};
    header_.biSize = 40;
    header_.biWidth = outWidth_;
    header_.biHeight = (params_.flags & kRenderTopDown) ? -outHeight_ : outHeight_;
    header_.biPlanes = 1;
    header_.biBitCount = static_cast<WORD>(outputDepth_);
    header_.biClrUsed = static_cast<DWORD>(count);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(&header_, colors, &bits);
    if (!bitmap_)
        return -10;
    ownsBitmap_ = true;
    bits_ = static_cast<BYTE*>(bits);
    stride_ = static_cast<DWORD>(DibStride(outWidth_, outputDepth_));
    SetPalette(colors, count);
    const std::size_t buffer = 4 * static_cast<std::size_t>(std::max(sourceWidth_, sourceHeight_)) + 4;
    opaque_.assign(buffer, 0);
    expanded_.assign(buffer, 0);
    scaled_.assign(buffer, 0);
    work_.assign(buffer, 0);
    reduced_.assign(buffer, 0);
    return 0;
}

int ImageRenderer::LineLength(bool output) const
{
    if (IsColumns())
        return output ? outHeight_ : sourceHeight_;
    return output ? outWidth_ : sourceWidth_;
}

int ImageRenderer::LineCount(bool output) const
{
    if (IsColumns())
        return output ? outWidth_ : sourceWidth_;
    return output ? outHeight_ : sourceHeight_;
}

// One source line at the source depth to 24-bit pixels (8-bit levels for a grey source).
void ImageRenderer::ExpandLine(const BYTE* source, BYTE* destination, int pixels) const
{
    const auto* colors = reinterpret_cast<const RGBQUAD*>(start_.palette);
    switch (lineDepth_) {
    case 1:
        if (greyRows_)
            Row1To8(source, destination, pixels, 0, 255);
        else
            Row1ToRgb(source, destination, pixels, colors);
        break;
    case 4:
        if (greyRows_) {
            Row4To8(source, destination, pixels);
            for (int x = 0; x < pixels; ++x)
                destination[x] = colors[destination[x] & 15].rgbGreen;
        } else {
            Row4ToRgb(source, destination, pixels, colors);
        }
        break;
    case 8:
        if (greyRows_)
            for (int x = 0; x < pixels; ++x)
                destination[x] = start_.paletteCount > 0 ? colors[source[x]].rgbGreen : source[x];
        else
            Row8ToRgb(source, destination, pixels, colors);
        break;
    case 16:
        Row555ToRgb(source, destination, pixels);
        break;
    default:
        std::memcpy(destination, source, 3 * static_cast<std::size_t>(pixels));
        break;
    }
}

// A delivered line with alpha put over the background; any other line as it is.
const BYTE* ImageRenderer::OpaqueLine(const BYTE* source)
{
    if (start_.bitsPerPixel != 32)
        return source;
    RowBgraOverColor(source, opaque_.data(), LineLength(false), params_.background);
    return opaque_.data();
}

// Takes a source line (or, scaled, a line of the row scaler) through scaling, gamma and
// reduction; the line to write.
const BYTE* ImageRenderer::PrepareLine(const BYTE* source, bool scaled)
{
    const int length = LineLength(false);
    const int outLength = LineLength(true);
    const BYTE* line = source;
    int depth = lineDepth_;
    if (scaled) {
        depth = rowScaler_->OutputBitCount();
        if ((reducer_ || to555_ || paletteBuilder_) && depth == 8) {
            for (int x = outLength - 1; x >= 0; --x)
                reduced_[3 * x] = reduced_[3 * x + 1] = reduced_[3 * x + 2] = line[x];
            std::memcpy(work_.data(), reduced_.data(), 3 * static_cast<std::size_t>(outLength));
            line = work_.data();
            depth = 24;
        }
    } else if (scaling_ || reducer_ || to555_ || paletteBuilder_) {
        ExpandLine(source, expanded_.data(), length);
        line = expanded_.data();
        depth = greyRows_ ? 8 : 24;
        if (scaling_) {
            const int bytes = depth / 8;
            for (int x = 0; x < outLength; ++x)
                std::memcpy(work_.data() + bytes * x, line + bytes * MulDivDown(x, length, outLength),
                            static_cast<std::size_t>(bytes));
            line = work_.data();
        }
        if ((reducer_ || to555_ || paletteBuilder_) && depth == 8) {
            // Grey levels to 24 bits for the reducer.
            for (int x = outLength - 1; x >= 0; --x)
                reduced_[3 * x] = reduced_[3 * x + 1] = reduced_[3 * x + 2] = line[x];
            std::memcpy(work_.data(), reduced_.data(), 3 * static_cast<std::size_t>(outLength));
            line = work_.data();
            depth = 24;
        }
    }
    if (gamma_ && depth > 8) {
        if (line == source) {
            std::memcpy(work_.data(), source, DibStride(outLength, depth));
            line = work_.data();
        }
        BYTE* row = const_cast<BYTE*>(line);
        if (depth == 24)
            gamma_->ApplyRgbInPlace(row, outLength);
        else if (depth == 32)
            gamma_->ApplyRgbx(row, outLength);
        else if (depth == 16)
            gamma_->Apply555(reinterpret_cast<const WORD*>(row), reinterpret_cast<WORD*>(row), outLength);
    }
    return line;
}

BYTE* ImageRenderer::OutputRow(int pictureRow) const
{
    const bool topDown = (params_.flags & kRenderTopDown) != 0;
    const int memoryRow = topDown ? pictureRow : outHeight_ - 1 - pictureRow;
    return bits_ + static_cast<std::size_t>(stride_) * static_cast<std::size_t>(memoryRow);
}

// Writes a prepared line as picture row or column `index` (counted from the top or the left).
void ImageRenderer::WriteLine(const BYTE* line, int index)
{
    const int outLength = LineLength(true);
    if (paletteBuilder_ && !IsColumns()) {
        paletteBuilder_->AddRow(line);
        std::memcpy(trueColour_.Row(index), line, 3 * static_cast<std::size_t>(outLength));
    }
    if (reducer_) {
        reducer_->MapRow(line, reduced_.data(), rowsStored_);
        line = reduced_.data();
    } else if (to555_) {
        RowTo555(line, reduced_.data(), outLength);
        line = reduced_.data();
    }
    if (!IsColumns()) {
        BYTE* row = OutputRow(index);
        if (row != line) // a decoder that was offered the bitmap's rows wrote it there
            std::memcpy(row, line, DibStride(outLength, outputDepth_));
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(outputDepth_ / 8);
    for (int y = 0; y < outLength; ++y)
        std::memcpy(OutputRow(y) + bytes * static_cast<std::size_t>(index), line + bytes * y, bytes);
}

// Stores the band's lines in delivery order; false when the band breaks the rules.
bool ImageRenderer::StoreBand(const IdpDecodeStep& step, std::vector<RECT>* rects)
{
    const IdpRect& band = step.band;
    if (!step.pixels || band.top < 0 || band.top > band.bottom || band.bottom > sourceHeight_ || band.left < 0 ||
        band.left > band.right || band.right > sourceWidth_)
        return false;
    const bool columns = IsColumns();
    const int first = columns ? band.left : band.top;
    const int last = columns ? band.right : band.bottom;
    const std::size_t stride = DibStride(LineLength(false), start_.bitsPerPixel);
    const int outCount = LineCount(true);
    const int inCount = LineCount(false);
    for (int i = first; i < last; ++i) {
        const bool reversed = start_.order == kOrderBottomUp || start_.order == kOrderRightLeft;
        // Lines of a band lie in memory in delivery order.
        const BYTE* source =
            OpaqueLine(step.pixels + stride * static_cast<std::size_t>(reversed ? last - 1 - i : i - first));
        const int position = reversed ? inCount - 1 - i : i; // in delivery order
        if (start_.order == kOrderAny) {
            const int row = MulDivDown(i, outCount, inCount);
            WriteLine(PrepareLine(source, false), row);
            rects->push_back(RECT{0, row, outWidth_, row + 1});
            continue;
        }
        // Output line r of the picture (from the top or the left) shows source line
        // r x in / out, whichever the order of delivery.
        const auto needed = [&](int stored) {
            return reversed ? inCount - 1 - MulDivDown(outCount - 1 - stored, inCount, outCount)
                            : MulDivDown(stored, inCount, outCount);
        };
        if (rowScaler_) {
            if (rowsStored_ < outCount && rowScaler_->FeedRow(source, scaled_.data()))
                StoreScaledLine(reversed);
            // The scaler gives its last lines after the decoder's last one.
            for (int k = 0; step.rowsDone >= step.rowsInAll && i == last - 1 && k < 4 && rowsStored_ < outCount; ++k)
                if (rowScaler_->FeedRow(source, scaled_.data()))
                    StoreScaledLine(reversed);
            continue;
        }
        while (rowsStored_ < outCount && needed(rowsStored_) == position) {
            const int index = reversed ? outCount - 1 - rowsStored_ : rowsStored_;
            WriteLine(PrepareLine(source, false), index);
            ++rowsStored_;
        }
    }
    return true;
}

void ImageRenderer::StoreScaledLine(bool reversed)
{
    const int outCount = LineCount(true);
    WriteLine(PrepareLine(scaled_.data(), true), reversed ? outCount - 1 - rowsStored_ : rowsStored_);
    ++rowsStored_;
}

LONG ImageRenderer::Step(int n, std::vector<RECT>* rects)
{
    if (!bitmap_ && !deep_)
        return -2;
    if (rowsMeasure_ >= kRenderComplete && !paletteBuilder_)
        return 0;
    if (paletteBuilder_ && phase_ == 1 && rowsMeasure_ >= kRenderComplete)
        BuildOptimisedPalette();
    if (phase_ == 2) {
        for (int i = 0; i < n && rowsMapped_ < outHeight_; ++i)
            MapRow();
        valid_ = RECT{0, outHeight_ - rowsMapped_, outWidth_, outHeight_};
        if (rowsMapped_ == outHeight_)
            rects->push_back(RECT{0, 0, outWidth_, outHeight_});
        return 0;
    }
    const int firstNew = rowsStored_;
    for (int i = 0; i < n && rowsMeasure_ < kRenderComplete; ++i) {
        IdpDecodeStep step;
        std::memset(&step, 0, sizeof(step));
        const LONG result = pluginSteps_ ? decoder_->PageDecodeStep(handle_, &step) : NextWholePageRow(&step);
        if (result != 0)
            return result;
        rowsMeasure_ = Measure(step.rowsDone, step.rowsInAll);
        pagesMeasure_ = Measure(step.unitsDone, step.unitsInAll);
        if (step.band.left >= step.band.right || step.band.top >= step.band.bottom)
            continue;
        if (!StoreBand(step, rects))
            return -2;
    }
    ReportLines(firstNew, rects);
    return 0;
}

void ImageRenderer::ReportLines(int firstNew, std::vector<RECT>* rects)
{
    const int stored = rowsStored_;
    const LONG w = outWidth_;
    const LONG h = outHeight_;
    switch (start_.order) {
    case kOrderTopDown:
        valid_ = RECT{0, 0, w, stored};
        if (stored > firstNew)
            rects->push_back(RECT{0, firstNew, w, stored});
        break;
    case kOrderBottomUp:
        valid_ = RECT{0, h - stored, w, h};
        if (stored > firstNew)
            rects->push_back(RECT{0, h - stored, w, h - firstNew});
        break;
    case kOrderLeftRight:
        valid_ = RECT{0, 0, stored, h};
        if (stored > firstNew)
            rects->push_back(RECT{firstNew, 0, stored, h});
        break;
    case kOrderRightLeft:
        valid_ = RECT{w - stored, 0, w, h};
        if (stored > firstNew)
            rects->push_back(RECT{w - stored, 0, w - firstNew, h});
        break;
    default:
        valid_ = RECT{0, 0, w, h};
        break;
    }
}

void ImageRenderer::BuildOptimisedPalette()
{
    phase_ = 2;
    valid_ = RECT{};
    paletteBuilder_->SelectColors();
    RGBQUAD colors[256] = {};
    const int count = paletteBuilder_->GetPalette(colors);
    SetDIBColorTable(bitmap_, 0, static_cast<UINT>(count), colors);
    header_.biClrUsed = static_cast<DWORD>(count);
    SetPalette(colors, count);
    rowsMapped_ = 0;
}

void ImageRenderer::MapRow()
{
    const int row = outHeight_ - 1 - rowsMapped_;
    paletteBuilder_->MapRow(trueColour_.Row(row), OutputRow(row), outWidth_);
    ++rowsMapped_;
}

int ImageRenderer::GetProgress(bool allPages) const
{
    if (mode_ == 2) {
        if (phase_ == 2)
            return 5000 + MulDivDown(rowsMapped_, 5000, std::max(1, outHeight_));
        return rowsMeasure_ / 2;
    }
    return allPages ? pagesMeasure_ : rowsMeasure_;
}
