// X bitmaps and X pixmaps through the TextBitmap plug-in's decoders, in the plug-in's order.
#include "FuzzDecoder.h"
#include "plugins/decoders/TextBitmap/XbmDecoder.h"
#include "plugins/decoders/TextBitmap/XpmDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<XbmDecoder>, &MakeDecoder<XpmDecoder>};
    return fuzz::Run(makers, data, size);
}
