#include "platform/ui/ClipboardFiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

// The URL lines of a list; comment lines and blank lines are left out.
std::vector<QByteArray> UrlLines(const QByteArray& text)
{
    std::vector<QByteArray> lines;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.push_back(line);
    }
    return lines;
}

// A local absolute path of a URL from outside, or "" when it is not one that may be used.
std::string LocalPathOf(const QByteArray& encoded)
{
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || (!url.host().isEmpty() && url.host() != "localhost"))
        return {};
    const QByteArray path = url.toLocalFile().toUtf8();
    if (path.isEmpty() || path[0] != '/' || path.contains('\0') ||
        static_cast<std::size_t>(path.size()) > kMaxForeignPathLength)
        return {};
    return path.toStdString();
}

std::vector<std::string> LocalFilesOfLines(const std::vector<QByteArray>& lines)
{
    std::vector<std::string> files;
    for (const QByteArray& line : lines) {
        std::string path = LocalPathOf(line);
        if (!path.empty())
            files.push_back(std::move(path));
    }
    return files;
}

} // namespace

QByteArray FileUriList(const std::vector<std::string>& paths)
{
    QByteArray list;
    for (const std::string& path : paths)
        list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
    return list;
}

void SetFilesMimeData(QMimeData* mime, const std::vector<std::string>& paths, DWORD effect)
{
    if (!mime || paths.empty())
        return;
    const bool cut = effect == kFilesEffectMove;
    mime->setData(kFileUriListMime, FileUriList(paths));
    QByteArray marked = cut ? "cut" : "copy";
    QString text;
    for (const std::string& path : paths) {
        marked += '\n' + QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
        if (!text.isEmpty())
            text += '\n';
        text += QString::fromStdString(path);
    }
    mime->setData(kGnomeCopiedFilesMimeType, marked);
    if (cut)
        mime->setData(kKdeCutSelectionMimeType, "1");
    mime->setText(text);
}

void SetImageMimeData(QMimeData* mime, const QImage& image)
{
    if (!mime || image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG"))
        mime->setData(kPngMimeType, png);
    mime->setImageData(image);
}

std::vector<std::string> LocalFilesOfUriList(const QByteArray& list)
{
    return LocalFilesOfLines(UrlLines(list));
}

std::vector<std::string> LocalFilesOfMimeData(const QMimeData* mime, DWORD* effect)
{
    if (effect)
        *effect = kFilesEffectCopy;
    if (!mime)
        return {};
    std::vector<QByteArray> lines;
    if (mime->hasFormat(kGnomeCopiedFilesMimeType)) {
        lines = UrlLines(mime->data(kGnomeCopiedFilesMimeType));
        if (!lines.empty() && !lines.front().contains(':')) {
            if (effect && lines.front() == "cut")
                *effect = kFilesEffectMove;
            lines.erase(lines.begin());
        }
    }
    if (lines.empty() && mime->hasFormat(kFileUriListMime))
        lines = UrlLines(mime->data(kFileUriListMime));
    if (effect && mime->hasFormat(kKdeCutSelectionMimeType) && mime->data(kKdeCutSelectionMimeType).startsWith('1'))
        *effect = kFilesEffectMove;
    return LocalFilesOfLines(lines);
}

bool PutFilesOnClipboard(const std::vector<std::string>& paths, DWORD effect, const QImage* image)
{
    if (paths.empty() && (!image || image->isNull()))
        return false;
    auto* mime = new QMimeData;
    if (image)
        SetImageMimeData(mime, *image);
    SetFilesMimeData(mime, paths, effect);
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

std::vector<std::string> ClipboardFiles(DWORD* effect)
{
    return LocalFilesOfMimeData(QGuiApplication::clipboard()->mimeData(), effect);
}

bool ClipboardHasFiles()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(kFileUriListMime) || mime->hasFormat(kGnomeCopiedFilesMimeType));
}
