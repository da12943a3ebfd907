#include "browser/viewfilter/tests/ViewFilterTestSupport.h"

#include "browser/viewfilter/ViewFilterResources.h"
#include "platform/locale/Locale.h"

namespace viewfiltertest {
namespace {

std::string S(UINT id)
{
    return ViewFilterString(id);
}

std::string Joined(UINT id)
{
    return " " + S(id) + " ";
}

class DescriptionTest : public ViewFilterTest {
protected:
    void SetUp() override
    {
        ViewFilterTest::SetUp();
        SetOption(&COptions::GetCalendarViewOptions, [](CCalendarViewOptions& o) { o.use24HourClock = 1; });
        start_ = MakeFolder("start");
        ActiveFilter(start_);
    }
    std::string Describe()
    {
        std::string text;
        filter_->GetDescription(text);
        return text;
    }
    std::string DescribeRange(FILETIME start, FILETIME end)
    {
        filter_->SetDateRanges({{start, end}});
        return Describe();
    }

    std::string start_;
};

TEST_F(DescriptionTest, DateRangesAreWrittenByTheirWholeUnits)
{
    struct Case {
        FILETIME start, end;
        const char* text;
    };
    const Case cases[] = {
        {Time(2004, 1, 1, 0), Time(2005, 12, 31, 23), "2004 - 2005"},
        {Time(2004, 1, 1, 0), Time(2004, 12, 31, 23), "2004"},
        {Time(2004, 2, 1, 0), Time(2004, 2, 29, 23), "2004/02"},
        {Time(2003, 2, 1, 0), Time(2003, 3, 31, 23), "2003/02 - 2003/03"},
        {Time(2004, 2, 3, 0), Time(2004, 2, 3, 23), "2004/02/03"},
        {Time(2004, 2, 3, 0), Time(2004, 2, 28, 23), "2004/02/03 - 2004/02/28"},
        {Time(2004, 2, 3, 9), Time(2004, 2, 3, 9, 59), "2004/02/03 09:00"},
        {Time(2004, 2, 3, 9), Time(2004, 2, 4, 14), "2004/02/03 09:00 - 2004/02/04 14:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeRange(c.start, c.end), "[1 " + S(IDS_WORD_CALENDAR) + ": " + c.text + "]") << c.text;
}

TEST_F(DescriptionTest, ATwelveHourClockNamesTheHalfOfTheDay)
{
    SetOption(&COptions::GetCalendarViewOptions, [](CCalendarViewOptions& o) { o.use24HourClock = 0; });
    SetUserLocaleForTesting("en_US");
    EXPECT_EQ(DescribeRange(Time(2004, 2, 3, 0), Time(2004, 2, 3, 0, 59)),
              "[1 " + S(IDS_WORD_CALENDAR) + ": 2004/02/03 12:00 " + S(IDS_AM) + "]");
    EXPECT_EQ(DescribeRange(Time(2004, 2, 3, 13), Time(2004, 2, 3, 13, 59)),
              "[1 " + S(IDS_WORD_CALENDAR) + ": 2004/02/03 1:00 " + S(IDS_PM) + "]");
    SetUserLocaleForTesting(nullptr);
}

TEST_F(DescriptionTest, FoldersAreNamedUpToThreeThenCounted)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b"), c = MakeFolder("c"), d = MakeFolder("d");
    filter_->SetFolders(Table({a}), 0);
    EXPECT_EQ(Describe(), a);
    filter_->SetFolders(Table({a, b, c}), 0);
    EXPECT_EQ(Describe(), "[3 " + S(IDS_WORD_FOLDERS) + ": a, b" + Joined(IDS_OR) + "c]");
    filter_->SetFolders(Table({a, b, c, d}), 0);
    EXPECT_EQ(Describe(), "[4 " + S(IDS_WORD_FOLDERS) + "]");
}

TEST_F(DescriptionTest, RatingsAndCategoriesAreJoined)
{
    filter_->SetCategories({}, kCategoryTypeRatings, {4, 2}, 0);
    EXPECT_EQ(Describe(), "[" + S(IDS_WORD_RATINGS) + ": 2" + Joined(IDS_OR) + "4]");
    filter_->SetCategories({}, kCategoryTypeRatings, {3, 0}, 0);
    EXPECT_EQ(Describe(), "[" + S(IDS_UNRATED) + Joined(IDS_OR) + "3]");
    filter_->SetCategories({}, kCategoryTypeRatings, {1, 2, 5}, 0);
    EXPECT_EQ(Describe(), "[" + S(IDS_WORD_RATINGS) + ": 1, 2" + Joined(IDS_OR) + "5]");
    filter_->SetCategories({}, kCategoryTypeRatings, {9}, 0);
    EXPECT_EQ(Describe(), "") << "values outside 0 to 5 do not appear";

    const CCategory cats = MakeCategory("Cats");
    const CCategory dogs = MakeCategory("Dogs");
    filter_->SetCategories({cats}, kCategoryTypeImageWell | kCategoryTypeRatings, {5}, 0);
    EXPECT_EQ(Describe(), "[" + S(IDS_IMAGE_WELL) + "]" + Joined(IDS_AND) + "[" + S(IDS_WORD_RATING) + ": 5]" +
                              Joined(IDS_AND_JOIN) + "[1 " + S(IDS_WORD_CATEGORY) + ": Cats]");
    filter_->SetCategories({cats, dogs}, kCategoryTypeUncategorized, {}, 0);
    EXPECT_EQ(Describe(), "[" + S(IDS_UNCATEGORIZED) + "]" + Joined(IDS_AND_JOIN) + "[" + S(IDS_MATCH_ANY) + " 2 " +
                              S(IDS_WORD_CATEGORIES) + ": Cats" + Joined(IDS_OR) + "Dogs]");
    SetOption(&COptions::GetCategoryTreeOptions, [](CCategoryTreeOptions& o) { o.matchAll = 1; });
    filter_->SetCategories({cats, dogs}, 0, {}, 0);
    EXPECT_EQ(Describe(),
              "[" + S(IDS_MATCH_ALL) + " 2 " + S(IDS_WORD_CATEGORIES) + ": Cats" + Joined(IDS_AND) + "Dogs]");
}

TEST_F(DescriptionTest, SelectiveBrowsingAndSearchHaveTheirOwnLines)
{
    filter_->ToggleSelectiveBrowsing(true);
    WaitIdle();
    EXPECT_EQ(Describe(), S(IDS_SELECTIVE_NO_CRITERIA));
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_EMPTY_SELECTIVE);

    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    filter_->SetFolders(Table({a, b}), 0);
    filter_->SetCategories({MakeCategory("Cats")}, 0, {}, 0);
    EXPECT_EQ(filter_->GetMode(), 0x17u) << "selections keep the selective mode";
    EXPECT_EQ(Describe(), S(IDS_SELECTIVE_BROWSING) + "[2 " + S(IDS_WORD_FOLDERS) + ": a" + Joined(IDS_OR) + "b]" +
                              Joined(IDS_AND_JOIN) + "[1 " + S(IDS_WORD_CATEGORY) + ": Cats]");

    SearchRequestNotification search;
    browser_->Notify(&search);
    EXPECT_EQ(Describe(), S(IDS_SEARCH_RESULTS));
    WaitIdle();
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_EMPTY_SEARCH);
}

TEST_F(DescriptionTest, TheEmptyListTextFollowsTheMode)
{
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_EMPTY_FOLDER);
    filter_->SetBusy(true);
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_GETTING_INFORMATION);
    filter_->SetBusy(false);
    filter_->SetCategories({MakeCategory("Cats")}, 0, {}, 0);
    WaitIdle();
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_EMPTY_CATEGORIES);
    filter_->SetDateRanges({{Time(2004, 1, 1, 0), Time(2004, 12, 31, 23)}});
    WaitIdle();
    EXPECT_EQ(filter_->GetEmptyListTextId(), IDS_EMPTY_DATE_RANGE);
}

} // namespace
} // namespace viewfiltertest
