// What the picture area does for the edit steps: the unedited picture shown again after the
// last undo, the view's corner before a turn, and the zoom and window after a step.

#include "viewer/ViewerSettings.h"

using namespace viewer_detail;

void ViewerPictures::ShowCurrentUnedited()
{
    if (!currentImage_)
        return;
    const int page = currentImage_->GetCurrentPage();
    if (!PageComplete(currentImage_))
        PreparePage(currentImage_, page, false, false);
    if (Host().IsPaneVisible(kHistogramPaneId))
        Host().ShowHistogramOf(currentImage_);
    imageView_->SetImage(currentImage_, 0, currentImage_->IsAnimation() ? -1 : page);
    if (Host().IsPaneVisible(kNavigatorPaneId))
        Host().SetViewerTimer(kNavigatorTimer, 100);
}

void ViewerPictures::ScrollToTopLeft()
{
    imageView_->ScrollBy(-99999999, -99999999);
}

void ViewerPictures::RefitAfterEdit()
{
    SetZoom(imageView_->GetZoom(), false);
    if (ReadSettings(options_).autoSizeWindow && !Host().IsMaximized())
        Host().SizeWindowToPicture();
}
