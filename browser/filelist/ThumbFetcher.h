#pragma once
// The thumbnail fetch thread of a file-list controller and the one-slot mailbox that feeds
// it. The user-interface thread never waits for a thumbnail: it posts the index range that
// the list shows, the newest request replacing one that still waits, and the thread walks the
// visible range, then a range behind and a range ahead of it, asking the window's item-state
// map for each thumbnail and posting WM_THUMBNAIL_ARRIVED to the list window for each one it
// made.
//
// Threads: Post, HasPending, Clear and Stop run on any thread; Take on the fetch thread only.
// The mailbox's lock is held only while requests are copied or compared, never while anyone
// waits on the wake-up semaphore.

#include "core/Locks.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <atomic>

class CFileListControllerBase;

// Posted to the list window for every thumbnail the fetch thread stored: wParam 0, lParam the
// entry's identifier.
inline constexpr UINT WM_THUMBNAIL_ARRIVED = 32771;

// Item indexes first to last (inclusive); all -1 is no request. Two requests are equal when
// their first and last are.
struct ThumbRequest {
    int first = -1;
    int last = -1;
    int itemsPerRow = -1;
    int rowsPerPage = -1;

    bool IsEmpty() const { return first == -1 && last == -1 && itemsPerRow == -1 && rowsPerPage == -1; }
    bool SameRange(const ThumbRequest& other) const { return first == other.first && last == other.last; }
};

// The direction of a request against the one before it.
enum : int { kThumbDirectionNone = 0, kThumbDirectionBackward = 1, kThumbDirectionForward = 2 };

class ThumbRequestMailbox {
public:
    ThumbRequestMailbox();
    // Stops the mailbox first.
    ~ThumbRequestMailbox();
    ThumbRequestMailbox(const ThumbRequestMailbox&) = delete;
    ThumbRequestMailbox& operator=(const ThumbRequestMailbox&) = delete;

    // A request equal to the waiting one (or, with none waiting, to the last one taken) is
    // dropped; any other becomes the waiting one, with its direction against the request it
    // replaces or follows, and wakes the thread.
    void Post(int first, int last, int itemsPerRow, int rowsPerPage);
    // The waiting request and its direction; waits for one. False once the mailbox is stopped
    // and nothing waits.
    bool Take(ThumbRequest* request, int* direction);
    bool HasPending();
    // Empties both requests and the direction. A stopped mailbox stays stopped: a clear from
    // another thread while the controller goes must not bring the thread back.
    void Clear();
    // Wakes the thread for good: a walk ends before its next item and Take answers false.
    void Stop();
    bool IsStopped() const { return stopped_.load(); }

private:
    static int DirectionOf(const ThumbRequest& request, const ThumbRequest& against);

    CriticalSection lock_;
    SemaphoreLock wakeUp_;
    std::atomic<bool> stopped_{false};
    ThumbRequest pending_;
    ThumbRequest last_;
    int direction_ = kThumbDirectionNone;
};

// The fetch thread's function; its argument is the controller. Answers 1.
unsigned ThumbFetcherThreadFunc(void* controller);

// The distance d of the fetch order: twice the rows per page, at least 5.
int ThumbLookAheadRows(int rowsPerPage);
