#include "slideshow/SlideShowResources.h"

#include "slideshow/PlayControlBar.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

const StringResource kSlideShowStrings[] = {
    {500, "穀倉門"},   {501, "百葉窗"}, {502, "淡入淡出"}, {503, "嵌入"},     {504, "光圈"},
    {505, "像素化"},   {506, "順時針擦去"}, {507, "滑入"}, {508, "螺旋"},     {509, "伸展"},
    {510, "輪狀"},     {512, "鋸齒"},
};

struct IconName {
    UINT command;
    const char* theme;
};
const IconName kIconNames[] = {
    {ID_PLAYBAR_PLAY, "media-playback-start"}, {ID_PLAYBAR_PAUSE, "media-playback-pause"},
    {ID_PLAYBAR_STOP, "media-playback-stop"},  {ID_PLAYBAR_NEXT, "go-next"},
    {ID_PLAYBAR_PREVIOUS, "go-previous"},      {ID_PLAYBAR_MENU, "view-list"},
    {ID_PLAYBAR_CLOSE, "window-close"},
};

// The program's own drawing of a button: dark shapes with a light rim, on transparency.
QImage DrawnIcon(UINT command)
{
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(230, 230, 230), 1.5));
    painter.setBrush(QColor(40, 60, 110));
    QPainterPath path;
    auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
    };
    switch (command) {
    case ID_PLAYBAR_PLAY:
        triangle({6, 3}, {20, 12}, {6, 21});
        break;
    case ID_PLAYBAR_PAUSE:
        path.addRect(5, 4, 5, 16);
        path.addRect(14, 4, 5, 16);
        break;
    case ID_PLAYBAR_STOP:
        path.addRect(5, 5, 14, 14);
        break;
    case ID_PLAYBAR_NEXT:
        triangle({4, 4}, {14, 12}, {4, 20});
        path.addRect(15, 4, 4, 16);
        break;
    case ID_PLAYBAR_PREVIOUS:
        triangle({20, 4}, {10, 12}, {20, 20});
        path.addRect(5, 4, 4, 16);
        break;
    case ID_PLAYBAR_MENU:
        for (int y : {4, 10, 16})
            path.addRect(4, y, 16, 4);
        break;
    case ID_PLAYBAR_CLOSE:
        painter.setPen(QPen(QColor(40, 60, 110), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        return icon;
    default:
        return QImage();
    }
    painter.drawPath(path);
    return icon;
}

}  // namespace

HINSTANCE SlideShowInstance()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kSlideShowStrings);
    return instance;
}

const char* SlideShowString(UINT id)
{
    const char* text = FindResourceString(SlideShowInstance(), id);
    return text ? text : "";
}

QImage PlayBarIcon(UINT command)
{
    for (const IconName& name : kIconNames) {
        if (name.command != command)
            continue;
        const QIcon themed = QIcon::fromTheme(name.theme);
        if (!themed.isNull()) {
            QImage image = themed.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
            if (image.size() == QSize(24, 24))
                return image;
        }
        return DrawnIcon(command);
    }
    return QImage();
}
