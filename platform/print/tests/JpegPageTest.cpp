#include "platform/print/JpegPage.h"

#include "testsupport/TempDir.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace jpeg_page_test {

namespace {

// A JPEG's opening up to its frame header: SOI, an APP0 of two bytes, fill bytes, then the frame.
std::string Opening(unsigned char frame, int precision, int height, int width, int components)
{
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes += std::string("\x00\x04\x00\x00", 4);
    bytes += "\xFF\xFF"; // fill
    bytes += '\xFF';
    bytes += static_cast<char>(frame);
    const int length = 8 + 3 * components;
    bytes += static_cast<char>(length >> 8);
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(precision);
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(components);
    bytes += std::string(3 * static_cast<std::size_t>(components), '\x11');
    return bytes;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Output(const QStringList& argv)
{
    QProcess process;
    process.start(argv.front(), argv.mid(1));
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return "(failed)";
    return (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
}

// The picture plug-ins load through the application's paths.
void NeedApplication()
{
    static int argc = 1;
    static char name[] = "platform_print_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

// A picture with some detail, as the IJG library (through Qt's JPEG writer) encodes it.
std::string WrittenJpeg(int quality, QImage::Format format = QImage::Format_RGB32, bool progressive = false)
{
    NeedApplication();
    QImage picture(64, 48, format);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        return {};
    return buffer.data().toStdString();
}

// The file with its first table entry past the table's head changed by one.
std::string WithOneEntryChanged(std::string bytes, std::size_t entry)
{
    const std::size_t table = bytes.find("\xFF\xDB");
    if (table != std::string::npos)
        bytes[table + 5 + entry] = static_cast<char>(bytes[table + 5 + entry] + 1);
    return bytes;
}

// The file written at one quality with its colour table from a file written at another (the
// writer puts each table in a segment of its own).
std::string WithColourTableOf(std::string bytes, const std::string& colour)
{
    const std::size_t table = bytes.find("\xFF\xDB", bytes.find("\xFF\xDB") + 1);
    const std::size_t other = colour.find("\xFF\xDB", colour.find("\xFF\xDB") + 1);
    if (table != std::string::npos && other != std::string::npos)
        bytes.replace(table + 5, 64, colour, other + 5, 64);
    return bytes;
}

// The file with its first table segment's table id made one no file may name.
std::string WithBadTableId(std::string bytes)
{
    const std::size_t table = bytes.find("\xFF\xDB");
    if (table != std::string::npos)
        bytes[table + 4] = '\x07';
    return bytes;
}

} // namespace

// The quality a file was written at comes back from its tables, the nearest one from tables
// that no quality gives exactly, the finer one from tables written at two, and none from what
// holds no JPEG tables.
TEST(JpegQuality, ComesBackFromTheTablesTheFileWasWrittenWith)
{
    const std::string png = [] {
        NeedApplication();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return buffer.data().toStdString();
    }();
    const std::string at92 = WrittenJpeg(92);
    const std::size_t table = at92.find("\xFF\xDB");
    const struct {
        const char* what;
        std::string bytes;
        int quality;
    } cases[] = {
        {"quality 50", WrittenJpeg(50), 50},
        {"quality 75", WrittenJpeg(75), 75},
        {"quality 85", WrittenJpeg(85), 85},
        {"quality 92", at92, 92},
        {"quality 100", WrittenJpeg(100), 100},
        {"quality 10", WrittenJpeg(10), 10},
        {"grey, one table", WrittenJpeg(75, QImage::Format_Grayscale8), 75},
        {"progressive", WrittenJpeg(92, QImage::Format_RGB32, true), 92},
        {"a table no quality gives", WithOneEntryChanged(at92, 10), 92},
        {"colour coarser than detail", WithColourTableOf(WrittenJpeg(70), WrittenJpeg(40)), 70},
        {"detail coarser than colour", WithColourTableOf(WrittenJpeg(40), WrittenJpeg(70)), 70},
        {"a damaged table segment", WithBadTableId(at92), 0},
        {"cut before its tables", at92.substr(0, table), 0},
        {"a PNG file", png, 0},
        {"no picture", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty() && c.quality != 0) << "written";
        EXPECT_EQ(EstimateJpegQuality(c.bytes), c.quality);
    }
    testsupport::TempDir dir;
    std::ofstream(dir.file("at92.jpg"), std::ios::binary) << at92;
    EXPECT_EQ(EstimateJpegFileQuality(dir.file("at92.jpg")), 92);
    EXPECT_EQ(EstimateJpegFileQuality(dir.file("missing.jpg")), 0);
}

TEST(JpegFacts, OnlyFramesAPageCanCarryAsTheyAre)
{
    const struct {
        const char* what;
        std::string bytes;
        bool read;
        int width, height, components;
    } cases[] = {
        {"baseline colour", Opening(0xC0, 8, 150, 200, 3), true, 200, 150, 3},
        {"progressive grey", Opening(0xC2, 8, 40, 30, 1), true, 30, 40, 1},
        {"extended", Opening(0xC1, 8, 1, 2, 3), true, 2, 1, 3},
        {"CMYK", Opening(0xC0, 8, 10, 10, 4), false, 0, 0, 0},
        {"12-bit samples", Opening(0xC1, 12, 10, 10, 3), false, 0, 0, 0},
        {"arithmetic coding", Opening(0xC9, 8, 10, 10, 3), false, 0, 0, 0},
        {"lossless", Opening(0xC3, 8, 10, 10, 3), false, 0, 0, 0},
        {"no width", Opening(0xC0, 8, 10, 0, 3), false, 0, 0, 0},
        {"cut inside the frame", Opening(0xC0, 8, 10, 10, 3).substr(0, 15), false, 0, 0, 0},
        {"data before any frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0, 0},
        {"not a JPEG", "GIF89a....", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JpegFacts facts;
        EXPECT_EQ(ReadJpegFacts(c.bytes, &facts), c.read);
        if (c.read) {
            EXPECT_EQ(facts.width, c.width);
            EXPECT_EQ(facts.height, c.height);
            EXPECT_EQ(facts.components, c.components);
        }
    }
}

// The page holds the file's own bytes as its one picture, at the size asked; readers take it.
TEST(JpegPage, HoldsTheFileUnchangedAtTheSizeAsked)
{
    if (QStandardPaths::findExecutable("pdfimages").isEmpty() || QStandardPaths::findExecutable("qpdf").isEmpty())
        GTEST_SKIP() << "pdfimages (package poppler-utils) or qpdf is missing";
    NeedApplication();
    testsupport::TempDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const std::string jpeg = dir.file("picture.jpg"), pdf = dir.file("page.pdf");
    ASSERT_TRUE(picture.save(QString::fromStdString(jpeg), "JPG"));
    // 2 x 1 inches on a letter sheet, cut by a clip that leaves it whole.
    ASSERT_TRUE(WriteJpegPage(jpeg, pdf, QSizeF(612, 792), QRectF(72, 72, 144, 72), QRectF(18, 18, 576, 756)));
    EXPECT_NE(Bytes(pdf).find(Bytes(jpeg)), std::string::npos);
    const std::string list = Output({"pdfimages", "-list", QString::fromStdString(pdf)});
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi
    EXPECT_NE(list.find("image     200   100  rgb     3   8  jpeg"), std::string::npos) << list;
    EXPECT_NE(list.find("   100   100"), std::string::npos) << list; // 200 pixels in 2 inches
    EXPECT_NE(Output({"qpdf", "--check", QString::fromStdString(pdf)}).find("No syntax or stream encoding errors"),
              std::string::npos);

    EXPECT_FALSE(
        WriteJpegPage(dir.file("missing.jpg"), dir.file("none.pdf"), QSizeF(612, 792), QRectF(0, 0, 10, 10), QRectF()));
    std::ofstream(dir.file("fake.jpg")) << "not a picture";
    EXPECT_FALSE(
        WriteJpegPage(dir.file("fake.jpg"), dir.file("none.pdf"), QSizeF(612, 792), QRectF(0, 0, 10, 10), QRectF()));
}

} // namespace jpeg_page_test
