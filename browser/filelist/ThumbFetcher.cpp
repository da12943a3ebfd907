#include "browser/filelist/ThumbFetcher.h"

#include "browser/filelist/FileListControllerBase.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DataManagerContext.h"

#include <algorithm>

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
    if (wake)
        wakeUp_.Unlock();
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

namespace {

enum : int { kWalkEnded = 0, kWalkDone = 1, kWalkInterrupted = 2 };

struct FetchWalk {
    CFileListControllerBase* controller;
    ItemStateMap* map;
    int width;
    int height;
};

// Walks first to last (either way), asking the map for each entry's thumbnail.
int FetchRange(const FetchWalk& walk, int first, int last, bool upward)
{
    ThumbRequestMailbox& mailbox = walk.controller->GetMailbox();
    for (int i = first;;) {
        if (mailbox.IsStopped())
            return kWalkEnded;
        DirEntryRefCountPtr entry = walk.controller->GetEntryForFetch(i);
        if (!entry)
            return kWalkEnded;
        const int answer =
            walk.map->FetchThumbnail(entry, walk.width, walk.height, walk.controller->GetFixedSizeFetch());
        if (answer == 2) {
            HWND list = walk.controller->GetListWindow();
            if (list && IsWindow(list))
                PostMessage(list, WM_THUMBNAIL_ARRIVED, 0, static_cast<LPARAM>(entry->GetSerial()));
        }
        i += upward ? 1 : -1;
        if (upward ? i > last : i < last)
            return kWalkDone;
        if (mailbox.HasPending())
            return kWalkInterrupted;
    }
}

SIZE FetchSize(CFileListControllerBase* controller, LockedSharedPtr<CThumbnailOptions>& options)
{
    if (options.IsEmpty() && controller->GetOptions())
        options = controller->GetOptions()->GetThumbnailOptions();
    SIZE size{CThumbnailOptions::kSmallThumbnailSize, CThumbnailOptions::kSmallThumbnailSize};
    LockHolder<CThumbnailOptions> holder(options);
    if (CThumbnailOptions* area = holder.Get())
        area->GetThumbnailSize(&size, controller->GetFixedSizeFetch() != 0);
    return size;
}

// One request: the visible range, then the side it came from, then the side it moves to.
void Serve(const FetchWalk& walk, const ThumbRequest& request, int direction)
{
    const int n = walk.controller->GetItemCount(true);
    if (n <= 0)
        return;
    auto clamp = [n](long long i) { return static_cast<int>(std::clamp<long long>(i, 0, n - 1)); };
    const long long F = request.first, L = request.last, c = request.itemsPerRow;
    const long long r = request.rowsPerPage, d = ThumbLookAheadRows(request.rowsPerPage);
    const int e = clamp(F), f = clamp(L);
    if (e <= f) {
        const int answer = FetchRange(walk, e, f, true);
        if (answer != kWalkDone)
            return;
    }
    const bool forward = direction == kThumbDirectionForward;
    const int behindStart = forward ? clamp(F - 1) : clamp(L + 1);
    const int behindEnd = forward ? clamp(F - (r + d) * c) : clamp(L + (r + d) * c);
    if (forward ? behindStart >= behindEnd : behindStart <= behindEnd) {
        if (FetchRange(walk, behindStart, behindEnd, !forward) != kWalkDone)
            return;
    }
    const int aheadStart = forward ? clamp(L + 1) : clamp(F - 1);
    const int aheadEnd = forward ? clamp(L + d * c) : clamp(F - d * c);
    if (forward ? aheadStart <= aheadEnd : aheadStart >= aheadEnd)
        FetchRange(walk, aheadStart, aheadEnd, forward);
}

} // namespace

unsigned ThumbFetcherThreadFunc(void* argument)
{
    auto* controller = static_cast<CFileListControllerBase*>(argument);
    LockedSharedPtr<CThumbnailOptions> options;
    ThumbRequest request;
    int direction = kThumbDirectionNone;
    while (controller->GetMailbox().Take(&request, &direction)) {
        const SIZE size = FetchSize(controller, options);
        CDataManagerContext* context = controller->GetDataContext();
        ItemStateMap* map = context ? context->GetStateStorageMap() : nullptr;
        if (!map)
            continue;
        Serve(FetchWalk{controller, map, static_cast<int>(size.cx), static_cast<int>(size.cy)}, request, direction);
    }
    options.Release();
    controller->OnFetchThreadEnded();
    return 1;
}
