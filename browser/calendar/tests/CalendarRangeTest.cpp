// The selection's range set: membership, insertion, cuts, merging and clipping, each over a table
// of small sets whose resulting order is checked as well as their content.

#include "browser/calendar/CalendarRange.h"
#include "browser/calendar/tests/CalendarTestSupport.h"

#include <gtest/gtest.h>

namespace calendartest {

namespace calendar_range_test {

namespace {

using Set = std::vector<CalendarRange>;

TEST(CalendarRangeSet, ContainsAcceptsTheEndsInEitherOrder)
{
    const CalendarRange forward = Days(2004, 5, 3, 5);
    const CalendarRange reversed(forward.end, forward.start);
    const struct {
        CalendarDateTime date;
        bool inside;
    } cases[] = {
        {At(2004, 5, 3), true},     {At(2004, 5, 5, 23, 59, 59), true},
        {At(2004, 5, 4, 12), true}, {At(2004, 5, 2, 23, 59, 59), false},
        {At(2004, 5, 6), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forward.Contains(c.date), c.inside) << Text(c.date);
        EXPECT_EQ(reversed.Contains(c.date), c.inside) << "reversed " << Text(c.date);
    }
    const Set set{Day(2004, 1, 1), reversed};
    EXPECT_TRUE(ContainsDate(set, At(2004, 5, 4)));
    EXPECT_FALSE(ContainsDate(set, At(2004, 1, 2)));
    EXPECT_FALSE(ContainsDate(Set{}, At(2004, 1, 1)));
}

TEST(CalendarRangeSet, InsertPlacesBeforeTheIndexAndAppendsAtTheEnd)
{
    Set set;
    EXPECT_EQ(AppendRange(set, Day(2004, 1, 1)), 0);
    EXPECT_EQ(AppendRange(set, Day(2004, 1, 3)), 1);
    InsertRange(set, 1, Day(2004, 1, 2));
    InsertRange(set, 3, Day(2004, 1, 4));
    InsertRange(set, -1, Day(2004, 1, 9));
    EXPECT_EQ(Texts(set), Texts({Day(2004, 1, 1), Day(2004, 1, 2), Day(2004, 1, 3), Day(2004, 1, 4)}));
    RemoveAllRanges(set);
    EXPECT_TRUE(set.empty());
}

// Callers repeat the pass until the count stays the same; "after one pass" is what a single
// pass leaves, in its order.
TEST(CalendarRangeSet, MergingJoinsOverlappingAndTouchingRanges)
{
    const CalendarRange mayToJune(At(2004, 5, 1), At(2004, 6, 30, 23, 59, 59));
    const struct {
        const char* name;
        Set set;
        Set afterOnePass;
        Set merged;
    } cases[] = {
        {"May and June touch across one second", {Month(2004, 5), Month(2004, 6)}, {mayToJune}, {mayToJune}},
        {"June before May", {Month(2004, 6), Month(2004, 5)}, {mayToJune}, {mayToJune}},
        {"a one-second gap keeps them apart",
         {Month(2004, 5), CalendarRange(At(2004, 6, 1, 0, 0, 1), At(2004, 6, 30, 23, 59, 59))},
         {Month(2004, 5), CalendarRange(At(2004, 6, 1, 0, 0, 1), At(2004, 6, 30, 23, 59, 59))},
         {Month(2004, 5), CalendarRange(At(2004, 6, 1, 0, 0, 1), At(2004, 6, 30, 23, 59, 59))}},
        {"a day, then its month", {Day(2004, 5, 3), Month(2004, 5)}, {Month(2004, 5)}, {Month(2004, 5)}},
        {"a month, then its day", {Month(2004, 5), Day(2004, 5, 3)}, {Month(2004, 5)}, {Month(2004, 5)}},
        {"overlapping days",
         {Days(2004, 5, 3, 10), Days(2004, 5, 8, 20)},
         {Days(2004, 5, 3, 20)},
         {Days(2004, 5, 3, 20)}},
        {"a join reaching a range already passed needs a second pass",
         {Month(2004, 1), Month(2004, 3), Month(2004, 2)},
         {CalendarRange(At(2004, 1, 1), At(2004, 2, 29, 23, 59, 59)), Month(2004, 3)},
         {CalendarRange(At(2004, 1, 1), At(2004, 3, 31, 23, 59, 59))}},
        {"one range", {Day(2004, 5, 3)}, {Day(2004, 5, 3)}, {Day(2004, 5, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set set = c.set;
        MergeRanges(set);
        EXPECT_EQ(Texts(set), Texts(c.afterOnePass));
        std::size_t count;
        do {
            count = set.size();
            MergeRanges(set);
        } while (set.size() != count);
        EXPECT_EQ(Texts(set), Texts(c.merged));
    }
}

TEST(CalendarRangeSet, SubtractingCutsEveryRangeInVisitingOrder)
{
    const struct {
        const char* name;
        Set set;
        CalendarRange cut;
        Set left;
    } cases[] = {
        {"a cut strictly inside: the later part at the index, the earlier after it",
         {Month(2004, 5), Month(2004, 7)},
         Days(2004, 5, 10, 12),
         {Days(2004, 5, 13, 31), CalendarRange(At(2004, 5, 1), At(2004, 5, 9, 23, 59, 59)), Month(2004, 7)}},
        {"a covering cut removes the range and the next is still cut",
         {Day(2004, 5, 3), Days(2004, 5, 4, 20)},
         Days(2004, 5, 1, 10),
         {Days(2004, 5, 11, 20)}},
        {"a cut over the end",
         {Month(2004, 5)},
         CalendarRange(At(2004, 5, 20), At(2004, 6, 10)),
         {CalendarRange(At(2004, 5, 1), At(2004, 5, 19, 23, 59, 59))}},
        {"a cut over the start",
         {Month(2004, 5)},
         CalendarRange(At(2004, 4, 20), At(2004, 5, 10, 23, 59, 59)),
         {Days(2004, 5, 11, 31)}},
        {"a cut elsewhere", {Month(2004, 5)}, Month(2004, 6), {Month(2004, 5)}},
        {"an empty set", {}, Month(2004, 6), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set set = c.set;
        SubtractRange(set, c.cut);
        EXPECT_EQ(Texts(set), Texts(c.left));
    }
}

TEST(CalendarRangeSet, ClippingKeepsWhatLiesInTheExtent)
{
    const struct {
        const char* name;
        Set set;
        CalendarDateTime first, last;
        Set left;
    } cases[] = {
        {"the extent's start moves past two ranges and into a third",
         {Month(2004, 1), Month(2004, 3), Days(2004, 5, 10, 20), Month(2004, 7)},
         At(2004, 5, 15),
         At(2004, 12, 31, 23, 59, 59),
         {CalendarRange(At(2004, 5, 15), At(2004, 5, 20, 23, 59, 59)), Month(2004, 7)}},
        {"the extent's end moves into the last range",
         {Month(2004, 1), Month(2004, 7), Month(2004, 9)},
         At(2003, 1, 1),
         At(2004, 7, 15),
         {Month(2004, 1), CalendarRange(At(2004, 7, 1), At(2004, 7, 15))}},
        {"a range over the whole extent",
         {Month(2004, 5)},
         At(2004, 5, 10),
         At(2004, 5, 12),
         {CalendarRange(At(2004, 5, 10), At(2004, 5, 12))}},
        {"an empty set", {}, At(2004, 5, 10), At(2004, 5, 12), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set set = c.set;
        ClipRanges(set, c.first, c.last);
        EXPECT_EQ(Texts(set), Texts(c.left));
    }
}

} // namespace

} // namespace calendar_range_test
} // namespace calendartest
