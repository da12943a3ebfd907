// The exports of IDE_QORStd, the standard picture plug-in: the decoder family for the common
// formats.

#include "platform/plugins/IDE_QORStd/JpegDecoder.h"
#include "plugins/decoders/skeleton/DecoderModule.h"

#include <new>

namespace {

constexpr std::uint32_t Code(char a, char b, char c)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
}

const IDP_FormatInfoS kFormats[] = {
    {0, Code('J', 'P', 'G'), "JPEG - JFIF Compliant", "JPG", "JPG\0JPEG\0JPE\0JFIF\0", "JPG", 0x3C8CE6, 0, nullptr},
};
constexpr int kFormatCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));

const DecoderModuleRecords kRecords = {"QOR Standard Image Formats", kFormats, kFormatCount};

constexpr int kPlugInTopic = 100;
constexpr int kFirstFormatTopic = 101;

template <class Decoder> IdpDecoder* Make(const IdpOpenRecord& source)
{
    return new (std::nothrow) Decoder(source);
}

// Each class knows its own signature; the first that reads its header takes the picture.
const IdpDecoderMaker kMakers[] = {&Make<JpegDecoder>};
constexpr int kMakerCount = static_cast<int>(sizeof(kMakers) / sizeof(kMakers[0]));

} // namespace

LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    return InitDecoderModule(init, kRecords);
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!IsDecoderModuleInitialised())
        return kIdpInternal;
    *info = GetDecoderModuleInfo();
    return kIdpOk;
}

LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    return OpenDecoder(source, image, kMakers, kMakerCount);
}

LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)
{
    return CloseDecoder(image);
}

LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
    return AsDecoder(image)->GetImageInfo(info);
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    return AsDecoder(image)->GetPageInfo(page, info);
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return AsDecoder(image)->PageDecode(params, output);
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStart(LvxImageHandle image, const IdpDecodeParams* params,
                                              IdpDecodeStartInfo* info)
{
    return AsDecoder(image)->PageDecodeStart(params, info);
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStep(LvxImageHandle image, IdpDecodeStep* step)
{
    return AsDecoder(image)->PageDecodeStep(step);
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStop(LvxImageHandle image)
{
    return AsDecoder(image)->PageDecodeStop();
}

// Type 1: the plug-in's topic; type 2: the topic of a format, by its index.
LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow, int32_t type, int32_t format)
{
    if (type == 1) {
        OpenHelpTopic(kPlugInTopic);
        return kIdpOk;
    }
    if (type != 2)
        return -3;
    if (format < 0 || format >= kFormatCount)
        return kIdpNotSupported;
    OpenHelpTopic(kFirstFormatTopic + format);
    return kIdpOk;
}
