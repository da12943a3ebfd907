#include "platform/capture/XCapture.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace capture {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply)
{
    return Reply<T>(reply, &std::free);
}

struct VirtualKeyName {
    unsigned first, last;
    std::uint32_t keysym;
};

// Codes the stored hot key can hold, and the keysyms of a keyboard with a US layout.
constexpr VirtualKeyName kKeysyms[] = {
    {8, 8, 0xff08},     {9, 9, 0xff09},       {13, 13, 0xff0d},     {19, 19, 0xff13},     {20, 20, 0xffe5},
    {27, 27, 0xff1b},   {32, 32, 0x20},       {33, 33, 0xff55},     {34, 34, 0xff56},     {35, 35, 0xff57},
    {36, 36, 0xff50},   {37, 37, 0xff51},     {38, 38, 0xff52},     {39, 39, 0xff53},     {40, 40, 0xff54},
    {44, 44, 0xff61},   {45, 45, 0xff63},     {46, 46, 0xffff},     {48, 57, 0x30},       {65, 90, 0x61},
    {96, 105, 0xffb0},  {106, 106, 0xffaa},   {107, 107, 0xffab},   {109, 109, 0xffad},   {110, 110, 0xffae},
    {111, 111, 0xffaf}, {112, 123, 0xffbe},   {144, 144, 0xff7f},   {145, 145, 0xff14},   {186, 186, 0x3b},
    {187, 187, 0x3d},   {188, 188, 0x2c},     {189, 189, 0x2d},     {190, 190, 0x2e},     {191, 191, 0x2f},
    {192, 192, 0x60},   {219, 219, 0x5b},     {220, 220, 0x5c},     {221, 221, 0x5d},
};

// X cursor font glyphs.
enum : std::uint16_t { kGlyphArrow = 68, kGlyphCross = 34, kGlyphHand = 60 };

std::uint16_t ModifierMask(unsigned modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & 1)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 2)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 4)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

bool Contains(const ScreenRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

std::uint32_t KeysymForVirtualKey(unsigned virtualKey)
{
    for (const VirtualKeyName& entry : kKeysyms)
        if (virtualKey >= entry.first && virtualKey <= entry.last)
            return entry.keysym + (virtualKey - entry.first);
    return 0;
}

struct XSession::State {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_key_symbols_t* keysyms = nullptr;
    bool xfixes = false;
    int wake[2] = {-1, -1};
    xcb_keycode_t hotKeyCode = 0;
    std::uint16_t hotKeyMask = 0;
    bool hotKeyGrabbed = false;
    xcb_window_t selection = XCB_NONE;
    xcb_pixmap_t frozen = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    xcb_font_t font = XCB_NONE;
    std::array<xcb_window_t, 4> highlight{};
    ScreenRect highlighted{};

    ~State()
    {
        if (keysyms)
            xcb_key_symbols_free(keysyms);
        if (connection)
            xcb_disconnect(connection);
        for (int fd : wake)
            if (fd >= 0)
                close(fd);
    }

    xcb_atom_t Atom(const char* name)
    {
        auto reply = Take(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        const xcb_atom_t atom = Atom(name);
        if (atom == XCB_NONE)
            return {};
        auto reply = Take(xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, type, 0, 16),
                                                 nullptr));
        if (!reply || reply->format != 32)
            return {};
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(values, values + count);
    }

    bool Rect(xcb_window_t window, ScreenRect* rect)
    {
        auto geometry = Take(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        auto origin = Take(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr));
        if (!geometry || !origin)
            return false;
        *rect = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
        return true;
    }

    bool Viewable(xcb_window_t window)
    {
        auto attributes = Take(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool Ours(xcb_window_t window) const
    {
        return window == selection || std::find(highlight.begin(), highlight.end(), window) != highlight.end();
    }

    // The topmost viewable child of parent, not one of ours, that holds the point.
    xcb_window_t ChildAt(xcb_window_t parent, int x, int y)
    {
        auto tree = Take(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            ScreenRect rect;
            if (!Ours(children[i]) && Viewable(children[i]) && Rect(children[i], &rect) && Contains(rect, x, y))
                return children[i];
        }
        return XCB_NONE;
    }

    void PutPixels(xcb_drawable_t target, const Pixels& pixels)
    {
        // Requests are bounded: send bands of rows that fit.
        const std::size_t maxBytes = xcb_get_maximum_request_length(connection) * 4u - 64u;
        const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4u;
        const int rows = std::max<int>(1, static_cast<int>(maxBytes / std::max<std::size_t>(rowBytes, 1)));
        for (int y = 0; y < pixels.height; y += rows) {
            const int band = std::min(rows, pixels.height - y);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, static_cast<std::uint16_t>(pixels.width),
                          static_cast<std::uint16_t>(band), 0, static_cast<std::int16_t>(y), 0, screen->root_depth,
                          static_cast<std::uint32_t>(rowBytes * band),
                          reinterpret_cast<const std::uint8_t*>(pixels.argb.data() + static_cast<std::size_t>(y) * pixels.width));
        }
    }
};

XSession::XSession(std::unique_ptr<State> state) : s_(std::move(state)) {}
XSession::~XSession()
{
    if (s_->selection != XCB_NONE)
        CloseSelectionWindow();
}

std::unique_ptr<XSession> XSession::Open(const char* display)
{
    auto state = std::make_unique<State>();
    int screenNumber = 0;
    state->connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(state->connection))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(state->connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    state->screen = it.data;
    state->keysyms = xcb_key_symbols_alloc(state->connection);
    auto version = Take(xcb_xfixes_query_version_reply(
        state->connection, xcb_xfixes_query_version(state->connection, 4, 0), nullptr));
    state->xfixes = version != nullptr;
    if (pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::unique_ptr<XSession>(new XSession(std::move(state)));
}

int XSession::Width() const
{
    return s_->screen->width_in_pixels;
}

int XSession::Height() const
{
    return s_->screen->height_in_pixels;
}

Pixels XSession::Grab(const ScreenRect& wanted)
{
    const ScreenRect r{std::max(wanted.left, 0), std::max(wanted.top, 0), std::min(wanted.right, Width()),
                       std::min(wanted.bottom, Height())};
    Pixels pixels;
    if (r.Empty())
        return pixels;
    auto reply = Take(xcb_get_image_reply(
        s_->connection,
        xcb_get_image(s_->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, s_->screen->root, static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.Width()),
                      static_cast<std::uint16_t>(r.Height()), ~0u),
        nullptr));
    const std::size_t count = static_cast<std::size_t>(r.Width()) * r.Height();
    // Only 32-bit pixels of a true-colour screen are read; the reply must hold them all.
    if (!reply || reply->depth < 24 || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < count * 4)
        return pixels;
    pixels.width = r.Width();
    pixels.height = r.Height();
    pixels.argb.resize(count);
    std::memcpy(pixels.argb.data(), xcb_get_image_data(reply.get()), count * 4);
    for (std::uint32_t& p : pixels.argb)
        p |= 0xff000000u;
    return pixels;
}

std::optional<CursorImage> XSession::Cursor()
{
    if (!s_->xfixes)
        return std::nullopt;
    auto reply = Take(xcb_xfixes_get_cursor_image_reply(s_->connection, xcb_xfixes_get_cursor_image(s_->connection),
                                                        nullptr));
    if (!reply)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(reply->width) * reply->height;
    if (static_cast<std::size_t>(xcb_xfixes_get_cursor_image_cursor_image_length(reply.get())) < count)
        return std::nullopt;
    CursorImage cursor;
    cursor.x = reply->x;
    cursor.y = reply->y;
    cursor.hotX = reply->xhot;
    cursor.hotY = reply->yhot;
    cursor.image.width = reply->width;
    cursor.image.height = reply->height;
    const std::uint32_t* data = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    cursor.image.argb.assign(data, data + count);
    return cursor;
}

bool XSession::PointerPosition(int* x, int* y)
{
    auto reply = Take(xcb_query_pointer_reply(s_->connection, xcb_query_pointer(s_->connection, s_->screen->root),
                                              nullptr));
    if (!reply)
        return false;
    *x = reply->root_x;
    *y = reply->root_y;
    return true;
}

WindowId XSession::ActiveWindow()
{
    const std::vector<std::uint32_t> value = s_->Cardinals(s_->screen->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return value.empty() ? 0 : value[0];
}

bool XSession::WindowRects(WindowId window, ScreenRect* frame, ScreenRect* client)
{
    ScreenRect contents;
    if (window == 0 || !s_->Rect(window, &contents))
        return false;
    *client = contents;
    *frame = contents;
    const std::vector<std::uint32_t> extents = s_->Cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() == 4) {
        // left, right, top, bottom; a window manager's wild answer is not trusted past the screen.
        const auto bounded = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 4096)); };
        frame->left -= bounded(extents[0]);
        frame->right += bounded(extents[1]);
        frame->top -= bounded(extents[2]);
        frame->bottom += bounded(extents[3]);
    }
    return true;
}

WindowId XSession::InnermostWindowAtPointer()
{
    int x = 0, y = 0;
    if (!PointerPosition(&x, &y))
        return 0;
    xcb_window_t found = XCB_NONE;
    xcb_window_t parent = s_->screen->root;
    // Window trees are shallow; the cap only guards against a server that answers in a loop.
    for (int depth = 0; depth < 64; ++depth) {
        const xcb_window_t child = s_->ChildAt(parent, x, y);
        if (child == XCB_NONE)
            break;
        found = parent = child;
    }
    return found;
}

WindowId XSession::TopWindowAtPointer()
{
    int x = 0, y = 0;
    if (!PointerPosition(&x, &y))
        return 0;
    return s_->ChildAt(s_->screen->root, x, y);
}

bool XSession::GrabHotKey(unsigned virtualKey, unsigned modifiers)
{
    UngrabHotKey();
    const std::uint32_t keysym = KeysymForVirtualKey(virtualKey);
    if (keysym == 0)
        return false;
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(s_->keysyms, keysym), &std::free);
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return false;
    s_->hotKeyCode = codes.get()[0];
    s_->hotKeyMask = ModifierMask(modifiers);
    // Caps Lock and Num Lock must not keep the key from being seen.
    bool grabbed = true;
    constexpr std::uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (std::uint16_t locks : kLocks) {
        xcb_generic_error_t* error = xcb_request_check(
            s_->connection, xcb_grab_key_checked(s_->connection, 1, s_->screen->root, static_cast<std::uint16_t>(s_->hotKeyMask | locks),
                                                 s_->hotKeyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            grabbed = grabbed && locks != 0;
            std::free(error);
        }
    }
    s_->hotKeyGrabbed = grabbed;
    return grabbed;
}

void XSession::UngrabHotKey()
{
    if (s_->hotKeyCode == 0)
        return;
    xcb_ungrab_key(s_->connection, s_->hotKeyCode, s_->screen->root, XCB_MOD_MASK_ANY);
    xcb_flush(s_->connection);
    s_->hotKeyCode = 0;
    s_->hotKeyGrabbed = false;
}

InputEvent XSession::Wait(int timeoutMs)
{
    xcb_flush(s_->connection);
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(s_->connection)) {
            Reply<xcb_generic_event_t> event(raw, &std::free);
            InputEvent out;
            switch (event->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                auto* key = reinterpret_cast<xcb_key_press_event_t*>(raw);
                const std::uint16_t mask = key->state & (XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
                out.kind = s_->hotKeyCode && key->detail == s_->hotKeyCode && mask == s_->hotKeyMask
                               ? InputEvent::HotKey
                               : InputEvent::KeyPress;
                return out;
            }
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE: {
                auto* button = reinterpret_cast<xcb_button_press_event_t*>(raw);
                out.kind = (event->response_type & 0x7f) == XCB_BUTTON_PRESS ? InputEvent::ButtonPress
                                                                             : InputEvent::ButtonRelease;
                out.button = button->detail;
                out.x = button->root_x;
                out.y = button->root_y;
                return out;
            }
            case XCB_MOTION_NOTIFY: {
                auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(raw);
                out.kind = InputEvent::Motion;
                out.x = motion->root_x;
                out.y = motion->root_y;
                return out;
            }
            case XCB_EXPOSE:
                out.kind = InputEvent::Expose;
                return out;
            default:
                break;
            }
        }
        if (xcb_connection_has_error(s_->connection))
            return {InputEvent::Woken};
        pollfd fds[2] = {{xcb_get_file_descriptor(s_->connection), POLLIN, 0}, {s_->wake[0], POLLIN, 0}};
        const int ready = poll(fds, 2, timeoutMs);
        if (ready == 0)
            return {InputEvent::Timeout};
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char drain[16];
            while (read(s_->wake[0], drain, sizeof drain) > 0) {
            }
            return {InputEvent::Woken};
        }
    }
}

void XSession::Wake()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(s_->wake[1], &byte, 1);
}

WindowId XSession::ShowSelectionWindow(const Pixels* frozen, Pointer pointer)
{
    State& s = *s_;
    xcb_connection_t* c = s.connection;
    const auto width = static_cast<std::uint16_t>(Width());
    const auto height = static_cast<std::uint16_t>(Height());
    s.font = xcb_generate_id(c);
    xcb_open_font(c, s.font, 6, "cursor");
    const std::uint16_t glyph = pointer == Pointer::Hand ? kGlyphHand : pointer == Pointer::Cross ? kGlyphCross : kGlyphArrow;
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_glyph_cursor(c, cursor, s.font, s.font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff);
    s.selection = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS;
    if (frozen) {
        s.frozen = xcb_generate_id(c);
        xcb_create_pixmap(c, s.screen->root_depth, s.frozen, s.screen->root, width, height);
        s.gc = xcb_generate_id(c);
        const std::uint32_t gcValues[] = {0xff0000u, 0};
        xcb_create_gc(c, s.gc, s.frozen, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
        s.PutPixels(s.frozen, *frozen);
        const std::uint32_t values[] = {s.frozen, 1, events, cursor};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, s.selection, s.screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s.screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    } else {
        const std::uint32_t values[] = {1, events, cursor};
        xcb_create_window(c, 0, s.selection, s.screen->root, 0, 0, width, height, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    }
    xcb_map_window(c, s.selection);
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, s.selection, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_free_cursor(c, cursor);
    auto grab = Take(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, s.selection,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    (void)grab; // without the grab the window still sees the pointer over it
    xcb_flush(c);
    return s.selection;
}

void XSession::CloseSelectionWindow()
{
    State& s = *s_;
    xcb_connection_t* c = s.connection;
    ShowHighlight({});
    for (xcb_window_t& w : s.highlight)
        if (w != XCB_NONE) {
            xcb_destroy_window(c, w);
            w = XCB_NONE;
        }
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    if (s.selection != XCB_NONE)
        xcb_destroy_window(c, s.selection);
    if (s.gc != XCB_NONE)
        xcb_free_gc(c, s.gc);
    if (s.frozen != XCB_NONE)
        xcb_free_pixmap(c, s.frozen);
    if (s.font != XCB_NONE)
        xcb_close_font(c, s.font);
    s.selection = s.frozen = s.gc = s.font = XCB_NONE;
    auto sync = Take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void XSession::RestoreFrozen(const ScreenRect& r)
{
    if (s_->frozen == XCB_NONE || r.Empty())
        return;
    xcb_copy_area(s_->connection, s_->frozen, s_->selection, s_->gc, static_cast<std::int16_t>(r.left),
                  static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                  static_cast<std::uint16_t>(r.Width()), static_cast<std::uint16_t>(r.Height()));
}

void XSession::DrawBand(const ScreenRect& r, int thickness)
{
    if (s_->gc == XCB_NONE)
        return;
    const std::uint32_t values[] = {XCB_GX_COPY, static_cast<std::uint32_t>(thickness)};
    xcb_change_gc(s_->connection, s_->gc, XCB_GC_FUNCTION | XCB_GC_LINE_WIDTH, values);
    // A wide line is centred on the path: keep it inside the rectangle.
    const int inset = thickness / 2;
    const xcb_rectangle_t rect{static_cast<std::int16_t>(r.left + inset), static_cast<std::int16_t>(r.top + inset),
                               static_cast<std::uint16_t>(std::max(0, r.Width() - 1 - 2 * inset)),
                               static_cast<std::uint16_t>(std::max(0, r.Height() - 1 - 2 * inset))};
    xcb_poly_rectangle(s_->connection, s_->selection, s_->gc, 1, &rect);
}

void XSession::DrawLabel(const std::string& text, int centreX, int centreY, ScreenRect* drawn)
{
    State& s = *s_;
    if (s.gc == XCB_NONE || text.empty() || text.size() > 255)
        return;
    xcb_connection_t* c = s.connection;
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 5, "fixed");
    std::vector<xcb_char2b_t> wide;
    for (char ch : text)
        wide.push_back({0, static_cast<std::uint8_t>(ch)});
    auto extents = Take(xcb_query_text_extents_reply(
        c, xcb_query_text_extents(c, font, static_cast<std::uint32_t>(wide.size()), wide.data()), nullptr));
    const int width = extents ? extents->overall_width : static_cast<int>(text.size()) * 6;
    const int ascent = extents ? extents->font_ascent : 10;
    const int height = extents ? extents->font_ascent + extents->font_descent : 13;
    const int left = (2 * centreX - width) / 2;
    const int top = (2 * centreY - height) / 2;
    const std::uint32_t values[] = {XCB_GX_INVERT, 0x00ffffffu, font};
    xcb_change_gc(c, s.gc, XCB_GC_FUNCTION | XCB_GC_PLANE_MASK | XCB_GC_FONT, values);
    xcb_poly_text_8(c, s.selection, s.gc, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top + ascent),
                    0, nullptr);
    // A poly-text item: its length, a delta of 0, then the characters.
    std::vector<std::uint8_t> item{static_cast<std::uint8_t>(text.size()), 0};
    item.insert(item.end(), text.begin(), text.end());
    xcb_poly_text_8(c, s.selection, s.gc, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top + ascent),
                    static_cast<std::uint32_t>(item.size()), item.data());
    const std::uint32_t restore[] = {XCB_GX_COPY, ~0u};
    xcb_change_gc(c, s.gc, XCB_GC_FUNCTION | XCB_GC_PLANE_MASK, restore);
    xcb_close_font(c, font);
    if (drawn)
        *drawn = {left, top, left + width, top + height};
}

void XSession::ShowHighlight(const ScreenRect& r)
{
    State& s = *s_;
    xcb_connection_t* c = s.connection;
    if (r.Empty()) {
        for (xcb_window_t w : s.highlight)
            if (w != XCB_NONE)
                xcb_unmap_window(c, w);
        s.highlighted = {};
        return;
    }
    constexpr int kThickness = 5;
    const ScreenRect sides[4] = {{r.left, r.top, r.right, r.top + kThickness},
                                 {r.left, r.bottom - kThickness, r.right, r.bottom},
                                 {r.left, r.top, r.left + kThickness, r.bottom},
                                 {r.right - kThickness, r.top, r.right, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        if (s.highlight[i] == XCB_NONE) {
            s.highlight[i] = xcb_generate_id(c);
            const std::uint32_t values[] = {0xff0000u, 1};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, s.highlight[i], s.screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, s.screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        }
        const std::uint32_t geometry[] = {static_cast<std::uint32_t>(sides[i].left), static_cast<std::uint32_t>(sides[i].top),
                                          static_cast<std::uint32_t>(std::max(1, sides[i].Width())),
                                          static_cast<std::uint32_t>(std::max(1, sides[i].Height())),
                                          XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, s.highlight[i],
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        xcb_map_window(c, s.highlight[i]);
    }
    s.highlighted = r;
}

void XSession::Flush()
{
    xcb_connection_t* c = s_->connection;
    auto sync = Take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace capture
