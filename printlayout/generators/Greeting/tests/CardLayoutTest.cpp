// The greeting cards' layout tables and the tools they make on real pages.

#include "printlayout/generators/Greeting/CardLayout.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/generators/common/GenerationContext.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Letter less the 1270 margins: portrait and landscape.
const CardArea kPortrait{1270, 1270, 21590 - 2540, 27940 - 2540};
const CardArea kLandscape{1270, 1270, 27940 - 2540, 21590 - 2540};

bool Inside(const CToolDim& r, const CardArea& a)
{
    const double e = 1e-6;
    return r.GetXPos() >= a.x - e && r.GetYPos() >= a.y - e && r.GetRealRight() <= a.x + a.w + e &&
           r.GetRealBottom() <= a.y + a.h + e && r.GetWidth() > 0 && r.GetHeight() > 0;
}

TEST(CardLayouts, EveryStyleStaysInsideTheAreaOnItsOwnPagesInBothOrientations)
{
    for (int style : kCardStyles)
        for (bool portrait : {true, false}) {
            SCOPED_TRACE(std::to_string(style) + (portrait ? " portrait" : " landscape"));
            const CardArea& area = portrait ? kPortrait : kLandscape;
            const std::vector<CardToolSpec> tools = CardLayout(style, portrait, area);
            ASSERT_FALSE(tools.empty());
            for (const CardToolSpec& t : tools) {
                EXPECT_TRUE(Inside(t.InsetRect(), area));
                EXPECT_LE(t.page, CardPageCount(style));
                EXPECT_FALSE(CardNameText(t.name).empty());
            }
        }
    EXPECT_TRUE(CardLayout(1, true, kPortrait).empty());
    EXPECT_TRUE(CardLayout(12, true, kPortrait).empty());
}

TEST(CardLayouts, FourFoldCardsHaveOneTurnedTextInTheTopLeftQuarter)
{
    for (int style : kCardStyles)
        for (bool portrait : {true, false}) {
            SCOPED_TRACE(style);
            const CardArea& a = portrait ? kPortrait : kLandscape;
            int turned = 0;
            for (const CardToolSpec& t : CardLayout(style, portrait, a)) {
                if (!t.turned)
                    continue;
                ++turned;
                EXPECT_FALSE(t.picture);
                const CToolDim r = t.InsetRect();
                EXPECT_LE(r.GetRealRight(), a.mx());
                EXPECT_LE(r.GetRealBottom(), a.my());
            }
            const bool fourFold = style == 2 || style == 5 || style == 7 || style == 9 || style == 11;
            EXPECT_EQ(turned, fourFold ? 1 : 0);
            EXPECT_EQ(CardPageCount(style), fourFold || style == 0 ? 1 : 2);
        }
}

TEST(CardLayouts, PictureAlignments)
{
    for (int style : kCardStyles)
        for (bool portrait : {true, false})
            for (const CardToolSpec& t : CardLayout(style, portrait, portrait ? kPortrait : kLandscape)) {
                const int expected = !t.picture ? 17 : style == 0 ? (portrait ? 37 : 33) : style == 5 ? 33 : 17;
                EXPECT_EQ(t.alignment, expected) << "style " << style << " name " << t.name;
            }
}

TEST(CardLayouts, TwoFoldClassicAndFullPageInvitationRectangles)
{
    const CardArea& a = kPortrait;
    const std::vector<CardToolSpec> classic = CardLayout(3, true, a);
    ASSERT_EQ(classic.size(), 2u);
    const CToolDim front(a.x + 635, a.my() + 1270 + 635, a.w - 1270, a.h / 2 - 1270 - 1270, 0);
    EXPECT_EQ(classic[0].InsetRect(), front);
    EXPECT_TRUE(classic[0].picture);
    EXPECT_EQ(classic[0].page, 1);
    EXPECT_EQ(classic[1].InsetRect(), front);
    EXPECT_FALSE(classic[1].picture);
    EXPECT_EQ(classic[1].page, 2);

    const CardArea& l = kLandscape;
    const std::vector<CardToolSpec> invitation = CardLayout(0, false, l);
    ASSERT_EQ(invitation.size(), 3u);
    EXPECT_EQ(invitation[1].InsetRect(), CToolDim(l.x + 635, l.y + 635, l.w / 2 - 1270, l.h - 1270, 0));
    EXPECT_EQ(invitation[2].InsetRect(), CToolDim(l.mx() + 635, l.y + 635, l.w / 2 - 1270, l.h - 1270, 0));
    EXPECT_EQ(invitation[1].name, NAME_EVENT);
    EXPECT_EQ(invitation[2].name, NAME_PLACE);
}

class CardPages : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        page1 = GetGlobalPageManager()->New(0, 0, nullptr);
        page2 = GetGlobalPageManager()->New(0, 0, nullptr);
        ASSERT_TRUE(page1 && page2);
    }

    void TearDown() override
    {
        DiscardPendingPage(page1);
        DiscardPendingPage(page2);
        PaperSheetCase::TearDown();
    }

    CPage* page1 = nullptr;
    CPage* page2 = nullptr;
};

TEST_F(CardPages, ToolsAreNamedTurnedAndOrderedAsTheirStyleSays)
{
    BuildCard(4, true, kPortrait, *page1, page2);
    ASSERT_EQ(page1->GetNumTools(), 2);
    ASSERT_EQ(page2->GetNumTools(), 1);
    CTool* frontText = page1->GetToolAt(1);
    EXPECT_EQ(frontText->GetTypeName(), "Text");
    EXPECT_EQ(frontText->GetDisplayName(), "正頁文字");
    EXPECT_EQ(frontText->GetShowDisplayName(), 1);
    CTool* picture = page1->GetToolAt(0);
    ASSERT_NE(picture->GetFrame(), nullptr);
    EXPECT_EQ(picture->GetFrame()->GetSignature().GetGeneratorFlag(), 1);
    EXPECT_EQ(page2->GetToolAt(0)->GetDisplayName(), "內文");

    BuildCard(2, true, kPortrait, *page1, page2);
    EXPECT_EQ(page2->GetNumTools(), 0);
    ASSERT_EQ(page1->GetNumTools(), 2);
    auto* text = static_cast<CTextObject*>(page1->GetToolAt(0)->GetData("TextObject"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetRotation(), 180);

    // Style 1 has no layout: both pages end empty.
    BuildCard(1, true, kPortrait, *page1, page2);
    EXPECT_EQ(page1->GetNumTools(), 0);
    EXPECT_EQ(page2->GetNumTools(), 0);
}

} // namespace

namespace {

TEST_F(CardPages, GenerateAppendsOneOrTwoPagesWithTheirTemplates)
{
    struct Case {
        int style;
        std::vector<std::array<int, 3>> announced;
    };
    for (const Case& c : {Case{3, {{0, -1, 1}, {0, -1, 2}}}, Case{2, {{0, -1, 1}}}}) {
        SCOPED_TRACE(c.style);
        if (!page1)
            page1 = GetGlobalPageManager()->New(0, 0, nullptr);
        if (!page2)
            page2 = GetGlobalPageManager()->New(0, 0, nullptr);
        ASSERT_TRUE(page1 && page2);
        BuildCard(c.style, true, kPortrait, *page1, page2);
        HarnessGeneratorHost host;
        CPage* existing = GetGlobalPageManager()->New(0, 0, nullptr);
        int portrait = 1;
        existing->SetData("Portrait", &portrait);
        host.document.AddPage(existing);
        std::vector<CPage*> pending{page1, page2};
        GenerateSteps steps;
        steps.layout = [&](CLayoutDoc* document) {
            CardContext context(&host, document, page1, page2, c.style, 0, 1);
            return context.Run();
        };
        RunGenerate(&host, pending, steps);
        page1 = page2 = nullptr;
        EXPECT_EQ(host.pagesAdded, c.announced);
        EXPECT_EQ(host.document.GetNumPages(), 1 + static_cast<int>(c.announced.size()));
        EXPECT_EQ(host.document.GetNumTemplates(), static_cast<int>(c.announced.size()));
        if (c.announced.size() == 2) {
            EXPECT_EQ(host.document.GetPageAt(2)->GetNumTools(), 1); // the inside text
        }
    }
}

} // namespace
