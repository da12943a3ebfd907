#pragma once
// The body every decoder fuzz target shares: the input is a picture handed over as a memory
// source, opened by the plug-in's makers in their order, and every call of the decoder family
// is made on it as the host makes them: the information of each page, the whole page (also at
// full depth), the page band by band, the metadata and the embedded blocks.
//
// Pages larger than kMaxFuzzPixels are described but not decoded: a page that says it is that
// large may rightly need that much memory and time (a few hundred bytes of JPEG may rightly
// describe four megapixels of grey), while the fuzzer's limits are there to catch files that
// make a decoder spend more than they and their pages can need.

#include "plugins/decoders/skeleton/DecoderModule.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz {

constexpr std::uint64_t kMaxFuzzPixels = 1u << 20;
constexpr int kMaxFuzzPages = 4;
constexpr int kMaxFuzzSteps = 1 << 16;

// name: the label of the source, for the decoders that go by its extension.
inline IdpOpenRecord MemoryRecord(const std::uint8_t* data, std::size_t* size, const char* name = "fuzz")
{
    IdpOpenRecord record{};
    record.flags = 1;
    record.name = name;
    record.data = data;
    record.size = *size;
    record.readUserData = size;
    record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        const std::size_t size = *static_cast<const std::size_t*>(user);
        if (available)
            *available = size;
        return wanted <= size ? 1 : 0;
    };
    return record;
}

inline void DecodeBands(IdpDecoder& decoder, int32_t page)
{
    IdpDecodeParams params{};
    params.page = page;
    IdpDecodeStartInfo start{};
    if (decoder.PageDecodeStart(&params, &start) != 0)
        return;
    for (int i = 0; i < kMaxFuzzSteps; ++i) {
        IdpDecodeStep step{};
        if (decoder.PageDecodeStep(&step) != 0 || step.rowsDone >= step.rowsInAll)
            break;
    }
    decoder.PageDecodeStop();
}

inline void DecodeWhole(IdpDecoder& decoder, int32_t page, std::uint32_t flags)
{
    IdpDecodeParams params{};
    params.page = page;
    params.flags = flags;
    IdpDecodeOutput output{};
    decoder.PageDecode(&params, &output);
    std::free(output.dib);
}

inline void Exercise(IdpDecoder& decoder)
{
    IdpImageInfo info{};
    if (decoder.GetImageInfo(&info) != 0)
        return;
    for (int32_t page = 0; page < info.pageCount && page < kMaxFuzzPages; ++page) {
        IdpPageInfo pageInfo{};
        if (decoder.GetPageInfo(page, &pageInfo) != 0)
            break;
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(pageInfo.width > 0 ? pageInfo.width : 0) * (pageInfo.height > 0 ? pageInfo.height : 0);
        if (pixels > kMaxFuzzPixels)
            continue;
        DecodeWhole(decoder, page, 0);
        if (page == 0)
            DecodeWhole(decoder, page, 2);
        DecodeBands(decoder, page);
    }
    IdpMetadataItem* metadata = nullptr;
    decoder.GetMetadata(0, &metadata);
    FreeMetadataChain(metadata);
    IdpEmbeddedDataItem* embedded = nullptr;
    decoder.GetEmbeddedData(0, &embedded);
    FreeEmbeddedDataChain(embedded);
}

// Opens the input with the first maker whose decoder takes it, as IDP_OpenImage does.
template <std::size_t N>
int Run(const IdpDecoderMaker (&makers)[N], const std::uint8_t* data, std::size_t size, const char* name = "fuzz")
{
    std::size_t held = size;
    const IdpOpenRecord record = MemoryRecord(data, &held, name);
    for (IdpDecoderMaker maker : makers) {
        std::unique_ptr<IdpDecoder> decoder(maker(record));
        IdpImageInfo info{};
        if (decoder && decoder->GetImageInfo(&info) == 0) {
            Exercise(*decoder);
            break;
        }
    }
    return 0;
}

} // namespace fuzz
