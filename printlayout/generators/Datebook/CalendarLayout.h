#pragma once
// How the calendar generator fills a page: the sixteen layouts of month calendars, picture and
// caption, the run of months from calendar to calendar and page to page, and the number of
// pages a project gets.
//
// Used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/generators/common/GenerationContext.h"

#include <cstdint>
#include <string>

class CPage;

struct CalendarSettings {
    static constexpr int kStyles = 16;
    static constexpr int kMaxMonths = 64;

    int numMonths = 12;
    int startMonth = 1;
    int startYear = 2007;
    int calStyle = 0;
    int portrait = 1;
    int pageStyle = 0;
    int firstDayOfWeek = 1;
    // Bit 0 Sunday ... bit 6 Saturday: weekdays drawn in specialDayColor.
    int specialDays = 0;
    std::uint32_t specialDayColor = 0x0000FF;

    // The defaults, starting at the local clock's month and year.
    void SetDefaults();
    // The defaults, then the saved values over them, brought into their ranges.
    void Load();
    void Save() const;
    // Brings stored values into their ranges, so none can index past a table or make no page.
    void Clamp();
};

// The key of the calendar's values.
std::string CalendarKey();

// The month after (month, year); the year runs on past December.
void MonthStep(int& month, int& year);

// The rectangle narrowed or lowered to height:width 0.66, centred in the cell.
CToolDim AspectFit(const CToolDim& cell);

// Months on one page and pages for n months of a style; 0 for a style outside 0 to 15.
int MonthsPerPage(int calStyle);
int CalendarPageCount(int calStyle, int numMonths);

// Replaces the page's tools with the style's layout inside the margins (real units); months
// run from the settings' start. A style outside 0 to 15 leaves the page empty.
void BuildCalendarPage(CPage& page, const CalendarSettings& settings, const CMarginDim& margins);

// Gives the page's calendars, in tool order, the months from (month, year) on; month and year
// are left at the month after the last.
void RenumberMonths(CPage& page, int& month, int& year);

// Generation: one copy of the pending page per project page, the months running on.
class CalendarContext : public GenerationContext {
public:
    CalendarContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending, const CalendarSettings& settings);

protected:
    int LayoutPages() override;

private:
    const CalendarSettings& settings_;
};
