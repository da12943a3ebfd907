#pragma once
// What the program's frames (browsers and viewers) share: the frame window, the window's
// data-manager context, options set and colour manager, membership of the catalogue's notice
// list, and the one moment their window goes.
//
// A frame is in the catalogue's notice list from its construction to its destruction, and
// tells its owner that it closed when its window is destroyed (WM_DESTROY), so the owner's
// tables never hold a dead frame.
//
// Threads: user-interface thread only, except GetFrameWndFromIBrowser (any thread).

#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "platform/ui/Frame.h"

#include <vector>

class CDataManagerContext;
class COptions;
class CLumvexColorManager;

// The user data that marks the program's frame windows among the top-level windows.
inline constexpr LONG_PTR kFrameWindowMarker = static_cast<LONG_PTR>(0xDEADBEEF);

// Frames are view-filter browsers: the browser serves every operation, a viewer keeps the
// defaults.
class CLumvexFrame : public CommandFrame, public IViewFilterBrowser {
public:
    CLumvexFrame(HINSTANCE instance, CDataManagerContext* context, CDBNotificationHandlers* handlers,
                 COptions* options, CLumvexColorManager* colorManager);
    ~CLumvexFrame() override;

    HWND GetFrameWndFromIBrowser() override { return frame_; }
    CDataManagerContext* GetContext() const { return context_; }
    CDataManagerContext* GetDataContext() override { return context_; }
    COptions* GetOptions() override { return options_; }
    // Joins the list (once) after the context connected the catalogue.
    void SetNotificationHandlers(CDBNotificationHandlers* handlers) override;
    CLumvexColorManager* GetColorManager() const { return colorManager_; }
    // The payloads of the catalogue changes received, oldest first.
    const std::vector<WPARAM>& GetCatalogueChanges() const { return catalogueChanges_; }

    virtual BOOL OnIdle(LONG count) { return FALSE; }
    // The thumbnail size bar changed "ThumbWidth": at once (final false) and, half a second
    // after the last change, once more with final set.
    virtual void OnThumbSizeChanged(bool final) {}
    LRESULT WindowProc(Message& message) override;
    // Leaves the catalogue's notice list for good (before the list itself goes).
    void LeaveNotices();

protected:
    // The frame's window is going: the owner forgets it.
    virtual void OnClosed(CDataManagerContext* context) = 0;
    // A catalogue change arrived (WM_CATALOGCHANGE); after it was recorded.
    virtual void OnCatalogueChange(WPARAM flags) {}
    // Runs OnClosed once, whether the window was destroyed or the frame deleted first.
    void CloseOnce();

    CDataManagerContext* context_;
    CDBNotificationHandlers* handlers_;
    COptions* options_;
    CLumvexColorManager* colorManager_;
    HWND frame_ = nullptr;
    std::vector<WPARAM> catalogueChanges_;
    bool closed_ = false;
};
