#include "browser/panes/ThumbSizeCtrl.h"

#include "browser/filelist/PaneColors.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGradientWidth = 700;
constexpr int kButtonSize = 16;

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The bar's background: a gradient from the pane colour to the bar colour over the first 700
// pixels of the owner, the rest in the bar colour; drawn in a child's coordinates, so that the
// child continues the gradient of the window it sits on.
void PaintBackground(QPainter& painter, const QRect& area, int ownerLeft)
{
    const QColor pane = Colour(GetPaneBackgroundColor());
    const QColor bar = Colour(GetTabAreaColor());
    painter.fillRect(area, bar);
    QLinearGradient gradient(ownerLeft, 0, ownerLeft + kGradientWidth, 0);
    gradient.setColorAt(0, pane);
    gradient.setColorAt(1, bar);
    const QRect band = area.intersected(QRect(ownerLeft, area.top(), kGradientWidth, area.height()));
    if (!band.isEmpty())
        painter.fillRect(band, gradient);
}

int OwnerLeftIn(const QWidget* widget, const QWidget* owner)
{
    if (!owner)
        return 0;
    return widget->mapFromGlobal(owner->mapToGlobal(QPoint(0, 0))).x();
}

// The thumb: a small raised tab, as the program draws it when it has no picture of it.
QImage MakeThumbImage()
{
    QImage image(CThumbSliderCtrl::kThumbWidth, CThumbSliderCtrl::kThumbHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 2, 2);
    painter.fillPath(path, QColor(250, 250, 250, 230));
    painter.setPen(QColor(90, 90, 90));
    painter.drawPath(path);
    return image;
}

// The round plus and minus buttons.
void PaintButton(QPainter& painter, const QRect& cell, bool plus)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(cell.left() + 1.5, cell.top() + 1.5, kButtonSize - 3, kButtonSize - 3);
    painter.setPen(QColor(100, 100, 100));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawEllipse(circle);
    painter.setPen(QPen(QColor(60, 60, 60), 1.6));
    const QPointF c = circle.center();
    painter.drawLine(QPointF(c.x() - 3.5, c.y()), QPointF(c.x() + 3.5, c.y()));
    if (plus)
        painter.drawLine(QPointF(c.x(), c.y() - 3.5), QPointF(c.x(), c.y() + 3.5));
    painter.restore();
}

} // namespace

// ---- The slider

CThumbSliderCtrl::CThumbSliderCtrl(QWidget* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setObjectName(QString::number(CThumbSizeCtrl::kSliderId));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    thumb_ = MakeThumbImage();
    setGeometry(0, 0, 100, 15);
}

void CThumbSliderCtrl::SetRange(int minimum, int maximum)
{
    min_ = minimum;
    max_ = maximum;
    if (pos_ > max_)
        pos_ = max_;
    if (pos_ < min_)
        pos_ = min_;
}

void CThumbSliderCtrl::SetPos(int value, bool notify)
{
    if (value < min_ || value > max_)
        return;
    pos_ = value;
    update();
    if (notify)
        Post(kSliderEndScroll);
}

QRect CThumbSliderCtrl::TrackRect() const
{
    const int top = kTrackHeight < height() ? (height() - kTrackHeight) / 2 : 0;
    return {0, top, width(), kTrackHeight};
}

QRect CThumbSliderCtrl::ThumbRect() const
{
    const QRect track = TrackRect();
    const int span = track.width() - kThumbWidth;
    const int offset = max_ > min_ ? static_cast<int>(static_cast<double>(pos_ - min_) / (max_ - min_) * span) : 0;
    const int middle = (track.top() + track.top() + track.height()) / 2;
    return {track.left() + offset, middle - kThumbHeight / 2, kThumbWidth, kThumbHeight};
}

int CThumbSliderCtrl::PositionAt(int x) const
{
    const QRect track = TrackRect();
    const int right = track.left() + track.width();
    if (x >= right - kThumbWidth)
        return max_;
    if (x <= track.left())
        return min_;
    const double span = right - kThumbWidth - track.left();
    return min_ + static_cast<int>(x / span * (max_ - min_));
}

void CThumbSliderCtrl::Post(int code)
{
    const int pos = pos_;
    QMetaObject::invokeMethod(
        this,
        [this, code, pos] {
            if (onScroll_)
                onScroll_(code, pos);
        },
        Qt::QueuedConnection);
}

void CThumbSliderCtrl::MoveTo(int value)
{
    if (value == pos_ || value < min_ || value > max_)
        return;
    pos_ = value;
    update();
    Post(kSliderThumbTrack);
}

void CThumbSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    dragging_ = true;
    press_ = at;
    if (ThumbRect().contains(at)) {
        grabOffset_ = at.x() - ThumbRect().left();
        return;
    }
    grabOffset_ = kThumbWidth / 2;
    const int before = pos_;
    MoveTo(PositionAt(at.x()));
    movedByClick_ = pos_ != before;
}

void CThumbSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        MoveTo(PositionAt(event->position().toPoint().x() - grabOffset_));
    if (onMouseMove_)
        onMouseMove_();
}

void CThumbSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        if (event->position().toPoint() != press_ || movedByClick_)
            Post(kSliderEndScroll);
        update();
    }
    movedByClick_ = false;
}

void CThumbSliderCtrl::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    const int value = delta > 0 ? pos_ + 1 : delta < 0 ? pos_ - 1 : pos_;
    if (value == pos_ || value < min_ || value > max_)
        return;
    pos_ = value;
    update();
    Post(kSliderEndScroll);
}

void CThumbSliderCtrl::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&buffer);
        PaintBackground(painter, rect(), OwnerLeftIn(this, owner_));
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor bar = Colour(GetTabAreaColor());
        const QColor window = palette().color(QPalette::Base);
        const QColor fill((bar.red() + window.red()) / 2, (bar.green() + window.green()) / 2,
                          (bar.blue() + window.blue()) / 2);
        painter.setPen(Colour(GetSeparatorColor()));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(TrackRect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        const QRect thumb = ThumbRect();
        painter.fillRect(thumb.adjusted(1, 2, -1, -2),
                         dragging_ ? palette().color(QPalette::Highlight) : Colour(GetSelectionTintColor()));
        painter.drawImage(thumb.topLeft(), thumb_);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

// ---- The bar

CThumbSizeCtrl::CThumbSizeCtrl(IBrowser* browser, QWidget* parent)
    : QWidget(parent), browser_(browser), slider_(new CThumbSliderCtrl(parent ? parent->window() : nullptr, this))
{
    setObjectName(QStringLiteral("ThumbSizeCtrl"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(GetPreferredWidth());
    finalTimer_.setSingleShot(true);
    textTimer_.setSingleShot(true);
    connect(&finalTimer_, &QTimer::timeout, this, [this] { React(true); });
    connect(&textTimer_, &QTimer::timeout, this, [this] {
        showText_ = false;
        update();
    });
    slider_->SetScrollHandler([this](int code, int pos) { OnScroll(code, pos); });
    slider_->SetMouseMoveHandler([this] { OnMouseMove(); });
    Reload();
}

int CThumbSizeCtrl::LargestWidth() const
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (!options)
        return 240;
    LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
    return thumbs.Get() ? std::max(thumbs->maxDisplayThumbSize, kMinimum) : 240;
}

void CThumbSizeCtrl::Reload()
{
    int width = 100;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (thumbs.Get())
            width = thumbs->thumbWidth;
    }
    slider_->SetRange(kMinimum, LargestWidth());
    slider_->SetPos(std::clamp(width, kMinimum, LargestWidth()), false);
    UpdateSizeText();
}

void CThumbSizeCtrl::UpdateSizeText()
{
    SIZE size{slider_->GetPos(), slider_->GetPos() * 3 / 4};
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (thumbs.Get())
            thumbs->GetThumbnailSize(&size, false);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(size.cx), static_cast<int>(size.cy));
    sizeText_ = text;
}

void CThumbSizeCtrl::StepUp(int n)
{
    const int largest = slider_->GetRangeMax();
    if (slider_->GetPos() >= largest)
        return;
    finalTimer_.stop();
    slider_->SetPos(std::min(slider_->GetPos() + n, largest), true);
}

void CThumbSizeCtrl::StepDown(int n)
{
    if (slider_->GetPos() <= kMinimum)
        return;
    finalTimer_.stop();
    slider_->SetPos(std::max(slider_->GetPos() - n, kMinimum), true);
}

void CThumbSizeCtrl::OnScroll(int code, int pos)
{
    finalTimer_.stop();
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (thumbs.Get())
            thumbs->thumbWidth = pos;
    }
    UpdateSizeText();
    update();
    React(false);
    if (code == kSliderEndScroll)
        finalTimer_.start(kFinalDelayMs);
}

void CThumbSizeCtrl::React(bool final)
{
    if (reaction_) {
        reaction_(final);
        return;
    }
    if (final || !browser_)
        return;
    BrowserNotification notice;
    notice.code = 32;
    notice.value = 0x200;
    browser_->Notify(&notice);
}

void CThumbSizeCtrl::OnMouseMove()
{
    textTimer_.start(kTextTimeoutMs);
    if (!showText_) {
        showText_ = true;
        update();
    }
}

void CThumbSizeCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    const int a = (cy - kButtonSize) / 2;
    plus_ = QRect(cx - 18, a, kButtonSize, kButtonSize);
    minus_ = QRect(50, a, 18, kButtonSize);
    text_ = QRect(0, 0, 50, cy);
    slider_->setGeometry(68, 2, std::max(cx - 88, 0), std::max(cy - 4, 0));
}

void CThumbSizeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (plus_.contains(at))
        StepUp(1);
    else if (minus_.contains(at))
        StepDown(1);
}

void CThumbSizeCtrl::mouseMoveEvent(QMouseEvent*)
{
    OnMouseMove();
}

void CThumbSizeCtrl::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&buffer);
        if (AreVisualStylesActive())
            PaintBackground(painter, rect(), OwnerLeftIn(this, window()));
        else
            painter.fillRect(rect(), palette().color(QPalette::Button));
        if (showText_) {
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(text_, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(sizeText_));
        }
        PaintButton(painter, plus_, true);
        PaintButton(painter, minus_, false);
    }
    QPainter(this).drawImage(0, 0, buffer);
}
