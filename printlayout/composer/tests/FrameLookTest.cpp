// The composer's frame as a user sees it: at 1280 x 800 and 1920 x 1080 its panes and bars keep
// their controls inside them, apart and wide enough for their texts; on a private X server at
// 1920 x 1080 every button of its bars shows a picture.

#include "ComposerFixture.h"

#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

using composertest::ComposerCase;
using composertest::PumpUntil;

namespace {

class ComposerFrameLook : public ComposerCase {};

TEST_F(ComposerFrameLook, ThePanesAndBarsFitAtCommonScreenSizes)
{
    ASSERT_TRUE(Start(""));
    Frame()->show();
    for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)})
        for (const std::string& fault : uitest::FrameLayoutFaults(*Frame(), size))
            ADD_FAILURE() << size.width() << " x " << size.height() << ": " << fault;
}

TEST(ComposerFrameLookOnScreen, EveryBarButtonShowsAPicture)
{
    testsupport::RunOnScreenCase(
        {.filter = "ComposerFrameLook.DISABLED_BarsOnScreen", .width = 1920, .height = 1080, .ignoreLeaks = true});
}

TEST_F(ComposerFrameLook, DISABLED_BarsOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ComposerFrameLookOnScreen.EveryBarButtonShowsAPicture";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(Start(""));
    Frame()->showMaximized();
    // Without a window manager to maximise it, the frame is given the screen itself.
    Frame()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    ASSERT_TRUE(PumpUntil([this] { return Frame()->windowHandle() && Frame()->windowHandle()->isExposed(); }));
    uitest::RunUntilDrawn();
    for (const std::string& bare : uitest::ToolBarButtonsWithoutIcons(*Frame()))
        ADD_FAILURE() << "no picture: " << bare;
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(screen.save(QString::fromLocal8Bit(shot)));
}

} // namespace
