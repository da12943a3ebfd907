// Portable anymaps through the Netpbm plug-in's decoders, in the plug-in's order.
#include "FuzzDecoder.h"
#include "plugins/decoders/Netpbm/PnmDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<PbmDecoder>, &MakeDecoder<PgmDecoder>,
                                             &MakeDecoder<PpmDecoder>};
    return fuzz::Run(makers, data, size);
}
