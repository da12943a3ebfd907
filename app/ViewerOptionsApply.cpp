// The viewer's options command, the colour-management switch ("[") and the one road by which
// changed options reach the viewer: the settings before the change are compared with the
// settings now, and only what changed is applied.

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsViewer.h"
#include "options/OptionsDlg.h"
#include "viewer/PageView.h"
#include "viewer/ViewerSettings.h"

#include <QDockWidget>

namespace {

enum : UINT {
    ID_VIEWER_OPTIONS = 2230,
    ID_VIEWER_COLOUR_SWITCH = 2862,
};

// The dialog's change bits the viewer reacts to, the background's and colour management's.
constexpr int kViewerMaskA = 0x50;
constexpr int kViewerMaskB = 0x1F200;
constexpr int kBackgroundChanged = 0x8000;
constexpr int kColourChanged = 0x10000;
// Bits after which the owning browser lists its folder again, unless one of kNoRefresh is set.
constexpr int kRefreshA = 0xC8;
constexpr int kRefreshB = 0x1400;
constexpr int kNoRefresh = 0xA00;

struct DisplayFacts {
    int useGamma = 0;
    double gammaVal = 1.0;
    int resampleLevel = 0;
    int animation = 1;
};

DisplayFacts ReadDisplay(COptions* options)
{
    LockedSharedPtr<CDisplayOptions> area = options->GetDisplayOptions();
    LockHolder<CDisplayOptions> d(area);
    return {d->useGamma, d->gammaVal, d->viewingResampleLevel, d->useImageAnimation};
}

bool IsFittingMode(int mode)
{
    return mode == kZoomFitWidth || mode == kZoomFitHeight || mode == kZoomFitPicture;
}

} // namespace

std::function<int(QWidget* parent, COptions* options, int* mask, bool* rebuildColumns)>& Viewer::OptionsDialogHook()
{
    static std::function<int(QWidget*, COptions*, int*, bool*)> hook;
    return hook;
}

int Viewer::RunOptionsDialog(int* mask, bool* rebuildColumns)
{
    COptionsDlg dialog(this, options_, GetContext(), 0);
    const int result = dialog.DoModal();
    *mask = dialog.ChangeFlags();
    *rebuildColumns = dialog.ColumnsChanged() != 0;
    return result;
}

void Viewer::InitOptionsCommands()
{
    Commands().On(ID_VIEWER_OPTIONS, [this] { RunOptionsCommand(); });
    Commands().OnUpdate(ID_VIEWER_OPTIONS, [this](CmdUI& ui) { ui.Enable(!IsEditMode()); });
    Commands().On(ID_VIEWER_COLOUR_SWITCH, [this] { SwitchColourManagement(); });
}

void Viewer::RunOptionsCommand()
{
    if (IsEditMode() || !options_)
        return;
    options_->SaveAll();
    const bool playing = pictures_ && pictures_->IsAutoPlayRunning();
    if (playing)
        pictures_->StopAutoPlay();
    COptions previous(options_->GetKeyPath().c_str());
    int mask = 0;
    bool rebuildColumns = false;
    const int result = OptionsDialogHook() ? OptionsDialogHook()(this, options_, &mask, &rebuildColumns)
                                           : RunOptionsDialog(&mask, &rebuildColumns);
    if (result == IDOK) {
        if (ownerBrowser_)
            ownerBrowser_->NotifyOptionsChanged(mask);
        if ((mask & kViewerMaskA) || (mask & kViewerMaskB))
            ApplyChangedOptions(&previous, mask);
        options_->SaveAll();
    }
    if (ownerBrowser_ && !(mask & kNoRefresh) && ((mask & kRefreshA) || (mask & kRefreshB)))
        ownerBrowser_->Refresh();
    if (playing && pictures_)
        pictures_->StartAutoPlay();
}

// Only with a monitor profile and an input profile to switch between.
void Viewer::SwitchColourManagement()
{
    if (!options_ || !colorManager_)
        return;
    std::string monitor;
    colorManager_->GetMonitorProfile(&monitor);
    std::string input;
    {
        LockedSharedPtr<CColorMgtOptions> area = options_->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        input = colour->inputProfile;
    }
    if (monitor.empty() || input.empty())
        return;
    options_->SaveAll();
    COptions previous(options_->GetKeyPath().c_str());
    {
        LockedSharedPtr<CColorMgtOptions> area = options_->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->enabled = colour->enabled ? 0 : 1;
    }
    if (ownerBrowser_)
        ownerBrowser_->NotifyOptionsChanged(kColourChanged);
    ApplyChangedOptions(&previous, kColourChanged);
    // The changed options above took the picture's profile when colour management came on.
    if (IsEditMode())
        HandColourToEditViews();
}

void Viewer::ApplyChangedOptions(COptions* previous, int mask)
{
    if (!pictures_ || !previous)
        return;
    if (CLumvexApp* app = TheApp())
        app->UpdateTrayIcon();
    const viewer_detail::Settings before = viewer_detail::ReadSettings(previous);
    const viewer_detail::Settings now = viewer_detail::ReadSettings(options_);
    const DisplayFacts displayBefore = ReadDisplay(previous);
    const DisplayFacts displayNow = ReadDisplay(options_);
    VImageView* view = pictures_->GetImageView();

    if (!now.cacheBehind)
        pictures_->ReleaseCacheBehindImage();
    if (!now.readAhead)
        pictures_->ReleaseReadAheadImage();
    view->SetGamma(now.gamma);
    const int levelBefore = view->GetLayoutOption();
    view->SetAnimate(displayNow.animation != 0);
    if (Image* image = pictures_->GetCurrentImage(); image && image->IsAnimation() && !IsEditMode())
        pictures_->ReloadPicture(false, false);
    if (levelBefore != displayNow.resampleLevel)
        view->SetLayoutOption(displayNow.resampleLevel);
    const bool gammaChanged = displayBefore.useGamma != displayNow.useGamma || displayBefore.gammaVal != displayNow.gammaVal;
    if (mask & kBackgroundChanged) {
        AttachImageView();
        if (isVisible())
            pictures_->GetImageWindow()->update();
    } else if (gammaChanged) {
        LoadBackgroundImage();
    }
    bool reload = now.zoomMode != before.zoomMode;
    if (before.dither8 != now.dither8 || before.dither16 != now.dither16) {
        view->SetDitherModes(now.dither8, now.dither16);
        Image* image = pictures_->GetCurrentImage();
        reload = reload || (image && image->GetPageBitsPerPixel(-1) > 8);
    }
    if (isVisible())
        SetAlwaysOnTop(now.alwaysOnTop != 0);
    if (isVisible() && before.fullScreenMode != now.fullScreenMode && IsFullScreen() != (now.fullScreenMode != 0))
        OnCommand(ID_VIEWER_FULL_SCREEN);
    if (HasCaption() && !IsMaximized() && before.autoSizeWindow != now.autoSizeWindow && now.autoSizeWindow &&
        !now.panLock)
        SizeWindowToPicture();
    reload = reload || gammaChanged;
    if (before.autoShrink != now.autoShrink || before.autoZoom != now.autoZoom) {
        pictures_->ReleaseReadAheadImage();
        if (IsFittingMode(now.zoomMode))
            OnCommand(ID_VIEWER_FIT_PICTURE);
    }
    RefreshStatusTexts();
    UpdateTitle();
    if (before.showPageView != now.showPageView)
        UpdatePageStrip();
    if ((before.showPageView != now.showPageView || reload) && !IsEditMode() && pictures_->GetCurrentImage()) {
        pictures_->ReloadPicture(true, true);
        pictures_->ReleaseReadAheadImage();
    }
    if ((mask & kColourChanged) && colorManager_) {
        if (colorManager_->IsEnabled())
            ApplyColorProfile(pictures_->GetCurrentImage());
        pictures_->GetImageWindow()->update();
    } else if (levelBefore != displayNow.resampleLevel || gammaChanged) {
        pictures_->GetImageWindow()->update();
    }
}
