#include "creators/flash/FlashSlideShow.h"

#include "creators/flash/FlashRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

FlashSlideShow::FlashSlideShow(int height, int width)
{
    if (height > 0 && width > 0) {
        height_ = height;
        width_ = width;
    }
    movie_.SetSize(width_, height_);
    movie_.SetFramesPerSecond(30.0);
}

void FlashSlideShow::SetBackgroundColor(std::uint32_t rgb)
{
    movie_.SetBackgroundColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                              static_cast<int>(rgb & 0xFF));
}

void FlashSlideShow::SetDirection(int order)
{
    if (order == kAsAdded || order == kReversed || order == kRandom)
        order_ = order;
}

bool FlashSlideShow::FitPictureSize(int width, int height, int* outWidth, int* outHeight) const
{
    if (!outWidth || !outHeight || width < 1 || height < 1)
        return false;
    double ratio = 1;
    // With stretch the placement matrix does the fitting; otherwise the dimension whose pixel
    // overflow is the larger is fitted to the stage.
    if (!movie_.GetStretch() && (width > width_ || height > height_))
        ratio = height - height_ < width - width_ ? static_cast<double>(width) / width_
                                                  : static_cast<double>(height) / height_;
    *outWidth = static_cast<int>(std::ceil(width / ratio));
    *outHeight = static_cast<int>(std::ceil(height / ratio));
    return true;
}

void FlashSlideShow::AddSlide(const FlashPicture& picture, FlashImageTrans* transition)
{
    const int id = movie_.DefinePicture(picture);
    if (id == 0)
        return;
    if (!transition) {
        ownCuts_.push_back(std::make_unique<FlashImageTrans>());
        transition = ownCuts_.back().get();
    }
    slides_.push_back({id, transition});
}

void FlashSlideShow::OrderSlides()
{
    if (order_ == kReversed) {
        std::reverse(slides_.begin(), slides_.end());
    } else if (order_ == kRandom) {
        for (std::size_t i = 1; i < slides_.size(); ++i)
            std::swap(slides_[i], slides_[static_cast<std::size_t>(FlashRandom().rand()) % (i + 1)]);
    }
}

// Each slide's label sits on the first frame of the transition that leaves its picture; the
// picture of slide k is held at the end of the transition of slide k - 1.
void FlashSlideShow::WriteTimeline()
{
    const int n = static_cast<int>(slides_.size());
    if (n == 1) {
        FlashImageClipTrans().Render(0, 0, movie_);
        FlashImageStillTrans().Render(slides_[0].pictureId, slides_[0].pictureId, movie_);
        return;
    }
    AddButtons();
    FlashImageClipTrans().Render(0, 0, movie_);
    for (int k = 1; k <= n; ++k) {
        movie_.AddSlideLabel(k == 1 ? n : k - 1, k == n ? 1 : k + 1, k);
        const Slide& slide = slides_[static_cast<std::size_t>(k - 1)];
        slide.transition->Render(slide.pictureId, slides_[static_cast<std::size_t>(k % n)].pictureId, movie_);
    }
    AddFinalStop();
}

void FlashSlideShow::AddFinalStop()
{
    if (repeat)
        return;
    auto stop = std::make_unique<FlashDoAction>();
    stop->AddAction(std::make_unique<FlashActionStop>());
    movie_.AddTag(std::move(stop));
}

bool FlashSlideShow::Write(const std::string& path)
{
    if (path.empty() || slides_.empty())
        return false;
    movie_.SetFramesPerSecond(frameRate_);
    OrderSlides();
    WriteTimeline();
    if (path.size() <= 1)
        return false;
    return tags_.WriteFile(path, width_ * 20, height_ * 20, frameRate_);
}
