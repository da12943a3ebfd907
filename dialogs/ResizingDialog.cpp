#include "dialogs/ResizingDialog.h"

#include <QResizeEvent>
#include <QSizeGrip>

namespace {

// The edge at the same fraction of the new size as it had of the base size.
int ProportionalEdge(int edge, int base, int size)
{
    return base > 0 ? static_cast<int>(static_cast<long long>(edge) * size / base) : edge;
}

} // namespace

QRect ResizeAnchor::Follow(int dx, int dy, int width, int height) const
{
    int left = rect.left(), top = rect.top();
    int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    switch (horizontal) {
    case 1: right += dx; break;
    case 2: left += dx; right += dx; break;
    case 3: {
        const int newLeft = ProportionalEdge(horizontalEdge, horizontalBase, width);
        right = newLeft + (right - left);
        left = newLeft;
        break;
    }
    default: break;
    }
    switch (vertical) {
    case 1: bottom += dy; break;
    case 2: top += dy; bottom += dy; break;
    case 3: {
        const int newTop = ProportionalEdge(verticalEdge, verticalBase, height);
        bottom += newTop - top;
        top = newTop;
        break;
    }
    default: break;
    }
    return QRect(left, top, right - left, bottom - top);
}

CResizingDialog::CResizingDialog(QWidget* parent) : DialogBase(parent) {}

CResizingDialog::~CResizingDialog() = default;

BOOL CResizingDialog::OnInitDialog()
{
    DialogBase::OnInitDialog();
    initialSize_ = lastSize_ = size();
    grip_ = new QSizeGrip(this);
    SetDlgCtrlID(grip_, kSizeGripId);
    grip_->adjustSize();
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->show();
    ResizeAnchor anchor;
    anchor.controlId = kSizeGripId;
    anchor.horizontal = anchor.vertical = 2;
    anchor.rect = grip_->geometry();
    anchor.excludeFromErase = true;
    anchors_.push_back(anchor);
    initialised_ = true;
    ApplySizeLimits();
    return TRUE;
}

void CResizingDialog::SetResizable(int horizontal, int vertical)
{
    horizontalAllowed_ = horizontal;
    verticalAllowed_ = vertical;
    if (initialised_)
        ApplySizeLimits();
}

void CResizingDialog::ApplySizeLimits()
{
    setMinimumSize(initialSize_);
    setMaximumSize(horizontalAllowed_ ? QWIDGETSIZE_MAX : initialSize_.width(),
                   verticalAllowed_ ? QWIDGETSIZE_MAX : initialSize_.height());
}

bool CResizingDialog::AddAnchor(int controlId, int horizontal, int vertical, bool excludeFromErase)
{
    QWidget* control = Item(controlId);
    if (!control)
        return false;
    ResizeAnchor anchor;
    anchor.controlId = controlId;
    anchor.horizontal = horizontal;
    anchor.vertical = vertical;
    anchor.rect = QRect(control->mapTo(this, QPoint(0, 0)), control->size());
    anchor.excludeFromErase = excludeFromErase;
    const QSize reference = lastSize_.isValid() ? lastSize_ : size();
    anchor.horizontalEdge = anchor.rect.left();
    anchor.horizontalBase = reference.width();
    anchor.verticalEdge = anchor.rect.top();
    anchor.verticalBase = reference.height();
    anchors_.push_back(anchor);
    return true;
}

void CResizingDialog::HideSizeGrip()
{
    if (grip_)
        grip_->hide();
}

void CResizingDialog::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    if (initialised_)
        ApplyAnchors(event->size());
}

void CResizingDialog::ApplyAnchors(const QSize& size)
{
    const int dx = size.width() - lastSize_.width();
    const int dy = size.height() - lastSize_.height();
    for (ResizeAnchor& anchor : anchors_) {
        const QRect moved = anchor.Follow(dx, dy, size.width(), size.height());
        if (moved == anchor.rect)
            continue;
        if (QWidget* control = Item(anchor.controlId))
            control->setGeometry(moved);
        anchor.rect = moved;
    }
    lastSize_ = size;
}
