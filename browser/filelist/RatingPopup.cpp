#include "browser/filelist/RatingPopup.h"

#include "browser/filelist/BrowserFileListController.h"
#include "core/AlphaBitmaps.h"
#include "platform/ui/Window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

UINT RatingChangedMessage()
{
    static const UINT message = RegisterWindowMessage("RATING_CHANGED");
    return message;
}

CRatingPopup::CRatingPopup(QWidget* parent, bool capture) : QWidget(parent), capture_(capture ? 1 : 0)
{
    setObjectName(QStringLiteral("Rating"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kWidth, kHeight);
    hide();
    HINSTANCE module = OverlayIconModule();
    for (int i = 0; i < 5; ++i)
        pictures_[std::size_t(i)] = LoadIconAsAlphaBitmap(module, IDI_OVERLAY_RATING1 + UINT(i), 16, 16, false);
    pictures_[5] = LoadIconAsAlphaBitmap(module, IDI_OVERLAY_NO_RATING, 16, 16, false);
    RatingChangedMessage();
}

CRatingPopup::~CRatingPopup()
{
    for (HBITMAP picture : pictures_)
        if (picture)
            DeleteObject(picture);
}

void CRatingPopup::SetValue(int value)
{
    hover_ = value;
    chosen_ = value;
}

void CRatingPopup::ShowPopup(bool focus)
{
    show();
    raise();
    if (focus)
        setFocus(Qt::OtherFocusReason);
}

int CRatingPopup::ValueAt(int x)
{
    if (x < 0)
        return 1;
    if (x < 80)
        return x / 16 + 1;
    return 0;
}

void CRatingPopup::paintEvent(QPaintEvent*)
{
    painted_ = 1;
    QPixmap buffer(kWidth, kHeight);
    {
        QPainter painter(&buffer);
        painter.fillRect(0, 0, kWidth, kHeight, palette().color(QPalette::Base));
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
        DeviceContext dc(painter);
        for (int n = 1; n <= 6; ++n) {
            const bool colour = n == hover_ || (n == 6 && hover_ == 0);
            DrawBitmapAlpha(&dc, 0, 0, 16, 16, 1 + 16 * (n - 1), 1, pictures_[std::size_t(n - 1)],
                            colour ? ALPHA_DRAW_NORMAL : ALPHA_DRAW_GREY, false, 255);
        }
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CRatingPopup::SetHover(int value)
{
    if (value == hover_)
        return;
    hover_ = value;
    update();
}

void CRatingPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (painted_ && tracking_)
        SetHover(ValueAt(event->position().toPoint().x()));
    QWidget::mouseMoveEvent(event);
}

void CRatingPopup::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (!rect().contains(point)) {
        Cancel();
        return;
    }
    if (!tracking_)
        SetHover(ValueAt(point.x()));
    chosen_ = hover_;
    Report();
}

void CRatingPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CRatingPopup::Report()
{
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), RatingChangedMessage(), 0, 0);
}

// A cancel tells the parent nothing: the rating the popup was opened with stays, and the
// entries keep their own ratings.
void CRatingPopup::Cancel()
{
    hover_ = chosen_;
    if (capture_)
        hide();
}

void CRatingPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (capture_)
        grabMouse();
    painted_ = 0;
}

void CRatingPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (capture_)
        releaseMouse();
}
