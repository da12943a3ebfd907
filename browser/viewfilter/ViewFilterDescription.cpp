// The view filter's words about its selection: the file list's empty-list text and the line
// that describes the selection above the list.

#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "core/OptionsPanes.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/locale/Locale.h"

#include <cstdio>

namespace {

std::string Format(const char* pattern, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// " word ": a word set between blanks.
std::string Joined(UINT word)
{
    return std::string(" ") + ViewFilterString(word) + " ";
}

// "0" in front of a number below 10.
const char* Pad(int value)
{
    return value < 10 ? "0" : "";
}

struct CalendarTime {
    int year = 0, month = 0, day = 0, hour = 0;
};

CalendarTime ToCalendar(const FILETIME& time)
{
    CalendarTime out;
    SYSTEMTIME st{};
    if ((time.dwLowDateTime == 0 && time.dwHighDateTime == 0) || !FileTimeToSystemTime(&time, &st))
        return out;
    out.year = st.wYear;
    out.month = st.wMonth;
    out.day = st.wDay;
    out.hour = st.wHour;
    return out;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string DayText(const CalendarTime& t)
{
    return Format("%d/%s%d/%s%d", t.year, Pad(t.month), t.month, Pad(t.day), t.day);
}

int TwelveHour(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

const char* AmPm(int hour)
{
    return ViewFilterString(hour < 12 ? IDS_AM : IDS_PM);
}

bool LocaleHasAmPm()
{
    SYSTEMTIME noon{};
    noon.wYear = 2004;
    noon.wMonth = 1;
    noon.wDay = 1;
    noon.wHour = 13;
    char text[32];
    return FormatTimeText(noon, "AP", text, sizeof text) > 1 && text[0] != '\0';
}

std::string DescribeRange(const CCalendarDateRange& range, bool clock24)
{
    const CalendarTime s = ToCalendar(range.start);
    const CalendarTime e = ToCalendar(range.end);
    if (s.month == 1 && s.day == 1 && s.hour == 0 && e.month == 12 && e.day == 31 && e.hour == 23)
        return s.year == e.year ? Format("%d", s.year) : Format("%d - %d", s.year, e.year);
    if (s.day == 1 && s.hour == 0 && e.day == DaysInMonth(e.year, e.month) && e.hour == 23) {
        if (s.year == e.year && s.month == e.month)
            return Format("%d/%s%d", s.year, Pad(s.month), s.month);
        return Format("%d/%s%d - %d/%s%d", s.year, Pad(s.month), s.month, e.year, Pad(e.month), e.month);
    }
    const bool sameDay = s.year == e.year && s.month == e.month && s.day == e.day;
    if (s.hour != 0 || e.hour != 23) {
        if (sameDay && s.hour == e.hour) {
            if (clock24)
                return DayText(s) + Format(" %s%d:00", Pad(s.hour), s.hour);
            return DayText(s) + Format(" %d:00 %s", TwelveHour(s.hour), AmPm(s.hour));
        }
        if (clock24)
            return DayText(s) + Format(" %s%d:00 - ", Pad(s.hour), s.hour) + DayText(e) +
                   Format(" %s%d:59", Pad(e.hour), e.hour);
        return DayText(s) + Format(" %d:00 %s - ", TwelveHour(s.hour), AmPm(s.hour)) + DayText(e) +
               Format(" %d %s", TwelveHour(e.hour), AmPm(e.hour));
    }
    if (sameDay)
        return DayText(s);
    return DayText(s) + " - " + DayText(e);
}

// Appends the names, separated by ", ", the last of two or more after the joining word.
template <class Name>
void AppendList(std::string& text, int count, UINT lastWord, Name name)
{
    text += ": ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += (i == count - 1) ? Joined(lastWord) : std::string(", ");
        text += name(i);
    }
}

} // namespace

int CViewFilter::GetEmptyListTextId() const
{
    if (busy_.load())
        return IDS_GETTING_INFORMATION;
    if (mode_ & kFilterSelective)
        return IDS_EMPTY_SELECTIVE;
    if (mode_ & kFilterSearch)
        return IDS_EMPTY_SEARCH;
    if (mode_ & kFilterCategories)
        return IDS_EMPTY_CATEGORIES;
    if (mode_ & kFilterCalendar)
        return IDS_EMPTY_DATE_RANGE;
    if (mode_ & kFilterFolders)
        return IDS_EMPTY_FOLDER;
    return IDS_EMPTY_ANY;
}

void CViewFilter::GetDescription(std::string& text, int* icon) const
{
    text.clear();
    switch (mode_) {
    case kFilterFolders:
        if (folders_.GetCount() == 1) {
            DirEntryRefCountPtr entry = folders_.GetAtOrNull(0);
            RefCountPtr<CVirtualFolder> folder;
            entry->OpenAsFolder(folder);
            text = folder ? folder->GetPath() : entry->GetPath();
            if (icon)
                *icon = entry->GetIconIndex(0);
        } else {
            DescribeFolders(text);
        }
        return;
    case kFilterCategories:
        DescribeCategories(text);
        return;
    case kFilterCalendar:
        DescribeDateRanges(text);
        return;
    case kFilterSearch:
        text = ViewFilterString(IDS_SEARCH_RESULTS);
        return;
    default:
        break;
    }
    std::string part;
    if (folders_.GetCount() > 0 && (mode_ & kFilterFolders)) {
        DescribeFolders(part);
        text = ViewFilterString(IDS_SELECTIVE_BROWSING) + part;
    }
    auto append = [&](const std::string& piece) {
        text += text.empty() ? std::string(ViewFilterString(IDS_SELECTIVE_BROWSING)) : Joined(IDS_AND_JOIN);
        text += piece;
    };
    if (HasCategoryCriteria() && (mode_ & kFilterCategories)) {
        DescribeCategories(part);
        append(part);
    }
    if (!dateRanges_.empty() && (mode_ & kFilterCalendar)) {
        DescribeDateRanges(part);
        append(part);
    }
    if (text.empty())
        text = ViewFilterString(IDS_SELECTIVE_NO_CRITERIA);
}

void CViewFilter::DescribeFolders(std::string& text) const
{
    const int count = folders_.GetCount();
    text = Format("[%d %s", count, ViewFilterString(count > 1 ? IDS_WORD_FOLDERS : IDS_WORD_FOLDER));
    if (count <= 3)
        AppendList(text, count, IDS_OR, [&](int i) { return folders_.GetAtOrNull(i)->GetTitle(); });
    text += "]";
}

void CViewFilter::DescribeCategories(std::string& text) const
{
    text.clear();
    std::string special;
    if (categoryType_ & kCategoryTypeImageWell)
        special = std::string("[") + ViewFilterString(IDS_IMAGE_WELL) + "]";
    else if (categoryType_ & kCategoryTypeUncategorized)
        special = std::string("[") + ViewFilterString(IDS_UNCATEGORIZED) + "]";

    std::string rating;
    if ((categoryType_ & kCategoryTypeRatings) && !ratings_.empty()) {
        const int total = static_cast<int>(ratings_.size());
        int counted = 0;
        for (int value = 0; value <= 5; ++value) {
            for (int selected : ratings_) {
                if (selected != value)
                    continue;
                ++counted;
                if (value == 0)
                    rating = std::string("[") + ViewFilterString(IDS_UNRATED);
                else if (rating.empty())
                    rating = Format("[%s: %d", ViewFilterString(total > 1 ? IDS_WORD_RATINGS : IDS_WORD_RATING), value);
                else
                    rating += (counted == total ? Joined(IDS_OR) : std::string(", ")) + Format("%d", value);
            }
        }
        if (!rating.empty())
            rating += "]";
    }

    std::string categories;
    bool matchAll = false;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CCategoryTreeOptions> tree(options->GetCategoryTreeOptions());
        matchAll = tree.Get() && tree->matchAll;
    }
    const int count = static_cast<int>(categories_.size());
    if (count > 0) {
        if (count == 1)
            categories = Format("[%d %s", 1, ViewFilterString(IDS_WORD_CATEGORY));
        else
            categories = Format("[%s %d %s", ViewFilterString(matchAll ? IDS_MATCH_ALL : IDS_MATCH_ANY), count,
                                ViewFilterString(IDS_WORD_CATEGORIES));
        if (count <= 3)
            AppendList(categories, count, matchAll ? IDS_AND : IDS_OR,
                       [&](int i) { return categories_[i].GetName(); });
        categories += "]";
    }

    text = special;
    if (!rating.empty())
        text += (text.empty() ? std::string() : Joined(IDS_AND)) + rating;
    if (!categories.empty())
        text += (text.empty() ? std::string() : Joined(IDS_AND_JOIN)) + categories;
}

bool CViewFilter::Uses24HourClock() const
{
    bool clock24 = false;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CCalendarViewOptions> calendar(options->GetCalendarViewOptions());
        clock24 = calendar.Get() && calendar->use24HourClock;
    }
    return clock24 || !LocaleHasAmPm();
}

std::string CViewFilter::DescribeDateRange(const CCalendarDateRange& range) const
{
    return DescribeRange(range, Uses24HourClock());
}

void CViewFilter::DescribeDateRanges(std::string& text) const
{
    text.clear();
    const int count = static_cast<int>(dateRanges_.size());
    if (count == 0)
        return;
    const bool clock24 = Uses24HourClock();
    text = Format("[%d %s", count, ViewFilterString(count == 1 ? IDS_WORD_CALENDAR : IDS_WORD_CALENDARS));
    if (count <= 3)
        AppendList(text, count, IDS_OR, [&](int i) { return DescribeRange(dateRanges_[i], clock24); });
    text += "]";
}
