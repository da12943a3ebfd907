#pragma once
// The photo editor's windows: every picture opens in an editor window of its own
// (CQORPhotoEditorFrame, photoeditor/frame/EditorFrame.h), and the window list opens, finds,
// tiles and closes them. The
// program ends when the last window has closed.
//
// Threads: the main thread only. Long work of a window runs on its worker
// (CQORPhotoEditorThread), whose results come back here; a window whose work runs disables
// its picture commands meanwhile.

#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQORPhotoEditorFrame;
class PlugInManager;
class RecentFileList;

class EditorWindowList {
public:
    // lastClosed runs when the last window has closed (the program then ends).
    explicit EditorWindowList(std::function<void()> lastClosed = nullptr);
    ~EditorWindowList();
    EditorWindowList(const EditorWindowList&) = delete;
    EditorWindowList& operator=(const EditorWindowList&) = delete;

    CQORPhotoEditorFrame* OpenNewWindow();
    // Null when a window already shows the path (exact case; it comes forward) or an empty
    // window took it; otherwise the new window.
    CQORPhotoEditorFrame* OpenPath(const std::string& path, int temporary);
    CQORPhotoEditorFrame* OpenFileList(const std::string& text, int flag);
    // Closes every window but the caller's, newest first, and stops at the first refusal; then
    // the caller's own window, unless one refused. With no caller every window is closed.
    void CloseAllWindows(CQORPhotoEditorFrame* caller = nullptr);
    // Stacks the windows over the work area, each its full width and an equal share of its
    // height, and brings the caller forward.
    void TileWindows(const QRect& workArea, CQORPhotoEditorFrame* caller = nullptr);

    const std::vector<CQORPhotoEditorFrame*>& Windows() const { return windows_; }
    // The plug-ins the windows' image browsers decode with; until the program gives its own,
    // a manager with none loaded.
    void SetPlugIns(PlugInManager* manager) { plugIns_ = manager; }
    PlugInManager& PlugIns();
    // The files opened last, shared by the windows; read from the profile on first use.
    RecentFileList& RecentFiles();
    // The number of the next untitled picture (1, 2, ...).
    int NextUntitledNumber() { return ++untitled_; }

    // Called by a window that refuses to close and by one that is closing.
    void SetCloseRefused() { closeRefused_ = true; }
    void Closing(CQORPhotoEditorFrame* window);

private:
    void Add(CQORPhotoEditorFrame* window);
    static void BringForward(CQORPhotoEditorFrame* window);

    std::vector<CQORPhotoEditorFrame*> windows_;
    std::function<void()> lastClosed_;
    bool closeRefused_ = false;
    int untitled_ = 0;
    PlugInManager* plugIns_ = nullptr;
    std::unique_ptr<PlugInManager> ownPlugIns_;
    std::unique_ptr<RecentFileList> recentFiles_;
};
