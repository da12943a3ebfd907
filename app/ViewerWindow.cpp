#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "viewer/ViewerSettings.h"

#include "core/ColorManager.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"

#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr char kPlacementValue[] = "ViewerWndPos";

// The windowed placement kept while a viewer is in full screen. It is the program's, not a
// viewer's: the last viewer that entered full screen with saving owns it.
struct WindowedPlacement {
    bool saved = false;
    bool maximized = false;
    QRect normal;
};

WindowedPlacement& SavedWindowedPlacement()
{
    static WindowedPlacement placement;
    return placement;
}

void WriteFullScreenMode(COptions* options, bool on)
{
    if (!options)
        return;
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    o->fullScreenMode = on ? 1 : 0;
}

// Each side of the rectangle is pulled inside the work area.
QRect PullInside(const QRect& r, const QRect& work)
{
    return QRect(QPoint(std::max(r.left(), work.left()), std::max(r.top(), work.top())),
                 QPoint(std::min(r.right(), work.right()), std::min(r.bottom(), work.bottom())));
}

// The minimum extent, the work area's when that is smaller than both.
int LimitExtent(int size, int minimum, int work)
{
    if (work < std::max(size, minimum))
        return work;
    return std::max(size, minimum);
}

class OwnSizing {
public:
    explicit OwnSizing(int* depth) : depth_(depth) { ++*depth_; }
    ~OwnSizing() { --*depth_; }
    OwnSizing(const OwnSizing&) = delete;
    OwnSizing& operator=(const OwnSizing&) = delete;

private:
    int* depth_;
};

} // namespace

bool Viewer::IsFullScreen() const
{
    return (windowFlags() & Qt::FramelessWindowHint) != 0;
}

bool Viewer::IsMaximized() const
{
    return isMaximized();
}

bool Viewer::IsMinimized() const
{
    return isMinimized();
}

void Viewer::ShowFrame(int showCmd)
{
    OwnSizing own(&ownSizing_);
    ShowWindow(Handle(), showCmd);
}

int Viewer::RestorePlacement()
{
    OwnSizing own(&ownSizing_);
    const int used = RestoreWindowPlacement(options_->GetKeyPath().c_str(), kPlacementValue, Handle(), SW_SHOWDEFAULT);
    if (used == SW_SHOWDEFAULT)
        MoveInsideWorkArea();
    return used == SW_SHOWDEFAULT ? SW_SHOW : used;
}

// A window without a stored place opens whole inside its screen's work area, wherever the
// window system first put it.
void Viewer::MoveInsideWorkArea()
{
    QScreen* monitor = screen();
    if (!monitor)
        return;
    const QRect work = monitor->availableGeometry();
    const QRect outer = frameGeometry();
    const int x = std::max(work.left(), std::min(outer.left(), work.right() + 1 - outer.width()));
    const int y = std::max(work.top(), std::min(outer.top(), work.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y);
}

void Viewer::SavePlacement()
{
    SaveWindowPlacement(options_->GetKeyPath().c_str(), kPlacementValue, Handle());
}

void Viewer::SetAlwaysOnTop(bool on)
{
    if (((windowFlags() & Qt::WindowStaysOnTopHint) != 0) == on)
        return;
    OwnSizing own(&ownSizing_);
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void Viewer::ApplyColorProfile(Image* picture)
{
    if (colorManager_ && colorManager_->IsEnabled())
        colorManager_->CreateColorSpace(picture);
}

bool Viewer::PrepareColourMatch(icm::IcmContext* dc)
{
    if (!colorManager_ || !dc)
        return false;
    colorManager_->PrepareDC(dc, colorManager_->IsEnabledForViewer());
    return dc->IsICMOn();
}

std::string Viewer::GetSaveColourProfile(Image* picture)
{
    if (!colorManager_)
        return {};
    if (colorManager_->IsEnabled())
        return colorManager_->GetColorSpaceRecord().lcsFilename;
    std::unique_ptr<char[]> embedded(picture ? colorManager_->GetEmbeddedProfileFile(picture) : nullptr);
    return embedded ? std::string(embedded.get()) : std::string();
}

void Viewer::OnColourProfileSaved(const std::string& savedPath, const std::string& profile)
{
    if (colorManager_)
        colorManager_->ForgetNoProfileImage(savedPath.c_str(), false);
}

void Viewer::ShowBars(bool menu, bool toolBar, bool statusBar)
{
    if (QWidget* bar = menuWidget())
        bar->setVisible(menu);
    if (mainToolBar_)
        mainToolBar_->setVisible(toolBar);
    if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setVisible(statusBar);
}

QSize Viewer::ChromeSize() const
{
    if (layout())
        layout()->activate();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QWidget* central = centralWidget();
    const QSize inside = central ? size() - central->size() : QSize(0, 0);
    return frame + inside;
}

void Viewer::SetFullScreen(bool on)
{
    OwnSizing own(&ownSizing_);
    WriteFullScreenMode(options_, on);
    const viewer_detail::Settings w = viewer_detail::ReadSettings(options_);
    QScreen* monitor = screen();
    const QRect work = monitor ? monitor->availableGeometry() : geometry();
    const bool placementRestored = pictures_ && pictures_->IsPlacementRestored();
    const bool autoSized = pictures_ && pictures_->IsAutoSized();
    WindowedPlacement& saved = SavedWindowedPlacement();
    // A window sized to its picture is sized again on leaving; any other is put back.
    if (!IsFullScreen() && placementRestored && (isMaximized() || !(w.autoSizeWindow && autoSized))) {
        saved.saved = true;
        saved.maximized = isMaximized();
        saved.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    }
    setUpdatesEnabled(false);
    if (on) {
        setWindowFlag(Qt::FramelessWindowHint, true);
        ShowBars(false, false, false);
        showFullScreen();
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (saved.saved) {
            saved.saved = false;
            if (saved.maximized) {
                setGeometry(saved.normal);
                showMaximized();
            } else {
                showNormal();
                setGeometry(PullInside(saved.normal, work));
            }
        } else {
            showNormal();
            if (w.autoSizeWindow)
                SizeWindowToPicture();
            else
                RestoreWindowPlacement(options_->GetKeyPath().c_str(), kPlacementValue, Handle(), SW_SHOWDEFAULT);
            if (pictures_)
                pictures_->SetPlacementRestored(true);
        }
        ShowBars(w.showMenu != 0, w.showToolbar != 0, w.showStatusbar != 0);
    }
    setUpdatesEnabled(true);
    update();
    if (!on)
        ShowPointer();
}

void Viewer::SizeWindowToPicture()
{
    if (!pictures_)
        return;
    OwnSizing own(&ownSizing_);
    pictures_->SetAutoSized(true);
    if (IsFullScreen())
        SetFullScreen(false);
    if (isMaximized())
        showNormal();
    const viewer_detail::Settings w = viewer_detail::ReadSettings(options_);
    QScreen* monitor = screen();
    const QRect work = monitor ? monitor->availableGeometry() : geometry();
    QSize minimum(0, 0);
    if (w.showToolbar || w.showStatusbar)
        minimum = QSize(460, 200);
    else if (w.showMenu)
        minimum = QSize(335, 64);

    const QSize chrome = ChromeSize();
    int width = 460;
    int height = 200;
    Image* picture = pictures_->GetCurrentImage();
    if (picture && picture->GetPageWidth(-1) > 0) {
        const double zoom = pictures_->GetImageView()->GetZoom();
        const double pictureWidth = std::floor(picture->GetPageWidth(-1) * zoom + 0.5);
        const double pictureHeight = std::floor(picture->GetPageHeight(-1) * zoom + 0.5);
        width = static_cast<int>(std::min(pictureWidth + chrome.width(), 32000.0));
        height = static_cast<int>(std::min(pictureHeight + chrome.height(), 32000.0));
    }
    width = LimitExtent(width, minimum.width(), work.width());
    height = LimitExtent(height, minimum.height(), work.height());

    const QRect outer = frameGeometry();
    int x = outer.left();
    int y = outer.top();
    if (w.autoCenterWindow) {
        x = work.left() + work.width() / 2 - width / 2;
        y = work.top() + work.height() / 2 - height / 2;
    }
    if (x + width > work.left() + work.width())
        x = work.left() + work.width() - width;
    if (y + height > work.top() + work.height())
        y = work.top() + work.height() - height;
    x = std::max(x, work.left());
    y = std::max(y, work.top());

    const QSize frame = frameGeometry().size() - geometry().size();
    const QPoint clientOffset = geometry().topLeft() - frameGeometry().topLeft();
    setGeometry(x + clientOffset.x(), y + clientOffset.y(), width - frame.width(), height - frame.height());
    show();
}

bool Viewer::GetAvailableArea(bool whole, SIZE* area) const
{
    if (!area)
        return false;
    QScreen* monitor = screen();
    if (IsFullScreen() && monitor) {
        const QRect full = monitor->geometry();
        *area = SIZE{full.width(), full.height()};
        return true;
    }
    if (!whole || !monitor)
        return false;
    const QSize free = monitor->availableGeometry().size() - ChromeSize();
    *area = SIZE{std::max(1, free.width()), std::max(1, free.height())};
    return true;
}

// ---- WM_SIZE -----------------------------------------------------------------------------------

void Viewer::OnSize()
{
    if (!pictures_)
        return;
    pictures_->OnFrameSize(isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
    // A maximised window cannot be sized from its corner.
    if (QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setSizeGripEnabled(!isMaximized());
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    CLumvexFrame::resizeEvent(event);
    // The user sized the window (the window system's size that the frame did not make, not a
    // maximise): the window is no longer the size of its picture, and the fit follows it.
    if (pictures_ && event->spontaneous() && !ownSizing_ && isVisible() && !isMaximized() && !isMinimized() &&
        !IsFullScreen()) {
        pictures_->SetSysSized(true);
        pictures_->SetAutoSized(false);
    }
    OnSize();
}

// A maximise, and a restore from it, come from the system: once the new size has arrived the
// placement is saved and the fitting zoom follows it. A minimised frame keeps its size.
void Viewer::WindowStateChanged(QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange || !pictures_)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool fromMaximized = (change->oldState() & Qt::WindowMaximized) != 0;
    if (!ownSizing_ && !isMinimized() && (isMaximized() || fromMaximized))
        pictures_->SetSysSized(true);
    if (isMinimized())
        OnSize();
}

// ---- The bars, the window position and always on top ----------------------------------------

QWidget* Viewer::BarOf(UINT id) const
{
    switch (id) {
    case ID_VIEWER_TOGGLE_MENU:
        return menuWidget();
    case ID_VIEWER_TOGGLE_TOOLBAR:
        return mainToolBar_;
    case ID_VIEWER_TOGGLE_STATUS_BAR:
        return findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    default:
        return nullptr;
    }
}

void Viewer::InitBarCommands()
{
    for (UINT id : {ID_VIEWER_TOGGLE_MENU, ID_VIEWER_TOGGLE_TOOLBAR, ID_VIEWER_TOGGLE_STATUS_BAR}) {
        Commands().On(id, [this, id] { ToggleBar(id); });
        Commands().OnUpdate(id, [this, id](CmdUI& ui) {
            const QWidget* bar = BarOf(id);
            ui.Enable();
            ui.SetCheck(bar && !bar->isHidden() ? 1 : 0);
        });
    }
    Commands().On(ID_VIEWER_SAVE_WINDOW_POSITION, [this] {
        if (IsFullScreen())
            return;
        viewer_detail::ChangeViewerOptions(
            options_, [](CViewerOptions& o) { o.autoSaveWindowPosition = o.autoSaveWindowPosition ? 0 : 1; });
        SavePlacement();
    });
    Commands().OnUpdate(ID_VIEWER_SAVE_WINDOW_POSITION, [this](CmdUI& ui) {
        const viewer_detail::Settings s = viewer_detail::ReadSettings(options_);
        ui.Enable(!s.autoCenterWindow);
        ui.SetCheck(!s.autoCenterWindow && s.autoSaveWindowPosition ? 1 : 0);
    });
    Commands().On(ID_VIEWER_ALWAYS_ON_TOP, [this] {
        bool on = false;
        viewer_detail::ChangeViewerOptions(options_, [&on](CViewerOptions& o) {
            o.alwaysOnTop = o.alwaysOnTop ? 0 : 1;
            on = o.alwaysOnTop != 0;
        });
        SetAlwaysOnTop(on);
    });
    Commands().OnUpdate(ID_VIEWER_ALWAYS_ON_TOP,
                        [this](CmdUI& ui) { ui.SetCheck(viewer_detail::ReadSettings(options_).alwaysOnTop ? 1 : 0); });
}

void Viewer::ToggleBar(UINT id)
{
    QWidget* bar = BarOf(id);
    if (!bar || (pictures_ && pictures_->IsEditMode()))
        return;
    const bool show = bar->isHidden();
    // Full screen hides the bars for a while only: the options keep the windowed choice.
    if (IsFullScreen()) {
        bar->setVisible(show);
        return;
    }
    viewer_detail::ChangeViewerOptions(options_, [id, show](CViewerOptions& o) {
        int& option = id == ID_VIEWER_TOGGLE_MENU      ? o.showMenu
                      : id == ID_VIEWER_TOGGLE_TOOLBAR ? o.showToolbar
                                                       : o.showStatusbar;
        option = show ? 1 : 0;
    });
    bar->setVisible(show);
    if (viewer_detail::ReadSettings(options_).autoSizeWindow && !isMaximized())
        SizeWindowToPicture();
}

void Viewer::moveEvent(QMoveEvent* event)
{
    CLumvexFrame::moveEvent(event);
    // Only the moves of the window system (the user's) count; the frame's own and those it
    // is told to make are placements already.
    if (event->spontaneous() && !ownSizing_ && isVisible() && !isMinimized() && !IsFullScreen())
        OnUserMove();
}

void Viewer::OnUserMove()
{
    if (pictures_)
        pictures_->SetAutoSized(false);
    if (viewer_detail::ReadSettings(options_).autoSaveWindowPosition)
        SavePlacement();
}

void Viewer::OnDisplayChange()
{
    if (!pictures_)
        return;
    // The decoded pages were made for the old screen.
    if (backgroundImage_)
        backgroundImage_->Reset(false);
    update();
    if (!pictures_->IsEditMode() && pictures_->GetCurrentImage())
        pictures_->ReloadPicture(false, true);
    if (!isVisible() || isMinimized() || !IsFullScreen())
        pictures_->SetFullScreenRefitPending(true);
    else
        SetFullScreen(true);
    if (Image* ahead = pictures_->GetReadAheadImage(); ahead && !ahead->HasRenderer())
        ahead->Reset(false);
}
