// WebP files, still and animated, through the standard picture plug-in's decoder, with their
// metadata.
#include "FuzzDecoder.h"
#include "plugins/IDE_QORStd/MetadataDecoder.h"
#include "plugins/IDE_QORStd/WebpDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<WithPictureMetadata<WebpDecoder>>};
    return fuzz::Run(makers, data, size);
}
