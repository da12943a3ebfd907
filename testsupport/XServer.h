#pragma once
// A private X server (Xvfb) for a test that must run on a real display, ended with the test,
// and the re-run of one disabled case of this test executable on it.

#include "testsupport/Tools.h"

#include <string>
#include <vector>

namespace testsupport {

// Whether the program is found on PATH.
bool Installed(const std::string& tool);

class PrivateXServer {
public:
    // An Xvfb screen of width x height at 24 bits; Display() is empty when it did not start.
    PrivateXServer(int width, int height);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return display_; }
    // Whether the server started and has not ended since.
    bool Running();
    // Whether Xvfb is installed.
    static bool Available();

private:
    int pid_ = -1;
    std::string display_;
};

// The X server of this size that the process's on-screen cases share: started on first use (and
// again should it have ended), stopped when the process ends. Empty when Xvfb did not start.
// A server costs about as much to start as a short case takes, and the cases run one at a
// time, each in a process of its own that leaves nothing on the screen when it ends.
std::string SharedXServerDisplay(int width, int height);

// Runs the disabled case filter ("Suite.DISABLED_Case") of this executable on the display with
// the xcb platform, passing the screenshot path in LUMVEX_SCREENSHOT and the environment's
// "NAME=value" settings. A case still running after limitSeconds is ended and fails with a
// message that says so, well inside ctest's own timeout.
inline constexpr int kOnScreenCaseLimitSeconds = 120;
ToolAnswer RunCaseOnDisplay(const std::string& display, const std::string& filter, const std::string& screenshot,
                            int limitSeconds = kOnScreenCaseLimitSeconds,
                            const std::vector<std::string>& environment = {});

} // namespace testsupport
