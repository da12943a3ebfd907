// The exports of ID_TileStore, the decoder of FlashPix pictures.

#include "plugins/decoders/TileStore/DecodeFPX.h"
#include "plugins/decoders/TileStore/FpxSettings.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, LVX_FORMAT_CODE('F', 'P', 'X', '0'), "FlashPix", "FPX", "FPX\0", "FPX", 0xFFFFCC, 0, nullptr},
};

const DecoderModuleRecords kRecords = {"Flashpix 图像导入库", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<DecodeFPX>};

} // namespace

// The handshake, then the setting under the key that the host's names make.
LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    return ExportCall([&] {
        const int32_t result = InitDecoderModule(init, kRecords);
        if (result != kIdpOk)
            return result;
        const std::string key = fpx::SettingsKey(*init);
        fpx::SetModuleSettingsKey(key);
        int index = DecodeFPX::kDefaultMaxResolution;
        fpx::ReadMaxResolution(key, &index);
        DecodeFPX::SetModuleMaxResolution(index);
        return result;
    });
}

LVX_DECODER_INFO_EXPORT
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 60, 61);
}

LVX_PLUGIN_EXPORT int32_t IDP_ShowPlugInDialog(LvxWindow)
{
    return ExportCall([] { return static_cast<int32_t>(fpx::ShowSettingsDialog()); });
}
