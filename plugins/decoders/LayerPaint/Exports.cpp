// The exports of ID_LayerPaint, the decoder of layered Paint Shop Pro pictures.

#include "plugins/decoders/LayerPaint/PspDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('P', 'S', 'P'), "Paint Shop Pro", "PSP", "PSP\0", "PSP", 0x48A1DC, 0, nullptr},
};

const DecoderModuleRecords kRecords = {"PSP 圖檔匯入程式庫", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<PspDecoder>};

} // namespace

LVX_DECODER_INIT_EXPORTS(kRecords)
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 180, 181);
}

// The family's error texts are the host's: this plug-in adds none.
LVX_PLUGIN_EXPORT int32_t IDP_GetError(int32_t, char*, int32_t)
{
    return kIdpOk;
}
