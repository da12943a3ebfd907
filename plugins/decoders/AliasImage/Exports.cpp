// The exports of ID_AliasImage, the decoder of Alias PIX pictures.

#include "plugins/decoders/AliasImage/PixDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('P', 'I', 'X'), "Alias PIX", "PIX", "PIX\0", "PIX", 0xC8F0B4, 0, nullptr},
};

const DecoderModuleRecords kRecords = {"PIX 圖檔匯入程式庫", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<PixDecoder>};

} // namespace

LVX_DECODER_INIT_EXPORTS(kRecords)
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 150, 151);
}
