#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Drawing.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

using namespace viewer_detail;

namespace {

enum : UINT { WM_CONTEXTMENU = kViewContextMenu };

// A stored point that is unset.
bool IsNone(const POINT& point)
{
    return point.x == 0x7fff && point.y == 0x7fff;
}

QColor ColourOf(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

LPARAM PackPoint(const QPoint& point)
{
    return (point.x() & 0xFFFF) | (static_cast<LPARAM>(point.y() & 0xFFFF) << 16);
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

// Turns the image window's mouse events into the view's pointer messages before the window
// itself sees them.
class VImageView::PointerFilter : public QObject {
public:
    explicit PointerFilter(VImageView* view) : view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        UINT message = 0;
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            message = kMouseMove;
            break;
        case QEvent::MouseButtonDblClick:
            message = mouse->button() == Qt::LeftButton     ? kLeftDoubleClick
                      : mouse->button() == Qt::RightButton  ? kRightButtonDown
                      : mouse->button() == Qt::MiddleButton ? kMiddleButtonDown
                                                            : UINT{0};
            break;
        case QEvent::MouseButtonPress:
            message = mouse->button() == Qt::RightButton    ? kRightButtonDown
                      : mouse->button() == Qt::MiddleButton ? kMiddleButtonDown
                                                            : UINT{0};
            break;
        case QEvent::MouseButtonRelease:
            message = mouse->button() == Qt::RightButton ? kRightButtonUp : UINT{0};
            break;
        default:
            break;
        }
        if (message == 0)
            return false;
        const QPoint p = mouse->position().toPoint();
        return view_->OnPointerMessage(message, ImageView::KeyFlags(mouse->buttons(), mouse->modifiers()), p.x(), p.y());
    }

private:
    VImageView* view_;
};

VImageView::VImageView(QWidget* owner, ViewerPictures* viewer) : ImageView(owner), viewer_(viewer)
{
    AllowSelection(true);
    EnableSelectionHandles(true);
    SetDecodeFlag(true);
    if (COptions* options = viewer ? viewer->GetOptions() : nullptr)
        SetBackgroundColor(
            ColourOf(BackgroundColourOf(options->GetViewerOptions(), options->GetThumbnailOptions())));
    pointerFilter_ = std::make_unique<PointerFilter>(this);
    GetImageWindow()->installEventFilter(pointerFilter_.get());
}

VImageView::~VImageView()
{
    if (window_)
        window_->removeEventFilter(pointerFilter_.get());
}

COLORREF VImageView::BackgroundColourOf(const LockedSharedPtr<CViewerOptions>& viewerOptions,
                                        const LockedSharedPtr<CThumbnailOptions>& thumbnailOptions)
{
    if (!viewerOptions.IsEmpty()) {
        LockHolder<CViewerOptions> viewer(viewerOptions);
        if (viewer->backgroundStyle == 1)
            return viewer->backgroundColour;
    }
    if (thumbnailOptions.IsEmpty())
        return 0;
    LockHolder<CThumbnailOptions> thumbnails(thumbnailOptions);
    return thumbnails->GetSchemeBackColor();
}

void VImageView::RunViewerCommand(UINT id)
{
    QWidget* frame = owner_ ? owner_->window() : nullptr;
    if (frame && frame != owner_)
        SendMessage(WindowHandle(frame), WM_COMMAND, id, 0);
}

void VImageView::SendContextMenu(int x, int y)
{
    QWidget* frame = owner_ ? owner_->window() : nullptr;
    if (!frame || frame == owner_)
        return;
    const QPoint screen = window_->mapToGlobal(QPoint(x, y));
    SendMessage(WindowHandle(frame), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(windowHandle_), PackPoint(screen));
}

bool VImageView::OnPointerMessage(UINT message, DWORD keys, int x, int y)
{
    switch (message) {
    case kMouseMove:
        if (viewer_)
            viewer_->OnViewMouseMove(keys, x, y);
        if ((keys & MK_RBUTTON) && image_ && !IsNone(rightDownPoint_) &&
            (std::abs(x - rightDownPoint_.x) > kRightDragDistance ||
             std::abs(y - rightDownPoint_.y) > kRightDragDistance)) {
            rightDownPoint_ = POINT{0x7fff, 0x7fff};
            if (!selectTool_ && !zoomTool_ && viewer_ && viewer_->Host().StartEntryDrag())
                rightDragStarted_ = true;
        }
        return false;
    case kLeftDoubleClick:
        if (!IsZoomTool())
            RunViewerCommand(ID_VIEWER_BROWSE);
        return true;
    case kRightButtonDown:
        rightDownPoint_ = POINT{x, y};
        rightDragStarted_ = false;
        return false;
    case kRightButtonUp:
        OnRightButtonUp(keys);
        if (!rightDragStarted_ && !(keys & MK_LBUTTON) && !IsZoomTool() && !(IsSelectTool() && scrolledInTool_))
            SendContextMenu(x, y);
        ClearScrolledInTool();
        rightDownPoint_ = POINT{0x7fff, 0x7fff};
        return true;
    case kMiddleButtonDown:
        RunViewerCommand(ID_VIEWER_FULL_SCREEN);
        return true;
    default:
        return false;
    }
}

// The commands of a released right button; the context menu is the caller's.
void VImageView::OnRightButtonUp(DWORD keys)
{
    if (IsSelectTool() && scrolledInTool_)
        return;
    if (!IsZoomTool()) {
        if (keys & MK_LBUTTON) {
            ResetPointerState();
            RunViewerCommand(ID_VIEWER_FULL_SCREEN);
        }
        return;
    }
    if (!scrolledInTool_)
        RunViewerCommand(ID_VIEWER_ZOOM_OUT);
}

POINT VImageView::ScrollBy(int dx, int dy)
{
    EraseOverlays();
    const POINT applied = ImageView::ScrollBy(dx, dy);
    InvalidateOverlayBoxes();
    return applied;
}

void VImageView::AfterDecodeStep(const std::vector<RECT>& bands)
{
    if (viewer_)
        viewer_->Host().RefreshStatusTexts();
}

LRESULT VImageView::WindowProc(Message& message)
{
    if (message.message == kViewScrollTo) {
        if (const auto* position = reinterpret_cast<const POINT*>(message.lParam))
            ScrollToPosition(*position);
        return 0;
    }
    return ImageView::WindowProc(message);
}

void VImageView::ScrollToPosition(const POINT& position)
{
    EraseOverlays();
    const LONG x = std::clamp<LONG>(position.x, 0, limits_.x);
    const LONG y = std::clamp<LONG>(position.y, 0, limits_.y);
    const int dx = x - origin_.x;
    const int dy = y - origin_.y;
    origin_ = POINT{x, y};
    ScrollWindowAndRepaint(windowHandle_, -dx, -dy);
    InvalidateOverlayBoxes();
}

void VImageView::DrawImage(QPainter& painter, const QRect& paint)
{
    if (!paintingEnabled_)
        return;
    ImageView::DrawImage(painter, paint);
    if (!erasingOverlays_)
        DrawOverlays(&painter);
}

bool VImageView::PrepareColourMatch(icm::IcmContext* dc)
{
    return viewer_ && viewer_->Host().PrepareColourMatch(dc);
}

void VImageView::DrawOverlays(QPainter* painter)
{
    const RECT client{0, 0, window_->width(), window_->height()};
    if (painter) {
        overlays_.Draw(*painter, client, &topBox_, &bottomBox_);
        return;
    }
    // Outside a paint the overlays come with the window's next repaint of their boxes.
    QPixmap probe(1, 1);
    QPainter measure(&probe);
    overlays_.Draw(measure, client, &topBox_, &bottomBox_);
    measure.end();
    InvalidateOverlayBoxes();
}

void VImageView::InvalidateOverlayBoxes()
{
    for (const RECT& box : {topBox_, bottomBox_})
        if (!RectIsEmpty(box))
            window_->update(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

void VImageView::EraseOverlays()
{
    erasingOverlays_ = true;
    InvalidateOverlayBoxes();
    UpdateWindow(windowHandle_);
    erasingOverlays_ = false;
}

void VImageView::SetOverlays(const TextOverlaySettings& settings)
{
    EraseOverlays();
    overlays_ = settings;
    DrawOverlays(nullptr);
}

LRESULT VImageView::OnButtonDown(int x, int y, DWORD keys)
{
    if (QWidget* frame = owner_ ? owner_->window() : nullptr)
        frame->setFocus(Qt::MouseFocusReason);
    return ImageView::OnButtonDown(x, y, keys);
}

LRESULT VImageView::OnButtonUp(int x, int y, DWORD keys)
{
    if (IsZoomTool() && !selecting_ && image_ && !(viewer_ && viewer_->IsZoomingToRectangle())) {
        if (viewer_ && !IsNone(downPoint_))
            viewer_->ZoomInAtPoint(downPoint_);
        ClearScrolledInTool();
    }
    const LRESULT result = ImageView::OnButtonUp(x, y, keys);
    // The rectangle asked for by its command ends with the button, dragged or not.
    if (viewer_ && viewer_->IsZoomingToRectangle())
        viewer_->EndZoomToRectangle();
    return result;
}

void VImageView::OnSelectionMade()
{
    if (viewer_ && viewer_->IsZoomingToRectangle())
        return; // the button's release zooms to it
    if (IsZoomTool()) {
        RunViewerCommand(ID_VIEWER_ZOOM_TO_SELECTION);
        ResetPointerState();
    }
}

bool VImageView::GetPixelColour(int x, int y, COLORREF* colour)
{
    const LONG width = image_ ? image_->GetPageWidth(shownPage_) : 0;
    const LONG height = image_ ? image_->GetPageHeight(shownPage_) : 0;
    HBITMAP bitmap = image_ ? image_->GetPageBitmap(shownPage_) : nullptr;
    DIBSECTION dib{};
    if (!colour || x < 0 || y < 0 || x >= width || y >= height || !GetDibSection(bitmap, &dib) || !dib.dsBits)
        return false;
    const std::int64_t w = dib.dsBmih.biWidth;
    const std::int64_t h = std::abs(static_cast<std::int64_t>(dib.dsBmih.biHeight));
    const int bits = dib.dsBmih.biBitCount;
    if (w <= 0 || h <= 0)
        return false;
    const std::int64_t bx = std::min<std::int64_t>(w - 1, std::int64_t{x} * w / width);
    const std::int64_t by = std::min<std::int64_t>(h - 1, std::int64_t{y} * h / height);
    // While the page loads, a pixel the decoder has not reached has no colour yet, and only the
    // pixel's own row is read.
    const RECT readable = ReadablePart();
    if (bx < readable.left || bx >= readable.right || by < readable.top || by >= readable.bottom)
        return false;
    const std::int64_t stride = ((w * bits + 31) / 32) * 4;
    const std::int64_t stored = dib.dsBmih.biHeight > 0 ? h - 1 - by : by; // bottom-up rows
    const BYTE* row = static_cast<const BYTE*>(dib.dsBits) + stored * stride;
    if (bits == 24 || bits == 32) {
        const BYTE* p = row + bx * (bits / 8);
        *colour = RGB(p[2], p[1], p[0]);
        return true;
    }
    BITMAPINFOHEADER line = dib.dsBmih;
    line.biHeight = 1;
    line.biSizeImage = 0;
    RGBQUAD colors[256];
    const UINT count = GetDIBColorTable(bitmap, 0, 256, colors);
    const QImage picture = DibToImage(line, count ? colors : nullptr, row);
    if (picture.isNull())
        return false;
    const QRgb rgb = picture.pixel(static_cast<int>(bx), 0);
    *colour = RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
    return true;
}

void VImageView::OnClickInSelection()
{
    RunViewerCommand(ID_VIEWER_ZOOM_TO_SELECTION);
    ResetPointerState();
}

CImageViewWnd::CImageViewWnd(QWidget* parent, ViewerPictures* viewer) : QWidget(parent), viewer_(viewer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    imageView_ = std::make_unique<VImageView>(this, viewer);
    imageView_->SetPreciseScaling(false);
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
    return VImageView::BackgroundColourOf(viewerOptions_, thumbnailOptions_);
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

// The picture's own window turns its clicks into viewer commands itself (VImageView); its
// notices to this window ask nothing more.
// A decoder's own view asks for the picture's double-click action by posting the double click.
LRESULT CImageViewWnd::WindowProc(Message& message)
{
    if (message.message == VImageView::kLeftDoubleClick && viewer_)
        viewer_->Host().OnImageDoubleClick(false);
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
