#include "comparator/ComparatorViews.h"

#include "comparator/CompareOptionsAccess.h"
#include "comparator/ImageBar.h"
#include "comparator/ImageComparator.h"
#include "comparator/PropertyText.h"
#include "core/ColorManager.h"
#include "platform/icm/DeviceIcm.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>

#include <cmath>

namespace {

constexpr int kInset = 4;

int TruncInt(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

// ---- CCImageView

CCImageView::CCImageView(CComparatorViewWnd* parent, COptions* options)
    : ImageView(parent), parent_(parent), options_(options)
{
    SetBackgroundColor(Qt::black);
    SetLayoutOption(0);
    colorManager_ = std::make_unique<CLumvexColorManager>();
    colorManager_->Init(options, WindowHandle(parent));
    const double gamma = WithArea(options, &COptions::GetDisplayOptions,
                                  [](CDisplayOptions& o) { return o.useGamma ? o.gammaVal : 1.0; });
    if (gamma != 0.0 && gamma != 1.0)
        SetGamma(gamma);
}

CCImageView::~CCImageView()
{
    ImageView::SetImage(nullptr, kSetImageKeepPages, 0);
    ReleasePicture();
}

void CCImageView::ReleasePicture()
{
    if (picture_ && picture_->IsPageReady(-1))
        picture_->Reset(false);
    picture_.reset();
}

void CCImageView::SetImage(Image* picture, DWORD flags)
{
    // The view lets go of the old picture before it is freed.
    ImageView::SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    ReleasePicture();
    picture_.reset(picture);
    colorManaged_ = false;
    if (colorManager_ && picture && colorManager_->IsEnabled()) {
        colorManager_->CreateColorSpace(picture);
        colorManaged_ = true;
    }
    ImageView::SetImage(picture, flags & kSetImageNoRepaint, -1);
}

void CCImageView::FitImageWindow()
{
    Image* image = picture_.get();
    if (!image || image->GetDisplayWidth(-1) <= 0)
        return;
    const int aw = parent_->width() - 2 * kInset;
    const int ah = parent_->height() - 2 * kInset;
    const int w = TruncInt(image->GetPageWidth(-1) * GetZoom() + 0.5);
    const int h = TruncInt(image->GetPageHeight(-1) * GetZoom() + 0.5);
    const int x = std::max(kInset, (aw - w) / 2);
    const int y = std::max(kInset, (ah - h) / 2);
    QWidget* window = GetImageWindow();
    window->setGeometry(x, y, std::max(0, std::min(aw, w)), std::max(0, std::min(ah, h)));
    window->show();
    UpdateScrollLimits();
}

POINT CCImageView::ScrollByPlain(int dx, int dy)
{
    const POINT applied = ImageView::ScrollBy(dx, dy);
    GetImageWindow()->update();
    return applied;
}

POINT CCImageView::ScrollBy(int dx, int dy)
{
    if (parent_->panLock) {
        parent_->ScrollAllViews(dx, dy);
        GetImageWindow()->update();
        return POINT{0, 0};
    }
    return ScrollByPlain(dx, dy);
}

bool CCImageView::PrepareColourMatch(icm::IcmContext* dc)
{
    if (!colorManager_ || !dc)
        return false;
    colorManager_->PrepareDC(dc, colorManaged_);
    return dc->IsICMOn();
}

LRESULT CCImageView::OnButtonDown(int x, int y, DWORD keys)
{
    if (keys & MK_LBUTTON)
        parent_->setFocus(Qt::MouseFocusReason);
    return ImageView::OnButtonDown(x, y, keys);
}

// ---- CComparatorViewWnd

CComparatorViewWnd::CComparatorViewWnd()
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

CComparatorViewWnd::~CComparatorViewWnd()
{
    view_.reset();
}

bool CComparatorViewWnd::CreateViewWindow(CImageBar* bar)
{
    bar_ = bar;
    setParent(bar);
    setObjectName(QStringLiteral("ComparatorView"));
    view_ = std::make_unique<CCImageView>(this, options_);
    view_->FitImageWindow();
    show();
    return true;
}

QColor CComparatorViewWnd::FrameColour() const
{
    return bar_ && bar_->GetActiveView() == index ? QColor(255, 0, 0) : background;
}

void CComparatorViewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    painter.setPen(FrameColour());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CComparatorViewWnd::resizeEvent(QResizeEvent*)
{
    if (!bar_)
        return;
    if (view_)
        view_->FitImageWindow();
    if (CImageComparator* comparator = bar_->Comparator())
        PostMessage(WindowHandle(comparator), WM_COMPARE_VIEWSIZED, 0, 0);
}

void CComparatorViewWnd::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CComparatorViewWnd::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (bar_)
        bar_->ShowContextMenu();
    event->accept();
}

void CComparatorViewWnd::focusInEvent(QFocusEvent*)
{
    if (bar_)
        bar_->SetActiveView(index, false);
    update();
}

void CComparatorViewWnd::focusOutEvent(QFocusEvent*)
{
    update();
}

void CComparatorViewWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().size() == 1)
        event->acceptProposedAction();
}

void CComparatorViewWnd::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile() || !bar_)
        return;
    event->acceptProposedAction();
    bar_->OnFileDropped(urls[0].toLocalFile().toStdString(), index);
    if (view_)
        view_->FitImageWindow();
    update();
}

void CComparatorViewWnd::SaveCentre()
{
    Image* image = view_ ? view_->GetPicture() : nullptr;
    if (!image || image->GetDisplayWidth(-1) <= 0 || image->GetDisplayHeight(-1) <= 0)
        return;
    const QRect r = view_->GetImageWindow()->rect();
    const POINT origin = view_->GetOrigin();
    const double z = view_->GetZoom();
    const int cx = TruncInt((origin.x + (r.left() + r.right() + 1) / 2) * (1 / z));
    const int cy = TruncInt((origin.y + (r.top() + r.bottom() + 1) / 2) * (1 / z));
    centreX_ = double(cx) / image->GetDisplayWidth(-1);
    centreY_ = double(cy) / image->GetDisplayHeight(-1);
}

void CComparatorViewWnd::RecentreOnSavedPosition()
{
    Image* image = view_ ? view_->GetPicture() : nullptr;
    if (!image)
        return;
    const int px = TruncInt(image->GetPageWidth(-1) * centreX_);
    const int py = TruncInt(image->GetPageHeight(-1) * centreY_);
    const QRect r = view_->GetImageWindow()->rect();
    const POINT origin = view_->GetOrigin();
    const double z = view_->GetZoom();
    const int dx = TruncInt(z * px - origin.x) - (r.left() + r.right() + 1) / 2;
    const int dy = TruncInt(py * z - origin.y) - (r.top() + r.bottom() + 1) / 2;
    view_->ScrollByPlain(dx, dy);
}

void CComparatorViewWnd::ScrollAllViews(int dx, int dy)
{
    if (!bar_)
        return;
    int cx = dx;
    int cy = dy;
    const bool locked = bar_->Comparator() ? bar_->Comparator()->IsPanLocked() : panLock != 0;
    if (locked) {
        // An axis on which any visible view cannot move stays still in all of them.
        for (int i = 0; i < bar_->GetViewCount() && i < CImageBar::kViews; ++i) {
            const POINT can = bar_->View(i)->ClampScrollDelta(dx, dy);
            if (can.x == 0)
                cx = 0;
            if (can.y == 0)
                cy = 0;
        }
    }
    for (int i = 0; i < CImageBar::kViews; ++i) {
        if (locked)
            bar_->View(i)->ScrollByPlain(cx, cy);
        bar_->ViewWindow(i).SaveCentre();
    }
}

// ---- CCompareMenu

CCompareMenu::CCompareMenu() = default;

bool CCompareMenu::CreateStrip(CImageBar* bar)
{
    bar_ = bar;
    setParent(bar);
    setObjectName(QStringLiteral("PropertyStrip"));
    previous_ = new QPushButton(QStringLiteral("<"), this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    for (QPushButton* button : {previous_, next_})
        button->setFocusPolicy(Qt::NoFocus);
    edit_ = new QTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setFocusPolicy(Qt::NoFocus);
    edit_->setLineWrapMode(QTextEdit::WidgetWidth);
    QObject::connect(previous_, &QPushButton::clicked, this, [this] {
        if (bar_)
            bar_->ShowPreviousInView(index_);
    });
    QObject::connect(next_, &QPushButton::clicked, this, [this] {
        if (bar_)
            bar_->ShowNextInView(index_);
    });
    show();
    return true;
}

void CCompareMenu::SetText(const std::string& text)
{
    text_ = text;
    if (!edit_)
        return;
    if (IsRtfText(text))
        edit_->setHtml(QStringLiteral("<div style=\"white-space: pre-wrap\">") +
                       QString::fromStdString(RtfToHtml(text)) + QStringLiteral("</div>"));
    else
        edit_->setPlainText(QString::fromStdString(text));
}

int CCompareMenu::MeasureTextWidth(bool average) const
{
    if (!edit_)
        return 0;
    const QFontMetrics metrics(edit_->font());
    const int length = int(edit_->toPlainText().size());
    return length * (average ? metrics.averageCharWidth() : metrics.maxWidth());
}

int CCompareMenu::GetLineHeight() const
{
    return edit_ ? QFontMetrics(edit_->font()).height() : 0;
}

void CCompareMenu::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int h = height();
    if (previous_)
        previous_->setGeometry(0, h - 15, 15, 15);
    if (next_)
        next_->setGeometry(15, h - 15, 15, 15);
    if (edit_)
        edit_->setGeometry(35, 0, std::max(0, w - 35), h);
}

void CCompareMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
