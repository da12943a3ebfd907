#include "printlayout/composer/selector/ThumbnailWorker.h"

#include <utility>

CThumbnailWorker::CThumbnailWorker()
{
    // Not ended from here on, so that the destructor waits even for a thread not yet running.
    ended_.Reset();
    if (!thread_.Start(&CThumbnailWorker::ThreadMain, this))
        ended_.Set();
}

CThumbnailWorker::~CThumbnailWorker()
{
    // A worker that was never stopped would wait for work for ever; after Stop this is a
    // second signal that nobody waits for.
    stop_.Set();
    ended_.Wait(INFINITE);
    thread_.Join();
    lock_.Enter();
    queue_.clear();
    lock_.Leave();
}

void CThumbnailWorker::Enqueue(ThumbnailRequest request)
{
    lock_.Enter();
    queue_.push_front(std::move(request));
    lock_.Leave();
}

void CThumbnailWorker::Stop()
{
    idle_.Wait(INFINITE);
    stop_.Set();
}

std::size_t CThumbnailWorker::QueuedCount()
{
    lock_.Enter();
    const std::size_t count = queue_.size();
    lock_.Leave();
    return count;
}

void CThumbnailWorker::ThreadMain(void* self)
{
    static_cast<CThumbnailWorker*>(self)->Run();
}

bool CThumbnailWorker::PopFront(ThumbnailRequest* request)
{
    lock_.Enter();
    const bool any = !queue_.empty();
    if (any) {
        *request = std::move(queue_.front());
        queue_.pop_front();
    }
    lock_.Leave();
    return any;
}

ThumbnailAnswer CThumbnailWorker::Decode(ThumbnailRequest& request)
{
    ThumbnailAnswer answer;
    Image& image = *request.image;
    DecodeOptions options;
    options.targetWidth = request.width;
    options.targetHeight = request.height;
    options.targetDepth = request.depth;
    options.rasterise = 1;
    options.supersample = 1;
    if (image.Decode(options) == 1) {
        DibPtr copy(new Dib);
        if (const Dib* page = image.GetPageDib(-1)) {
            if (!copy->Assign(*page))
                copy.reset();
        } else if (HBITMAP bitmap = image.GetPageBitmap(-1)) {
            if (!copy->FromBitmap(bitmap))
                copy.reset();
        } else {
            copy.reset();
        }
        answer.thumbnail = std::move(copy);
    }
    // The decoded pages are not needed once copied; the page table stays for the properties.
    image.Reset(false);
    answer.image = std::move(request.image);
    answer.tag = std::move(request.tag);
    return answer;
}

void CThumbnailWorker::Run()
{
    idle_.Set();
    WaitObject* const waits[] = {&work_, &stop_};
    bool running = true;
    while (running && WaitForMultipleObjects(2, waits, false, INFINITE) == WAIT_OBJECT_0) {
        ThumbnailRequest request;
        while (true) {
            idle_.Reset();
            if (!PopFront(&request)) {
                idle_.Set();
                break;
            }
            auto answer = std::make_unique<ThumbnailAnswer>(Decode(request));
            // Whoever waits for the worker to be idle may go on between two requests.
            idle_.Set();
            if (stop_.Wait(0) == WAIT_OBJECT_0) {
                running = false;
                break;
            }
            PostMessage(request.window, WM_THUMBNAIL_ANSWER, 0,
                        std::make_unique<PayloadOf<ThumbnailAnswer>>(std::move(*answer)));
        }
    }
    ended_.Set();
    idle_.Set();
}

std::size_t ThumbnailBytes(const Dib* thumbnail)
{
    if (!thumbnail || !thumbnail->header)
        return 0;
    const std::size_t width = static_cast<std::size_t>(std::abs(thumbnail->GetWidth()));
    const std::size_t height = static_cast<std::size_t>(std::abs(thumbnail->GetHeight()));
    const std::size_t bits = thumbnail->header->biBitCount;
    return 4 * ((width * bits + 31) / 32) * height;
}

void ThumbnailCache::Insert(std::unique_ptr<ThumbnailAnswer> answer, const std::string& path)
{
    const std::size_t size = answer ? ThumbnailBytes(answer->thumbnail.get()) : 0;
    // An empty table ends the eviction: a thumbnail larger than the budget is kept alone
    // instead of evicting for ever.
    while (budget_ < bytesInUse_ + size && !table_.empty())
        EvictOldest();
    bytesInUse_ += size;
    if (answer)
        answer->tag.reset();
    map_[path] = answer.get();
    if (answer)
        table_.push_back(std::move(answer));
}

void ThumbnailCache::EvictOldest()
{
    std::unique_ptr<ThumbnailAnswer> oldest = std::move(table_.front());
    table_.erase(table_.begin());
    bytesInUse_ -= ThumbnailBytes(oldest->thumbnail.get());
    for (auto it = map_.begin(); it != map_.end(); ++it)
        if (it->second == oldest.get()) {
            map_.erase(it);
            break;
        }
}

bool ThumbnailCache::Lookup(const std::string& path, ThumbnailAnswer** entry) const
{
    const auto it = map_.find(path);
    if (it == map_.end())
        return false;
    *entry = it->second;
    return true;
}

void ThumbnailCache::Clear()
{
    map_.clear();
    table_.clear();
    bytesInUse_ = 0;
}
