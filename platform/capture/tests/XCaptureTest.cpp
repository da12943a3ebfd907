// The X side of the screen capture on a private Xvfb screen: the keysyms of stored hot keys,
// a grab that matches what ImageMagick reads from the root window, clipping at the screen's
// edges, the hot key's arrival, and the window under the pointer.

#include "platform/capture/XCapture.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using capture::InputEvent;
using capture::Pixels;
using capture::ScreenRect;
using capture::XSession;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class XCaptureOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::PrivateXServer::Available())
            GTEST_SKIP() << "Xvfb is missing";
        display = testsupport::SharedXServerDisplay(kWidth, kHeight);
        ASSERT_FALSE(display.empty());
        setenv("DISPLAY", display.c_str(), 1);
        session = XSession::Open(display.c_str());
        ASSERT_NE(session, nullptr);
    }

    std::string display;
    std::unique_ptr<XSession> session;
};

Pixels Pattern(int width, int height)
{
    Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.argb.push_back(0xff000000u | (static_cast<std::uint32_t>(x * 255 / width) << 16) |
                             (static_cast<std::uint32_t>(y * 255 / height) << 8) | ((x / 8 + y / 8) % 2 ? 0xc0u : 0x10u));
    return p;
}

// A binary PPM as ImageMagick writes it.
Pixels ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    Pixels p{width, height, {}};
    if (magic != "P6" || maximum != 255)
        return {};
    for (int i = 0; i < width * height; ++i) {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        p.argb.push_back(0xff000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
    }
    return in ? p : Pixels{};
}

TEST(VirtualKeys, StoredCodesBecomeKeysymsOfAUsKeyboard)
{
    struct Case {
        unsigned code;
        std::uint32_t keysym;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'0', '0'}, {'9', '9'}, {112, 0xffbe}, {123, 0xffc9}, {96, 0xffb0},
                 {105, 0xffb9}, {188, ','}, {221, ']'}, {20, 0xffe5}, {0, 0}, {124, 0}, {255, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(capture::KeysymForVirtualKey(c.code), c.keysym) << c.code;
}

TEST_F(XCaptureOnScreen, TheDesktopGrabEqualsImportOfTheRootWindow)
{
    const Pixels pattern = Pattern(kWidth, kHeight);
    session->ShowSelectionWindow(&pattern, XSession::Pointer::Arrow);
    session->RestoreFrozen({0, 0, kWidth, kHeight});
    session->Flush();
    const Pixels grab = session->Grab({0, 0, kWidth, kHeight});
    ASSERT_EQ(grab.width, kWidth);
    ASSERT_EQ(grab.height, kHeight);
    EXPECT_EQ(grab.argb, pattern.argb);

    testsupport::TempDir folder("lumvex-capture-import");
    const std::string ppm = folder.file("root.ppm");
    ASSERT_EQ(testsupport::RunToolAnswer({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:" + ppm}).status, 0);
    const Pixels imported = ReadPpm(ppm);
    ASSERT_EQ(imported.width, kWidth);
    EXPECT_EQ(imported.argb, grab.argb);
    session->CloseSelectionWindow();
}

TEST_F(XCaptureOnScreen, GrabsAreClippedToTheScreen)
{
    struct Case {
        ScreenRect asked;
        int width, height;
    } cases[] = {{{-10, -20, 30, 40}, 30, 40},
                 {{kWidth - 5, kHeight - 6, kWidth + 50, kHeight + 50}, 5, 6},
                 {{kWidth, 0, kWidth + 10, 10}, 0, 0},
                 {{10, 10, 10, 20}, 0, 0}};
    for (const Case& c : cases) {
        const Pixels grab = session->Grab(c.asked);
        EXPECT_EQ(grab.width, c.width);
        EXPECT_EQ(grab.height, c.height);
        EXPECT_EQ(grab.argb.size(), static_cast<std::size_t>(c.width * c.height));
    }
}

TEST_F(XCaptureOnScreen, TheHotKeyArrivesWithItsModifiersOnly)
{
    if (!testsupport::Installed("xdotool"))
        GTEST_SKIP() << "xdotool is missing";
    ASSERT_TRUE(session->GrabHotKey('P', 2 | 4));
    session->Flush();
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "ctrl+p", "ctrl+shift+p"}).status, 0);
    InputEvent event;
    do
        event = session->Wait(5000);
    while (event.kind == InputEvent::KeyPress);
    EXPECT_EQ(event.kind, InputEvent::HotKey);
    EXPECT_EQ(session->Wait(100).kind, InputEvent::Timeout) << "Ctrl+P alone is not the hot key";
    session->UngrabHotKey();
}

TEST_F(XCaptureOnScreen, WakeEndsAWaitFromAnotherThread)
{
    std::thread waker([this] { session->Wake(); });
    EXPECT_EQ(session->Wait(-1).kind, InputEvent::Woken);
    waker.join();
}

TEST_F(XCaptureOnScreen, TheWindowUnderThePointerSkipsTheSelectionWindow)
{
    if (!testsupport::Installed("xdotool"))
        GTEST_SKIP() << "xdotool is missing";
    session->ShowSelectionWindow(nullptr, XSession::Pointer::Hand);
    session->Flush();
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "mousemove", "--sync", "100", "100"}).status, 0);
    EXPECT_EQ(session->InnermostWindowAtPointer(), 0u) << "only the root is under the picker";
    session->CloseSelectionWindow();
}

} // namespace
