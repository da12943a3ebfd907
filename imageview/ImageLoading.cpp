// Progressive loading of the shown page: the decode options, the decode thread with its
// cooperative stop, the two step functions and the band rectangles handed to the window.

#include "core/WindowUtils.h"
#include "imageview/ImageView.h"
#include "imageview/MagnifierWindows.h"
#include "platform/sync/SystemThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::size_t kMaxBands = 1000;
// A portion waits at most this long for the window to paint what the last one posted.
constexpr DWORD kPaintWaitMs = 30;

// The decode thread keeps the nice value it inherits.
constexpr int kInheritedNice = 100;

// The nice value for a thread priority on the usual scale, relative to the calling thread's
// (five nice steps a level, as the program's thread library does); kInheritedNice for normal
// and for a value outside the scale.
int NiceForPriority(int priority)
{
    // Idle and time-critical are the lowest and highest there are.
    static const struct {
        int priority;
        int step;
    } kSteps[] = {{-15, 39}, {-2, 10}, {-1, 5}, {1, -5}, {2, -10}, {15, -39}};
    for (const auto& entry : kSteps)
        if (entry.priority == priority)
            return std::clamp(GetThreadNiceValue(GetCurrentThreadId()) + entry.step, -20, 19);
    return kInheritedNice;
}

DWORD NowMs()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The view whose decode thread this is (null on every other thread).
thread_local const ImageView* tDecodingView = nullptr;

// What one portion of decoding finished, for the image window.
struct BandsPosted {
    unsigned generation = 0;
    int page = 0;
    bool invalidate = false;
    bool whole = false; // the whole window, after a failed portion
    std::vector<RECT> bands;
};

} // namespace

int ImageView::ContinueDecodeCallback(void* context, int, int)
{
    const auto* view = static_cast<const ImageView*>(context);
    return view && !view->stopRequested_ ? 1 : 0;
}

void ImageView::SetLoadTiming(DWORD firstSliceMs, DWORD laterSliceMs, DWORD targetStepMs)
{
    firstSliceMs_ = firstSliceMs;
    laterSliceMs_ = laterSliceMs;
    targetStepMs_ = targetStepMs;
}

int ImageView::PrepareDecode(bool invalidate)
{
    if (!image_)
        return 0;
    DecodeOptions options;
    if (fixedZoom_) {
        options.targetWidth = static_cast<int>(std::lround(image_->GetPageWidth(-1) * zoom_));
        options.targetHeight = static_cast<int>(std::lround(image_->GetPageHeight(-1) * zoom_));
    } else {
        options.targetWidth = displaySize_.cx;
        options.targetHeight = displaySize_.cy;
    }
    if (matchScreenDepth_) {
        const int depth = GetScreenColorDepth();
        options.targetDepth = depth > 0 ? depth : 24;
        options.dither = options.targetDepth == 8 ? dither8_ : options.targetDepth == 16 ? dither16_ : 0;
    } else {
        options.targetDepth = 24;
        options.dither = 0;
    }
    options.forcedReduction = forcedReduction_ ? 1 : 0;
    options.allPages = animate_ && image_->IsAnimation() ? 1 : 0;
    options.gamma = 1.0;
    options.rasterise = 0;
    options.preciseScaling = precise_ ? 1 : 0;
    options.topDown = bottomUp_ ? 0 : 1;
    options.background = GetBackgroundColorRef();
    options.progress = &ImageView::ContinueDecodeCallback;
    options.progressContext = this;
    if (!image_->StartDecode(options))
        return 0;
    firstBand_ = true;
    const ImagePage* page = image_->GetPage(shownPage_);
    if (page && (page->flags & kPageScalable) && invalidate)
        window_->update();
    if (animate_)
        StartAnimation();
    if (!fixedZoom_)
        zoom_ = image_->GetDecodedScale(shownPage_);
    UpdateScrollLimits();
    return 1;
}

void ImageView::StartLoading(int priority, int rowsPerStep)
{
    if (loading_ || !image_)
        return;
    if (thread_.joinable())
        thread_.join();
    // The decode is prepared here, on this thread, so the decode thread never changes the view.
    // A decode that cannot start is a load that ended: the owner hears of it as of any other.
    if (!image_->HasRenderer() && !image_->IsPageReady(-1) && !PrepareDecode(true)) {
        PostMessage(windowHandle_, kViewLoadEnded, 0, 0);
        return;
    }
    loading_ = true;
    stopRequested_ = false;
    stopEvent_.Reset();
    paintEvent_.Set();
    unpaintedPosts_ = 0;
    rowsPerStep_ = rowsPerStep;
    {
        std::lock_guard<std::mutex> lock(validLock_);
        validKnown_ = false;
    }
    thread_ = std::thread(&ImageView::DecodeThread, this, NiceForPriority(priority));
}

// Waits for the decode thread to end, however long its current step takes: the thread uses
// the image until it ends, so nothing it touches may be released or changed before.
void ImageView::StopLoading()
{
    if (overviewWindow_)
        SendMessage(overviewWindow_, kOverviewStopScaling, 0, 0);
    if (thread_.joinable()) {
        stopRequested_ = true;
        stopEvent_.Set();
        thread_.join();
    }
    loading_ = false;
}

void ImageView::DecodeThread(ImageView* view, int nice)
{
    // Before any decoding, as if the thread had been made suspended and given its priority.
    if (nice != kInheritedNice)
        SetThreadNiceValue(GetCurrentThreadId(), nice);
    tDecodingView = view;
    Image* image = view->image_;
    const bool timeSliced = view->rowsPerStep_ == kRowsTimeSliced;
    if (image->GetDisplayWidth(-1)) {
        if (view->rowsPerStep_ == kRowsTimeSliced)
            view->rowsPerStep_ = 1;
        else if (view->rowsPerStep_ == kRowsWholePage)
            view->rowsPerStep_ = std::max<int>(1, image->GetPageHeight(-1));
    }
    view->rowsPerStep_ = std::max(1, view->rowsPerStep_);
    if (image->IsComplete()) {
        image->TakeRenderedPage(false);
        PostMessage(view->windowHandle_, kViewLoadEnded, 0, 0);
    } else if (!view->stopRequested_) {
        DWORD slice = view->firstSliceMs_;
        while (!image->IsComplete()) {
            if (view->unpaintedPosts_ > 0) {
                WaitObject* objects[] = {&view->paintEvent_, &view->stopEvent_};
                WaitForMultipleObjects(2, objects, false, kPaintWaitMs);
            }
            if (view->stopRequested_)
                break;
            if (timeSliced) {
                if (!view->DecodeForTime(slice, true))
                    break;
                slice = view->laterSliceMs_;
            } else if (!view->DecodeRows(view->rowsPerStep_, true)) {
                break;
            }
            if (view->stopRequested_)
                break;
        }
        if (image->HasRenderer()) {
            // Stopped: the page keeps what was decoded and counts as complete.
            image->TakeRenderedPage(false);
            PostMessage(view->windowHandle_, kViewLoadEnded, 0, 0);
        }
    }
    view->loading_ = false;
}

// The decode must have been prepared; on the user-interface thread (loading without a thread)
// it is prepared here.
int ImageView::PrepareStep()
{
    // While the decode thread runs, the image is its own: a step from elsewhere is refused.
    if (loading_ && tDecodingView != this)
        return 0;
    if (image_->HasRenderer() || image_->IsPageReady(-1))
        return 1;
    if (loading_)
        return 0;
    return PrepareDecode(true);
}

int ImageView::DecodeRows(int rows, bool invalidate)
{
    if (!image_ || !PrepareStep())
        return 0;
    std::vector<RECT> bands;
    const int ok = image_->DecodeStep(std::min(rows, 1000), &bands);
    if (bands.size() > kMaxBands)
        bands.resize(kMaxBands);
    FinishPortion(bands, ok, invalidate);
    return ok;
}

int ImageView::DecodeForTime(DWORD budgetMs, bool invalidate)
{
    if (!image_ || !PrepareStep())
        return 0;
    const DWORD deadline = NowMs() + budgetMs;
    std::vector<RECT> collected;
    int ok = 1;
    rowsPerStep_ = std::max(1, rowsPerStep_);
    while (!stopRequested_ && !stopEvent_.IsSignalled()) {
        const DWORD t0 = NowMs();
        const int rows = std::min<int>(rowsPerStep_, static_cast<int>(kMaxBands - collected.size()));
        std::vector<RECT> part;
        ok = image_->DecodeStep(rows, &part);
        collected.insert(collected.end(), part.begin(),
                         part.begin() +
                             static_cast<std::ptrdiff_t>(std::min(part.size(), kMaxBands - collected.size())));
        if (!ok || collected.size() >= kMaxBands)
            break;
        const DWORD t1 = NowMs();
        if (t1 == t0)
            rowsPerStep_ = std::min(rowsPerStep_ * 10, 1 << 20);
        else
            rowsPerStep_ =
                std::max(1, MulDiv(rowsPerStep_, static_cast<int>(targetStepMs_), static_cast<int>(t1 - t0)));
        if (static_cast<int>(NowMs() - deadline) >= 0 || image_->IsComplete())
            break;
    }
    FinishPortion(collected, ok, invalidate);
    return ok;
}

// After a portion: the decoded area for painting, the bands for the window, and completion.
void ImageView::FinishPortion(const std::vector<RECT>& bands, int stepResult, bool invalidate)
{
    {
        const RECT valid = image_->HasRenderer()
                               ? image_->GetDecodedRect()
                               : RECT{0, 0, image_->GetDisplayWidth(-1), image_->GetDisplayHeight(-1)};
        std::lock_guard<std::mutex> lock(validLock_);
        valid_ = valid;
        validKnown_ = true;
    }
    auto posted = std::make_unique<PayloadOf<BandsPosted>>(BandsPosted{});
    posted->value.generation = generation_;
    posted->value.page = image_->GetCurrentPage();
    posted->value.invalidate = invalidate;
    posted->value.bands = bands;
    posted->value.whole = invalidate && !stepResult;
    ++unpaintedPosts_;
    PostMessage(windowHandle_, WM_USER, 0, std::move(posted));
    if (stepResult && image_->IsComplete()) {
        image_->TakeRenderedPage(false);
        PostMessage(windowHandle_, kViewLoadEnded, 1, 0);
    }
    if (stepResult) {
        if (image_->IsAnimation())
            PostMessage(windowHandle_, kViewFrameArrived, 0, 0);
        return;
    }
    image_->TakeRenderedPage(false);
    PostMessage(windowHandle_, kViewLoadEnded, 0, 0);
}

void ImageView::OnBandsPosted(Message& message)
{
    const BandsPosted* posted = message.PayloadAs<BandsPosted>();
    if (!posted)
        return;
    if (posted->generation == generation_ && posted->invalidate) {
        if (posted->whole)
            window_->update();
        else if (posted->page == shownPage_)
            for (const RECT& band : posted->bands)
                InvalidateImageRect(band);
    }
    AfterDecodeStep(posted->bands);
}

void ImageView::InvalidateImageRect(const RECT& band)
{
    if (!image_)
        return;
    const std::int64_t s = std::llround(zoom_ / image_->GetDecodedScale(shownPage_) * 10000);
    RECT r = band;
    if (firstBand_) {
        firstBand_ = false;
        bandDirection_ = band.top != 0 ? 1 : -1;
    }
    if (std::llabs(s - 10000) > 20) {
        const LONG lastRow = image_->GetDisplayHeight(shownPage_) - 1;
        const auto shift = [&](bool top, bool bottom) {
            if (top && r.top > 0)
                r.top += bandDirection_;
            if (bottom && r.bottom < lastRow)
                r.bottom += bandDirection_;
        };
        if (s < 10000 || layoutMode_ == 1) {
            shift(true, true);
        } else if (layoutMode_ == 0) {
            shift(true, false);
            shift(true, true);
            shift(false, true);
        }
    }
    const auto low = [&](LONG v) { return static_cast<LONG>(v * s / 10000); };
    const auto high = [&](LONG v) {
        return static_cast<LONG>(s <= 10000 ? (v * s + 9999) / 10000 : (v + 1) * s / 10000);
    };
    const QRect area(QPoint(low(r.left) - origin_.x, low(r.top) - origin_.y),
                     QPoint(high(r.right) - origin_.x - 1, high(r.bottom) - origin_.y - 1));
    window_->update(area);
}
