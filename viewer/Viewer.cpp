#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/files/Paths.h"
#include "platform/ui/SystemLook.h"
#include "viewer/AudioNotePlayer.h"

using namespace viewer_detail;

// ---- Construction ----------------------------------------------------------------------------

ViewerPictures::ViewerPictures(PlugInManager& manager, COptions* options, QWidget* frame, HWND frameHandle)
    : manager_(manager), options_(options), frame_(frame), frameHandle_(frameHandle)
{
    const Settings s = ReadSettings(options_);
    zoomMode_ = s.zoomMode;
    imageViewWnd_ = new CImageViewWnd(frame, this);
    if (options_) {
        imageViewWnd_->SetViewerOptions(options_->GetViewerOptions());
        imageViewWnd_->SetThumbnailOptions(options_->GetThumbnailOptions());
        imageViewWnd_->SetDisplayOptions(options_->GetDisplayOptions());
    }
    imageView_ = imageViewWnd_->GetImageView();
    imageView_->SetNotifyWindow(frameHandle_, WM_VIEWER_LOAD_COMPLETE);
    int animate = 1;
    int resample = 0;
    if (options_) {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        animate = d->useImageAnimation;
        resample = d->viewingResampleLevel;
    }
    imageView_->SetAnimate(animate != 0);
    imageView_->SetLayoutOption(resample);
    // The area around the picture has the view's colour.
    QPalette palette = imageViewWnd_->palette();
    palette.setColor(QPalette::Window, ToQColor(imageView_->GetBackgroundColorRef()));
    imageViewWnd_->setPalette(palette);
    InitNotices();
    InitAudioCommands();
    InitFileCommands();
    InitZoomCommands();
}

ViewerPictures::~ViewerPictures()
{
    PlayAnnotation(0);
    if (!audioTempPath_.empty())
        files::DeleteFile(audioTempPath_);
    audioPlayer_.reset();
    heldKeys_.reset();
    imageView_->SetImage(nullptr, 0, 0);
    ReleaseReadAheadImage();
    ReleaseCacheBehindImage();
    ReleaseCurrentImage();
    imageView_ = nullptr;
    delete imageViewWnd_;
}

std::string ViewerPictures::GetCurrentPath() const
{
    if (currentIndex_ < 0 || currentIndex_ >= GetCount())
        return std::string();
    return pictures_[static_cast<std::size_t>(currentIndex_)];
}
