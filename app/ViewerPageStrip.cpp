#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "app/ViewerResources.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/PageView.h"
#include "viewer/VImageView.h"
#include "viewer/ViewerSettings.h"

#include <QDockWidget>

void Viewer::CreatePageView()
{
    QDockWidget* pane = GetPane(ID_VIEWER_PAGE_STRIP_PANE);
    CLumvexApp* app = TheApp();
    if (!pane || !pictures_ || !app || !app->GetPlugInManager())
        return;
    pageView_ = new CPageView(*app->GetPlugInManager(), options_, pane);
    pageView_->SetViewer(pictures_.get());
    pane->setWidget(pageView_);
}

// Shown, the strip is one thumbnail wide; its contents exist from its first show on.
void Viewer::ShowPageStripPane(bool show)
{
    QDockWidget* pane = GetPane(ID_VIEWER_PAGE_STRIP_PANE);
    if (!pane || !pageView_)
        return;
    if (!show) {
        pane->hide();
        return;
    }
    pageView_->CreateContents();
    if (pane->isHidden())
        pane->resize(pageView_->PreferredWidth(), 400);
    pane->show();
}

void Viewer::UpdatePageStrip()
{
    if (!pageView_ || !pictures_)
        return;
    const std::string path = pictures_->GetCurrentPath();
    const int page = pictures_->GetImageView()->GetShownPage();
    if (!path.empty() && pageView_->IsShowingEntry(path)) {
        pageView_->SelectPage(page);
        return;
    }
    pageView_->Clear();
    Image* image = pictures_->GetCurrentImage();
    if (!pictures_->IsAutoPlayRunning() && ViewerPictures::IsPlayablePicture(image) && !image->IsAnimation() &&
        !IsPlugInViewActive() && !pictures_->IsEditMode()) {
        ShowPageStripPane(viewer_detail::ReadSettings(options_).showPageView != 0);
        // A picture of one page never shows the strip, whatever its flags say.
        if (pageView_->ShowEntry(path) == 0) {
            ShowPageStripPane(false);
            return;
        }
        pageView_->SelectPage(page);
        return;
    }
    if (pictures_->HidesPageView() || IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE))
        ShowPageStripPane(false);
}

void Viewer::SelectStripPage(int page)
{
    if (pageView_)
        pageView_->SelectPage(page);
}

void Viewer::StopPageStripWorker()
{
    if (pageView_)
        pageView_->StopThumbnailThread();
}

void Viewer::UpdatePageStripFirstVisible()
{
    if (pageView_)
        pageView_->UpdateFirstVisible();
}

// The pane's close button: the strip no longer shows itself for pictures with pages.
void Viewer::OnPageStripClosed()
{
    viewer_detail::ChangeViewerOptions(options_, [](CViewerOptions& o) { o.showPageView = 0; });
}
