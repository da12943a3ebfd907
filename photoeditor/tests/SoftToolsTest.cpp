#include "photoeditor/tools/SoftTools.h"

#include "imaging/Operations.h"
#include "photoeditor/tests/FakeToolHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace soft_tools_test {

namespace {

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

// Every pixel tells where it is: red is x, green is y.
Dib* Coordinates(int width, int height)
{
    Dib* picture = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* pixel = picture->Row(y) + 3 * x;
            pixel[0] = 0;
            pixel[1] = static_cast<BYTE>(y);
            pixel[2] = static_cast<BYTE>(x);
        }
    return picture;
}

TEST(Airbrush, WidthAndSoftnessNeverExceedThePicture)
{
    FakeToolHost host;
    host.SetPicture(NewDib(50, 30, 24));
    FillDib24(host.picture, 0xFFFFFF);
    host.settings.AirbrushWidth = 20;
    host.settings.AirbrushFreq = 100;
    auto tool = CreateDrawingTool(kToolAirbrush, host);
    tool->OnButtonDown(25, 15, kToolLButton);
    tool->OnMouseMove(30, 15, kToolLButton);
    tool->OnButtonUp(30, 15, kToolLButton);
    EXPECT_EQ(host.settings.AirbrushWidth, 20);
    EXPECT_EQ(host.settings.AirbrushFreq, 30);
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "671");
    // Soft: the middle is darker than the edge of the nib, and both are painted.
    const DWORD middle = host.picture->GetPixel(27, 15) & 0xFF;
    EXPECT_LT(middle, 0xFFu);
    EXPECT_LT(middle, host.picture->GetPixel(27, 5) & 0xFF);

    host.settings.AirbrushWidth = 100;
    tool->OnButtonDown(25, 15, kToolLButton);
    tool->OnButtonUp(25, 15, kToolLButton);
    EXPECT_EQ(host.settings.AirbrushWidth, 30);
}

TEST(Airbrush, PalettePicturesAreSprayedWhileTheButtonIsHeld)
{
    FakeToolHost host;
    RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    host.SetPicture(NewDib(40, 40, 8, 2, table));
    std::fill(host.picture->bits, host.picture->bits + host.picture->GetImageSize(), BYTE{1});
    host.foreground = 0x000000;
    host.settings.AirbrushWidth = 10;
    host.settings.AirbrushFreq = 50;
    auto tool = CreateDrawingTool(kToolAirbrush, host);
    tool->OnButtonDown(20, 20, kToolLButton);
    EXPECT_EQ(host.timer, 50);
    auto painted = [&] {
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                count += host.canvas->Row(y)[x] == 0;
        return count;
    };
    const int first = painted();
    EXPECT_GT(first, 0);
    for (int tick = 0; tick < 20; ++tick)
        tool->OnTimer(20, 20);
    EXPECT_GE(painted(), first);
    EXPECT_TRUE(host.commits.empty());
    tool->OnButtonUp(20, 20, kToolLButton);
    EXPECT_EQ(host.timer, 0);
    ASSERT_EQ(host.commits.size(), 1u);
    // Every dot lies within the nib around the cursor.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (host.picture->Row(y)[x] == 0) {
                EXPECT_LE((x - 20) * (x - 20) + (y - 20) * (y - 20), 6 * 6 * 2) << x << "," << y;
            }
}

class CloneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.SetPicture(Coordinates(200, 240));
        host.settings.LineWidth = 5;
        host.settings.FeatherRadius = 0;
        tool = CreateDrawingTool(kToolClone, host);
    }
    void Stroke(int x0, int y0, int x1, int y1)
    {
        tool->OnButtonDown(x0, y0, kToolLButton);
        tool->OnMouseMove(x1, y1, kToolLButton);
        tool->OnButtonUp(x1, y1, kToolLButton);
    }

    FakeToolHost host;
    std::unique_ptr<CDrawingTool> tool;
};

TEST_F(CloneTest, WithoutASourceItAsksForOne)
{
    EXPECT_EQ(host.status, "776");
    const std::vector<BYTE> before = BitsOf(host.picture);
    Stroke(150, 100, 160, 100);
    EXPECT_EQ(host.messages, std::vector<UINT>{771});
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(BitsOf(host.picture), before);
}

TEST_F(CloneTest, StrokesKeepTheirOffsetFromTheFirstAnchor)
{
    tool->OnButtonDown(50, 100, kToolRButton);
    EXPECT_TRUE(host.statusHighlighted);
    Stroke(150, 100, 170, 100);
    // (160, 100) now holds what was at (60, 100).
    EXPECT_EQ(host.picture->GetPixel(160, 100), 0x3C6400u);
    // A second stroke 100 rows lower copies from 100 rows lower too.
    Stroke(150, 200, 170, 200);
    EXPECT_EQ(host.picture->GetPixel(160, 200), 0x3CC800u);
    ASSERT_EQ(host.commits.size(), 2u);
    EXPECT_EQ(host.commits[1].description, "732");
    // The source mark was drawn on the way but is in no committed picture: outside the strokes
    // every pixel still tells its own place.
    EXPECT_EQ(host.picture->GetPixel(70, 200), 0x46C800u);
    EXPECT_EQ(host.picture->GetPixel(60, 190), 0x3CBE00u);
}

TEST_F(CloneTest, SourcesLeavingThePictureAreSkipped)
{
    tool->OnButtonDown(2, 100, kToolRButton);
    Stroke(150, 100, 151, 100);
    EXPECT_EQ(host.picture->GetPixel(150, 100), 0x966400u);
}

} // namespace

} // namespace soft_tools_test
