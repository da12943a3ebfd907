// The capture library's record, trigger, tips, delivery and completion message, on a private
// X screen with a host that records what the icon would have shown.

#include "GrabFixture.h"

#include "desktopgrab/GrabStrings.h"

namespace {

using namespace desktopgrab;
using grabtest::GrabFixture;
using grabtest::Received;

std::string S(int id)
{
    return GrabString(id);
}

TEST(StartTip, NamesTheTriggerKeyAndItsModifiersInAFixedOrder)
{
    const auto hotKey = [](unsigned key, DWORD modifiers) { return static_cast<DWORD>(key << 16 | modifiers); };
    struct Case {
        int source, trigger;
        DWORD hotKey;
        std::string tip;
    } cases[] = {
        {Desktop, kTriggerHotKey, hotKey(123, 0), S(19) + " F12 " + S(20)},
        {Desktop, kTriggerHotKey, hotKey('P', kHotKeyShift | kHotKeyCtrl), S(19) + " Ctrl + Shift + P " + S(20)},
        {ChildWindow, kTriggerHotKey, hotKey('7', kHotKeyAlt | kHotKeyCtrl | kHotKeyShift),
         S(19) + " Alt + Ctrl + Shift + 7 " + S(20)},
        {MenuUnderCursor, kTriggerHotKey, hotKey(123, 0), S(21) + " F12 "},
        {Desktop, kTriggerHotKey, hotKey(100, 0), S(19) + " 4 " + S(20)},
        {Desktop, kTriggerHotKey, hotKey(220, 0), S(19) + " \\ " + S(20)},
        {Desktop, kTriggerHotKey, hotKey(250, kHotKeyCtrl), S(19) + " Ctrl + " + S(20)},
        {SelectedRegion, kTriggerTimer, hotKey('P', kHotKeyCtrl), S(6)},
        {MenuUnderCursor, kTriggerTimer, 0, S(22)},
    };
    for (const Case& c : cases) {
        GrabberSettings s{};
        s.nSource = c.source;
        s.nInitCapture = c.trigger;
        s.dwHotKey = c.hotKey;
        EXPECT_EQ(StartTipText(s), c.tip) << c.source << " " << c.hotKey;
    }
}

class DesktopGrabOnScreen : public GrabFixture {};

TEST_F(DesktopGrabOnScreen, ATimerOfNoDelayCapturesTheScreenAtOnceIntoADib)
{
    GrabberSettings s = Settings(Desktop, kTriggerTimer, kToFile);
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(doneHadWait) << "the message carries the thread's end to wait on";
    const capture::Pixels picture = LastPicture();
    EXPECT_EQ(picture.width, grabtest::kScreenWidth);
    EXPECT_EQ(picture.height, grabtest::kScreenHeight);
    const auto tips = host.Tips();
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0], std::make_pair(S(6), S(10)));
    EXPECT_EQ(tips[1], std::make_pair(S(13), S(10)));
}

TEST_F(DesktopGrabOnScreen, WithoutTipsNothingIsShown)
{
    GrabberSettings s = Settings(Desktop, kTriggerTimer, kToEditor);
    s.fShowTips = 0;
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(host.Tips().empty());
    std::lock_guard<std::mutex> hold(Received().lock);
    EXPECT_EQ(Received().dibs.size(), 1u);
}

TEST_F(DesktopGrabOnScreen, TheClipboardTakesThePictureAndItsCallbackFollows)
{
    GrabberSettings s = Settings(Desktop, kTriggerTimer, kToClipboard);
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(WaitForDone());
    ASSERT_EQ(host.clipboard.size(), 1u);
    EXPECT_EQ(host.clipboard[0].width, grabtest::kScreenWidth);
    EXPECT_EQ(Received().clipboardDone, 1);
    EXPECT_EQ(host.Tips().back(), std::make_pair(S(12), S(10)));
}

TEST_F(DesktopGrabOnScreen, NothingIsCapturedForUnknownDestinationsSourcesOrTriggers)
{
    struct Case {
        int source, trigger, destination;
        std::size_t tips;
    } cases[] = {{Desktop, kTriggerTimer, 3, 1}, {7, kTriggerTimer, kToFile, 1}, {Desktop, 2, kToFile, 0}};
    int expected = 0;
    for (const Case& c : cases) {
        host.tips.clear();
        GrabberSettings s = Settings(c.source, c.trigger, c.destination);
        ASSERT_NE(StartDesktopGrab(&s), 0u);
        ASSERT_TRUE(WaitForDone(++expected));
        EXPECT_EQ(host.Tips().size(), c.tips) << "only the start tip, when armed";
    }
    std::lock_guard<std::mutex> hold(Received().lock);
    EXPECT_TRUE(Received().dibs.empty());
    EXPECT_EQ(Received().clipboardDone, 0);
}

TEST_F(DesktopGrabOnScreen, TheHotKeyFiresTheCapture)
{
    GrabberSettings s = Settings(Desktop, kTriggerHotKey, kToFile);
    s.dwHotKey = 123u << 16;
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(uitest::RunUntil([&] { return !host.Tips().empty(); }));
    // The key is grabbed just after the start tip: a press may come too early, so the key is
    // pressed again until the capture answers.
    const auto pressUntilDone = [&] {
        if (done == 1)
            return true;
        grabtest::Xdotool({"key", "F12"});
        return false;
    };
    ASSERT_TRUE(uitest::RunUntil(pressUntilDone, 10000));
    EXPECT_EQ(LastPicture().width, grabtest::kScreenWidth);
}

TEST_F(DesktopGrabOnScreen, QuittingFromTheIconEndsWithoutACallbackAndASecondStartIsRefused)
{
    GrabberSettings s = Settings(Desktop, kTriggerHotKey, kToFile);
    s.dwHotKey = 123u << 16 | kHotKeyAlt | kHotKeyCtrl | kHotKeyShift;
    ASSERT_NE(StartDesktopGrab(&s), 0u);
    ASSERT_TRUE(uitest::RunUntil([&] { return !host.Tips().empty(); }));
    GrabberSettings other = Settings(Desktop, kTriggerTimer, kToClipboard);
    EXPECT_EQ(StartDesktopGrab(&other), 0u) << "the pending capture keeps its settings";
    QuitPendingCapture();
    ASSERT_TRUE(WaitForDone());
    uitest::RunPending();
    EXPECT_EQ(done, 1) << "one completion, for the capture that ran";
    std::lock_guard<std::mutex> hold(Received().lock);
    EXPECT_TRUE(Received().dibs.empty());
    EXPECT_EQ(Received().clipboardDone, 0);
    EXPECT_TRUE(host.clipboard.empty());
}

TEST_F(DesktopGrabOnScreen, TheNextCaptureStartsOnceTheLastHasPostedItsMessage)
{
    for (int i = 1; i <= 2; ++i) {
        GrabberSettings s = Settings(Desktop, kTriggerTimer, kToFile);
        ASSERT_NE(StartDesktopGrab(&s), 0u);
        ASSERT_TRUE(WaitForDone(i));
    }
    std::lock_guard<std::mutex> hold(Received().lock);
    EXPECT_EQ(Received().dibs.size(), 2u);
}

} // namespace
