#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include <QPainter>
#include <QResizeEvent>

using namespace viewer_detail;

// ---- The image window ----------------------------------------------------------------------

VImageView::VImageView(QWidget* owner, ViewerPictures* viewer) : ImageView(owner) {}

CImageViewWnd::CImageViewWnd(QWidget* parent, ViewerPictures* viewer) : QWidget(parent), viewer_(viewer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    imageView_ = std::make_unique<VImageView>(this, viewer);
    imageView_->SetDecodeFlag(true);
    imageView_->SetPreciseScaling(false);
}

CImageViewWnd::~CImageViewWnd()
{
    imageView_.reset();
}

void CImageViewWnd::paintEvent(QPaintEvent* event)
{
    if (!eraseEnabled_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void CImageViewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (viewer_ && viewer_->RefitOnViewSize())
        return;
    imageView_->CenterImageWindow();
}
