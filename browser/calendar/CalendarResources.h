#pragma once
// The calendar controls' strings in the program's string table ("Lumvex7").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    IDS_CALENDAR_PREVIOUS_ITEM = 1101,
    IDS_CALENDAR_NEXT_ITEM = 1102,
    IDS_CALENDAR_YEAR_VIEW = 1104,
    IDS_CALENDAR_MONTH_VIEW = 1105,
    IDS_CALENDAR_DAY_VIEW = 1106,
    IDS_CALENDAR_ITEM = 1107,
    IDS_CALENDAR_ITEMS = 1108,
    IDS_CALENDAR_OPTIONS = 1125,
    IDS_CALENDAR_NO_ITEMS = 1162,
};

// The controls' own keys.
inline constexpr UINT IDR_CALENDAR_KEYS = 555;

// The module of the calendar's strings, icons and keys (registered on first use).
HINSTANCE CalendarModule();
// The text of the id; "" when the table has none.
const char* CalendarString(UINT id);
