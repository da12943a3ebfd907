// GIF files, still and animated, through the standard picture plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/IDE_QORStd/GifDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<GifDecoder>};
    return fuzz::Run(makers, data, size);
}
