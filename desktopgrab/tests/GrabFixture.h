#pragma once
// What the capture tests share: a private X screen (DISPLAY points at it), a host that records
// the tips, icon removals and clipboard pictures and pauses not at all, a window that counts
// the completion messages, callbacks that keep what they are handed, and a pattern shown on
// the screen by a window of the test's own connection.

#include "desktopgrab/CaptureGeometry.h"
#include "desktopgrab/DesktopGrab.h"
#include "desktopgrab/GrabHost.h"

#include "platform/sync/Sync.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "testsupport/XServer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace grabtest {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class RecordingHost : public desktopgrab::IGrabHost {
public:
    void ShowTip(const std::string& text, const std::string& title) override
    {
        std::lock_guard<std::mutex> hold(lock);
        tips.emplace_back(text, title);
    }
    void RemoveIcon() override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++removals;
    }
    bool OfferToClipboard(const capture::Pixels& picture) override
    {
        std::lock_guard<std::mutex> hold(lock);
        clipboard.push_back(picture);
        return true;
    }
    void Pause(int) override {}

    std::vector<std::pair<std::string, std::string>> Tips()
    {
        std::lock_guard<std::mutex> hold(lock);
        return tips;
    }

    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> tips;
    int removals = 0;
    std::vector<capture::Pixels> clipboard;
};

// What the callbacks were handed; the callbacks run on the capture thread.
struct Delivered {
    std::mutex lock;
    std::vector<std::vector<std::uint8_t>> dibs;
    int clipboardDone = 0;
};
Delivered& Received();
int KeepDib(void* block, std::size_t size);
int CountClipboardDone();

// The picture a DIB of PackDib holds, read back.
capture::Pixels UnpackDib(const std::vector<std::uint8_t>& dib);

class GrabFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GrabberSettings Settings(int source, int trigger, int destination) const;
    // Runs the event loop until the completion message came (false after the deadline).
    bool WaitForDone(int count = 1);
    // The DIB callback's last picture.
    capture::Pixels LastPicture();

    std::string display;
    RecordingHost host;
    QObject receiver;
    HWND notify = nullptr;
    int done = 0;
    bool doneHadWait = false;
};

// Runs xdotool on the fixture's display; true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments);

// A window of the test's own connection at the rectangle, showing the picture.
class PatternWindow {
public:
    PatternWindow(const capture::Pixels& picture, const capture::ScreenRect& at, bool overrideRedirect = true);
    ~PatternWindow();
    std::uint32_t Id() const { return window_; }
    // Makes it the active window that the window manager names, with frame extents.
    void MakeActive(int left, int right, int top, int bottom);

private:
    void* connection_ = nullptr;
    std::uint32_t window_ = 0;
};

capture::Pixels Pattern(int width, int height);

} // namespace grabtest
