#include "platform/shell/Shell.h"

#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

namespace shell {

namespace {

QMimeType MimeTypeOf(const std::string& path)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(QString::fromStdString(path));
}

// Drawn once, so that every caller gets an icon even without any icon theme.
QIcon BuiltInIcon(bool folder)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(90, 90, 90));
    if (folder) {
        painter.setBrush(QColor(230, 190, 90));
        painter.drawRect(2, 8, 27, 20);
        painter.drawRect(2, 5, 11, 3);
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(6, 2, 20, 27);
        for (int y = 9; y < 26; y += 4)
            painter.drawLine(10, y, 22, y);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

std::string FileTypeName(const std::string& path)
{
    return MimeTypeOf(path).comment().toStdString();
}

std::string FileMimeType(const std::string& path)
{
    return MimeTypeOf(path).name().toStdString();
}

bool IsKnownExtension(std::string_view extension)
{
    static const QMimeDatabase database;
    if (extension.empty())
        return false;
    const QString name = QStringLiteral("x.") + QString::fromUtf8(extension.data(), static_cast<int>(extension.size()));
    return !database.mimeTypesForFileName(name).isEmpty();
}

namespace {

QIcon IconOfType(const QMimeType& type, bool folder)
{
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    QIcon icon = QIcon::fromTheme(folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return icon.isNull() ? BuiltInIcon(folder) : icon;
}

}  // namespace

QIcon FileTypeIcon(const std::string& path)
{
    return IconOfType(MimeTypeOf(path), QFileInfo(QString::fromStdString(path)).isDir());
}

std::string FileMimeTypeByName(const std::string& name, bool folder)
{
    static const QMimeDatabase database;
    if (folder)
        return "inode/directory";
    return database.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension).name().toStdString();
}

QIcon FileTypeIconByName(const std::string& name, bool folder)
{
    static const QMimeDatabase database;
    return IconOfType(database.mimeTypeForName(QString::fromStdString(FileMimeTypeByName(name, folder))), folder);
}

}  // namespace shell
