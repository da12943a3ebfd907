#include "browser/calendar/CalendarRange.h"

#include "browser/calendar/CalendarDates.h"

namespace {

using Ranges = std::vector<CalendarRange>;

CalendarDateTime SecondBefore(const CalendarDateTime& date)
{
    return MinusSpan(date, 0, 1);
}

CalendarDateTime SecondAfter(const CalendarDateTime& date)
{
    return PlusSpan(date, 0, 1);
}

void EraseAt(Ranges& set, std::size_t index)
{
    set.erase(set.begin() + static_cast<std::ptrdiff_t>(index));
}

// The cut against the range at index; the index to visit next.
std::size_t SubtractFrom(Ranges& set, std::size_t index, const CalendarRange& cut)
{
    CalendarRange& range = set[index];
    const CalendarDateTime s = range.start, e = range.end;
    if (Earlier(s, cut.start)) {
        if (!Earlier(cut.start, e))
            return index + 1;
        if (!Earlier(cut.end, e)) {
            range.end = SecondBefore(cut.start);
            return index + 1;
        }
        // Strictly inside: the later part keeps the index, the earlier part follows it.
        range.start = SecondAfter(cut.end);
        set.insert(set.begin() + static_cast<std::ptrdiff_t>(index) + 1, CalendarRange(s, SecondBefore(cut.start)));
        return index + 2;
    }
    if (Earlier(cut.end, s))
        return index + 1;
    if (!Earlier(cut.end, e)) {
        EraseAt(set, index);
        return index;
    }
    range.start = SecondAfter(cut.end);
    return index + 1;
}

// Joins b into a when they overlap or touch; false when they stay apart.
bool Join(CalendarRange& a, const CalendarRange& b)
{
    const CalendarDateTime si = a.start, ei = a.end, sj = b.start, ej = b.end;
    if (a.Contains(sj)) {
        a.Set(si, Earlier(ej, ei) ? ei : ej);
    } else if (a.Contains(ej)) {
        a.Set(sj, ei);
    } else if (!b.Contains(si)) {
        if (b.Contains(ei) || SameDate(SecondAfter(ei), sj))
            a.Set(si, ej);
        else if (SameDate(SecondAfter(ej), si))
            a.Set(sj, ei);
        else
            return false;
    } else {
        // b covers a.
        a.Set(sj, Later(ej, ei) ? ej : ei);
    }
    return true;
}

} // namespace

bool CalendarRange::Contains(const CalendarDateTime& date) const
{
    if (Earlier(start, end))
        return Within(date, start, end);
    return Within(date, end, start);
}

bool ContainsDate(const std::vector<CalendarRange>& set, const CalendarDateTime& date)
{
    for (const CalendarRange& range : set)
        if (range.Contains(date))
            return true;
    return false;
}

int AppendRange(std::vector<CalendarRange>& set, const CalendarRange& range)
{
    set.push_back(range);
    return static_cast<int>(set.size()) - 1;
}

void InsertRange(std::vector<CalendarRange>& set, int index, const CalendarRange& range)
{
    if (index < 0)
        return;
    if (static_cast<std::size_t>(index) >= set.size())
        set.push_back(range);
    else
        set.insert(set.begin() + index, range);
}

void RemoveAllRanges(std::vector<CalendarRange>& set)
{
    set.clear();
}

void SubtractRange(std::vector<CalendarRange>& set, const CalendarRange& cut)
{
    for (std::size_t i = 0; i < set.size();)
        i = SubtractFrom(set, i, cut);
}

void MergeRanges(std::vector<CalendarRange>& set)
{
    for (std::size_t i = 0; i + 1 < set.size(); ++i) {
        for (std::size_t j = i + 1; j < set.size();) {
            if (Join(set[i], set[j]))
                EraseAt(set, j);
            else
                ++j;
        }
    }
}

void ClipRanges(std::vector<CalendarRange>& set, const CalendarDateTime& first, const CalendarDateTime& last)
{
    for (std::size_t i = 0; i < set.size();) {
        CalendarRange& range = set[i];
        const bool allBefore = Earlier(range.start, first) && Earlier(range.end, first);
        const bool allAfter = Later(range.start, last) && Later(range.end, last);
        if (allBefore || allAfter) {
            EraseAt(set, i);
            continue;
        }
        if (Earlier(range.start, first))
            range.start = first;
        if (Later(range.end, last))
            range.end = last;
        ++i;
    }
}
