// The comparator's frame as a user sees it: at 1280 x 800 and 1920 x 1080 its panes and bars
// keep their controls inside them, apart and wide enough for their texts; on a private X server
// at 1920 x 1080 every button of its bars shows a picture.

#include "comparator/tests/ComparatorFixture.h"
#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, ThePanesAndBarsFitAtCommonScreenSizes)
{
    CImageComparator& c = Open(2, 320, 240);
    for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)})
        for (const std::string& fault : uitest::FrameLayoutFaults(c, size))
            ADD_FAILURE() << size.width() << " x " << size.height() << ": " << fault;
}

TEST(ComparatorLookOnScreen, EveryBarButtonShowsAPicture)
{
    testsupport::RunOnScreenCase(
        {.filter = "ComparatorTest.DISABLED_BarsOnScreen", .width = 1920, .height = 1080, .ignoreLeaks = true});
}

TEST_F(ComparatorTest, DISABLED_BarsOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ComparatorLookOnScreen.EveryBarButtonShowsAPicture";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CImageComparator& c = Open(4, 320, 240);
    c.showMaximized();
    // Without a window manager to maximise it, the frame is given the screen itself.
    c.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    ASSERT_TRUE(uitest::RunUntil([&] { return c.windowHandle() && c.windowHandle()->isExposed(); }));
    uitest::RunUntilDrawn();
    for (const std::string& bare : uitest::ToolBarButtonsWithoutIcons(c))
        ADD_FAILURE() << "no picture: " << bare;
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(screen.save(QString::fromLocal8Bit(shot)));
}

} // namespace
} // namespace comparatortest
