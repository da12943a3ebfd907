// Layered Paint Shop Pro pictures (channels inflated, JPEG composites, layers merged) through the LayerPaint plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/decoders/LayerPaint/PspDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<PspDecoder>};
    return fuzz::Run(makers, data, size);
}
