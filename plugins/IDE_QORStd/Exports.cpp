// The exports of IDE_QORStd, the standard picture plug-in: the decoder family for the common
// formats.

#include "plugins/IDE_QORStd/BmpDecoder.h"
#include "plugins/IDE_QORStd/GifDecoder.h"
#include "plugins/IDE_QORStd/JpegDecoder.h"
#include "plugins/IDE_QORStd/JpegTransform.h"
#include "plugins/IDE_QORStd/MetadataDecoder.h"
#include "plugins/IDE_QORStd/PngDecoder.h"
#include "plugins/IDE_QORStd/TiffDecoder.h"
#include "plugins/IDE_QORStd/WebpDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kDecoderFormats[] = {
    {0, QORSTD_FORMAT_JPEG, "JPEG - JFIF Compliant", "JPG", "JPG\0JPEG\0JPE\0JFIF\0", "JPG", 0x3C8CE6, 0, nullptr},
    {0, QORSTD_FORMAT_PNG, "PNG - Portable Network Graphics", "PNG", "PNG\0", "PNG", 0x4AA84A, 1, nullptr},
    {0, QORSTD_FORMAT_BMP, "BMP - Windows Bitmap", "BMP", "BMP\0DIB\0RLE\0", "BMP", 0xD08040, 2, nullptr},
    {0, QORSTD_FORMAT_GIF, "CompuServe GIF", "GIF", "GIF\0", "GIF", 0x50B43C, 3, nullptr},
    {0, QORSTD_FORMAT_TIFF, "TIFF - Tagged Image File Format", "TIFF", "TIF\0TIFF\0", "TIF", 0x2878C8, 4, nullptr},
    {0, QORSTD_FORMAT_WEBP, "WebP", "WEBP", "WEBP\0", "WEBP", 0xB45A28, 5, nullptr},
};
constexpr int kDecoderFormatCount = static_cast<int>(sizeof(kDecoderFormats) / sizeof(kDecoderFormats[0]));

const DecoderModuleRecords kRecords = {"QOR Standard Image Formats", kDecoderFormats, kDecoderFormatCount};

constexpr int kPlugInTopic = 100;
constexpr int kFirstFormatTopic = 101;

// Each class knows its own signature; the first that reads its header takes the picture.
const IdpDecoderMaker kMakers[] = {&MakeDecoder<WithPictureMetadata<JpegDecoder>>,
                                   &MakeDecoder<WithPictureMetadata<PngDecoder>>, &MakeDecoder<BmpDecoder>,
                                   &MakeDecoder<GifDecoder>, &MakeDecoder<WithPictureMetadata<TiffDecoder>>,
                                   &MakeDecoder<WithPictureMetadata<WebpDecoder>>};

} // namespace

LVX_DECODER_EXPORTS(kRecords, kMakers, kPlugInTopic, kFirstFormatTopic)

// The lossless JPEG transform the rotate commands look up by name: 1 when the target was
// written, 0 with a text in the caller's buffer otherwise.
LVX_PLUGIN_EXPORT int32_t JPEGTrans(const char* source, const char* target, int32_t code, IdpProgressCallback progress,
                                    void* context, char* errorText)
{
    try {
        return qorstd::TransformJpegFile(source, target, code, progress, context, errorText);
    } catch (...) {
        return 0;
    }
}

// Called after the options pages wrote the user's settings.
LVX_PLUGIN_EXPORT void ReloadOptions()
{
    qorstd::ReloadExifRotateSetting();
}
