#include "printlayout/composer/HostQuery.h"
#include "printlayout/composer/DesignerSettings.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/MarginInfo.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// Records what the host query makes the page do.
class RecordingPage : public CPage {
public:
    void DrawPage(int quality, QPainter& painter) override
    {
        ++draws;
        CPage::DrawPage(quality, painter);
    }
    int draws = 0;
};

class HostQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        child = std::make_unique<CChildFrame>(false);
        page = new RecordingPage;
        page->SetPageManager(nullptr, &settings);
        page->SetPageDim(CPageDim(8.5, 11.0, engine::UNIT_INCH));
        child->View()->SetPage(page);
        query.SetChildSource([this] { return withChild ? child.get() : nullptr; });
    }
    void TearDown() override { GetGlobalPageManager()->GetSettings().showRulers = rulersBefore; }

    CTool* AddTool(int calendar)
    {
        auto* tool = new CTool("Calendar");
        CToolDim dim(500, 500, 1000, 1000, engine::UNIT_REAL);
        EXPECT_EQ(tool->PlaceOnPage(&dim, page), 1);
        tool->SetData("Calendar", &calendar);
        return tool;
    }

    CLayoutSettings settings;
    std::unique_ptr<CChildFrame> child;
    RecordingPage* page = nullptr;
    ComposerQuery query;
    bool withChild = true;
    int rulersBefore = GetGlobalPageManager()->GetSettings().showRulers;
};

TEST_F(HostQuery, AnswersByCode)
{
    struct Case {
        const char* what;
        int code;
        int calendars; // tools with a non-zero "Calendar"
        int in;        // the caller's value
        int result;
        int out;
    };
    const Case cases[] = {
        {"one calendar leaves the caller's value", HQ_MANY_CALENDARS, 1, 7, 1, 7},
        {"two calendars give 1", HQ_MANY_CALENDARS, 2, 7, 1, 1},
        {"an unknown code", 99, 0, 7, 0, 7},
        {"the palette's chosen tool without a palette", HQ_CHOSEN_TOOL, 0, 7, 1, -1},
    };
    for (const Case& c : cases) {
        while (page->GetNumTools() > 0)
            page->RemoveTool(page->GetToolAt(0), 1);
        for (int i = 0; i < c.calendars; ++i)
            AddTool(1);
        AddTool(0);
        int value = c.in;
        EXPECT_EQ(query.Query(c.code, &value), c.result) << c.what;
        EXPECT_EQ(value, c.out) << c.what;
    }
    withChild = false;
    int value = 7;
    query.Query(HQ_MANY_CALENDARS, &value);
    EXPECT_EQ(value, 0) << "no active page";
}

TEST_F(HostQuery, DrawPageNeedsBothTheViewAndThePainter)
{
    PageDrawQuery draw{child->View(), nullptr};
    EXPECT_EQ(query.Query(HQ_DRAW_PAGE, &draw), 0);
    EXPECT_EQ(page->draws, 0);
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    draw.painter = &painter;
    EXPECT_EQ(query.Query(HQ_DRAW_PAGE, &draw), 1);
    EXPECT_EQ(page->draws, 1);
}

TEST_F(HostQuery, HandOverIsSetOnlyByANonZeroValue)
{
    int zero = 0, one = 1;
    EXPECT_EQ(query.Query(HQ_SET_HAND_OVER, nullptr), 0);
    EXPECT_EQ(query.Query(HQ_SET_HAND_OVER, &zero), 1);
    EXPECT_EQ(query.Query(HQ_HAND_OVER, nullptr), 0);
    EXPECT_EQ(query.Query(HQ_SET_HAND_OVER, &one), 1);
    EXPECT_EQ(query.Query(HQ_HAND_OVER, nullptr), 1);
    EXPECT_TRUE(query.HandOverMode());
}

TEST_F(HostQuery, RulerSizeFollowsTheRulerSetting)
{
    int size = -1;
    GetGlobalPageManager()->GetSettings().showRulers = 0;
    EXPECT_EQ(query.Query(HQ_RULER_SIZE, &size), 1);
    EXPECT_EQ(size, 0);
    GetGlobalPageManager()->GetSettings().showRulers = 1;
    query.Query(HQ_RULER_SIZE, &size);
    EXPECT_EQ(size, CTemplateComposerView::kRulerSize);
}

TEST_F(HostQuery, KeptValueAndModifiedFlag)
{
    int value = 42;
    EXPECT_EQ(query.Query(HQ_KEEP_VALUE, &value), 0);
    EXPECT_EQ(query.Query(HQ_KEPT_VALUE, nullptr), 42);
    EXPECT_EQ(query.Query(HQ_KEEP_ONE, nullptr), 0);
    EXPECT_EQ(query.Query(HQ_KEPT_VALUE, nullptr), 1);
    int warn = -1;
    query.Query(HQ_DROP_TEXT_WARNING, &warn);
    EXPECT_EQ(warn, 0);
    EXPECT_FALSE(child->Document().IsModified());
    EXPECT_EQ(query.Query(HQ_MODIFIED, nullptr), 1);
    EXPECT_TRUE(child->Document().IsModified());
}

TEST_F(HostQuery, AChangedPictureMarksTheActivePageChangedAndRedrawsIt)
{
    // As the engine's picture commands report a picture they changed.
    for (int code : {HQ_AFTER_IMAGE_CHANGE, HQ_TEXT_STYLE}) {
        auto* fresh = new RecordingPage;
        fresh->SetPageManager(nullptr, &settings);
        fresh->SetPageDim(CPageDim(8.5, 11.0, engine::UNIT_INCH));
        child->View()->SetPage(fresh);
        delete page;
        page = fresh;
        ASSERT_FALSE(page->IsModified());
        int style = 1;
        EXPECT_EQ(query.Query(code, &style), 1) << code;
        EXPECT_TRUE(page->IsModified()) << code;
    }
    withChild = false;
    EXPECT_EQ(query.Query(HQ_AFTER_IMAGE_CHANGE, nullptr), 1) << "without a page nothing happens";
}

TEST_F(HostQuery, StylesReachEveryToolOrOnlyTextTools)
{
    CTool* plain = AddTool(0);
    CTool* text = AddTool(0);
    int one = 1;
    text->SetData("Text", &one);
    int style = 5;
    EXPECT_EQ(query.Query(HQ_TEXT_STYLE, &style), 1);
    EXPECT_EQ(plain->GetData("TextToolApplyStyle"), nullptr);
    ASSERT_NE(text->GetData("TextToolApplyStyle"), nullptr);
    EXPECT_EQ(query.Query(HQ_CALENDAR_STYLE, &style), 1);
    EXPECT_NE(plain->GetData("CalApplyStyle"), nullptr);
    EXPECT_NE(text->GetData("CalApplyStyle"), nullptr);
}

TEST_F(HostQuery, PrinterMarginsLeaveTheUsersOwnAndOtherwiseFollowThePrinter)
{
    FrameSettings frame;
    query.SetFrameSettings(&frame);
    const CMarginDim own(1.0, 1.0, 1.0, 1.0, engine::UNIT_INCH);
    page->SetMargins(own);
    frame.customMargin = 1;
    frame.useMargin = 1;
    EXPECT_EQ(query.Query(HQ_PRINTER_MARGINS, page), 1);
    EXPECT_DOUBLE_EQ(page->GetMargins().GetRealLeft(), own.GetRealLeft()) << "the user's own stay";

    frame.customMargin = 0;
    frame.useMargin = 0;
    query.Query(HQ_PRINTER_MARGINS, page);
    EXPECT_EQ(page->GetMargins().GetRealLeft(), 0) << "no printer margin in use";
    EXPECT_EQ(page->GetMargins().GetRealBottom(), 0);

    // A printer that does not exist gives no margins and says why.
    frame.useMargin = 1;
    frame.currentPrinter = "no such printer here";
    page->SetMargins(own);
    query.Query(HQ_PRINTER_MARGINS, page);
    EXPECT_EQ(CMarginInfo::GetLastError(), CMarginInfo::MARGIN_NO_PRINTER);
    EXPECT_EQ(page->GetMargins().GetRealTop(), 0);
}

} // namespace
