// The print dialog's measures: printable rectangle, text bands, fonts, fitting, shadows, page
// macros, the preview's place and the page metrics without a printer.

#include "printing/PrintDlgState.h"

#include "platform/locale/Locale.h"
#include "platform/ui/TestHarness.h"
#include "printing/PrintResources.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

class PageGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        DeviceMetrics letter;
        letter.physicalWidth = 2550;
        letter.physicalHeight = 3300;
        letter.logPixelsX = letter.logPixelsY = 300;
        state_.SetPageMetrics(letter);
    }

    CPrintDlgState state_;
};

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

}  // namespace

TEST_F(PageGeometry, ThePrintableRectangleComesFromTheMarginsAtTheDevicesDensity)
{
    ExpectRect(state_.GetPrintableRect(), 300, 300, 2250, 3000);

    state_.fullPage.MarginLeft = 0.5f;
    state_.fullPage.MarginBottom = 0.25f;
    ExpectRect(state_.GetPrintableRect(), 150, 300, 2250, 3225);

    // The output sheet takes its margins as pixels.
    state_.mode = 3;
    state_.contactSheet.MarginLeft = state_.contactSheet.MarginTop = 10.0f;
    state_.contactSheet.MarginRight = state_.contactSheet.MarginBottom = 20.0f;
    ExpectRect(state_.GetPrintableRect(), 10, 10, 2530, 3280);

    // Margins from the store may be any float: the measures stay numbers.
    state_.mode = 1;
    state_.fullPage.MarginLeft = 1e30f;
    state_.fullPage.MarginRight = -1e30f;
    const RECT wild = state_.GetPrintableRect();
    EXPECT_EQ(wild.left, INT_MAX);
}

TEST_F(PageGeometry, AFixedLineCountReservesThatManySingleLines)
{
    state_.CreateTextFonts();
    FullPageFormat& full = state_.fullPage;
    full.fUseHeader = 1;
    // Words enough to wrap to more than one line and fewer than three across the area.
    full.strHdrText = "Summer holiday pictures by the lake";
    const QFontMetrics metrics(state_.headerFont);
    const int textWidth = metrics.horizontalAdvance(QString::fromStdString(full.strHdrText));
    const RECT printable = state_.GetPrintableRect();

    const auto measure = [&](int width) {
        RECT area{printable.left, printable.top, printable.left + width, printable.bottom};
        SIZE available{width, printable.bottom - printable.top};
        state_.MeasureTextAreas(&area, &available, nullptr);
        EXPECT_EQ(area.top, printable.top + state_.headerHeight);
        EXPECT_EQ(available.cy, printable.bottom - printable.top - state_.headerHeight);
        return state_.headerHeight;
    };
    const int oneLine = measure(textWidth + 10);
    const int wrapped = measure(textWidth * 2 / 3);
    EXPECT_EQ(wrapped, 2 * oneLine);

    full.bHeaderNumLines = 1;
    full.HeaderNumLines = 3;
    EXPECT_EQ(measure(textWidth * 2 / 3), 3 * oneLine);

    // Any stored count: the band never reaches past the height that is left, and never below 0.
    full.HeaderNumLines = 0x7FFFFFFF;
    EXPECT_EQ(measure(textWidth), printable.bottom - printable.top);
    full.HeaderNumLines = -5;
    EXPECT_EQ(measure(textWidth), 0);

    // A band switched off or without text takes nothing.
    full.fUseHeader = 0;
    EXPECT_EQ(measure(textWidth), 0);
}

TEST_F(PageGeometry, FontsTakeTheirPointSizeAtTheVerticalDensity)
{
    EXPECT_EQ(CPrintDlgState::DeviceFontHeight(12, 300), -50);
    EXPECT_EQ(CPrintDlgState::DeviceFontHeight(12, 96), -16);
    EXPECT_EQ(CPrintDlgState::DeviceFontHeight(12, 0), 0);

    state_.CreateTextFonts();
    EXPECT_EQ(state_.headerFont.pixelSize(), 50);
    EXPECT_EQ(state_.fullPage.fntHeader.lfHeight, 12) << "the stored size stays in points";
}

TEST_F(PageGeometry, FittingKeepsTheProportionsInsideTheBox)
{
    const struct {
        int w, h, boxW, boxH, wantW, wantH;
    } cases[] = {
        {4000, 3000, 1000, 1000, 1000, 750},
        {3000, 4000, 1000, 1000, 750, 1000},
        {1, 1, 7, 5, 5, 5},
        {0, 10, 100, 100, 0, 0},
        {10, 10, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        int w = c.w, h = c.h;
        CPrintDlgState::FitSize(&w, &h, c.boxW, c.boxH);
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
    }
}

TEST_F(PageGeometry, ADropShadowTakesAFiftiethClampedPlusASeventhOfThat)
{
    EXPECT_EQ(CPrintDlgState::GetDropShadowExtent(100), 6);
    EXPECT_EQ(CPrintDlgState::GetDropShadowExtent(2000), 114);
    EXPECT_EQ(CPrintDlgState::GetDropShadowExtent(500), 25 + 3);
    EXPECT_EQ(CPrintDlgState::GetDropShadowExtent(1000000), 114);
}

TEST_F(PageGeometry, PageMacrosAreReplacedExactly)
{
    state_.pageCount = 5;
    const std::string number = FindResourceString(PrintingInstance(), IDS_PAGE_NUMBER_MACRO);
    const std::string count = FindResourceString(PrintingInstance(), IDS_PAGE_COUNT_MACRO);
    EXPECT_EQ(state_.ExpandPageMacros("Page " + number + " of " + count + " (" + number + ")", 2), "Page 2 of 5 (2)");
    // Only the exact tokens: a look-alike stays as typed.
    EXPECT_EQ(state_.ExpandPageMacros("＜頁碼＞ <頁碼", 2), "＜頁碼＞ <頁碼");
    EXPECT_EQ(state_.ExpandPageMacros("", 2), "");
}

TEST_F(PageGeometry, ThePreviewHoldsThePageAtItsAspectCentred)
{
    DeviceMetrics a4;
    a4.physicalWidth = 4960;
    a4.physicalHeight = 7016;
    a4.logPixelsX = a4.logPixelsY = 600;
    state_.SetPageMetrics(a4);
    state_.PlacePreviewPage(RECT{0, 0, 400, 300});
    ExpectRect(state_.previewRect, 94, 0, 306, 300);

    const POINT corner = state_.MapToPreview(4960, 7016);
    EXPECT_EQ(corner.x, 306);
    EXPECT_EQ(corner.y, 300);

    const RECT area = CPrintDlgState::PreviewAreaFrom(RECT{10, 20, 500, 700}, RECT{200, 650, 300, 670}, 11, 19);
    ExpectRect(area, 21, 39, 489, 631);
}

TEST_F(PageGeometry, WithoutThePrinterThePageIs30000SquareAt300)
{
    ::setenv("CUPS_SERVER", "/nonexistent/lumvex-cups.sock", 1);
    DEVMODE settings{};
    settings.dmSize = sizeof settings;
    settings.dmVersion = kDevModeVersion;
    settings.dmCopies = 1;
    std::strcpy(settings.dmDeviceName, "Gone");
    state_.physicalOffsetX = 42;
    state_.ChangePageSize("Gone", &settings);
    ::unsetenv("CUPS_SERVER");

    EXPECT_FALSE(state_.hasPrinter);
    EXPECT_EQ(state_.pageWidth, 30000);
    EXPECT_EQ(state_.pageHeight, 30000);
    EXPECT_EQ(state_.pixelsPerInchX, 300);
    EXPECT_EQ(state_.physicalOffsetX, 42) << "the offsets are kept";
    EXPECT_EQ(state_.fullPage.LastDevMode.size(), sizeof(DEVMODE));
    EXPECT_EQ(state_.headerFont.pixelSize(), -1) << "no density: the default height";
}

TEST_F(PageGeometry, TheLocaleGivesTheSeparatorAndTheMeasure)
{
    SetUserLocaleForTesting("de_DE");
    const CPrintDlgState german;
    EXPECT_EQ(german.decimalSeparator, ",");
    EXPECT_TRUE(german.metric);
    SetUserLocaleForTesting("en_US");
    const CPrintDlgState american;
    EXPECT_EQ(american.decimalSeparator, ".");
    EXPECT_FALSE(american.metric);
    EXPECT_EQ(american.fullPage.iMeasurementUnit, 0);
    SetUserLocaleForTesting(nullptr);
}

TEST_F(PageGeometry, TheUnitListSetsTheCurrentLayoutsUnitAndFactor)
{
    state_.fullPage.iMeasurementUnit = 0;
    EXPECT_TRUE(state_.OnUnitChanged(1));
    EXPECT_EQ(state_.fullPage.iMeasurementUnit, 1);
    EXPECT_FLOAT_EQ(state_.unitFactor, 25.4f);
    EXPECT_FALSE(state_.OnUnitChanged(1));

    state_.mode = 3;
    EXPECT_FALSE(state_.OnUnitChanged(0));
    EXPECT_FLOAT_EQ(state_.unitFactor, 25.4f);
}

TEST_F(PageGeometry, TheOutputSheetIsReadFromItsOwnKeyWithItsFallbacks)
{
    state_.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
    state_.kind = kPrintKindOutput;
    state_.mode = 3;
    state_.LoadContactSheetFormat();
    EXPECT_FLOAT_EQ(state_.contactSheet.MarginLeft, 0.0f);
    EXPECT_FLOAT_EQ(state_.contactSheet.xThumbSpacing, 30.0f);

    state_.contactSheet.siOutputPage = SIZE{800, 600};
    state_.ResetOutputPage();
    EXPECT_EQ(state_.pageWidth, 800);
    EXPECT_EQ(state_.pixelsPerInchY, 100);
}
