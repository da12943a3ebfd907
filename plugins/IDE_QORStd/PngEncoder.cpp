// PNG with libpng: grey pages whose table is the plain ramp as grey samples of their depth,
// other indexed pages as palettes, 24-bit pages as RGB, 16-bit grey and 48-bit colour pages
// as 16-bit samples; Adam7 interlacing and the zlib level from the block. An ICC profile
// given with the page goes into an iCCP chunk (libpng leaves out one it finds malformed).

#include "plugins/IDE_QORStd/FormatWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace {

void PngDefaults(void* params)
{
    QorStdPngParams defaults{{sizeof(QorStdPngParams), 0}, 0, 6};
    std::memcpy(params, &defaults, sizeof(defaults));
}

std::int32_t PngCheck(const void* params)
{
    const auto* p = static_cast<const QorStdPngParams*>(params);
    if ((p->interlace != 0 && p->interlace != 1) || p->compression < 0 || p->compression > 9)
        return LVX_IEP_BAD_PARAMETER;
    return 0;
}

std::vector<std::int32_t> PngPixelFormats(const void*)
{
    return {LVX_PF_RGB24, LVX_PF_RGB48, LVX_PF_PALETTE8, LVX_PF_PALETTE4, LVX_PF_PALETTE1, LVX_PF_GREY8, LVX_PF_GREY16, LVX_PF_GREY4, LVX_PF_GREY1};
}

// The rows as PNG wants them, top-down; rows that need no change point into the page.
struct PngRows {
    std::vector<std::uint8_t> converted;
    std::vector<png_bytep> pointers;
};

void ConvertRows(const EncodePage& page, PngRows* rows)
{
    rows->pointers.resize(static_cast<std::size_t>(page.height));
    std::size_t width = static_cast<std::size_t>(page.width);
    std::size_t outStride = 0;
    if (page.pixelFormat == LVX_PF_RGB24)
        outStride = width * 3;
    else if (page.pixelFormat == LVX_PF_GREY16)
        outStride = width * 2;
    else if (page.pixelFormat == LVX_PF_RGB48)
        outStride = width * 6;
    if (outStride == 0) {
        for (int y = 0; y < page.height; ++y)
            rows->pointers[y] = const_cast<png_bytep>(page.Row(y));
        return;
    }
    rows->converted.resize(outStride * page.height);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* in = page.Row(y);
        std::uint8_t* out = rows->converted.data() + outStride * y;
        rows->pointers[y] = out;
        if (page.pixelFormat == LVX_PF_RGB24) {
            for (std::size_t x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        } else if (page.pixelFormat == LVX_PF_GREY16) {
            // Little-endian words in, big-endian samples out.
            for (std::size_t x = 0; x < width; ++x) {
                out[2 * x] = in[2 * x + 1];
                out[2 * x + 1] = in[2 * x];
            }
        } else {
            for (std::size_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    out[6 * x + 2 * c] = in[8 * x + 2 * c + 1];
                    out[6 * x + 2 * c + 1] = in[8 * x + 2 * c];
                }
        }
    }
}

struct WriteState {
    const EncodeProgress* progress;
    int rows;
    int done;
    bool cancelled;
};

void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void NoPngWarning(png_structp, png_const_charp) {}

void OnRowWritten(png_structp png, png_uint_32, int)
{
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    ++state->done;
    if (!state->progress->Report(state->done, state->rows)) {
        state->cancelled = true;
        png_longjmp(png, 1);
    }
}

class PngWriter : public StdioFormatWriter {
public:
    std::int32_t AddPage(const EncodePage& page, const void* params, const EncodeProgress& progress) override
    {
        const auto& settings = *static_cast<const QorStdPngParams*>(params);
        PngRows rows;
        ConvertRows(page, &rows);
        std::vector<png_color> palette;
        for (const PaletteEntry& entry : page.palette)
            palette.push_back(png_color{entry.red, entry.green, entry.blue});
        WriteState state{&progress, page.height * (settings.interlace ? 7 : 1), 0, false};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, &OnPngError, &NoPngWarning);
        if (!png)
            return LVX_IEP_INTERNAL;
        png_infop info = png_create_info_struct(png);
        if (!info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return state.cancelled ? LVX_IEP_CANCELLED : LVX_IEP_WRITE_FAILED;
        }
        // Worked out after setjmp: a value held across it could be lost by the longjmp.
        int colourType = PNG_COLOR_TYPE_PALETTE;
        int depth = page.bitCount;
        if (page.pixelFormat == LVX_PF_RGB24 || page.pixelFormat == LVX_PF_RGB48) {
            colourType = PNG_COLOR_TYPE_RGB;
            depth = page.pixelFormat == LVX_PF_RGB24 ? 8 : 16;
        } else if (page.pixelFormat == LVX_PF_GREY16 || (page.IsGrey() && page.HasGreyRamp())) {
            colourType = PNG_COLOR_TYPE_GRAY;
        }
        png_init_io(png, file_);
        png_set_benign_errors(png, 1);
        png_set_compression_level(png, settings.compression);
        png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height), depth,
                     colourType, settings.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!page.profile.empty())
            png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, page.profile.data(),
                         static_cast<png_uint_32>(page.profile.size()));
        png_set_write_status_fn(png, &OnRowWritten);
        png_write_info(png, info);
        png_write_image(png, rows.pointers.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return std::ferror(file_) ? LVX_IEP_WRITE_FAILED : 0;
    }
};

std::unique_ptr<FormatWriter> MakePngWriter()
{
    return std::make_unique<PngWriter>();
}

} // namespace

const EncoderFormat kPngEncoderFormat = {
    {LVX_IEP_HAS_PARAMS | LVX_IEP_KEEPS_METADATA | LVX_IEP_SETS_METADATA | LVX_IEP_KEEPS_PROFILE, QORSTD_FORMAT_PNG,
     "Portable Network Graphics", "PNG", "png"},
    sizeof(QorStdPngParams),
    &PngDefaults,
    &PngCheck,
    &PngPixelFormats,
    &MakePngWriter,
};
