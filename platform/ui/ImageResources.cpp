#include "platform/ui/ImageResources.h"

#include "platform/ui/CommandIcons.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QThread>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct IconGroup {
    std::vector<QImage> images;
    std::string themeName;
};

struct Pictures {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, UINT>, IconGroup> icons;
    std::map<std::pair<HINSTANCE, UINT>, QImage> bitmaps;
};

Pictures& ThePictures()
{
    static auto* pictures = new Pictures;
    return *pictures;
}

bool FindGroup(HINSTANCE instance, UINT id, IconGroup& out)
{
    Pictures& p = ThePictures();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.icons.find({instance, id});
    if (it == p.icons.end())
        return false;
    out = it->second;
    return true;
}

}  // namespace

void RegisterIconGroup(HINSTANCE instance, UINT id, std::vector<QImage> images, const char* themeName)
{
    Pictures& p = ThePictures();
    std::lock_guard<std::mutex> guard(p.lock);
    p.icons[{instance, id}] = IconGroup{std::move(images), themeName ? themeName : ""};
}

std::vector<QImage> IconGroupImages(HINSTANCE instance, UINT id)
{
    IconGroup group;
    if (!FindGroup(instance, id, group))
        return {};
    if (group.themeName.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return group.images;
    UseShippedIconTheme();
    if (!QIcon::hasThemeIcon(QString::fromStdString(group.themeName)))
        return group.images;
    const QIcon icon = QIcon::fromTheme(QString::fromStdString(group.themeName));
    std::vector<QImage> themed;
    for (const QImage& image : group.images)
        themed.push_back(icon.pixmap(image.size()).toImage().scaled(image.size()).convertToFormat(
            QImage::Format_ARGB32));
    return themed;
}

QImage LoadIconImage(HINSTANCE instance, UINT id, int width, int height)
{
    const std::vector<QImage> images = IconGroupImages(instance, id);
    const QImage* nearest = nullptr;
    for (const QImage& image : images) {
        if (image.width() == width && image.height() == height)
            return image;
        if (!nearest || std::abs(image.width() - width) < std::abs(nearest->width() - width))
            nearest = &image;
    }
    if (!nearest)
        return QImage();
    return nearest->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void RegisterBitmap(HINSTANCE instance, UINT id, QImage bitmap)
{
    Pictures& p = ThePictures();
    std::lock_guard<std::mutex> guard(p.lock);
    p.bitmaps[{instance, id}] = std::move(bitmap);
}

QImage LoadBitmapResource(HINSTANCE instance, UINT id)
{
    Pictures& p = ThePictures();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.bitmaps.find({instance, id});
    return it == p.bitmaps.end() ? QImage() : it->second;
}

QIcon LoadSystemIcon(UINT id)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QIcon();
    QStyle* style = QApplication::style();
    switch (id) {
    case IDI_APPLICATION:
        return QApplication::windowIcon().isNull() ? style->standardIcon(QStyle::SP_ComputerIcon)
                                                   : QApplication::windowIcon();
    case IDI_HAND:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case IDI_QUESTION:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case IDI_EXCLAMATION:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case IDI_ASTERISK:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        return QIcon();
    }
}

QImage DrawWizardHeader(const std::function<void(QPainter&)>& draw)
{
    QImage image(49, 49, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage DrawWizardWatermark(QColor top, QColor bottom, const std::function<void(QPainter&)>& draw)
{
    QImage image(164, 314, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, image.height());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.fillRect(image.rect(), shade);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    draw(p);
    return image;
}
