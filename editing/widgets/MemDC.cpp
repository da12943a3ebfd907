#include "editing/widgets/MemDC.h"

#include <QPaintDevice>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace {

bool IsPrinter(const QPaintDevice* device)
{
    return device && device->devType() == QInternal::Printer;
}

QRect ClipBox(QPainter& target)
{
    if (target.hasClipping())
        return target.clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = target.device();
    const QRect whole(0, 0, device->width(), device->height());
    return target.combinedTransform().inverted().mapRect(whole);
}

} // namespace

CMemDC::CMemDC(QPainter& target, const QRect& rect) : CMemDC(target, rect, false, nullptr) {}

CMemDC::CMemDC(QPainter& target, const QRect& rect, bool copyBackground, QWidget* copyFrom)
    : target_(target), rect_(rect.isEmpty() ? ClipBox(target) : rect)
{
    buffering_ = target.isActive() && !IsPrinter(target.device());
    if (buffering_)
        Open(copyBackground, copyFrom);
}

void CMemDC::Open(bool copyBackground, QWidget* copyFrom)
{
    const QTransform toDevice = target_.combinedTransform();
    deviceRect_ = toDevice.mapRect(rect_);
    const qreal ratio = target_.device()->devicePixelRatio();
    buffer_ = QImage(deviceRect_.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(ratio);
    buffer_.fill(target_.background().color());
    if (copyBackground)
        CopyTargetPixels(copyFrom);
    painter_ = std::make_unique<QPainter>(&buffer_);
    painter_->setTransform(toDevice * QTransform::fromTranslate(-deviceRect_.left(), -deviceRect_.top()));
    painter_->setFont(target_.font());
    painter_->setPen(target_.pen());
    painter_->setBackground(target_.background());
}

// A picture target still holds what was drawn on it; a window shows its parent's painting
// beneath its undrawn parts.
void CMemDC::CopyTargetPixels(QWidget* copyFrom)
{
    QPaintDevice* device = target_.device();
    if (device->devType() == QInternal::Image) {
        const QImage* image = static_cast<QImage*>(device);
        const qreal ratio = image->devicePixelRatio();
        const QRect source(deviceRect_.topLeft() * ratio, deviceRect_.size() * ratio);
        QPainter copy(&buffer_);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(QRect(QPoint(0, 0), deviceRect_.size()), *image, source);
        return;
    }
    QWidget* parent = copyFrom ? copyFrom->parentWidget() : nullptr;
    if (!parent)
        return;
    const QRect beneath(copyFrom->mapTo(parent, deviceRect_.topLeft()), deviceRect_.size());
    QPainter copy(&buffer_);
    parent->render(&copy, QPoint(0, 0), QRegion(beneath), QWidget::DrawWindowBackground);
}

CMemDC::~CMemDC()
{
    if (!buffering_)
        return;
    painter_->end();
    target_.save();
    target_.setViewTransformEnabled(false);
    target_.setWorldTransform(QTransform());
    target_.setCompositionMode(QPainter::CompositionMode_Source);
    target_.drawImage(deviceRect_.topLeft(), buffer_);
    target_.restore();
}
