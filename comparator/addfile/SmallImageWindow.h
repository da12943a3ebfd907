#pragma once
// The small image window that the add-file list opens on its pictures: a frame
// (CImageViewFrame) with a tool bar over an image window (CImageViewWnd2) that shows one
// picture at a time through the program's ImageView. The user steps through the files and the
// pages of a file, zooms in fixed steps and switches to full screen; the frame keeps its owner
// disabled while it is open (window-modal) and enables it again when it closes.
//
// Full screen is done by geometry, not by the window manager's full-screen state, so that the
// saved rectangles put the frame back where it was.
//
// Threads: the user-interface thread; the view decodes on its own decode thread.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class Image;
class ImageView;
class PlugInManager;
class QToolBar;

// Commands of the frame and the image window.
enum : UINT {
    ID_SMALLVIEW_ZOOM_IN = 23055,
    ID_SMALLVIEW_ZOOM_OUT = 23056,
    ID_SMALLVIEW_ZOOM_100 = 23057,
    ID_SMALLVIEW_FIT_SCREEN = 23058,
    ID_SMALLVIEW_FULL_SCREEN_ITEM = 23059,
    ID_SMALLVIEW_PAGE_PREVIOUS = 23060,
    ID_SMALLVIEW_PAGE_NEXT = 23061,
    ID_SMALLVIEW_PAGE_FIRST = 23062,
    ID_SMALLVIEW_PAGE_LAST = 23063,
    ID_SMALLVIEW_PREVIOUS_IMAGE = 23069,
    ID_SMALLVIEW_NEXT_IMAGE = 23070,
    ID_SMALLVIEW_PREVIOUS_PAGE = 23071,
    ID_SMALLVIEW_NEXT_PAGE = 23072,
    ID_SMALLVIEW_FULL_SCREEN = 23073,
};

// The zoom steps in percent.
inline constexpr int kSmallViewZoomSteps[] = {5,   10,   15,   20,   30,   50,   70,   100,  150,  200,
                                              300, 500,  700,  1000, 1500, 2000, 3000, 5000, 7000, 10000};
// The index of the step nearest to percent (the first one on a tie).
int NearestZoomStep(int percent);
// The first step above percent (10000 at the top) and the last one below it (5 at the bottom).
int ZoomStepAbove(int percent);
int ZoomStepBelow(int percent);

// What a frame needs to know to fit itself: its borders and caption around the client area.
struct FrameDecor {
    int borderX = 4;
    int borderY = 4;
    int caption = 0;
};
// The frame's outer rectangle for a page of (pageWidth, pageHeight) at zoom with a 30-pixel
// tool bar: at least 200 wide, within the work area, centred where the frame stood. The
// zoomed size is worked out in 64 bits and held at 32000 before anything is added to it.
QRect FitFrameRect(int pageWidth, int pageHeight, double zoom, const QRect& frame, const QRect& workArea,
                   const FrameDecor& decor);
// The zoom in percent that fits a page into the work area (1 to 10000), 0 for a page without
// size; raised to 100 unless shrinking is allowed, lowered to 100 unless enlarging is.
int ZoomForWorkArea(int pageWidth, int pageHeight, const QRect& workArea, const FrameDecor& decor, bool shrink,
                    bool enlarge);

class CImageViewFrame;

class CImageViewWnd2 : public QWidget, public MessageHandler {
public:
    enum { kControlId = 23030 };

    CImageViewWnd2(PlugInManager& manager, CImageViewFrame* frame);
    ~CImageViewWnd2() override;

    void SetGamma(double gamma) { gamma_ = gamma; }
    void AddFile(const std::string& path) { files_.push_back(path); }
    int GetFileCount() const { return int(files_.size()); }
    int GetCurrentIndex() const { return current_; }
    // The current file's path; empty when there is none.
    std::string GetCurrentPath() const;
    Image* GetImage() const { return image_.get(); }
    ImageView& View() const { return *view_; }
    int GetZoomPercent() const { return zoomPercent_; }
    int GetZoomStep() const { return zoomStep_; }

    // Creates the view and shows the first file.
    void Start();
    void ShowCurrent();
    int NextImage(bool wrap);
    int PreviousImage(bool wrap);
    void OnCommand(UINT id);
    void ZoomIn();
    void ZoomOut();
    void ZoomTo(int percent);
    void ZoomToWorkArea(bool shrink, bool enlarge);
    void ChangePage(UINT id);
    bool HasPages();
    int GetPage() const;
    int GetPageCount() const;
    void FitFrameToImage();
    void UpdateTitle();
    QString TitleText() const;

    LRESULT WindowProc(Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetZoomPercent(int percent);
    bool HasPicture() const;

    PlugInManager& manager_;
    CImageViewFrame* frame_;
    std::vector<std::string> files_;
    int current_ = 0;
    std::unique_ptr<ImageView> view_;
    std::unique_ptr<Image> image_;
    double gamma_ = 1.0;
    int zoomPercent_ = 100;
    int zoomStep_ = 7;
};

class CImageViewFrame : public QMainWindow {
public:
    explicit CImageViewFrame(PlugInManager& manager);
    ~CImageViewFrame() override;

    CImageViewWnd2* ImageWindow() const { return image_; }
    // Opens the frame over owner; the caller has disabled the owner.
    void Show(QWidget* owner);
    void OnCommand(UINT id, bool fromToolBar);
    void ToggleFullScreen();
    bool IsFullScreenOn() const { return fullScreen_; }
    bool IsCommandEnabled(UINT id) const;
    void SetCommandEnabled(UINT id, bool on);
    // The buttons after a change of file, and after a change of page.
    void UpdateImageButtons();
    void UpdatePageButtons();
    FrameDecor Decor() const;
    QRect WorkArea() const;
    void MarkChanged() { changedInFullScreen_ = true; }
    QToolBar* ToolBar() const { return toolBar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void MoveCursorToButton(UINT id);

    CImageViewWnd2* image_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QPointer<QWidget> owner_;
    int files_ = 0;
    bool fullScreen_ = false;
    bool changedInFullScreen_ = false;
    QRect savedFrame_;
};
