#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/DesignerSettings.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <memory>

namespace {

class PageView : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    // A page of width x height in unit, in a view of the given size; the view owns the page.
    CPage* Show(double width, double height, int unit, QSize viewSize)
    {
        page = new CPage;
        page->SetPageManager(nullptr, &settings);
        page->SetPageDim(CPageDim(width, height, unit));
        view = std::make_unique<CTemplateComposerView>();
        view->SetFrameSettings(&frame);
        view->resize(viewSize);
        view->SetPage(page);
        view->PageSized();
        return page;
    }

    CTool* AddTool(double x, double y, double w, double h, bool selected)
    {
        auto* tool = new CTool("Box");
        CToolDim dim(x, y, w, h, engine::UNIT_REAL);
        EXPECT_EQ(tool->PlaceOnPage(&dim, page), 1);
        if (selected)
            tool->Select(0, 1);
        return tool;
    }

    QImage Image() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void Mouse(QEvent::Type type, QPoint at)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }

    // Dark pixels of one row of the horizontal ruler band.
    int DarkInRow(const QImage& image, int y) const
    {
        const QRect h = view->HorizontalBand();
        int count = 0;
        for (int x = h.left() + 1; x < h.left() + h.width() - 1; ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return count;
    }

    int CountColour(const QImage& image, const QRect& area, QRgb colour) const
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
        return count;
    }

    CLayoutSettings settings;
    FrameSettings frame;
    CPage* page = nullptr;
    std::unique_ptr<CTemplateComposerView> view;
};

TEST_F(PageView, APageBelow150PixelsHasNoRulerBandAlongThatSide)
{
    // Tall and narrow: the page is drawn less than 150 pixels wide but well over 150 high.
    Show(2.0, 11.0, engine::UNIT_INCH, QSize(180, 700));
    ASSERT_LT(view->PageRect().width(), 150);
    ASSERT_GE(view->PageRect().height(), 150);
    const QImage image = Image();
    const int white = qRgb(255, 255, 255);
    EXPECT_EQ(CountColour(image, QRect(30, 6, image.width() - 32, 16), white), 0) << "no horizontal band";
    EXPECT_GT(CountColour(image, QRect(6, view->PageRect().top() + 2, 16, 100), white), 0) << "the vertical one";
}

TEST_F(PageView, MinorTicksVanishWhenCloserThanFourPixels)
{
    struct Case {
        double widthMm;
        bool minorShown;
    };
    // 10 mm major steps of two 5 mm divisions: at about 1.4 px/mm the divisions are 7 pixels
    // apart, at about 0.45 px/mm a little over 2.
    for (const Case c : {Case{210.0, true}, Case{1000.0, false}}) {
        Show(c.widthMm, 200.0, engine::UNIT_MILLIMETRE, QSize(520, 500));
        const QImage image = Image();
        const int majors = static_cast<int>(c.widthMm / 10);
        // The row just above the band's lower edge crosses every kind of tick.
        const int ticks = DarkInRow(image, view->HorizontalBand().top() + 18);
        if (c.minorShown)
            EXPECT_GT(ticks, majors * 3 / 2) << c.widthMm;
        else
            EXPECT_LE(ticks, majors + 1) << c.widthMm;
    }
}

TEST_F(PageView, TheLeftMarginGuideStopsOnePixelBeforeTheRightMargin)
{
    settings.showMargin = 1;
    Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
    page->SetMargins(CMarginDim(1.0, 1.0, 1.0, 1.0, engine::UNIT_INCH));
    const QRect r = view->PageRect(), m = view->MarginRect();
    Mouse(QEvent::MouseButtonPress, QPoint(r.left() + m.left(), 14));
    ASSERT_EQ(view->DragState(), 1);
    Mouse(QEvent::MouseMove, QPoint(r.right() + 40, 14));
    EXPECT_EQ(view->Marker().x1(), r.left() + m.left() + m.width() - 1);
    Mouse(QEvent::MouseMove, QPoint(r.left() - 40, 14));
    EXPECT_EQ(view->Marker().x1(), r.left()) << "nor go past the page's edge";
    Mouse(QEvent::MouseButtonRelease, QPoint(r.left() - 40, 14));
    EXPECT_EQ(view->DragState(), 0);
    EXPECT_TRUE(view->Marker().isNull());
}

TEST_F(PageView, AReleaseWithoutAGuideLeftOfThePageKeepsTheMargin)
{
    settings.showMargin = 1;
    frame.useMargin = 1;
    Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
    const CMarginDim before(1.0, 1.0, 1.0, 1.0, engine::UNIT_INCH);
    page->SetMargins(before);
    const QRect r = view->PageRect(), m = view->MarginRect();
    Mouse(QEvent::MouseButtonPress, QPoint(r.left() + m.left(), 14));
    ASSERT_EQ(view->DragState(), 1);
    Mouse(QEvent::MouseButtonRelease, QPoint(r.left() - 10, 14));
    EXPECT_EQ(page->GetMargins(), before);
}

TEST_F(PageView, ADraggedMarginIsSetWhenShownOrUsedAndTheGuideOnlyWhenShown)
{
    struct Case {
        int showMargin, useMargin;
        bool set;
    };
    for (const Case c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
        settings.showMargin = c.showMargin;
        frame.useMargin = c.useMargin;
        Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
        page->SetMargins(CMarginDim(1.0, 1.0, 1.0, 1.0, engine::UNIT_INCH));
        const QRect r = view->PageRect(), m = view->MarginRect();
        // The top margin, dragged down to 60 pixels below the page's top.
        Mouse(QEvent::MouseButtonPress, QPoint(14, r.top() + m.top()));
        ASSERT_EQ(view->DragState(), 3) << c.showMargin << c.useMargin;
        const int y = r.top() + 60;
        Mouse(QEvent::MouseMove, QPoint(14, y));
        const int guide = CountColour(Image(), QRect(5, y, 18, 1), qRgb(64, 64, 64));
        EXPECT_EQ(guide > 0, c.showMargin == 1) << c.showMargin << c.useMargin;
        Mouse(QEvent::MouseButtonRelease, QPoint(14, y));
        const double expected = c.set ? 60 * page->GetUnitToPixelHeightRatio() : 2540.0;
        EXPECT_NEAR(page->GetMargins().GetRealTop(), expected, 0.01) << c.showMargin << c.useMargin;
        EXPECT_NEAR(page->GetMargins().GetRealBottom(), 2540.0, 0.01);
    }
}

TEST_F(PageView, OnlyASelectionWithWidthAndHeightIsMarkedRedInTheRulers)
{
    struct Case {
        double width, height;
        bool marked;
    };
    for (const Case c : {Case{5000, 4000, true}, Case{0, 4000, false}, Case{5000, 0, false}}) {
        Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
        AddTool(2540, 2540, c.width, c.height, true);
        const QImage image = Image();
        const QRect h = view->HorizontalBand(), v = view->VerticalBand();
        const int red = CountColour(image, h, qRgb(255, 0, 0)) + CountColour(image, v, qRgb(255, 0, 0));
        EXPECT_EQ(red > 0, c.marked) << c.width << "x" << c.height;
    }
}

TEST_F(PageView, AlignmentAndSpacingNeedTwoAndThreeSelectedTools)
{
    struct Rule {
        UINT id;
        int least;
    };
    const Rule rules[] = {
        {ID_TC_DELETE, 1},           {ID_TC_CUT_BUTTON, 1},        {ID_TC_COPY, 1},
        {ID_TC_DUPLICATE, 1},        {ID_TC_ALIGN_LEFT, 2},        {ID_TC_SAME_SIZE, 2},
        {ID_TC_CENTER_VERTICAL, 1},  {ID_TC_CENTER_HORIZONTAL, 1}, {ID_TC_SPACE_VERTICAL, 3},
        {ID_TC_SPACE_HORIZONTAL, 3}, {ID_TC_ABUT_LEFT_TO_RIGHT, 2}, {ID_TC_ABUT_BOTTOM_TO_TOP, 2},
        {ID_TC_SELECT_NONE, 0},      {ID_TC_PAGE_PROPERTIES, 0},
    };
    Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
    for (int i = 0; i < 3; ++i)
        AddTool(500 + 3000 * i, 500, 1000, 1000, false);
    for (int selected = 0; selected <= 3; ++selected) {
        for (int i = 0; i < 3; ++i)
            page->GetToolAt(i)->Select(0, i < selected ? 1 : 0);
        for (const Rule& rule : rules) {
            CmdUI ui(rule.id);
            ASSERT_TRUE(view->OnUpdateCommand(ui)) << rule.id;
            EXPECT_EQ(ui.IsEnabled(), selected >= rule.least) << rule.id << " with " << selected;
        }
    }
}

TEST_F(PageView, CommandsWithoutAPageAreOffAndSelectNoneOnAnEmptyPageDoesNothing)
{
    view = std::make_unique<CTemplateComposerView>();
    for (UINT id : {ID_TC_SELECT_NONE, ID_TC_PAGE_PROPERTIES, ID_TC_SELECT_ALL, ID_TC_DELETE}) {
        CmdUI ui(id);
        view->OnUpdateCommand(ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
        EXPECT_TRUE(view->OnCommand(id)) << id;
    }
    Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
    CmdUI all(ID_TC_SELECT_ALL);
    view->OnUpdateCommand(all);
    EXPECT_FALSE(all.IsEnabled());
    EXPECT_TRUE(view->OnCommand(ID_TC_SELECT_NONE));
    EXPECT_EQ(page->GetNumTools(), 0);
    EXPECT_FALSE(page->IsModified());
}

TEST_F(PageView, SelectAllThenAlignLeftMovesEveryToolToTheLeftmost)
{
    Show(8.5, 11.0, engine::UNIT_INCH, QSize(600, 700));
    AddTool(500, 500, 1000, 1000, false);
    AddTool(3000, 2500, 1000, 1000, false);
    ASSERT_TRUE(view->OnCommand(ID_TC_SELECT_ALL));
    EXPECT_EQ(page->GetNumSelected(), 2);
    ASSERT_TRUE(view->OnCommand(ID_TC_ALIGN_LEFT));
    EXPECT_DOUBLE_EQ(page->GetToolAt(1)->GetDim().GetRealXPos(), 500);
    ASSERT_TRUE(view->OnCommand(ID_TC_SELECT_NONE));
    EXPECT_EQ(page->GetNumSelected(), 0);
}

} // namespace
