#include "browser/AnimateControl.h"

#include "browser/filelist/PaneColors.h"
#include "platform/ui/ImageResources.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>

#include <cmath>

// ---- CBufferMemDC ----

CBufferMemDC::CBufferMemDC(QPainter& target, const QRect& rect, const QColor& fill)
    : target_(target), rect_(rect), pixmap_(std::max(rect.width(), 1), std::max(rect.height(), 1))
{
    pixmap_.fill(fill);
    painter_ = std::make_unique<QPainter>(&pixmap_);
    painter_->setFont(target.font());
    painter_->setPen(target.pen());
    painter_->translate(-rect.topLeft());
}

CBufferMemDC::~CBufferMemDC()
{
    painter_->end();
    if (!copyBackDisabled_)
        target_.drawPixmap(rect_.topLeft(), pixmap_);
}

// ---- CAnimateControl ----

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

std::array<QImage, 4> MakeBusyFrames()
{
    std::array<QImage, 4> frames;
    for (int i = 0; i < 4; ++i) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int dot = 0; dot < 4; ++dot) {
            const double angle = (dot * 90.0 + i * 22.5) * M_PI / 180.0;
            const QPointF centre(8 + 5 * std::cos(angle), 8 + 5 * std::sin(angle));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 90, 170, dot == 0 ? 255 : 110));
            p.drawEllipse(centre, 2.2, 2.2);
        }
        frames[i] = image;
    }
    return frames;
}

CAnimateControl::CAnimateControl(HINSTANCE instance, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), instance_(instance), cancel_(std::move(cancel))
{
    WindowHandle(this);
    hide();
}

int CAnimateControl::GetWidth()
{
    if (width_ < 0) {
        const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        width_ = metrics.horizontalAdvance(QStringLiteral("100%")) + kIconSize;
    }
    return width_;
}

void CAnimateControl::Invalidate()
{
    ++invalidations_;
    update();
}

void CAnimateControl::Start()
{
    percent_ = 0;
    frame_ = 0;
    show();
    SetTimer(WindowHandle(this), kTimerId, kTickMs);
    shown_ = 1;
    Invalidate();
}

void CAnimateControl::Stop()
{
    hide();
    KillTimer(WindowHandle(this), kTimerId);
    shown_ = 0;
    Invalidate();
}

void CAnimateControl::SetProgress(double done, double total)
{
    const int percent = total != 0 ? static_cast<int>(done / total * 100.0) : 0;
    const bool changed = percent != percent_;
    percent_ = percent;
    if (shown_ && changed)
        Invalidate();
}

LRESULT CAnimateControl::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kTimerId) {
        frame_ = (frame_ + 1) % 4;
        Invalidate();
    }
    return 0;
}

void CAnimateControl::LoadFrames()
{
    for (int i = 0; i < 4; ++i) {
        QImage image = LoadIconImage(instance_, kFirstFrameIcon + i, kIconSize, kIconSize);
        frames_[i] = image.isNull() || image.size() != QSize(kIconSize, kIconSize)
                         ? QImage()
                         : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    iconsLoaded_ = 1;
}

void CAnimateControl::paintEvent(QPaintEvent*)
{
    QPainter paint(this);
    const QRect client = rect();
    CBufferMemDC dc(paint, client, ToQColor(GetPaneBackgroundColor()));
    if (!iconsLoaded_)
        LoadFrames();
    if (shown_) {
        dc->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        dc->setPen(palette().color(QPalette::WindowText));
        const QRect text = client.adjusted(0, 0, -kIconSize, 0);
        dc->drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("%1%").arg(percent_));
        if (!frames_[frame_].isNull())
            dc->drawImage(QPoint(text.right() + 1, 0), frames_[frame_]);
    }
}

void CAnimateControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && cancel_)
        cancel_();
    QWidget::mousePressEvent(event);
}
