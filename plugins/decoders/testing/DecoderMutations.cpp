#include "plugins/decoders/testing/DecoderMutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace decodertest {

int MutationCount()
{
    const char* value = std::getenv("LUMVEX_MUTATIONS");
    const int count = value ? std::atoi(value) : 0;
    return count > 0 ? count : 300;
}

int RunMutations(const std::vector<std::string>& originals, std::size_t headerBytes,
                 const std::function<int32_t(const std::string&)>& decode)
{
    std::mt19937 random(20261214);
    int failed = 0;
    const int count = MutationCount();
    for (int n = 0; n < count; ++n) {
        std::string bytes = originals[n % originals.size()];
        switch (random() % 3) {
        case 0: // a few bytes changed anywhere
            for (int k = 1 + random() % 4; k > 0; --k)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            break;
        case 1: // cut short
            bytes.resize(random() % bytes.size());
            break;
        default: // header bytes changed: sizes, depths, counts, offsets
            for (int k = 1 + random() % 2; k > 0; --k)
                bytes[random() % std::min(bytes.size(), headerBytes)] = static_cast<char>(random());
            break;
        }
        const int32_t result = decode(bytes);
        EXPECT_TRUE(result == 0 || result == -5 || result == -6 || result == -7 || result == -10)
            << "mutation " << n << " answered " << result;
        failed += result != 0;
    }
    return failed;
}

} // namespace decodertest
