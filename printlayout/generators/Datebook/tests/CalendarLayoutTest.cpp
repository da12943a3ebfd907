// The calendar's layouts on real pages with the Calendar, Image and Text tools, the run of
// months and the generated project.

#include "printlayout/generators/Datebook/CalendarLayout.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CalendarMonths, StepRunsOnIntoTheNextYearAfterDecember)
{
    struct Case {
        int month, year, nextMonth, nextYear;
    };
    for (const Case c :
         {Case{1, 2007, 2, 2007}, Case{12, 2007, 1, 2008}, Case{11, 2037, 12, 2037}, Case{12, 2037, 1, 2038}}) {
        int month = c.month, year = c.year;
        MonthStep(month, year);
        EXPECT_EQ(std::make_pair(month, year), std::make_pair(c.nextMonth, c.nextYear)) << c.month << "/" << c.year;
    }
}

TEST(CalendarMonths, PagesPerStyle)
{
    struct Case {
        int style, months, pages;
    };
    for (const Case c : {Case{0, 64, 64}, Case{3, 1, 1}, Case{4, 3, 1}, Case{6, 4, 2}, Case{7, 9, 3}, Case{10, 12, 2},
                         Case{13, 16, 2}, Case{15, 12, 1}, Case{16, 12, 0}, Case{-1, 12, 0}}) {
        EXPECT_EQ(CalendarPageCount(c.style, c.months), c.pages) << "style " << c.style << ", " << c.months;
    }
}

TEST(CalendarMonths, AspectFitCentresTheCalendarInItsCell)
{
    const CToolDim wide = AspectFit(CToolDim(0, 0, 100, 50, 0));
    EXPECT_NEAR(wide.GetWidth(), 75.76, 0.01);
    EXPECT_DOUBLE_EQ(wide.GetHeight(), 50);
    EXPECT_NEAR(wide.GetXPos(), 12.12, 0.01);
    const CToolDim tall = AspectFit(CToolDim(10, 0, 100, 80, 0));
    EXPECT_DOUBLE_EQ(tall.GetWidth(), 100);
    EXPECT_NEAR(tall.GetHeight(), 66, 1e-9);
    EXPECT_NEAR(tall.GetYPos(), 7, 1e-9);
    EXPECT_DOUBLE_EQ(tall.GetXPos(), 10);
    EXPECT_EQ(AspectFit(CToolDim(0, 0, 100, 66, 0)), CToolDim(0, 0, 100, 66, 0));
}

TEST(CalendarMonths, StoredValuesAreBroughtIntoRange)
{
    CalendarSettings s;
    s.numMonths = 0;
    s.calStyle = 99;
    s.firstDayOfWeek = 0;
    s.Clamp();
    EXPECT_EQ(s.numMonths, 1);
    EXPECT_EQ(s.calStyle, 15);
    EXPECT_EQ(s.firstDayOfWeek, 1);
    s.numMonths = 65;
    s.calStyle = -3;
    s.firstDayOfWeek = 8;
    s.Clamp();
    EXPECT_EQ(s.numMonths, 64);
    EXPECT_EQ(s.calStyle, 0);
    EXPECT_EQ(s.firstDayOfWeek, 7);
}

class CalendarPages : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        page = GetGlobalPageManager()->New(0, 0, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_GE(GetGlobalToolManager()->FindToolType("Calendar"), 0);
    }

    void TearDown() override
    {
        DiscardPendingPage(page);
        PaperSheetCase::TearDown();
    }

    static int Item(CTool* tool, const char* key)
    {
        const int* value = static_cast<const int*>(tool->GetData(key));
        return value ? *value : -1;
    }

    static std::vector<CTool*> Tools(CPage* on, const char* type)
    {
        std::vector<CTool*> found;
        for (int i = 0; i < on->GetNumTools(); ++i)
            if (on->GetToolAt(i)->GetTypeName() == type)
                found.push_back(on->GetToolAt(i));
        return found;
    }

    // "month/year" of every calendar of the document's pages in order.
    static std::vector<std::pair<int, int>> Months(const CLayoutDoc& document)
    {
        std::vector<std::pair<int, int>> months;
        for (int p = 0; p < document.GetNumPages(); ++p)
            for (CTool* calendar : Tools(document.GetPageAt(p), "Calendar"))
                months.emplace_back(Item(calendar, "Month"), Item(calendar, "Year"));
        return months;
    }

    void Generate(HarnessGeneratorHost& host)
    {
        BuildCalendarPage(*page, settings, margins);
        std::vector<CPage*> pending{page};
        GenerateSteps steps;
        steps.layout = [&](CLayoutDoc* document) {
            CalendarContext context(&host, document, page, settings);
            return context.Run();
        };
        RunGenerate(&host, pending, steps);
        page = nullptr;
    }

    CPage* page = nullptr;
    CalendarSettings settings;
    CMarginDim margins{1270, 1270, 1270, 1270, 0};
};

TEST_F(CalendarPages, MonthsRunOnFromCalendarToCalendarAndPageToPage)
{
    settings.startMonth = 11;
    settings.startYear = 2037;
    settings.calStyle = 4;
    settings.numMonths = 3;
    HarnessGeneratorHost host;
    Generate(host);
    EXPECT_EQ(Months(host.document), (std::vector<std::pair<int, int>>{{11, 2037}, {12, 2037}, {1, 2038}}));
    EXPECT_EQ(host.document.GetNumTemplates(), 1);
}

TEST_F(CalendarPages, SixteenMonthsOfTheTwelveMonthStyleGiveTwoPagesOfFourByFour)
{
    settings.calStyle = 13;
    settings.numMonths = 16;
    settings.startMonth = 1;
    settings.startYear = 2010;
    BuildCalendarPage(*page, settings, margins);
    const std::vector<CTool*> calendars = Tools(page, "Calendar");
    ASSERT_EQ(calendars.size(), 16u);
    std::set<double> xs, ys;
    for (CTool* calendar : calendars) {
        xs.insert(calendar->GetDim().GetXPos());
        ys.insert(calendar->GetDim().GetYPos());
        EXPECT_EQ(Item(calendar, "CalStyle"), 0x02A483A1);
        EXPECT_EQ(Item(calendar, "D_Alignment"), 37);
    }
    EXPECT_EQ(xs.size(), 4u);
    EXPECT_EQ(ys.size(), 4u);

    HarnessGeneratorHost host;
    Generate(host);
    const auto months = Months(host.document);
    ASSERT_EQ(host.document.GetNumPages(), 2);
    ASSERT_EQ(months.size(), 32u);
    EXPECT_EQ(months[16], std::make_pair(5, 2011));
    EXPECT_EQ(months[31], std::make_pair(8, 2012));
}

TEST_F(CalendarPages, GeneratedPagesEqualThePreviewButForTheirMonths)
{
    settings.calStyle = 6; // three months, a picture and its caption
    settings.numMonths = 6;
    BuildCalendarPage(*page, settings, margins);
    auto xml = [](CPage* of) {
        std::unique_ptr<CXMLTreeNode> tree(of->BuildXMLTreeNode(2));
        std::string out;
        tree->Write(out, 0);
        return out;
    };
    auto withoutMonths = [](std::string text) {
        return std::regex_replace(text, std::regex(R"re(id="(Month|Year)">-?[0-9]+<)re"), "id=\"$1\"><");
    };
    const std::string preview = xml(page);
    ASSERT_NE(withoutMonths(preview), preview); // the months are there to be left out

    HarnessGeneratorHost host;
    Generate(host);
    ASSERT_EQ(host.document.GetNumPages(), 2);
    EXPECT_EQ(xml(host.document.GetPageAt(0)), preview);
    EXPECT_NE(xml(host.document.GetPageAt(1)), preview);
    EXPECT_EQ(withoutMonths(xml(host.document.GetPageAt(1))), withoutMonths(preview));
    EXPECT_EQ(withoutMonths(xml(host.document.GetTemplateAt(1))), withoutMonths(preview));
}

TEST_F(CalendarPages, SixtyFourSingleMonthsGiveSixtyFourPages)
{
    settings.numMonths = 64;
    HarnessGeneratorHost host;
    Generate(host);
    EXPECT_EQ(host.document.GetNumPages(), 64);
    ASSERT_EQ(host.pagesAdded.size(), 64u);
    EXPECT_EQ(host.pagesAdded.back(), (std::array<int, 3>{0, -1, 63}));
}

TEST_F(CalendarPages, LandscapeMonthWithPictureKeepsTheCalendarInTheLeftFortyFivePercent)
{
    page->SetPageDim(CPageDim(11, 8.5, 1));
    settings.portrait = 0;
    settings.calStyle = 1;
    BuildCalendarPage(*page, settings, margins);
    const double left = 1270, width = 11 * 2540 - 2 * 1270;
    ASSERT_EQ(Tools(page, "Calendar").size(), 1u);
    ASSERT_EQ(Tools(page, "Image").size(), 1u);
    const CToolDim& calendar = Tools(page, "Calendar")[0]->GetDim();
    const CToolDim& picture = Tools(page, "Image")[0]->GetDim();
    EXPECT_GE(calendar.GetXPos(), left - 1e-6);
    EXPECT_LE(calendar.GetRealRight(), left + 0.45 * width + 1e-6);
    EXPECT_DOUBLE_EQ(picture.GetXPos(), left + width / 2);
    EXPECT_DOUBLE_EQ(picture.GetWidth(), width / 2);
    EXPECT_TRUE(Tools(page, "Text").empty());
}

TEST_F(CalendarPages, StyleItemsPicturesAndCaptions)
{
    struct Case {
        int style;
        std::size_t calendars;
        std::size_t pictures;
        std::size_t captions;
        int calStyle; // -1: not checked
    };
    for (const Case c :
         {Case{0, 1, 0, 0, -1}, Case{2, 1, 1, 1, -1}, Case{3, 1, 1, 0, -1}, Case{5, 3, 1, 0, -1}, Case{9, 4, 1, 1, -1},
          Case{10, 6, 0, 0, 0x029243A1}, Case{12, 6, 1, 1, 0x029243A1}, Case{14, 12, 1, 0, 0x02A483A1}}) {
        SCOPED_TRACE(c.style);
        settings.calStyle = c.style;
        BuildCalendarPage(*page, settings, margins);
        const std::vector<CTool*> calendars = Tools(page, "Calendar");
        EXPECT_EQ(calendars.size(), c.calendars);
        EXPECT_EQ(Tools(page, "Image").size(), c.pictures);
        EXPECT_EQ(Tools(page, "Text").size(), c.captions);
        for (CTool* calendar : calendars) {
            if (c.calStyle >= 0) {
                EXPECT_EQ(Item(calendar, "CalStyle"), c.calStyle);
            } else if (c.style >= 4) {
                EXPECT_EQ(Item(calendar, "CalStyle") & 0x8, 0);
            }
        }
        if (c.captions) {
            CTool* caption = Tools(page, "Text")[0];
            EXPECT_TRUE(caption->IsInGroupOf(Tools(page, "Image")[0]));
        }
        if (c.style == 3) { // the calendar stands in front of its background picture
            EXPECT_EQ(page->GetToolAt(page->GetNumTools() - 1)->GetTypeName(), "Calendar");
        }
    }
    settings.calStyle = 16;
    BuildCalendarPage(*page, settings, margins);
    EXPECT_EQ(page->GetNumTools(), 0);
}

} // namespace

namespace {

TEST(CalendarKept, SavedValuesComeBackAndStoredNonsenseIsBroughtIntoRange)
{
    CalendarSettings saved;
    saved.numMonths = 18;
    saved.calStyle = 14;
    saved.firstDayOfWeek = 2;
    saved.specialDays = 0x41;
    saved.portrait = 0;
    saved.Save();
    CalendarSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.numMonths, 18);
    EXPECT_EQ(loaded.calStyle, 14);
    EXPECT_EQ(loaded.firstDayOfWeek, 2);
    EXPECT_EQ(loaded.specialDays, 0x41);
    EXPECT_EQ(loaded.portrait, 0);
    EXPECT_EQ(loaded.startYear, QDate::currentDate().year());

    const CPersist key(CalendarKey());
    key.SetInt("Calendar Wizard Num Months", 0);
    key.SetInt("Calendar Wizard Cal Style", 40);
    key.SetInt("WeekDay First Day of the Week", 9);
    loaded.Load();
    EXPECT_EQ(loaded.numMonths, 1);
    EXPECT_EQ(loaded.calStyle, 15);
    EXPECT_EQ(loaded.firstDayOfWeek, 7);
}

} // namespace
