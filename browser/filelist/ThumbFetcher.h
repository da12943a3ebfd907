#pragma once
// The thumbnail fetch thread of a file-list controller, the one-slot mailbox that feeds it and
// the walk it shares with its helper threads. The user-interface thread never waits for a
// thumbnail: it posts the index range that the list shows, the newest request replacing one
// that still waits, and the thread walks the visible range, then a range behind and a range
// ahead of it, asking the window's item-state map for each thumbnail and posting
// WM_THUMBNAIL_ARRIVED to the list window for each one it made.
//
// A decode takes far longer than anything else in a walk, so the fetch thread has helpers (one
// fewer than the processors): every thread takes the walk's next item in walk order, so the
// visible items are all started before any item around them, and a newer request ends the walk
// for all of them at their next item, as it does for a lone fetch thread. Whichever thread
// finds a walk over takes the next request, so one slow decode holds no new walk back.
//
// Threads: Post, HasPending, Clear and Stop run on any thread; Take, TryTake and
// WaitForRequest on the fetch threads. The mailbox's lock is held only while requests are
// copied or compared, never while anyone waits on the wake-up semaphore. The walk's lock is
// held while an item is handed out or a request taken (the entries lock, the options' lock
// and the mailbox's lock are taken inside it, never the other way round), never while a
// thumbnail is made.

#include "core/Handles.h"
#include "core/Locks.h"
#include "model/DirEntry.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CFileListControllerBase;
class CThumbnailOptions;
class ItemStateMap;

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
    // The waiting request as Take gives it, without waiting; false when none waits.
    bool TryTake(ThumbRequest* request, int* direction);
    // Waits until a request waits, leaving it there; false once the mailbox is stopped.
    bool WaitForRequest();
    bool HasPending();
    // Empties both requests and the direction. A stopped mailbox stays stopped: a clear from
    // another thread while the controller goes must not bring the thread back.
    void Clear();
    // Wakes the thread for good: a walk ends before its next item and Take answers false.
    void Stop();
    // Called after every request that becomes the waiting one, with no lock held; set before
    // the fetch thread starts.
    void SetPostHook(std::function<void()> hook) { postHook_ = std::move(hook); }
    bool IsStopped() const { return stopped_.load(); }

private:
    static int DirectionOf(const ThumbRequest& request, const ThumbRequest& against);

    CriticalSection lock_;
    SemaphoreLock wakeUp_;
    std::atomic<bool> stopped_{false};
    ThumbRequest pending_;
    ThumbRequest last_;
    int direction_ = kThumbDirectionNone;
    std::function<void()> postHook_;
};

// One range of a walk, first to last inclusive, walked up or down.
struct ThumbWalkRange {
    int first = 0;
    int last = 0;
    bool upward = true;
};

// The walk of the request taken last, shared by the fetch thread and its helpers, and the
// helpers themselves. The fetch thread starts each walk and walks it too; a helper walks while
// its number is below the thread count and sleeps otherwise, so the count may change at any
// time. Only the fetch thread calls Walk and End.
class ThumbWalk {
public:
    explicit ThumbWalk(CFileListControllerBase* controller);
    // Ends the helpers (End), in case the fetch thread never ran.
    ~ThumbWalk();
    ThumbWalk(const ThumbWalk&) = delete;
    ThumbWalk& operator=(const ThumbWalk&) = delete;

    // The threads that walk, the fetch thread included (at least 1).
    void SetThreadCount(int count);
    int GetThreadCount() const { return threads_.load(); }
    // Walks on the calling thread, taking the requests that wait, until nothing is left to hand
    // out and no request waits.
    void Walk();
    // A request waits: idle helpers take it, so that it does not wait for the fetch thread to
    // come out of a long decode. Any thread.
    void Wake();
    // Ends the walk and the helpers, each after the item in its hands, and waits for them.
    void End();

private:
    struct Item {
        DirEntryRefCountPtr entry;
        int width = 0;
        int height = 0;
        ItemStateMap* map = nullptr;
    };

    // The next item in walk order, under the lock, after the walk of a request that waits when
    // the last walk is over (ended by it, by the list's end or by its last item); false when
    // the mailbox is stopped or nothing is left. An entry that another thread has in hand from
    // an earlier walk is passed over: that thread brings its thumbnail.
    bool NextLocked(Item* item);
    // Replaces the walk by the waiting request's (none: false) and starts the helpers missing.
    bool TakeLocked();
    SIZE FetchSizeLocked();
    struct Helper {
        ThumbWalk* walk;
        int number; // 1 and up; the fetch thread is 0
        DWORD thread;
    };

    // Makes the item's thumbnail and tells the list when it is new.
    void Fetch(const Item& item);
    void DoneLocked(const Item& item);
    // Hands out the next item and makes its thumbnail with the lock left; false when the walk
    // is over.
    bool FetchNext(std::unique_lock<std::mutex>& hold);
    static unsigned HelperThreadFunc(void* helper);
    void RunHelper(int number);

    CFileListControllerBase* controller_;
    std::atomic<int> threads_{1};
    std::mutex lock_;
    std::condition_variable changed_;
    // The walk (under lock_).
    LockedSharedPtr<CThumbnailOptions> options_;
    ThumbWalkRange ranges_[3];
    int rangeCount_ = 0;
    int range_ = 0;
    int next_ = 0;
    bool over_ = true;
    int width_ = 0;
    int height_ = 0;
    ItemStateMap* map_ = nullptr;
    std::vector<LONG> inHand_;
    bool ending_ = false;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

// The fetch thread's function; its argument is the controller. Answers 1.
unsigned ThumbFetcherThreadFunc(void* controller);

// The distance d of the fetch order: twice the rows per page, at least 5.
int ThumbLookAheadRows(int rowsPerPage);

// The walk's ranges for a request in a list of n entries (n > 0): the visible range, then the
// side it came from, then the side it moves to, each clamped into the list; empty ranges are
// left out. The count of ranges written.
int ThumbWalkRanges(const ThumbRequest& request, int direction, int n, ThumbWalkRange (&out)[3]);

// The processors this process may run on (at least 1): the fetch threads of a list.
int ThumbFetchThreadsForMachine();
