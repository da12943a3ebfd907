#pragma once
// The photo editor's windows: every picture opens in an editor window of its own
// (CQORPhotoEditorFrame, here the frame that holds the file, its settings and its worker, until
// the editor's panes arrive), and the window list opens, finds, tiles and closes them. The
// program ends when the last window has closed.
//
// Threads: the main thread only. Long work of a window runs on its worker
// (CQORPhotoEditorThread), whose results come back here; a window whose work runs disables
// its picture commands meanwhile.

#include "photoeditor/EditorWorker.h"
#include "photoeditor/Settings.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class EditorWindowList;

class CQORPhotoEditorFrame : public QWidget {
public:
    explicit CQORPhotoEditorFrame(EditorWindowList& list);
    ~CQORPhotoEditorFrame() override;

    // Message 0x8002: the file (or pattern) into this window; temporary for "/[TEMP]" files.
    void OpenFile(const std::string& path, int temporary);
    // Message 0x8008: one path a line; the first goes into this window when it is empty, every
    // other into a window of its own.
    void OpenFileList(const std::string& text, int flag);

    // Places and shows the window as "SaveWindowState" says: 0 the stored placement, 1 the
    // stored size only ("WindowSizeCX" -1 keeps the size), 2 the default placement.
    void RestoreWindowState();

    // Message 0x8004: the tip of the day, unless the user turned it off for start-up.
    void ShowTipAtStartup();

    bool HoldsPicture() const { return !path_.empty(); }
    const std::string& CurrentPath() const { return path_; }
    int IsTemporaryFile() const { return temporary_; }
    void SetModified(bool modified) { modified_ = modified; }
    bool PictureCommandsEnabled() const { return !worker_.IsBusy(); }
    CQORPhotoEditorThread& Worker() { return worker_; }
    ProgramOptions& Options() { return options_; }
    ToolSettings& CurrentTools() { return tools_; }
    bool DrawTexturedBackground() const { return texturedBackground_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The save question of a modified picture; false when the user cancels.
    bool QueryClose();
    void UpdateTitle();

    EditorWindowList& list_;
    std::string path_;
    int temporary_ = 0;
    bool modified_ = false;
    ProgramOptions options_;
    ToolSettings tools_;
    bool texturedBackground_ = true;
    CQORPhotoEditorThread worker_;
};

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
};
