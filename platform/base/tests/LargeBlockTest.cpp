#include "platform/base/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Each block is written from its first byte to its last and read back: a block shorter than
// asked for shows under the address sanitizer, a wrong pairing of allocation and free too.
TEST(LargeBlock, BlocksOfEverySizeHoldWhatIsWrittenThroughThem)
{
    const std::size_t sizes[] = {0, 1, 4095, 2 * kMegabyte - 1, 2 * kMegabyte, 5 * kMegabyte + 3};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(AllocateLargeBlock(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, size);
        if (size > 0) {
            EXPECT_EQ(block[0], 0x5A);
            EXPECT_EQ(block[size - 1], 0x5A);
        }
        FreeLargeBlock(block);
    }
    FreeLargeBlock(nullptr);
}

TEST(LargeBlock, ASizeThatCannotBeRoundedUpIsRefused)
{
    for (const std::size_t size : {SIZE_MAX, SIZE_MAX - kMegabyte})
        EXPECT_EQ(AllocateLargeBlock(size), nullptr) << size;
}

} // namespace
