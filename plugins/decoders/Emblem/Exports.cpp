// The exports of ID_Emblem, the decoder of ICN pictures.

#include "plugins/decoders/Emblem/IcnDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('I', 'C', 'N'), "AT&T / Multigen", "ICN", "ICN\0", "ICN", 0x64FAEB, 0, nullptr},
};

const DecoderModuleRecords kRecords = {"ICN 圖檔匯入程式庫", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<IcnDecoder>};

} // namespace

LVX_DECODER_INIT_EXPORTS(kRecords)
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 70, 71);
}
