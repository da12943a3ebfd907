// Macintosh PICT pictures through the QuickDraw plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/decoders/QuickDraw/PictDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<PictDecoder>};
    return fuzz::Run(makers, data, size);
}
