// Windows and OS/2 bitmaps through the standard picture plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/IDE_QORStd/BmpDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<BmpDecoder>};
    return fuzz::Run(makers, data, size);
}
