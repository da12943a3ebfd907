#include "printlayout/engine/ImageFactory.h"

#include <QTransform>

#include <algorithm>

namespace {

std::size_t Bytes(const QImage& image)
{
    return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
}

} // namespace

QImage COperation_Rotate::Apply(const QImage& image) const
{
    const int turned = ((degrees_ % 360) + 360) % 360 / 90 * 90;
    if (turned == 0 || image.isNull())
        return image;
    return image.transformed(QTransform().rotate(turned));
}

QImage COperation_Crop::Apply(const QImage& image) const
{
    const QRect inside = rect_.intersected(image.rect());
    return inside.isEmpty() ? QImage() : image.copy(inside);
}

int CImageFactory::SetupCache(std::size_t maxBytes)
{
    std::lock_guard lock(mutex_);
    maxBytes_ = maxBytes;
    TrimCache();
    return 1;
}

int CImageFactory::StartRequestList()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
    return 1;
}

void CImageFactory::SetDecoder(CImageDecoder* decoder)
{
    std::lock_guard lock(mutex_);
    decoder_ = decoder;
}

void CImageFactory::Start()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

void CImageFactory::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

int CImageFactory::RequestImageNoWait(const CImageSignature& signature)
{
    if (signature.GetSigType() == SIG_NONE)
        return 0;
    std::lock_guard lock(mutex_);
    const bool queued = std::any_of(requests_.begin(), requests_.end(),
                                    [&](const CImageSignature& s) { return s.SamePicture(signature); });
    if (queued)
        return 0;
    requests_.push_back(signature);
    return 1;
}

bool CImageFactory::RequestExists(const CImageSignature& signature) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(requests_.begin(), requests_.end(),
                       [&](const CImageSignature& s) { return s.SamePicture(signature); });
}

int CImageFactory::AddRefresh(const CImageSignature& signature)
{
    if (signature.GetSigType() == SIG_NONE)
        return 0;
    {
        std::lock_guard lock(mutex_);
        auto cached = FindCached(signature);
        if (cached != cache_.end())
            cached->stale = true;
    }
    RequestImageNoWait(signature);
    return 1;
}

std::list<CImageFactory::CacheEntry>::iterator CImageFactory::FindCached(const CImageSignature& signature)
{
    return std::find_if(cache_.begin(), cache_.end(),
                        [&](const CacheEntry& e) { return e.signature.SamePicture(signature); });
}

QImage CImageFactory::GetBestImageFromCache(const CImageSignature& signature, int& refresh)
{
    std::lock_guard lock(mutex_);
    auto cached = FindCached(signature);
    if (cached == cache_.end()) {
        refresh = 1;
        return QImage();
    }
    cache_.splice(cache_.begin(), cache_, cached);
    refresh = cached->stale ? 1 : 0;
    return cached->image;
}

void CImageFactory::TrimCache()
{
    std::size_t total = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        total += Bytes(it->image);
        // The most recent picture stays even when it alone is larger than the cache.
        if (total > maxBytes_ && it != cache_.begin())
            it = cache_.erase(it);
        else
            ++it;
    }
}

QImage CImageFactory::Decode(const CImageSignature& signature)
{
    CImageDecoder* decoder = nullptr;
    {
        std::lock_guard lock(mutex_);
        decoder = decoder_;
    }
    QImage image;
    if (!decoder || decoder->Decode(signature.GetFile().c_str(), 0, 0, &image, signature.GetPage(), 0) != IMAGE_DECODED)
        return QImage();
    const QImage turned = COperation_Rotate(signature.GetRotateValue()).Apply(image);
    return signature.HasCrop() ? CropToFractions(turned, signature.GetCrop()) : turned;
}

QImage CropToFractions(const QImage& picture, const CropFractions& crop)
{
    if (picture.isNull())
        return {};
    const int w = picture.width(), h = picture.height();
    const int left = std::max(0, static_cast<int>(w * crop.left));
    const int top = std::max(0, static_cast<int>(h * crop.top));
    const int right = std::min(w - 1, left + static_cast<int>(w * crop.width));
    const int bottom = std::min(h - 1, top + static_cast<int>(h * crop.height));
    return COperation_Crop(left, top, right + 1, bottom + 1).Apply(picture);
}

void CImageFactory::Store(const CImageSignature& signature, const QImage& image)
{
    std::lock_guard lock(mutex_);
    auto cached = FindCached(signature);
    if (cached != cache_.end())
        cache_.erase(cached);
    cache_.push_front({signature, image, false});
    TrimCache();
    finished_.push_back(std::make_unique<CImageSignature>(signature));
}

int CImageFactory::RunRequestList(int)
{
    int decoded = 0;
    for (;;) {
        CImageSignature next;
        {
            std::lock_guard lock(mutex_);
            if (requests_.empty())
                break;
            if (stopped_) {
                requests_.clear();
                break;
            }
            next = requests_.front();
            requests_.pop_front();
        }
        // A picture that cannot be decoded is cached as a null image, so that it is not asked
        // for again and again; a refresh asks once more.
        Store(next, Decode(next));
        ++decoded;
    }
    if (decoded > 0)
        RequestsDone();
    return decoded;
}

bool CImageFactory::TakeFirstFinished(std::unique_ptr<CImageSignature>& entry)
{
    std::lock_guard lock(mutex_);
    if (finished_.empty())
        return false;
    entry = std::move(finished_.front());
    finished_.pop_front();
    return true;
}

bool CImageFactory::IsFinishedListEmpty() const
{
    std::lock_guard lock(mutex_);
    return finished_.empty();
}
