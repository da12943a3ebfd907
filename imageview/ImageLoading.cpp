// Progressive loading of the shown page: the decode options, the decode thread with its
// cooperative stop, the two step functions and the band rectangles handed to the window.

#include "core/WindowUtils.h"
#include "imageview/ImageView.h"
#include "imageview/MagnifierWindows.h"
#include "platform/sync/SystemThread.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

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

// What one portion of decoding finished, for the image window.
struct BandsPosted {
    unsigned generation = 0;
    int page = 0;
    bool invalidate = false;
    bool whole = false; // the whole window, after a failed portion
    std::vector<RECT> bands;
};

} // namespace

std::atomic<int> ImageView::givenUpLoads_{0};

int ImageView::ContinueDecodeCallback(void* context, int, int)
{
    const auto* load = static_cast<const LoadState*>(context);
    return load && !load->stopRequested ? 1 : 0;
}

void ImageView::SetLoadTiming(DWORD firstSliceMs, DWORD laterSliceMs, DWORD targetStepMs)
{
    load_->firstSliceMs = firstSliceMs;
    load_->laterSliceMs = laterSliceMs;
    load_->targetStepMs = targetStepMs;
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
    // The decoder may ask after the view is gone (its thread given up): the loading state
    // stays with the thread.
    options.progressContext = load_.get();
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
    if (load_->loading || !image_)
        return;
    if (thread_.joinable())
        thread_.join();
    // The decode is prepared here, on this thread, so the decode thread never changes the view.
    // A decode that cannot start is a load that ended: the owner hears of it as of any other.
    if (!image_->HasRenderer() && !image_->IsPageReady(-1) && !PrepareDecode(true)) {
        PostMessage(windowHandle_, kViewLoadEnded, 0, 0);
        return;
    }
    LoadState& load = *load_;
    load.loading = true;
    load.stopRequested = false;
    load.stopEvent.Reset();
    load.paintEvent.Set();
    load.unpaintedPosts = 0;
    load.rowsPerStep = rowsPerStep;
    load.generation = generation_;
    load.endNotice = -1;
    load.progress = image_->GetProgress();
    {
        std::lock_guard<std::mutex> lock(load.validLock);
        load.validKnown = false;
    }
    {
        std::lock_guard<std::mutex> lock(load.endLock);
        load.ended = false;
    }
    loadDecoder_ = image_->GetDecoder();
    const char* name = image_->GetSourceName();
    loadFile_ = name && name[0] == '/' ? name : "";
    thread_ = std::thread(&ImageView::DecodeThread, load_, image_->ShareCore(), NiceForPriority(priority));
}

// Waits for the decode thread to end, up to the stop limit: the thread uses the image's state
// until it ends, so nothing of it may change or go before. A thread still running then is
// stuck in its decoder, and the view does not wait with it.
void ImageView::StopLoading()
{
    if (overviewWindow_)
        SendMessage(overviewWindow_, kOverviewStopScaling, 0, 0);
    if (thread_.joinable()) {
        LoadState& load = *load_;
        load.stopRequested = true;
        load.stopEvent.Set();
        bool ended;
        {
            std::unique_lock<std::mutex> lock(load.endLock);
            ended =
                load.endChanged.wait_for(lock, std::chrono::milliseconds(stopLimitMs_), [&load] { return load.ended; });
            if (!ended) {
                // Counted before the thread can see it given up, so its end always uncounts it.
                ++givenUpLoads_;
                load.givenUp = true;
            }
        }
        if (ended)
            thread_.join();
        else
            GiveUpLoad();
    }
    load_->loading = false;
}

// The thread keeps the image's state and the old loading state and frees them when it ends;
// the view goes on with new ones.
void ImageView::GiveUpLoad()
{
    thread_.detach();
    QApplication::beep();
    // Whatever the thread still posts belongs to no load of this view.
    ++generation_;
    auto fresh = std::make_shared<LoadState>();
    fresh->window = load_->window;
    fresh->firstSliceMs = load_->firstSliceMs;
    fresh->laterSliceMs = load_->laterSliceMs;
    fresh->targetStepMs = load_->targetStepMs;
    givenUpStates_.push_back(std::move(load_));
    load_ = std::move(fresh);
    if (image_)
        image_->GiveUpCore();
    ID_PlugIn* decoder = loadDecoder_;
    const std::string file = std::move(loadFile_);
    loadDecoder_ = nullptr;
    loadFile_.clear();
    // Last: the user may be asked, in a nested message loop.
    if (image_ && decoder && !file.empty())
        image_->GetManager().BlameFile(*decoder, file);
}

void ImageView::DecodeThread(std::shared_ptr<LoadState> load, std::shared_ptr<ImageCore> image, int nice)
{
    // Before any decoding, as if the thread had been made suspended and given its priority.
    if (nice != kInheritedNice)
        SetThreadNiceValue(GetCurrentThreadId(), nice);
    const bool timeSliced = load->rowsPerStep == kRowsTimeSliced;
    if (image->GetDisplayWidth(-1)) {
        if (load->rowsPerStep == kRowsTimeSliced)
            load->rowsPerStep = 1;
        else if (load->rowsPerStep == kRowsWholePage)
            load->rowsPerStep = std::max<int>(1, image->GetPageHeight(-1));
    }
    load->rowsPerStep = std::max(1, load->rowsPerStep);
    if (image->IsComplete()) {
        image->TakeRenderedPage(false);
        load->endNotice = 0;
    } else if (!load->stopRequested) {
        DWORD slice = load->firstSliceMs;
        while (!image->IsComplete()) {
            if (load->unpaintedPosts > 0) {
                WaitObject* objects[] = {&load->paintEvent, &load->stopEvent};
                WaitForMultipleObjects(2, objects, false, kPaintWaitMs);
            }
            if (load->stopRequested)
                break;
            if (timeSliced) {
                if (!StepForTime(*load, *image, slice, true))
                    break;
                slice = load->laterSliceMs;
            } else if (!StepRows(*load, *image, load->rowsPerStep, true)) {
                break;
            }
            if (load->stopRequested)
                break;
        }
        if (image->HasRenderer()) {
            // Stopped: the page keeps what was decoded and counts as complete.
            image->TakeRenderedPage(false);
            load->endNotice = 0;
        }
    }
    load->progress = image->GetProgress();
    const int end = std::exchange(load->endNotice, -1);
    // The picture is the user-interface thread's again before the window hears of the end, so
    // that whatever its owner does then with the picture no longer meets this thread (nor does
    // it meet what the view does with the loading state from then on).
    load->loading = false;
    PostLoadEnd(*load, end);
    // A thread given up on holds the last reference: the picture's state (its decoder handle
    // among it) goes here, on the thread that used it.
    image.reset();
    bool givenUp;
    {
        std::lock_guard<std::mutex> lock(load->endLock);
        load->ended = true;
        givenUp = load->givenUp;
        load->endChanged.notify_all();
    }
    load.reset();
    if (givenUp)
        --givenUpLoads_;
}

// The decode must have been prepared; on the user-interface thread (loading without a thread)
// it is prepared here.
int ImageView::PrepareStep()
{
    // While the decode thread runs, the image is its own: a step from here is refused.
    if (load_->loading)
        return 0;
    if (image_->HasRenderer() || image_->IsPageReady(-1))
        return 1;
    return PrepareDecode(true);
}

int ImageView::DecodeRows(int rows, bool invalidate)
{
    if (!image_ || !PrepareStep())
        return 0;
    load_->generation = generation_;
    const int ok = StepRows(*load_, *image_->ShareCore(), rows, invalidate);
    PostLoadEnd(*load_, std::exchange(load_->endNotice, -1));
    return ok;
}

int ImageView::DecodeForTime(DWORD budgetMs, bool invalidate)
{
    if (!image_ || !PrepareStep())
        return 0;
    load_->generation = generation_;
    const int ok = StepForTime(*load_, *image_->ShareCore(), budgetMs, invalidate);
    PostLoadEnd(*load_, std::exchange(load_->endNotice, -1));
    return ok;
}

// Tells the window how the load ended (end: the wParam), when a portion or the thread ended it.
void ImageView::PostLoadEnd(const LoadState& load, int end)
{
    if (end >= 0 && !load.givenUp)
        PostMessage(load.window, kViewLoadEnded, static_cast<WPARAM>(end), 0);
}

int ImageView::GetLoadProgress()
{
    if (load_->loading)
        return load_->progress.load();
    return image_ ? image_->GetProgress() : 0;
}

int ImageView::StepRows(LoadState& load, ImageCore& image, int rows, bool invalidate)
{
    if (!image.HasRenderer() && !image.IsPageReady(-1))
        return 0;
    std::vector<RECT> bands;
    const int ok = image.DecodeStep(std::min(rows, 1000), &bands);
    if (bands.size() > kMaxBands)
        bands.resize(kMaxBands);
    FinishPortion(load, image, bands, ok, invalidate);
    return ok;
}

int ImageView::StepForTime(LoadState& load, ImageCore& image, DWORD budgetMs, bool invalidate)
{
    if (!image.HasRenderer() && !image.IsPageReady(-1))
        return 0;
    const DWORD deadline = NowMs() + budgetMs;
    std::vector<RECT> collected;
    int ok = 1;
    load.rowsPerStep = std::max(1, load.rowsPerStep);
    while (!load.stopRequested && !load.stopEvent.IsSignalled()) {
        const DWORD t0 = NowMs();
        const int rows = std::min<int>(load.rowsPerStep, static_cast<int>(kMaxBands - collected.size()));
        std::vector<RECT> part;
        ok = image.DecodeStep(rows, &part);
        collected.insert(collected.end(), part.begin(),
                         part.begin() +
                             static_cast<std::ptrdiff_t>(std::min(part.size(), kMaxBands - collected.size())));
        if (!ok || collected.size() >= kMaxBands)
            break;
        const DWORD t1 = NowMs();
        if (t1 == t0)
            load.rowsPerStep = std::min(load.rowsPerStep * 10, 1 << 20);
        else
            load.rowsPerStep =
                std::max(1, MulDiv(load.rowsPerStep, static_cast<int>(load.targetStepMs), static_cast<int>(t1 - t0)));
        if (static_cast<int>(NowMs() - deadline) >= 0 || image.IsComplete())
            break;
    }
    FinishPortion(load, image, collected, ok, invalidate);
    return ok;
}

// After a portion: the decoded area for painting, the progress, the bands for the window, and
// completion, which the caller tells the window of (PostLoadEnd). A load given up tells its
// window nothing more.
void ImageView::FinishPortion(LoadState& load, ImageCore& image, const std::vector<RECT>& bands, int stepResult,
                              bool invalidate)
{
    {
        const RECT valid = image.HasRenderer() ? image.GetDecodedRect()
                                               : RECT{0, 0, image.GetDisplayWidth(-1), image.GetDisplayHeight(-1)};
        std::lock_guard<std::mutex> lock(load.validLock);
        load.valid = valid;
        load.validKnown = true;
    }
    load.progress = image.GetProgress();
    const bool tell = !load.givenUp;
    if (tell) {
        auto posted = std::make_unique<PayloadOf<BandsPosted>>(BandsPosted{});
        posted->value.generation = load.generation;
        posted->value.page = image.GetCurrentPage();
        posted->value.invalidate = invalidate;
        posted->value.bands = bands;
        posted->value.whole = invalidate && !stepResult;
        ++load.unpaintedPosts;
        PostMessage(load.window, WM_USER, 0, std::move(posted));
    }
    if (stepResult && image.IsComplete()) {
        image.TakeRenderedPage(false);
        load.endNotice = 1;
    }
    if (stepResult) {
        if (tell && image.IsAnimation())
            PostMessage(load.window, kViewFrameArrived, 0, 0);
        return;
    }
    image.TakeRenderedPage(false);
    load.endNotice = 0;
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
