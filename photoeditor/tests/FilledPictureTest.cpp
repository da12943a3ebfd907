#include "photoeditor/Utilities.h"

#include "imaging/Dib.h"

#include <gtest/gtest.h>

#include <memory>

namespace filled_picture_test {

namespace {

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibDeleter>;

TEST(FilledPicture, EveryDepthReadsBackItsColour)
{
    struct Case {
        WORD bits;
        COLORREF color;
        COLORREF readBack;
    } cases[] = {
        {1, RGB(255, 255, 255), RGB(255, 255, 255)},
        {4, RGB(10, 200, 30), RGB(10, 200, 30)},   // the nearest entry becomes the colour
        {8, RGB(17, 34, 51), RGB(17, 34, 51)},
        {16, RGB(255, 130, 7), RGB(248, 128, 0)},  // 5 bits a channel, widened by a shift
        {24, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const Case& c : cases) {
        DibPtr dib(CreateFilledDib(5, 3, c.bits, c.color));
        ASSERT_TRUE(dib) << c.bits;
        EXPECT_EQ(GetPixelColor(*dib, 0, 0), c.readBack) << c.bits;
        EXPECT_EQ(GetPixelColor(*dib, 4, 2), c.readBack) << c.bits;
    }
}

TEST(FilledPicture, WhiteInOneBitIsAllOnes)
{
    DibPtr dib(CreateFilledDib(9, 2, 1, RGB(255, 255, 255)));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Row(0)[0], 0xFF);
    EXPECT_EQ(dib->Row(1)[1], 0xFF);
    const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    DibPtr black(CreateFilledDib(9, 2, 1, RGB(0, 0, 0), 2, palette));
    EXPECT_EQ(black->Row(0)[0], 0x00);
}

TEST(FilledPicture, BottomUpRowsAndNibbles)
{
    DibPtr dib(CreateFilledDib(4, 2, 4, RGB(0, 0, 0)));
    ASSERT_TRUE(dib);
    // Row 0 from the top is the last stored row; the high nibble is the even pixel.
    dib->Row(0)[0] = 0xF0;
    EXPECT_EQ(GetPixelColor(*dib, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixelColor(*dib, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixelColor(*dib, 0, 1), RGB(0, 0, 0));
}

} // namespace

} // namespace filled_picture_test
