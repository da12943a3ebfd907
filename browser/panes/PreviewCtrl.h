#pragma once
// The preview of one directory entry of a browser window: the picture decoded in the background
// at a reduced size (or a media file through a plug-in's own view), centred on a background of
// the thumbnail colour scheme. It follows the browser's notices (the entry under the mouse, the
// image basket's focused entry, removed, re-applied and re-fetched entries, option changes) and
// waits the "PreviewDelay" before it loads, so that sweeping the mouse over the list does not
// start a decode for every item.
//
// Threads: user-interface thread only; the browser notifies its observers on that thread.

#include "core/Observer.h"
#include "imageview/ImageView.h"
#include "model/DirEntry.h"

#include <QColor>
#include <QWidget>

#include <memory>

class CLumvexColorManager;
class CPlugInView;
class COptions;
class IBrowser;

// Ids, timers and the private message of the preview control.
enum : UINT {
    IDC_PREVIEW_CTRL = 101,
    IDC_PREVIEW_CTRL2 = 102,
    IDR_PREVIEW_MENU = 404,
    kPreviewLayoutMessage = 1123,
};
enum : UINT_PTR {
    kPreviewRefitTimer = 1025,
    kPreviewDelayTimer = 1026,
};
// The preview size modes ("PreviewMode") and the commands that select them.
enum : UINT {
    ID_PREVIEW_AUTOSIZE = 2120,
    ID_PREVIEW_ACTUAL = 2121,
    ID_PREVIEW_HALF = 2122,
    ID_PREVIEW_QUARTER = 2123,
    ID_PREVIEW_EIGHTH = 2124,
};
constexpr int kPreviewFitMode = 4;

// The command of a size mode (-1 for none) and the zoom of modes 0-3 (0 for the others).
UINT PreviewModeCommand(int mode);
double PreviewModeZoom(int mode);
// The scale that fits a page of pw x ph into tw x th without enlarging it.
double PreviewFitScale(int pw, int ph, int tw, int th);
// The background: the scheme's colour, or with scheme 0 the window colour lightened halfway
// towards 239.
COLORREF PreviewBackground(int scheme, COLORREF schemeBack, COLORREF windowColour);

// The image view of the preview, painting with the window's colour management when it is on.
class CPreviewImageView : public ImageView {
public:
    CPreviewImageView(QWidget* parent, CLumvexColorManager* colorManager);

    void DrawImage(QPainter& painter, const QRect& paint) override;
    bool PrepareColourMatch(icm::IcmContext* dc) override;
    // The size that mode 4 fits the picture into.
    SIZE TargetSize() const { return displaySize_; }
    bool ColorManaged() const { return colorManaged_; }
    // The catalogue thumbnail standing in for the picture.
    bool HasPlaceHolder() const { return overlay_ != nullptr; }

private:
    CLumvexColorManager* colorManager_;
    bool colorManaged_ = false;
};

class CPreviewCtrl : public QWidget, public MessageHandler, public Observer {
public:
    // The browser outlives the control; colorManager may be null.
    CPreviewCtrl(IBrowser* browser, CLumvexColorManager* colorManager);
    // Leaves the browser's observers before anything else goes.
    ~CPreviewCtrl() override;

    // Makes the window's views and joins the browser's observers; the window stays hidden.
    void Create(QWidget* parent, const char* name, UINT id);
    UINT ControlId() const { return id_; }

    bool LoadEntry(DirEntryRefCountPtr entry);
    void ClearPreview();
    // Closes the shown picture, decoded or not, so that its file is free; the entry stays for
    // ReloadCurrent.
    void ReleasePicture();
    void ReloadCurrent();
    void Redecode();
    void ApplySizeMode();
    void ApplyDisplayOptions(DWORD changeFlags);
    void LayoutViews();
    // What the window does when shown or hidden (the preview bar calls it directly too).
    void OnShowWindow(bool show);
    void OnTimer(UINT_PTR id);

    bool Update(Observable* observable, void* hint) override;
    LRESULT WindowProc(Message& message) override;

    const DirEntryRefCountPtr& CurrentEntry() const { return current_; }
    CPreviewImageView* GetImageView() const { return imageView_.get(); }
    CPlugInView* GetPlugInView() const { return plugInView_; }
    QColor BackgroundColour() const { return background_; }

protected:
    // The window timers and the mouse: tests put a clock and a mouse of their own here.
    virtual void StartTimer(UINT_PTR id, UINT elapseMs);
    virtual void StopTimer(UINT_PTR id);
    virtual bool IsLeftButtonDown() const;
    // Starts the background decode of the shown picture.
    virtual void StartDecode();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int PreviewMode();
    int PreviewDelay();
    void StartDelay();
    void OnDelayTimer();
    void OnRefitTimer();
    void OnDoubleClick();
    void ShowPlaceHolder();
    bool ColorManagementOn() const;

    DirEntryRefCountPtr current_;
    DirEntryRefCountPtr pending_;
    DirEntryRefCountPtr basket_;
    std::unique_ptr<CPreviewImageView> imageView_;
    IBrowser* browser_;
    CPlugInView* plugInView_ = nullptr; // a child window
    int reload_ = 0;
    CLumvexColorManager* colorManager_;
    QColor background_;
    bool attached_ = false;
    UINT id_ = 0;
};
