// The free zoom (steps, actual size, a rectangle, a click), the zoom and pan locks, the
// pointer tools, the resampling level, the selection, the pointer's pixel information, the
// wheel and the modifier keys, and auto-play's pause.

#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"
#include "viewer/ZoomToDlg.h"

#include "platform/ui/KeyState.h"

#include <QCursor>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>

using namespace viewer_detail;

namespace {

int ZoomPercent(double zoom)
{
    return static_cast<int>(std::floor(zoom * 100 + 0.5));
}

} // namespace

std::string PixelInfoText(int x, int y, int red, int green, int blue)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%d,%d) - %s: %d %s: %d %s: %d", x, y, kRedText, red, kGreenText, green,
                  kBlueText, blue);
    return text;
}

void ViewerPictures::InitZoomCommands()
{
    const auto pictureZoomable = [this](UINT id) {
        if (PlugInViewActive() || !currentImage_ || currentImage_->GetFormatCode() == 0)
            return false;
        const int percent = ZoomPercent(imageView_->GetZoom());
        return id == ID_VIEWER_ZOOM_IN ? percent < GetMaxZoomPercent() : percent > 1;
    };
    for (UINT id : {ID_VIEWER_ZOOM_IN, ID_VIEWER_ZOOM_OUT}) {
        commands_.On(id, [this, id] { ZoomStep(id == ID_VIEWER_ZOOM_IN); });
        commands_.OnUpdate(id, [id, pictureZoomable](CmdUI& ui) { ui.Enable(pictureZoomable(id)); });
    }
    const auto modeCommand = [this](UINT id, std::function<void()> run, std::function<bool()> checked) {
        commands_.On(id, std::move(run));
        commands_.OnUpdate(id, [this, checked](CmdUI& ui) {
            ui.Enable(!PlugInViewActive());
            ui.SetCheck(!PlugInViewActive() && checked() ? 1 : 0);
        });
    };
    modeCommand(
        ID_VIEWER_ACTUAL_SIZE, [this] { ActualSize(); }, [this] { return zoomMode_ == kZoomActualSize; });
    modeCommand(
        ID_VIEWER_ZOOM_LOCK, [this] { ZoomLock(); }, [this] { return zoomMode_ == kZoomLock; });
    modeCommand(
        ID_VIEWER_PAN_LOCK, [this] { TogglePanLock(); }, [this] { return ReadSettings(options_).panLock != 0; });
    const UINT tools[] = {ID_VIEWER_SCROLL_TOOL, ID_VIEWER_SELECT_TOOL, ID_VIEWER_ZOOM_TOOL};
    for (int tool = 0; tool < 3; ++tool)
        modeCommand(
            tools[tool], [this, tool] { SetViewTool(tool); },
            [this, tool] {
                return tool == 0   ? imageView_->IsScrollTool()
                       : tool == 1 ? imageView_->IsSelectTool()
                                   : imageView_->IsZoomTool();
            });
    commands_.On(ID_VIEWER_ZOOM_TO_SELECTION, [this] { ZoomToSelection(); });
    commands_.On(ID_VIEWER_ZOOM_TO_RECTANGLE, [this] { BeginZoomToRectangle(); });
    commands_.On(ID_VIEWER_NEXT_RESAMPLE_LEVEL, [this] { CycleResampleLevel(); });
    commands_.On(ID_VIEWER_CLEAR_SELECTION, [this] { ClearSelection(); });
    commands_.OnUpdate(ID_VIEWER_CLEAR_SELECTION,
                       [this](CmdUI& ui) { ui.Enable(imageView_->HasSelection() && !PlugInViewActive()); });
    InitPauseCommands();
    InitAutoPlayCommands();
}

void ViewerPictures::InitPauseCommands()
{
    commands_.On(ID_VIEWER_PAUSE_AUTO_PLAY, [this] { autoPlayPaused_ = true; });
    commands_.OnUpdate(ID_VIEWER_PAUSE_AUTO_PLAY, [this](CmdUI& ui) { ui.Enable(!autoPlayPaused_); });
    commands_.On(ID_VIEWER_RESUME_AUTO_PLAY, [this] { autoPlayPaused_ = false; });
    commands_.OnUpdate(ID_VIEWER_RESUME_AUTO_PLAY, [this](CmdUI& ui) { ui.Enable(autoPlayPaused_); });
}

// ---- Zoom -------------------------------------------------------------------------------------

POINT ViewerPictures::GetViewCentre() const
{
    const QWidget* window = imageView_->GetImageWindow();
    const double zoom = imageView_->GetZoom();
    if (!window || zoom <= 0)
        return POINT{0, 0};
    const POINT origin = imageView_->GetOrigin();
    return POINT{static_cast<LONG>(std::trunc((window->width() / 2 + origin.x) * (1 / zoom))),
                 static_cast<LONG>(std::trunc((window->height() / 2 + origin.y) * (1 / zoom)))};
}

// A window that sizes itself to the zoomed picture may move the button that was clicked away
// from the pointer; the pointer follows the button.
void ViewerPictures::ZoomStep(bool up)
{
    const UINT id = up ? ID_VIEWER_ZOOM_IN : ID_VIEWER_ZOOM_OUT;
    const bool overButton = Host().IsCursorOverButton(id);
    if (!currentImage_)
        return;
    SetZoom(GetNextZoomLevel(imageView_->GetZoom(), up ? 1 : 0) * 0.01, true);
    if (overButton && !Host().IsCursorOverButton(id))
        Host().MoveCursorToButton(id);
    RememberPanCentre();
    zoomChangedByUser_ = true;
}

void ViewerPictures::ActualSize()
{
    if (ReadSettings(options_).panLock)
        ChangeViewerOptions(options_, [](CViewerOptions& o) { o.panLock = 0; });
    const bool overButton = Host().IsCursorOverButton(ID_VIEWER_ACTUAL_SIZE);
    zoomMode_ = kZoomActualSize;
    if (currentImage_)
        SetZoom(1.0, true);
    if (overButton && !Host().IsCursorOverButton(ID_VIEWER_ACTUAL_SIZE))
        Host().MoveCursorToButton(ID_VIEWER_ACTUAL_SIZE);
    zoomChangedByUser_ = false;
}

// The read-ahead picture was decoded for the size of a fitting mode; the locked zoom needs it
// at its own size.
void ViewerPictures::ZoomLock()
{
    if (zoomMode_ != kZoomLock) {
        zoomMode_ = kZoomLock;
        if (readAheadImage_ && !readAheadImage_->HasRenderer())
            readAheadImage_->Reset(false);
        Host().RefreshStatusTexts();
    }
    zoomChangedByUser_ = false;
}

void ViewerPictures::ZoomInAtPoint(POINT client)
{
    const double zoom = imageView_->GetZoom();
    if (!currentImage_ || zoom <= 0)
        return;
    QWidget* window = imageView_->GetImageWindow();
    window->setUpdatesEnabled(false);
    const POINT origin = imageView_->GetOrigin();
    const double x = std::trunc((client.x + origin.x) / zoom);
    const double y = std::trunc((client.y + origin.y) / zoom);
    ZoomStep(true);
    const double zoomed = imageView_->GetZoom();
    const POINT centre{static_cast<LONG>(std::floor(x * zoomed)) - window->width() / 2,
                       static_cast<LONG>(std::floor(y * zoomed)) - window->height() / 2};
    ScrollViewTo(imageView_, centre);
    window->setUpdatesEnabled(true);
    window->repaint();
    Host().RefreshStatusTexts();
    zoomChangedByUser_ = true;
}

void ViewerPictures::ZoomToSelection()
{
    Image* picture = imageView_->GetImage();
    QWidget* window = imageView_->GetImageWindow();
    if (!picture || !window)
        return;
    const Settings s = ReadSettings(options_);
    const SIZE area = GetAvailableArea(s.autoSizeWindow && !Host().IsMaximized());
    RECT selection;
    imageView_->GetSelectionRect(&selection, 1);
    imageView_->ResetPointerState();
    const double across = static_cast<double>(selection.right - selection.left) + 1;
    const double down = static_cast<double>(selection.bottom - selection.top) + 1;
    double zoom = std::min(area.cx / std::max(across, 1.0), area.cy / std::max(down, 1.0));
    // The 1000 % limit of older systems does not apply here.
    zoom = std::min(zoom, GetMaxZoomPercent() * 0.01);
    zoom = std::max(std::trunc(zoom * 100), 1.0) * 0.01;
    SetZoom(zoom, true);
    // A zoom past the decoded size decodes the page again; a decode the view's thread already
    // runs is not prepared a second time under it.
    if (!picture->IsPageReady(-1) && !DecodeHeldByView(picture))
        imageView_->PrepareDecode(true);
    imageView_->UpdateScrollLimits();
    const POINT limits = imageView_->GetScrollLimits();
    const double cx = (selection.left + selection.right) / 2.0;
    const double cy = (selection.top + selection.bottom) / 2.0;
    const POINT origin{std::clamp<LONG>(static_cast<LONG>(cx * zoom - window->width() / 2.0), 0, limits.x),
                       std::clamp<LONG>(static_cast<LONG>(cy * zoom - window->height() / 2.0), 0, limits.y)};
    ScrollViewTo(imageView_, origin);
    zoomToSelectionMode_ = false;
    window->repaint();
    zoomChangedByUser_ = true;
}

void ViewerPictures::BeginZoomToRectangle()
{
    if (zoomToSelectionMode_)
        return;
    if (imageView_->IsSelecting() || imageView_->IsForcedIntoSelection()) {
        imageView_->ResetPointerState();
        return;
    }
    imageView_->GetImageWindow()->grabMouse();
    imageView_->ShowZoomCursor();
    imageView_->ForceSelection(true);
    zoomToSelectionMode_ = true;
}

// A click without a rectangle ends the mode and keeps the zoom: zooming to an empty selection
// would give the largest zoom for no reason.
void ViewerPictures::EndZoomToRectangle()
{
    if (!zoomToSelectionMode_)
        return;
    imageView_->GetImageWindow()->releaseMouse();
    zoomToSelectionMode_ = false;
    if (imageView_->HasSelection())
        ZoomToSelection();
    imageView_->ResetPointerState();
}

void ViewerPictures::TogglePanLock()
{
    if (editMode_)
        return;
    if (ReadSettings(options_).panLock) {
        ChangeViewerOptions(options_, [](CViewerOptions& o) { o.panLock = 0; });
        return;
    }
    ChangeViewerOptions(options_, [](CViewerOptions& o) { o.panLock = 1; });
    RememberPanCentre();
    ZoomLock();
}

void ViewerPictures::SetViewTool(int tool)
{
    imageView_->SetTool(tool);
    ChangeViewerOptions(options_, [tool](CViewerOptions& o) { o.viewTool = tool; });
}

void ViewerPictures::CycleResampleLevel()
{
    if (editMode_ || !options_)
        return;
    int level = 0;
    {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        static const int kNext[] = {2, 0, 1};
        d->viewingResampleLevel = kNext[std::clamp(d->viewingResampleLevel, 0, 2)];
        level = d->viewingResampleLevel;
    }
    imageView_->SetLayoutOption(level);
    imageView_->GetImageWindow()->update();
}

void ViewerPictures::ClearSelection()
{
    if (editMode_)
        return;
    imageView_->ResetPointerState();
    imageView_->GetImageWindow()->update();
}

// ---- Pointer ----------------------------------------------------------------------------------

void ViewerPictures::ShowPixelInfo(int x, int y)
{
    if (!currentImage_ || currentImage_->GetDisplayWidth(-1) <= 0)
        return;
    // While a rectangle is dragged, and over a selection, the size tells more than a pixel.
    if (imageView_->IsSelecting() || imageView_->HasSelection()) {
        RECT r;
        if (imageView_->IsSelecting())
            imageView_->GetDragRect(&r, 1);
        else
            imageView_->GetSelectionRect(&r, 1);
        char text[64];
        std::snprintf(text, sizeof text, "(%dx%d)", static_cast<int>(r.right - r.left),
                      static_cast<int>(r.bottom - r.top));
        Host().SetStatusPaneText(kStatusCaption, text);
        return;
    }
    const QWidget* window = imageView_->GetImageWindow();
    const double zoom = imageView_->GetZoom();
    if (!window || !window->rect().contains(x, y) || zoom <= 0)
        return;
    const POINT origin = imageView_->GetOrigin();
    const int px = static_cast<int>((x + origin.x) / zoom);
    const int py = static_cast<int>((y + origin.y) / zoom);
    COLORREF colour = 0;
    if (!imageView_->GetPixelColour(px, py, &colour))
        return;
    Host().SetStatusPaneText(kStatusCaption,
                             PixelInfoText(px, py, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

void ViewerPictures::OnViewMouseMove(DWORD keys, int x, int y)
{
    if (keys & MK_SHIFT)
        ShowPixelInfo(x, y);
    if ((keys & MK_LBUTTON) && imageView_->IsScrollTool() && currentImage_)
        RememberPanCentre();
    Host().OnMouseMoveView(keys, x, y);
}

bool ViewerPictures::OnMouseWheel(int delta, bool ctrl, bool shift)
{
    if (delta == 0)
        return false;
    if ((ctrl || shift) && Host().IsPlugInViewActive())
        return false;
    UINT id = 0;
    if (ctrl)
        id = delta < 0 ? ID_VIEWER_ZOOM_OUT : ID_VIEWER_ZOOM_IN;
    else if (shift)
        id = delta < 0 ? ID_VIEWER_NEXT_PAGE : ID_VIEWER_PREVIOUS_PAGE;
    else
        id = delta < 0 ? ID_VIEWER_NEXT : ID_VIEWER_PREVIOUS;
    // As from the menu: a command that is disabled does nothing.
    if (!IsCommandEnabled(id))
        return false;
    return RunCommand(id);
}

void ViewerPictures::OnModifierKey(int key, bool down)
{
    if (key == Qt::Key_P) {
        fullPathKey_ = down;
        Host().RefreshStatusTexts();
        return;
    }
    if (key == Qt::Key_Shift)
        ShowLoadProgress();
    if (key != Qt::Key_Shift && key != Qt::Key_Control)
        return;
    // The view shows the cursor of its tool with the keys held now.
    QWidget* window = imageView_->GetImageWindow();
    if (window && window->isVisible() && window->rect().contains(window->mapFromGlobal(QCursor::pos())))
        imageView_->RefreshCursor();
}

void ViewerPictures::ShowLoadProgress()
{
    Image* shown = imageView_->GetImage();
    if (shown && imageView_->IsLoading()) {
        if (!shown->IsPageReady(-1))
            Host().ShowLoadProgressBar(imageView_->GetLoadProgress());
        return;
    }
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) {
        Host().RefreshStatusTexts();
        return;
    }
    Host().HideLoadProgress();
}
