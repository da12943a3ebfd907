#pragma once
// The slide-show window: an ordered list of slides shown one after the other, full screen over
// the primary screen (frameless, on top) or as a child window that previews transitions inside
// a dialog. A change from one picture to the next runs through one of twelve transitions whose
// frames a worker thread draws ahead into off-screen pictures while the previous slide still
// shows; the change then only shows one frame per 50 ms tick. A slide ends after the delay, or
// when its video (or, with embedded audio on, its audio) ends. Keys and the play bar along the
// bottom edge steer the show.
//
// Threads: the show, its window, its timers and the play bar belong to the user-interface
// thread. The transition worker touches only the pictures it was handed and its events; it
// reports by posting WM_SLIDESHOW_FRAMES_READY with the number of the transition it drew, and
// the user-interface thread waits for it to be idle before it touches those pictures again.

#include "platform/base/Types.h"
#include "platform/media/MediaGraph.h"
#include "platform/power/Power.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"
#include "slideshow/PlayControlBar.h"
#include "slideshow/SlideItem.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QWidget;
class SlideShowWindow;

// The show's messages.
enum : UINT {
    WM_SLIDESHOW_GRAPH_EVENT = WM_USER + 100,   // 1124: the media graph's event, wParam its code
    WM_SLIDESHOW_FRAMES_READY = WM_USER + 101,  // 1125: the worker drew the frames; wParam which
};

// The show's timers: the frame timer (periodic, 50 ms) and the delay timer (one-shot) that time
// the show, and the window timers: 99 hides the pointer, 103 prepares the first transition, 104
// ends a show that does not repeat, 200 hides the play bar.
enum : UINT {
    kFrameTimer = 1,
    kDelayTimer = 2,
    kHidePointerTimer = 99,
    kFirstTransitionTimer = 103,
    kShowEndTimer = 104,
    kPlayBarHideTimer = 200,
};

// The show's clock and timers, which tests replace to step time by hand. Each timer id runs
// once or periodically until stopped; starting a running id restarts it. Fired timers call the
// receiver on the user-interface thread.
class SlideShowTimers {
public:
    virtual ~SlideShowTimers() = default;
    // Milliseconds of a steady clock.
    virtual DWORD Now() = 0;
    // The longest one timer may run; longer delays run in such pieces.
    virtual UINT MaximumPeriod() = 0;
    virtual void Start(UINT id, UINT milliseconds, bool periodic) = 0;
    virtual void Stop(UINT id) = 0;
    virtual bool IsRunning(UINT id) const = 0;
    void SetReceiver(std::function<void(UINT)> receiver) { receiver_ = std::move(receiver); }

protected:
    void Fire(UINT id)
    {
        if (receiver_)
            receiver_(id);
    }

private:
    std::function<void(UINT)> receiver_;
};

// Precise Qt timers on the calling thread and the monotonic clock; pieces of at most 1,000,000 ms.
std::unique_ptr<SlideShowTimers> MakeSlideShowTimers();

// Play states.
enum : int { kPlaying = 0, kPaused = 1, kStopped = 2 };

// Where the show stands, for tests and the bar.
struct SlideShowState {
    int playState = kStopped;
    int current = 0;
    int next = 0;
    int currentPosition = 0;
    int nextPosition = -1;
    int frameIndex = 0;
    int transitionPlaying = 0;
    int transitionFramesRunning = 0;
    int framesReady = 0;
    int advancePending = 0;
    int endReached = 0;
    int currentIsPicture = 0;
    int autoAdvance = 1;
    int currentTransition = -1;  // the transition prepared, -1 for none
    DWORD remainingDelay = 0;
    DWORD elapsed = 0;
    bool started = false;
    bool closing = false;
    bool workerBusy = false;  // the worker is drawing frames
};

class CSlideShow {
public:
    // Null timers: the real ones.
    explicit CSlideShow(std::unique_ptr<SlideShowTimers> timers = nullptr);
    CSlideShow(const CSlideShow&) = delete;
    CSlideShow& operator=(const CSlideShow&) = delete;
    ~CSlideShow();

    // ---- Configuration before creation
    void SetTransitionSteps(int steps);  // clamped to 3 .. 25
    int GetTransitionSteps() const { return steps_; }
    void SetDelay(DWORD milliseconds);   // at least steps x 50 + 50 (set the steps first)
    DWORD GetDelay() const { return delay_; }
    void SetSequenceMode(int mode);      // 0 forward, 1 reverse, 2 random
    void SetShowPlayBar(int show) { showPlayBar_ = show; }
    void SetStretchImages(int stretch) { stretchImages_ = stretch; }
    void SetStretchVideo(int stretch) { stretchVideo_ = stretch; }
    void SetAutoHidePlayBar(int autoHide) { autoHidePlayBar_ = autoHide; }
    void SetRepeat(int repeat) { repeat_ = repeat; }
    void SetPlayEmbeddedAudio(int play) { playEmbeddedAudio_ = play; }
    void SetAutoAdvance(int autoAdvance) { autoAdvance_ = autoAdvance; }
    void SetManual(int manual) { manual_ = manual; }
    void SetGamma(double gamma) { gamma_ = gamma; }
    // Takes the slide, gives it the show's gamma and appends it to the order; 0 for none.
    int AddSlide(std::unique_ptr<CSlideItem> slide);
    int GetSlideCount() const { return static_cast<int>(slides_.size()); }
    // The slide at the index; null outside the list.
    const CSlideItem* GetSlide(int index) const { return Slide(index); }
    void GetTransitionNames(std::vector<std::string>* names) const;

    // ---- Creation (1 on success); the caller then shows the window, which starts the show.
    int CreateFullScreen(QWidget* parentFrame);
    int CreatePreview(QWidget* parent, const RECT& rect, UINT controlId, bool child);
    QWidget* GetWindow() const;
    HWND GetSafeHwnd() const;
    CPlayControlBar& GetPlayBar() { return bar_; }

    // ---- Control (each does nothing while closing)
    void Play(int start);
    void Pause();
    void Stop(int restart);
    void Next();
    void Previous();
    void GoTo(int position);
    void Close();
    int IsAutoAdvancing() const { return autoAdvance_; }
    void GetSlidePaths(std::vector<std::string>* paths) const;
    // Every machine with a display can run the show.
    static bool IsDirectXAvailable() { return true; }

    // ---- For tests and the bar
    SlideShowState GetState() const;
    const std::vector<int>& GetOrder() const { return order_; }
    // What the window shows now (null before the start or for a video).
    const QImage* GetShownSurface() const { return presented_; }
    QSize GetSurfaceSize() const { return from_.size(); }
    SlideShowTimers& Timers() { return *timers_; }
    MediaGraph& Graph() { return graph_; }

private:
    friend class SlideShowWindow;

    struct Worker;

    // Window events (SlideShowWindow forwards them).
    LRESULT WindowProc(Message& message);
    void OnShowWindow();
    void OnSize();
    void OnPaint(QWidget* window);
    void OnKey(int key);
    void OnMouseMove(const QPoint& screenPosition);
    void OnTimer(UINT id);
    void OnFramesReady(WPARAM generation);
    void OnGraphEvent(WPARAM code);

    int CreateWindowAndParts(QWidget* window, const QSize& size);
    void CreateSurfaces();
    void RenderSlideToSurface(int index, QImage& surface);
    void PresentSurface(const QImage* surface);
    int PrepareTransition(int start);
    void PrepareOrReady();
    void HaltWorker();
    int Start();
    void AdvanceSequence();
    void OnOrderEnd();
    void StartDelayTimer(int slide, bool reset);
    void OnDelayTick();
    void BeginTransition();
    void OnFrameTick();
    void ShowNextSlide();
    void Jump(int kind, int position);
    void BuildReverseOrder();
    void BuildRandomOrder();
    int OpenVideo(int index);
    int OpenAudio(const std::string& path);
    void ReleaseVideo();
    void FitVideo();
    void Shutdown();

    // Checked access: null (or -1) for an index outside the arrays, which the callers refuse.
    CSlideItem* Slide(int index) const;
    int OrderAt(int position) const;
    bool HasTransition(int index) const;
    bool IsVideo(int index) const;
    bool IsShowPlaying() const;

    std::unique_ptr<SlideShowTimers> timers_;
    QPointer<SlideShowWindow> window_;
    std::vector<std::unique_ptr<CSlideItem>> slides_;
    std::vector<int> transitions_;  // the transition table's indices, built at creation
    std::vector<int> order_;
    int current_ = 0;
    int next_ = 0;
    int nextPosition_ = -1;
    int currentPosition_ = 0;
    DWORD delay_ = 3000;
    int frameIndex_ = 0;
    int sequenceMode_ = 0;
    bool surfacesStale_ = false;
    int showPlayBar_ = 1;
    int currentIsPicture_ = 0;
    int transitionPlaying_ = 0;
    int stretchVideo_ = 0;
    int stretchImages_ = 0;
    bool shutDown_ = false;
    bool started_ = false;
    int autoAdvance_ = 1;
    int manual_ = 0;
    int autoHidePlayBar_ = 1;
    int repeat_ = 1;
    int playEmbeddedAudio_ = 0;
    int framesReady_ = 0;
    int advancePending_ = 0;
    int endReached_ = 0;
    bool closing_ = false;
    int steps_ = 10;
    CPlayControlBar bar_;
    std::unique_ptr<Worker> worker_;
    bool preview_ = false;
    DWORD delayStart_ = 0;
    DWORD elapsed_ = 0;
    bool delayRunning_ = false;  // the display time is running (not paused or stopped)
    bool playedSinceStart_ = false;
    int transitionFramesRunning_ = 0;
    double gamma_ = 1.0;
    DWORD remainingDelay_ = 0;
    int playState_ = kStopped;
    int currentTransition_ = -1;
    WPARAM generation_ = 0;  // of the transition the worker draws
    bool pointerHidden_ = false;

    QImage from_;
    QImage to_;
    std::vector<QImage> frames_;
    const QImage* presented_ = nullptr;
    MediaGraph graph_;
    power::DisplayRequest display_;
    std::unique_ptr<power::SleepWatcher> sleepWatcher_;
};
