#include "printlayout/composer/ImageInfo.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ImageInfoTexts, UncompressedSizeCountsEveryPageAndNeverGoesNegative)
{
    struct Case {
        int pages, width, height, bpp;
        const char* text;
    };
    const Case cases[] = {
        {3, 100, 100, 24, "87.9 KB"},
        {1, 3, 1, 1, "0 bytes"},                       // truncated per page
        {2, 9, 1, 1, "2 bytes"},                       // 1.125 bytes a page, 1 each
        {1, 50000, 50000, 32, "9.3 GB"},               // past 32 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, "8589934592.0 GB"}, // held at the 64-bit limit
        {-3, 100, 100, 24, "0 bytes"},
        {3, -100, 100, 24, "0 bytes"},
        {3, 100, 100, -24, "0 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UncompressedSizeText(c.pages, c.width, c.height, c.bpp), c.text)
            << c.pages << " x " << c.width << " x " << c.height << " x " << c.bpp;
}

TEST(ImageInfoTexts, ColoursFollowTheDepth)
{
    const std::pair<int, const char*> cases[] = {{1, "2"},     {4, "16"},    {8, "256"},  {15, "高彩"},
                                                 {16, "高彩"}, {24, "全彩"}, {32, "全彩"}, {12, "未知"},
                                                 {0, "未知"},  {-4, "未知"}};
    for (const auto& [bpp, text] : cases)
        EXPECT_EQ(ColoursText(bpp), text) << bpp;
}

} // namespace
