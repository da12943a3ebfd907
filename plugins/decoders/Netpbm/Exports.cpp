// The exports of ID_Netpbm, the decoder of the portable anymaps (PBM, PGM, PPM).

#include "plugins/decoders/Netpbm/PnmDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('P', 'B', 'M'), "Portable Bitmap", "PBM", "PBM\0", "PBM", 0x6E8080, 1, nullptr},
    {0, DecoderFormatCode('P', 'G', 'M'), "Portable Graymap", "PGM", "PGM\0", "PGM", 0x8CA0A0, 2, nullptr},
    {0, DecoderFormatCode('P', 'P', 'M'), "Portable Pixmap", "PPM", "PPM\0", "PPM", 0x40C4D8, 3, nullptr},
};

const DecoderModuleRecords kRecords = {"PNM 图像导入库", kFormats, 3};

constexpr int kPlugInTopic = 160;
constexpr int kFirstFormatTopic = 161;

// Bitmaps first, then graymaps, then pixmaps: each class knows only its own two magics.
const IdpDecoderMaker kMakers[] = {&MakeDecoder<PbmDecoder>, &MakeDecoder<PgmDecoder>, &MakeDecoder<PpmDecoder>};

} // namespace

LVX_DECODER_EXPORTS(kRecords, kMakers, kPlugInTopic, kFirstFormatTopic)
