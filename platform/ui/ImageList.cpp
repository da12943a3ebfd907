#include "platform/ui/ImageList.h"

#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QPainter>

#include <map>

namespace {

constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

// Index by file type, so thousands of files of one kind cost one look-up of the icon.
std::map<std::string, int>& IndexByType()
{
    static auto* indexes = new std::map<std::string, int>;
    return *indexes;
}

}  // namespace

ImageList::ImageList(int width, int height) : size_(width, height) {}

int ImageList::Add(const QImage& image)
{
    if (image.isNull())
        return -1;
    images_.push_back(QPixmap::fromImage(image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return Count() - 1;
}

int ImageList::AddIcon(const QIcon& icon)
{
    if (icon.isNull())
        return -1;
    return Add(icon.pixmap(size_).toImage());
}

QPixmap ImageList::Pixmap(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return images_[static_cast<std::size_t>(index)];
}

bool ImageList::Draw(int index, QPainter& painter, int x, int y) const
{
    const QPixmap pixmap = Pixmap(index);
    if (pixmap.isNull())
        return false;
    painter.drawPixmap(x, y, pixmap);
    return true;
}

ImageList* SystemImageList(bool small)
{
    static auto* smallList = new ImageList(kSmallIcon, kSmallIcon);
    static auto* largeList = new ImageList(kLargeIcon, kLargeIcon);
    return small ? smallList : largeList;
}

int SystemIconIndex(const std::string& path, bool open)
{
    const bool folder = QFileInfo(QString::fromStdString(path)).isDir();
    const bool openFolder = open && folder;
    const std::string type = shell::FileMimeType(path) + (openFolder ? ":open" : "");
    return SystemIconIndexOfType(type, [&] {
        QIcon icon = shell::FileTypeIcon(path);
        if (openFolder)
            icon = QIcon::fromTheme(QStringLiteral("folder-open"), icon);
        return icon;
    });
}

int SystemIconIndexOfType(const std::string& type, const std::function<QIcon()>& makeIcon)
{
    auto& indexes = IndexByType();
    if (auto it = indexes.find(type); it != indexes.end())
        return it->second;
    const QIcon icon = makeIcon();
    // Both lists take the icon together, so an index means the same icon in each.
    const int small = SystemImageList(true)->AddIcon(icon);
    const int large = SystemImageList(false)->AddIcon(icon);
    if (small < 0 || large != small)
        return -1;
    indexes[type] = small;
    return small;
}
