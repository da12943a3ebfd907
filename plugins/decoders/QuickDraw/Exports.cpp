// The exports of ID_QuickDraw, the decoder of Macintosh PICT pictures.

#include "plugins/decoders/QuickDraw/PictDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, LVX_FORMAT_CODE('P', 'I', 'C', 'T'), "Macintosh PICT", "PICT", "PICT\0PCT\0PIC\0", "PCT", 0xFF9696, 0,
     nullptr},
};

const DecoderModuleRecords kRecords = {"PICT 圖檔匯入程式庫", kFormats, 1};

const IdpDecoderMaker kMakers[] = {&MakeDecoder<PictDecoder>};

} // namespace

LVX_DECODER_INIT_EXPORTS(kRecords)
LVX_DECODER_IMAGE_EXPORTS(kMakers)

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t)
{
    return OpenSkeletonHelp(parent, type, 140, 141);
}
