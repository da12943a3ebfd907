#include "platform/ui/Drawing.h"

#include "platform/base/Text.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRect>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <mutex>

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;

bool UsableHeader(const BITMAPINFOHEADER& h)
{
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT_MIN &&
           h.biPlanes == 1 && DibRowBytes(h.biWidth, h.biBitCount) != 0;
}

LONG RowCount(const BITMAPINFOHEADER& h)
{
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

// Entries of the colour table that follows the header.
DWORD ColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    DWORD full = 1u << h.biBitCount;
    return h.biClrUsed != 0 && h.biClrUsed < full ? h.biClrUsed : full;
}

QList<QRgb> ColorTable(const BITMAPINFOHEADER& h, const RGBQUAD* colors)
{
    QList<QRgb> table;
    const DWORD count = ColorCount(h);
    for (DWORD i = 0; i < count; ++i) {
        if (colors)
            table.append(qRgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue));
        else
            table.append(qRgb(0, 0, 0));
    }
    // Pixels may index past a short table; they show black, as they would on the system.
    while (table.size() < (1 << h.biBitCount))
        table.append(qRgb(0, 0, 0));
    return table;
}

// 4-bit rows into an 8-bit palette image, right way up.
QImage FourBitToImage(const BITMAPINFOHEADER& h, const RGBQUAD* colors, const void* bits)
{
    const LONG rows = RowCount(h);
    const DWORD stride = DibRowBytes(h.biWidth, 4);
    QImage out(h.biWidth, rows, QImage::Format_Indexed8);
    if (out.isNull())
        return {};
    out.setColorTable(ColorTable(h, colors));
    const auto* base = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < rows; ++y) {
        const BYTE* src = base + static_cast<std::size_t>(h.biHeight < 0 ? y : rows - 1 - y) * stride;
        uchar* dst = out.scanLine(y);
        for (LONG x = 0; x < h.biWidth; ++x)
            dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
    }
    return out;
}

struct FormatNames {
    std::mutex lock;
    std::map<std::string, UINT> byName;  // ASCII lower case
    std::map<UINT, std::string> byNumber;
    std::set<UINT> plainMime;  // formats named by their MIME type
};

FormatNames& Formats()
{
    static auto* names = new FormatNames;
    return *names;
}

std::string LowerFormatName(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

const char kBmpMime[] = "image/bmp";

}  // namespace

DWORD DibRowBytes(LONG width, WORD bitCount)
{
    if (width <= 0 || bitCount == 0 || bitCount > 64)
        return 0;
    const std::uint64_t bytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    return bytes > 0x7FFFFFFF ? 0 : static_cast<DWORD>(bytes);
}

QImage::Format DibSharedFormat(const BITMAPINFOHEADER& h)
{
    if (h.biCompression == BI_GREY16)
        return h.biBitCount == 16 ? QImage::Format_Grayscale16 : QImage::Format_Invalid;
    if (h.biCompression != BI_RGB)
        return QImage::Format_Invalid;
    switch (h.biBitCount) {
    case 1:
        return QImage::Format_Mono;
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

QImage DibRowsImage(const BITMAPINFOHEADER& h, const RGBQUAD* colors, const void* bits)
{
    const QImage::Format format = DibSharedFormat(h);
    if (!bits || !UsableHeader(h) || format == QImage::Format_Invalid)
        return {};
    QImage rows(static_cast<const uchar*>(bits), h.biWidth, RowCount(h), DibRowBytes(h.biWidth, h.biBitCount), format);
    if (h.biBitCount <= 8)
        rows.setColorTable(ColorTable(h, colors));
    return rows;
}

QImage DibToImage(const BITMAPINFOHEADER& h, const RGBQUAD* colors, const void* bits)
{
    if (!bits || !UsableHeader(h))
        return {};
    if (h.biBitCount == 4 && h.biCompression == BI_RGB)
        return FourBitToImage(h, colors, bits);
    QImage rows = DibRowsImage(h, colors, bits);
    if (rows.isNull() || h.biHeight < 0)
        return rows;
    return rows.mirrored(false, true);
}

namespace {

// Reads a packed DIB from outside: the header (either form), the colour table and where
// the rows start, each checked against the block's size.
bool ParsePackedDib(const BYTE* bytes, std::size_t size, BITMAPINFOHEADER& h, std::vector<RGBQUAD>& colors,
                    std::uint64_t& offset)
{
    if (!bytes || size < sizeof(DWORD))
        return false;
    DWORD headerSize = 0;
    std::memcpy(&headerSize, bytes, sizeof headerSize);
    offset = headerSize;
    DWORD entrySize = 4;
    if (headerSize == sizeof(BITMAPCOREHEADER) && size >= headerSize) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, bytes, sizeof core);
        h = {sizeof(BITMAPINFOHEADER), core.bcWidth, core.bcHeight, core.bcPlanes, core.bcBitCount, BI_RGB, 0, 0, 0, 0,
             0};
        entrySize = 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= size) {
        std::memcpy(&h, bytes, sizeof h);
    } else {
        return false;
    }
    if (!UsableHeader(h))
        return false;
    const DWORD count = ColorCount(h);
    if (offset + std::uint64_t{entrySize} * count > size)
        return false;
    colors.clear();
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* c = bytes + offset + std::uint64_t{entrySize} * i;
        colors.push_back({c[0], c[1], c[2], 0});
    }
    offset += std::uint64_t{entrySize} * count;
    const std::uint64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    return offset + rowBytes * static_cast<std::uint64_t>(RowCount(h)) <= size;
}

}  // namespace

QImage PackedDibToImage(const void* packed, std::size_t size)
{
    const auto* bytes = static_cast<const BYTE*>(packed);
    BITMAPINFOHEADER h{};
    std::vector<RGBQUAD> colors;
    std::uint64_t offset = 0;
    if (!ParsePackedDib(bytes, size, h, colors, offset))
        return {};
    // The packed block belongs to the caller: the result owns its pixels.
    QImage image = DibToImage(h, colors.empty() ? nullptr : colors.data(), bytes + offset);
    return image.constBits() == bytes + offset ? image.copy() : image;
}

void DrawDib(QPainter& painter, const QRect& target, const BITMAPINFOHEADER& h, const RGBQUAD* colors,
             const void* bits)
{
    QImage rows = DibRowsImage(h, colors, bits);
    if (rows.isNull()) {
        painter.drawImage(target, DibToImage(h, colors, bits));
        return;
    }
    if (h.biHeight < 0) {
        painter.drawImage(target, rows);
        return;
    }
    painter.save();
    painter.translate(target.x(), target.y() + target.height());
    painter.scale(1, -1);
    painter.drawImage(QRect(0, 0, target.width(), target.height()), rows);
    painter.restore();
}

std::vector<BYTE> ImageToPackedDib(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    const WORD bitCount = alpha ? 32 : 24;
    const DWORD stride = DibRowBytes(source.width(), bitCount);
    const std::size_t bitsSize = std::size_t{stride} * static_cast<std::size_t>(source.height());
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), source.width(), source.height(), 1, bitCount, BI_RGB,
                       static_cast<DWORD>(bitsSize), 0, 0, 0, 0};
    std::vector<BYTE> packed(sizeof h + bitsSize, 0);
    std::memcpy(packed.data(), &h, sizeof h);
    const std::size_t used = static_cast<std::size_t>(source.width()) * (bitCount / 8);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(packed.data() + sizeof h + std::size_t{stride} * static_cast<std::size_t>(source.height() - 1 - y),
                    source.constScanLine(y), used);
    return packed;
}

// ---- Clipboard formats ---------------------------------------------------------------------

UINT RegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    FormatNames& f = Formats();
    std::lock_guard<std::mutex> guard(f.lock);
    auto it = f.byName.find(LowerFormatName(name));
    if (it != f.byName.end())
        return it->second;
    const UINT number = kFirstRegisteredFormat + static_cast<UINT>(f.byName.size());
    f.byName[LowerFormatName(name)] = number;
    f.byNumber[number] = name;
    return number;
}

UINT RegisterClipboardMimeType(const char* mimeType)
{
    const UINT number = RegisterClipboardFormat(mimeType);
    if (number) {
        FormatNames& f = Formats();
        std::lock_guard<std::mutex> guard(f.lock);
        f.plainMime.insert(number);
    }
    return number;
}

std::string ClipboardFormatMimeType(UINT format)
{
    switch (format) {
    case CF_TEXT:
        return "text/plain";
    case CF_DIB:
        return kBmpMime;
    case CF_HDROP:
        return "text/uri-list"; // the file-drop list as the desktops pass files
    default:
        break;
    }
    FormatNames& f = Formats();
    std::lock_guard<std::mutex> guard(f.lock);
    auto it = f.byNumber.find(format);
    if (it == f.byNumber.end())
        return {};
    if (f.plainMime.count(format))
        return it->second;
    // The form Qt uses for the named formats of other systems, so that Qt programs agree.
    return "application/x-qt-windows-mime;value=\"" + it->second + "\"";
}

void ClipboardWriter::Set(UINT format, std::vector<BYTE> data)
{
    formats_.emplace_back(format, std::move(data));
}

bool ClipboardWriter::Commit()
{
    auto* mime = new QMimeData;
    for (const auto& [format, data] : formats_) {
        const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
        if (format == CF_TEXT) {
            mime->setText(QString::fromUtf8(bytes));
        } else if (format == CF_DIB) {
            BITMAPINFOHEADER h{};
            std::vector<RGBQUAD> colors;
            std::uint64_t offset = 0;
            if (data.size() > 0x7FFFFFFF || !ParsePackedDib(data.data(), data.size(), h, colors, offset))
                continue;  // not a DIB: nothing of it goes on the clipboard
            const BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + data.size()), 0, 0,
                                        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + offset)};
            const QImage image = PackedDibToImage(data.data(), data.size());
            QByteArray bmp(reinterpret_cast<const char*>(&file), sizeof file);
            mime->setData(kBmpMime, bmp + bytes);
            mime->setImageData(image);
        } else {
            const std::string type = ClipboardFormatMimeType(format);
            if (!type.empty())
                mime->setData(QString::fromStdString(type), bytes);
        }
    }
    formats_.clear();
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

bool IsClipboardFormatAvailable(UINT format)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    if (format == CF_TEXT)
        return mime->hasText();
    if (format == CF_DIB)
        return mime->hasFormat(kBmpMime) || mime->hasImage();
    const std::string type = ClipboardFormatMimeType(format);
    return !type.empty() && mime->hasFormat(QString::fromStdString(type));
}

bool GetClipboardData(UINT format, std::vector<BYTE>& data)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    QByteArray bytes;
    if (format == CF_TEXT) {
        if (!mime->hasText())
            return false;
        bytes = mime->text().toUtf8();
    } else if (format == CF_DIB) {
        bytes = mime->data(kBmpMime);
        if (bytes.size() > static_cast<qsizetype>(sizeof(BITMAPFILEHEADER)) && bytes.startsWith("BM")) {
            bytes.remove(0, sizeof(BITMAPFILEHEADER));
        } else if (mime->hasImage()) {
            data = ImageToPackedDib(qvariant_cast<QImage>(mime->imageData()));
            return !data.empty();
        } else {
            return false;
        }
    } else {
        const std::string type = ClipboardFormatMimeType(format);
        if (type.empty() || !mime->hasFormat(QString::fromStdString(type)))
            return false;
        bytes = mime->data(QString::fromStdString(type));
    }
    data.assign(bytes.begin(), bytes.end());
    return true;
}
