#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

using namespace viewer_detail;

double FittingZoom(int mode, int w, int h, int W, int H, double c, bool autoShrink, bool autoZoom)
{
    if (w <= 0 || h <= 0)
        return c;
    const double x = static_cast<double>(W) / w;
    const double y = static_cast<double>(H) / h;
    double z = 1.0;
    if (mode == kZoomFitWidth)
        z = x;
    else if (mode == kZoomFitHeight)
        z = y;
    else if (mode == kZoomFitPicture)
        z = std::min(x, y);
    z = std::clamp(z, 0.01, 100.0);
    if (!autoShrink && z < std::min(c, 1.0))
        z = std::min(c, 1.0);
    if (!autoZoom && z > std::max(c, 1.0))
        z = std::max(c, 1.0);
    return z;
}

// ---- Display ----------------------------------------------------------------------------------

SIZE ViewerPictures::GetAvailableArea() const
{
    return SIZE{std::max(1, imageViewWnd_->width()), std::max(1, imageViewWnd_->height())};
}

int ViewerPictures::DisplayCurrentPicture()
{
    const Settings s = ReadSettings(options_);
    if (!s.panLock && imageView_->GetImage())
        imageView_->UpdateScrollLimits();
    if (!currentImage_)
        return 0;
    inDisplay_ = true;
    if (options_) {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        imageView_->SetGamma(d->useGamma ? d->gammaVal : 1.0);
    }
    imageView_->SetImage(currentImage_, kSetImageNoRepaint,
                         currentImage_->IsAnimation() ? -1 : currentImage_->GetCurrentPage());
    if (!s.panLock && s.autoShrink && IsFitting(zoomMode_)) {
        const SIZE area = GetAvailableArea();
        imageView_->SetDisplaySize(area.cx, area.cy);
    }
    if (!s.panLock) {
        if (IsFitting(zoomMode_))
            ApplyZoomMode();
        else if (zoomMode_ == kZoomActualSize)
            imageView_->SetZoom(1.0);
    }
    imageView_->SetMatchScreenDepth(true);
    imageView_->UpdateScrollLimits();
    imageView_->CenterImageWindow();
    imageViewWnd_->show();
    if (QWidget* window = imageView_->GetImageWindow())
        window->update();
    inDisplay_ = false;
    // The load runs on the view's decode thread; a page already decoded (read ahead) only
    // reports its completion.
    imageView_->StartLoading(0, kRowsTimeSliced);
    Host().OnCurrentChanged();
    return 1;
}

void ViewerPictures::ApplyZoomMode()
{
    Image* image = currentImage_;
    if (!image)
        return;
    const int w = image->GetPageWidth(-1);
    const int h = image->GetPageHeight(-1);
    if (w <= 0 || h <= 0)
        return;
    const Settings s = ReadSettings(options_);
    const SIZE area = GetAvailableArea();
    const double z =
        FittingZoom(zoomMode_, w, h, area.cx, area.cy, imageView_->GetZoom(), s.autoShrink != 0, s.autoZoom != 0);
    imageView_->SetZoom(z);
    imageView_->UpdateScrollLimits();
    POINT origin{0, 0};
    SendMessage(imageView_->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
    imageView_->CenterImageWindow();
}

int ViewerPictures::RefitOnViewSize()
{
    if (inDisplay_ || !IsFitting(zoomMode_) || ReadSettings(options_).autoSizeWindow)
        return 0;
    ApplyZoomMode();
    return 1;
}
