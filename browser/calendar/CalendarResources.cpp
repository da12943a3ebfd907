#include "browser/calendar/CalendarResources.h"

#include "platform/ui/Commands.h"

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

constexpr BYTE V = FVIRTKEY;

// Letters without modifiers; the signs by their keys ("-" 189, "=" 187, "," 188, "." 190) and the
// keypad's "-" and "+" with Shift.
const AcceleratorResource kKeys[] = {
    {V, 'Y', 2146},        {V, 'M', 2147},        {V, 'D', 2148},        {V, 189, 2471},
    {V | FSHIFT, 109, 2472}, {V, 187, 2474},      {V | FSHIFT, 107, 2475}, {V, 0x25, 2476},
    {V, 0x27, 2477},       {V, 0x26, 2478},       {V, 0x28, 2479},       {V, 0x21, 2480},
    {V, 0x22, 2481},       {V, 0x20, 2482},       {V, 188, 2483},        {V, 190, 2484},
    {V | FCONTROL, 0x25, 2485}, {V | FCONTROL, 0x27, 2486},
};

} // namespace

HINSTANCE CalendarModule()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("Lumvex7", kStrings);
        RegisterAccelerators(module, IDR_CALENDAR_KEYS, kKeys);
        return module;
    }();
    return instance;
}

const char* CalendarString(UINT id)
{
    const char* text = FindResourceString(CalendarModule(), id);
    return text ? text : "";
}
