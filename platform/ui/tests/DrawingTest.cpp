#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include <climits>
#include <cstring>

namespace {

constexpr int kWidth = 5;  // odd, so rows need padding in every depth
constexpr int kHeight = 3;

const RGBQUAD kPalette[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};  // BGR order

int IndexAt(int x, int y, WORD bits)
{
    return (x + 2 * y) % (bits == 1 ? 2 : 4);
}

QRgb PaletteColor(int index)
{
    return qRgb(kPalette[index].rgbRed, kPalette[index].rgbGreen, kPalette[index].rgbBlue);
}

// A pixel's colour in the reference picture (top row first), as stored by depth.
QRgb Expected(int x, int y, WORD bits, DWORD compression)
{
    if (compression == BI_GREY16) {
        int v = 20 * x + 60 * y;
        return qRgb(v, v, v);
    }
    if (bits <= 8)
        return PaletteColor(IndexAt(x, y, bits));
    if (bits == 16) {
        auto widen = [](int v) { return (v << 3) | (v >> 2); };  // 5 bits to 8, as displays do
        return qRgb(widen(x * 7), widen(y * 9), widen(16));
    }
    return qRgb(40 * x, 70 * y, 200);
}

struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
};

// The reference picture as a DIB, bottom-up unless topDown.
Dib MakeDib(WORD bitCount, DWORD compression, bool topDown)
{
    Dib d;
    d.header = {sizeof(BITMAPINFOHEADER), kWidth, topDown ? -kHeight : kHeight, 1, bitCount, compression, 0, 0, 0,
                bitCount <= 8 ? 4u : 0u, 0};
    if (bitCount == 1)
        d.header.biClrUsed = 2;
    const DWORD stride = DibRowBytes(kWidth, bitCount);
    d.bits.assign(std::size_t{stride} * kHeight, 0xEE);  // padding bytes hold junk
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = d.bits.data() + std::size_t{stride} * (topDown ? y : kHeight - 1 - y);
        std::memset(row, 0, (kWidth * bitCount + 7) / 8);
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = Expected(x, y, bitCount, compression);
            switch (bitCount) {
            case 1:
                row[x / 8] |= IndexAt(x, y, 1) << (7 - x % 8);
                break;
            case 4:
                row[x / 2] |= IndexAt(x, y, 4) << (x % 2 ? 0 : 4);
                break;
            case 8:
                row[x] = static_cast<BYTE>(IndexAt(x, y, 8));
                break;
            case 16: {
                WORD v = compression == BI_GREY16
                             ? static_cast<WORD>(qRed(c) * 257)
                             : static_cast<WORD>(((x * 7) << 10) | ((y * 9) << 5) | 16);
                std::memcpy(row + 2 * x, &v, 2);
                break;
            }
            default:
                row[x * (bitCount / 8)] = static_cast<BYTE>(qBlue(c));
                row[x * (bitCount / 8) + 1] = static_cast<BYTE>(qGreen(c));
                row[x * (bitCount / 8) + 2] = static_cast<BYTE>(qRed(c));
            }
        }
    }
    return d;
}

struct DepthCase {
    WORD bits;
    DWORD compression;
    bool shareable;
};

const DepthCase kDepths[] = {
    {1, BI_RGB, true}, {4, BI_RGB, false}, {8, BI_RGB, true}, {16, BI_RGB, true},
    {24, BI_RGB, true}, {32, BI_RGB, true}, {16, BI_GREY16, true},
};

void ExpectPicture(const QImage& image, WORD bits, DWORD compression)
{
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(image.pixel(x, y) | 0xFF000000u, Expected(x, y, bits, compression))
                << bits << "-bit at " << x << "," << y;
}

TEST(Drawing, DibsBecomeRightWayUpImagesSharingRowsWhereLayoutsAllow)
{
    for (const DepthCase& c : kDepths) {
        for (bool topDown : {false, true}) {
            Dib d = MakeDib(c.bits, c.compression, topDown);
            QImage image = DibToImage(d.header, kPalette, d.bits.data());
            ExpectPicture(image, c.bits, c.compression);
            const bool shared = image.constBits() == d.bits.data();
            EXPECT_EQ(shared, c.shareable && topDown) << c.bits << (topDown ? " top-down" : " bottom-up");

            // The rows themselves are shared for every layout QImage has, either way up.
            QImage rows = DibRowsImage(d.header, kPalette, d.bits.data());
            EXPECT_EQ(!rows.isNull() && rows.constBits() == d.bits.data(), c.shareable) << c.bits;
        }
    }
}

TEST(Drawing, DrawDibPaintsBottomUpRowsRightWayUp)
{
    uitest::TestApplication();
    for (const DepthCase& c : kDepths) {
        Dib d = MakeDib(c.bits, c.compression, false);
        QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
        canvas.fill(Qt::magenta);
        QPainter painter(&canvas);
        DrawDib(painter, QRect(0, 0, kWidth, kHeight), d.header, kPalette, d.bits.data());
        painter.end();
        ExpectPicture(canvas, c.bits, c.compression);
    }
}

TEST(Drawing, PackedDibsFromOutsideAreCheckedAgainstTheirSize)
{
    Dib d = MakeDib(8, BI_RGB, false);
    std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + sizeof kPalette);
    std::memcpy(packed.data(), &d.header, sizeof d.header);
    std::memcpy(packed.data() + sizeof d.header, kPalette, sizeof kPalette);
    packed.insert(packed.end(), d.bits.begin(), d.bits.end());
    QImage image = PackedDibToImage(packed.data(), packed.size());
    ExpectPicture(image, 8, BI_RGB);
    EXPECT_NE(image.constBits(), packed.data() + sizeof d.header + sizeof kPalette);  // owns its pixels

    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, d.bits.size(), packed.size() - 2})
        EXPECT_TRUE(PackedDibToImage(packed.data(), packed.size() - cut).isNull()) << cut;

    struct Bad {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } bad[] = {
        {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }},
        {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; }},
        {"most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"header larger than block", [](BITMAPINFOHEADER& h) { h.biSize = 0x10000; }},
        {"three planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 3; }},
        {"unknown depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
    };
    for (const Bad& b : bad) {
        std::vector<BYTE> copy = packed;
        BITMAPINFOHEADER h = d.header;
        b.spoil(h);
        std::memcpy(copy.data(), &h, sizeof h);
        EXPECT_TRUE(PackedDibToImage(copy.data(), copy.size()).isNull()) << b.what;
    }
    EXPECT_TRUE(PackedDibToImage(nullptr, 100).isNull());

    // The old core header with three-byte colours.
    BITMAPCOREHEADER core{sizeof(BITMAPCOREHEADER), kWidth, kHeight, 1, 8};
    std::vector<BYTE> old(sizeof core);
    std::memcpy(old.data(), &core, sizeof core);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = i < 4 ? kPalette[i] : RGBQUAD{0, 0, 0, 0};
        old.insert(old.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
    }
    old.insert(old.end(), d.bits.begin(), d.bits.end());
    ExpectPicture(PackedDibToImage(old.data(), old.size()), 8, BI_RGB);
}

TEST(Drawing, ImagesBecomePackedDibsAndBack)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.setPixel(x, y, Expected(x, y, 24, BI_RGB));
    std::vector<BYTE> packed = ImageToPackedDib(picture);
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed.data(), sizeof h);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_GT(h.biHeight, 0);  // bottom-up
    EXPECT_EQ(packed.size(), sizeof h + std::size_t{DibRowBytes(kWidth, 24)} * kHeight);
    ExpectPicture(PackedDibToImage(packed.data(), packed.size()), 24, BI_RGB);

    QImage withAlpha = picture.convertToFormat(QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(1, 2, 3, 4));
    packed = ImageToPackedDib(withAlpha);
    std::memcpy(&h, packed.data(), sizeof h);
    EXPECT_EQ(h.biBitCount, 32);
    const BYTE* topLeft = packed.data() + sizeof h + std::size_t{DibRowBytes(kWidth, 32)} * (kHeight - 1);
    EXPECT_EQ(std::vector<BYTE>(topLeft, topLeft + 4), (std::vector<BYTE>{3, 2, 1, 4}));
}

TEST(Clipboard, NamedFormatsAndRoundTrips)
{
    uitest::TestApplication();
    const UINT ids = RegisterClipboardFormat("Shell IDList Array");
    EXPECT_GE(ids, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("shell idlist array"), ids);
    const UINT other = RegisterClipboardFormat("Preferred DropEffect");
    EXPECT_NE(other, ids);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatMimeType(ids), "application/x-qt-windows-mime;value=\"Shell IDList Array\"");
    EXPECT_EQ(ClipboardFormatMimeType(0xBFFF), "");

    ClipboardWriter writer;
    const std::string text = "相片 001.jpg";
    writer.Set(CF_TEXT, std::vector<BYTE>(text.begin(), text.end()));
    writer.Set(ids, {1, 0, 2, 0, 3});
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(ids));
    EXPECT_FALSE(IsClipboardFormatAvailable(other));
    std::vector<BYTE> data;
    ASSERT_TRUE(GetClipboardData(CF_TEXT, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), text);
    ASSERT_TRUE(GetClipboardData(ids, data));
    EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 2, 0, 3}));
    EXPECT_FALSE(GetClipboardData(other, data));

    Dib d = MakeDib(24, BI_RGB, false);
    std::vector<BYTE> packed(sizeof d.header);
    std::memcpy(packed.data(), &d.header, sizeof d.header);
    packed.insert(packed.end(), d.bits.begin(), d.bits.end());
    writer.Set(CF_DIB, packed);
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));  // a commit replaces everything
    ASSERT_TRUE(GetClipboardData(CF_DIB, data));
    EXPECT_EQ(data, packed);
    ExpectPicture(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()), 24, BI_RGB);
}

TEST(Clipboard, FormatsNamedByTheirMimeType)
{
    uitest::TestApplication();
    const UINT mask = RegisterClipboardMimeType("application/x-lumvex-test-mask");
    EXPECT_EQ(RegisterClipboardMimeType("application/x-lumvex-test-mask"), mask);
    EXPECT_EQ(ClipboardFormatMimeType(mask), "application/x-lumvex-test-mask");
    ClipboardWriter writer;
    writer.Set(mask, {9, 8, 7});
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-lumvex-test-mask"));
    std::vector<BYTE> data;
    ASSERT_TRUE(GetClipboardData(mask, data));
    EXPECT_EQ(data, (std::vector<BYTE>{9, 8, 7}));
}

}  // namespace
