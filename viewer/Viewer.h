#pragma once
// The viewer's picture area and picture list: the image window that fills the frame's client
// area, the ordered list of pictures, the three loaded pictures that make stepping fast (the one
// kept behind, the current one and the one read ahead), the single road by which the shown
// picture changes, the navigation and fitting commands, the load-complete and folder
// notices, and the idle decoding of the read-ahead picture. The frame window that holds it
// (menus, bars, panes) forwards its messages, keys and idle time here.
//
// Threads: user-interface thread only. The image view's decode thread reaches it only through
// the load-complete message that the view sends to the notify window.

#include "core/Handles.h"
#include "imageview/ImageView.h"
#include "platform/ui/Commands.h"
#include "plugins/host/Image.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDisplayOptions;
class COptions;
class CThumbnailOptions;
class CViewerOptions;
class PlugInManager;
class ViewerPictures;

// Messages that reach the viewer.
enum : UINT {
    WM_VIEWER_FOLDER_ENTRIES = WM_USER + 1, // lParam: const std::vector<std::string>* (full paths)
    WM_VIEWER_LOAD_COMPLETE = WM_USER + 2,  // forwarded by the image view
};

// Viewer commands handled here.
enum : UINT {
    ID_VIEWER_NEXT = 2153,
    ID_VIEWER_PREVIOUS = 2154,
    ID_VIEWER_FIRST = 2234,
    ID_VIEWER_LAST = 2236,
    ID_VIEWER_RELOAD = 2237,
    ID_VIEWER_FIT_PICTURE = 2253,
    ID_VIEWER_FIT_WIDTH = 2300,
    ID_VIEWER_FIT_HEIGHT = 2301,
};

// Zoom modes.
enum : int {
    kZoomActualSize = 0,
    kZoomFitWidth = 1,
    kZoomFitHeight = 2,
    kZoomFitPicture = 3,
    kZoomLock = 4,
};

// Play directions of GetNextIndex.
enum : int {
    kPlayForward = 0,
    kPlayBackward = 1,
    kPlayRandomForward = 2,
    kPlayRandomBackward = 3,
};

// The open request of message 1034: the pictures, the index of the one shown first, how they
// join the list (0 replace, 1 append, 2 insert before the current picture, 3 after it), and
// the flags.
struct ViewerOpenRequest {
    enum : int { kViewAll = 1, kFromMailbox = 2, kForEditor = 4 };
    std::vector<std::string> paths;
    int current = 0;
    int add = 0;
    int flags = 0;
};

// The message of a picture that cannot be opened, and its caption.
inline constexpr char kPictureMissingText[] =
    "圖像已不在指定的位置，或其路徑已經無效。\n若圖像存在於可卸除式媒體中，請重新插入該媒體。"
    "若路徑已被變更，請確認其是否還是一個有效的路徑。";
inline constexpr char kErrorCaption[] = "錯誤";

// The zoom that a fitting mode gives a w x h page in a W x H area, from the view's zoom c
// before: fit width, fit height or fit picture, limited to 1 % .. 10000 %, enlarging only
// with autoZoom and shrinking only with autoShrink.
double FittingZoom(int mode, int w, int h, int W, int H, double c, bool autoShrink, bool autoZoom);

// The viewer's image view: tells the viewer of finished loads.
class VImageView : public ImageView {
public:
    VImageView(QWidget* owner, ViewerPictures* viewer);
};

// The child window that fills the viewer's picture area and holds its image view; it paints
// the area around the picture (the chosen colour, the thumbnail scheme's background or the
// tiled background picture), passes size changes, clicks and dropped files to the viewer, and
// sends the viewer's frame (its top-level window) WM_COMMAND and WM_CONTEXTMENU.
class CImageViewWnd : public QWidget, public MessageHandler {
public:
    CImageViewWnd(QWidget* parent, ViewerPictures* viewer);
    ~CImageViewWnd() override;
    VImageView* GetImageView() const { return imageView_.get(); }
    void EnableErase(bool on) { eraseEnabled_ = on; }
    bool IsEraseEnabled() const { return eraseEnabled_; }

    // The option areas it paints from; each keeps its own reference.
    void SetViewerOptions(const LockedSharedPtr<CViewerOptions>& options);
    void SetThumbnailOptions(const LockedSharedPtr<CThumbnailOptions>& options);
    void SetDisplayOptions(const LockedSharedPtr<CDisplayOptions>& options);
    // The colour around the picture: "ViewerBackgroundColour" with style 1, else colour 0 of
    // the current thumbnail colour scheme.
    COLORREF GetBackgroundColour() const;

    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    void RightButtonUp(bool leftHeld, const QPoint& screenPoint);

    ViewerPictures* viewer_;
    std::unique_ptr<VImageView> imageView_;
    bool eraseEnabled_ = true;
    LockedSharedPtr<CViewerOptions> viewerOptions_;
    LockedSharedPtr<CThumbnailOptions> thumbnailOptions_;
    LockedSharedPtr<CDisplayOptions> displayOptions_;
};

// What the picture area asks of the frame window that holds it: the title and status texts, its
// observers, its panes, and the window itself (full screen, placement, size). The defaults do
// nothing, so the picture area also works without a frame (tests).
class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The current picture changed or finished loading: title, status texts, observers (hint 11).
    virtual void OnCurrentChanged() {}
    virtual void UpdateTitle() {}
    virtual void RefreshStatusTexts() {}
    // Whether a docking pane (by its control id) is visible.
    virtual bool IsPaneVisible(UINT paneId) const { return false; }
    // Connects the catalogue once the first picture is shown; false when it cannot be reached.
    virtual bool ConnectCatalogue() { return true; }
    // Full screen is a frame without caption.
    virtual bool IsFullScreen() const { return false; }
    virtual void SetFullScreen(bool on) {}
    virtual bool IsMaximized() const { return false; }
    // The picture tiled around the shown one when the background style is 2; null otherwise.
    virtual Image* GetBackgroundImage() { return nullptr; }
    // A double click on the picture area (Shift reported as not held).
    virtual void OnImageDoubleClick(bool shift) {}
    // Files dropped on the picture area, as local paths.
    virtual void OnDropFiles(const std::vector<std::string>& paths) {}
};

class ViewerPictures {
public:
    // frame: the viewer's frame window (the image window is its child; finished loads are sent
    // to frameHandle as WM_VIEWER_LOAD_COMPLETE).
    ViewerPictures(PlugInManager& manager, COptions* options, QWidget* frame, HWND frameHandle);
    ViewerPictures(const ViewerPictures&) = delete;
    ViewerPictures& operator=(const ViewerPictures&) = delete;
    virtual ~ViewerPictures();

    CImageViewWnd* GetImageWindow() const { return imageViewWnd_; }
    ImageView* GetImageView() const { return imageView_; }

    // ---- The list and the slots ----
    const std::vector<std::string>& GetPictures() const { return pictures_; }
    int GetCount() const { return static_cast<int>(pictures_.size()); }
    int GetCurrentIndex() const { return currentIndex_; }
    int GetCacheBehindIndex() const { return cacheBehindIndex_; }
    int GetReadAheadIndex() const { return readAheadIndex_; }
    Image* GetCurrentImage() const { return currentImage_; }
    Image* GetCacheBehindImage() const { return cacheBehindImage_; }
    Image* GetReadAheadImage() const { return readAheadImage_; }
    // The current picture's path, "" without one.
    std::string GetCurrentPath() const;
    int GetZoomMode() const { return zoomMode_; }
    int GetPlayDirection() const { return playDirection_; }
    void SetEditMode(bool on) { editMode_ = on; }

    void ReleaseCurrentImage();
    void ReleaseCacheBehindImage();
    void ReleaseReadAheadImage();
    void SetReadAheadImage(int index, Image* image);
    void SetCacheBehindImage(int index, Image* image);
    int GetNextIndex(int direction, bool wrap);
    int BuildRandomOrder();
    const std::vector<int>& GetRandomOrder() const { return randomOrder_; }
    int StartReadAheadDecode(int value);
    void CloseAllPictures();

    // ---- Filling the list and moving ----
    int OpenPaths(const ViewerOpenRequest& request);
    int ShowPicture(int index, bool reload);
    int PrepareReadAhead();
    void RemoveCurrentPicture(bool clearWhenEmpty);
    // The picture area's commands. Each concern adds its handlers and update handlers to
    // Commands(); RunCommand and IsCommandEnabled ask it before the navigation and fitting
    // commands of the enum above, and the frame routes every viewer command through them.
    CommandMap& Commands() { return commands_; }
    // Whether RunCommand knows the id.
    bool HandlesCommand(UINT id) const;
    // Runs a command; false when it is not one of them.
    bool RunCommand(UINT id);
    // An id with a handler but no update handler is enabled; an unknown id is not.
    bool IsCommandEnabled(UINT id) const;

    // ---- Display and zoom ----
    int DisplayCurrentPicture();
    void ApplyZoomMode();
    // The image window's size changed: the fitting mode is applied again (1) or nothing (0).
    int RefitOnViewSize();
    // The area the picture may take: the image window's client size.
    SIZE GetAvailableArea() const;

    // ---- Notices and idle time ----
    void OnLoadComplete();
    void OnFolderEntries(const std::vector<std::string>* entries);
    // True while more idle time is wanted.
    bool OnIdle(bool visible);
    void ReadAheadIdleStep();

    // The frame that holds the picture area; null gives the do-nothing host.
    void SetHost(ViewerHost* host) { host_ = host ? host : &noHost_; }
    ViewerHost& Host() const { return *host_; }

protected:
    // Opens the entry's picture; null when no decoder can open it. Tests count the opens.
    virtual Image* OpenPicture(const std::string& path, int flag);
    // Shows the message of a picture that cannot be opened.
    virtual void ShowOpenFailure(const std::string& path);

private:
    void MoveCurrentBehind();
    void StopAutoPlay() {}
    void ListFolderOf(const std::string& path, std::vector<std::string>* out);
    bool Decodable(const std::string& path) const;
    void ReadOptions();

    ViewerHost noHost_;
    ViewerHost* host_ = &noHost_;
    CommandMap commands_;
    PlugInManager& manager_;
    COptions* options_;
    QWidget* frame_;
    HWND frameHandle_;
    CImageViewWnd* imageViewWnd_ = nullptr;
    ImageView* imageView_ = nullptr;

    std::vector<std::string> pictures_;
    Image* currentImage_ = nullptr;
    Image* cacheBehindImage_ = nullptr;
    Image* readAheadImage_ = nullptr;
    int currentIndex_ = 0;
    int cacheBehindIndex_ = -1;
    int readAheadIndex_ = -1;
    std::vector<int> randomOrder_;
    std::vector<int> randomPosition_;
    int readAheadQuanta_ = 1;
    int playDirection_ = 0;
    int zoomMode_ = kZoomFitPicture;
    bool zoomChangedByUser_ = false;
    bool editMode_ = false;
    bool inDisplay_ = false;
};
