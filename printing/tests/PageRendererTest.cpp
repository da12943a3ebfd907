// The page renderer: the effects' measures and pixels, the previews, contact-sheet pages at
// device size and the drawing of one cell's picture on a device.

#include "core/ColourManagementBlock.h"
#include "printing/PageEffects.h"
#include "printing/PageRenderer.h"
#include "printing/PrintResources.h"
#include "printing/tests/RenderFixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>

using namespace printing;
using printtest::Answers;
using printtest::RecordingCanvas;

namespace {

QImage White(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(PageEffects, ShadowAndBandMeasures)
{
    struct Case {
        RECT rect;
        int d, f;
        double step;
        int fadeBand, bevelBand;
    };
    const Case cases[] = {
        {{10, 10, 110, 90}, 6, 0, 0.16, 6, 2},        // 100 x 80: d raised to 6
        {{0, 0, 20, 20}, 6, 0, 0.16, 2, 2},           // fade band floor(1.6) raised to 2
        {{0, 0, 300, 300}, 15, 2, 0.06, 24, 6},
        {{0, 0, 3000, 2000}, 100, 14, 0.01, 160, 40}, // d held to 100
    };
    for (const Case& c : cases) {
        const ShadowMeasures m = DropShadowMeasures(c.rect);
        EXPECT_EQ(m.d, c.d) << c.rect.right;
        EXPECT_EQ(m.f, c.f) << c.rect.right;
        EXPECT_DOUBLE_EQ(m.step, c.step) << c.rect.right;
        EXPECT_EQ(EdgeFadeBand(c.rect), c.fadeBand) << c.rect.right;
        EXPECT_EQ(BevelBand(c.rect), c.bevelBand) << c.rect.right;
    }
}

TEST(PageEffects, AShadowFadesIntoThePageBySteps)
{
    QImage page = White(200, 200);
    const RECT picture{10, 10, 110, 90};  // d 6, f 0, step 0.16
    DrawDropShadowFades(page, picture, RGB(0, 0, 0));
    // new = (1 - a) x 0 + a x 255, cut toward zero; a = 0.16, 0.32, ... from the first column.
    EXPECT_EQ(qRed(page.pixel(111, 50)), 40);
    EXPECT_EQ(qRed(page.pixel(112, 50)), 81);
    EXPECT_EQ(qRed(page.pixel(115, 50)), 204);
    EXPECT_EQ(qRed(page.pixel(116, 50)), 255);  // past the fade
    EXPECT_EQ(qRed(page.pixel(50, 91)), 40);    // the bottom fade
    EXPECT_EQ(qRed(page.pixel(111, 15)), 40);   // top-right corner, one step from its centre
    EXPECT_EQ(qRed(page.pixel(111, 12)), 255);  // above the corner's rows
}

TEST(PageEffects, EdgeFadeAndBevelPixels)
{
    QImage picture = White(20, 20);
    DrawEdgeFade(picture, RECT{0, 0, 19, 19}, RGB(255, 0, 0));
    // Band 2, w 0.5: ring 0 half colour, the corner 0.52 colour, ring 1 all picture.
    EXPECT_EQ(picture.pixel(10, 0), qRgb(255, 127, 127));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 122, 122));
    EXPECT_EQ(picture.pixel(10, 1), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(10, 10), qRgb(255, 255, 255));

    QImage grey(100, 100, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    DrawBevel(grey, RECT{0, 0, 99, 99});
    EXPECT_EQ(qRed(grey.pixel(50, 0)), 125);   // top x 1.25
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 156);    // top-left corner x 1.5625
    EXPECT_EQ(qRed(grey.pixel(99, 50)), 75);   // right x 0.75
    EXPECT_EQ(qRed(grey.pixel(99, 99)), 56);   // bottom-right x 0.5625
    EXPECT_EQ(qRed(grey.pixel(50, 50)), 100);
}

// Rings and fades of pictures narrower than their bands, and at and past the image's edges, write
// nothing outside the image (ASan watches).
TEST(PageEffects, EveryPixelStaysInsideTheImage)
{
    const RECT rects[] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {8, 8, 9, 9}, {-5, -5, 3, 3}, {7, 7, 40, 40}, {-50, 2, 60, 4}};
    for (const RECT& r : rects) {
        QImage image = White(10, 10);
        DrawBevel(image, r);
        DrawEdgeFade(image, r, RGB(10, 20, 30));
        DrawDropShadowFades(image, r, RGB(0, 0, 0));
        QPainter painter(&image);
        DrawShadowCore(painter, r, RGB(0, 0, 0));
        DrawQuickDropShadow(painter, r, RGB(0, 0, 0));
        DrawQuickEdgeFade(painter, r, RGB(0, 0, 0));
        EXPECT_EQ(image.size(), QSize(10, 10));
    }
}

class PageRenderer : public printtest::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        state_->PlacePreviewPage(RECT{0, 0, 255, 330});  // a tenth of the letter page
    }

    // A contact-sheet page of one cell whose picture lies at the rectangle.
    PrintCell& PlaceSheetCell(Image* picture, int left, int top, int width, int height)
    {
        state_->mode = 2;
        state_->contactSheet.siThumbFrame = {width + 60, height + 60};
        PrintCell cell;
        cell.picture = picture;
        cell.cellLeft = left - 30;
        cell.cellTop = top - 30;
        cell.pictureBox = RECT{left - 10, top - 10, left + width + 10, top + height + 10};
        cell.left = left;
        cell.top = top;
        cell.width = width;
        cell.height = height;
        if (state_->pages.empty())
            state_->pages.emplace_back();
        state_->pages.front().push_back(cell);
        state_->pageCount = 1;
        renderer_->firstLayoutDone = true;
        return state_->pages.front().back();
    }
};

TEST_F(PageRenderer, AnOverflowingPictureShowsRedOutsideTheDottedOutline)
{
    Image* picture = AddPicture(WriteJpeg("wide.jpg", 100, 80));
    const PrintCell& cell = PlaceFullPage(picture, 100, 1000, 1000, 800);  // the printable area starts at 300
    PreviewPictures pictures;
    QImage green(100, 80, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    pictures.Put(cell, green);
    const QImage preview = renderer_->PaintPreview(pictures);
    ASSERT_EQ(preview.size(), QSize(255, 330));
    EXPECT_EQ(preview.pixel(20, 140), qRgb(255, 0, 0));  // page x 200: outside the margin
    EXPECT_EQ(preview.pixel(60, 140), qRgb(0, 200, 0));  // inside it the picture
    EXPECT_EQ(preview.pixel(5, 140), qRgb(255, 255, 255));
    int dots = 0;  // the printable area's dotted top edge, page y 300
    for (int x = 30; x < 225; ++x)
        dots += preview.pixel(x, 30) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(dots, 40);
    EXPECT_LT(dots, 160);
}

TEST_F(PageRenderer, APictureStillDecodingIsGrey)
{
    Image* picture = AddPicture(WriteJpeg("later.jpg", 100, 80));
    PlaceFullPage(picture, 500, 500, 1000, 800);
    const QImage preview = renderer_->PaintPreview(PreviewPictures());
    EXPECT_EQ(preview.pixel(80, 80), qRgb(128, 128, 128));
}

TEST_F(PageRenderer, AFailedLayoutShowsOnlyItsMessage)
{
    Image* picture = AddPicture(WriteJpeg("any.jpg", 100, 80));
    PlaceFullPage(picture, 500, 500, 1000, 800);
    state_->layoutFailed = true;
    const QImage preview = renderer_->PaintPreview(PreviewPictures());
    int dark = 0, elsewhere = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            if (preview.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            (std::abs(y - preview.height() / 2) < 60 ? dark : elsewhere)++;
        }
    EXPECT_GT(dark, 0);         // the text, in the middle
    EXPECT_EQ(elsewhere, 0);    // no page, outline or picture
}

TEST_F(PageRenderer, AnUnreadableFramePictureLeavesTheSolidFrame)
{
    Image* picture = AddPicture(WriteJpeg("cell.jpg", 100, 80));
    PlaceSheetCell(picture, 400, 400, 300, 240);
    ContactSheetFormat& sheet = state_->contactSheet;
    sheet.fUseFrame = 1;
    sheet.fUseFrameSolidColor = 0;
    const std::string broken = files_.file("frame.jpg");
    std::ofstream(broken) << "not a picture";
    sheet.strFrameImageFN = broken;
    PrintCanvas device;
    QImage page = renderer_->RenderContactSheetPage(1, device);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixel(380, 380), qRgb(215, 215, 255));  // clrFrame, inside the cell, outside the box

    sheet.strFrameImageFN = WriteJpeg("red.jpg", 10, 10, QColor(255, 0, 0));
    page = renderer_->RenderContactSheetPage(1, device);
    EXPECT_GT(qRed(page.pixel(380, 380)), 200);
    EXPECT_LT(qGreen(page.pixel(380, 380)), 60);
}

TEST_F(PageRenderer, AJpegGoesThroughOnlyWithoutBevelOrFade)
{
    Answers answers;
    const std::string path = WriteJpeg("photo.jpg", 200, 150);
    Image* picture = AddPicture(path);
    state_->fullPage.bUseExifPrinting = 1;
    PrintCell& page = PlaceFullPage(picture, 300, 300, 400, 300);
    RecordingCanvas printer(nullptr, kAllRasterCaps, true);
    EXPECT_EQ(renderer_->DrawCellPicture(page, printer, true, true), 1);
    ASSERT_EQ(printer.drawn.passedThrough.size(), 1u);
    EXPECT_EQ(printer.drawn.passedThrough[0], path);

    for (int effect = 0; effect < 2; ++effect) {
        state_->pages.clear();
        PlaceSheetCell(picture, 400, 400, 200, 150);
        state_->contactSheet.bUseExifPrinting = 1;
        state_->contactSheet.fUseBevelEdges = effect == 0;
        state_->contactSheet.fUseColorEdgeFrame = effect == 1;
        RecordingCanvas sheetPrinter(nullptr, kAllRasterCaps, true);
        EXPECT_FALSE(renderer_->RenderContactSheetPage(1, sheetPrinter).isNull());
        EXPECT_TRUE(sheetPrinter.drawn.passedThrough.empty()) << effect;
    }
    EXPECT_TRUE(answers.texts.empty());
}

// A selection, a turn, resampling or colour management take the bitmap way.
TEST_F(PageRenderer, AnythingDoneToTheJpegTakesTheBitmapWay)
{
    Answers answers;
    Image* picture = AddPicture(WriteJpeg("photo.jpg", 200, 150));
    state_->fullPage.bUseExifPrinting = 1;
    ColourManagementBlock managed;
    managed.enabled = 1;
    const std::function<void(PrintCell&)> changes[] = {
        [&](PrintCell&) { state_->sourceRect = RECT{10, 10, 100, 100}; },
        [&](PrintCell& cell) { cell.rotated = 1; },
        [&](PrintCell&) {
            state_->fullPage.netDPI = 150;
            state_->fullPage.nFilter = 5;
        },
        [&](PrintCell&) { renderer_->colour = &managed; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        state_->sourceRect = RECT{0, 0, 0, 0};
        state_->fullPage.netDPI = 0;
        renderer_->colour = nullptr;
        state_->pages.clear();
        PrintCell& cell = PlaceFullPage(picture, 300, 300, 400, 300);
        changes[i](cell);
        RecordingCanvas printer(nullptr, kAllRasterCaps, true);
        EXPECT_EQ(renderer_->DrawCellPicture(cell, printer, true, true), 1) << i;
        EXPECT_TRUE(printer.drawn.passedThrough.empty()) << i;
        EXPECT_EQ(printer.drawn.sizes.size(), 1u) << i;
    }
    EXPECT_TRUE(answers.texts.empty());
}

TEST_F(PageRenderer, TheDefaultFilterLeavesTheScalingToThePrinter)
{
    Answers answers;
    DeviceMetrics fine;
    fine.physicalWidth = 5100;
    fine.physicalHeight = 6600;
    fine.logPixelsX = fine.logPixelsY = 600;
    state_->SetPageMetrics(fine);
    Image* picture = AddPicture(WriteJpeg("photo.jpg", 800, 600));
    state_->fullPage.netDPI = 300;
    for (const int filter : {-1, 5}) {
        state_->fullPage.nFilter = filter;
        state_->pages.clear();
        PrintCell& cell = PlaceFullPage(picture, 600, 600, 400, 300);
        RecordingCanvas printer(nullptr, kAllRasterCaps);
        EXPECT_EQ(renderer_->DrawCellPicture(cell, printer, true, true), 1);
        ASSERT_EQ(printer.drawn.sizes.size(), 1u);
        if (filter < 0)
            EXPECT_LT(printer.drawn.sizes[0].width(), 300);  // decoded near 300 ppi, not resampled
        else
            EXPECT_EQ(printer.drawn.sizes[0], QSize(400, 300));
        EXPECT_EQ(printer.drawn.targets[0], QRect(600, 600, 400, 300));
    }
}

// Cells of one and two pixels, at the page's corners and past its edge, with every effect.
TEST_F(PageRenderer, TinyCellsWithEveryEffect)
{
    Answers answers;
    Image* picture = AddPicture(WriteJpeg("dot.jpg", 8, 8));
    const QRect cells[] = {{0, 0, 1, 1}, {2548, 3298, 2, 2}, {2549, 3299, 1, 1}, {2549, 3299, 3, 3}, {-1, -1, 2, 2}};
    for (const QRect& c : cells)
        PlaceSheetCell(picture, c.left(), c.top(), c.width(), c.height());
    ContactSheetFormat& sheet = state_->contactSheet;
    sheet.siThumbFrame = {2, 2};
    sheet.fUseFrame = sheet.fUseColorMatte = sheet.fUseBevelEdges = sheet.fUseColorEdgeFrame = 1;
    sheet.fUseDropShadow = 1;
    sheet.fUseCaption = 1;
    sheet.strCaptionText = "x";
    for (PrintCell& cell : state_->pages.front())
        cell.captionText = "x";
    PrintCanvas device;
    EXPECT_FALSE(renderer_->RenderContactSheetPage(1, device).isNull());
    EXPECT_EQ(renderer_->PaintContactSheetPreview(1, PreviewPictures()).size(), QSize(255, 330));
}

}  // namespace
