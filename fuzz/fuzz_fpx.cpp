// FlashPix pictures (the structured storage, its tiles and their JPEG) through the TileStore plug-in's decoder.
#include "FuzzDecoder.h"
#include "plugins/decoders/TileStore/DecodeFPX.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<DecodeFPX>};
    return fuzz::Run(makers, data, size);
}
