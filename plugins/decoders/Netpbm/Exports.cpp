// The exports of ID_Netpbm, the decoder of the portable anymaps (PBM, PGM, PPM).

#include "plugins/decoders/Netpbm/PnmDecoder.h"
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
    {0, Code('P', 'B', 'M'), "Portable Bitmap", "PBM", "PBM\0", "PBM", 0x6E8080, 1, nullptr},
    {0, Code('P', 'G', 'M'), "Portable Graymap", "PGM", "PGM\0", "PGM", 0x8CA0A0, 2, nullptr},
    {0, Code('P', 'P', 'M'), "Portable Pixmap", "PPM", "PPM\0", "PPM", 0x40C4D8, 3, nullptr},
};

const DecoderModuleRecords kRecords = {"PNM 图像导入库", kFormats, 3};

constexpr int kPlugInTopic = 160;
constexpr int kFirstFormatTopic = 161;

template <class Decoder> IdpDecoder* Make(const IdpOpenRecord& source)
{
    return new (std::nothrow) Decoder(source);
}

// Bitmaps first, then graymaps, then pixmaps: each class knows only its own two magics.
const IdpDecoderMaker kMakers[] = {&Make<PbmDecoder>, &Make<PgmDecoder>, &Make<PpmDecoder>};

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
    return OpenDecoder(source, image, kMakers, 3);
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

// Type 1: the plug-in's topic; type 2: the topic of format 0, 1 or 2 (PBM, PGM, PPM).
LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow, int32_t type, int32_t format)
{
    if (type == 1) {
        OpenHelpTopic(kPlugInTopic);
        return kIdpOk;
    }
    if (type != 2)
        return -3;
    if (format < 0 || format > 2)
        return kIdpNotSupported;
    OpenHelpTopic(kFirstFormatTopic + format);
    return kIdpOk;
}
