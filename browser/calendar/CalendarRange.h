#pragma once
// CalendarRange and the calendar's selection: a set of periods, each inclusive at both ends to the
// second, that the year, month and day controls share. A day is [d 00:00:00, d 23:59:59]; the
// period after it begins one second after its end, and two such periods touch.
//
// The set is a vector without a sort order of its own: its order is the one the operations below
// leave, and the controls rely on it (a cut inside a range leaves the later part at the range's
// index and the earlier part after it; one merging pass may leave ranges that a second pass joins).
//
// Plain values and functions; one thread uses a set at a time.

#include "core/CalendarDateTime.h"

#include <vector>

struct CalendarRange {
    CalendarDateTime start;
    CalendarDateTime end;

    CalendarRange() = default;
    CalendarRange(const CalendarDateTime& first, const CalendarDateTime& last) : start(first), end(last) {}

    void Set(const CalendarDateTime& first, const CalendarDateTime& last)
    {
        start = first;
        end = last;
    }
    // Between the two ends, both included, whichever of them is the earlier.
    bool Contains(const CalendarDateTime& date) const;
};

// True when a range of the set contains the date.
bool ContainsDate(const std::vector<CalendarRange>& set, const CalendarDateTime& date);
// Adds the range at the end; its index.
int AppendRange(std::vector<CalendarRange>& set, const CalendarRange& range);
// Inserts before the range at index; an index at or past the end appends, a negative one does
// nothing.
void InsertRange(std::vector<CalendarRange>& set, int index, const CalendarRange& range);
void RemoveAllRanges(std::vector<CalendarRange>& set);
// Takes the span [cut.start, cut.end] out of every range.
void SubtractRange(std::vector<CalendarRange>& set, const CalendarRange& cut);
// One pass that joins overlapping and touching ranges; callers repeat it until the count of
// ranges stays the same.
void MergeRanges(std::vector<CalendarRange>& set);
// Keeps what lies between first and last: ranges wholly outside go, ranges across an edge are cut
// at it.
void ClipRanges(std::vector<CalendarRange>& set, const CalendarDateTime& first, const CalendarDateTime& last);
