#include "GrabFixture.h"

#include "platform/base/DibLayout.h"
#include "testsupport/Tools.h"

#include <xcb/xcb.h>

#include <cstring>

namespace grabtest {

Delivered& Received()
{
    static Delivered delivered;
    return delivered;
}

int KeepDib(void* block, std::size_t size)
{
    std::lock_guard<std::mutex> hold(Received().lock);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    Received().dibs.emplace_back(bytes, bytes + size);
    std::free(block);
    return 0;
}

int CountClipboardDone()
{
    std::lock_guard<std::mutex> hold(Received().lock);
    ++Received().clipboardDone;
    return 1;
}

capture::Pixels UnpackDib(const std::vector<std::uint8_t>& dib)
{
    BITMAPINFOHEADER header{};
    if (dib.size() < sizeof header)
        return {};
    std::memcpy(&header, dib.data(), sizeof header);
    capture::Pixels p{header.biWidth, header.biHeight, {}};
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 24 + 31) / 32 * 4;
    if (header.biBitCount != 24 || dib.size() < sizeof header + stride * header.biHeight)
        return {};
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = dib.data() + sizeof header + stride * (p.height - 1 - y);
        for (int x = 0; x < p.width; ++x)
            p.argb.push_back(0xff000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]);
    }
    return p;
}

capture::Pixels Pattern(int width, int height)
{
    capture::Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.argb.push_back(0xff000000u | (static_cast<std::uint32_t>(x % 256) << 16) |
                             (static_cast<std::uint32_t>(y % 256) << 8) | static_cast<std::uint32_t>((x / 256 + 4 * (y / 256)) * 20));
    return p;
}

void GrabFixture::SetUp()
{
    if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing";
    display = testsupport::SharedXServerDisplay(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(display.empty());
    setenv("DISPLAY", display.c_str(), 1);
    desktopgrab::SetGrabHost(&host);
    {
        std::lock_guard<std::mutex> hold(Received().lock);
        Received().dibs.clear();
        Received().clipboardDone = 0;
    }
    notify = WindowHandle(&receiver);
    SetMessageProc(notify, [this](Message& m) -> LRESULT {
        if (m.message == WM_DESKTOPGRAB_DONE) {
            ++done;
            doneHadWait = m.PayloadAs<std::shared_ptr<WaitObject>>() != nullptr;
        }
        return 0;
    });
}

void GrabFixture::TearDown()
{
    QuitPendingCapture();
    desktopgrab::SetGrabHost(nullptr);
}

GrabberSettings GrabFixture::Settings(int source, int trigger, int destination) const
{
    GrabberSettings s{};
    s.nSource = source;
    s.nInitCapture = trigger;
    s.nDestination = destination;
    s.fShowTips = 1;
    s.nFixedWidth = 800;
    s.nFixedHeight = 600;
    s.hwndNotify = notify;
    s.pfnImageReady = &KeepDib;
    s.pfnClipboardDone = &CountClipboardDone;
    return s;
}

bool GrabFixture::WaitForDone(int count)
{
    return uitest::RunUntil([&] { return done >= count; }, 10000);
}

capture::Pixels GrabFixture::LastPicture()
{
    std::lock_guard<std::mutex> hold(Received().lock);
    return Received().dibs.empty() ? capture::Pixels{} : UnpackDib(Received().dibs.back());
}

bool Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunToolAnswer(command).status == 0;
}

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

} // namespace

PatternWindow::PatternWindow(const capture::Pixels& picture, const capture::ScreenRect& at, bool overrideRedirect)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    connection_ = c;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<std::uint16_t>(picture.width),
                      static_cast<std::uint16_t>(picture.height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const int rows = std::max(1, 200000 / std::max(1, picture.width));
    for (int y = 0; y < picture.height; y += rows) {
        const int band = std::min(rows, picture.height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(picture.width),
                      static_cast<std::uint16_t>(band), 0, static_cast<std::int16_t>(y), 0, screen->root_depth,
                      static_cast<std::uint32_t>(picture.width * band * 4),
                      reinterpret_cast<const std::uint8_t*>(picture.argb.data() + static_cast<std::size_t>(y) * picture.width));
    }
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {pixmap, overrideRedirect ? 1u : 0u};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(at.left),
                      static_cast<std::int16_t>(at.top), static_cast<std::uint16_t>(at.Width()),
                      static_cast<std::uint16_t>(at.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window_);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

PatternWindow::~PatternWindow()
{
    auto* c = static_cast<xcb_connection_t*>(connection_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_delete_property(c, screen->root, Atom(c, "_NET_ACTIVE_WINDOW"));
    xcb_destroy_window(c, window_);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

void PatternWindow::MakeActive(int left, int right, int top, int bottom)
{
    auto* c = static_cast<xcb_connection_t*>(connection_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &window_);
    const std::uint32_t extents[] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(right),
                                     static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(bottom)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4,
                        extents);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace grabtest
