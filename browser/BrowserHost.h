#pragma once
// What a browser frame needs of the program that made it, without knowing the application
// object: the program tells it when the frame (or the frame's own viewer) closes, counts the
// visible frames, says whether this is the user's first run, takes the restart request of a
// catalogue conversion, and names the product language under which the docking layout is kept.
// The application installs one host at start-up; without a host a browser closes on its own
// (it shuts its context down and deletes it) and answers as a single window.
//
// Threads: user-interface thread only.

#include <string>

class CBrowser;
class CDataManagerContext;
class CLumvexFrame;

class IBrowserHost {
public:
    virtual ~IBrowserHost() = default;
    // The frame's window is gone; the host forgets the frame and ends the context.
    virtual void OnBrowserClosed(CBrowser* browser, CDataManagerContext* context) = 0;
    // The browser's own viewer goes with it.
    virtual void OnViewerClosed(CLumvexFrame* viewer) = 0;
    virtual int CountVisibleFrames() = 0;
    virtual bool IsFirstUserRun() = 0;
    virtual void SetRestartFlag(int restart) = 0;
    // The product language of the layout sections ("70\<language>\Settings2").
    virtual std::string GetLanguage() = 0;
};

// Null removes it. The host must outlive every browser.
void SetBrowserHost(IBrowserHost* host);
IBrowserHost* BrowserHost();

// The language of the layout sections without a host.
inline constexpr char kDefaultLayoutLanguage[] = "CHT";
