#pragma once
// The first pass's image of a layout tree, written through the burner to a file and listed.

#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/disc/testing/FakeDrive.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/Tools.h"

#include <QObject>
#include <string>

namespace discimage {

// The files and folders of the image the first pass writes of the layout, as xorriso lists them.
inline std::string BurnedImageListing(const DiscNodeList& list, const std::string& iso, const std::string& scratch)
{
    const bool openedThreads = ThreadLib::Initialize() != 0;
    uitest::TestApplication();
    disc::testing::FakeBay bay;
    bay.AddDrive("LUMVEX CDRW");
    QObject window;
    const HWND handle = WindowHandle(&window);
    bool done = false;
    SetMessageProc(handle, [&](Message& m) -> LRESULT {
        if (m.message == kImageDoneMessage && m.lParam == 1)
            done = true;
        return 0;
    });
    std::string listed;
    {
        CBurnerWrapper burner;
        int tooLarge = 0;
        if (burner.Initialize() && burner.SetImageFileTarget(iso, 0, false) && burner.LoadMedium() &&
            burner.SetNotifyWindow(handle) && burner.StartRecording(1, &tooLarge, 360000, list, "DISC") &&
            uitest::RunUntil([&] { return done; }))
            listed = testsupport::RunTool({"xorriso", "-indev", iso, "-find", "/", "-maxdepth", "1"}, "", scratch);
        burner.FreeImageFileSystem();
        burner.ReleaseMedium();
        burner.CloseAllWriters();
    }
    if (openedThreads)
        ThreadLib::Shutdown();
    return listed;
}

} // namespace discimage
