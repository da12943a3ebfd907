// The merge of the ascending runs of links that the category stages read one category at a time.

#include "catalogue/operations/search/TagIds.h"

#include <gtest/gtest.h>

namespace {

TEST(TagIdsTest, RunsMergeIntoOneAscendingListWithoutRepeats)
{
    struct Case {
        std::vector<std::int64_t> ids;
        std::vector<std::size_t> starts;
        std::vector<std::int64_t> merged;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{3, 5, 9}, {0}, {3, 5, 9}},
        // An odd number of runs, an empty one among them, and ids in several runs.
        {{4, 8, 2, 8, 9, 1, 4}, {0, 2, 2, 5}, {1, 2, 4, 8, 9}},
        {{7, 1, 6, 2, 5, 3, 4}, {0, 1, 3, 5, 6}, {1, 2, 3, 4, 5, 6, 7}},
        {{1, 1, 1}, {0, 1, 2}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids = c.ids;
        tagids::MergeRuns(ids, c.starts);
        EXPECT_EQ(ids, c.merged);
    }
}

} // namespace
