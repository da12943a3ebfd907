// Alias PIX pictures through the AliasImage plug-in's decoder, which takes only sources named
// .pix.
#include "FuzzDecoder.h"
#include "plugins/decoders/AliasImage/PixDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<PixDecoder>};
    return fuzz::Run(makers, data, size, "fuzz.pix");
}
