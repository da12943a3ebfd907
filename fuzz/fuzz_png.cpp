// PNG files through the standard picture plug-in's decoder, with their metadata.
#include "FuzzDecoder.h"
#include "plugins/IDE_QORStd/MetadataDecoder.h"
#include "plugins/IDE_QORStd/PngDecoder.h"
#include "plugins/decoders/skeleton/DecoderExports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const IdpDecoderMaker makers[] = {&MakeDecoder<WithPictureMetadata<PngDecoder>>};
    return fuzz::Run(makers, data, size);
}
