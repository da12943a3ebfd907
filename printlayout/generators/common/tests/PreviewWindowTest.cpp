// The wizards' preview: fitted view, ten-percent zoom steps, scrolling kept in proportion and
// the grey surround, over a real page of the page type.

#include "printlayout/generators/common/PreviewWindow.h"
#include "printlayout/engine/Units.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Preview : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        page = MakePage(); // Letter, portrait
        preview.SetZoomListener([this](int zoom, bool canIn, bool canOut) {
            zooms.push_back(zoom);
            plusEnabled = canIn;
            minusEnabled = canOut;
        });
    }

    // A window whose fitted view is the given percentage of the page's full height.
    void ShowFittedAt(int percent)
    {
        preview.SetPage(page.get(), &pageStyle, &portrait);
        preview.ComputeFullSize();
        const double fullHeight = preview.logicalDpiY() * 11.0;
        preview.resize(400, static_cast<int>(fullHeight * (percent + 0.5) / 100));
        preview.FitToWindow();
        ASSERT_EQ(preview.GetFittedZoom(), percent);
        zooms.clear();
    }

    std::unique_ptr<CPaperSheetPage> page;
    int portrait = 1;
    int pageStyle = 0;
    PreviewWindow preview;
    std::vector<int> zooms;
    bool plusEnabled = false;
    bool minusEnabled = true;
};

TEST_F(Preview, ZoomInStepsToTheNextTenUpToAHundred)
{
    ShowFittedAt(37);
    EXPECT_FALSE(minusEnabled);
    for (int i = 0; i < 8; ++i)
        preview.ZoomIn();
    // The last press finds + disabled and changes nothing.
    EXPECT_EQ(zooms, (std::vector<int>{40, 50, 60, 70, 80, 90, 100}));
    EXPECT_FALSE(plusEnabled);
    EXPECT_TRUE(minusEnabled);
    EXPECT_EQ(preview.GetCanvasSize().height(), static_cast<int>(0.1 * preview.logicalDpiY() * 11 + 0.5) * 10);
}

TEST_F(Preview, ZoomOutBelowTheFitReturnsToTheFittedView)
{
    ShowFittedAt(37);
    const QSize fitted = preview.GetCanvasSize();
    preview.ZoomIn();
    preview.ZoomIn();
    EXPECT_EQ(preview.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    preview.ZoomOut();
    EXPECT_EQ(preview.GetZoom(), 40);
    preview.ZoomOut();
    EXPECT_EQ(preview.GetZoom(), 37);
    EXPECT_EQ(preview.GetCanvasSize(), fitted);
    EXPECT_FALSE(minusEnabled);
    EXPECT_TRUE(plusEnabled);
    EXPECT_EQ(preview.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(preview.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Preview, ZoomOutAtTheEndOfBothAxesStaysAtTheEnd)
{
    ShowFittedAt(37);
    for (int i = 0; i < 7; ++i)
        preview.ZoomIn();
    QScrollBar* h = preview.horizontalScrollBar();
    QScrollBar* v = preview.verticalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    preview.ZoomOut();
    ASSERT_GT(h->maximum(), 0);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_EQ(v->value(), v->maximum());

    // Half-way stays about half-way.
    h->setValue(h->maximum() / 2);
    preview.ZoomOut();
    EXPECT_NEAR(h->value(), h->maximum() / 2, 2);
}

TEST_F(Preview, SmallPageHasAGreySurround)
{
    ShowFittedAt(37);
    ASSERT_LT(preview.GetCanvasSize().width(), preview.viewport()->width());
    const QImage shot = preview.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() / 2) & 0xFFFFFF, PreviewWindow::kSurround);
    EXPECT_NE(shot.pixel(5, 5) & 0xFFFFFF, PreviewWindow::kSurround);
}

} // namespace

namespace {

TEST_F(Preview, TurningThePageExchangesItsSidesAndFitsTheWidth)
{
    ShowFittedAt(37);
    const QSize upright = preview.GetCanvasSize();
    portrait = 0;
    preview.SwapOrientation();
    EXPECT_EQ(page->GetPageDim(), CPageDim(11, 8.5, 1));
    const int* told = static_cast<const int*>(page->GetData("Portrait"));
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(*told, 0);
    const QSize turned = preview.GetCanvasSize();
    EXPECT_GT(turned.width(), turned.height());
    EXPECT_EQ(turned.width(), preview.width() - 4);
    EXPECT_NE(turned, upright);
}

} // namespace
