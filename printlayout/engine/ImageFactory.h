#pragma once
// The engine's pictures: the host's decoder (`CImageDecoder`), the quarter-turn and crop
// operations, and `CImageFactory`, which keeps a list of requested pictures, decodes them on a
// worker thread through the decoder, caches the results and lists the finished requests for
// the host to drain.
//
// Threads. The user-interface thread requests pictures (RequestImageNoWait, AddRefresh,
// RequestExists), reads the cache (GetBestImageFromCache) and drains the finished list; one
// worker thread runs RunRequestList every so often (the host's loop, between Start and Stop).
// The request list, the cache and the finished list are guarded by one mutex of the factory;
// the decoder runs outside it, so a slow picture never holds up the user-interface thread.
// Pictures are QImages, shared and never changed once made, so a cached picture may be read on
// any thread. The decoder is called on the worker thread only.

#include "printlayout/engine/Frame.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Decoder results.
enum ImageDecodeResult : int {
    IMAGE_DECODED = 0,
    IMAGE_CANNOT_OPEN = -8,
    IMAGE_NO_BITMAP = -9,
    IMAGE_DECODE_FAILED = -10,
};

// Decode flags.
enum ImageDecodeFlag : int { DECODE_FIT = 1, DECODE_SCREEN_DEPTH = 2, DECODE_PALETTE = 4 };

class CImageDecoder {
public:
    virtual ~CImageDecoder() = default;
    // Decodes page of the file into *out (fitted into width x height with DECODE_FIT); an
    // ImageDecodeResult.
    virtual int Decode(const char* path, int width, int height, QImage* out, int page, int flags) = 0;
};

// Turns a picture by the quarter turns of a signature's rotation (0, 90, 180, 270 degrees).
class COperation_Rotate {
public:
    explicit COperation_Rotate(int degrees) : degrees_(degrees) {}
    QImage Apply(const QImage& image) const;

private:
    int degrees_;
};

// Cuts a rectangle (pixels) out of a picture; the part inside the picture, or a null image
// when nothing of it is.
class COperation_Crop {
public:
    COperation_Crop(int left, int top, int right, int bottom) : rect_(left, top, right - left, bottom - top) {}
    QImage Apply(const QImage& image) const;

private:
    QRect rect_;
};

// The part of a picture that fractions name: left = width x left fraction, right = left + width x
// width fraction (each truncated), likewise down, kept inside the picture with the right and
// bottom pixels included; a null image for a null picture.
QImage CropToFractions(const QImage& picture, const CropFractions& crop);

class CImageFactory {
public:
    static constexpr std::size_t kDefaultCacheBytes = 64u << 20;

    CImageFactory() = default;
    CImageFactory(const CImageFactory&) = delete;
    CImageFactory& operator=(const CImageFactory&) = delete;
    virtual ~CImageFactory() = default;

    // The cache's size in bytes (pictures beyond it go, least recently used first); 1.
    int SetupCache(std::size_t maxBytes = kDefaultCacheBytes);
    // Empties the request list; 1.
    int StartRequestList();
    // The factory owns neither.
    void SetDecoder(CImageDecoder* decoder);
    void SetColorMgr(void* colourManager) { colourManager_ = colourManager; }
    void* GetColorMgr() const { return colourManager_; }

    // The worker's bracket: after Stop, runs drop what is still requested.
    void Start();
    void Stop();

    // Queues the signature's picture; 0 without a file, or when it is requested already.
    int RequestImageNoWait(const CImageSignature& signature);
    bool RequestExists(const CImageSignature& signature) const;
    // Marks the cached picture stale and queues it again (a request already queued stays);
    // 0 without a file.
    int AddRefresh(const CImageSignature& signature);
    // The host's refresh of a request; the base calls AddRefresh.
    virtual int RefreshRequest(const CImageSignature& signature) { return AddRefresh(signature); }

    // The cached picture of the signature (a null image when none). refresh becomes 0 when the
    // picture is there and current, 1 when it is missing or stale.
    QImage GetBestImageFromCache(const CImageSignature& signature, int& refresh);
    // The colour profile's description of the signature's picture; "" without colour management.
    std::string GetImageClrProfile(const CImageSignature& signature) const { return {}; }

    // Worker thread: decodes every queued request; answers how many were decoded. Each finished
    // request's signature joins the finished list; RequestsDone follows when any did.
    int RunRequestList(int reserved);
    // Called on the worker thread after a run finished requests.
    virtual void RequestsDone() {}

    // Takes the first finished request (the caller owns it); false when the list is empty.
    bool TakeFirstFinished(std::unique_ptr<CImageSignature>& entry);
    bool IsFinishedListEmpty() const;

private:
    struct CacheEntry {
        CImageSignature signature;
        QImage image;
        bool stale = false;
    };

    // Both with the mutex held.
    std::list<CacheEntry>::iterator FindCached(const CImageSignature& signature);
    void TrimCache();
    // Decodes one request outside the lock.
    QImage Decode(const CImageSignature& signature);
    void Store(const CImageSignature& signature, const QImage& image);

    mutable std::mutex mutex_;
    std::deque<CImageSignature> requests_;
    std::list<CacheEntry> cache_; // most recently used first
    std::deque<std::unique_ptr<CImageSignature>> finished_;
    std::size_t maxBytes_ = kDefaultCacheBytes;
    bool stopped_ = false;
    CImageDecoder* decoder_ = nullptr;
    void* colourManager_ = nullptr;
};
