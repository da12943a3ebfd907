#include "platform/base/LargeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Zeroed blocks start all zero, also where an earlier block of the same size was written, and
// hold what is written through them.
TEST(LargeBlock, ZeroedBlocksStartClearedWhateverWasThereBefore)
{
    const std::size_t sizes[] = {0, 1, 4095, 2 * kMegabyte - 1, 2 * kMegabyte, 5 * kMegabyte + 3};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 2; ++round) {
            auto* block = static_cast<unsigned char*>(AllocateZeroedBlock(size));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(std::count(block, block + size, 0), static_cast<std::ptrdiff_t>(size));
            std::memset(block, 0x5A, size);
            if (size > 0) {
                EXPECT_EQ(block[size - 1], 0x5A);
            }
            FreeZeroedBlock(block, size);
        }
    }
    FreeZeroedBlock(nullptr, 5 * kMegabyte);
}

TEST(LargeBlock, ASizeThatCannotBeRoundedUpIsRefused)
{
    for (const std::size_t size : {SIZE_MAX, SIZE_MAX - kMegabyte}) {
        EXPECT_EQ(AllocateLargeBlock(size), nullptr) << size;
        EXPECT_EQ(AllocateZeroedBlock(size), nullptr) << size;
    }
}

} // namespace
