#include "comparator/addfile/SmallImageWindow.h"

#include "comparator/addfile/AddFileResources.h"
#include "imageview/ImageView.h"
#include "plugins/host/Image.h"
#include "plugins/host/ImageClipboard.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kToolBarHeight = 30;
constexpr int kMaxZoomedSide = 32000;

// The zoomed side in 64 bits, held at 32000: a 40000-pixel page at 10000% is 4,000,000 pixels.
int ZoomedSide(int side, double zoom)
{
    const double zoomed = std::llround(double(side) * zoom);
    return int(std::min<std::int64_t>(std::int64_t(zoomed), kMaxZoomedSide));
}

struct ButtonCommand {
    UINT id;
    const char* icon;
};
// The tool bar by position; 0 is a gap.
const ButtonCommand kButtons[] = {
    {ID_SMALLVIEW_PREVIOUS_IMAGE, "go-previous"},
    {ID_SMALLVIEW_NEXT_IMAGE, "go-next"},
    {0, nullptr},
    {ID_SMALLVIEW_PREVIOUS_PAGE, "go-up"},
    {ID_SMALLVIEW_NEXT_PAGE, "go-down"},
    {0, nullptr},
    {ID_SMALLVIEW_ZOOM_IN, "zoom-in"},
    {ID_SMALLVIEW_ZOOM_OUT, "zoom-out"},
    {ID_SMALLVIEW_ZOOM_100, "zoom-original"},
    {0, nullptr},
    {ID_SMALLVIEW_FULL_SCREEN, "view-fullscreen"},
};

// A button picture drawn here when the desktop's icon theme has none.
QIcon DrawnButton(UINT id)
{
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(40, 40, 40));
    switch (id) {
    case ID_SMALLVIEW_PREVIOUS_IMAGE: p.drawPolygon(QPolygonF({QPointF(11, 2), QPointF(4, 7.5), QPointF(11, 13)})); break;
    case ID_SMALLVIEW_NEXT_IMAGE: p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(12, 7.5), QPointF(5, 13)})); break;
    case ID_SMALLVIEW_PREVIOUS_PAGE: p.drawPolygon(QPolygonF({QPointF(2, 11), QPointF(8, 4), QPointF(14, 11)})); break;
    case ID_SMALLVIEW_NEXT_PAGE: p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(8, 11), QPointF(14, 4)})); break;
    case ID_SMALLVIEW_ZOOM_IN:
        p.drawLine(QPointF(3, 7.5), QPointF(13, 7.5));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 12.5));
        break;
    case ID_SMALLVIEW_ZOOM_OUT: p.drawLine(QPointF(3, 7.5), QPointF(13, 7.5)); break;
    case ID_SMALLVIEW_ZOOM_100:
        p.setFont(QFont(QStringLiteral("Sans"), 6, QFont::Bold));
        p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    default:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 2, 12, 11));
        break;
    }
    return QIcon(pixmap);
}

QIcon ButtonIcon(const ButtonCommand& button)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(button.icon));
    return themed.isNull() ? DrawnButton(button.id) : themed;
}

QString ToolTip(UINT id)
{
    const char* text = FindResourceString(AddFileInstance(), id);
    const QString whole = QString::fromUtf8(text ? text : "");
    const int lineBreak = whole.indexOf('\n');
    return lineBreak < 0 ? whole : whole.mid(lineBreak + 1);
}

// The command of a key; 0 for a key the frame leaves alone. wrap is set for the keys that
// step round from the last file to the first.
UINT KeyCommand(const QKeyEvent& key, bool* wrap)
{
    *wrap = false;
    switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return ID_SMALLVIEW_ZOOM_IN;
    case Qt::Key_Minus: return ID_SMALLVIEW_ZOOM_OUT;
    case Qt::Key_Asterisk:
    case Qt::Key_8: return ID_SMALLVIEW_ZOOM_100;
    case Qt::Key_Left: return ID_SMALLVIEW_PREVIOUS_IMAGE;
    case Qt::Key_Backspace: *wrap = true; return ID_SMALLVIEW_PREVIOUS_IMAGE;
    case Qt::Key_Right: return ID_SMALLVIEW_NEXT_IMAGE;
    case Qt::Key_Space: *wrap = true; return ID_SMALLVIEW_NEXT_IMAGE;
    case Qt::Key_PageUp: return ID_SMALLVIEW_PREVIOUS_PAGE;
    case Qt::Key_PageDown: return ID_SMALLVIEW_NEXT_PAGE;
    case Qt::Key_F: return ID_SMALLVIEW_FULL_SCREEN;
    default: return 0;
    }
}

} // namespace

int NearestZoomStep(int percent)
{
    int best = 0;
    for (int i = 1; i < int(std::size(kSmallViewZoomSteps)); ++i)
        if (std::abs(kSmallViewZoomSteps[i] - percent) < std::abs(kSmallViewZoomSteps[best] - percent))
            best = i;
    return best;
}

int ZoomStepAbove(int percent)
{
    for (int step : kSmallViewZoomSteps)
        if (step > percent)
            return step;
    return 10000;
}

int ZoomStepBelow(int percent)
{
    int below = 5;
    for (int step : kSmallViewZoomSteps)
        if (step < percent)
            below = step;
    return below;
}

QRect FitFrameRect(int pageWidth, int pageHeight, double zoom, const QRect& frame, const QRect& workArea,
                   const FrameDecor& decor)
{
    const int width = ZoomedSide(pageWidth, zoom) + 2 * decor.borderX;
    const int height = ZoomedSide(pageHeight, zoom) + kToolBarHeight + 2 * decor.borderY + decor.caption;
    const int w = std::min(std::max(width, 200), workArea.width());
    const int h = std::min(height, workArea.height());
    const QPoint centre = frame.center();
    int left = centre.x() - w / 2, top = centre.y() - h / 2;
    left = std::min(left, workArea.left() + workArea.width() - w);
    top = std::min(top, workArea.top() + workArea.height() - h);
    left = std::max(left, workArea.left());
    top = std::max(top, workArea.top());
    return QRect(left, top, w, h);
}

int ZoomForWorkArea(int pageWidth, int pageHeight, const QRect& workArea, const FrameDecor& decor, bool shrink,
                    bool enlarge)
{
    if (pageWidth <= 0 || pageHeight <= 0)
        return 0;
    const std::int64_t x = std::int64_t(workArea.width() - 4 * decor.borderX) * 100 / pageWidth;
    const std::int64_t y = std::int64_t(workArea.height() - 4 * decor.borderY - decor.caption) * 100 / pageHeight;
    int zoom = int(std::clamp<std::int64_t>(std::min(x, y), 1, 10000));
    if (!shrink)
        zoom = std::max(zoom, 100);
    if (!enlarge)
        zoom = std::min(zoom, 100);
    return zoom;
}

// ---- The image window ----

CImageViewWnd2::CImageViewWnd2(PlugInManager& manager, CImageViewFrame* frame)
    : QWidget(frame), manager_(manager), frame_(frame)
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

CImageViewWnd2::~CImageViewWnd2()
{
    // The view lets go of the picture before the picture goes.
    if (view_)
        view_->SetImage(nullptr, kSetImageNoRepaint, 0);
    view_.reset();
}

std::string CImageViewWnd2::GetCurrentPath() const
{
    return current_ >= 0 && current_ < int(files_.size()) ? files_[current_] : std::string();
}

void CImageViewWnd2::Start()
{
    view_ = std::make_unique<ImageView>(this);
    view_->SetBackgroundColor(Qt::black);
    view_->SetLayoutOption(0);
    view_->SetGamma(gamma_);
    current_ = 0;
    ShowCurrent();
}

bool CImageViewWnd2::HasPicture() const { return image_ && image_->GetPageWidth(-1) > 0; }

void CImageViewWnd2::ShowCurrent()
{
    view_->SetImage(nullptr, kSetImageNoRepaint, 0);
    image_.reset();
    const std::string path = GetCurrentPath();
    if (!path.empty()) {
        image_ = std::make_unique<Image>(manager_, path.c_str());
        // A file that cannot be opened is shown as an empty view.
        if (!image_->CanOpen())
            image_.reset();
    }
    if (image_) {
        view_->SetImage(image_.get(), 0, image_->GetCurrentPage());
        view_->SetZoom(zoomPercent_ * 0.01);
        view_->DecodeRows(8, true);
        view_->StartLoading(0, 0);
    }
    FitFrameToImage();
    UpdateTitle();
}

int CImageViewWnd2::NextImage(bool wrap)
{
    const int last = GetFileCount() - 1;
    if (current_ < last)
        ++current_;
    else if (wrap && last > 0)
        current_ = 0;
    else
        return current_;
    ShowCurrent();
    return current_;
}

int CImageViewWnd2::PreviousImage(bool wrap)
{
    if (current_ > 0)
        --current_;
    else if (wrap && GetFileCount() > 1)
        current_ = GetFileCount() - 1;
    else
        return current_;
    ShowCurrent();
    return current_;
}

void CImageViewWnd2::SetZoomPercent(int percent)
{
    zoomPercent_ = percent;
    zoomStep_ = NearestZoomStep(percent);
    view_->SetZoom(percent * 0.01);
    UpdateTitle();
}

void CImageViewWnd2::ZoomIn()
{
    SetZoomPercent(ZoomStepAbove(int(std::lround(view_->GetZoom() * 100))));
    FitFrameToImage();
}

void CImageViewWnd2::ZoomOut()
{
    SetZoomPercent(ZoomStepBelow(int(std::lround(view_->GetZoom() * 100))));
    FitFrameToImage();
}

void CImageViewWnd2::ZoomTo(int percent)
{
    SetZoomPercent(percent);
    FitFrameToImage();
}

void CImageViewWnd2::ZoomToWorkArea(bool shrink, bool enlarge)
{
    if (!HasPicture())
        return;
    const int page = GetPage();
    const int zoom = ZoomForWorkArea(image_->GetDisplayWidth(page), image_->GetDisplayHeight(page),
                                     frame_->WorkArea(), frame_->Decor(), shrink, enlarge);
    if (zoom > 0)
        SetZoomPercent(zoom);
}

bool CImageViewWnd2::HasPages() { return image_ && !image_->IsAnimation() && image_->GetPageCount() > 1; }
int CImageViewWnd2::GetPage() const { return image_ ? image_->GetCurrentPage() : 0; }
int CImageViewWnd2::GetPageCount() const { return image_ ? image_->GetPageCount() : 0; }

void CImageViewWnd2::ChangePage(UINT id)
{
    if (!image_ || image_->IsAnimation())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int page = GetPage(), count = image_->GetPageCount();
    const int target = id == ID_SMALLVIEW_PAGE_PREVIOUS ? page - 1
                       : id == ID_SMALLVIEW_PAGE_NEXT   ? page + 1
                       : id == ID_SMALLVIEW_PAGE_FIRST  ? 0
                                                        : count - 1;
    if (target != page && target >= 0 && target < count) {
        image_->FreePage(target);
        view_->GoToPage(target);
        view_->StartLoading(0, 0);
        // A new page is always shown at 100%.
        SetZoomPercent(100);
        ZoomToWorkArea(false, false);
        FitFrameToImage();
        UpdateTitle();
    }
    QGuiApplication::restoreOverrideCursor();
}

void CImageViewWnd2::OnCommand(UINT id)
{
    switch (id) {
    case ID_SMALLVIEW_ZOOM_IN: ZoomIn(); break;
    case ID_SMALLVIEW_ZOOM_OUT: ZoomOut(); break;
    case ID_SMALLVIEW_ZOOM_100: ZoomTo(100); break;
    case ID_SMALLVIEW_FIT_SCREEN:
        ZoomToWorkArea(true, true);
        FitFrameToImage();
        break;
    case ID_SMALLVIEW_PAGE_PREVIOUS:
    case ID_SMALLVIEW_PAGE_NEXT:
    case ID_SMALLVIEW_PAGE_FIRST:
    case ID_SMALLVIEW_PAGE_LAST: ChangePage(id); break;
    default: break;
    }
}

void CImageViewWnd2::FitFrameToImage()
{
    if (frame_->isMaximized() || frame_->IsFullScreenOn()) {
        view_->CenterImageWindow();
        return;
    }
    if (HasPicture()) {
        const int page = GetPage();
        const QRect outer = FitFrameRect(image_->GetDisplayWidth(page), image_->GetDisplayHeight(page), view_->GetZoom(),
                                         frame_->frameGeometry(), frame_->WorkArea(), frame_->Decor());
        const FrameDecor decor = frame_->Decor();
        frame_->setGeometry(outer.adjusted(decor.borderX, decor.borderY + decor.caption, -decor.borderX, -decor.borderY));
    }
    view_->CenterImageWindow();
}

QString CImageViewWnd2::TitleText() const
{
    QString title = QGuiApplication::applicationDisplayName();
    if (!image_)
        return title;
    const int page = GetPage();
    const std::string info =
        BuildImageInfoText(manager_, GetCurrentPath().c_str(), image_->GetFormatCode(), image_->GetPageWidth(page),
                           image_->GetPageHeight(page), image_->GetPageBitsPerPixel(page), 1, true, false, true);
    title += " - " + QString::fromStdString(info);
    if (image_->GetPageCount() > 1 && !image_->IsAnimation())
        title += QString(" [%1/%2]").arg(page + 1).arg(image_->GetPageCount());
    title += QString(" @ %1%").arg(zoomPercent_);
    return title.left(300);
}

void CImageViewWnd2::UpdateTitle() { frame_->setWindowTitle(TitleText()); }

LRESULT CImageViewWnd2::WindowProc(Message& message)
{
    if (message.message != kViewNotify || !message.lParam)
        return 0;
    // A double click on the picture closes the window.
    if (reinterpret_cast<const ViewNotifyHeader*>(message.lParam)->code == kViewDoubleClick)
        PostMessage(WindowHandle(frame_), WM_CLOSE, 0, 0);
    return 0;
}

void CImageViewWnd2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view_)
        view_->CenterImageWindow();
}

// ---- The frame ----

CImageViewFrame::CImageViewFrame(PlugInManager& manager)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    image_ = new CImageViewWnd2(manager, this);
}

CImageViewFrame::~CImageViewFrame() = default;

void CImageViewFrame::CreateToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("SmallViewToolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setFixedHeight(kToolBarHeight);
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ButtonCommand& button : kButtons) {
        if (!button.id) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = toolBar_->addAction(ButtonIcon(button), ToolTip(button.id));
        action->setData(button.id);
        action->setToolTip(ToolTip(button.id));
        const UINT id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, true); });
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CImageViewFrame::Show(QWidget* owner)
{
    owner_ = owner;
    if (owner) {
        setParent(owner, windowFlags() | Qt::Window);
        setWindowIcon(owner->windowIcon());
    }
    CreateToolBar();
    setCentralWidget(image_);
    resize(640, 480);
    image_->Start();
    files_ = image_->GetFileCount();
    SetCommandEnabled(ID_SMALLVIEW_NEXT_IMAGE, files_ >= 2);
    SetCommandEnabled(ID_SMALLVIEW_PREVIOUS_IMAGE, false);
    SetCommandEnabled(ID_SMALLVIEW_NEXT_PAGE, image_->HasPages());
    SetCommandEnabled(ID_SMALLVIEW_PREVIOUS_PAGE, false);
    show();
    image_->FitFrameToImage();
}

bool CImageViewFrame::IsCommandEnabled(UINT id) const
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            return action->isEnabled();
    return false;
}

void CImageViewFrame::SetCommandEnabled(UINT id, bool on)
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            action->setEnabled(on);
}

void CImageViewFrame::UpdateImageButtons()
{
    const int index = image_->GetCurrentIndex();
    SetCommandEnabled(ID_SMALLVIEW_NEXT_IMAGE, index < files_ - 1);
    SetCommandEnabled(ID_SMALLVIEW_PREVIOUS_IMAGE, index > 0);
    SetCommandEnabled(ID_SMALLVIEW_NEXT_PAGE, image_->HasPages());
    SetCommandEnabled(ID_SMALLVIEW_PREVIOUS_PAGE, false);
}

void CImageViewFrame::UpdatePageButtons()
{
    const int page = image_->GetPage();
    SetCommandEnabled(ID_SMALLVIEW_NEXT_PAGE, page < image_->GetPageCount() - 1);
    SetCommandEnabled(ID_SMALLVIEW_PREVIOUS_PAGE, page > 0);
}

void CImageViewFrame::OnCommand(UINT id, bool fromToolBar)
{
    if (id != ID_SMALLVIEW_FULL_SCREEN)
        changedInFullScreen_ = true;
    switch (id) {
    case ID_SMALLVIEW_PREVIOUS_IMAGE:
    case ID_SMALLVIEW_NEXT_IMAGE:
        if (id == ID_SMALLVIEW_NEXT_IMAGE)
            image_->NextImage(false);
        else
            image_->PreviousImage(false);
        UpdateImageButtons();
        break;
    case ID_SMALLVIEW_PREVIOUS_PAGE:
    case ID_SMALLVIEW_NEXT_PAGE:
        image_->ChangePage(id == ID_SMALLVIEW_NEXT_PAGE ? ID_SMALLVIEW_PAGE_NEXT : ID_SMALLVIEW_PAGE_PREVIOUS);
        UpdatePageButtons();
        break;
    case ID_SMALLVIEW_FULL_SCREEN: ToggleFullScreen(); break;
    default: image_->OnCommand(id); break;
    }
    if (fromToolBar)
        MoveCursorToButton(id);
}

void CImageViewFrame::MoveCursorToButton(UINT id)
{
    for (QAction* action : toolBar_->actions())
        if (action->data().toUInt() == id)
            if (QWidget* button = toolBar_->widgetForAction(action); button && button->isVisible())
                QCursor::setPos(button->mapToGlobal(button->rect().center()));
}

void CImageViewFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        PostMessage(WindowHandle(this), WM_CLOSE, 0, 0);
        return;
    }
    bool wrap = false;
    const UINT id = KeyCommand(*event, &wrap);
    if (!id)
        return;
    if (wrap) {
        changedInFullScreen_ = true;
        if (id == ID_SMALLVIEW_NEXT_IMAGE)
            image_->NextImage(true);
        else
            image_->PreviousImage(true);
        UpdateImageButtons();
        return;
    }
    OnCommand(id, false);
}

void CImageViewFrame::closeEvent(QCloseEvent* event)
{
    if (owner_) {
        owner_->setEnabled(true);
        owner_->activateWindow();
    }
    QMainWindow::closeEvent(event);
}

FrameDecor CImageViewFrame::Decor() const
{
    FrameDecor decor;
    const QRect outer = frameGeometry(), inner = geometry();
    if (outer.width() > inner.width()) {
        decor.borderX = (outer.width() - inner.width()) / 2;
        decor.borderY = outer.bottom() - inner.bottom();
        decor.caption = inner.top() - outer.top() - decor.borderY;
    } else {
        decor.borderX = decor.borderY = decor.caption = 0;
    }
    return decor;
}

QRect CImageViewFrame::WorkArea() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CImageViewFrame::ToggleFullScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!fullScreen_) {
        changedInFullScreen_ = false;
        savedFrame_ = geometry();
        fullScreen_ = true;
        toolBar_->hide();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
        show();
        return;
    }
    fullScreen_ = false;
    setWindowFlag(Qt::FramelessWindowHint, false);
    toolBar_->show();
    if (changedInFullScreen_) {
        show();
        image_->FitFrameToImage();
    } else {
        setGeometry(savedFrame_);
        show();
    }
    changedInFullScreen_ = false;
}
