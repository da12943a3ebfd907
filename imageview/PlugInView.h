#pragma once
// The host window in which a decoder plug-in shows a file in a view window of its own (a media
// decoder plays movies and sounds, for example): it gives the plug-in the file, keeps the view
// window the size of the host window, lets the plug-in see key presses first and passes the
// plug-in's request for the double-click action on to its parent window. The viewer shows its
// current file in one; the browser keeps one to learn whether a file that is no picture can be
// viewed, and its previews show media files in one.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <QPointer>
#include <QWidget>

#include <string>

class COptions;
class ID_PlugIn;
class Image;
class PlugInManager;

// What ShowEntry answers besides 0 and the decoder's own codes.
enum : int {
    kPlugInViewNoPath = -1,
    kPlugInViewNotOffered = -2,
    kPlugInViewNoEntry = -3,
    kPlugInViewNoDecoder = -6,
};

class CPlugInView : public QWidget {
public:
    // previewMode: the view belongs to the browser's preview pane. Without a manager no file
    // is shown.
    CPlugInView(PlugInManager* manager, COptions* options, int previewMode, QWidget* parent);
    ~CPlugInView() override;

    // Whether a plug-in view would show the file: not in a preview with "PreviewMCI" off, not a
    // folder, and the enabled decoder of its extension's format offers a view for it.
    bool CanShowEntry(const std::string& path) const;
    // Shows the file, opened as image, in a new view; 0, or a negative code (the previous view
    // stays when it fails).
    int ShowEntry(const std::string& path, Image* image);
    // The same for a directory entry: a container is never shown, a shortcut shows its target.
    bool CanShow(const DirEntryRefCountPtr& entry);
    // Unlike ShowEntry, nothing stays shown when the entry's view cannot be made: what was shown
    // belongs to another entry.
    int Show(const DirEntryRefCountPtr& entry);
    void CloseView();
    // The media decoder's view is told on the next show that the options changed.
    void NoteOptionsChanged() { updatePending_ = 1; }
    // The file shown; empty when no view exists.
    const std::string& GetEntry() const { return entry_; }
    QWidget* GetViewWindow() const { return viewWindow_.data(); }
    // Offers a key or other event to the plug-in first; true when the plug-in consumed it.
    bool PreTranslateMessage(const QEvent* event);

protected:
    // The full display path of the file; false when it cannot be had (the file is gone).
    virtual bool GetDisplayPath(const std::string& path, std::string* displayPath) const;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static intptr_t HostProc(LvxWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t SendToView(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void LayOut();

    PlugInManager* manager_;
    COptions* options_;
    const int previewMode_;
    std::string entry_;
    QPointer<QWidget> viewWindow_;
    LvxViewProc viewProc_ = nullptr;
    ID_PlugIn* decoder_ = nullptr;
    int formatIndex_ = -1;
    int updatePending_ = 0;
};
