// TrueType fonts drawn as their sample through the TrueType plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/decoders/TrueType/FontDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<FontDecoder>};
    return fuzz::Run(makers, data, size);
}
