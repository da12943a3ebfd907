#include "printlayout/generators/common/PreviewWindow.h"

#include "printlayout/engine/Page.h"
#include "printlayout/engine/Units.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

PreviewWindow::PreviewWindow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PreviewWindow::SetPage(CPage* page, int* pageStyle, int* portrait)
{
    page_ = page;
    pageStyle_ = pageStyle;
    portrait_ = portrait;
}

void PreviewWindow::ApplyPageStyle()
{
    if (!page_)
        return;
    page_->DeleteAllTools();
    if (pageStyle_)
        page_->SetCurrentStyle(*pageStyle_);
    ComputeFullSize();
    FitToWindow();
    AfterPaperChange();
    viewport()->update();
}

void PreviewWindow::SwapOrientation()
{
    if (!page_)
        return;
    full_.transpose();
    step_.transpose();
    const CPageDim& dim = page_->GetPageDim();
    page_->SetPageDim(CPageDim(dim.GetHeight(), dim.GetWidth(), dim.GetUnitType()));
    if (portrait_)
        page_->SetData("Portrait", portrait_);
    FitToWindow();
    AfterPaperChange();
    viewport()->update();
}

void PreviewWindow::SetZoomListener(std::function<void(int, bool, bool)> listener)
{
    listener_ = std::move(listener);
}

void PreviewWindow::ComputeFullSize()
{
    if (!page_)
        return;
    const CPageDim& dim = page_->GetPageDim();
    full_ = QSize(static_cast<int>(logicalDpiX() * dim.GetRealWidth() / engine::kRealUnitsPerInch + 0.5),
                  static_cast<int>(logicalDpiY() * dim.GetRealHeight() / engine::kRealUnitsPerInch + 0.5));
    step_ = QSize(static_cast<int>(0.1 * full_.width() + 0.5), static_cast<int>(0.1 * full_.height() + 0.5));
}

void PreviewWindow::FitToWindow()
{
    const int edge = 2;
    const int availableWidth = width() - 2 * edge, availableHeight = height() - 2 * edge;
    if (full_.isEmpty() || availableWidth <= 0 || availableHeight <= 0)
        return;
    const bool portrait = !portrait_ || *portrait_ != 0;
    QSize canvas;
    if (portrait) {
        canvas = QSize(static_cast<int>(double(full_.width()) / full_.height() * availableHeight), availableHeight);
        fitFactor_ = double(height()) / full_.height();
    } else {
        canvas = QSize(availableWidth, static_cast<int>(double(full_.height()) / full_.width() * availableWidth));
        fitFactor_ = double(width()) / full_.width();
    }
    zoom_ = static_cast<int>(fitFactor_ * 100);
    canZoomIn_ = true;
    canZoomOut_ = false;
    Resize(canvas);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    view_ = size() - QSize(2 * frameWidth(), 2 * frameWidth());
    Notify();
    viewport()->update();
}

void PreviewWindow::ZoomIn()
{
    if (full_.isEmpty() || !canZoomIn_)
        return;
    canZoomIn_ = canZoomOut_ = true;
    zoom_ = zoom_ / 10 * 10 + 10;
    if (zoom_ >= 100)
        canZoomIn_ = false;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const double fx = canvas_.width() ? double(h->value()) / canvas_.width() : 0;
    const double fy = canvas_.height() ? double(v->value()) / canvas_.height() : 0;
    Resize(QSize(step_.width() * (zoom_ / 10), step_.height() * (zoom_ / 10)));
    UpdateBars();
    h->setValue(static_cast<int>(fx * canvas_.width()));
    v->setValue(static_cast<int>(fy * canvas_.height()));
    Notify();
    viewport()->update();
}

void PreviewWindow::ZoomOut()
{
    if (full_.isEmpty() || !canZoomOut_)
        return;
    canZoomIn_ = canZoomOut_ = true;
    zoom_ -= 10;
    if (zoom_ < GetFittedZoom()) {
        FitToWindow();
        return;
    }
    // Each axis keeps its place in proportion; a view at the end of an axis stays at the end.
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int old[2] = {canvas_.width(), canvas_.height()};
    const int oldView[2] = {view_.width(), view_.height()};
    const int positions[2] = {bars[0]->value(), bars[1]->value()};
    Resize(QSize(step_.width() * (zoom_ / 10), step_.height() * (zoom_ / 10)));
    const int now[2] = {canvas_.width(), canvas_.height()};
    UpdateBars();
    const int newView[2] = {view_.width(), view_.height()};
    for (int axis = 0; axis < 2; ++axis) {
        const int p = positions[axis], rest = std::max(0, old[axis] - oldView[axis] - p);
        const int room = std::max(0, now[axis] - newView[axis]);
        bars[axis]->setValue(rest == 0 ? room : static_cast<int>(double(room) * p / (p + rest)));
    }
    Notify();
    viewport()->update();
}

void PreviewWindow::Resize(QSize canvas)
{
    canvas_ = canvas;
    if (page_) {
        page_->SetRestrictionRect(CToolDim(0, 0, canvas.width(), canvas.height(), 0));
        page_->ViewHasSized(canvas.width(), canvas.height());
    }
}

void PreviewWindow::UpdateBars()
{
    // A vertical bar narrows the room, which can call for the horizontal bar after all.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room = size() - QSize(2 * frameWidth(), 2 * frameWidth());
    bool horizontal = room.width() < canvas_.width();
    const bool vertical = room.height() - (horizontal ? bar : 0) < canvas_.height();
    if (vertical)
        horizontal = room.width() - bar < canvas_.width();
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view_ = QSize(room.width() - (vertical ? bar : 0), room.height() - (horizontal ? bar : 0));
    horizontalScrollBar()->setRange(0, horizontal ? std::max(0, canvas_.width() - view_.width()) : 0);
    horizontalScrollBar()->setPageStep(view_.width());
    verticalScrollBar()->setRange(0, vertical ? std::max(0, canvas_.height() - view_.height()) : 0);
    verticalScrollBar()->setPageStep(view_.height());
}

void PreviewWindow::Notify()
{
    if (listener_)
        listener_(zoom_, canZoomIn_, canZoomOut_);
}

void PreviewWindow::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (canvas_.width() < viewport()->width() || canvas_.height() < viewport()->height())
        painter.fillRect(viewport()->rect(), QColor::fromRgb(kSurround));
    if (!page_)
        return;
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.setClipRect(QRect(QPoint(0, 0), canvas_));
    painter.fillRect(QRect(QPoint(0, 0), canvas_), Qt::white);
    page_->Draw(1, painter);
}
