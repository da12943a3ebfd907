// The composer's frame on a real display in both modes, and a start that fails for lack of
// page libraries; each runs as a case of its own process, so that the libraries load afresh.

#include "ComposerFixture.h"

#include "platform/ui/TestGrab.h"
#include "printlayout/composer/HandOver.h"
#include "printlayout/testing/StandInCaller.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

using composertest::CallerNumber;
using composertest::ComposerCase;
using composertest::PageText;
using composertest::PumpUntil;
using printlayouttest::StandInCaller;
using uitest::DistinctColours;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void InspectFrame(const QImage& image)
{
    EXPECT_GT(DistinctColours(image, image.rect(), 4), 4u) << "the frame is drawn with its bars";
}

TEST(ComposerOnScreen, NormalFrame)
{
    testsupport::RunOnScreenCase({.filter = "ComposerOnScreenRun.DISABLED_NormalFrame",
                                  .width = kWidth,
                                  .height = kHeight,
                                  .ignoreLeaks = true,
                                  .inspect = InspectFrame});
}

TEST(ComposerOnScreen, HandOverFrame)
{
    testsupport::RunOnScreenCase({.filter = "ComposerOnScreenRun.DISABLED_HandOverFrame",
                                  .width = kWidth,
                                  .height = kHeight,
                                  .ignoreLeaks = true,
                                  .inspect = InspectFrame});
}

TEST(ComposerStart, WithoutPageLibrariesTheCallerGetsResultZero)
{
    testsupport::RunOnScreenCase({.filter = "ComposerOnScreenRun.DISABLED_FailedStart",
                                  .screenshot = testsupport::Screenshot::None,
                                  .ignoreLeaks = true});
}

class ComposerOnScreenRun : public ComposerCase {
protected:
    void GrabScreen()
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot);
        ASSERT_TRUE(PumpUntil([this] { return Frame()->isVisible() && Frame()->windowHandle()->isExposed(); }));
        QImage image;
        PumpUntil([&] {
            image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return DistinctColours(image, image.rect(), 4) > 4;
        });
        ASSERT_TRUE(image.save(QString::fromUtf8(shot)));
    }
};

TEST_F(ComposerOnScreenRun, DISABLED_NormalFrame)
{
    ASSERT_TRUE(Start(""));
    Frame()->showMaximized();
    GrabScreen();
}

TEST_F(ComposerOnScreenRun, DISABLED_HandOverFrame)
{
    StandInCaller caller(CallerNumber(8));
    ASSERT_TRUE(Start("-C" + std::to_string(caller.Number()) + " -E"));
    ASSERT_TRUE(caller.WaitForFrames(1));
    ASSERT_TRUE(caller.SendPage(PageText()));
    CChildFrame* child = WaitForPageWindow();
    ASSERT_NE(child, nullptr);
    Frame()->showMaximized();
    CPage* page = child->View()->GetPage();
    EXPECT_TRUE(PumpUntil([page] { return !page->GetPageDrawRect().isEmpty(); })) << "the page has room to draw";
    GrabScreen();
}

TEST_F(ComposerOnScreenRun, DISABLED_FailedStart)
{
    StandInCaller caller(CallerNumber(9));
    app = std::make_unique<TemplateComposerApp>();
    app->SetLayoutFolders({folder.path()});
    EXPECT_FALSE(app->InitInstance("-C" + std::to_string(caller.Number()) + " -E"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ComposerString(IDS_TC_NO_PAGE_TYPE));
    ASSERT_TRUE(caller.WaitForFrames(1));
    EXPECT_EQ(caller.Frames()[0].message, WM_TC_HANDOVER);
    EXPECT_EQ(caller.Frames()[0].wParam, 0);
    EXPECT_EQ(caller.Frames()[0].lParam, 0);
    EXPECT_EQ(Frame(), nullptr);
}

} // namespace
