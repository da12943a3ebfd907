#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"
#include "viewer/ZoomToDlg.h"

#include "core/WindowUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace {

// The zoom dialog's percentages stay within the view's range.
constexpr double kMinZoomPercent = 1.0;
const double kMaxZoomPercent = GetMaxZoomPercent();

} // namespace

// ---- Display ----------------------------------------------------------------------------------

SIZE ViewerPictures::GetAvailableArea(bool whole) const
{
    SIZE area{0, 0};
    if (Host().GetAvailableArea(whole, &area))
        return area;
    return SIZE{std::max(1, imageViewWnd_->width()), std::max(1, imageViewWnd_->height())};
}

int ViewerPictures::DisplayCurrentPicture()
{
    autoSized_ = false;
    sysSized_ = false;
    Host().UpdateTitle();
    if (editMode_) {
        Host().SetUpEditingDisplay();
        Host().RefreshStatusTexts();
        return 1;
    }
    const Settings s = ReadSettings(options_);
    // The frame's own size changes below must not refit a picture that is not shown yet.
    inDisplay_ = true;
    imageView_->SetDitherModes(s.dither8, s.dither16);
    imageView_->SetGamma(s.gamma);
    int showCmd = SW_SHOW;
    if (!placementRestored_ && !s.fullScreenMode) {
        showCmd = Host().RestorePlacement();
        placementRestored_ = true;
    }
    if (!s.panLock && imageView_->GetImage())
        ScrollViewTo(imageView_, POINT{0, 0});
    if (!currentImage_) {
        inDisplay_ = false;
        return 0;
    }
    if (!openForEditing_ && s.showPlaceHolder && currentImage_->GetCurrentPage() == 0)
        ShowPlaceholder();
    // The magnifier shows real pixels, so its page is decoded at full size.
    if (Host().IsPaneVisible(kMagnifierPaneId))
        PreparePage(currentImage_, currentImage_->GetCurrentPage(), false, false);
    imageView_->SetImage(currentImage_, kSetImageNoRepaint,
                         currentImage_->IsAnimation() ? -1 : currentImage_->GetCurrentPage());
    if (s.panLock)
        RecentreOnPanMemory();
    if (!s.panLock && s.autoShrink && IsFitting(zoomMode_)) {
        const SIZE area = GetAvailableArea(s.autoSizeWindow && !Host().IsMaximized());
        imageView_->SetDisplaySize(area.cx, area.cy);
    }
    if (Host().IsMinimized())
        Host().ShowFrame(SW_RESTORE);
    FollowFrameOptions(s.fullScreenMode != 0, s.alwaysOnTop != 0);
    if (!s.panLock) {
        if (IsFitting(zoomMode_))
            ApplyZoomMode();
        else if (zoomMode_ == kZoomActualSize)
            imageView_->SetZoom(1.0);
    }
    // The histogram and the navigator need the picture's own depth.
    imageView_->SetMatchScreenDepth(!Host().IsPaneVisible(kHistogramPaneId) && !Host().IsPaneVisible(kNavigatorPaneId));
    imageView_->UpdateScrollLimits();
    if (QWidget* window = imageView_->GetImageWindow())
        window->update();
    if (s.autoSizeWindow && !Host().IsMaximized() && !Host().IsFullScreen() && showCmd != SW_SHOWMAXIMIZED)
        Host().SizeWindowToPicture();
    else
        Host().ShowFrame(showCmd);
    imageView_->CenterImageWindow();
    imageViewWnd_->show();
    if (updateOnDisplay_) {
        if (imageViewWnd_->isVisible())
            imageViewWnd_->repaint();
        updateOnDisplay_ = false;
    }
    Host().ApplyColorProfile(currentImage_);
    inDisplay_ = false;
    // The load runs on the view's decode thread; a page already decoded (read ahead) only
    // reports its completion.
    imageView_->StartLoading(0, kRowsTimeSliced);
    Host().RefreshStatusTexts();
    if (autoPlayRunning_)
        PlayAnnotationOnAutoPlay();
    return 1;
}

// A catalogue that cannot be reached costs only the placeholder: the picture itself is shown.
void ViewerPictures::ShowPlaceholder()
{
    if (!Host().ConnectCatalogue())
        return;
    Dib thumbnail;
    if (Host().GetCatalogueThumbnail(GetCurrentPath(), &thumbnail))
        imageView_->SetOverlayDib(&thumbnail, kOverlayLinear);
    thumbnail.Free();
}

// Full screen follows the option (entered again after a display change), and so does the
// frame's place above other windows.
void ViewerPictures::FollowFrameOptions(bool fullScreen, bool alwaysOnTop)
{
    if (fullScreenRefitPending_ && fullScreen)
        Host().SetFullScreen(true);
    else if (Host().IsFullScreen() != fullScreen)
        Host().SetFullScreen(fullScreen);
    fullScreenRefitPending_ = false;
    Host().SetAlwaysOnTop(alwaysOnTop);
}

void ViewerPictures::ApplyZoomMode()
{
    Image* image = showsEditedPicture_ && imageView_->GetImage() ? imageView_->GetImage() : currentImage_;
    if (!image)
        return;
    const Settings s = ReadSettings(options_);
    const SIZE area = GetAvailableArea(s.autoSizeWindow && !Host().IsMaximized() && !sysSized_);
    const int w = image->GetPageWidth(-1);
    const int h = image->GetPageHeight(-1);
    if (w <= 0 || h <= 0)
        return;
    double z =
        FittingZoom(zoomMode_, w, h, area.cx, area.cy, imageView_->GetZoom(), s.autoShrink != 0, s.autoZoom != 0);
    if (GetPlatformId() != VER_PLATFORM_WIN32_NT)
        z = std::min(z, 20.0);
    SetZoom(z, false);
    imageView_->UpdateScrollLimits();
    ScrollViewTo(imageView_, POINT{0, 0});
    imageView_->CenterImageWindow();
}

int ViewerPictures::RefitOnViewSize()
{
    if (inDisplay_ || !IsFitting(zoomMode_) || ReadSettings(options_).autoSizeWindow)
        return 0;
    ApplyZoomMode();
    return 1;
}

void ViewerPictures::SetZoom(double zoom, bool refit)
{
    if (editMode_) {
        Host().RefreshStatusTexts();
        return;
    }
    imageView_->SetZoom(zoom);
    imageView_->CenterImageWindow();
    Host().RefreshStatusTexts();
    if (Host().IsPaneVisible(kNavigatorPaneId))
        Host().ShowNavigatorZoom(imageView_->GetZoomPercent());
    if (!refit)
        return;
    if (ReadSettings(options_).autoSizeWindow && !Host().IsFullScreen() && !Host().IsMaximized())
        Host().SizeWindowToPicture();
    else
        autoSized_ = false;
}

// ---- Pan lock ---------------------------------------------------------------------------------

void ViewerPictures::RememberPanCentre()
{
    if (!currentImage_ || imageView_->GetImage() != currentImage_)
        return;
    panMemory_.centre = GetViewCentre();
    panMemory_.size = SIZE{currentImage_->GetPageWidth(-1), currentImage_->GetPageHeight(-1)};
    panMemory_.set = panMemory_.size.cx > 0 && panMemory_.size.cy > 0;
}

// The remembered point moves with the picture's size: the same place of a picture of another
// size comes to the centre.
void ViewerPictures::RecentreOnPanMemory()
{
    if (!currentImage_ || !panMemory_.set)
        return;
    const LONG w = currentImage_->GetPageWidth(-1);
    const LONG h = currentImage_->GetPageHeight(-1);
    const double zoom = imageView_->GetZoom();
    imageView_->CenterImageWindow();
    QWidget* window = imageView_->GetImageWindow();
    if (w <= 0 || h <= 0 || !window)
        return;
    const double x = static_cast<double>(panMemory_.centre.x) * w / panMemory_.size.cx;
    const double y = static_cast<double>(panMemory_.centre.y) * h / panMemory_.size.cy;
    ScrollViewTo(imageView_, POINT{static_cast<LONG>(std::floor(x * zoom)) - window->width() / 2,
                                   static_cast<LONG>(std::floor(y * zoom)) - window->height() / 2});
}

// ---- The frame's size ---------------------------------------------------------------------------

void ViewerPictures::OnFrameSize(UINT type)
{
    if (Host().IsPlugInViewActive())
        return;
    if (type == SIZE_MINIMIZED) {
        StopAutoPlay();
        return;
    }
    if (sysSized_) {
        if (ReadSettings(options_).autoSaveWindowPosition)
            Host().SavePlacement();
        if (IsFitting(zoomMode_))
            ApplyZoomMode();
        sysSized_ = false;
    }
    if (!editMode_ && type == SIZE_RESTORED && Host().IsFullScreen() && fullScreenRefitPending_) {
        fullScreenRefitPending_ = false;
        Host().SetFullScreen(true);
    }
}

// ---- Commands ---------------------------------------------------------------------------------

bool ViewerPictures::IsDisplayCommandEnabled(UINT id) const
{
    switch (id) {
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        return !Host().IsPlugInViewActive();
    case ID_VIEWER_ZOOM_TO:
        return !Host().IsPlugInViewActive() && currentImage_ && currentImage_->GetFormatCode() != 0;
    case ID_VIEWER_FULL_SCREEN:
        return true;
    default:
        return false;
    }
}

bool ViewerPictures::IsCommandChecked(UINT id) const
{
    switch (id) {
    case ID_VIEWER_FIT_PICTURE:
        return zoomMode_ == kZoomFitPicture;
    case ID_VIEWER_FIT_WIDTH:
        return zoomMode_ == kZoomFitWidth;
    case ID_VIEWER_FIT_HEIGHT:
        return zoomMode_ == kZoomFitHeight;
    case ID_VIEWER_FULL_SCREEN:
        return Host().IsFullScreen();
    default:
        return false;
    }
}

bool ViewerPictures::RunDisplayCommand(UINT id)
{
    switch (id) {
    case ID_VIEWER_FIT_PICTURE:
        RunFitCommand(kZoomFitPicture);
        return true;
    case ID_VIEWER_FIT_WIDTH:
        RunFitCommand(kZoomFitWidth);
        return true;
    case ID_VIEWER_FIT_HEIGHT:
        RunFitCommand(kZoomFitHeight);
        return true;
    case ID_VIEWER_ZOOM_TO:
        if (IsDisplayCommandEnabled(id))
            RunZoomTo();
        return true;
    case ID_VIEWER_FULL_SCREEN:
        ToggleFullScreen();
        return true;
    default:
        return false;
    }
}

void ViewerPictures::RunFitCommand(int mode)
{
    ChangeViewerOptions(options_, [](CViewerOptions& o) { o.panLock = 0; });
    zoomMode_ = mode;
    sysSized_ = false;
    ApplyZoomMode();
    if (!Host().IsFullScreen() && ReadSettings(options_).autoSizeWindow && !Host().IsMaximized())
        Host().SizeWindowToPicture();
    zoomChangedByUser_ = false;
}

int ViewerPictures::RunZoomToDialog(ZoomToChoice* choice)
{
    CZoomToDlg dialog(frame_);
    dialog.mode = choice->selection;
    dialog.zoomText = choice->percentText;
    dialog.lock = choice->lock ? 1 : 0;
    const int result = dialog.DoModal();
    if (result == IDOK) {
        choice->selection = dialog.mode;
        choice->percentText = dialog.zoomText;
        choice->lock = dialog.lock != 0;
    }
    return result;
}

void ViewerPictures::RunZoomTo()
{
    ZoomToChoice choice;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", imageView_->GetZoom() * 100);
    choice.percentText = text;
    choice.selection = 5;
    choice.lock = zoomMode_ == kZoomLock;
    if (RunZoomToDialog(&choice) == IDOK) {
        if (choice.selection == 5) {
            const double percent = std::atof(choice.percentText.c_str());
            if (percent != 0 && std::isfinite(percent)) {
                SetZoom(std::clamp(percent, kMinZoomPercent, kMaxZoomPercent) * 0.01, true);
                zoomMode_ = choice.lock ? kZoomLock : kZoomFitPicture;
            }
        } else if (choice.selection >= kZoomActualSize && choice.selection <= kZoomFitPicture) {
            zoomMode_ = choice.selection;
            ApplyZoomMode();
            if (choice.lock)
                zoomMode_ = kZoomLock;
        }
    }
    Host().RefreshStatusTexts();
}

void ViewerPictures::ToggleFullScreen()
{
    if (editMode_)
        return;
    Host().SetFullScreen(!Host().IsFullScreen());
    if (IsFitting(zoomMode_)) {
        sysSized_ = true;
        ApplyZoomMode();
        sysSized_ = false;
    }
}
