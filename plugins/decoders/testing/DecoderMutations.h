#pragma once
// Damaged pictures for the decoders' tests: good files changed at random, each handed to a
// decode that must answer a picture or one of the family's codes for bad data, and never read
// or write out of bounds (the tests run under the address sanitizer).

#include "plugins/decoders/skeleton/IdpDecoder.h"
#include "plugins/decoders/testing/PnmTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace decodertest {

// How many damaged files each format's test decodes: a few hundred, or LUMVEX_MUTATIONS.
int MutationCount();

// Damages originals in turn (bytes changed, cut short, header bytes changed) and decodes each
// result; every answer must be a picture or one of the family's error codes for bad data.
// Answers how many failed.
int RunMutations(const std::vector<std::string>& originals, std::size_t headerBytes,
                 const std::function<int32_t(const std::string&)>& decode);

// Opens the bytes, under the name given, with the decoder class and decodes up to a few pages
// at once and one by rows, as damaged files are fed (RunMutations); answers the first failure,
// or 0.
template <class Decoder> int32_t DecodeNamed(const std::string& name, const std::string& bytes)
{
    pnmtest::MemoryPicture picture(name, bytes);
    Decoder decoder(picture.record);
    IdpImageInfo info{};
    int32_t result = decoder.GetImageInfo(&info);
    // A damaged size may be honest and huge: decoding it is right but slow, so it stops here.
    if (result != 0 || static_cast<int64_t>(info.width) * info.height > (1 << 20))
        return result;
    for (int32_t page = 0; page < info.pageCount && page < 3; ++page) {
        IdpPageInfo pageInfo{};
        int32_t r = decoder.GetPageInfo(page, &pageInfo);
        if (r == 0 && static_cast<int64_t>(pageInfo.width) * pageInfo.height > (1 << 20))
            break;
        IdpDecodeParams params{};
        params.page = page;
        params.flags = page == 1 ? 2 : 0;
        IdpDecodeOutput output{};
        if (r == 0)
            r = decoder.PageDecode(&params, &output);
        std::free(output.dib);
        if (result == 0)
            result = r;
    }
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    if (decoder.PageDecodeStart(&params, &start) == 0) {
        IdpDecodeStep step{};
        for (int i = 0; i < start.height / 2 && decoder.PageDecodeStep(&step) == 0; ++i)
            step = IdpDecodeStep{};
        decoder.PageDecodeStop();
    }
    return result;
}

template <class Decoder> int32_t DecodeDirectly(const std::string& bytes)
{
    return DecodeNamed<Decoder>("/p/damaged", bytes);
}

} // namespace decodertest
