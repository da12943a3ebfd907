#pragma once
// The browser and viewer frames as the application object opens, idles and closes them. They
// are the frames' outlines: the browser and viewer windows grow inside them.
//
// A frame is in the catalogue's notice list from its construction to its destruction, and
// tells the application object that it closed when its window is destroyed (WM_DESTROY), so
// the application's tables never hold a dead frame.
//
// Threads: user-interface thread only.

#include "core/DBNotificationHandlers.h"
#include "platform/ui/Frame.h"
#include "viewer/Viewer.h"

#include <memory>

#include <string>
#include <vector>

class CDataManagerContext;
class COptions;
class CLumvexColorManager;

// A device or offline-disc request as a browser received it (message and record).
struct ReceivedDeviceRequest {
    UINT message = 0;
    int kind = 0;
    std::string text;
};

// The user data that marks the program's frame windows among the top-level windows.
inline constexpr LONG_PTR kFrameWindowMarker = static_cast<LONG_PTR>(0xDEADBEEF);

// What frames share: their window, their catalogue notices and their closing.
class CLumvexFrame : public CommandFrame, public IBrowser {
public:
    CLumvexFrame(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
                 CLumvexColorManager* colorManager);
    ~CLumvexFrame() override;

    HWND GetFrameWndFromIBrowser() override { return frame_; }
    CDataManagerContext* GetContext() const { return context_; }
    COptions* GetOptions() const { return options_; }
    CLumvexColorManager* GetColorManager() const { return colorManager_; }
    // The payloads of the catalogue changes received, oldest first.
    const std::vector<WPARAM>& GetCatalogueChanges() const { return catalogueChanges_; }

    virtual BOOL OnIdle(LONG count) { return FALSE; }
    LRESULT WindowProc(Message& message) override;
    // Leaves the catalogue's notice list for good (before the list itself goes).
    void LeaveNotices();

protected:
    // The frame's window is going: the application object forgets it.
    virtual void OnClosed(CDataManagerContext* context) = 0;

    CDataManagerContext* context_;
    CDBNotificationHandlers* handlers_;
    COptions* options_;
    CLumvexColorManager* colorManager_;
    HWND frame_ = nullptr;
    std::vector<WPARAM> catalogueChanges_;
    bool closed_ = false;
};

class CBrowser : public CLumvexFrame {
public:
    using CLumvexFrame::CLumvexFrame;
    ~CBrowser() override;

    // Loads the frame from its resource and shows it.
    bool Create();
    // The browser browses there; an empty path is the starting place.
    void NavigateToPath(const char* path);
    const std::string& GetPath() const { return path_; }
    BOOL OnIdle(LONG count) override;
    LRESULT WindowProc(Message& message) override;
    // The device and offline-disc requests received, oldest first; acquisition takes them.
    const std::vector<ReceivedDeviceRequest>& GetDeviceRequests() const { return deviceRequests_; }

protected:
    void OnClosed(CDataManagerContext* context) override;

private:
    std::string path_;
    std::vector<ReceivedDeviceRequest> deviceRequests_;
};

class Viewer : public CLumvexFrame, public ViewerHost {
public:
    using CLumvexFrame::CLumvexFrame;
    ~Viewer() override;

    // Loads the frame from its resource; the caller shows it.
    bool Create();
    void Show();
    // The pictures to show; current is the index of the first one shown.
    bool Open(const std::vector<std::string>& paths, int current);
    // The paths of the open requests received (the picture list itself is GetPictures's).
    const std::vector<std::string>& GetPaths() const { return paths_; }
    // The picture list and the picture area; null when the program has no plug-in manager.
    ViewerPictures* GetPictures() const { return pictures_.get(); }
    // The caption: the current picture's name (or full path), then the product.
    void UpdateTitle() override;
    void OnCurrentChanged() override;
    bool ConnectCatalogue() override;
    // Observers of the viewer hear of its current picture (hint 11) and changed entries.
    void NotifyObservers(void* hint) override { Notify(hint); }
    // The flags of the last open request (ViewerOpenRequest).
    int GetOpenFlags() const { return openFlags_; }
    // Starts watching the folder for new pictures; false when it is not a folder.
    bool StartFolderSync(const std::string& folder);
    const std::string& GetSyncFolder() const { return syncFolder_; }
    void StartSlideShow() { slideShowRunning_ = true; }
    bool IsSlideShowRunning() const { return slideShowRunning_; }
    LRESULT WindowProc(Message& message) override;
    // A hidden viewer pauses its work and wants no more idle time.
    BOOL OnIdle(LONG count) override;

    // ---- Placement, full screen and sizing to the picture (ViewerWindow.cpp) ----
    // Full screen is a frame without caption over the whole monitor, without menu, main tool
    // bar and status bar; leaving it brings back the windowed placement and the bars.
    bool IsFullScreen() const override;
    void SetFullScreen(bool on) override;
    bool IsMaximized() const override;
    bool IsMinimized() const override;
    void ShowFrame(int showCmd) override;
    int RestorePlacement() override;
    void SavePlacement() override;
    void SetAlwaysOnTop(bool on) override;
    bool GetAvailableArea(bool whole, SIZE* area) const override;
    void SizeWindowToPicture() override;
    void ApplyColorProfile(Image* picture) override;

protected:
    void OnClosed(CDataManagerContext* context) override;
    void keyPressEvent(QKeyEvent* event) override;
    // WM_SIZE: the picture area follows the frame's size and state.
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:

    std::unique_ptr<ViewerPictures> pictures_;
    bool catalogueWarned_ = false;
    bool catalogueConnected_ = false;
    std::vector<std::string> paths_;
    int openFlags_ = 0;
    std::string syncFolder_;
    bool slideShowRunning_ = false;

    void OnSize();
    void ShowBars(bool menu, bool toolBar, bool statusBar);
    // The frame's parts around the picture: bars, docked panes and the window frame.
    QSize ChromeSize() const;
    // Set while the frame changes its own size or state, which the system did not ask for.
    int ownSizing_ = 0;
};
