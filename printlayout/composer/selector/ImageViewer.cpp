#include "printlayout/composer/selector/ImageViewer.h"

#include "imageview/ImageView.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageClipboard.h"
#include "printlayout/composer/selector/SelectorResources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int NearestZoomIndex(int percent)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(std::size(kViewerZoomSteps)); ++i)
        if (std::abs(kViewerZoomSteps[i] - percent) < std::abs(kViewerZoomSteps[best] - percent))
            best = i;
    return best;
}

int ZoomInStep(int percent)
{
    for (int step : kViewerZoomSteps)
        if (step > percent)
            return step;
    return kViewerZoomSteps[std::size(kViewerZoomSteps) - 1];
}

int ZoomOutStep(int percent)
{
    int below = kViewerZoomSteps[0];
    for (int step : kViewerZoomSteps)
        if (step < percent)
            below = step;
    return below;
}

QRect FitViewerFrame(int pictureWidth, int pictureHeight, double zoom, int barHeight, QSize decoration,
                     const QRect& frame, const QRect& workArea)
{
    const auto zoomed = [zoom](int side) {
        return static_cast<int>(std::min<double>(std::lround(side * zoom), 32000.0));
    };
    int width = zoomed(pictureWidth) + decoration.width();
    int height = zoomed(pictureHeight) + barHeight + decoration.height();
    width = std::min(std::max(width, 200), workArea.width());
    height = std::min(height, workArea.height());
    const QPoint centre = frame.center();
    QRect outer(centre.x() - width / 2, centre.y() - height / 2, width, height);
    // Right and bottom first, so that a frame larger than the room keeps its top left visible.
    if (outer.right() > workArea.right())
        outer.moveRight(workArea.right());
    if (outer.bottom() > workArea.bottom())
        outer.moveBottom(workArea.bottom());
    if (outer.left() < workArea.left())
        outer.moveLeft(workArea.left());
    if (outer.top() < workArea.top())
        outer.moveTop(workArea.top());
    return outer;
}

// ---- The viewer window ----

CImageViewWnd::CImageViewWnd(PlugInManager& manager, CImageViewerFrame* frame)
    : QWidget(frame), manager_(manager), frame_(frame)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

CImageViewWnd::~CImageViewWnd()
{
    // The display lets go of the picture before the picture goes.
    if (display_)
        display_->SetImage(nullptr, kSetImageNoRepaint, 0);
    display_.reset();
}

void CImageViewWnd::Start()
{
    display_ = std::make_unique<ImageView>(this);
    display_->SetBackgroundColor(Qt::black);
    display_->SetLayoutOption(0);
    current_ = 0;
    LoadCurrent();
}

bool CImageViewWnd::HasPages() const
{
    return picture_ && !picture_->IsAnimation() && picture_->GetPageCount() > 1;
}

int CImageViewWnd::GetPage() const
{
    return picture_ ? picture_->GetCurrentPage() : 0;
}
int CImageViewWnd::GetPageCount() const
{
    return picture_ ? picture_->GetPageCount() : 0;
}

void CImageViewWnd::LoadCurrent()
{
    display_->SetImage(nullptr, kSetImageNoRepaint, 0);
    picture_.reset();
    if (current_ < GetCount()) {
        picture_ = std::make_unique<Image>(manager_, paths_[static_cast<std::size_t>(current_)].c_str());
        picture_->CanOpen();
        display_->SetImage(picture_.get(), 0, picture_->GetCurrentPage());
        display_->SetZoom(zoom_ * 0.01);
        display_->DecodeRows(8, true);
        display_->StartLoading(0, 0);
    }
    FitFrameToImage();
    UpdateTitle();
}

bool CImageViewWnd::MoveTo(int index)
{
    if (index < 0 || index >= GetCount() || index == current_)
        return false;
    current_ = index;
    LoadCurrent();
    return true;
}

void CImageViewWnd::SetZoom(int percent)
{
    zoom_ = percent;
    zoomIndex_ = NearestZoomIndex(percent);
    if (display_)
        display_->SetZoom(percent * 0.01);
    UpdateTitle();
    FitFrameToImage();
}

void CImageViewWnd::ZoomIn()
{
    SetZoom(ZoomInStep(static_cast<int>(display_->GetZoom() * 100 + 0.5)));
}
void CImageViewWnd::ZoomOut()
{
    SetZoom(ZoomOutStep(static_cast<int>(display_->GetZoom() * 100 + 0.5)));
}
void CImageViewWnd::ActualSize()
{
    SetZoom(100);
}

void CImageViewWnd::StepPage(int delta)
{
    if (!picture_ || picture_->IsAnimation())
        return;
    const int target = GetPage() + delta;
    if (target < 0 || target >= picture_->GetPageCount())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    picture_->SetCurrentPage(target);
    display_->GoToPage(target);
    display_->StartLoading(0, 0);
    if (picture_->GetDisplayWidth(target) != 0 && picture_->GetDisplayHeight(target) != 0)
        SetZoom(100);
    FitFrameToImage();
    UpdateTitle();
    QGuiApplication::restoreOverrideCursor();
}

void CImageViewWnd::FitFrameToImage()
{
    if (!display_)
        return;
    if (!frame_->isMaximized() && picture_) {
        const int page = GetPage();
        const QRect outer =
            FitViewerFrame(picture_->GetDisplayWidth(page), picture_->GetDisplayHeight(page), display_->GetZoom(),
                           frame_->BarHeight(), frame_->Decoration(), frame_->frameGeometry(), frame_->WorkArea());
        const QRect inner = frame_->geometry(), frameOuter = frame_->frameGeometry();
        frame_->setGeometry(outer.adjusted(inner.left() - frameOuter.left(), inner.top() - frameOuter.top(),
                                           -(frameOuter.right() - inner.right()),
                                           -(frameOuter.bottom() - inner.bottom())));
    }
    display_->CenterImageWindow();
}

QString CImageViewWnd::TitleText() const
{
    QString title;
    if (picture_) {
        const int page = GetPage();
        title = QString::fromStdString(BuildImageInfoText(manager_, paths_[static_cast<std::size_t>(current_)].c_str(),
                                                          picture_->GetFormatCode(), picture_->GetPageWidth(page),
                                                          picture_->GetPageHeight(page),
                                                          picture_->GetPageBitsPerPixel(page), 1, true, false, true));
        if (HasPages())
            title += QString(" [%1/%2]").arg(page + 1).arg(picture_->GetPageCount());
    }
    title += QString(" @ %1% - ").arg(zoom_) + QString::fromUtf8(selector::kViewerTitleTail);
    return title.left(300);
}

void CImageViewWnd::UpdateTitle()
{
    frame_->setWindowTitle(TitleText());
}

void CImageViewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (display_)
        display_->CenterImageWindow();
}

// ---- The frame ----

namespace {

struct Button {
    UINT id;
    const char* themeIcon;
    QStyle::StandardPixmap fallback;
    const char* tip;
};

// Theme icons where the desktop has them, Qt's own pictures otherwise.
constexpr Button kButtons[] = {
    {ID_VIEWER_PREVIOUS_PICTURE, "go-previous", QStyle::SP_ArrowLeft, "上一張圖片"},
    {ID_VIEWER_NEXT_PICTURE, "go-next", QStyle::SP_ArrowRight, "下一張圖片"},
    {0, nullptr, QStyle::SP_CustomBase, nullptr},
    {ID_VIEWER_PREVIOUS_PAGE, "go-up", QStyle::SP_ArrowUp, "上一頁"},
    {ID_VIEWER_NEXT_PAGE, "go-down", QStyle::SP_ArrowDown, "下一頁"},
    {0, nullptr, QStyle::SP_CustomBase, nullptr},
    {ID_VIEWER_ZOOM_IN, "zoom-in", QStyle::SP_TitleBarMaxButton, "放大"},
    {ID_VIEWER_ZOOM_OUT, "zoom-out", QStyle::SP_TitleBarMinButton, "縮小"},
    {ID_VIEWER_ACTUAL_SIZE, "zoom-original", QStyle::SP_TitleBarNormalButton, "實際大小"},
    {ID_VIEWER_SPARE, "document-properties", QStyle::SP_FileDialogInfoView, "資訊"},
};

} // namespace

CImageViewerFrame::CImageViewerFrame(PlugInManager& manager) : viewer_(new CImageViewWnd(manager, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CImageViewerFrame::~CImageViewerFrame() = default;

void CImageViewerFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("ViewerToolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Button& button : kButtons) {
        if (!button.id) {
            toolBar_->addSeparator();
            continue;
        }
        const QIcon icon = QIcon::fromTheme(button.themeIcon, style()->standardIcon(button.fallback));
        QAction* action = toolBar_->addAction(icon, QString::fromUtf8(button.tip));
        action->setData(button.id);
        const UINT id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, true); });
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CImageViewerFrame::Create(QWidget* owner)
{
    owner_ = owner;
    // Window-modal over its owner: the owner takes no input while the viewer is open, and the
    // viewer, a window of the owner's, stays usable inside the owner's own modal run.
    if (owner) {
        setParent(owner, windowFlags() | Qt::Window);
        setWindowModality(Qt::WindowModal);
    }
    setWindowIcon(QIcon::fromTheme("image-x-generic", style()->standardIcon(QStyle::SP_FileIcon)));
    CreateToolBar();
    setCentralWidget(viewer_);
    resize(640, 480);
    pictureCount_ = viewer_->GetCount();
    viewer_->Start();
    SetCommandEnabled(ID_VIEWER_NEXT_PICTURE, pictureCount_ >= 2);
    SetCommandEnabled(ID_VIEWER_PREVIOUS_PICTURE, false);
    SetCommandEnabled(ID_VIEWER_NEXT_PAGE, viewer_->HasPages());
    SetCommandEnabled(ID_VIEWER_PREVIOUS_PAGE, false);
    show();
    viewer_->FitFrameToImage();
}

int CImageViewerFrame::BarHeight() const
{
    return toolBar_ ? toolBar_->sizeHint().height() : 0;
}

QRect CImageViewerFrame::WorkArea() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize CImageViewerFrame::Decoration() const
{
    const QRect outer = frameGeometry(), inner = geometry();
    return QSize(outer.width() - inner.width(), outer.height() - inner.height());
}

bool CImageViewerFrame::IsCommandEnabled(UINT id) const
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            return action->isEnabled();
    return false;
}

void CImageViewerFrame::SetCommandEnabled(UINT id, bool on)
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            action->setEnabled(on);
}

void CImageViewerFrame::UpdatePictureButtons()
{
    const int index = viewer_->GetCurrentIndex();
    SetCommandEnabled(ID_VIEWER_NEXT_PICTURE, index < pictureCount_ - 1);
    SetCommandEnabled(ID_VIEWER_PREVIOUS_PICTURE, index > 0);
    SetCommandEnabled(ID_VIEWER_NEXT_PAGE, viewer_->HasPages());
    SetCommandEnabled(ID_VIEWER_PREVIOUS_PAGE, false);
}

void CImageViewerFrame::UpdatePageButtons()
{
    const int page = viewer_->GetPage();
    SetCommandEnabled(ID_VIEWER_NEXT_PAGE, page < viewer_->GetPageCount() - 1);
    SetCommandEnabled(ID_VIEWER_PREVIOUS_PAGE, page > 0);
}

void CImageViewerFrame::OnCommand(UINT id, bool fromToolBar)
{
    switch (id) {
    case ID_VIEWER_PREVIOUS_PICTURE:
    case ID_VIEWER_NEXT_PICTURE:
        viewer_->MoveTo(viewer_->GetCurrentIndex() + (id == ID_VIEWER_NEXT_PICTURE ? 1 : -1));
        UpdatePictureButtons();
        break;
    case ID_VIEWER_PREVIOUS_PAGE:
    case ID_VIEWER_NEXT_PAGE:
        viewer_->StepPage(id == ID_VIEWER_NEXT_PAGE ? 1 : -1);
        UpdatePageButtons();
        break;
    case ID_VIEWER_ZOOM_IN:
        viewer_->ZoomIn();
        break;
    case ID_VIEWER_ZOOM_OUT:
        viewer_->ZoomOut();
        break;
    case ID_VIEWER_ACTUAL_SIZE:
        viewer_->ActualSize();
        break;
    default:
        return;
    }
    if (fromToolBar && cursorFollowsButton_)
        MoveCursorToButton(id);
}

void CImageViewerFrame::MoveCursorToButton(UINT id)
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            if (QWidget* button = toolBar_->widgetForAction(action); button && button->isVisible())
                QCursor::setPos(button->mapToGlobal(button->rect().center()));
}

void CImageViewerFrame::keyPressEvent(QKeyEvent* event)
{
    UINT id = 0;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        id = ID_VIEWER_PREVIOUS_PAGE;
        break;
    case Qt::Key_PageDown:
        id = ID_VIEWER_NEXT_PAGE;
        break;
    case Qt::Key_Left:
        id = ID_VIEWER_PREVIOUS_PICTURE;
        break;
    case Qt::Key_Right:
        id = ID_VIEWER_NEXT_PICTURE;
        break;
    case Qt::Key_Plus:
        id = keypad ? UINT{ID_VIEWER_ZOOM_IN} : 0u;
        break;
    case Qt::Key_Minus:
        id = keypad ? UINT{ID_VIEWER_ZOOM_OUT} : 0u;
        break;
    default:
        break;
    }
    if (!id)
        return;
    // A key leaves the cursor where it is.
    cursorFollowsButton_ = false;
    OnCommand(id, false);
    cursorFollowsButton_ = true;
}

void CImageViewerFrame::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (owner_)
        owner_->activateWindow();
}
