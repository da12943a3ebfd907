// Embedded ICC profiles: the input is read as a picture file by the TIFF and JPEG profile
// readers of the photo editor's colour management, from memory as from a file.
#include "photoeditor/color/EmbeddedProfile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryByteSource source(data, size);
    std::vector<std::uint8_t> profile;
    if (ReadEmbeddedProfile(source, &profile) && (profile.empty() || profile.size() > kMaxDeclaredJpegProfile + size))
        std::abort();
    // Each reader on its own, whatever the first bytes say.
    ReadTiffProfile(source, &profile);
    ReadJpegProfile(source, &profile);
    return 0;
}
