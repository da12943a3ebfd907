// ICN pictures through the Emblem plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/decoders/Emblem/IcnDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<IcnDecoder>};
    return fuzz::Run(makers, data, size);
}
