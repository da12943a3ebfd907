#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include <random>

using namespace viewer_detail;

// ---- Slots ----------------------------------------------------------------------------------

// An image leaves a slot; it is deleted only when no other slot holds it.
static void ReleaseSlot(Image*& slot, Image* other1, Image* other2)
{
    Image* image = slot;
    slot = nullptr;
    if (!image || image == other1 || image == other2)
        return;
    image->Reset(false);
    delete image;
}

void ViewerPictures::ReleaseCurrentImage()
{
    if (currentImage_ && imageView_ && imageView_->GetImage() == currentImage_)
        imageView_->SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    ReleaseSlot(currentImage_, cacheBehindImage_, readAheadImage_);
}

void ViewerPictures::ReleaseCacheBehindImage()
{
    ReleaseSlot(cacheBehindImage_, currentImage_, readAheadImage_);
}

void ViewerPictures::ReleaseReadAheadImage()
{
    ReleaseSlot(readAheadImage_, currentImage_, cacheBehindImage_);
}

void ViewerPictures::SetReadAheadImage(int index, Image* image)
{
    if (!ReadSettings(options_).readAhead) {
        if (image && image != currentImage_ && image != cacheBehindImage_)
            delete image;
        return;
    }
    readAheadIndex_ = index;
    if (readAheadImage_ && readAheadImage_ != image)
        ReleaseReadAheadImage();
    readAheadImage_ = image;
}

void ViewerPictures::SetCacheBehindImage(int index, Image* image)
{
    if (cacheBehindImage_ == image && image)
        return;
    if (cacheBehindImage_ && imageView_->GetImage() == cacheBehindImage_)
        imageView_->SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    ReleaseCacheBehindImage();
    if (ReadSettings(options_).cacheBehind && image && PageComplete(image)) {
        cacheBehindImage_ = image;
        cacheBehindIndex_ = index;
    } else {
        cacheBehindIndex_ = -1;
    }
}

// ---- Play order -------------------------------------------------------------------------------

int ViewerPictures::BuildRandomOrder()
{
    randomOrder_.clear();
    randomPosition_.clear();
    const int n = GetCount();
    if (n == 0)
        return 0;
    randomOrder_.resize(static_cast<std::size_t>(n));
    randomPosition_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        randomOrder_[static_cast<std::size_t>(i)] = i;
    const int s = std::clamp(currentIndex_, 0, n - 1);
    std::swap(randomOrder_[0], randomOrder_[static_cast<std::size_t>(s)]);
    static std::minstd_rand generator(static_cast<unsigned>(NowMs()));
    for (int i = 1; i < n; ++i) {
        generator();
        const int r = static_cast<int>(generator() % 32768);
        const int j = r % (n - 1) + 1;
        std::swap(randomOrder_[static_cast<std::size_t>(i)], randomOrder_[static_cast<std::size_t>(j)]);
    }
    for (int i = 0; i < n; ++i)
        randomPosition_[static_cast<std::size_t>(randomOrder_[static_cast<std::size_t>(i)])] = i;
    return n;
}

int ViewerPictures::GetNextIndex(int direction, bool wrap)
{
    const int n = GetCount();
    const int c = currentIndex_;
    switch (direction) {
    case kPlayForward: {
        const int k = c + 1;
        if (k <= n - 1)
            return k;
        if (editMode_)
            return c;
        return wrap ? 0 : n - 1;
    }
    case kPlayBackward: {
        const int k = c - 1;
        if (k >= 0)
            return k;
        if (editMode_)
            return c;
        return wrap ? n - 1 : 0;
    }
    case kPlayRandomForward: {
        if (randomOrder_.size() != static_cast<std::size_t>(n))
            BuildRandomOrder();
        if (n <= 1)
            return c;
        const int p = randomPosition_[static_cast<std::size_t>(c)];
        if (p < n - 1)
            return randomOrder_[static_cast<std::size_t>(p + 1)];
        if (!wrap)
            return c;
        BuildRandomOrder();
        return randomOrder_[1];
    }
    default: {
        if (randomOrder_.size() != static_cast<std::size_t>(n))
            BuildRandomOrder();
        if (n <= 1)
            return c;
        const int p = randomPosition_[static_cast<std::size_t>(c)];
        if (p > 0)
            return randomOrder_[static_cast<std::size_t>(p - 1)];
        return wrap ? randomOrder_[static_cast<std::size_t>(n - 1)] : c;
    }
    }
}

int ViewerPictures::StartReadAheadDecode(int value)
{
    if (!readAheadImage_)
        return value;
    DecodeOptions options;
    const SIZE area = GetAvailableArea();
    options.targetWidth = area.cx;
    options.targetHeight = area.cy;
    const int depth = ScreenBitsPerPixel();
    options.targetDepth = depth == 15 ? 16 : (depth > 24 || depth <= 0 ? 24 : depth);
    options.dither = 0;
    options.gamma = 1.0;
    options.topDown = 0;
    options.preciseScaling = 0;
    options.forcedReduction = 0;
    options.allPages = readAheadImage_->IsAnimation() ? 1 : 0;
    options.rasterise = 0;
    if (zoomMode_ == kZoomLock || ReadSettings(options_).panLock) {
        const double zoom = imageView_->GetZoom();
        options.targetWidth = static_cast<int>(readAheadImage_->GetPageWidth(-1) * zoom + 0.5);
        options.targetHeight = static_cast<int>(readAheadImage_->GetPageHeight(-1) * zoom + 0.5);
    }
    const int result = readAheadImage_->StartDecode(options);
    if (!result) {
        if (readAheadImage_->HasRenderer())
            readAheadImage_->TakeRenderedPage(true);
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    readAheadQuanta_ = 1;
    return result;
}

void ViewerPictures::CloseAllPictures()
{
    imageView_->SetImage(nullptr, 0, 0);
    if (zoomMode_ != kZoomLock && !ReadSettings(options_).panLock)
        imageView_->SetZoom(1.0);
    pictures_.clear();
    randomOrder_.clear();
    randomPosition_.clear();
    playDirection_ = 0;
    ReleaseReadAheadImage();
    ReleaseCacheBehindImage();
    ReleaseCurrentImage();
    currentIndex_ = 0;
    cacheBehindIndex_ = -1;
    readAheadIndex_ = -1;
    Host().OnCurrentChanged();
}
