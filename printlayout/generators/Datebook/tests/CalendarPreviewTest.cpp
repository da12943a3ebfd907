// The calendar preview's page: made in the settings' orientation, laid out inside its margins
// and numbered again from the first month.

#include "printlayout/generators/Datebook/CalendarPreview.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"

#include <gtest/gtest.h>

namespace {

class CalendarPreview : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        preview.resize(300, 300);
    }

    void TearDown() override
    {
        DiscardPendingPage(page);
        PaperSheetCase::TearDown();
    }

    CalendarSettings settings;
    CalendarPreviewWnd preview{&settings};
    CPage* page = nullptr;
};

TEST_F(CalendarPreview, LaysTheStyleOutInsideHalfInchMarginsAndRenumbers)
{
    settings.calStyle = 10;
    settings.startMonth = 12;
    settings.startYear = 2030;
    page = preview.CreatePage();
    ASSERT_NE(page, nullptr);
    preview.FitToWindow();
    preview.BuildPage();
    ASSERT_EQ(page->GetNumTools(), 6);
    const double width = page->GetPageDim().GetRealWidth(), height = page->GetPageDim().GetRealHeight();
    for (int i = 0; i < page->GetNumTools(); ++i) {
        const CToolDim& d = page->GetToolAt(i)->GetDim();
        EXPECT_GE(d.GetXPos(), 1270);
        EXPECT_GE(d.GetYPos(), 1270);
        EXPECT_LE(d.GetRealRight(), width - 1270 + 1e-6);
        EXPECT_LE(d.GetRealBottom(), height - 1270 + 1e-6);
    }
    settings.startMonth = 3;
    preview.RenumberMonths();
    EXPECT_EQ(*static_cast<int*>(page->GetToolAt(0)->GetData("Month")), 3);
    EXPECT_EQ(*static_cast<int*>(page->GetToolAt(5)->GetData("Month")), 8);
}

} // namespace
