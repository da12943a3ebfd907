#pragma once
// The opening every on-screen test shares: it is skipped where Xvfb or a program the case drives
// is missing; otherwise a disabled case of this executable runs on a private X server, must pass,
// and must leave the screenshot it promises. Header only: the screenshot is read with QImage, so
// only test executables that link Qt Gui include it.

#include "testsupport/TempDir.h"
#include "testsupport/XServer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// What the case leaves at the path it is given in LUMVEX_SCREENSHOT.
enum class Screenshot {
    None,     // nothing
    OfScreen, // a grab of the whole screen, so of the screen's size
    OfWindow, // a grab of one window, of any size
};

struct OnScreenCase {
    std::string filter{}; // the disabled case(s) to run: "Suite.DISABLED_Case"
    int width = 1024;
    int height = 768;
    std::vector<std::string> tools{}; // programs the case drives besides the X server (xdotool, xclip)
    Screenshot screenshot = Screenshot::OfScreen;
    // The X libraries keep caches until the process ends, which the leak checker would count.
    bool ignoreLeaks = false;
    // What the screenshot must show besides its size, read back from the file the case wrote.
    std::function<void(const QImage&)> inspect{};
    // How long the case may run; a case that strings many windows together may take longer.
    int limitSeconds = kOnScreenCaseLimitSeconds;
};

// Runs the case on the process's shared X server of the case's size and checks its end. Where a program is missing the
// calling test is skipped, so call this as the whole of a test's body. A screenshot is kept where
// LUMVEX_KEEP_SCREENSHOT names, to be looked at after the run.
inline void RunOnScreenCase(const OnScreenCase& onScreen)
{
    std::vector<std::string> needed{"Xvfb"};
    needed.insert(needed.end(), onScreen.tools.begin(), onScreen.tools.end());
    for (const std::string& tool : needed) {
        if (!Installed(tool)) {
            GTEST_SKIP() << tool << " is missing";
        }
    }
    const std::string display = SharedXServerDisplay(onScreen.width, onScreen.height);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    TempDir folder("lumvex-onscreen");
    const std::string shot = folder.file("screen.png");
    std::vector<std::string> environment;
    if (onScreen.ignoreLeaks) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0");
    }
    const ToolAnswer run = RunCaseOnDisplay(display, onScreen.filter, shot, onScreen.limitSeconds, environment);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    if (onScreen.screenshot == Screenshot::None)
        return;
    const QImage image(QString::fromStdString(shot));
    EXPECT_FALSE(image.isNull()) << "the screenshot was kept";
    if (onScreen.screenshot == Screenshot::OfScreen) {
        EXPECT_EQ(image.size(), QSize(onScreen.width, onScreen.height)) << "the screenshot is of the whole screen";
    }
    if (onScreen.inspect && !image.isNull())
        onScreen.inspect(image);
    if (const char* keep = std::getenv("LUMVEX_KEEP_SCREENSHOT"); keep && *keep && !image.isNull())
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

} // namespace testsupport
