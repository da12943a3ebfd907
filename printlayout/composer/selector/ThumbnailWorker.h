#pragma once
// The chooser's thumbnails: one worker thread decodes pictures at tile size, newest request
// first, and posts each answer to the file pane that asked; the pane keeps the answers in a
// cache of at most 10 MiB of pixels.
//
// Threads: Enqueue and Stop run on the user-interface thread; the queue is the only thing
// shared with the worker. Answers travel as posted messages, so the cache lives on the
// user-interface thread alone.

#include "imaging/Dib.h"
#include "platform/sync/Sync.h"
#include "platform/sync/SystemThread.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The answer to a thumbnail request: lParam of nothing, the answer rides as the payload.
enum : UINT { WM_THUMBNAIL_ANSWER = WM_APP + 1 };

struct DibFree {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using DibPtr = std::unique_ptr<Dib, DibFree>;

struct ThumbnailTag {
    int item = 0;
    std::string path;
};

struct ThumbnailRequest {
    std::unique_ptr<Image> image;
    int width = 0;
    int height = 0;
    int depth = 24;
    int flags = 0;
    double scale = 1.0;
    HWND window = nullptr;
    std::unique_ptr<ThumbnailTag> tag;
};

struct ThumbnailAnswer {
    DibPtr thumbnail; // null when the picture could not be decoded
    std::unique_ptr<Image> image;
    std::unique_ptr<ThumbnailTag> tag;
};

class CThumbnailWorker {
public:
    CThumbnailWorker();
    // Waits for the thread to end (Stop must have been called), then frees what is queued.
    virtual ~CThumbnailWorker();
    CThumbnailWorker(const CThumbnailWorker&) = delete;
    CThumbnailWorker& operator=(const CThumbnailWorker&) = delete;

    // Pushes the request at the front: the newest request is served first. The caller then
    // calls Wake.
    void Enqueue(ThumbnailRequest request);
    void Wake() { work_.Set(); }
    // Waits until the thread is between requests, then tells it to end; a request it finishes
    // after this is freed, not posted.
    void Stop();
    // Signalled while the thread has nothing in hand.
    Event& IdleEvent() { return idle_; }
    std::size_t QueuedCount();

private:
    static void ThreadMain(void* self);
    void Run();
    bool PopFront(ThumbnailRequest* request);
    static ThumbnailAnswer Decode(ThumbnailRequest& request);

    std::deque<ThumbnailRequest> queue_;
    CriticalSection lock_;
    Event work_{false, false};
    Event stop_{false, false};
    Event idle_{true, true};
    Event ended_{true, true};
    SystemThread thread_;
};

// Pixel bytes of a thumbnail: rows padded to 4 bytes; 0 for none.
std::size_t ThumbnailBytes(const Dib* thumbnail);

class ThumbnailCache {
public:
    static constexpr std::size_t kBudget = 0xA00000;

    explicit ThumbnailCache(std::size_t budget = kBudget) : budget_(budget) {}
    ~ThumbnailCache() { Clear(); }
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // Maps the path to the answer (null: under way, or not decodable) and evicts the oldest
    // entries until the new one fits; a thumbnail larger than the whole budget is kept alone.
    void Insert(std::unique_ptr<ThumbnailAnswer> answer, const std::string& path);
    // True when the path is known; *entry is its answer, null while under way or undecodable.
    bool Lookup(const std::string& path, ThumbnailAnswer** entry) const;
    void Clear();

    std::size_t BytesInUse() const { return bytesInUse_; }
    std::size_t EntryCount() const { return table_.size(); }

private:
    void EvictOldest();

    std::map<std::string, ThumbnailAnswer*> map_;
    std::vector<std::unique_ptr<ThumbnailAnswer>> table_; // insertion order, oldest first
    std::size_t budget_;
    std::size_t bytesInUse_ = 0;
};
