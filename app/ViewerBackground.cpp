// The viewer's tiled background: the current picture set as the picture tiled around the
// shown one (command 2286), and back to the plain colour (2308).

#include "app/Frames.h"

#include "core/OptionsViewer.h"
#include "viewer/ViewerSettings.h"

namespace {

constexpr UINT ID_VIEWER_SET_TILED_BACKGROUND = 2286;
constexpr UINT ID_VIEWER_RESET_TILED_BACKGROUND = 2308;

} // namespace

void Viewer::InitBackgroundCommands()
{
    Commands().On(ID_VIEWER_SET_TILED_BACKGROUND, [this] { SetTiledBackground(); });
    Commands().OnUpdate(ID_VIEWER_SET_TILED_BACKGROUND, [this](CmdUI& ui) {
        Image* image = pictures_ ? pictures_->GetCurrentImage() : nullptr;
        ui.Enable(image && image->GetFormatCode() != 0 && !pictures_->GetImageView()->IsLoading());
    });
    Commands().On(ID_VIEWER_RESET_TILED_BACKGROUND, [this] { ResetTiledBackground(); });
    Commands().OnUpdate(ID_VIEWER_RESET_TILED_BACKGROUND,
                        [this](CmdUI& ui) { ui.SetCheck(IsBackgroundImage() ? 1 : 0); });
}

void Viewer::SetTiledBackground()
{
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    if (path.empty())
        return;
    viewer_detail::ChangeViewerOptions(options_, [&path](CViewerOptions& o) {
        o.backgroundStyle = viewer_detail::kBackgroundImage;
        o.SetBackgroundImage(path.c_str());
    });
    LoadBackgroundImage();
    ApplyBackgroundColour();
    pictures_->GetImageWindow()->update();
}

void Viewer::ResetTiledBackground()
{
    viewer_detail::ChangeViewerOptions(options_, [](CViewerOptions& o) { o.backgroundStyle = 0; });
    LoadBackgroundImage();
    ApplyBackgroundColour();
    if (pictures_)
        pictures_->GetImageWindow()->update();
}
