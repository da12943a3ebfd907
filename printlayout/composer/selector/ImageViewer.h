#pragma once
// The chooser's picture viewer: a frame with a tool bar over CImageViewWnd, which shows one
// picture of a list at a time through ImageView. It steps through the pictures and the pages
// of a picture, zooms in fixed steps and sizes itself around the picture within the work
// area. The chooser takes no input while a viewer is open.
//
// Threads: the user-interface thread; the display decodes on its own thread.

#include "platform/base/Types.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class Image;
class ImageView;
class PlugInManager;
class QToolBar;

enum : UINT {
    ID_VIEWER_ZOOM_IN = 35774,
    ID_VIEWER_ZOOM_OUT = 35775,
    ID_VIEWER_ACTUAL_SIZE = 35776,
    ID_VIEWER_PREVIOUS_PICTURE = 35792,
    ID_VIEWER_NEXT_PICTURE = 35793,
    ID_VIEWER_PREVIOUS_PAGE = 35794,
    ID_VIEWER_NEXT_PAGE = 35795,
    ID_VIEWER_SPARE = 35796, // has a button, no handler
};

inline constexpr int kViewerZoomSteps[] = {5,   10,  15,  20,   30,   50,   70,   100,  150,  200,
                                           300, 500, 700, 1000, 1500, 2000, 3000, 5000, 7000, 10000};
// The index of the first step nearest to percent. Every step counts: the platform answers the
// NT family, which the shorter list of 14 steps was kept for the others.
int NearestZoomIndex(int percent);
// The first step above percent (10000 at the top); the last one below it (5 at the bottom).
int ZoomInStep(int percent);
int ZoomOutStep(int percent);

// The frame's outer rectangle for a picture at zoom: the zoomed picture (each side at most
// 32000) plus the bar height and the frame's own decoration, at least 200 and at most the
// work area wide, at most the work area high, centred on where the frame stood and pushed
// back inside the work area.
QRect FitViewerFrame(int pictureWidth, int pictureHeight, double zoom, int barHeight, QSize decoration,
                     const QRect& frame, const QRect& workArea);

class CImageViewerFrame;

class CImageViewWnd : public QWidget {
public:
    enum { kControlId = 4035 };

    CImageViewWnd(PlugInManager& manager, CImageViewerFrame* frame);
    ~CImageViewWnd() override;

    void AddPath(const std::string& path) { paths_.push_back(path); }
    int GetCount() const { return static_cast<int>(paths_.size()); }
    int GetCurrentIndex() const { return current_; }
    int GetZoom() const { return zoom_; }
    int GetZoomIndex() const { return zoomIndex_; }
    Image* GetPicture() const { return picture_.get(); }
    bool HasPages() const;
    int GetPage() const;
    int GetPageCount() const;

    void Start();
    bool MoveTo(int index);
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    // Previous (-1) or next (+1) page; nothing for an animation or beyond the pages.
    void StepPage(int delta);
    void FitFrameToImage();
    QString TitleText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadCurrent();
    void SetZoom(int percent);
    void UpdateTitle();

    PlugInManager& manager_;
    CImageViewerFrame* frame_;
    std::unique_ptr<ImageView> display_;
    std::unique_ptr<Image> picture_;
    std::vector<std::string> paths_;
    int current_ = 0;
    int zoom_ = 100;
    int zoomIndex_ = 7;
};

class CImageViewerFrame : public QMainWindow {
public:
    explicit CImageViewerFrame(PlugInManager& manager);
    ~CImageViewerFrame() override;

    CImageViewWnd* GetViewer() const { return viewer_; }
    // Blocks the owner until this frame closes, then shows the frame around the first picture.
    void Create(QWidget* owner);
    void OnCommand(UINT id, bool fromToolBar);
    bool IsCommandEnabled(UINT id) const;
    int BarHeight() const;
    QRect WorkArea() const;
    QSize Decoration() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void SetCommandEnabled(UINT id, bool on);
    void UpdatePictureButtons();
    void UpdatePageButtons();
    void MoveCursorToButton(UINT id);

    CImageViewWnd* viewer_;
    QToolBar* toolBar_ = nullptr;
    QPointer<QWidget> owner_;
    int pictureCount_ = 0;
    bool cursorFollowsButton_ = true;
};
