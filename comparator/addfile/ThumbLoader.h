#pragma once
// CThumbLoader: one worker thread that decodes pictures at thumbnail size for the add-file list
// and posts each result (WM_THUMB_LOADED, payload a ThumbLoadResult) to the window that asked.
//
// Requests are kept as a stack: the newest is decoded first, so the cells drawn last (those on
// the screen now) come first. Every request yields exactly one posted result, with or without a
// picture; a result for a window that is gone is freed by the posting layer.
//
// Threads: Post from the user-interface thread (it never blocks on the worker). The destructor
// asks the worker to stop and waits only for the decode in hand; queued requests are dropped.

#include "comparator/addfile/ThumbCache.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class Image;

enum : UINT {
    WM_THUMB_LOADED = WM_APP + 1,
};

struct ThumbLoadRequest {
    std::unique_ptr<Image> image; // owned by the request until its result is posted
    int width = 0;
    int height = 0;
    int colourDepth = 24;
    int flags = 0;
    double gamma = 1.0;
    HWND window = nullptr;
    std::unique_ptr<ThumbRequestTag> tag;
};

class CThumbLoader {
public:
    CThumbLoader();
    CThumbLoader(const CThumbLoader&) = delete;
    CThumbLoader& operator=(const CThumbLoader&) = delete;
    virtual ~CThumbLoader();

    void Post(ThumbLoadRequest request);

private:
    void Run();
    // Pops and decodes the newest request; false when the queue was empty.
    bool DecodeNext();

    std::mutex lock_;
    std::deque<ThumbLoadRequest> queue_;
    Event request_{false, false};
    Event quit_{false, false};
    Event idle_{true, true};
    Event done_{true, true};
    std::thread worker_;
};

// Decodes the request's picture to fit its box; the result to post.
std::unique_ptr<ThumbLoadResult> DecodeThumbRequest(ThumbLoadRequest& request);
