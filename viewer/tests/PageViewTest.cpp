// The page strip: thumbnails of a TIFF's pages made by its worker from its own picture, the
// names of the pages, clicks and the page box showing pages in the viewer, a single page
// leaving the strip empty, and stops while the worker decodes.

#include "ViewerFixture.h"
#include "imaging/SharedDib.h"
#include "viewer/PageView.h"
#include "viewer/VImageView.h"
#include "testsupport/Wait.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace viewertest;

namespace {

// A TIFF of several RGB pages, each of its own colours, in strips of rowsPerStrip rows.
bool WriteTiff(const std::string& path, int pages, int width, int height, int rowsPerStrip = 16)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                row[3 * x] = static_cast<unsigned char>((x * 7 + page * 90) & 255);
                row[3 * x + 1] = static_cast<unsigned char>((y * 5) & 255);
                row[3 * x + 2] = static_cast<unsigned char>(page * 70);
            }
            if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) {
                TIFFClose(tiff);
                return false;
            }
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

// The pixels of a Dib row by row (without the padding of its rows).
std::vector<BYTE> Pixels(const Dib& dib)
{
    std::vector<BYTE> pixels;
    const std::size_t rowBytes = static_cast<std::size_t>(dib.GetWidth()) * dib.header->biBitCount / 8;
    for (LONG y = 0; y < dib.GetHeight(); ++y)
        pixels.insert(pixels.end(), dib.Row(y), dib.Row(y) + rowBytes);
    return pixels;
}

class PageViewTest : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        MakeViewer();
        strip_ = std::make_unique<CPageView>(*manager_, options_.get());
        strip_->SetViewer(pictures_.get());
        strip_->resize(160, 400);
        strip_->show();
    }

    void TearDown() override
    {
        strip_.reset();
        ViewerFixture::TearDown();
    }

    bool WaitForThumbnails()
    {
        return uitest::RunUntil([&] { return !strip_->IsThreadRunning(); }, 20000);
    }

    std::unique_ptr<CPageView> strip_;
};

TEST_F(PageViewTest, ThePagesOfATiffAreNamedAndDrawnFromThePageDecodedAtTheThumbnailSize)
{
    const std::string path = files_.file("three.tif");
    ASSERT_TRUE(WriteTiff(path, 3, 300, 220));
    ASSERT_EQ(strip_->ShowEntry(path), 1);
    EXPECT_TRUE(strip_->IsShowingEntry(path));
    EXPECT_EQ(strip_->GetPageNames(), (std::vector<std::string>{"頁面 1", "頁面 2", "頁面 3"}));
    EXPECT_EQ(strip_->GetList()->model()->rowCount(), 3);
    EXPECT_EQ(strip_->GetPageBox()->count(), 3);
    ASSERT_TRUE(WaitForThumbnails());

    const SIZE box = strip_->GetThumbnailSize();
    Image reference(*manager_, path.c_str());
    for (int page = 0; page < 3; ++page) {
        SharedDib* thumbnail = strip_->CopyThumbnail(page);
        ASSERT_NE(thumbnail, nullptr) << page;
        DecodeOptions request;
        request.targetWidth = static_cast<int>(box.cx);
        request.targetHeight = static_cast<int>(box.cy);
        request.dither = 0;
        request.forcedReduction = 1;
        // The strip decodes TIFF pages band by band, as the image view does.
        reference.SetCurrentPage(page);
        reference.StartDecode(request);
        while (reference.HasRenderer() && reference.DecodeStep(100, nullptr) == 1) {
        }
        SharedDib* expected = SharedDib::SharedDibFromBitmap(reference.GetPageBitmap(page));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(thumbnail->GetDib().GetWidth(), expected->GetDib().GetWidth());
        EXPECT_EQ(thumbnail->GetDib().GetHeight(), expected->GetDib().GetHeight());
        EXPECT_EQ(Pixels(thumbnail->GetDib()), Pixels(expected->GetDib())) << "page " << page;
        expected->Release();
        thumbnail->Release();
    }
    // Each item is painted through the shared painter from those thumbnails.
    const QImage shot = strip_->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// With the picture shown by the viewer (whose image view decodes on a thread of its own).
class PageStripNavigationTest : public PageViewTest {};

TEST_F(PageStripNavigationTest, ClicksAndThePageBoxShowPagesInTheViewer)
{
    const std::string path = files_.file("pages.tif");
    ASSERT_TRUE(WriteTiff(path, 3, 120, 90));
    ASSERT_EQ(Open({path}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    // A lone picture of pages plays them.
    EXPECT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_AUTO_PLAY));
    ASSERT_EQ(strip_->ShowEntry(path), 1);
    strip_->SelectPage(0);
    EXPECT_FALSE(strip_->GetPreviousButton()->isEnabled());
    EXPECT_TRUE(strip_->GetNextButton()->isEnabled());

    QListView* list = strip_->GetList();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    ASSERT_TRUE(third.isValid());
    const QPointF at = third.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    EXPECT_EQ(pictures_->GetImageView()->GetShownPage(), 2);
    strip_->SelectPage(2);
    EXPECT_TRUE(strip_->GetPreviousButton()->isEnabled());
    EXPECT_FALSE(strip_->GetNextButton()->isEnabled());

    // Return in the box: a number of a page shows it; 0 or one past the pages changes nothing.
    struct Case {
        const char* typed;
        int shown;
    };
    for (const Case& c : {Case{"2", 1}, Case{"0", 1}, Case{"4", 1}, Case{"1", 0}}) {
        QLineEdit* edit = strip_->GetPageBox()->lineEdit();
        edit->setText(QString::fromUtf8(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_EQ(pictures_->GetImageView()->GetShownPage(), c.shown) << c.typed;
    }
    // The next-page button asks the viewer for the next page.
    strip_->GetNextButton()->click();
    EXPECT_EQ(pictures_->GetImageView()->GetShownPage(), 1);
}

TEST_F(PageViewTest, ASinglePageLeavesTheStripEmptyButShowingTheEntry)
{
    const std::string path = Ppm("one.ppm", 40, 30);
    EXPECT_EQ(strip_->ShowEntry(path), 0);
    EXPECT_FALSE(strip_->IsThreadRunning());
    EXPECT_TRUE(strip_->IsShowingEntry(path));
    EXPECT_FALSE(strip_->IsShowingEntry(path + "x"));
    EXPECT_EQ(strip_->GetList()->model()->rowCount(), 0);
    strip_->Clear();
    EXPECT_FALSE(strip_->IsShowingEntry(path));
}

TEST_F(PageViewTest, NothingIsLoadedBeforeTheContentsExist)
{
    CPageView hidden(*manager_, options_.get());
    EXPECT_FALSE(hidden.HasContents());
    EXPECT_EQ(hidden.ShowEntry(files_.file("any.tif")), 0);
    EXPECT_EQ(hidden.UpdateFirstVisible(), 0);
}

// Stops while the worker decodes large pages: the stop ends the decode under way, the pages
// not finished keep no thumbnail, and a new entry starts afresh.
TEST_F(PageViewTest, AStopEndsTheDecodeUnderWayAndClearStartsAfresh)
{
    const std::string big = files_.file("big.tif");
    ASSERT_TRUE(WriteTiff(big, 3, 1000, 1500, 1));
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(strip_->ShowEntry(big), 1);
        // Stopped at once, then after one page, then after two. The worker stores each page as
        // it ends; what it posts is for the strip's window.
        if (round > 0) {
            EXPECT_TRUE(testsupport::WaitUntil([&] {
                SharedDib* made = strip_->CopyThumbnail(round - 1);
                if (made)
                    made->Release();
                return made != nullptr;
            }));
        }
        strip_->StopThumbnailThread();
        EXPECT_FALSE(strip_->IsThreadRunning());
        int made = 0;
        for (int page = 0; page < 3; ++page)
            if (SharedDib* thumbnail = strip_->CopyThumbnail(page)) {
                ++made;
                thumbnail->Release();
            }
        // Stopped at once, the first page's decode is cut short.
        if (round == 0) {
            EXPECT_LT(made, 3);
        }
        strip_->Clear();
        EXPECT_EQ(strip_->CopyThumbnail(0), nullptr);
    }
    // A new picture while the worker runs takes the strip over from it.
    const std::string small = files_.file("small.tif");
    ASSERT_TRUE(WriteTiff(small, 2, 60, 40));
    ASSERT_EQ(strip_->ShowEntry(big), 1);
    ASSERT_EQ(strip_->ShowEntry(small), 1);
    EXPECT_EQ(strip_->GetPageCount(), 2);
    EXPECT_EQ(strip_->GetPageBox()->count(), 2);
    ASSERT_TRUE(WaitForThumbnails());
    for (int page = 0; page < 2; ++page) {
        SharedDib* thumbnail = strip_->CopyThumbnail(page);
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->GetDib().GetWidth(), 60);
        thumbnail->Release();
    }
    // The viewer's idle work records the top item for the worker while it runs.
    ASSERT_EQ(strip_->ShowEntry(big), 1);
    EXPECT_EQ(strip_->UpdateFirstVisible(), 1);
    strip_->Clear();
    EXPECT_EQ(strip_->UpdateFirstVisible(), 0);
}

} // namespace
