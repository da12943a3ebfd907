#include "sharing/server/SharePictureCache.h"

#include "sharing/server/ShareCatalogue.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pictures beyond this many pixels are refused before decoding: a hostile file must not make
// the server allocate gigabytes.
constexpr qint64 kMaxPixels = 200LL * 1000 * 1000;

// The validator names the file and box only through a digest: a visitor learns no inode.
std::string PictureTag(const std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, int, int, int>& key)
{
    const auto& [device, inode, size, modified, width, height, quality] = key;
    const std::string text = std::to_string(device) + ":" + std::to_string(inode) + ":" + std::to_string(size) + ":" +
                             std::to_string(modified) + ":" + std::to_string(width) + "x" + std::to_string(height) +
                             ":" + std::to_string(quality);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (int i = 0; i < 12; ++i) {
        tag += kHex[digest[i] >> 4];
        tag += kHex[digest[i] & 0xF];
    }
    return tag + "\"";
}

} // namespace

std::string MakeSharedJpeg(const std::string& path, int boxWidth, int boxHeight, int quality)
{
    return MakeSharedJpegFrom(OpenSharedPicture(path), boxWidth, boxHeight, quality);
}

std::string MakeSharedJpegFrom(int fd, int boxWidth, int boxHeight, int quality)
{
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            close(fd);
        return std::string();
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPixels)
        return std::string();
    QSize fitted = size;
    if (boxWidth > 0 && boxHeight > 0 && (size.width() > boxWidth || size.height() > boxHeight))
        fitted = size.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Readers that can decode at a smaller size (JPEG) do so; the others are scaled after.
    reader.setScaledSize(fitted);
    QImage image = reader.read();
    if (image.isNull())
        return std::string();
    if (image.size() != fitted)
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: transparent parts go over white, as the pages are.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        return std::string();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

SharePictureCache::SharePictureCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::shared_ptr<const std::string> SharePictureCache::Get(const std::string& path, int boxWidth, int boxHeight,
                                                          int quality, std::string* tag)
{
    const int fd = OpenSharedPicture(path);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    const Key key{static_cast<std::uint64_t>(st.st_dev),
                  static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::int64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                  boxWidth,
                  boxHeight,
                  quality};
    *tag = PictureTag(key);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(key);
        if (found != entries_.end()) {
            close(fd);
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.jpeg;
        }
    }
    std::string jpeg = MakeSharedJpegFrom(fd, boxWidth, boxHeight, quality);
    if (jpeg.empty())
        return nullptr;
    auto made = std::make_shared<const std::string>(std::move(jpeg));
    Keep(key, made);
    return made;
}

void SharePictureCache::Keep(const Key& key, std::shared_ptr<const std::string> jpeg)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.count(key) || jpeg->size() > byteLimit_)
        return;
    uses_.push_front(key);
    bytes_ += jpeg->size();
    entries_[key] = Entry{std::move(jpeg), uses_.begin()};
    while (bytes_ > byteLimit_ && !uses_.empty()) {
        auto oldest = entries_.find(uses_.back());
        bytes_ -= oldest->second.jpeg->size();
        entries_.erase(oldest);
        uses_.pop_back();
    }
}
