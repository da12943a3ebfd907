#include "editing/manager/CachedScaledImageFactory.h"

#include "imaging/Scaler.h"
#include "imaging/ZoomRender.h"

#include <algorithm>

CCachedScaledImageFactory::CCachedScaledImageFactory(const Dib* source, int capacity)
    // The answered copy belongs to the cache, so the cache holds at least that one.
    : source_(source), capacity_(std::max(capacity, 1))
{
}

CCachedScaledImageFactory::~CCachedScaledImageFactory() = default;

Dib* CCachedScaledImageFactory::GetScaled(int width, int height, BOOL allowConverted)
{
    if (Dib* kept = Reuse(width, height, allowConverted != FALSE))
        return kept;
    bool converted = false;
    Dib* copy = MakeCopy(width, height, allowConverted != FALSE, &converted);
    // A failed copy is not cached: an empty entry would push a good copy out and answer null
    // for that size from then on.
    if (!copy)
        return nullptr;
    if (static_cast<int>(entries_.size()) >= capacity_)
        entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{std::unique_ptr<Dib, DibDeleter>(copy), width, height, converted});
    return copy;
}

Dib* CCachedScaledImageFactory::Reuse(int width, int height, bool allowConverted)
{
    auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.width == width && e.height == height && (!e.converted || allowConverted);
    });
    if (hit == entries_.end())
        return nullptr;
    std::rotate(entries_.begin(), hit, hit + 1);
    return entries_.front().copy.get();
}

Dib* CCachedScaledImageFactory::MakeCopy(int width, int height, bool allowConverted, bool* converted) const
{
    if (!source_ || !source_->header)
        return nullptr;
    const PixelFormat format = source_->GetPixelFormat();
    if (allowConverted && source_->header->biBitCount == 64) {
        *converted = true;
        return ScaleConverted(source_->ConvertDeepTo24(), width, height);
    }
    if (allowConverted && format == PF_GREY16) {
        *converted = true;
        return ScaleConverted(source_->ConvertGrey16To24(), width, height);
    }
    if (format == PF_RGB24)
        return ScaleTo24(source_, width, height);
    return ScaleDib(source_, width, height, quality_ ? kScaleHighQuality : kScaleNearest, nullptr, nullptr);
}

Dib* CCachedScaledImageFactory::ScaleConverted(Dib* conversion, int width, int height)
{
    Dib* copy = conversion ? ScaleTo24(conversion, width, height) : nullptr;
    DeleteDib(conversion);
    return copy;
}

Dib* CCachedScaledImageFactory::ScaleTo24(const Dib* picture, int width, int height)
{
    auto copy = std::make_unique<Dib>();
    return ScaleDibForView(picture, copy.get(), width, height) ? copy.release() : nullptr;
}

std::vector<CCachedScaledImageFactory::CachedSize> CCachedScaledImageFactory::CachedSizes() const
{
    std::vector<CachedSize> sizes;
    for (const Entry& e : entries_)
        sizes.push_back({e.width, e.height, e.converted});
    return sizes;
}
