#include "plugins/IDE_QORStd/JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to
// the call that entered the library. The frames it jumps over are libjpeg's own C frames.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// The largest block libjpeg may allocate for one picture: enough for the coefficients of a
// progressive 100-megapixel photograph; a damaged header asking for more fails cleanly.
constexpr long kMaxJpegMemory = 1536L * 1024 * 1024;

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_source_mgr source;
    JpegDecoder* owner = nullptr;
    bool created = false;
    bool decoding = false;
    bool ended = false; // the data ran out and libjpeg was given an end-of-image marker
    // The end of the bytes handed to libjpeg so far. libjpeg works on its own copies of the
    // buffer pointer and count and does not write them back before asking for more, so the
    // position a refill starts from must be kept here, not read from the source manager.
    std::size_t handedOut = 0;
    // Rows come from libjpeg a band at a time (fewer calls into the library) and are handed
    // out one per step straight from the band; only inks need a converted copy.
    std::size_t bandRowBytes = 0;
    std::unique_ptr<std::uint8_t[]> band;
    int32_t bandRows = 0;
    int32_t bandNext = 0;
    std::unique_ptr<std::uint8_t[]> converted;
    // The host's own rows when it offered them for rows just like ours: libjpeg writes there and
    // the band above goes unused (picture row y at hostRows + y x hostStride).
    std::uint8_t* hostRows = nullptr;
    std::ptrdiff_t hostStride = 0;
    IdpProgressCallback progress = nullptr;
    void* progressUserData = nullptr;
    int32_t rowsDone = 0;
};

namespace {

// The source hands libjpeg the picture's bytes as the host makes them available; data that
// ends early gets an end-of-image marker, as libjpeg's own sources do.
constexpr std::size_t kChunk = 64 * 1024;

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Rows asked of libjpeg at once: one iMCU row of a 4:2:0 picture at full size.
constexpr int32_t kBandRows = 16;

// Reads count rows into the row pointers; false when libjpeg gives up on the data.
bool ReadRows(JpegDecoder::State* s, JSAMPROW* rows, int32_t count)
{
    if (setjmp(s->error.jump))
        return false;
    for (int32_t done = 0; done < count;) {
        const JDIMENSION got = jpeg_read_scanlines(&s->info, rows + done, static_cast<JDIMENSION>(count - done));
        if (got == 0)
            return false;
        done += static_cast<int32_t>(got);
    }
    return true;
}

// The next rows of the page into the band; false when libjpeg gives up on the data.
bool FillBand(JpegDecoder::State* s)
{
    const auto left = static_cast<int32_t>(s->info.output_height - s->info.output_scanline);
    const int32_t count = left < kBandRows ? left : kBandRows;
    JSAMPROW rows[kBandRows];
    const auto first = static_cast<std::ptrdiff_t>(s->info.output_scanline);
    for (int32_t k = 0; k < count; ++k)
        rows[k] = s->hostRows ? s->hostRows + s->hostStride * (first + k)
                              : s->band.get() + s->bandRowBytes * static_cast<std::size_t>(k);
    s->bandRows = 0;
    s->bandNext = 0;
    if (count <= 0 || !ReadRows(s, rows, count))
        return false;
    s->bandRows = count;
    return true;
}

// Adobe's files store the inks inverted: each value is already 255 minus the ink.
void InksToBgr(const std::uint8_t* inks, std::uint8_t* out, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = inks + 4 * x;
        const unsigned k = p[3];
        out[3 * x] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
        out[3 * x + 1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
        out[3 * x + 2] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
    }
}

} // namespace

JpegDecoder::JpegDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

JpegDecoder::~JpegDecoder()
{
    if (state_ && state_->created)
        jpeg_destroy_decompress(&state_->info);
}

int JpegDecoder::ScaleDenominator(int32_t width, int32_t height, int32_t showWidth, int32_t showHeight)
{
    if (showWidth <= 0 || showHeight <= 0)
        return 1;
    int denominator = 1;
    for (int next = 2; next <= 8; next *= 2) {
        // libjpeg rounds a scaled side up.
        int64_t w = (static_cast<int64_t>(width) + next - 1) / next;
        int64_t h = (static_cast<int64_t>(height) + next - 1) / next;
        if (w < showWidth || h < showHeight)
            break;
        denominator = next;
    }
    return denominator;
}

int32_t JpegDecoder::ReadHeader()
{
    if (headerRead_)
        return kIdpOk;
    int32_t result = StartReading();
    if (result != kIdpOk)
        EndDecode();
    return result;
}

int32_t JpegDecoder::StartReading()
{
    // Start of image and the first marker's lead byte.
    if (!MakeAvailable(3) || source_.data[0] != 0xFF || source_.data[1] != 0xD8 || source_.data[2] != 0xFF)
        return kIdpUnknownFormat;
    state_.reset(new (std::nothrow) State);
    if (!state_)
        return kIdpInternal;
    State* s = state_.get();
    s->owner = this;
    s->info.err = jpeg_std_error(&s->error.base);
    s->error.base.error_exit = ExitOnError;
    s->error.base.output_message = IgnoreMessage;
    if (setjmp(s->error.jump))
        return kIdpCorrupt;
    jpeg_create_decompress(&s->info);
    s->created = true;
    s->info.mem->max_memory_to_use = kMaxJpegMemory;
    s->info.client_data = s;
    s->source.init_source = InitSource;
    s->source.term_source = TermSource;
    s->source.resync_to_restart = jpeg_resync_to_restart;
    s->source.next_input_byte = source_.data;
    s->source.bytes_in_buffer = available_;
    s->handedOut = available_;
    s->source.fill_input_buffer = [](j_decompress_ptr info) -> boolean {
        auto* state = static_cast<State*>(info->client_data);
        JpegDecoder* self = state->owner;
        if (state->ended) {
            state->source.next_input_byte = kEndOfImage;
            state->source.bytes_in_buffer = 2;
            return TRUE;
        }
        const std::size_t from = state->handedOut;
        const std::size_t end = self->source_.size - from < kChunk ? self->source_.size : from + kChunk;
        if (from < self->source_.size && (self->MakeAvailable(end) || self->available_ > from)) {
            state->source.next_input_byte = self->source_.data + from;
            state->source.bytes_in_buffer = self->available_ - from;
            state->handedOut = self->available_;
            return TRUE;
        }
        WARNMS(info, JWRN_JPEG_EOF);
        state->ended = true;
        state->source.next_input_byte = kEndOfImage;
        state->source.bytes_in_buffer = 2;
        return TRUE;
    };
    s->source.skip_input_data = [](j_decompress_ptr info, long count) {
        auto* state = static_cast<State*>(info->client_data);
        if (count <= 0)
            return;
        while (static_cast<std::size_t>(count) > state->source.bytes_in_buffer) {
            count -= static_cast<long>(state->source.bytes_in_buffer);
            state->source.next_input_byte += state->source.bytes_in_buffer;
            state->source.bytes_in_buffer = 0;
            state->source.fill_input_buffer(info);
            if (state->ended)
                return; // skipping stops at the marker that ends the data
        }
        state->source.next_input_byte += count;
        state->source.bytes_in_buffer -= static_cast<std::size_t>(count);
    };
    s->info.src = &s->source;
    if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK)
        return kIdpCorrupt;
    width_ = static_cast<int32_t>(s->info.image_width);
    height_ = static_cast<int32_t>(s->info.image_height);
    channels_ = s->info.num_components == 1 ? 1 : 3;
    if (width_ <= 0 || height_ <= 0)
        return kIdpCorrupt;
    headerRead_ = true;
    return kIdpOk;
}

int32_t JpegDecoder::GetImageInfo(IdpImageInfo* info)
{
    int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(&info->formatCode, "JPG", 4);
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = channels_;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t JpegDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    if (page != 0)
        return kIdpNoSuchPage;
    std::memset(info, 0, sizeof(*info));
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = channels_;
    return kIdpOk;
}

int32_t JpegDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    int32_t result = DecodeIntoBlock(params, output);
    if (result != kIdpOk) {
        std::free(output->dib);
        output->dib = nullptr;
    }
    return result;
}

// The whole page as one packed DIB, as the skeleton's whole-page routine makes it, but libjpeg
// writes the rows straight into their places in the block (bottom-up) instead of each row being
// delivered and copied; the progress callback still sees every row.
int32_t JpegDecoder::DecodeIntoBlock(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    IdpDecodeStartInfo start;
    std::memset(&start, 0, sizeof(start));
    int32_t result = PageDecodeStart(params, &start);
    if (result != kIdpOk)
        return result;
    State* s = state_.get();
    const std::uint64_t stride = DibStride(start.width, start.bitsPerPixel);
    const std::size_t paletteBytes = start.paletteCount != 0 ? 4 * 256 : 0;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(start.height) + paletteBytes + 40;
    auto* block = size <= kMaxPageBytes ? static_cast<std::uint8_t*>(std::calloc(1, size)) : nullptr;
    if (!block) {
        EndDecode();
        return kIdpNoBitmap;
    }
    PreferHugePages(block, size);
    output->dib = block;
    output->metafile = nullptr;
    WriteDibHeader(block, start.width, start.height, start.bitsPerPixel);
    std::memcpy(block + 40, start.palette, paletteBytes);
    std::uint8_t* last = block + 40 + paletteBytes + stride * static_cast<std::uint64_t>(start.height - 1);
    const bool inks = s->info.out_color_space == JCS_CMYK;
    for (int32_t y = 0; y < start.height;) {
        const int32_t count = start.height - y < kBandRows ? start.height - y : kBandRows;
        JSAMPROW rows[kBandRows];
        for (int32_t k = 0; k < count; ++k)
            rows[k] = inks ? s->band.get() + s->bandRowBytes * static_cast<std::size_t>(k) : last - stride * (y + k);
        if (!ReadRows(s, rows, count)) {
            EndDecode();
            return kIdpCorrupt;
        }
        for (int32_t k = 0; k < count; ++k) {
            if (inks)
                InksToBgr(rows[k], last - stride * (y + k), static_cast<std::size_t>(start.width));
            ++s->rowsDone;
            if (s->progress && !s->progress(s->progressUserData, s->rowsDone, start.height)) {
                EndDecode();
                return kIdpCancelled;
            }
        }
        y += count;
    }
    return PageDecodeStop();
}

void JpegDecoder::EndDecode()
{
    // The header stays read, but libjpeg cannot decode the same data twice: a later decode
    // starts over from the first byte.
    if (state_ && state_->created)
        jpeg_destroy_decompress(&state_->info);
    state_.reset();
    headerRead_ = false;
}

int32_t JpegDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    if (params->page != 0)
        return kIdpNoSuchPage;
    if (state_ && state_->decoding)
        EndDecode();
    int32_t result = ReadHeader();
    if (result != kIdpOk)
        return result;
    // libjpeg's errors jump back here, over StartOutput's frame, which holds nothing to
    // destroy; no local of this frame changes after setjmp, so none can be clobbered.
    if (setjmp(state_->error.jump)) {
        EndDecode();
        return kIdpCorrupt;
    }
    return StartOutput(params, start);
}

int32_t JpegDecoder::StartOutput(const IdpDecodeParams* params, IdpDecodeStartInfo* start)
{
    State* s = state_.get();
    jpeg_decompress_struct& info = s->info;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = channels_ == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(ScaleDenominator(width_, height_, params->showWidth, params->showHeight));
    jpeg_calc_output_dimensions(&info);
    const std::uint64_t rowBytes = DibStride(info.output_width, channels_ * 8);
    if (rowBytes * info.output_height > kMaxPageBytes) {
        EndDecode();
        return kIdpNoBitmap;
    }
    // A band row of colour or grey is as long as a DIB row, so that whoever copies whole DIB
    // rows from a delivered row reads only the band's own (zeroed) padding.
    const bool inks = info.out_color_space == JCS_CMYK;
    s->bandRowBytes = inks ? static_cast<std::size_t>(info.output_width) * 4 : static_cast<std::size_t>(rowBytes);
    s->band.reset(new (std::nothrow) std::uint8_t[s->bandRowBytes * kBandRows]());
    if (inks)
        s->converted.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(rowBytes)]());
    s->bandRows = 0;
    s->bandNext = 0;
    if (!s->band || (inks && !s->converted)) {
        EndDecode();
        return kIdpNoBitmap;
    }
    s->hostRows = nullptr;
    s->hostStride = 0;
    const bool straight = !inks && channels_ == 3 && static_cast<int32_t>(info.output_width) == params->showWidth &&
                          static_cast<int32_t>(info.output_height) == params->showHeight;
    if ((params->flags & LVX_IDP_HOST_ROWS) && params->hostRows && straight &&
        static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(params->hostStride))) >= rowBytes) {
        s->hostRows = params->hostRows;
        s->hostStride = params->hostStride;
    }
    jpeg_start_decompress(&info);
    s->decoding = true;
    s->progress = params->progress;
    s->progressUserData = params->progressUserData;
    s->rowsDone = 0;
    start->order = 1;
    start->width = static_cast<int32_t>(info.output_width);
    start->height = static_cast<int32_t>(info.output_height);
    start->bitsPerPixel = channels_ * 8;
    start->paletteCount = channels_ == 1 ? 256 : 0;
    if (channels_ == 1) {
        for (int i = 0; i < 256; ++i)
            std::memset(start->palette + 4 * i, i, 3);
    }
    return kIdpOk;
}

int32_t JpegDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!state_ || !state_->decoding)
        return kIdpInternal;
    State* s = state_.get();
    jpeg_decompress_struct& info = s->info;
    const auto height = static_cast<int32_t>(info.output_height);
    if (s->rowsDone >= height)
        return kIdpInternal;
    if (s->bandNext == s->bandRows && !FillBand(s)) {
        EndDecode();
        return kIdpCorrupt;
    }
    const std::size_t width = info.output_width;
    std::uint8_t* out = s->hostRows ? s->hostRows + s->hostStride * static_cast<std::ptrdiff_t>(s->rowsDone)
                                    : s->band.get() + s->bandRowBytes * static_cast<std::size_t>(s->bandNext);
    ++s->bandNext;
    if (info.out_color_space == JCS_CMYK) {
        InksToBgr(out, s->converted.get(), width);
        out = s->converted.get();
    }
    ++s->rowsDone;
    step->band = {0, s->rowsDone - 1, static_cast<int32_t>(width), s->rowsDone};
    step->pixels = out;
    step->rowsDone = s->rowsDone;
    step->rowsInAll = height;
    step->unitsDone = static_cast<int32_t>(static_cast<int64_t>(s->rowsDone) * 10000 / height);
    step->unitsInAll = 10000;
    if (s->progress && !s->progress(s->progressUserData, s->rowsDone, height)) {
        EndDecode();
        return kIdpCancelled;
    }
    return kIdpOk;
}

int32_t JpegDecoder::PageDecodeStop()
{
    if (!state_ || !state_->decoding)
        return kIdpOk;
    EndDecode();
    return kIdpOk;
}
