#include "app/Frames.h"
#include "viewer/ViewerSettings.h"

#include "core/ColorManager.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"

#include <QLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>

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
    return used == SW_SHOWDEFAULT ? SW_SHOW : used;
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
