// TIFF with libtiff: one directory per page, in the block's compression. Grey pages whose
// table is the plain ramp are min-is-black samples (a 1-bit table of white then black is
// min-is-white), other indexed pages palette colour; 24-bit and 48-bit pages RGB of 8 and 16
// bits, 16-bit grey pages 16-bit min-is-black. JPEG compression takes 8-bit grey and 24-bit
// pages, CCITT Group 4 two-level pages. An ICC profile given with a page goes into its
// directory.

#include "plugins/IDE_QORStd/FormatWriter.h"

#include <cstring>

#include <tiffio.h>

namespace {

void TiffDefaults(void* params)
{
    QorStdTiffParams defaults{{sizeof(QorStdTiffParams), 0}, QORSTD_TIFF_LZW, 85};
    std::memcpy(params, &defaults, sizeof(defaults));
}

std::int32_t TiffCheck(const void* params)
{
    const auto* p = static_cast<const QorStdTiffParams*>(params);
    if (p->compression < QORSTD_TIFF_NONE || p->compression > QORSTD_TIFF_CCITT_G4 || p->jpegQuality < 1 || p->jpegQuality > 100)
        return LVX_IEP_BAD_PARAMETER;
    return 0;
}

std::vector<std::int32_t> TiffPixelFormats(const void* params)
{
    const std::int32_t compression = params ? static_cast<const QorStdTiffParams*>(params)->compression : QORSTD_TIFF_LZW;
    if (compression == QORSTD_TIFF_JPEG)
        return {LVX_PF_RGB24, LVX_PF_GREY8};
    if (compression == QORSTD_TIFF_CCITT_G4)
        return {LVX_PF_GREY1};
    return {LVX_PF_RGB24, LVX_PF_RGB48, LVX_PF_PALETTE8, LVX_PF_PALETTE4, LVX_PF_PALETTE1, LVX_PF_GREY8, LVX_PF_GREY16, LVX_PF_GREY4, LVX_PF_GREY1};
}

bool IsWhiteThenBlack(const EncodePage& page)
{
    return page.bitCount == 1 && page.palette[0].red == 255 && page.palette[0].green == 255 &&
           page.palette[0].blue == 255 && page.palette[1].red == 0 && page.palette[1].green == 0 &&
           page.palette[1].blue == 0;
}

class TiffWriter : public FormatWriter {
public:
    ~TiffWriter() override
    {
        if (tiff_)
            TIFFClose(tiff_);
    }

    std::int32_t Begin(const std::string& path) override
    {
        tiff_ = TIFFOpen(path.c_str(), "w");
        return tiff_ ? 0 : LVX_IEP_WRITE_FAILED;
    }

    std::int32_t AddPage(const EncodePage& page, const void* params, const EncodeProgress& progress) override
    {
        const auto& settings = *static_cast<const QorStdTiffParams*>(params);
        const bool g4 = settings.compression == QORSTD_TIFF_CCITT_G4;
        const bool minIsWhite = IsWhiteThenBlack(page);
        if (g4 && !page.HasGreyRamp() && !minIsWhite)
            return LVX_IEP_BAD_PIXEL_FORMAT;
        std::uint16_t photometric = PHOTOMETRIC_PALETTE;
        std::uint16_t samples = 1;
        std::uint16_t bits = static_cast<std::uint16_t>(page.bitCount);
        if (page.pixelFormat == LVX_PF_RGB24 || page.pixelFormat == LVX_PF_RGB48) {
            photometric = PHOTOMETRIC_RGB;
            samples = 3;
            bits = page.pixelFormat == LVX_PF_RGB24 ? 8 : 16;
        } else if (page.pixelFormat == LVX_PF_GREY16 || (page.IsGrey() && page.HasGreyRamp())) {
            photometric = PHOTOMETRIC_MINISBLACK;
        } else if (minIsWhite) {
            photometric = PHOTOMETRIC_MINISWHITE;
        }
        // JPEG compression works on samples, not on indices: an 8-bit grey page with another
        // table is written as the levels of its table.
        const bool levels = settings.compression == QORSTD_TIFF_JPEG && page.pixelFormat == LVX_PF_GREY8;
        if (levels)
            photometric = PHOTOMETRIC_MINISBLACK;
        TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
        TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
        TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, 72.0f);
        TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, 72.0f);
        SetCompression(settings, bits);
        std::vector<std::uint16_t> map[3];
        if (photometric == PHOTOMETRIC_PALETTE) {
            for (const PaletteEntry& entry : page.palette) {
                map[0].push_back(static_cast<std::uint16_t>(entry.red * 257));
                map[1].push_back(static_cast<std::uint16_t>(entry.green * 257));
                map[2].push_back(static_cast<std::uint16_t>(entry.blue * 257));
            }
            TIFFSetField(tiff_, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
        }
        if (!page.profile.empty())
            TIFFSetField(tiff_, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(page.profile.size()),
                         page.profile.data());
        TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP,
                     settings.compression == QORSTD_TIFF_JPEG ? 64u : TIFFDefaultStripSize(tiff_, 0));
        if (std::int32_t result = WriteRows(page, levels, progress))
            return result;
        if (!TIFFWriteDirectory(tiff_))
            return LVX_IEP_WRITE_FAILED;
        return 0;
    }

    std::int32_t End() override
    {
        // TIFFClose flushes what is left; a failure there shows in the file's size only, so
        // the last directory was already written in full by AddPage.
        TIFFClose(tiff_);
        tiff_ = nullptr;
        return 0;
    }

private:
    void SetCompression(const QorStdTiffParams& settings, std::uint16_t bits)
    {
        switch (settings.compression) {
        case QORSTD_TIFF_LZW:
        case QORSTD_TIFF_DEFLATE:
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION,
                         settings.compression == QORSTD_TIFF_LZW ? COMPRESSION_LZW : COMPRESSION_ADOBE_DEFLATE);
            // Differencing helps photographs; it is defined for 8 and 16-bit samples only.
            if (bits == 8 || bits == 16)
                TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case QORSTD_TIFF_PACKBITS:
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            break;
        case QORSTD_TIFF_JPEG:
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(tiff_, TIFFTAG_JPEGQUALITY, settings.jpegQuality);
            break;
        case QORSTD_TIFF_CCITT_G4:
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            break;
        default:
            TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            break;
        }
    }

    std::int32_t WriteRows(const EncodePage& page, bool levels, const EncodeProgress& progress)
    {
        const std::size_t width = static_cast<std::size_t>(page.width);
        std::vector<std::uint8_t> line(width * 6 + page.stride);
        for (int y = 0; y < page.height; ++y) {
            const std::uint8_t* in = page.Row(y);
            std::uint8_t* out = line.data();
            if (page.pixelFormat == LVX_PF_RGB24) {
                for (std::size_t x = 0; x < width; ++x) {
                    out[3 * x] = in[3 * x + 2];
                    out[3 * x + 1] = in[3 * x + 1];
                    out[3 * x + 2] = in[3 * x];
                }
            } else if (page.pixelFormat == LVX_PF_RGB48) {
                for (std::size_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const std::uint16_t value =
                            static_cast<std::uint16_t>(in[8 * x + 2 * c] | in[8 * x + 2 * c + 1] << 8);
                        std::memcpy(out + 6 * x + 2 * c, &value, 2);
                    }
            } else if (page.pixelFormat == LVX_PF_GREY16) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint16_t value = static_cast<std::uint16_t>(in[2 * x] | in[2 * x + 1] << 8);
                    std::memcpy(out + 2 * x, &value, 2);
                }
            } else if (levels) {
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = page.palette[in[x]].red;
            } else {
                std::memcpy(out, in, page.stride);
            }
            if (TIFFWriteScanline(tiff_, out, static_cast<std::uint32_t>(y), 0) < 0)
                return LVX_IEP_WRITE_FAILED;
            if (!progress.Report(y + 1, page.height))
                return LVX_IEP_CANCELLED;
        }
        return 0;
    }

    TIFF* tiff_ = nullptr;
};

std::unique_ptr<FormatWriter> MakeTiffWriter()
{
    return std::make_unique<TiffWriter>();
}

} // namespace

const EncoderFormat kTiffEncoderFormat = {
    {LVX_IEP_HAS_PARAMS | LVX_IEP_MULTI_PAGE | LVX_IEP_KEEPS_METADATA | LVX_IEP_SETS_METADATA | LVX_IEP_KEEPS_PROFILE,
     QORSTD_FORMAT_TIFF, "Tagged Image File Format", "TIFF", "tif"},
    sizeof(QorStdTiffParams),
    &TiffDefaults,
    &TiffCheck,
    &TiffPixelFormats,
    &MakeTiffWriter,
};
