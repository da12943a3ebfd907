#include "editing/widgets/WidgetResources.h"

#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kFace(240, 240, 240);
// Below the sliders' caption line (rows 2 to 17).
constexpr int kGrooveTop = 19;
constexpr int kGrooveHeight = 3;

// The groove along the bottom, below the caption; filled from the start when asked.
QImage Channel(bool filled)
{
    QImage image(170, 24, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image);
    p.setPen(QColor(150, 150, 160));
    p.setBrush(filled ? QColor(70, 110, 210) : QColor(255, 255, 255));
    p.drawRect(QRect(2, kGrooveTop, 165, kGrooveHeight));
    return image;
}

// A small pointer standing on the groove, below the caption (the slider draws it 3 rows down).
QImage Thumb(bool pressed)
{
    QImage image(23, 24, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pointer;
    pointer.moveTo(7, 13);
    pointer.lineTo(15, 13);
    pointer.lineTo(15, 17);
    pointer.lineTo(11, 20);
    pointer.lineTo(7, 17);
    pointer.closeSubpath();
    p.setPen(QColor(60, 60, 80));
    p.setBrush(pressed ? QColor(40, 80, 170) : QColor(120, 150, 220));
    p.drawPath(pointer);
    return image;
}

QImage OutlineMark()
{
    QImage image(15, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, 1, 7, 1);
    p.drawLine(4, 1, 4, 9);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(6, 3, 13, 3);
    p.drawLine(9, 3, 9, 11);
    return image;
}

// A chevron in a ring, pointing up on an open group (it closes it) and down on a closed one.
QImage GroupMark(bool expanded)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(33, 93, 198);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    const double dy = expanded ? -2 : 2;
    QPainterPath chevron;
    chevron.moveTo(4.5, 8 - dy);
    chevron.lineTo(8, 8 + dy);
    chevron.lineTo(11.5, 8 - dy);
    p.setPen(QPen(ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
    return image;
}

HINSTANCE Register()
{
    HINSTANCE instance = RegisterStringTable("LumvexEditing", nullptr, 0);
    RegisterBitmap(instance, IDB_FANCY_CHANNEL, Channel(false));
    RegisterBitmap(instance, IDB_FANCY_CHANNEL_FILLED, Channel(true));
    RegisterBitmap(instance, IDB_FANCY_THUMB, Thumb(false));
    RegisterBitmap(instance, IDB_FANCY_THUMB_PRESSED, Thumb(true));
    RegisterBitmap(instance, IDB_FONT_OUTLINE_MARK, OutlineMark());
    RegisterIconGroup(instance, IDI_GROUP_COLLAPSED, {GroupMark(false)});
    RegisterIconGroup(instance, IDI_GROUP_EXPANDED, {GroupMark(true)});
    return instance;
}

} // namespace

HINSTANCE EditingWidgetsInstance()
{
    static HINSTANCE instance = Register();
    return instance;
}
