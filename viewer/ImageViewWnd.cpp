#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "core/OptionsBrowser.h"
#include "platform/ui/DeviceContext.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

using namespace viewer_detail;

namespace {

enum : UINT { WM_CONTEXTMENU = kViewContextMenu };

QColor ColourOf(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

LPARAM PackPoint(const QPoint& point)
{
    return (point.x() & 0xFFFF) | (static_cast<LPARAM>(point.y() & 0xFFFF) << 16);
}

QPoint UnpackPoint(LPARAM point)
{
    return QPoint(static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>((point >> 16) & 0xFFFF));
}

std::vector<std::string> LocalPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

} // namespace

// ---- The image window ----------------------------------------------------------------------

VImageView::VImageView(QWidget* owner, ViewerPictures* viewer) : ImageView(owner) {}

CImageViewWnd::CImageViewWnd(QWidget* parent, ViewerPictures* viewer) : QWidget(parent), viewer_(viewer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    imageView_ = std::make_unique<VImageView>(this, viewer);
    imageView_->SetDecodeFlag(true);
    imageView_->SetPreciseScaling(false);
    // The middle button toggles full screen on the picture as well as around it.
    imageView_->GetImageWindow()->installEventFilter(this);
}

CImageViewWnd::~CImageViewWnd()
{
    imageView_.reset();
}

void CImageViewWnd::SetViewerOptions(const LockedSharedPtr<CViewerOptions>& options)
{
    viewerOptions_ = options;
}

void CImageViewWnd::SetThumbnailOptions(const LockedSharedPtr<CThumbnailOptions>& options)
{
    thumbnailOptions_ = options;
}

void CImageViewWnd::SetDisplayOptions(const LockedSharedPtr<CDisplayOptions>& options)
{
    displayOptions_ = options;
}

COLORREF CImageViewWnd::GetBackgroundColour() const
{
    int style = 0;
    COLORREF colour = 0;
    if (!viewerOptions_.IsEmpty()) {
        LockHolder<CViewerOptions> options(viewerOptions_);
        style = options->backgroundStyle;
        colour = options->backgroundColour;
    }
    if (style == 1)
        return colour;
    if (thumbnailOptions_.IsEmpty())
        return 0;
    LockHolder<CThumbnailOptions> thumbnails(thumbnailOptions_);
    return thumbnails->GetSchemeBackColor();
}

void CImageViewWnd::paintEvent(QPaintEvent* event)
{
    if (!eraseEnabled_)
        return;
    QPainter painter(this);
    Image* background = viewer_ ? viewer_->Host().GetBackgroundImage() : nullptr;
    if (background && background->GetDisplayWidth(-1) > 0) {
        if (!background->IsPageReady(-1) || !background->GetPageBitmap(-1)) {
            DecodeOptions options;
            options.targetDepth = 24;
            background->Decode(options);
        }
        const QImage tile = DibSectionImage(background->GetPageBitmap(-1));
        if (!tile.isNull()) {
            painter.setBrushOrigin(0, 0);
            painter.fillRect(event->rect(), QBrush(tile));
            return;
        }
    }
    painter.fillRect(event->rect(), ColourOf(GetBackgroundColour()));
}

void CImageViewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (viewer_ && viewer_->RefitOnViewSize())
        return;
    imageView_->CenterImageWindow();
}

void CImageViewWnd::SendToFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window() != this)
        SendMessage(WindowHandle(window()), message, wParam, lParam);
}

// Right click with the left button held is the full-screen gesture; otherwise the frame shows
// its context menu at the screen point.
void CImageViewWnd::RightButtonUp(bool leftHeld, const QPoint& screenPoint)
{
    if (leftHeld) {
        SendToFrame(WM_COMMAND, ID_VIEWER_FULL_SCREEN, 0);
        return;
    }
    SendToFrame(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(WindowHandle(this)), PackPoint(screenPoint));
}

void CImageViewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        window()->setFocus(Qt::MouseFocusReason);
    } else if (event->button() == Qt::MiddleButton) {
        SendToFrame(WM_COMMAND, ID_VIEWER_FULL_SCREEN, 0);
        return;
    }
    QWidget::mousePressEvent(event);
}

void CImageViewWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && viewer_) {
        viewer_->Host().OnImageDoubleClick(false);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CImageViewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        QPoint point = event->globalPosition().toPoint();
        if (point == QPoint(-1, -1))
            point = mapToGlobal(rect().center());
        RightButtonUp(event->buttons() & Qt::LeftButton, point);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool CImageViewWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
        SendToFrame(WM_COMMAND, ID_VIEWER_FULL_SCREEN, 0);
    return QWidget::eventFilter(watched, event);
}

// What the picture's own window reports: its double click, and its right button released.
LRESULT CImageViewWnd::WindowProc(Message& message)
{
    if (message.message == kViewNotify) {
        const auto* header = reinterpret_cast<const ViewNotifyHeader*>(message.lParam);
        if (header && header->code == kViewDoubleClick && viewer_)
            viewer_->Host().OnImageDoubleClick(false);
        return 0;
    }
    if (message.message == kViewContextMenu) {
        RightButtonUp(QApplication::mouseButtons() & Qt::LeftButton, UnpackPoint(message.lParam));
        return 0;
    }
    return 0;
}

void CImageViewWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalPaths(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CImageViewWnd::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = LocalPaths(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    if (viewer_)
        viewer_->Host().OnDropFiles(paths);
}
