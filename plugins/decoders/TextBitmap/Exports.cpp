// The exports of ID_TextBitmap, the decoder of X bitmaps and X pixmaps.

#include "plugins/decoders/TextBitmap/XbmDecoder.h"
#include "plugins/decoders/TextBitmap/XpmDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('X', 'B', 'M'), "X Bitmap", "XBM", "XBM\0", "XBM", 0xB1B1B1, 1, nullptr},
    {0, DecoderFormatCode('X', 'P', 'M'), "X Pixmap", "XPM", "XPM\0", "XPM", 0xF0C8E6, 2, nullptr},
};

const DecoderModuleRecords kRecords = {"XBM/XPM 图档导入链接库", kFormats, 2};

// Bitmaps first: a pixmap's text never gives a bitmap's #define lines.
const IdpDecoderMaker kMakers[] = {&MakeDecoder<XbmDecoder>, &MakeDecoder<XpmDecoder>};

constexpr int kPlugInTopic = 200;
constexpr int kFirstFormatTopic = 201;

} // namespace

LVX_DECODER_INIT_EXPORTS(kRecords)
LVX_DECODER_IMAGE_EXPORTS(kMakers)

// Type 1: the plug-in's topic; type 2: the topic of the format of that index. Anything else
// answers -3.
LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow parent, int32_t type, int32_t format)
{
    if (type == 1) {
        OpenHelpTopic(parent, kPlugInTopic);
        return kIdpOk;
    }
    if (type != 2 || format < 0 || format > 1)
        return kIdpBadParameter;
    OpenHelpTopic(parent, kFirstFormatTopic + format);
    return kIdpOk;
}
