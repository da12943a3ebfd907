// The transition dialog's list by mode: its ids in order, the entry selected for a picture's
// transition, and the names stored after OK.

#include "creators/album/TransitionChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace transition_choices_test {

namespace {

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("T" + std::to_string(i));
    return names;
}

std::vector<int> Ids(const std::vector<TransitionChoice>& choices)
{
    std::vector<int> ids;
    for (const TransitionChoice& choice : choices)
        ids.push_back(choice.id);
    return ids;
}

TEST(TransitionChoices, EachModeListsItsEntriesBetweenNoneAndRandom)
{
    EXPECT_EQ(Ids(BuildTransitionChoices(1, Names(12))), (std::vector<int>{-1, 2, 0, 4, 9, 7, -2}));
    EXPECT_EQ(Ids(BuildTransitionChoices(2, Names(12))), (std::vector<int>{-1, 0, 1, 8, 3, 2, -2}));
    EXPECT_EQ(Ids(BuildTransitionChoices(0, Names(3))), (std::vector<int>{-1, 0, 1, 2, -2}));
    const std::vector<TransitionChoice> pdf = BuildTransitionChoices(2, Names(12));
    EXPECT_EQ(pdf[1].label, "T0");
    EXPECT_NE(pdf[3].label, "T8") << "the box has its own label";
    EXPECT_FALSE(pdf.front().label.empty());
    EXPECT_FALSE(pdf.back().label.empty());
}

TEST(TransitionChoices, SelectionAndStoredNames)
{
    const std::vector<TransitionChoice> flash = BuildTransitionChoices(1, Names(12));
    struct Case {
        int id;
        int entry;
        std::string name;
    };
    const Case cases[] = {{-2, 6, ""}, {-1, 0, ""}, {9, 4, "T9"}, {5, 0, ""}, {42, 0, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindTransitionChoice(flash, c.id), c.entry) << c.id;
        EXPECT_EQ(TransitionChoiceName(flash, c.id), c.name) << c.id;
    }
}

} // namespace

} // namespace transition_choices_test
