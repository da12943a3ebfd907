// JPEG with libjpeg-turbo: 24-bit colour pages as YCbCr with the block's quality, chroma
// subsampling and progressive switch; grey pages as one grey channel (each index through its
// colour table). An ICC profile given with the page goes into APP2 markers.

#include "plugins/IDE_QORStd/FormatWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

void JpegDefaults(void* params)
{
    QorStdJpegParams defaults{{sizeof(QorStdJpegParams), 0}, 85, 0, QORSTD_JPEG_SUBSAMPLE_420};
    std::memcpy(params, &defaults, sizeof(defaults));
}

std::int32_t JpegCheck(const void* params)
{
    const auto* p = static_cast<const QorStdJpegParams*>(params);
    if (p->quality < 1 || p->quality > 100 || (p->progressive != 0 && p->progressive != 1) ||
        p->subsampling < QORSTD_JPEG_SUBSAMPLE_420 || p->subsampling > QORSTD_JPEG_SUBSAMPLE_444)
        return LVX_IEP_BAD_PARAMETER;
    return 0;
}

std::vector<std::int32_t> JpegPixelFormats(const void*)
{
    return {LVX_PF_RGB24, LVX_PF_GREY8};
}

struct EncoderErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<EncoderErrorManager*>(info->err)->jump, 1);
}

void NoJpegMessage(j_common_ptr) {}

class JpegWriter : public StdioFormatWriter {
public:
    std::int32_t AddPage(const EncodePage& page, const void* params, const EncodeProgress& progress) override
    {
        const auto& settings = *static_cast<const QorStdJpegParams*>(params);
        std::vector<JSAMPLE> line(static_cast<std::size_t>(page.width) * 3);
        jpeg_compress_struct info{};
        EncoderErrorManager errors{};
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = &OnJpegError;
        errors.base.output_message = &NoJpegMessage;
        // Everything the compressor needs lives outside this frame, so a jump back loses
        // nothing but the compressor, which is destroyed here.
        volatile std::int32_t result = 0;
        if (setjmp(errors.jump)) {
            jpeg_destroy_compress(&info);
            return result != 0 ? result : LVX_IEP_WRITE_FAILED;
        }
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file_);
        const bool grey = page.pixelFormat == LVX_PF_GREY8;
        info.image_width = static_cast<JDIMENSION>(page.width);
        info.image_height = static_cast<JDIMENSION>(page.height);
        info.input_components = grey ? 1 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, settings.quality, TRUE);
        if (!grey) {
            info.comp_info[0].h_samp_factor = settings.subsampling == QORSTD_JPEG_SUBSAMPLE_444 ? 1 : 2;
            info.comp_info[0].v_samp_factor = settings.subsampling == QORSTD_JPEG_SUBSAMPLE_420 ? 2 : 1;
        }
        if (settings.progressive)
            jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        if (!page.profile.empty())
            jpeg_write_icc_profile(&info, page.profile.data(), static_cast<unsigned>(page.profile.size()));
        for (int y = 0; y < page.height; ++y) {
            const std::uint8_t* row = page.Row(y);
            if (grey) {
                for (int x = 0; x < page.width; ++x)
                    line[x] = page.palette[row[x]].red;
                row = line.data();
            }
            JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
            jpeg_write_scanlines(&info, rows, 1);
            if (!progress.Report(y + 1, page.height)) {
                result = LVX_IEP_CANCELLED;
                jpeg_destroy_compress(&info);
                return result;
            }
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        return std::ferror(file_) ? LVX_IEP_WRITE_FAILED : 0;
    }
};

std::unique_ptr<FormatWriter> MakeJpegWriter()
{
    return std::make_unique<JpegWriter>();
}

} // namespace

const EncoderFormat kJpegEncoderFormat = {
    {LVX_IEP_HAS_PARAMS | LVX_IEP_KEEPS_METADATA | LVX_IEP_SETS_METADATA | LVX_IEP_KEEPS_PROFILE, QORSTD_FORMAT_JPEG,
     "JPEG File Interchange Format", "JPG", "jpg"},
    sizeof(QorStdJpegParams),
    &JpegDefaults,
    &JpegCheck,
    &JpegPixelFormats,
    &MakeJpegWriter,
};
