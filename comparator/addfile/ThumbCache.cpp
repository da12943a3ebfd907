#include "comparator/addfile/ThumbCache.h"

#include "imaging/Dib.h"
#include "plugins/host/Image.h"

#include <algorithm>

ThumbLoadResult::~ThumbLoadResult() { DeleteDib(picture); }

std::size_t ThumbLoadResult::PixelBytes() const
{
    if (!picture || !picture->header)
        return 0;
    return std::size_t(picture->GetStride()) * std::size_t(picture->GetHeight());
}

ThumbLoadResult* CThumbPictureCache::Lookup(const std::string& path) const
{
    const auto it = map_.find(path);
    return it == map_.end() ? nullptr : it->second;
}

void CThumbPictureCache::Insert(const std::string& path, std::unique_ptr<ThumbLoadResult> entry)
{
    if (!entry)
        return;
    const std::size_t bytes = entry->PixelBytes();
    MakeRoom(bytes);
    used_ += bytes;
    map_[path] = entry.get();
    order_.push_back(std::move(entry));
}

void CThumbPictureCache::MakeRoom(std::size_t bytes)
{
    while (kCapacity < used_ + bytes && !order_.empty()) {
        std::unique_ptr<ThumbLoadResult> oldest = std::move(order_.front());
        order_.pop_front();
        used_ -= oldest->PixelBytes();
        EraseKeyOf(oldest.get());
    }
}

void CThumbPictureCache::EraseKeyOf(const ThumbLoadResult* entry)
{
    const auto it = std::find_if(map_.begin(), map_.end(), [entry](const auto& kv) { return kv.second == entry; });
    if (it != map_.end())
        map_.erase(it);
}

void CThumbPictureCache::Remove(const std::string& path)
{
    const auto it = map_.find(path);
    if (it == map_.end())
        return;
    ThumbLoadResult* entry = it->second;
    map_.erase(it);
    const auto at = std::find_if(order_.begin(), order_.end(), [entry](const auto& e) { return e.get() == entry; });
    if (at == order_.end())
        return;
    used_ -= entry->PixelBytes();
    order_.erase(at);
}

void CThumbPictureCache::Clear()
{
    map_.clear();
    order_.clear();
    used_ = 0;
}
