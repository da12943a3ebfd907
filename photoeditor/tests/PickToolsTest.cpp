#include "photoeditor/tools/PickTools.h"
#include "photoeditor/tools/StrokeTools.h"

#include "imaging/Operations.h"
#include "photoeditor/tests/FakeToolHost.h"

#include <gtest/gtest.h>

namespace {

bool InRect(int x, int y, const RECT& r)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Grey ground with a black ring at (5..14, 5..14), hollow inside, and a black square apart.
Dib* TwoColours()
{
    Dib* picture = NewDib(30, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool ring = InRect(x, y, RECT{5, 5, 15, 15}) && !InRect(x, y, RECT{7, 7, 13, 13});
            picture->SetPixel24(x, y, ring || InRect(x, y, RECT{20, 2, 25, 7}) ? 0x000000 : 0x808080);
        }
    return picture;
}

Dib* Greys8(int width, int height, BYTE index)
{
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* picture = NewDib(width, height, 8, 256, table);
    std::fill(picture->bits, picture->bits + picture->GetImageSize(), index);
    return picture;
}

class PickToolsTest : public ::testing::Test {
protected:
    void Click(int kind, int x, int y, UINT flags = kToolLButton)
    {
        auto tool = CreateDrawingTool(kind, host);
        tool->OnButtonDown(x, y, flags);
        tool->OnButtonUp(x, y, flags);
    }
    void NewSelection()
    {
        host.selection = std::make_unique<SelectionMask>();
        host.selection->Init(host.picture->GetWidth(), host.picture->GetHeight());
    }

    FakeToolHost host;
};

TEST_F(PickToolsTest, FillPaintsTheConnectedAreaOnly)
{
    host.SetPicture(TwoColours());
    host.foreground = RGB(255, 0, 0);
    host.settings.FloodFillThreshold = 1;
    Click(kToolFill, 5, 5);
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "689");
    EXPECT_EQ(host.picture->GetPixel(14, 14), 0xFF0000u);
    EXPECT_EQ(host.picture->GetPixel(22, 3), 0u);         // the square is apart
    EXPECT_EQ(host.picture->GetPixel(10, 10), 0x808080u); // so is the ring's inside
    Click(kToolFill, 40, 5);                              // outside: nothing
    EXPECT_EQ(host.commits.size(), 1u);
}

TEST_F(PickToolsTest, FillOpacityMixesTrueColourAndReplacesPaletteColours)
{
    host.settings.Opacity = 50;
    host.foreground = RGB(0, 0, 0);
    host.SetPicture(NewDib(10, 10, 24));
    FillDib24(host.picture, 0xFFFFFF);
    Click(kToolFill, 3, 3);
    const DWORD mixed = host.picture->GetPixel(3, 3);
    EXPECT_GT(mixed & 0xFF, 110u);
    EXPECT_LT(mixed & 0xFF, 140u);

    host.SetPicture(Greys8(10, 10, 255));
    host.foreground = RGB(100, 0, 0); // not in the table: the nearest grey
    Click(kToolFill, 3, 3);
    EXPECT_EQ(host.picture->Row(3)[3], NearestColorIndex(host.picture, RGB(100, 0, 0)));
    EXPECT_EQ(host.picture->GetColorTable()[host.picture->Row(3)[3]].rgbRed,
              host.picture->GetColorTable()[host.picture->Row(3)[3]].rgbGreen);
}

TEST_F(PickToolsTest, PaletteConversionsAreKeptWhileThePictureStaysTheSame)
{
    Dib* picture = Greys8(10, 10, 7);
    TrueColourCache cache;
    const Dib* first = cache.Get(picture);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Get(picture), first);
    picture->Row(0)[0] = 9;
    const Dib* second = cache.Get(picture);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPixel(0, 0), 0x090909u);
    DeleteDib(picture);
}

TEST_F(PickToolsTest, MagicWandSelectsDeselectsAndAdds)
{
    host.SetPicture(TwoColours());
    host.settings.MagicWandThreshold = 1;
    NewSelection();
    Click(kToolMagicWand, 5, 5, kToolRButton); // the right button does nothing
    EXPECT_TRUE(host.commits.empty());
    Click(kToolMagicWand, 5, 5);
    ASSERT_TRUE(host.selection);
    EXPECT_TRUE(host.selection->Contains(14, 14));
    EXPECT_FALSE(host.selection->Contains(22, 3));
    Click(kToolMagicWand, 22, 3, kToolLButton | kToolShift);
    EXPECT_TRUE(host.selection->Contains(14, 14));
    EXPECT_TRUE(host.selection->Contains(22, 3));
    Click(kToolMagicWand, 22, 3);
    EXPECT_FALSE(host.selection->Contains(22, 3));
    EXPECT_EQ(host.commits.back().description, "694");

    // Blue screen: every pixel near the colour, connected or not.
    host.settings.MagicWandType = 1;
    host.settings.MagicWandThreshold = 20;
    Click(kToolMagicWand, 5, 5);
    EXPECT_TRUE(host.selection->Contains(14, 14));
    EXPECT_TRUE(host.selection->Contains(22, 3));
    EXPECT_FALSE(host.selection->Contains(10, 10));
}

TEST_F(PickToolsTest, EyedropperFollowsADrag)
{
    host.SetPicture(TwoColours());
    auto tool = CreateDrawingTool(kToolEyedropper, host);
    tool->OnButtonDown(0, 0, kToolLButton);
    EXPECT_EQ(host.foreground, RGB(128, 128, 128));
    tool->OnMouseMove(5, 5, kToolLButton);
    EXPECT_EQ(host.foreground, 0u);
    tool->OnMouseMove(0, 0, 0); // only tracking
    EXPECT_EQ(host.foreground, 0u);
    tool->OnButtonDown(1, 1, kToolRButton);
    EXPECT_EQ(host.background, RGB(128, 128, 128));
    tool->OnMouseMove(99, 1, kToolLButton);
    EXPECT_EQ(host.foreground, 0u);
}

} // namespace
