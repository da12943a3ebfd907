#include "printlayout/composer/selector/ImageViewer.h"
#include "printlayout/composer/selector/tests/SelectorFixture.h"

#include "plugins/host/Image.h"

#include <QTest>

#include <tiffio.h>

namespace {

using selectortest::PlugIns;

TEST(ViewerZoom, StepsAndNearestIndex)
{
    struct Case {
        int percent, in, out, nearest;
    };
    const Case cases[] = {
        {15, 20, 10, 2},
        {10, 15, 5, 1},
        {5, 10, 5, 0},
        {1, 5, 5, 0},
        {100, 150, 70, 7},
        {120, 150, 100, 7},
        {10000, 10000, 7000, 19},
        {20000, 10000, 10000, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(ZoomInStep(c.percent), c.in);
        EXPECT_EQ(ZoomOutStep(c.percent), c.out);
        EXPECT_EQ(NearestZoomIndex(c.percent), c.nearest);
    }
}

TEST(ViewerZoom, FrameFitsTheWorkArea)
{
    const QRect work(0, 0, 1000, 700);
    const QRect frame(100, 100, 400, 300);
    // Larger than the work area: at most the work area.
    QRect huge = FitViewerFrame(5000, 4000, 1.0, 30, QSize(8, 30), frame, work);
    EXPECT_EQ(huge, work);
    // Tiny: at least 200 wide, centred where the frame stood.
    QRect tiny = FitViewerFrame(10, 10, 1.0, 30, QSize(8, 30), frame, work);
    EXPECT_EQ(tiny.width(), 200);
    EXPECT_EQ(tiny.height(), 70);
    EXPECT_NEAR(tiny.center().x(), frame.center().x(), 1);
    // Pushed back inside from the right and bottom edges.
    QRect edge = FitViewerFrame(300, 200, 1.0, 0, QSize(0, 0), QRect(900, 650, 100, 100), work);
    EXPECT_EQ(edge.right(), work.right());
    EXPECT_EQ(edge.bottom(), work.bottom());
    // Enormous zooms are held at 32000 before anything is added.
    QRect held = FitViewerFrame(100000, 100000, 100.0, 0, QSize(0, 0), frame, QRect(0, 0, 40000, 40000));
    EXPECT_EQ(held.width(), 32000);
}

bool WriteTiff(const std::string& path, int pages, int width, int height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 90);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        for (int y = 0; y < height; ++y)
            TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

class ViewerFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlugIns(); }
    CImageViewerFrame* Open(const std::vector<std::string>& paths)
    {
        auto* frame = new CImageViewerFrame(PlugIns());
        for (const std::string& path : paths)
            frame->GetViewer()->AddPath(path);
        frame->Create(&owner_);
        return frame;
    }
    testsupport::TempDir folder_{"lumvex-viewer"};
    QWidget owner_;
};

TEST_F(ViewerFrame, ZoomCommandsWalkTheSteps)
{
    const std::string path = folder_.file("a.png");
    ASSERT_TRUE(selectortest::WritePicture(path, 120, 80));
    CImageViewerFrame* frame = Open({path});
    // The owner is blocked while the viewer itself takes input.
    EXPECT_EQ(frame->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(frame->IsCommandEnabled(ID_VIEWER_ZOOM_IN));
    CImageViewWnd* viewer = frame->GetViewer();
    for (int i = 0; i < 5; ++i)
        frame->OnCommand(ID_VIEWER_ZOOM_OUT, false);
    EXPECT_EQ(viewer->GetZoom(), 15);
    frame->OnCommand(ID_VIEWER_ZOOM_OUT, false);
    EXPECT_EQ(viewer->GetZoom(), 10);
    frame->OnCommand(ID_VIEWER_ZOOM_OUT, false);
    frame->OnCommand(ID_VIEWER_ZOOM_OUT, false);
    EXPECT_EQ(viewer->GetZoom(), 5);
    EXPECT_EQ(viewer->GetZoomIndex(), 0);
    EXPECT_TRUE(viewer->TitleText().contains("@ 5%"));
    frame->OnCommand(ID_VIEWER_ACTUAL_SIZE, false);
    EXPECT_EQ(viewer->GetZoom(), 100);
    // A tiny picture still gives a frame 200 wide.
    EXPECT_GE(frame->frameGeometry().width(), 200);
    // With one picture both arrows stay disabled.
    EXPECT_FALSE(frame->IsCommandEnabled(ID_VIEWER_NEXT_PICTURE));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_VIEWER_PREVIOUS_PICTURE));
    frame->close();
}

TEST_F(ViewerFrame, PicturesAndPagesStepWithTheirButtons)
{
    const std::string pages = folder_.file("pages.tif");
    ASSERT_TRUE(WriteTiff(pages, 3, 60, 40));
    const std::string second = folder_.file("b.png");
    ASSERT_TRUE(selectortest::WritePicture(second, 50, 50));
    CImageViewerFrame* frame = Open({pages, second});
    CImageViewWnd* viewer = frame->GetViewer();
    EXPECT_TRUE(frame->IsCommandEnabled(ID_VIEWER_NEXT_PICTURE));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_VIEWER_NEXT_PAGE));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_VIEWER_PREVIOUS_PAGE));
    frame->OnCommand(ID_VIEWER_ZOOM_IN, false);
    EXPECT_EQ(viewer->GetZoom(), 150);
    // The next page goes back to 100 %.
    QTest::keyClick(frame, Qt::Key_PageDown);
    EXPECT_EQ(viewer->GetPage(), 1);
    EXPECT_EQ(viewer->GetZoom(), 100);
    EXPECT_TRUE(viewer->TitleText().contains("[2/3]"));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_VIEWER_PREVIOUS_PAGE));
    QTest::keyClick(frame, Qt::Key_Right);
    EXPECT_EQ(viewer->GetCurrentIndex(), 1);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_VIEWER_NEXT_PICTURE));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_VIEWER_PREVIOUS_PICTURE));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_VIEWER_NEXT_PAGE));
    frame->close();
}

} // namespace
