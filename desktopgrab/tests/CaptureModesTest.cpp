// The capture sources: the geometry of the selected and fixed regions, the cursor and the
// packed DIB, and each source driven by the pointer on a private X screen showing a pattern.

#include "GrabFixture.h"

#include "desktopgrab/GrabStrings.h"
#include "platform/base/DibLayout.h"

#include <cstring>

namespace {

using namespace desktopgrab;
using capture::Pixels;
using capture::ScreenRect;
using grabtest::GrabFixture;
using grabtest::kScreenHeight;
using grabtest::kScreenWidth;
using grabtest::Xdotool;

TEST(RegionGeometry, SelectedRegionsAreNormalisedAndFixedOnesStayOnTheScreen)
{
    EXPECT_EQ(NormaliseRect(300, 250, 100, 120), (ScreenRect{100, 120, 300, 250}));
    EXPECT_EQ(SizeLabel(ScreenRect{300, 250, 100, 120}), "200x130");
    struct Case {
        int x, y, w, h;
        ScreenRect expected;
    } cases[] = {
        {10, 300, 800, 600, {0, 0, 800, 600}},                 // 10 px from the left, and too tall to centre
        {512, 384, 801, 601, {112, 84, 912, 684}},             // odd sizes lose their last pixel
        {512, 384, 1, 200, {512, 284, 513, 484}},              // one column at the pointer
        {512, 384, 1, 1, {512, 384, 513, 385}},                // one pixel
        {512, 384, 200, 1, {412, 384, 612, 385}},              // one row
        {1020, 760, 320, 200, {704, 568, 1024, 768}},          // pushed back from the bottom-right
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedRegionAt(c.x, c.y, c.w, c.h, kScreenWidth, kScreenHeight), c.expected) << c.x << "," << c.w;
}

TEST(PackedDib, RowsGoBottomUpWithTheirPaddingAndTheHeaderSaysSo)
{
    const Pixels picture{3, 2, {0xff010203u, 0xff040506u, 0xff070809u, 0xff0a0b0cu, 0xff0d0e0fu, 0xff101112u}};
    const std::vector<std::uint8_t> dib = PackDib(picture);
    ASSERT_EQ(dib.size(), 40u + 2 * 12u);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biSizeImage, 24u);
    // The first row stored is the picture's last: blue, green, red.
    EXPECT_EQ(dib[40], 0x0c);
    EXPECT_EQ(dib[42], 0x0a);
    EXPECT_EQ(dib[52], 0x03);
    EXPECT_EQ(grabtest::UnpackDib(dib).argb, picture.argb);
    EXPECT_TRUE(PackDib({}).empty());
}

TEST(CursorDrawing, TheHotSpotLandsOnThePointAndTheEdgesClip)
{
    Pixels picture{4, 4, std::vector<std::uint32_t>(16, 0xff000000u)};
    capture::CursorImage cursor;
    cursor.hotX = 1;
    cursor.hotY = 1;
    cursor.image = {2, 2, {0xffff0000u, 0x00000000u, 0x8000ff00u, 0xff0000ffu}};
    DrawCursorAt(picture, cursor, 0, 0); // only the bottom-right pixel of the cursor is inside
    EXPECT_EQ(picture.At(0, 0), 0xff0000ffu);
    EXPECT_EQ(picture.At(1, 0), 0xff000000u);
    DrawCursorAt(picture, cursor, 3, 3);
    EXPECT_EQ(picture.At(2, 2), 0xffff0000u);
    EXPECT_EQ(picture.At(2, 3), 0xff00ff00u) << "premultiplied half green over black";
}

class CaptureModesOnScreen : public GrabFixture {
protected:
    void SetUp() override
    {
        GrabFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pattern = grabtest::Pattern(kScreenWidth, kScreenHeight);
        screen = std::make_unique<grabtest::PatternWindow>(pattern, ScreenRect{0, 0, kScreenWidth, kScreenHeight});
        watcher = capture::XSession::Open(display.c_str());
        ASSERT_NE(watcher, nullptr);
    }
    void TearDown() override
    {
        screen.reset();
        GrabFixture::TearDown();
    }

    // Starts the capture and waits for its selection window to cover the screen.
    void StartSelection(GrabberSettings s)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", "500", "400"}));
        const capture::WindowId before = watcher->TopWindowAtPointer();
        ASSERT_NE(StartDesktopGrab(&s), 0u);
        ASSERT_TRUE(uitest::RunUntil([&] { return watcher->TopWindowAtPointer() != before; }, 10000));
    }

    Pixels Expected(const ScreenRect& r) const { return Crop(pattern, r); }

    Pixels pattern;
    std::unique_ptr<grabtest::PatternWindow> screen;
    std::unique_ptr<capture::XSession> watcher;
};

TEST_F(CaptureModesOnScreen, TheDesktopIsThePatternOnTheScreen)
{
    GrabberSettings s = Settings(Desktop, kTriggerTimer, kToFile);
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(LastPicture().argb, pattern.argb);
}

TEST_F(CaptureModesOnScreen, ARegionDraggedUpLeftIsNormalisedAndHoldsNoCursor)
{
    GrabberSettings s = Settings(SelectedRegion, kTriggerTimer, kToFile);
    s.fIncMouse = 1;
    StartSelection(s);
    // Keys do nothing in a selection; only the pointer ends it.
    ASSERT_TRUE(Xdotool({"key", "Escape", "Return", "space"}));
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", "300", "250", "mousedown", "1", "mousemove", "--sync", "200", "200",
                         "mousemove", "--sync", "100", "120", "mouseup", "1"}));
    ASSERT_TRUE(WaitForDone());
    const Pixels picture = LastPicture();
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 130);
    EXPECT_EQ(picture.argb, Expected({100, 120, 300, 250}).argb) << "the frozen screen, without band or cursor";
    const auto tips = host.Tips();
    ASSERT_GE(tips.size(), 3u);
    EXPECT_EQ(tips[1].first, GrabString(7));
    EXPECT_EQ(tips[2].first, GrabString(8));
}

TEST_F(CaptureModesOnScreen, TheRightButtonCancelsWithoutACallback)
{
    GrabberSettings s = Settings(SelectedRegion, kTriggerTimer, kToClipboard);
    StartSelection(s);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_EQ(grabtest::Received().clipboardDone, 0);
}

TEST_F(CaptureModesOnScreen, FixedRegionsStayOnTheScreenAndFollowThePointerEachTime)
{
    struct Case {
        int width, height, x, y;
        ScreenRect expected;
    } cases[] = {{800, 600, 10, 400, {0, 100, 800, 700}},
                 {801, 600, 512, 400, {112, 100, 912, 700}},
                 {1, 100, 700, 300, {700, 250, 701, 350}}};
    int count = 0;
    for (const Case& c : cases) {
        GrabberSettings s = Settings(FixedRegion, kTriggerTimer, kToFile);
        s.nFixedWidth = c.width;
        s.nFixedHeight = c.height;
        s.fIncMouse = 1;
        StartSelection(s);
        ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(c.x), std::to_string(c.y), "click", "1"}));
        ASSERT_TRUE(WaitForDone(++count));
        EXPECT_EQ(LastPicture().argb, Expected(c.expected).argb) << c.width << " at " << c.x;
        EXPECT_EQ(LastPicture().width, c.expected.Width());
    }
}

TEST_F(CaptureModesOnScreen, AWindowCaptureWithTheCursorPutsTheHotSpotWhereItWas)
{
    const ScreenRect at{200, 150, 520, 390};
    grabtest::PatternWindow window(grabtest::Pattern(at.Width(), at.Height()), at, false);
    window.MakeActive(4, 6, 22, 8);
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", "300", "260"}));
    GrabberSettings s = Settings(ForegroundWindow, kTriggerTimer, kToFile);
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone(1));
    Pixels expected = LastPicture();
    ASSERT_EQ(expected.width, at.Width() + 10);
    ASSERT_EQ(expected.height, at.Height() + 30);

    s.fIncMouse = 1;
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone(2));
    const std::optional<capture::CursorImage> cursor = watcher->Cursor();
    ASSERT_TRUE(cursor);
    DrawCursorAt(expected, *cursor, 300 - (at.left - 4), 260 - (at.top - 22));
    EXPECT_NE(expected.argb, Crop(pattern, {at.left - 4, at.top - 22, at.right + 6, at.bottom + 8}).argb);
    EXPECT_EQ(LastPicture().argb, expected.argb);

    s.nSource = ClientArea;
    s.fIncMouse = 0;
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone(3));
    EXPECT_EQ(LastPicture().argb, grabtest::Pattern(at.Width(), at.Height()).argb);
}

TEST_F(CaptureModesOnScreen, TheChildWindowIsTheOneClicked)
{
    const ScreenRect at{600, 100, 700, 180};
    grabtest::PatternWindow window(grabtest::Pattern(at.Width(), at.Height()), at);
    GrabberSettings s = Settings(ChildWindow, kTriggerTimer, kToFile);
    StartSelection(s);
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", "640", "130", "mousemove", "--sync", "650", "140", "click", "1"}));
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(LastPicture().argb, grabtest::Pattern(at.Width(), at.Height()).argb);
}

} // namespace
