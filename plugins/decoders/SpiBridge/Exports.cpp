// The exports of ID_SpiBridge, the bridge to the user's Susie import plug-ins. It has no
// decoder object of the skeleton: its image handles are SpiImage objects, and it decodes each
// picture at once (no band-by-band exports).

#include "plugins/decoders/SpiBridge/SpiDialog.h"
#include "plugins/decoders/SpiBridge/SpiImage.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const DecoderModuleRecords kRecords = {"Susie 图档插件抽象层", nullptr, 0};

spi::SpiImage* AsImage(LvxImageHandle image)
{
    return static_cast<spi::SpiImage*>(image);
}

} // namespace

// The handshake, then the Susie plug-ins of the folder and their format records.
LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    return ExportCall([&] {
        const int32_t result = InitDecoderModule(init, kRecords);
        if (result == kIdpOk)
            spi::ReloadPlugins();
        return result;
    });
}

LVX_DECODER_INFO_EXPORT

LVX_PLUGIN_EXPORT int32_t IDP_ShowPlugInDialog(LvxWindow)
{
    return ExportCall([] { return static_cast<int32_t>(spi::ShowSpiDialog()); });
}

LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    return ExportCall([&] {
        if (!IsDecoderModuleInitialised())
            return static_cast<int32_t>(kIdpInternal);
        if (!image)
            return static_cast<int32_t>(LVX_IDP_BAD_PARAMETER);
        spi::SpiImage* opened = nullptr;
        const int32_t result = spi::OpenSpiImage(source, spi::PluginSnapshot(), &opened);
        *image = opened;
        return result;
    });
}

LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)
{
    if (!image)
        return LVX_IDP_NOT_NOW;
    delete AsImage(image);
    return kIdpOk;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
    return ExportCall([&] { return image ? AsImage(image)->GetImageInfo(info) : LVX_IDP_BAD_PARAMETER; });
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    return ExportCall([&] { return image ? AsImage(image)->GetPageInfo(page, info) : LVX_IDP_BAD_PARAMETER; });
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return ExportCall([&] { return image ? AsImage(image)->PageDecode(params, output) : LVX_IDP_BAD_PARAMETER; });
}

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 190, 191);
}

// The family's error texts are the host's: this plug-in adds none.
LVX_PLUGIN_EXPORT int32_t IDP_GetError(int32_t, char*, int32_t)
{
    return kIdpOk;
}
