// The slide show's sequence: starting, advancing through the order, the delay and frame timers,
// play, pause, stop and jumps.

#include "slideshow/SlideShow.h"

#include "platform/base/Debug.h"
#include "slideshow/SlideShowWorker.h"
#include "slideshow/Transitions.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr UINT kFrameMs = 50;
constexpr int kMinSteps = 3;
constexpr int kMaxSteps = 25;

enum : int { kJumpNext, kJumpPrevious, kJumpTo };

}  // namespace

CSlideShow::CSlideShow(std::unique_ptr<SlideShowTimers> timers)
    : timers_(timers ? std::move(timers) : MakeSlideShowTimers())
{
    timers_->SetReceiver([this](UINT id) { OnTimer(id); });
    remainingDelay_ = delay_;
}

// ---- Configuration

void CSlideShow::SetTransitionSteps(int steps)
{
    steps_ = std::clamp(steps, kMinSteps, kMaxSteps);
}

void CSlideShow::SetDelay(DWORD milliseconds)
{
    delay_ = std::max<DWORD>(milliseconds, DWORD(steps_) * kFrameMs + kFrameMs);
}

void CSlideShow::SetSequenceMode(int mode)
{
    sequenceMode_ = mode >= 0 && mode <= 2 ? mode : 0;
}

int CSlideShow::AddSlide(std::unique_ptr<CSlideItem> slide)
{
    if (!slide)
        return 0;
    slide->SetGamma(gamma_);
    slides_.push_back(std::move(slide));
    order_.push_back(static_cast<int>(slides_.size()) - 1);
    return 1;
}

void CSlideShow::GetTransitionNames(std::vector<std::string>* names) const
{
    names->clear();
    for (int i = 0; i < kTransitionCount; ++i)
        names->push_back(TransitionName(i));
}

void CSlideShow::GetSlidePaths(std::vector<std::string>* paths) const
{
    paths->clear();
    for (int index : order_)
        if (const CSlideItem* slide = Slide(index))
            paths->push_back(slide->GetPath());
}

SlideShowState CSlideShow::GetState() const
{
    SlideShowState s;
    s.playState = playState_;
    s.current = current_;
    s.next = next_;
    s.currentPosition = currentPosition_;
    s.nextPosition = nextPosition_;
    s.frameIndex = frameIndex_;
    s.transitionPlaying = transitionPlaying_;
    s.transitionFramesRunning = transitionFramesRunning_;
    s.framesReady = framesReady_;
    s.advancePending = advancePending_;
    s.endReached = endReached_;
    s.currentIsPicture = currentIsPicture_;
    s.autoAdvance = autoAdvance_;
    s.currentTransition = currentTransition_;
    s.remainingDelay = remainingDelay_;
    s.elapsed = elapsed_;
    s.started = started_;
    s.closing = closing_;
    s.workerBusy = worker_ && !worker_->idle.IsSignalled();
    return s;
}

// ---- Checked access

CSlideItem* CSlideShow::Slide(int index) const
{
    if (index < 0 || index >= static_cast<int>(slides_.size())) {
        OutputDebugString("CSlideShow: slide index outside the list\n");
        return nullptr;
    }
    return slides_[std::size_t(index)].get();
}

int CSlideShow::OrderAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(order_.size())) {
        OutputDebugString("CSlideShow: order position outside the list\n");
        return -1;
    }
    return order_[std::size_t(position)];
}

bool CSlideShow::HasTransition(int index) const
{
    CSlideItem* slide = Slide(index);
    return slide && slide->PeekTransition() != -1 && steps_ > 0;
}

bool CSlideShow::IsVideo(int index) const
{
    CSlideItem* slide = Slide(index);
    return slide && !slide->IsPicture();
}

bool CSlideShow::IsShowPlaying() const
{
    return autoAdvance_ || (playState_ == kPlaying && manual_);
}

// ---- Order

void CSlideShow::BuildReverseOrder()
{
    order_.clear();
    for (int i = static_cast<int>(slides_.size()) - 1; i >= 0; --i)
        order_.push_back(i);
}

void CSlideShow::BuildRandomOrder()
{
    CrtRandom random(SlideShowSeed());
    std::vector<int> remaining = order_;
    order_.clear();
    while (!remaining.empty()) {
        const std::size_t at = std::size_t(random.rand()) % remaining.size();
        order_.push_back(remaining[at]);
        remaining.erase(remaining.begin() + std::ptrdiff_t(at));
    }
}

// ---- Drawing

void CSlideShow::RenderSlideToSurface(int index, QImage& surface)
{
    if (worker_)
        worker_->Halt();
    CSlideItem* slide = Slide(index);
    if (surface.isNull())
        return;
    QPainter painter(&surface);
    DeviceContext dc(painter);
    const RECT client{0, 0, surface.width(), surface.height()};
    if (!slide) {
        painter.fillRect(surface.rect(), Qt::black);
        return;
    }
    slide->Render(client, &dc, stretchImages_);
    painter.end();
    slide->ReleaseImage();
}

void CSlideShow::PresentSurface(const QImage* surface)
{
    if ((currentIsPicture_ || transitionPlaying_) && surface) {
        presented_ = surface;
        graph_.ShowVideo(false);
    } else {
        presented_ = nullptr;
        graph_.ShowVideo(true);
    }
    if (QWidget* window = GetWindow())
        window->update();
}

// ---- Transitions

void CSlideShow::HaltWorker()
{
    if (worker_)
        worker_->Halt();
}

int CSlideShow::PrepareTransition(int start)
{
    HaltWorker();
    display_.Hold("Lumvex", "slide show");
    currentTransition_ = -1;
    CSlideItem* slide = Slide(current_);
    if (!slide || slide->PeekTransition() == -1 || steps_ == 0)
        return 0;
    const int chosen = slide->ChooseTransition();
    if (chosen < 0 || chosen >= static_cast<int>(transitions_.size())) {
        OutputDebugString("m_pCurrentTransform is null\n");
        return 0;
    }
    currentTransition_ = transitions_[std::size_t(chosen)];
    // A pending advance stays: the delay may have ended before this change was prepared (a
    // delay no longer than the change ends at once), and these are the frames it waits for.
    frameIndex_ = 0;
    framesReady_ = 0;
    if (start && worker_) {
        if (frames_.size() != std::size_t(steps_))
            frames_.resize(std::size_t(steps_));
        worker_->from = &from_;
        worker_->to = &to_;
        worker_->frames = &frames_;
        worker_->Begin(currentTransition_, steps_, ++generation_);
    }
    return 1;
}

// Prepares the change away from the current slide when it has one; otherwise no frames need
// waiting for.
void CSlideShow::PrepareOrReady()
{
    if (!HasTransition(current_) || !PrepareTransition(1))
        framesReady_ = 1;
}

int CSlideShow::Start()
{
    remainingDelay_ = delay_;
    nextPosition_ = -1;
    current_ = next_ = 0;
    endReached_ = 0;
    transitionPlaying_ = 0;
    transitionFramesRunning_ = 0;
    advancePending_ = 0;
    frameIndex_ = 0;
    playedSinceStart_ = false;
    if (sequenceMode_ == 1)
        BuildReverseOrder();
    else if (sequenceMode_ == 2)
        BuildRandomOrder();
    if (slides_.size() < 2) {
        Close();
        return 0;
    }
    AdvanceSequence();
    RenderSlideToSurface(current_, from_);
    RenderSlideToSurface(next_, to_);
    if (HasTransition(current_)) {
        timers_->Start(kFirstTransitionTimer, 300, false);
    } else {
        currentTransition_ = -1;
        framesReady_ = 1;
    }
    if (playEmbeddedAudio_) {
        CSlideItem* slide = Slide(current_);
        if (slide && OpenAudio(slide->GetAudioFile()) && IsShowPlaying())
            graph_.Run();
    }
    currentIsPicture_ = 1;
    if (IsVideo(current_)) {
        OpenVideo(current_);
        graph_.Pause();
        currentIsPicture_ = 0;
    }
    PresentSurface(&from_);
    started_ = true;
    return 1;
}

void CSlideShow::AdvanceSequence()
{
    if (current_ < 0 || next_ < 0 || nextPosition_ < 0) {
        currentPosition_ = 0;
        current_ = OrderAt(0);
        nextPosition_ = 1;
        next_ = OrderAt(1);
        return;
    }
    current_ = next_;
    currentPosition_ = nextPosition_;
    ++nextPosition_;
    if (nextPosition_ >= static_cast<int>(order_.size()))
        OnOrderEnd();
    else
        next_ = OrderAt(nextPosition_);
}

void CSlideShow::OnOrderEnd()
{
    endReached_ = 1;
    if (!manual_ && !repeat_)
        timers_->Start(kShowEndTimer, delay_, true);
    else
        endReached_ = 0;
    nextPosition_ = 0;
    next_ = OrderAt(0);
}

void CSlideShow::StartDelayTimer(int slide, bool reset)
{
    if (reset) {
        const DWORD change = HasTransition(slide) ? DWORD(steps_) * kFrameMs + kFrameMs : 0;
        remainingDelay_ = delay_ > change ? delay_ - change : 0;
    } else {
        remainingDelay_ = remainingDelay_ > elapsed_ ? remainingDelay_ - elapsed_ : 0;
    }
    elapsed_ = 0;
    delayStart_ = timers_->Now();
    delayRunning_ = true;
    timers_->Start(kDelayTimer, std::min<UINT>(remainingDelay_, timers_->MaximumPeriod()), false);
}

void CSlideShow::OnDelayTick()
{
    timers_->Stop(kDelayTimer);
    const UINT period = timers_->MaximumPeriod();
    if (remainingDelay_ > period) {
        remainingDelay_ -= period;
        elapsed_ = 0;
        delayStart_ = timers_->Now();
        timers_->Start(kDelayTimer, std::min<UINT>(remainingDelay_, period), false);
        return;
    }
    delayRunning_ = false;
    remainingDelay_ = delay_;
    if (endReached_)
        return;
    if (!framesReady_)
        advancePending_ = 1;
    else
        BeginTransition();
}

void CSlideShow::BeginTransition()
{
    advancePending_ = 0;
    if (currentTransition_ >= 0 && steps_ > 0 && HasTransition(current_)) {
        transitionPlaying_ = 1;
        timers_->Start(kFrameTimer, kFrameMs, true);
        return;
    }
    if (autoAdvance_)
        StartDelayTimer(next_, true);
    PresentSurface(&to_);
    AdvanceSequence();
    ShowNextSlide();
}

void CSlideShow::OnFrameTick()
{
    // One frame per tick; the frames are the worker's until it has drawn them all.
    if (frameIndex_ < steps_) {
        if (!framesReady_)
            return;
        transitionFramesRunning_ = 1;
        PresentSurface(frameIndex_ < static_cast<int>(frames_.size()) ? &frames_[std::size_t(frameIndex_)] : &to_);
        ++frameIndex_;
        return;
    }
    timers_->Stop(kFrameTimer);
    transitionPlaying_ = 0;
    transitionFramesRunning_ = 0;
    remainingDelay_ = delay_;
    if (autoAdvance_)
        StartDelayTimer(next_, true);
    PresentSurface(&to_);
    AdvanceSequence();
    ShowNextSlide();
}

void CSlideShow::ShowNextSlide()
{
    currentIsPicture_ = 1;
    if (IsVideo(current_)) {
        timers_->Stop(kFrameTimer);
        timers_->Stop(kDelayTimer);
        timers_->Stop(kShowEndTimer);
        delayRunning_ = false;
        OpenVideo(current_);
        graph_.Run();
        currentIsPicture_ = 0;
    } else if (playEmbeddedAudio_) {
        CSlideItem* slide = Slide(current_);
        if (slide && OpenAudio(slide->GetAudioFile()) && IsShowPlaying())
            graph_.Run();
    }
    if (endReached_) {
        HaltWorker();
        from_ = to_;
        PresentSurface(&from_);
        return;
    }
    if (surfacesStale_) {
        CreateSurfaces();
        RenderSlideToSurface(current_, from_);
        RenderSlideToSurface(next_, to_);
        PrepareOrReady();
        PresentSurface(&from_);
        return;
    }
    HaltWorker();
    std::swap(from_, to_);
    PresentSurface(&from_);
    RenderSlideToSurface(next_, to_);
    PrepareOrReady();
}

void CSlideShow::OnFramesReady(WPARAM generation)
{
    // A late report of a transition that has been replaced since is no news.
    if (closing_ || generation != generation_)
        return;
    framesReady_ = 1;
    if (advancePending_)
        BeginTransition();
}

// ---- Play, pause, stop

void CSlideShow::Play(int start)
{
    if (closing_)
        return;
    playState_ = kPlaying;
    if (!manual_)
        autoAdvance_ = 1;
    if (start) {
        if (IsVideo(current_) && graph_.IsOpen()) {
            graph_.Run();
            return;
        }
        if (transitionPlaying_) {
            timers_->Start(kFrameTimer, kFrameMs, true);
        } else if (autoAdvance_) {
            StartDelayTimer(current_, !playedSinceStart_);
            playedSinceStart_ = true;
        }
    }
    if (playEmbeddedAudio_ && graph_.IsOpen())
        graph_.Run();
}

void CSlideShow::Pause()
{
    if (closing_)
        return;
    autoAdvance_ = 0;
    playState_ = kPaused;
    timers_->Stop(kFrameTimer);
    timers_->Stop(kDelayTimer);
    // Only display time counts: a second pause adds nothing.
    if (delayRunning_)
        elapsed_ += timers_->Now() - delayStart_;
    delayRunning_ = false;
    if (IsVideo(current_) || playEmbeddedAudio_)
        graph_.Pause();
}

void CSlideShow::Stop(int restart)
{
    if (closing_)
        return;
    autoAdvance_ = 0;
    playState_ = kStopped;
    timers_->Stop(kFrameTimer);
    timers_->Stop(kDelayTimer);
    delayRunning_ = false;
    elapsed_ = 0;
    ReleaseVideo();
    if (restart) {
        Start();
        return;
    }
    remainingDelay_ = delay_;
    endReached_ = 0;
    if (OrderAt(currentPosition_) >= 0)
        current_ = OrderAt(currentPosition_);
    nextPosition_ = 0;
    next_ = OrderAt(0);
    RenderSlideToSurface(next_, to_);
    RenderSlideToSurface(current_, from_);
    PresentSurface(&from_);
    if (HasTransition(current_) && PrepareTransition(1)) {
        frameIndex_ = 0;
    } else {
        framesReady_ = 1;
        frameIndex_ = steps_;
    }
    transitionPlaying_ = 1;
}

void CSlideShow::Next()
{
    Jump(kJumpNext, 0);
}

void CSlideShow::Previous()
{
    Jump(kJumpPrevious, 0);
}

void CSlideShow::GoTo(int position)
{
    Jump(kJumpTo, position);
}

void CSlideShow::Jump(int kind, int position)
{
    if (closing_ || order_.empty())
        return;
    HaltWorker();
    timers_->Stop(kFrameTimer);
    timers_->Stop(kDelayTimer);
    timers_->Stop(kShowEndTimer);
    delayRunning_ = false;
    elapsed_ = 0;
    ReleaseVideo();
    remainingDelay_ = delay_;
    endReached_ = 0;
    const int count = static_cast<int>(order_.size());
    // A change that was showing its frames ends at once on the slide it was going to.
    if (kind != kJumpPrevious && transitionFramesRunning_) {
        transitionFramesRunning_ = 0;
        transitionPlaying_ = 0;
        if (currentPosition_ != nextPosition_)
            currentPosition_ = (currentPosition_ + 1) % count;
    }
    if (currentPosition_ < 0 || currentPosition_ >= count)
        currentPosition_ = 0;
    current_ = OrderAt(currentPosition_);
    int target = 0;
    if (kind == kJumpNext)
        target = (currentPosition_ + 1) % count;
    else if (kind == kJumpPrevious)
        target = currentPosition_ > 0 ? currentPosition_ - 1 : count - 1;
    else
        target = position >= 0 && position < count ? position : 0;
    nextPosition_ = target;
    next_ = OrderAt(nextPosition_);
    currentPosition_ = nextPosition_;
    RenderSlideToSurface(next_, to_);
    RenderSlideToSurface(current_, from_);
    currentIsPicture_ = 1;
    PresentSurface(&from_);
    if (HasTransition(current_) && PrepareTransition(1)) {
        advancePending_ = 1;
    } else {
        currentTransition_ = -1;
        framesReady_ = 1;
        frameIndex_ = steps_;
        timers_->Start(kFrameTimer, kFrameMs, true);
    }
}

// ---- Closing

void CSlideShow::Close()
{
    if (closing_)
        return;
    closing_ = true;
    timers_->Stop(kFrameTimer);
    timers_->Stop(kDelayTimer);
    Shutdown();
    if (HWND window = GetSafeHwnd())
        DestroyWindow(window);
}

void CSlideShow::Shutdown()
{
    if (shutDown_)
        return;
    closing_ = true;
    for (UINT id : {kFrameTimer, kDelayTimer, kHidePointerTimer, kFirstTransitionTimer, kShowEndTimer, kPlayBarHideTimer})
        timers_->Stop(id);
    worker_.reset();
    graph_.Close();
    presented_ = nullptr;
    slides_.clear();
    transitions_.clear();
    order_.clear();
    frames_.clear();
    bar_.Destroy();
    display_.Release();
    sleepWatcher_.reset();
    shutDown_ = true;
}
