#include "plugins/decoders/LayerPaint/PspJpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace psp {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's fatal errors must not return: they jump back to the call that set the point.
[[noreturn]] void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

} // namespace

int JpegScale(std::int64_t width, std::int64_t height, std::int64_t wantedWidth, std::int64_t wantedHeight)
{
    if (wantedWidth <= 0 || wantedHeight <= 0)
        return 1;
    const std::int64_t ratio = std::min(width / wantedWidth, height / wantedHeight);
    return ratio < 2 ? 1 : ratio < 4 ? 2 : ratio < 8 ? 4 : 8;
}

struct JpegComposite::State {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    bool created = false;
    bool failed = false;
    bool cmyk = false;
    bool inverted = false;
    int components = 0; // of the delivered pixels: 1 or 3
    JDIMENSION rowsRead = 0;
    int buffered = 0;       // rows in the band
    int nextBuffered = 0;   // the next of them to deliver
    std::vector<std::uint8_t> band;
    std::size_t bandRowBytes = 0;
    std::vector<JSAMPROW> bandRows;
    std::vector<std::uint8_t> output;

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

JpegComposite::JpegComposite() = default;
JpegComposite::~JpegComposite() = default;

std::int32_t JpegComposite::Width() const
{
    return state_ ? static_cast<std::int32_t>(state_->info.output_width) : 0;
}

std::int32_t JpegComposite::Height() const
{
    return state_ ? static_cast<std::int32_t>(state_->info.output_height) : 0;
}

namespace {

// The libjpeg calls of opening, each behind the error jump; nothing of this frame changes
// after setjmp, so no local can be clobbered.
bool StartDecompression(jpeg_decompress_struct* info, ErrorManager* error, const std::uint8_t* data,
                        std::size_t size, std::int32_t width, std::int32_t height, std::int32_t wantedWidth,
                        std::int32_t wantedHeight)
{
    if (setjmp(error->jump))
        return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    if (info->image_width != static_cast<JDIMENSION>(width) || info->image_height != static_cast<JDIMENSION>(height))
        return false;
    switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
        info->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info->out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info->out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    info->scale_num = 1;
    info->scale_denom =
        static_cast<unsigned>(JpegScale(info->image_width, info->image_height, wantedWidth, wantedHeight));
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
    info->quantize_colors = FALSE;
    info->buffered_image = FALSE;
    jpeg_start_decompress(info);
    return true;
}

JDIMENSION ReadScanlines(jpeg_decompress_struct* info, ErrorManager* error, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(error->jump))
        return 0;
    return jpeg_read_scanlines(info, rows, count);
}

} // namespace

std::int32_t JpegComposite::Open(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height,
                                 std::int32_t wantedWidth, std::int32_t wantedHeight, IdpDecodeStartInfo* start)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.info.err = jpeg_std_error(&s.error.base);
    s.error.base.error_exit = ExitOnError;
    s.error.base.emit_message = Quiet;
    jpeg_create_decompress(&s.info);
    s.created = true;
    if (!StartDecompression(&s.info, &s.error, data, size, width, height, wantedWidth, wantedHeight) ||
        s.info.output_width == 0 ||
        s.info.output_height == 0) {
        s.failed = true;
        return -7;
    }
    s.cmyk = s.info.out_color_space == JCS_CMYK;
    s.inverted = s.cmyk && s.info.saw_Adobe_marker;
    s.components = s.info.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    const int bandHeight = std::max(1, s.info.rec_outbuf_height);
    s.bandRowBytes = static_cast<std::size_t>(s.info.output_width) * static_cast<std::size_t>(s.info.output_components);
    s.band.assign(s.bandRowBytes * static_cast<std::size_t>(bandHeight), 0);
    s.bandRows.resize(static_cast<std::size_t>(bandHeight));
    for (int i = 0; i < bandHeight; ++i)
        s.bandRows[static_cast<std::size_t>(i)] = s.band.data() + s.bandRowBytes * static_cast<std::size_t>(i);
    s.output.assign((static_cast<std::size_t>(s.info.output_width) * static_cast<std::size_t>(s.components) + 3) / 4 * 4,
                    0);
    start->order = LVX_IDP_ORDER_TOP_DOWN;
    start->width = static_cast<std::int32_t>(s.info.output_width);
    start->height = static_cast<std::int32_t>(s.info.output_height);
    start->bitsPerPixel = 8 * s.components;
    start->paletteCount = s.components == 1 ? 256 : 0;
    for (int i = 0; s.components == 1 && i < 256; ++i) {
        std::uint8_t* entry = start->palette + 4 * i;
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
    }
    return 0;
}

std::int32_t JpegComposite::NextRow(const std::uint8_t** row)
{
    *row = nullptr;
    if (!state_ || state_->failed ||
        (state_->info.output_scanline >= state_->info.output_height && state_->nextBuffered >= state_->buffered))
        return -7;
    State& s = *state_;
    if (s.nextBuffered >= s.buffered) {
        const JDIMENSION wanted = std::min<JDIMENSION>(static_cast<JDIMENSION>(s.bandRows.size()),
                                                       s.info.output_height - s.info.output_scanline);
        const JDIMENSION got = ReadScanlines(&s.info, &s.error, s.bandRows.data(), wanted);
        if (got == 0) {
            s.failed = true;
            return -7;
        }
        s.buffered = static_cast<int>(got);
        s.nextBuffered = 0;
    }
    const std::uint8_t* source = s.bandRows[static_cast<std::size_t>(s.nextBuffered++)];
    const std::size_t width = s.info.output_width;
    if (!s.cmyk) {
        std::memcpy(s.output.data(), source, width * static_cast<std::size_t>(s.components));
    } else {
        for (std::size_t x = 0; x < width; ++x) {
            int ink[4];
            for (int c = 0; c < 4; ++c)
                ink[c] = s.inverted ? 255 - source[4 * x + c] : source[4 * x + c];
            const int k = ink[3];
            // Yellow makes blue, magenta green, cyan red.
            for (int c = 0; c < 3; ++c) {
                const int t = (255 - k) * ink[2 - c] / 255 + k;
                s.output[3 * x + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(t == 0 ? 255 : 256 - t);
            }
        }
    }
    *row = s.output.data();
    return 0;
}

} // namespace psp
