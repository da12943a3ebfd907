#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "platform/files/Paths.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <cmath>
#include <numeric>
#include <strings.h>
#include <unordered_set>

using namespace viewer_detail;

namespace {

// A decode the user stopped (going on to another picture) ends with the family's "cancelled".
constexpr int kLoadCancelled = -11;

int FlipDelay(COptions* options)
{
    if (!options)
        return 2000;
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    return o->ssFlipDelay;
}

// Watches the frame's keys: the arrows (and keypad 8, 2, 4, 6 without Num Lock) scroll while
// they are held; Shift, Ctrl and P change what the pointer and the status bar show. A key
// released while another window has the focus never reaches the frame, so the flags go when
// the frame loses the focus or the activation or is hidden.
class HeldKeys : public QObject {
public:
    HeldKeys(QObject* frame, ViewerPictures* viewer) : frame_(frame), viewer_(viewer)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != frame_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            OnKey(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::WindowDeactivate:
        case QEvent::FocusOut:
        case QEvent::Hide:
            viewer_->ClearScrollKeys();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void OnKey(QKeyEvent* key)
    {
        auto* widget = qobject_cast<QWidget*>(frame_);
        const bool visible = widget && widget->isVisible();
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
            (key->key() == Qt::Key_P && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            if (visible && !key->isAutoRepeat())
                viewer_->OnModifierKey(key->key(), key->type() == QEvent::KeyPress);
            return;
        }
        const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
        int dx = 0;
        int dy = 0;
        switch (key->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        case Qt::Key_4:
            dx = keypad ? -1 : 0;
            break;
        case Qt::Key_6:
            dx = keypad ? 1 : 0;
            break;
        case Qt::Key_8:
            dy = keypad ? -1 : 0;
            break;
        case Qt::Key_2:
            dy = keypad ? 1 : 0;
            break;
        default:
            break;
        }
        if (!dx && !dy)
            return;
        if (key->type() == QEvent::KeyRelease) {
            // The repeats of a held key come as release and press pairs.
            if (!key->isAutoRepeat())
                viewer_->SetScrollKey(dx, dy, false);
            return;
        }
        // Alt with an arrow is a menu accelerator, not a scroll.
        if (!(key->modifiers() & Qt::AltModifier) && visible)
            viewer_->SetScrollKey(dx, dy, true);
    }

    QObject* frame_;
    ViewerPictures* viewer_;
};

} // namespace

SIZE HeldKeyScrollStep(int width, int height, int intervalMs, bool shift, bool ctrl)
{
    std::int64_t h = width / 10 + 1;
    std::int64_t v = height / 10 + 1;
    if (shift) {
        h /= 16;
        v /= 16;
    }
    if (ctrl) {
        h *= 4;
        v *= 4;
    }
    const std::int64_t interval = std::max(0, intervalMs);
    return SIZE{static_cast<LONG>(std::clamp<std::int64_t>(h * interval / 50, 1, 1000)),
                static_cast<LONG>(std::clamp<std::int64_t>(v * interval / 50, 1, 1000))};
}

// ---- Set-up -------------------------------------------------------------------------------------

void ViewerPictures::InitNotices()
{
    if (options_) {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        syncSwitches_.showNewImmediately = o->syncShowNewImmed;
        syncSwitches_.ignoreOpenFiles = o->syncIgnoreOpen;
        syncSwitches_.sortByName = o->syncSort;
    }
    if (frame_)
        heldKeys_ = std::make_unique<HeldKeys>(frame_, this);
}

// ---- Auto-play ----------------------------------------------------------------------------------

void ViewerPictures::ArmFlipTimer()
{
    Host().SetViewerTimer(kAutoPlayTimer, static_cast<UINT>(std::max(0, FlipDelay(options_))));
}

// A picture of several pages plays its pages, whether or not its decoder flags it as playable.
bool ViewerPictures::IsPlayablePicture(Image* image)
{
    return image && (image->IsPlayable() || image->GetPageCount() > 1);
}

bool ViewerPictures::CanAutoPlay() const
{
    return GetCount() > 1 || IsPlayablePicture(currentImage_);
}

void ViewerPictures::StartAutoPlay()
{
    const Settings s = ReadSettings(options_);
    const int n = GetCount();
    if (randomOrder_.size() != static_cast<std::size_t>(n))
        BuildRandomOrder();
    // A new start after the end of a shuffle shuffles again.
    else if (s.sequenceMode == kPlayRandomForward && n > 0 && currentIndex_ >= 0 && currentIndex_ < n &&
             randomPosition_[static_cast<std::size_t>(currentIndex_)] == n - 1)
        BuildRandomOrder();
    ArmFlipTimer();
    playDirection_ = s.sequenceMode;
    autoPlayRunning_ = true;
    autoPlayPaused_ = false;
    if (s.showPageView)
        Host().UpdatePageStrip();
    PrepareReadAhead();
    PlayAnnotationOnAutoPlay();
}

void ViewerPictures::StopAutoPlay()
{
    if (!autoPlayRunning_ && !flipPending_)
        return;
    Host().KillViewerTimer(kAutoPlayTimer);
    autoPlayRunning_ = false;
    flipPending_ = false;
}

void ViewerPictures::OnTimer(UINT id)
{
    switch (id) {
    case kAutoPlayTimer:
        FlipAutoPlay();
        break;
    case kCaptionTimer:
        Host().KillViewerTimer(kCaptionTimer);
        if (currentImage_ || !GetCurrentPath().empty())
            Host().ShowCaptionAndDate();
        break;
    case kNavigatorTimer:
        Host().KillViewerTimer(kNavigatorTimer);
        if (Host().IsPaneVisible(kNavigatorPaneId))
            Host().RefreshNavigator();
        break;
    default:
        break;
    }
}

void ViewerPictures::FlipAutoPlay()
{
    if (autoPlayPaused_ || StillDecoding(currentImage_) || imageView_->IsLoading())
        return; // the timer keeps running; the next tick tries again
    const Settings s = ReadSettings(options_);
    if (s.autoFlipReady && readAheadImage_ && !PageComplete(readAheadImage_)) {
        // The idle read-ahead step flips the moment that picture is complete.
        flipPending_ = true;
        Host().KillViewerTimer(kAutoPlayTimer);
        return;
    }
    Host().KillViewerTimer(kAutoPlayTimer);
    flipPending_ = false;
    playDirection_ = s.sequenceMode;
    const int pages = currentImage_ ? currentImage_->GetPageCount() : 0;
    const int page = imageView_->GetShownPage();
    if (currentImage_ && !currentImage_->IsAnimation() && page + 1 < pages && !PlugInViewActive())
        GoToPage(page + 1);
    else if (GetCount() == 1 && pages > 1 && page == pages - 1)
        GoToPage(0);
    else if (GetCount() > 0)
        ShowPicture(GetNextIndex(playDirection_, s.wrap != 0), false);
    if (autoPlayRunning_)
        ArmFlipTimer();
}

void ViewerPictures::AutoPlayStep(bool forward)
{
    if (navigationLocked_ || busy_)
        return;
    const Settings s = ReadSettings(options_);
    const int n = GetCount();
    if (s.sequenceMode == kPlayRandomForward && !s.wrap) {
        const bool known = randomOrder_.size() == static_cast<std::size_t>(n) && currentIndex_ >= 0 && currentIndex_ < n;
        const int position = known ? randomPosition_[static_cast<std::size_t>(currentIndex_)] : -1;
        if (forward && known && position == n - 1)
            return;
        if (!forward && (!known || position == 0))
            return;
    }
    if (autoPlayRunning_)
        Host().KillViewerTimer(kAutoPlayTimer);
    flipPending_ = false;
    int direction = s.sequenceMode;
    if (!forward)
        direction = direction == kPlayForward ? kPlayBackward : direction == kPlayBackward ? kPlayForward : kPlayRandomBackward;
    playDirection_ = direction;
    if (n > 0)
        ShowPicture(GetNextIndex(direction, s.wrap != 0), false);
    if (autoPlayRunning_)
        ArmFlipTimer();
}

void ViewerPictures::InitAutoPlayCommands()
{
    commands_.On(ID_VIEWER_AUTO_PLAY, [this] {
        if (editMode_)
            return;
        if (autoPlayRunning_)
            StopAutoPlay();
        else if (CanAutoPlay())
            StartAutoPlay();
    });
    commands_.OnUpdate(ID_VIEWER_AUTO_PLAY, [this](CmdUI& ui) {
        ui.Enable(CanAutoPlay());
        ui.SetCheck(autoPlayRunning_ ? 1 : 0);
    });
    commands_.On(ID_VIEWER_AUTO_NEXT, [this] { AutoPlayStep(true); });
    commands_.On(ID_VIEWER_AUTO_PREVIOUS, [this] { AutoPlayStep(false); });
    for (UINT id : {ID_VIEWER_AUTO_NEXT, ID_VIEWER_AUTO_PREVIOUS})
        commands_.OnUpdate(id, [this](CmdUI& ui) { ui.Enable(GetCount() > 1); });
    commands_.On(ID_VIEWER_AUTO_PLAY_OPTIONS, [this] {
        if (Host().RunAutoPlayDialog())
            StartAutoPlay();
    });
    commands_.OnUpdate(ID_VIEWER_AUTO_PLAY_OPTIONS, [this](CmdUI& ui) { ui.Enable(CanAutoPlay()); });
}

// ---- Load complete ------------------------------------------------------------------------------

void ViewerPictures::OnLoadComplete()
{
    // The notice of a load that a newer load of the shown picture overtook says nothing of the
    // picture yet, which that load's thread holds: what depends on the finished picture waits
    // for that load's own notice.
    Image* shown = imageView_->GetImage();
    const bool overtaken = DecodeHeldByView(shown);
    // A picture that decoded to nothing (not one whose load was stopped) says so, as one that
    // cannot be opened does: the window alone would show only the background.
    const int result = shown && !overtaken ? shown->GetLastResult() : 0;
    if (shown && shown == currentImage_ && result < 0 && result != kLoadCancelled && !shown->GetPageBitmap(-1) &&
        !shown->GetPageDib(-1)) {
        RememberFailure(*shown, result);
        ShowOpenFailure(GetCurrentPath());
    }
    if (ReadSettings(options_).panLock) {
        RecentreOnPanMemory();
        if (QWidget* window = imageView_->GetImageWindow())
            window->update();
    }
    // The delay counts from the moment the picture is complete.
    if (autoPlayRunning_)
        ArmFlipTimer();
    if (readAheadImage_ && !PageComplete(readAheadImage_) && !readAheadImage_->HasRenderer() && currentImage_ &&
        !currentImage_->IsPlayable())
        StartReadAheadDecode(1);
    Host().HideLoadProgress();
    Host().RefreshStatusTexts();
    // The other plug-ins and the catalogue come once the first picture is complete; without
    // the catalogue the rest waits for a later load.
    if (!Host().ConnectCatalogue())
        return;
    if (!captionTimerStarted_) {
        captionTimerStarted_ = true;
        Host().SetViewerTimer(kCaptionTimer, 300);
    }
    const std::string path = GetCurrentPath();
    CurrentPictureHint hint;
    hint.entry = path.c_str();
    Host().NotifyObservers(&hint);
    if (Host().IsPaneVisible(kNavigatorPaneId))
        Host().SetViewerTimer(kNavigatorTimer, 100);
    if (shown && !overtaken && Host().IsPaneVisible(kHistogramPaneId))
        Host().ShowHistogramOf(shown);
    if (magnifierRefreshPending_ && !overtaken) {
        magnifierRefreshPending_ = false;
        Host().RefreshMagnifier(shown);
    }
}

// ---- Folder notice ------------------------------------------------------------------------------

// Pictures whose files are gone leave the list, the slots' indices following their pictures.
// The current picture goes last, so that the neighbour it hands over to is one that exists.
void ViewerPictures::PruneGoneFiles()
{
    bool currentGone = false;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (files::Exists(pictures_[static_cast<std::size_t>(i)]))
            continue;
        if (i == currentIndex_) {
            currentGone = true;
            continue;
        }
        if (i == readAheadIndex_) {
            ReleaseReadAheadImage();
            readAheadIndex_ = -1;
        }
        if (i == cacheBehindIndex_) {
            ReleaseCacheBehindImage();
            cacheBehindIndex_ = -1;
        }
        pictures_.erase(pictures_.begin() + i);
        if (readAheadIndex_ > i)
            --readAheadIndex_;
        if (cacheBehindIndex_ > i)
            --cacheBehindIndex_;
        if (currentIndex_ > i)
            --currentIndex_;
    }
    if (currentGone)
        RemoveCurrentPicture(false);
}

void ViewerPictures::OnFolderEntries(const std::vector<std::string>* entries)
{
    if (!entries)
        return;
    const bool wasPlaying = autoPlayRunning_;
    StopAutoPlay();
    const int before = GetCount();
    PruneGoneFiles();
    const int pruned = GetCount();

    std::unordered_set<std::string> listed(pictures_.begin(), pictures_.end());
    int target = -1;
    for (const std::string& path : *entries) {
        if (listed.count(path) || !Decodable(path))
            continue;
        // A file still being written is taken by a later notice.
        if (syncSwitches_.ignoreOpenFiles && files::IsOpenForWritingElsewhere(path))
            continue;
        listed.insert(path);
        pictures_.push_back(path);
        if (target < 0)
            target = GetCount() - 1;
    }
    const bool added = target >= 0;
    if (syncSwitches_.sortByName && added)
        target = SortPicturesByName(target);
    currentIndex_ = pictures_.empty() ? 0 : std::clamp(currentIndex_, 0, GetCount() - 1);
    if (target >= 0)
        target = std::min(target, GetCount() - 1);
    if (GetCount() != before) {
        randomOrder_.clear();
        randomPosition_.clear();
    }

    if ((!syncSwitches_.showNewImmediately && pruned != 0) || target < 0) {
        // Neighbours of a changed list are read again when they are needed; a notice that
        // changed nothing keeps them.
        const Settings s = ReadSettings(options_);
        if (added || pruned != before) {
            if (s.readAhead) {
                ReleaseReadAheadImage();
                readAheadIndex_ = -1;
            }
            if (s.cacheBehind) {
                ReleaseCacheBehindImage();
                cacheBehindIndex_ = -1;
            }
        }
    } else {
        ShowPicture(target, true);
    }
    Host().RefreshStatusTexts();
    if (wasPlaying)
        StartAutoPlay();
}

int ViewerPictures::SortPicturesByName(int keep)
{
    std::vector<int> order(pictures_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const std::string na(files::FileName(pictures_[static_cast<std::size_t>(a)]));
        const std::string nb(files::FileName(pictures_[static_cast<std::size_t>(b)]));
        const int c = strcasecmp(na.c_str(), nb.c_str());
        return c != 0 ? c < 0 : na < nb;
    });
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    std::vector<int> newIndex(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(pictures_[static_cast<std::size_t>(order[i])]));
        newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    pictures_ = std::move(sorted);
    // The slots follow their pictures.
    auto follow = [&newIndex](int index) {
        return index >= 0 && index < static_cast<int>(newIndex.size()) ? newIndex[static_cast<std::size_t>(index)]
                                                                       : index;
    };
    currentIndex_ = follow(currentIndex_);
    cacheBehindIndex_ = follow(cacheBehindIndex_);
    readAheadIndex_ = follow(readAheadIndex_);
    return follow(keep);
}

// ---- Idle time ----------------------------------------------------------------------------------

void ViewerPictures::SetScrollKey(int dx, int dy, bool held)
{
    if (dx < 0)
        scrollLeft_ = held;
    if (dx > 0)
        scrollRight_ = held;
    if (dy < 0)
        scrollUp_ = held;
    if (dy > 0)
        scrollDown_ = held;
}

void ViewerPictures::ClearScrollKeys()
{
    scrollUp_ = scrollDown_ = scrollLeft_ = scrollRight_ = false;
}

void ViewerPictures::HeldKeyScroll()
{
    const int dx = static_cast<int>(scrollRight_) - static_cast<int>(scrollLeft_);
    const int dy = static_cast<int>(scrollDown_) - static_cast<int>(scrollUp_);
    if (!dx && !dy) {
        scrollLastTick_ = 0;
        scrollInterval_ = 0;
        return;
    }
    // The step grows with the time between idle calls, so the speed stays even on a busy loop.
    // Calls within the same millisecond wait for the next one: at one pixel each (the least
    // step) an idle loop that spins faster would race to the edge.
    const std::int64_t now = scrollClock_ ? scrollClock_() : NowMs();
    if (scrollLastTick_ == now)
        return;
    if (scrollLastTick_ != 0)
        scrollInterval_ = static_cast<int>(
            std::min<std::int64_t>((std::int64_t{scrollInterval_} * 7 + now - scrollLastTick_) / 8, 1 << 20));
    else
        scrollInterval_ = 2;
    scrollLastTick_ = now;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const SIZE area = GetAvailableArea();
    const SIZE step = HeldKeyScrollStep(area.cx, area.cy, scrollInterval_, (keys & Qt::ShiftModifier) != 0,
                                        (keys & Qt::ControlModifier) != 0);
    imageView_->ScrollBy(dx * step.cx, dy * step.cy);
}

bool ViewerPictures::OnIdle(bool visible)
{
    if (!visible || (frame_ && !frame_->isVisible())) {
        Host().StopPageStripWorker();
        return false;
    }
    Host().UpdatePageStripFirstVisible();
    if (currentImage_)
        HeldKeyScroll();
    if (readAheadImage_) {
        if (!PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0 &&
            (!currentImage_ || !imageView_->IsLoading())) {
            if (!readAheadImage_->HasRenderer())
                StartReadAheadDecode(1);
            if (readAheadImage_)
                ReadAheadIdleStep();
        } else if (readAheadImage_->HasRenderer()) {
            readAheadImage_->TakeRenderedPage(true);
        }
    }
    if (frame_ && !frame_->isVisible())
        return false;
    const bool decoding = readAheadImage_ && !PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0;
    return IsScrolling() || decoding;
}

void ViewerPictures::ReadAheadIdleStep()
{
    if (!readAheadImage_)
        return;
    const std::int64_t t0 = NowMs();
    for (;;) {
        const std::int64_t before = NowMs();
        const int more = readAheadImage_->DecodeStep(readAheadQuanta_, nullptr);
        if (!more) {
            if (readAheadImage_->HasRenderer())
                readAheadImage_->TakeRenderedPage(true);
            break;
        }
        // About 100 ms per step: ten times more after a step too quick to measure, else in
        // proportion to the time the last one took.
        const std::int64_t elapsed = NowMs() - before;
        if (elapsed <= 0)
            readAheadQuanta_ = std::min(readAheadQuanta_ * 10, 1 << 24);
        else
            readAheadQuanta_ =
                std::max(1, MulDiv(readAheadQuanta_, 100, static_cast<int>(std::min<std::int64_t>(elapsed, 1 << 30))));
        if (readAheadImage_->IsComplete()) {
            readAheadImage_->TakeRenderedPage(true);
            Host().HideLoadProgress();
            break;
        }
        if (NowMs() - t0 >= 100)
            return;
    }
    // A flip that waited for this picture happens the moment it is complete.
    if (flipPending_) {
        flipPending_ = false;
        Host().FlipNow();
    }
}
