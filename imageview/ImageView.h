#pragma once
// ImageView: shows one page of an Image in a child window of an owner window, with zoom,
// scrolling, gamma, exposure warnings, a placeholder picture (the overlay) for the part not yet
// decoded, a plain or tiled background, animation, the pointer tools with the selection frame,
// and the magnifier and overview windows. Loading is progressive: a decode thread fills the
// shown page band by band while the window paints what is there.
//
// The view is not a widget itself: it owns one plain child widget (its image window) inside the
// owner, which it sizes and centres to the zoomed picture. Derived views override the virtual
// operations below.
//
// Threads: every public operation belongs to the user-interface thread. The decode thread runs
// only the image's decode steps; it never touches a widget, and hands what it finished to the
// image window as posted messages (the band rectangles with WM_USER, an arrived animation frame
// with WM_TIMER 1, and the end of the load with 1025, posted once the thread has let go of the
// image: IsLoading answers false by then). The decode thread works on the image's shared state
// (Image::ShareCore) and the view's shared loading state, never on the view or the image
// object: StopLoading asks it to stop and waits for it, up to the stop limit, before the image
// is changed or released. A thread that is still inside the decoder by then (a decoder that
// loops or waits for ever) is given up: the view beeps, leaves both states to it (the image
// goes on empty, Image::GiveUpCore), has the picture recorded as one that made its decoder
// fail (PlugInManager::BlameFile) and goes on; the thread frees what it holds when it ends.

#include "imaging/Dib.h"
#include "platform/base/Types.h"
#include "platform/sync/Sync.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"

#include <QColor>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ImageView;
class QPainter;
namespace icm {
class IcmContext;
}

inline bool RectIsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Messages of the image window (besides WM_USER and WM_TIMER).
enum : UINT {
    kViewLoadEnded = WM_USER + 1,     // wParam 1 = the page is complete, 0 = the load ended otherwise
    kViewScrollTo = WM_USER + 22,     // lParam: POINT* of the new origin (clamped)
    kViewGetOrigin = WM_USER + 26,    // lParam: POINT* that receives the origin
    kViewFrameArrived = WM_USER + 30, // the loading finished a frame a waiting animation may need
};

// What the image window tells its owner of clicks (the numbers of the system's notification
// and context-menu messages): kViewNotify with lParam a ViewNotifyHeader*, kViewContextMenu
// with wParam the image window and lParam the screen point (x in the low 16 bits).
enum : UINT {
    kViewNotify = 0x004E,
    kViewContextMenu = 0x007B,
};
enum : int {
    kViewDoubleClick = -3,
    kViewRightClick = -5,
};
struct ViewNotifyHeader {
    HWND window;
    UINT_PTR id;
    int code;
};

// Timer ids of the image window.
enum : UINT_PTR {
    kAnimationTimer = 1,
    kAutoScrollTimer = 2,
    kLayoutTimer = 3,
};

// SetImage flags.
enum : DWORD {
    kSetImageKeepPages = 0x1,
    kSetImageNoRepaint = 0x2,
    kSetImageOwned = 0x4,
    kSetImageResetPages = 0x8,
};

enum : int {
    kOverlayCentred = 0,
    kOverlayReplicated = 1,
    kOverlayLinear = 2,
    kOverlayCubic = 3,
};

enum : int {
    kRowsTimeSliced = -1,
    kRowsWholePage = -2,
};

// What the magnifier shows and how (SetMagnifierSettings).
struct MagnifierSettings {
    int round = 1;
    int smooth = 1;
    int docked = 0;
    double magnification = 1.0;
    int size = 200;
};

// The image window: paints, takes the pointer and receives the view's messages.
// Threads: user-interface thread.
class ImageViewWindow : public QWidget, public MessageHandler {
public:
    ImageViewWindow(ImageView* view, QWidget* owner);
    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void NotifyOwner(int code);

    ImageView* view_;
};

class ImageView {
public:
    explicit ImageView(QWidget* owner);
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;
    virtual ~ImageView();

    // ---- Showing ----
    int SetImage(Image* image, DWORD flags, int page);
    void GoToPage(int page);
    Image* GetImage() const { return image_; }
    int GetShownPage() const { return shownPage_; }
    void SetDisplaySize(int width, int height);
    int SetZoom(double zoom);
    double GetZoom() const { return zoom_; }
    int GetZoomPercent();
    SIZE GetZoomedSize();
    void CenterImageWindow();
    void UpdateScrollLimits();
    POINT GetOrigin() const { return origin_; }
    POINT GetScrollLimits() const { return limits_; }
    void SetGamma(double gamma);
    double GetGamma() const { return gamma_; }
    // The colour around the picture, and under the transparent parts of pictures loaded later.
    void SetBackgroundColor(QColor color) { background_ = color; }
    COLORREF GetBackgroundColorRef() const
    {
        return RGB(static_cast<BYTE>(background_.red()), static_cast<BYTE>(background_.green()),
                   static_cast<BYTE>(background_.blue()));
    }
    // The picture tiled behind a small page; the caller keeps it, null for the colour.
    void SetBackgroundImage(Image* image) { backgroundImage_ = image; }
    // The placeholder for the part of the shown page not yet decoded (24-bit; another depth is
    // refused). Set while no image is shown, it waits for the next image; an image shown later
    // that is not the one it was set for drops it.
    void SetOverlayDib(const Dib* dib, int mode);
    // The resample level of enlarged paints: 0 cubic, 1 linear, 2 replicated.
    void SetLayoutOption(int mode);
    int GetLayoutOption() const { return layoutMode_; }
    void SetDecodeFlag(bool bottomUp) { bottomUp_ = bottomUp; }
    void SetNotifyWindow(HWND window, UINT message);
    void SetExposureWarnings(bool under, bool over, int underThreshold = 1, int overThreshold = 254);
    void SetAnimate(bool on) { animate_ = on; }
    bool GetAnimate() const { return animate_; }
    void SetMatchScreenDepth(bool on) { matchScreenDepth_ = on; }
    // How later loads dither to an 8-bit or a 16-bit screen (0 none, else the decoders' mode).
    void SetDitherModes(int for8Bit, int for16Bit)
    {
        dither8_ = for8Bit;
        dither16_ = for16Bit;
    }
    // The two extra decode options copied into each later load: the decoders' forced
    // reduction and their precise scaling.
    void SetForcedReduction(bool on) { forcedReduction_ = on; }
    void SetPreciseScaling(bool on) { precise_ = on; }
    bool GetForcedReduction() const { return forcedReduction_; }
    bool GetPreciseScaling() const { return precise_; }
    void EnableDrawing(bool on) { drawing_ = on; }
    int StartAnimation();
    void StopAnimation();
    void RefreshCursor();
    POINT ClampScrollDelta(int dx, int dy) const;
    void OnImageChanged();
    QWidget* GetImageWindow() const { return window_; }
    HWND GetImageWindowHandle() const { return windowHandle_; }

    // ---- Progressive loading ----
    int PrepareDecode(bool invalidate);
    // priority: the decode thread's, on the usual scale: 0 normal (as the calling thread), -1 and
    // -2 below, 1 and 2 above, -15 idle, 15 time-critical; another value leaves it normal.
    // Raising it needs privileges; without them the thread runs at normal priority.
    void StartLoading(int priority, int rowsPerStep);
    void StopLoading();
    // While this answers true the decode thread holds the image's decode state (its renderer,
    // last result, progress and decode time): the user-interface thread reads only the page
    // records then, and the progress through GetLoadProgress. The window hears of the end of a
    // load (kViewLoadEnded) only once this answers false.
    bool IsLoading() const { return load_->loading.load(); }
    // The shown page's decoding progress in hundredths of a percent: during a load what its
    // last portion reported, else the image's own.
    int GetLoadProgress();
    // How long StopLoading waits for the decode thread before it gives the thread up.
    static constexpr DWORD kStopLimitMs = 300000;
    void SetStopLimit(DWORD milliseconds) { stopLimitMs_ = milliseconds; }
    // Decode threads of any view that were given up and have not ended yet.
    static int GivenUpLoads() { return givenUpLoads_.load(); }
    int DecodeRows(int rows, bool invalidate);
    int DecodeForTime(DWORD budgetMs, bool invalidate);
    void InvalidateImageRect(const RECT& band);
    void SetLoadTiming(DWORD firstSliceMs, DWORD laterSliceMs, DWORD targetStepMs);
    // context: the view's loading state (what the decode options carry).
    static int ContinueDecodeCallback(void* context, int, int);

    // ---- Pointer tools and selection ----
    void SetScrollTool();
    void SetSelectTool();
    void SetZoomTool();
    bool IsScrollTool() const { return !selectTool_ && !zoomTool_; }
    bool IsSelectTool() const { return selectTool_ && !zoomTool_; }
    bool IsZoomTool() const { return zoomTool_ && !selectTool_; }
    void AllowSelection(bool on) { selectionAllowed_ = on; }
    void ForceSelection(bool on) { forcedSelection_ = on; }
    void EnableSelectionHandles(bool on) { handles_ = on; }
    void SetHideCursor(bool on) { hideCursor_ = on; }
    bool IsSelecting() const { return selecting_; }
    bool IsPanning() const { return panning_; }
    // Whether the select or zoom tool has scrolled the picture (derived views reset it).
    bool ScrolledInTool() const { return scrolledInTool_; }
    void ClearScrolledInTool() { scrolledInTool_ = false; }
    int GetActiveHandle() const { return activeHandle_; }
    void GetSelectionRect(RECT* out, int mode);
    void GetDragRect(RECT* out, int mode);
    bool IsPointInSelection(int x, int y);
    void ResetPointerState();
    void DrawSelection(QPainter& painter, const RECT* rect);
    void DrawSelectionAt(int x1, int y1, int x2, int y2);
    void InvalidateSelection(bool useDrawnFrame);
    RECT GetHandleRect(const RECT& frame, int handle) const;
    int HitTestHandle(const RECT& frame, int x, int y) const;
    int DragSelectionHandle(RECT* frame, int x, int y);
    void AdjustSelectionHandle(RECT* frame);
    int SetHandleFromPoint(int x, int y);

    // ---- Magnifier and overview ----
    void SetMagnifierParent(QWidget* parent) { magnifierParent_ = parent; }
    void SetMagnifierSettings(const MagnifierSettings& settings) { magnifier_ = settings; }
    void EnableMagnifier(bool on);
    void ShowMagnifier();
    void UpdateMagnifier(int x, int y);
    QWidget* GetMagnifierWindow() const;
    void SetOverviewParent(QWidget* parent) { overviewParent_ = parent; }
    void ShowOverviewWindow(int extraHeight);
    void UpdateOverviewWindow();
    QWidget* GetOverviewWindow() const;

    // ---- Virtual operations (the slots derived views override) ----
    virtual POINT ScrollBy(int dx, int dy);
    virtual void AfterDecodeStep(const std::vector<RECT>& bands) {}
    virtual LRESULT WindowProc(Message& message);
    virtual void DrawImage(QPainter& painter, const QRect& paint);
    virtual void DrawBackground(QPainter& painter, const QRect& rect);
    virtual LRESULT OnMouseMove(int x, int y, DWORD keys);
    virtual LRESULT OnButtonDown(int x, int y, DWORD keys);
    virtual LRESULT OnButtonUp(int x, int y, DWORD keys);
    virtual LRESULT OnTimer(UINT_PTR id);
    virtual void OnSelectionMade() {}
    virtual void OnClickInSelection() {}
    // Colour management of a paint: a derived view sets the context up for its window's colour
    // manager and answers whether the page's pixels go through the context's transform. The
    // base view paints the pixels as they are.
    virtual bool PrepareColourMatch(icm::IcmContext* dc) { return false; }
    // Whether the last paint of the page went through a colour transform.
    bool PaintedColourMatched() const { return paintedMatched_; }

    // The image window's pointer input (the magnifier first, then OnMouseMove).
    void HandleMouseMove(int x, int y, DWORD keys);
    // The key flags (MK_...) of held buttons and modifiers.
    static DWORD KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    friend class ImageViewWindow;

    // ---- Painting helpers ----
    // The part of the shown page's bitmap that may be read now, in its pixels (rows from the
    // top): all of it, except while the decode thread fills that page, when only the part the
    // loading has reported finished (nothing before its first portion).
    RECT ReadablePart();
    // What one paint draws of the shown page: its bitmap, the bitmap's scale in ten-thousandths
    // and the part of it that may be read.
    struct PagePaint {
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        double scale = 10000;
        RECT readable{0, 0, 0, 0};
    };
    RECT ValidArea(double* scale, const RECT& valid);
    void DrawBitmapPage(QPainter& painter, const QRect& paint, const PagePaint& page);
    // The page drawn through the colour transform of the paint, when there is one.
    void DrawMatchedPage(QPainter& painter, const QRect& paint, const PagePaint& page);
    void DrawOverlay(QPainter& painter, QRegion* rest);
    void DrawPlain(QPainter& painter, HBITMAP bitmap, const RECT& source, const RECT& target);

    // ---- Loading helpers ----
    // What the decode thread uses besides the image's state, shared by the view and its
    // thread so that a thread given up on keeps it until it ends. The view makes a new one
    // when it gives a thread up.
    struct LoadState {
        HWND window = nullptr;
        std::atomic<bool> loading{false};
        std::atomic<bool> stopRequested{false};
        Event paintEvent{false, true};
        Event stopEvent{false, false};
        std::atomic<int> unpaintedPosts{0}; // band messages posted and not yet painted
        std::atomic<int> progress{0};       // the image's progress after the last portion
        std::mutex validLock;
        RECT valid{0, 0, 0, 0}; // the decoded area after the last portion, in bitmap pixels
        bool validKnown = false;
        // Written on the user-interface thread while no thread loads, then the thread's.
        int rowsPerStep = kRowsTimeSliced;
        DWORD firstSliceMs = 100;
        DWORD laterSliceMs = 20;
        DWORD targetStepMs = 10;
        unsigned generation = 0; // the view's generation_ when the load began
        int endNotice = -1;      // the wParam of the end a portion reached, until it is posted
        // The end of the thread, and whether the view gave it up, decided under endLock.
        std::mutex endLock;
        std::condition_variable endChanged;
        bool ended = false;
        std::atomic<bool> givenUp{false};
    };

    static void DecodeThread(std::shared_ptr<LoadState> load, std::shared_ptr<ImageCore> image, int nice);
    // The step functions on whichever thread decodes: they use the two states only.
    static int StepRows(LoadState& load, ImageCore& image, int rows, bool invalidate);
    static int StepForTime(LoadState& load, ImageCore& image, DWORD budgetMs, bool invalidate);
    static void FinishPortion(LoadState& load, ImageCore& image, const std::vector<RECT>& bands, int stepResult,
                              bool invalidate);
    static void PostLoadEnd(const LoadState& load, int end);
    int PrepareStep();
    void GiveUpLoad();
    void OnBandsPosted(Message& message);

    // ---- Pointer helpers ----
    void SetCursorShape(const QCursor* cursor);
    bool IsScrollable() const { return limits_.x != 0 || limits_.y != 0; }
    void AutoScroll();
    POINT PointerInWindow() const;

    QWidget* owner_;
    QPointer<ImageViewWindow> window_;
    HWND windowHandle_ = nullptr;

    POINT limits_{0, 0};
    POINT origin_{0, 0};
    MagnifierSettings magnifier_;
    QWidget* magnifierParent_ = nullptr;
    QWidget* overviewParent_ = nullptr;
    QCursor scrollCursor_;
    QCursor grabCursor_;
    QCursor arrowCursor_;
    QCursor busyCursor_;
    QCursor selectCursor_;
    QCursor zoomCursor_;
    const QCursor* shownCursor_ = nullptr;

    Image* image_ = nullptr;
    bool ownsImage_ = false;
    bool panning_ = false;
    bool selecting_ = false;
    POINT lastPoint_{0x7fff, 0x7fff};
    QColor background_{Qt::black};
    Image* backgroundImage_ = nullptr;
    double zoom_ = 1.0;
    SIZE displaySize_{0, 0};
    double gamma_ = 1.0;
    bool forcedReduction_ = false;
    bool bottomUp_ = true;
    bool animationWaiting_ = false; // changed only here; the loading asks through a message
    bool animate_ = true;
    bool animationTimer_ = false;
    bool hideCursor_ = false;
    int shownPage_ = 0;
    int layoutMode_ = 2;
    int bandDirection_ = -1;
    bool firstBand_ = true;
    bool precise_ = false;
    bool selectionAllowed_ = false;
    bool forcedSelection_ = false;
    POINT downPoint_{0x7fff, 0x7fff};
    RECT selection_{0, 0, 0, 0};
    bool autoScrollTimer_ = false;
    bool fixedZoom_ = false;
    bool matchScreenDepth_ = true;
    int dither8_ = 1;
    int dither16_ = 1;
    HWND notifyWindow_ = nullptr;
    UINT notifyMessage_ = 0;
    Dib* overlay_ = nullptr;
    Image* overlayFor_ = nullptr; // the image shown when the overlay was set
    int overlayMode_ = kOverlayLinear;
    bool selectTool_ = false;
    bool zoomTool_ = false;
    bool scrolledInTool_ = false;
    bool magnifierOn_ = false;
    bool handles_ = false;
    int activeHandle_ = 0;
    RECT drawnFrame_{0, 0, 0, 0};
    HWND magnifierWindow_ = nullptr;
    HWND overviewWindow_ = nullptr;
    bool underWarning_ = false;
    bool overWarning_ = false;
    int overThreshold_ = 254;
    int underThreshold_ = 1;
    bool drawing_ = true;
    std::unique_ptr<GammaTable> gammaTable_;
    // The colour state of the paints; it keeps its transform while the state stays the same.
    std::unique_ptr<icm::IcmContext> icm_;
    bool paintedMatched_ = false;

    // Loading. The decode thread uses the image's state and load_, never the view; the view
    // waits for it to end (StopLoading) before anything it uses changes or goes, or gives it up.
    std::thread thread_;
    std::shared_ptr<LoadState> load_ = std::make_shared<LoadState>();
    // States of threads given up on: decodes this view prepared still name them to their
    // decoder, so they last as long as the view (and the threads).
    std::vector<std::shared_ptr<LoadState>> givenUpStates_;
    DWORD stopLimitMs_ = kStopLimitMs;
    // The decoder and file of the load under way, blamed when its thread is given up.
    ID_PlugIn* loadDecoder_ = nullptr;
    std::string loadFile_;
    unsigned generation_ = 0; // tells the bands of an earlier load or image from the current ones
    static std::atomic<int> givenUpLoads_;
};
