// The album list box's links: the values beside them, the press-then-release that makes a
// click, hidden links, and the entry update that looks at no more than four rows.

#include "creators/album/CorvantineListLinks.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <vector>

namespace {

CCorvantineFile File(int transition, std::string transitionName, int audioMode, std::string audioFile)
{
    CCorvantineFile file;
    file.transition = transition;
    file.transitionName = std::move(transitionName);
    file.audioMode = audioMode;
    file.audioFile = std::move(audioFile);
    return file;
}

TEST(CorvantineListLinks, ValuesBesideTheLinks)
{
    uitest::TestApplication();
    const QFontMetrics metrics{QFont()};
    const std::string random = CorvantineListString(1548), ownSound = CorvantineListString(1549);
    ASSERT_FALSE(random.empty());
    ASSERT_FALSE(ownSound.empty());
    struct Case {
        CCorvantineFile file;
        int link;
        std::string value;
    };
    const Case cases[] = {
        {File(-2, "", 0, ""), kLinkTransition, random},
        {File(-2, "Fade", 0, ""), kLinkTransition, "Fade"},
        {File(-1, "", 0, ""), kLinkTransition, ""},
        {File(-1, "", 0, ""), kLinkAudio, ""},
        {File(-1, "", 0, "/music/a.mp3"), kLinkAudio, "a.mp3"},
        {File(-1, "", 1, "/music/a.mp3"), kLinkAudio, ownSound},
        {File(-1, "", -1, "/music/a.mp3"), kLinkAudio, ""},
        {File(-1, "", 5, ""), kLinkAudio, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.transitionName + " " + std::to_string(c.link));
        EXPECT_EQ(CorvantineLinkValue(c.file, c.link, metrics, 400), c.value);
    }
}

TEST(CorvantineListLinks, ALongCaptionEndsInAnEllipsis)
{
    uitest::TestApplication();
    const QFontMetrics metrics{QFont()};
    CCorvantineFile file;
    file.caption = "A caption far too long to fit beside its link in one row of the list";
    const QString shown = QString::fromStdString(CorvantineLinkValue(file, kLinkCaption, metrics, 80));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    file.caption = "Short";
    EXPECT_EQ(CorvantineLinkValue(file, kLinkCaption, metrics, 400), "Short");
}

class LinkTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Transition on the line at 2u (28), caption at 3u, audio at 4u; u = 14 for 84 pixels.
        tracker_.SetLinkRect(kLinkTransition, RECT{86, 21, 150, 35});
        tracker_.SetLinkRect(kLinkCaption, RECT{86, 35, 130, 49});
        tracker_.SetLinkRect(kLinkAudio, RECT{86, 49, 130, 63});
    }
    static POINT At(int row, int y) { return POINT{100, row * kCorvantineRowHeight + y}; }
    CCorvantineLinkTracker tracker_;
    const int rows_ = 3;
};

TEST_F(LinkTrackerTest, OnlyAReleaseOnThePressedLinkClicks)
{
    using Hit = CCorvantineLinkTracker::Hit;
    struct Case {
        const char* what;
        POINT press, release;
        Hit sent;
    };
    const Case cases[] = {
        {"same link", At(1, 40), At(1, 42), {1, kLinkCaption}},
        {"another link", At(1, 40), At(1, 28), {-1, -1}},
        {"same link of another row", At(1, 40), At(2, 40), {-1, -1}},
        {"empty space", At(0, 28), POINT{300, 28}, {-1, -1}},
        {"below the rows", At(2, 56), At(3, 56), {-1, -1}},
        {"pressed beside a link", POINT{20, 28}, At(0, 28), {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker_.Press(c.press, 0, rows_);
        EXPECT_EQ(tracker_.Release(c.release, 0, rows_), c.sent);
        EXPECT_EQ(tracker_.Pressed(), Hit(-1, -1));
        EXPECT_EQ(tracker_.Release(c.release, 0, rows_), Hit(-1, -1)) << "one release, one click";
    }
    // Scrolled: the first visible row is row 5.
    tracker_.Press(At(0, 56), 5, 8);
    EXPECT_EQ(tracker_.Release(At(0, 56), 5, 8), Hit(5, kLinkAudio));
}

TEST_F(LinkTrackerTest, HiddenLinksAreNotClickable)
{
    tracker_.SetLinkShown(kLinkAudio, false);
    EXPECT_EQ(tracker_.HitTest(At(0, 56), 0, rows_), CCorvantineLinkTracker::Hit(0, -1));
    tracker_.Press(At(0, 56), 0, rows_);
    EXPECT_EQ(tracker_.Release(At(0, 56), 0, rows_), CCorvantineLinkTracker::Hit(-1, -1));
}

TEST(CorvantineListLinks, AnEntryUpdateLooksAtNoMoreThanFourRows)
{
    struct Case {
        int top, count;
        LONG id;
        int row;
        int looked;
    };
    // Row r holds the entry 100 + r.
    const Case cases[] = {
        {2, 10, 104, 4, 3}, {2, 10, 106, -1, 4}, {2, 10, 101, -1, 4}, {8, 10, 109, 9, 2}, {8, 10, 110, -1, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> looked;
        const int row = FindUpdatedRow(c.top, c.count, c.id, [&](int r) {
            looked.push_back(r);
            return LONG(100 + r);
        });
        EXPECT_EQ(row, c.row) << c.id;
        EXPECT_EQ(static_cast<int>(looked.size()), c.looked) << c.id;
    }
}

} // namespace
