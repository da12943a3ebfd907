#include "browser/calendar/CalendarResources.h"

namespace {

const StringResource kStrings[] = {
    {IDS_CALENDAR_PREVIOUS_ITEM, "上一個物件"},
    {IDS_CALENDAR_NEXT_ITEM, "下一個物件"},
    {IDS_CALENDAR_YEAR_VIEW, "切換到年份檢視模式"},
    {IDS_CALENDAR_MONTH_VIEW, "切換到月份檢視模式"},
    {IDS_CALENDAR_DAY_VIEW, "切換到日檢視模式"},
    {IDS_CALENDAR_ITEM, "物件"},
    {IDS_CALENDAR_ITEMS, "物件"},
    {IDS_CALENDAR_OPTIONS, "選項"},
    {IDS_CALENDAR_NO_ITEMS, "沒有物件可顯示。"},
};

} // namespace

HINSTANCE CalendarModule()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

const char* CalendarString(UINT id)
{
    const char* text = FindResourceString(CalendarModule(), id);
    return text ? text : "";
}
