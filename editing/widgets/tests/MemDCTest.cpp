// The off-screen drawing buffer: drawn in the target's coordinates and copied over its rectangle
// only, started from the background colour or from what the target shows (a parent's pattern
// stays where nothing is drawn), and bypassed for a printer.

#include "editing/widgets/MemDC.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST(MemDC, DrawsInTheTargetsCoordinatesAndCopiesOnlyItsRectangle)
{
    uitest::TestApplication();
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        painter.translate(10, 20); // logical (0, 0) is device (10, 20)
        painter.setBackground(Qt::white);
        CMemDC dc(painter, QRect(0, 0, 40, 30));
        EXPECT_TRUE(dc.IsBuffering());
        dc->fillRect(QRect(5, 5, 10, 10), Qt::red);
        dc->fillRect(QRect(60, 60, 10, 10), Qt::green); // outside the rectangle: lost
        EXPECT_EQ(At(target, 15, 25), qRgb(0, 0, 255) & 0xFFFFFFu) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(At(target, 15, 25), 0xFF0000u) << "drawn at logical (5, 5)";
    EXPECT_EQ(At(target, 12, 22), 0xFFFFFFu) << "the rest of the rectangle is the background colour";
    EXPECT_EQ(At(target, 49, 49), 0xFFFFFFu);
    EXPECT_EQ(At(target, 50, 50), 0x0000FFu) << "outside the rectangle the target is untouched";
    EXPECT_EQ(At(target, 75, 85), 0x0000FFu);
}

TEST(MemDC, WithoutARectangleCoversTheClipBox)
{
    uitest::TestApplication();
    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        painter.setBackground(Qt::black);
        painter.setClipRect(QRect(10, 10, 20, 20));
        CMemDC dc(painter);
        EXPECT_EQ(dc.Rect(), QRect(10, 10, 20, 20));
    }
    EXPECT_EQ(At(target, 10, 10), 0x000000u);
    EXPECT_EQ(At(target, 29, 29), 0x000000u);
    EXPECT_EQ(At(target, 30, 30), 0x0000FFu);
}

TEST(MemDC, APaintBufferStartsFromAPicturesOwnPixels)
{
    uitest::TestApplication();
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::yellow);
    {
        QPainter painter(&target);
        PaintBufferDC dc(painter, nullptr, QRect(0, 0, 40, 40), true);
        dc->fillRect(QRect(0, 0, 10, 10), Qt::red);
    }
    EXPECT_EQ(At(target, 5, 5), 0xFF0000u);
    EXPECT_EQ(At(target, 30, 30), 0xFFFF00u) << "kept where nothing was drawn";
}

TEST(MemDC, APrinterIsDrawnOnDirectly)
{
    uitest::TestApplication();
    testsupport::TempDir folder("lumvex-memdc");
    const std::string file = folder.file("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    {
        CMemDC dc(painter, QRect(0, 0, 200, 200));
        EXPECT_FALSE(dc.IsBuffering());
        EXPECT_EQ(&dc.Painter(), &painter);
        dc->fillRect(QRect(10, 10, 100, 100), Qt::red);
    }
    EXPECT_TRUE(painter.end());
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

// A parent with a checked pattern and a child that paints through a copy of what it shows.
class Patterned : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(QRect(x, y, 4, 4), ((x + y) / 4) % 2 ? Qt::black : Qt::cyan);
    }
};

class SeeThrough : public QWidget {
public:
    using QWidget::QWidget;
    bool copy = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintBufferDC dc(painter, this, rect(), copy);
        dc->fillRect(QRect(0, 0, 8, 8), Qt::red);
    }
};

TEST(MemDC, APaintBufferOverAWindowKeepsItsParentsPattern)
{
    uitest::TestApplication();
    Patterned parent;
    parent.resize(80, 80);
    auto* child = new SeeThrough(&parent);
    child->setGeometry(20, 20, 40, 40);
    parent.show();
    uitest::RunPending();
    const QImage shot = uitest::Grab(&parent);
    EXPECT_EQ(At(shot, 22, 22), 0xFF0000u) << "what the child draws";
    // Compare the child's undrawn area with the pattern the parent paints at the same place.
    QImage alone(80, 80, QImage::Format_RGB32);
    {
        Patterned bare;
        bare.resize(80, 80);
        alone = uitest::Grab(&bare);
    }
    int differing = 0;
    for (int y = 28; y < 60; ++y)
        for (int x = 28; x < 60; ++x)
            differing += At(shot, x, y) != At(alone, x, y);
    EXPECT_EQ(differing, 0) << "the pattern shows through where the child draws nothing";

    child->copy = false;
    child->update();
    uitest::RunPending();
    const QImage plain = uitest::Grab(&parent);
    int patterned = 0;
    for (int x = 28; x < 60; ++x)
        patterned += At(plain, x, 40) != At(plain, 28, 40);
    EXPECT_EQ(patterned, 0) << "without the copy the child's undrawn area is one colour";
}

} // namespace
