// What the Susie bridge takes from a user's plug-in: the picture information and the blocks of
// the picture and of its preview, which it checks and packs into the host's DIB. A stand-in
// plug-in answers from the input: 22 bytes of picture information (left, top, width, height,
// densities and depth, as the plug-in fills them), then a 16-bit length, the BITMAPINFO block of
// that length and the bits block of the rest, each handed over as a malloc'd block of exactly
// its size (the bridge measures them with malloc_usable_size). The same blocks serve for the
// preview, asked for with a thumbnail size taken from the first information bytes.
#include "FuzzDecoder.h"
#include "plugins/decoders/SpiBridge/SpiImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kInfoBytes = 22;

const std::uint8_t* gData = nullptr;
std::size_t gSize = 0;

void* Block(const std::uint8_t* bytes, std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block && size)
        std::memcpy(block, bytes, size);
    return block;
}

extern "C" int GetPictureInfo(const char*, long, unsigned flag, SusiePictureInfo* info)
{
    if (flag != 1 || gSize < kInfoBytes)
        return 1;
    std::memcpy(info, gData, kInfoBytes);
    info->info = nullptr;
    return 0;
}

extern "C" int GetPicture(const char*, long, unsigned flag, void** header, void** bits, SusieProgress progress,
                          long user)
{
    if (flag != 1 || gSize < kInfoBytes + 2)
        return 1;
    const std::size_t length = gData[kInfoBytes] | gData[kInfoBytes + 1] << 8;
    const std::size_t rest = gSize - kInfoBytes - 2;
    if (length > rest)
        return 1;
    if (progress && progress(0, 1, user))
        return 1;
    *header = Block(gData + kInfoBytes + 2, length);
    *bits = Block(gData + kInfoBytes + 2 + length, rest - length);
    return 0;
}

extern "C" int IsSupported(const char*, void*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gData = data;
    gSize = size;
    auto plugin = std::make_shared<spi::SpiPlugin>();
    plugin->path = "fuzz.spi";
    plugin->extensions = {"fzz"};
    plugin->isSupported = &IsSupported;
    plugin->getPictureInfo = &GetPictureInfo;
    plugin->getPicture = &GetPicture;
    plugin->getPreview = size > 0 && data[0] & 1 ? &GetPicture : nullptr;

    std::size_t held = size;
    spi::SpiImage image(fuzz::MemoryRecord(data, &held), plugin);
    IdpImageInfo info{};
    IdpPageInfo page{};
    if (image.GetImageInfo(&info) != 0 || image.GetPageInfo(0, &page) != 0)
        return 0;
    IdpDecodeParams params{};
    params.showWidth = size > 1 ? data[1] : 0;
    params.showHeight = size > 2 ? data[2] : 0;
    IdpDecodeOutput output{};
    image.PageDecode(&params, &output);
    std::free(output.dib);
    return 0;
}
