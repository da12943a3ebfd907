#include "browser/filelist/ThumbFetcher.h"

#include "browser/filelist/FileListControllerBase.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/ThreadLib.h"
#include "model/DataManagerContext.h"

#include <sched.h>

#include <algorithm>
#include <thread>

// ---- ThumbRequestMailbox

ThumbRequestMailbox::ThumbRequestMailbox() = default;

ThumbRequestMailbox::~ThumbRequestMailbox()
{
    Stop();
}

int ThumbRequestMailbox::DirectionOf(const ThumbRequest& request, const ThumbRequest& against)
{
    return request.first < against.first ? kThumbDirectionBackward : kThumbDirectionForward;
}

void ThumbRequestMailbox::Post(int first, int last, int itemsPerRow, int rowsPerPage)
{
    const ThumbRequest request{first, last, itemsPerRow, rowsPerPage};
    bool wake = false;
    lock_.Enter();
    if (!pending_.IsEmpty()) {
        if (!request.SameRange(pending_)) {
            last_ = pending_;
            direction_ = DirectionOf(request, last_);
            pending_ = request;
            wake = true;
        }
    } else if (!request.SameRange(last_)) {
        direction_ = DirectionOf(request, last_);
        pending_ = request;
        wake = true;
    }
    lock_.Leave();
    if (wake) {
        wakeUp_.Unlock();
        if (postHook_)
            postHook_();
    }
}

bool ThumbRequestMailbox::Take(ThumbRequest* request, int* direction)
{
    for (;;) {
        lock_.Enter();
        if (!pending_.IsEmpty()) {
            *request = pending_;
            *direction = direction_;
            last_ = pending_;
            pending_ = ThumbRequest{};
            lock_.Leave();
            return true;
        }
        lock_.Leave();
        if (stopped_.load())
            return false;
        wakeUp_.Lock();
        if (stopped_.load() && !HasPending())
            return false;
    }
}

bool ThumbRequestMailbox::TryTake(ThumbRequest* request, int* direction)
{
    CriticalSectionScope scope(lock_);
    if (pending_.IsEmpty())
        return false;
    *request = pending_;
    *direction = direction_;
    last_ = pending_;
    pending_ = ThumbRequest{};
    return true;
}

bool ThumbRequestMailbox::WaitForRequest()
{
    for (;;) {
        if (stopped_.load())
            return false;
        if (HasPending())
            return true;
        wakeUp_.Lock();
    }
}

bool ThumbRequestMailbox::HasPending()
{
    lock_.Enter();
    const bool pending = !pending_.IsEmpty();
    lock_.Leave();
    return pending;
}

void ThumbRequestMailbox::Clear()
{
    lock_.Enter();
    direction_ = kThumbDirectionNone;
    pending_ = ThumbRequest{};
    last_ = ThumbRequest{};
    lock_.Leave();
}

void ThumbRequestMailbox::Stop()
{
    lock_.Enter();
    const bool first = !stopped_.exchange(true);
    lock_.Leave();
    if (first)
        wakeUp_.Unlock();
}

// ---- The fetch thread

int ThumbLookAheadRows(int rowsPerPage)
{
    const int d = 2 * rowsPerPage;
    return static_cast<unsigned>(d) < 5u ? 5 : d;
}

int ThumbFetchThreadsForMachine()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int ThumbWalkRanges(const ThumbRequest& request, int direction, int n, ThumbWalkRange (&out)[3])
{
    auto clamp = [n](long long i) { return static_cast<int>(std::clamp<long long>(i, 0, n - 1)); };
    const long long F = request.first, L = request.last, c = request.itemsPerRow;
    const long long r = request.rowsPerPage, d = ThumbLookAheadRows(request.rowsPerPage);
    int count = 0;
    auto add = [&](int first, int last, bool upward) {
        if (upward ? first <= last : first >= last)
            out[count++] = ThumbWalkRange{first, last, upward};
    };
    const int e = clamp(F), f = clamp(L);
    if (e > f)
        return 0; // nothing visible: the walk is done before it starts
    add(e, f, true);
    const bool forward = direction == kThumbDirectionForward;
    if (forward)
        add(clamp(F - 1), clamp(F - (r + d) * c), false);
    else
        add(clamp(L + 1), clamp(L + (r + d) * c), true);
    if (forward)
        add(clamp(L + 1), clamp(L + d * c), true);
    else
        add(clamp(F - 1), clamp(F - d * c), false);
    return count;
}

// ---- ThumbWalk

// Out of line, where the options' type is complete: the handle's release needs it.
ThumbWalk::ThumbWalk(CFileListControllerBase* controller) : controller_(controller) {}

ThumbWalk::~ThumbWalk()
{
    End();
}

void ThumbWalk::SetThreadCount(int count)
{
    threads_.store(std::max(count, 1));
    std::lock_guard<std::mutex> hold(lock_);
    changed_.notify_all();
}

SIZE ThumbWalk::FetchSizeLocked()
{
    if (options_.IsEmpty() && controller_->GetOptions())
        options_ = controller_->GetOptions()->GetThumbnailOptions();
    SIZE size{CThumbnailOptions::kSmallThumbnailSize, CThumbnailOptions::kSmallThumbnailSize};
    LockHolder<CThumbnailOptions> holder(options_);
    if (CThumbnailOptions* area = holder.Get())
        area->GetThumbnailSize(&size, controller_->GetFixedSizeFetch() != 0);
    return size;
}

bool ThumbWalk::TakeLocked()
{
    ThumbRequest request;
    int direction = kThumbDirectionNone;
    if (!controller_->GetMailbox().TryTake(&request, &direction))
        return false;
    const SIZE size = FetchSizeLocked();
    CDataManagerContext* context = controller_->GetDataContext();
    map_ = context ? context->GetStateStorageMap() : nullptr;
    const int n = controller_->GetItemCount(true);
    rangeCount_ = map_ && n > 0 ? ThumbWalkRanges(request, direction, n, ranges_) : 0;
    range_ = 0;
    next_ = rangeCount_ > 0 ? ranges_[0].first : 0;
    over_ = rangeCount_ == 0;
    width_ = static_cast<int>(size.cx);
    height_ = static_cast<int>(size.cy);
    // Helpers start with the first walk that can use them: a list that never shows thumbnails
    // costs no threads.
    while (!over_ && !ending_ && static_cast<int>(helpers_.size()) + 1 < threads_.load()) {
        auto helper = std::make_unique<Helper>(Helper{this, static_cast<int>(helpers_.size()) + 1, 0});
        helper->thread = ThreadLib::CreateThread(&HelperThreadFunc, helper.get());
        if (!helper->thread)
            break;
        ThreadLib::SetThreadName(helper->thread, "ThumbFetcherHelper");
        ThreadLib::StartThread(helper->thread);
        helpers_.push_back(std::move(helper));
    }
    changed_.notify_all();
    return true;
}

bool ThumbWalk::NextLocked(Item* item)
{
    ThumbRequestMailbox& mailbox = controller_->GetMailbox();
    for (;;) {
        if (mailbox.IsStopped() || ending_)
            return false;
        // Whichever thread finds the walk over takes the request that waits, so a thread still
        // making a thumbnail holds no new walk back.
        if (over_) {
            if (!TakeLocked())
                return false;
            continue;
        }
        const ThumbWalkRange& range = ranges_[range_];
        // A newer request ends the walk, though never before the first item of a range: the
        // order a lone fetch thread has always kept.
        if (next_ != range.first && mailbox.HasPending()) {
            over_ = true;
            continue;
        }
        const int index = next_;
        if (index == range.last) {
            over_ = ++range_ >= rangeCount_;
            next_ = over_ ? 0 : ranges_[range_].first;
        } else {
            next_ += range.upward ? 1 : -1;
        }
        DirEntryRefCountPtr entry = controller_->GetEntryForFetch(index);
        if (!entry) {
            // The list ended under the walk.
            over_ = true;
            continue;
        }
        const LONG serial = entry->GetSerial();
        // Another thread has it in hand from an earlier walk: that thread brings its thumbnail.
        if (std::find(inHand_.begin(), inHand_.end(), serial) != inHand_.end())
            continue;
        inHand_.push_back(serial);
        *item = Item{std::move(entry), width_, height_, map_};
        return true;
    }
}

void ThumbWalk::DoneLocked(const Item& item)
{
    auto found = std::find(inHand_.begin(), inHand_.end(), item.entry->GetSerial());
    if (found != inHand_.end())
        inHand_.erase(found);
}

void ThumbWalk::Fetch(const Item& item)
{
    const int answer = item.map->FetchThumbnail(item.entry, item.width, item.height, controller_->GetFixedSizeFetch());
    if (answer != 2)
        return;
    HWND list = controller_->GetListWindow();
    if (list && IsWindow(list))
        PostMessage(list, WM_THUMBNAIL_ARRIVED, 0, static_cast<LPARAM>(item.entry->GetSerial()));
}

bool ThumbWalk::FetchNext(std::unique_lock<std::mutex>& hold)
{
    Item item;
    if (!NextLocked(&item))
        return false;
    hold.unlock();
    Fetch(item);
    hold.lock();
    DoneLocked(item);
    return true;
}

void ThumbWalk::Walk()
{
    std::unique_lock<std::mutex> hold(lock_);
    while (FetchNext(hold)) {
    }
}

void ThumbWalk::Wake()
{
    // Through the lock, so that a helper between its test and its wait still hears it.
    {
        std::lock_guard<std::mutex> hold(lock_);
    }
    changed_.notify_all();
}

unsigned ThumbWalk::HelperThreadFunc(void* argument)
{
    auto* helper = static_cast<Helper*>(argument);
    helper->walk->RunHelper(helper->number);
    return 1;
}

void ThumbWalk::RunHelper(int number)
{
    ThumbRequestMailbox& mailbox = controller_->GetMailbox();
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [&] {
            return ending_ || (number < threads_.load() && !mailbox.IsStopped() && (!over_ || mailbox.HasPending()));
        });
        if (ending_)
            return;
        FetchNext(hold);
    }
}

void ThumbWalk::End()
{
    std::vector<std::unique_ptr<Helper>> helpers;
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
        over_ = true;
        helpers.swap(helpers_);
        changed_.notify_all();
    }
    for (const auto& helper : helpers)
        ThreadLib::WaitForThreadEnd(helper->thread, INFINITE);
    std::lock_guard<std::mutex> hold(lock_);
    options_.Release();
}

unsigned ThumbFetcherThreadFunc(void* argument)
{
    auto* controller = static_cast<CFileListControllerBase*>(argument);
    ThumbWalk& walk = controller->GetThumbWalk();
    while (controller->GetMailbox().WaitForRequest())
        walk.Walk();
    walk.End();
    controller->OnFetchThreadEnded();
    return 1;
}
