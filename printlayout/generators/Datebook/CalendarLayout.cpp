#include "printlayout/generators/Datebook/CalendarLayout.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Persist.h"
#include "printlayout/engine/Tool.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr int kSixMonthStyle = 0x029243A1;
constexpr int kTwelveMonthStyle = 0x02A483A1;
constexpr int kTwelveMonthAlignment = 37;

struct Area {
    double left, top, width, height;
};

CTool* MakeTool(CPage& page, const char* name, double x, double y, double w, double h)
{
    CTool* tool = GetGlobalToolManager()->New(name);
    if (!tool)
        return nullptr;
    const CToolDim dim(x, y, w, h, 0);
    tool->SetDim(dim);
    if (!tool->PlaceOnPage(&dim, &page)) {
        GetGlobalToolManager()->Delete(tool);
        return nullptr;
    }
    return tool;
}

class PageBuilder {
public:
    PageBuilder(CPage& page, const CalendarSettings& s, const Area& a)
        : page_(page), s_(s), a_(a), month_(s.startMonth), year_(s.startYear)
    {
    }

    CTool* Calendar(double x, double y, double w, double h)
    {
        const CToolDim fitted = AspectFit(CToolDim(x, y, w, h, 0));
        CTool* tool =
            MakeTool(page_, "Calendar", fitted.GetXPos(), fitted.GetYPos(), fitted.GetWidth(), fitted.GetHeight());
        if (tool) {
            tool->SetData("Month", &month_);
            tool->SetData("Year", &year_);
        }
        MonthStep(month_, year_);
        return tool;
    }

    static void SetItem(CTool* tool, const char* key, int value)
    {
        if (tool)
            tool->SetData(key, &value);
    }

    CTool* Picture(double x, double y, double w, double h, bool toBack)
    {
        CTool* picture = MakeTool(page_, "Image", x, y, w, h);
        if (picture && toBack)
            page_.MoveToolToBack(picture);
        if (picture && Captioned()) {
            CTool* caption = MakeTool(page_, "Text", x + 0.15 * w, y + 0.85 * h, 0.7 * w, 0.15 * h);
            if (caption) {
                page_.MoveToolToFront(caption);
                caption->LinkToGroup(picture);
            }
        }
        return picture;
    }

    void Build()
    {
        const int style = s_.calStyle;
        if (style >= 0 && style <= 2)
            OneMonth(style >= 1);
        else if (style == 3)
            Background();
        else if (style >= 4 && style <= 9)
            Column(style <= 6 ? 3 : 4, style % 3 != 1);
        else if (style >= 10 && style <= 12)
            SixMonths(style != 10);
        else if (style >= 13 && style <= 15)
            TwelveMonths(style != 13);
    }

private:
    // The last style of each family adds a caption to its picture.
    bool Captioned() const
    {
        const int style = s_.calStyle;
        return style == 2 || style == 6 || style == 9 || style == 12 || style == 15;
    }

    void OneMonth(bool picture)
    {
        if (!picture)
            Calendar(a_.left, a_.top, a_.width, a_.height);
        else if (s_.portrait) {
            Calendar(a_.left, a_.top + a_.height / 2, a_.width, a_.height / 2);
            Picture(a_.left, a_.top, a_.width, a_.height / 2, true);
        } else {
            Calendar(a_.left, a_.top, 0.45 * a_.width, a_.height);
            Picture(a_.left + a_.width / 2, a_.top, a_.width / 2, a_.height, false);
        }
    }

    void Background()
    {
        MakeTool(page_, "Image", a_.left, a_.top, a_.width, a_.height);
        if (CTool* calendar = Calendar(a_.left + a_.width / 2, a_.top + a_.height / 2, a_.width / 2, a_.height / 2))
            page_.MoveToolToFront(calendar);
    }

    void Column(int months, bool picture)
    {
        double x = a_.left, width = a_.width;
        if (picture) {
            Picture(a_.left, a_.top, 0.6 * a_.width, a_.height, true);
            x = a_.left + 0.6 * a_.width;
            width = 0.4 * a_.width;
        }
        for (int j = 0; j < months; ++j) {
            CTool* calendar = Calendar(x, a_.top + j * a_.height / months, width, a_.height / months);
            if (const int* style = calendar ? static_cast<const int*>(calendar->GetData("CalStyle")) : nullptr)
                SetItem(calendar, "CalStyle", *style & ~0x8);
        }
    }

    void SixMonths(bool picture)
    {
        const double g = 0.01 * a_.width, rowHeight = a_.height / 3;
        double cw = 0.46 * a_.width, offset = 0;
        if (picture) {
            Picture(a_.left, a_.top, a_.width / 2, a_.height, true);
            cw = 0.23 * a_.width;
            offset = a_.width / 2;
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                SetItem(Calendar(a_.left + offset + (c + 1) * g + c * cw, a_.top + r * rowHeight, cw, rowHeight),
                        "CalStyle", kSixMonthStyle);
    }

    void TwelveMonths(bool picture)
    {
        const double g = 0.01 * a_.width;
        double xOffset = 0, yOffset = 0;
        if (picture) {
            if (s_.portrait) {
                Picture(a_.left, a_.top, 0.33 * a_.width, a_.height, false);
                xOffset = 0.33 * a_.width;
            } else {
                Picture(a_.left, a_.top, a_.width, 0.33 * a_.height, false);
                yOffset = 0.33 * a_.height;
            }
        }
        int rows, columns;
        if (s_.numMonths == 16) {
            rows = picture && s_.portrait ? 8 : 4;
            columns = picture && s_.portrait ? 2 : 4;
        } else if (s_.numMonths == 18) {
            rows = s_.portrait ? 6 : 3;
            columns = s_.portrait ? 3 : 6;
        } else if (s_.portrait) {
            rows = picture ? 6 : 4;
            columns = picture ? 2 : 3;
        } else {
            rows = 3;
            columns = 4;
        }
        const double cellHeight = (picture && !s_.portrait ? 0.67 * a_.height : a_.height) / rows;
        const double cellWidth = (picture && s_.portrait ? 0.67 * a_.width : a_.width) / columns;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                CTool* calendar = Calendar(a_.left + xOffset + c * cellWidth, a_.top + yOffset + r * cellHeight,
                                           cellWidth - g, cellHeight);
                SetItem(calendar, "CalStyle", kTwelveMonthStyle);
                SetItem(calendar, "D_Alignment", kTwelveMonthAlignment);
            }
    }

    CPage& page_;
    const CalendarSettings& s_;
    Area a_;
    int month_;
    int year_;
};

} // namespace

std::string CalendarKey()
{
    return "SOFTWARE\\Qor Systems\\Tessaline\\31\\Calendar";
}

void CalendarSettings::SetDefaults()
{
    *this = CalendarSettings{};
    const QDate today = QDate::currentDate();
    startMonth = today.month();
    startYear = today.year();
}

void CalendarSettings::Load()
{
    SetDefaults();
    const CPersist key(CalendarKey());
    numMonths = key.GetInt("Calendar Wizard Num Months", numMonths);
    calStyle = key.GetInt("Calendar Wizard Cal Style", calStyle);
    firstDayOfWeek = key.GetInt("WeekDay First Day of the Week", firstDayOfWeek);
    specialDays = key.GetInt("Special Days", specialDays) & 0x7F;
    specialDayColor = static_cast<std::uint32_t>(key.GetInt("Special Day Color", static_cast<int>(specialDayColor)));
    pageStyle = key.GetInt("Generator Page Style", pageStyle);
    portrait = key.GetInt("Generator Portrait", portrait);
    Clamp();
}

void CalendarSettings::Save() const
{
    const CPersist key(CalendarKey());
    key.SetInt("Calendar Wizard Num Months", numMonths);
    key.SetInt("Calendar Wizard Cal Style", calStyle);
    key.SetInt("Special Day Color", static_cast<int>(specialDayColor));
    key.SetInt("Special Days", specialDays & 0x7F);
    key.SetInt("Generator Portrait", portrait);
    key.SetInt("Generator Page Style", pageStyle);
    key.SetInt("WeekDay First Day of the Week", firstDayOfWeek);
}

void CalendarSettings::Clamp()
{
    numMonths = std::clamp(numMonths, 1, kMaxMonths);
    calStyle = std::clamp(calStyle, 0, kStyles - 1);
    firstDayOfWeek = std::clamp(firstDayOfWeek, 1, 7);
    startMonth = std::clamp(startMonth, 1, 12);
    portrait = portrait == 0 ? 0 : 1;
    pageStyle = std::max(0, pageStyle);
}

void MonthStep(int& month, int& year)
{
    if (month >= 12) {
        month = 1;
        ++year;
    } else {
        ++month;
    }
}

CToolDim AspectFit(const CToolDim& cell)
{
    constexpr double kRatio = 0.66;
    double x = cell.GetXPos(), y = cell.GetYPos(), w = cell.GetWidth(), h = cell.GetHeight();
    if (w <= 0)
        return cell;
    const double r = h / w;
    if (r < kRatio) {
        const double fitted = h * 1.5151515151515151;
        x += (w - fitted) / 2;
        w = fitted;
    } else if (r > kRatio) {
        const double fitted = w * kRatio;
        y += (h - fitted) / 2;
        h = fitted;
    }
    return CToolDim(x, y, w, h, cell.GetUnitType());
}

int MonthsPerPage(int calStyle)
{
    if (calStyle < 0 || calStyle > 15)
        return 0;
    static constexpr int kPerPage[] = {1, 1, 1, 1, 3, 3, 3, 4, 4, 4, 6, 6, 6, 12, 12, 12};
    return kPerPage[calStyle];
}

int CalendarPageCount(int calStyle, int numMonths)
{
    const int perPage = MonthsPerPage(calStyle);
    return perPage ? (std::max(0, numMonths) + perPage - 1) / perPage : 0;
}

void BuildCalendarPage(CPage& page, const CalendarSettings& settings, const CMarginDim& margins)
{
    page.DeleteAllTools();
    const CPageDim& size = page.GetPageDim();
    const Area area{margins.GetRealLeft(), margins.GetRealTop(),
                    size.GetRealWidth() - margins.GetRealRight() - margins.GetRealLeft(),
                    size.GetRealHeight() - margins.GetRealBottom() - margins.GetRealTop()};
    PageBuilder(page, settings, area).Build();
}

void RenumberMonths(CPage& page, int& month, int& year)
{
    for (int i = 0; i < page.GetNumTools(); ++i) {
        CTool* tool = page.GetToolAt(i);
        // Every plug-in keeps named data it does not know, so only a calendar counts a month.
        if (tool && tool->GetTypeName() == "Calendar" && tool->SetData("Month", &month)) {
            tool->SetData("Year", &year);
            MonthStep(month, year);
        }
    }
}

CalendarContext::CalendarContext(GeneratorHost* host, CLayoutDoc* document, CPage* pending,
                                 const CalendarSettings& settings)
    : GenerationContext(host, document, pending, settings.pageStyle, settings.portrait), settings_(settings)
{
}

int CalendarContext::LayoutPages()
{
    int month = settings_.startMonth, year = settings_.startYear;
    const int pages = CalendarPageCount(settings_.calStyle, settings_.numMonths);
    for (int p = 0; p < pages; ++p) {
        RenumberMonths(*pending_, month, year);
        AppendPage();
    }
    return FinishLayout();
}
