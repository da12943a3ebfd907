#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

namespace {

CTool* AddBox(CPage& page, double x, double y, double w, double h)
{
    auto* tool = new CTool("Box");
    CToolDim dim(x, y, w, h, engine::UNIT_REAL);
    EXPECT_EQ(tool->PlaceOnPage(&dim, &page), 1);
    return tool;
}

struct Rect {
    double x, y, w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << '(' << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ')';
}

Rect RectOf(const CTool* tool)
{
    const CToolDim& d = tool->GetDim();
    return {d.GetRealXPos(), d.GetRealYPos(), d.GetRealWidth(), d.GetRealHeight()};
}

// Pages are windows: the cases run under the test application.
class PageCase : public ::testing::Test {
protected:
    PageCase() { uitest::TestApplication(); }
};

// Three selected tools: a at (100, 100) 200x100, b at (1000, 400) 400x300, c at (500, 2000) 100x50.
class ThreeTools : public PageCase {
protected:
    void SetUp() override
    {
        a = AddBox(page, 100, 100, 200, 100);
        b = AddBox(page, 1000, 400, 400, 300);
        c = AddBox(page, 500, 2000, 100, 50);
        page.SelectAll(1);
    }
    std::vector<Rect> Rects() const { return {RectOf(a), RectOf(b), RectOf(c)}; }

    CPage page;
    CTool* a = nullptr;
    CTool* b = nullptr;
    CTool* c = nullptr;
};

TEST_F(ThreeTools, AlignToTheSelectionRectangle)
{
    struct Case {
        const char* name;
        int (CPage::*align)();
        std::vector<Rect> expected;
    } cases[] = {
        {"left", &CPage::LeftAlignSelectedTools, {{100, 100, 200, 100}, {100, 400, 400, 300}, {100, 2000, 100, 50}}},
        {"right", &CPage::RightAlignSelectedTools, {{1200, 100, 200, 100}, {1000, 400, 400, 300}, {1300, 2000, 100, 50}}},
        {"top", &CPage::TopAlignSelectedTools, {{100, 100, 200, 100}, {1000, 100, 400, 300}, {500, 100, 100, 50}}},
        {"bottom", &CPage::BottomAlignSelectedTools, {{100, 1950, 200, 100}, {1000, 1750, 400, 300}, {500, 2000, 100, 50}}},
        {"centre x", &CPage::CenterHorizontalSelectedTools, {{650, 100, 200, 100}, {550, 400, 400, 300}, {700, 2000, 100, 50}}},
        {"centre y", &CPage::CenterVerticalSelectedTools, {{100, 1025, 200, 100}, {1000, 925, 400, 300}, {500, 1050, 100, 50}}},
        {"width", &CPage::WidthAlignSelectedTools, {{100, 100, 200, 100}, {1000, 400, 200, 300}, {500, 2000, 200, 50}}},
        {"height", &CPage::HeightAlignSelectedTools, {{100, 100, 200, 100}, {1000, 400, 400, 100}, {500, 2000, 100, 100}}},
        {"size", &CPage::SizeAlignSelectedTools, {{100, 100, 200, 100}, {1000, 400, 200, 100}, {500, 2000, 200, 100}}},
    };
    for (const Case& test : cases) {
        CPage fresh;
        CTool* t[] = {AddBox(fresh, 100, 100, 200, 100), AddBox(fresh, 1000, 400, 400, 300), AddBox(fresh, 500, 2000, 100, 50)};
        fresh.SelectAll(1);
        EXPECT_EQ((fresh.*test.align)(), 3) << test.name;
        EXPECT_EQ((std::vector<Rect>{RectOf(t[0]), RectOf(t[1]), RectOf(t[2])}), test.expected) << test.name;
    }
}

TEST_F(ThreeTools, AToolSelectedAloneIsCentredOnThePage)
{
    page.SetPageDim(CPageDim(8.5, 11.0, engine::UNIT_INCH)); // 21590 x 27940
    page.SelectAll(0);
    b->Select(0, 1);
    EXPECT_EQ(page.LeftAlignSelectedTools(), 0) << "aligning needs two";
    EXPECT_EQ(page.CenterHorizontalSelectedTools(), 1);
    EXPECT_EQ(page.CenterVerticalSelectedTools(), 1);
    EXPECT_EQ(RectOf(b), (Rect{(21590 - 400) / 2.0, (27940 - 300) / 2.0, 400, 300}));
    EXPECT_EQ(RectOf(a), (Rect{100, 100, 200, 100}));
}

TEST_F(ThreeTools, AbutPutsEachAgainstTheOneBefore)
{
    EXPECT_EQ(page.AbutLeftToRight(), 3);
    EXPECT_EQ(Rects(), (std::vector<Rect>{{100, 100, 200, 100}, {400, 400, 400, 300}, {300, 2000, 100, 50}}));
    EXPECT_EQ(page.AbutTopToBottom(), 3);
    EXPECT_EQ(Rects(), (std::vector<Rect>{{100, 100, 200, 100}, {400, 200, 400, 300}, {300, 500, 100, 50}}));
    c->GetDim().SetRealXPos(2000);
    EXPECT_EQ(page.AbutRightToLeft(), 3); // c's right edge is the furthest: c stays, then b, then a
    EXPECT_EQ(Rects(), (std::vector<Rect>{{1400, 100, 200, 100}, {1600, 200, 400, 300}, {2000, 500, 100, 50}}));
    EXPECT_EQ(page.AbutBottomToTop(), 3); // c stays, then b, then a
    EXPECT_EQ(Rects(), (std::vector<Rect>{{1400, 100, 200, 100}, {1600, 200, 400, 300}, {2000, 500, 100, 50}}));
}

TEST_F(ThreeTools, SpaceLeavesEqualGapsAndKeepsTheOuterTools)
{
    EXPECT_EQ(page.SpaceHorizontalSelectedTools(), 3);
    // Span 100 .. 1400 holds 700 of widths: two gaps of 300, in x order a, c, b.
    EXPECT_EQ(Rects(), (std::vector<Rect>{{100, 100, 200, 100}, {1000, 400, 400, 300}, {600, 2000, 100, 50}}));
    EXPECT_EQ(page.SpaceVerticalSelectedTools(), 3);
    // Span 100 .. 2050 holds 450 of heights: gaps of 750, in y order a, b, c.
    EXPECT_EQ(Rects(), (std::vector<Rect>{{100, 100, 200, 100}, {1000, 950, 400, 300}, {600, 2000, 100, 50}}));
    c->Select(0, 0);
    EXPECT_EQ(page.SpaceHorizontalSelectedTools(), 0);
}

TEST_F(ThreeTools, SelectionRectangleAndNothingSelected)
{
    double l = 0, t = 0, r = 0, bt = 0;
    ASSERT_TRUE(page.FindSelectedToolsRect(l, t, r, bt));
    EXPECT_EQ((Rect{l, t, r, bt}), (Rect{100, 100, 1400, 2050}));
    page.SelectAll(0);
    EXPECT_FALSE(page.FindSelectedToolsRect(l, t, r, bt));
    EXPECT_EQ(page.LeftAlignSelectedTools(), 0);
    EXPECT_EQ(page.AbutLeftToRight(), 0);
}

TEST_F(ThreeTools, RingsCloseAndSurviveRemovals)
{
    page.SelectAll(0);
    a->Select(0, 1);
    c->Select(0, 1);
    EXPECT_TRUE(page.IsLinkAvailable());
    EXPECT_EQ(page.OnLink(), 1);
    EXPECT_FALSE(page.IsLinkAvailable());
    EXPECT_EQ(page.OnLink(), 0) << "nothing left to link";
    EXPECT_EQ(a->GetNextInGroup(), c);
    EXPECT_EQ(c->GetNextInGroup(), a);
    EXPECT_EQ(b->GetNextInGroup(), b);
    b->LinkToGroup(a);
    EXPECT_EQ(a->GroupSize(), 3);
    EXPECT_EQ(a->GetNextInGroup(), b);
    EXPECT_EQ(b->GetNextInGroup(), c);
    page.SelectAll(0);
    b->Select(0, 1);
    page.SelectLinked();
    EXPECT_EQ(page.GetNumSelected(), 3);
    EXPECT_EQ(page.RemoveTool(b, 1), 1);
    EXPECT_EQ(a->GetNextInGroup(), c);
    EXPECT_EQ(c->GetNextInGroup(), a);
    EXPECT_EQ(a->CheckGroup(), 1);
    a->RepairGroup();
    EXPECT_EQ(a->GroupSize(), 1);
    EXPECT_EQ(c->GroupSize(), 1);
}

TEST_F(ThreeTools, APressSelectsTheFrontToolUnderItAndFocusesIt)
{
    page.SetPageDim(CPageDim(2540, 2540, engine::UNIT_REAL));
    page.resize(120, 120);
    page.ViewHasSized(120, 120); // 100 x 100 pixels from (10, 10): 25.4 real units a pixel
    page.SelectAll(0);
    a->SetDim(CToolDim(0, 0, 1270, 1270, engine::UNIT_REAL));
    b->SetDim(CToolDim(635, 635, 1270, 1270, engine::UNIT_REAL));
    auto press = [&](QPoint at, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(QEvent::MouseButtonPress, at, page.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(&page, &event);
    };
    press({45, 45}, Qt::NoModifier); // a and b overlap here: b is in front
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(page.GetFocussedTool(), b);
    press({15, 15}, Qt::ControlModifier);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    EXPECT_EQ(page.GetFocussedTool(), a);
    press({15, 15}, Qt::ControlModifier);
    EXPECT_FALSE(a->IsSelected()) << "Ctrl takes a selected tool out";
    EXPECT_EQ(page.GetFocussedTool(), nullptr);
    press({105, 105}, Qt::NoModifier);
    EXPECT_EQ(page.GetNumSelected(), 0) << "a press on no tool clears the selection";
    b->Select(0, 1);
    EXPECT_EQ(page.RemoveTool(b, 1), 1);
    EXPECT_EQ(page.GetFocussedTool(), nullptr) << "a tool gone is no longer focused";
}

TEST_F(ThreeTools, ZOrderAndIndexesAreChecked)
{
    EXPECT_EQ(page.MoveToolToFront(a), 1);
    EXPECT_EQ(page.GetToolIndex(a), 2);
    EXPECT_EQ(page.MoveToolToBack(c), 1);
    EXPECT_EQ(page.GetToolAt(0), c);
    EXPECT_EQ(page.MoveToolForward(c), 1);
    EXPECT_EQ(page.GetToolAt(1), c);
    EXPECT_EQ(page.MoveToolBack(c), 1);
    EXPECT_EQ(page.MoveToolBack(c), 1); // already at the back: stays
    EXPECT_EQ(page.GetToolAt(0), c);
    for (int bad : {-1, 3, 1 << 30})
        EXPECT_EQ(page.GetToolAt(bad), nullptr) << bad;
    CTool stranger("Box");
    EXPECT_EQ(page.GetToolIndex(&stranger), -1);
    EXPECT_EQ(page.RemoveTool(&stranger, 0), 0);
    EXPECT_EQ(page.MoveToolToFront(&stranger), 0);
    EXPECT_EQ(page.MoveToolToFront(nullptr), 0);
    EXPECT_EQ(page.SetCurrentStyle(0), 0); // the base page has no styles
    EXPECT_EQ(page.SetCurrentStyle(-1), 0);
    EXPECT_EQ(a->PlaceOnPage(nullptr, &page), 0); // already placed
    EXPECT_EQ(page.GetNumTools(), 3);
}

TEST_F(ThreeTools, DeleteSelectedKeepsTheOthers)
{
    b->Select(0, 0);
    b->LinkToGroup(a);
    page.DeleteSelectedTools();
    ASSERT_EQ(page.GetNumTools(), 1);
    EXPECT_EQ(page.GetToolAt(0), b);
    EXPECT_EQ(b->GetNextInGroup(), b);
}

TEST_F(ThreeTools, EachRingIsWrittenOnceAtItsFirstMember)
{
    c->LinkToGroup(a); // ring a, c; b alone
    std::unique_ptr<CXMLTreeNode> root(page.BuildXMLTreeNode(2));
    ASSERT_NE(root, nullptr);
    const CXMLTreeNode* list = root->FindChild("ToolList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNumChildren(), 2);
    EXPECT_EQ(list->GetChild(0)->GetNumChildren(), 2);
    EXPECT_EQ(list->GetChild(0)->GetChild(1)->FindValue("Y")->GetFloatValue(0), 2000);
    EXPECT_EQ(list->GetChild(1)->GetNumChildren(), 1);
    EXPECT_EQ(list->GetChild(1)->GetChild(0)->FindValue("X")->GetFloatValue(0), 1000);
}

TEST(Tool, ReadsOnlyItsOwnUsableElements)
{
    CTool original("Box");
    original.SetDim(CToolDim(1.5, 2.25, 300, 400, engine::UNIT_REAL));
    std::unique_ptr<CXMLTreeNode> element(original.BuildXMLTreeNode(2));
    ASSERT_NE(element, nullptr);
    auto back = ParseXMLTreeNode(element->ToXML());
    ASSERT_NE(back, nullptr);
    CTool copy("Box");
    ASSERT_EQ(copy.LoadFromXMLTreeNode(back.get()), 1);
    EXPECT_EQ(copy.GetDim(), original.GetDim());
    CTool other("Text");
    EXPECT_EQ(other.LoadFromXMLTreeNode(back.get()), 0);
    back->FindValue("Width")->SetContent("-5");
    EXPECT_EQ(copy.LoadFromXMLTreeNode(back.get()), 0);
    back->FindValue("Width")->SetContent("inf");
    EXPECT_EQ(copy.LoadFromXMLTreeNode(back.get()), 0);
    EXPECT_EQ(copy.LoadFromXMLTreeNode(nullptr), 0);
}

TEST_F(PageCase, ToolOutsideThePageIsMovedInside)
{
    CPage page;
    page.SetPageDim(CPageDim(1, 1, engine::UNIT_INCH));
    CTool* big = AddBox(page, -100, 2400, 3000, 300);
    EXPECT_EQ(big->IsOutsidePage(), 1);
    big->MoveInsidePage();
    EXPECT_EQ(big->IsOutsidePage(), 0);
    EXPECT_EQ(RectOf(big), (Rect{0, 2240, 2540, 300}));
}

TEST(TextAndFrame, ValuesReadBackThroughXML)
{
    CTextObject text;
    text.SetText("中文 & <b> \"quoted\"");
    text.SetFontName("Noto Sans CJK TC");
    text.SetFontSize(18.5);
    text.SetColor(0x00123456);
    text.SetAlignment(TEXT_RIGHT);
    text.SetRotation(-90);
    text.SetBold(1);
    CFrame frame;
    frame.GetSignature().SetFile("/pictures/貓 & dog.jpg");
    frame.GetSignature().SetPage(2);
    frame.GetSignature().SetRotateValue(450);
    frame.GetMaskSignature().SetFile("mask.png");
    frame.SetFrameName("Gold");
    std::unique_ptr<CXMLTreeNode> element(NewNode("Mixed", "", "", nullptr));
    ASSERT_TRUE(text.WriteXML(*element));
    ASSERT_TRUE(frame.WriteXML(*element));
    auto back = ParseXMLTreeNode(CXMLTree(std::move(element)).ToXML());
    ASSERT_NE(back, nullptr);
    CTextObject textBack;
    textBack.ReadXML(*back);
    EXPECT_EQ(textBack.GetText(), text.GetText());
    EXPECT_EQ(textBack.GetFontName(), "Noto Sans CJK TC");
    EXPECT_EQ(textBack.GetFontSize(), 18.5);
    EXPECT_EQ(textBack.GetColor(), 0x00123456u);
    EXPECT_EQ(textBack.GetAlignment(), TEXT_RIGHT);
    EXPECT_EQ(textBack.GetRotation(), 270);
    EXPECT_EQ(textBack.IsBold(), 1);
    CFrame frameBack;
    frameBack.ReadXML(*back);
    EXPECT_TRUE(frameBack.GetSignature().SamePicture(frame.GetSignature()));
    EXPECT_EQ(frameBack.GetSignature().GetRotateValue(), 90);
    EXPECT_EQ(frameBack.GetMaskSignature().GetFile(), "mask.png");
    EXPECT_EQ(frameBack.GetFrameName(), "Gold");
}

TEST_F(PageCase, QualityFiveDrawsNothingAndToolsLandInTheirPixels)
{
    CPage page;
    page.SetPageDim(CPageDim(1000, 1000, engine::UNIT_REAL));
    page.ViewHasSized(120, 120); // 100 x 100 pixels at (10, 10)
    EXPECT_EQ(page.GetPageDrawRect(), QRect(10, 10, 100, 100));
    EXPECT_DOUBLE_EQ(page.GetPixelToUnitWidthRatio(), 0.1);
    EXPECT_DOUBLE_EQ(page.GetUnitToPixelHeightRatio(), 10.0);
    CTool* tool = AddBox(page, 500, 500, 200, 200);
    tool->Select(0, 1);
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter painter(&image);
        page.Draw(5, painter);
    }
    EXPECT_EQ(image.pixel(50, 50), QColor(Qt::green).rgb());
    {
        QPainter painter(&image);
        page.Draw(1, painter);
    }
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::green).rgb());
    EXPECT_EQ(image.pixel(30, 30), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(60, 70), QColor(0, 0, 255).rgb()); // the selected tool's outline
    CToolDim placed;
    page.CalculateCreationPosAndSize(tool, QPoint(95, 20), placed);
    EXPECT_EQ(placed, CToolDim(800, 200, 200, 200, engine::UNIT_REAL));
}

} // namespace
