#include "comparator/ImageBar.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageBarLayoutTest, PlacementsOfTheViewCounts)
{
    struct Case {
        const char* name;
        int n, width, height;
        bool histograms;
        int strip;
        std::vector<BarPlacement> expected;
    } const cases[] = {
        {"2-up, 801 wide", 2, 801, 600, false, 0,
         {{QRect(0, 0, 400, 600), QRect(0, 600, 400, 0), QRect(0, 600, 400, 0)},
          {QRect(400, 0, 400, 600), QRect(400, 600, 400, 0), QRect(400, 600, 400, 0)}}},
        {"3-up, 801 wide", 3, 801, 600, false, 0,
         {{QRect(0, 0, 267, 600), QRect(0, 600, 267, 0), QRect(0, 600, 267, 0)},
          {QRect(267, 0, 267, 600), QRect(267, 600, 267, 0), QRect(267, 600, 267, 0)},
          {QRect(534, 0, 267, 600), QRect(534, 600, 267, 0), QRect(534, 600, 267, 0)}}},
        {"1-up with histogram and a 17-pixel strip", 1, 640, 517, true, 17,
         {{QRect(0, 0, 640, 400), QRect(0, 400, 640, 99), QRect(0, 500, 640, 17)}}},
        {"4-up, nothing under the views", 4, 800, 600, false, 0,
         {{QRect(0, 0, 400, 300), QRect(0, 300, 400, 0), QRect(0, 300, 400, 0)},
          {QRect(400, 0, 400, 300), QRect(400, 300, 400, 0), QRect(400, 300, 400, 0)},
          {QRect(0, 300, 400, 300), QRect(0, 600, 400, 0), QRect(0, 600, 400, 0)},
          {QRect(400, 300, 400, 300), QRect(400, 600, 400, 0), QRect(400, 600, 400, 0)}}},
        {"4-up with histograms and strips", 4, 800, 600, true, 20,
         {{QRect(0, 0, 400, 224), QRect(0, 224, 400, 55), QRect(0, 280, 400, 20)},
          {QRect(400, 0, 400, 224), QRect(400, 224, 400, 55), QRect(400, 280, 400, 20)},
          {QRect(0, 300, 400, 224), QRect(0, 524, 400, 55), QRect(0, 580, 400, 20)},
          {QRect(400, 300, 400, 224), QRect(400, 524, 400, 55), QRect(400, 580, 400, 20)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto places = ComputeBarLayout(c.n, c.width, c.height, c.histograms, c.strip);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(places[i].view, c.expected[i].view);
            EXPECT_EQ(places[i].histogram, c.expected[i].histogram);
            EXPECT_EQ(places[i].strip, c.expected[i].strip);
        }
        for (std::size_t i = c.expected.size(); i < 4; ++i)
            EXPECT_TRUE(places[i].view.isNull()) << "view " << i << " is not placed";
    }
    EXPECT_TRUE(ComputeBarLayout(5, 800, 600, false, 0)[0].view.isNull());
}

TEST(ImageBarLayoutTest, StripHeightByLinesOfText)
{
    struct Case {
        int n, widest, width, line, height;
    } const cases[] = {
        {1, 0, 800, 12, 0},       // no text: the caller's minimum of 17 applies
        {1, 800, 800, 12, 12},    // exactly one line
        {2, 801, 800, 12, 24},    // a pixel more: two
        {3, 400, 800, 12, 24},    // three views: a line more
        {4, 1700, 800, 15, 45},
        {5, 10, 800, 12, 800},    // anything else: the bar's width
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripHeightFor(c.n, c.widest, c.width, c.line), c.height) << c.n << " " << c.widest;
}

} // namespace
