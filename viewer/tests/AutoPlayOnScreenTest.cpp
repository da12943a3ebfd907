// Auto-play on a real X server: an Xvfb of its own runs this executable's on-screen case, which
// plays five pictures of five colours with a delay of one second on the window system's own
// timers and grabs the X screen each time another picture is shown. Skipped with a message
// where Xvfb is missing.

#include "ViewerFixture.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

TEST(AutoPlayOnScreen, SuccessiveScreenshotsShowSuccessivePictures)
{
    testsupport::RunOnScreenCase(
        {.filter = "AutoPlayOnScreenRun.DISABLED_FlipAndGrab", .width = kScreenWidth, .height = kScreenHeight});
}

// Run by the case above on its X server. The frame's timers are the window system's: the
// picture area arms them on the frame's handle and each tick reaches its timer handler.
class AutoPlayOnScreenRun : public viewertest::ViewerFixture {
protected:
    class WindowTimers : public ViewerHost {
    public:
        explicit WindowTimers(AutoPlayOnScreenRun& test) : test_(test) {}
        void SetViewerTimer(UINT id, UINT elapseMs) override { SetTimer(test_.Handle(), id, elapseMs); }
        void KillViewerTimer(UINT id) override { KillTimer(test_.Handle(), id); }
        void FlipNow() override { test_.pictures_->FlipAutoPlay(); }

    private:
        AutoPlayOnScreenRun& test_;
    };

    HWND Handle() { return WindowHandle(frame_.get()); }

    void MakeTimedViewer()
    {
        MakeViewer();
        pictures_->SetHost(&timers_);
        SetMessageProc(Handle(), [this](Message& message) -> LRESULT {
            if (message.message == WM_VIEWER_LOAD_COMPLETE)
                pictures_->OnLoadComplete();
            else if (message.message == WM_TIMER)
                pictures_->OnTimer(static_cast<UINT>(message.wParam));
            return 0;
        });
    }

    std::string SolidPpm(const std::string& name, QColor colour)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n320 240\n255\n";
        for (int i = 0; i < 320 * 240; ++i)
            file << static_cast<char>(colour.red()) << static_cast<char>(colour.green())
                 << static_cast<char>(colour.blue());
        return path;
    }

    WindowTimers timers_{*this};
};

TEST_F(AutoPlayOnScreenRun, DISABLED_FlipAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by AutoPlayOnScreen.SuccessiveScreenshotsShowSuccessivePictures";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < colours.size(); ++i)
        paths.push_back(SolidPpm("p" + std::to_string(i) + ".ppm", colours[i]));
    SetViewerOptions([](CViewerOptions* o) {
        o->ssFlipDelay = 1000;
        o->ssWrap = 0;
        o->ssSequenceMode = 0;
    });
    frame_->setGeometry(0, 0, 320, 240);
    MakeTimedViewer();
    pictures_->GetImageWindow()->setGeometry(0, 0, 320, 240);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame_->isVisible(); }, 10000));
    ASSERT_EQ(Open(paths, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_PLAY));

    const QPoint centre = pictures_->GetImageWindow()->mapToGlobal(QPoint(160, 120));
    for (std::size_t shown = 0; shown < colours.size(); ++shown) {
        // The next picture comes by the flip timer alone, read ahead in idle time as the
        // application hands it to the viewer.
        ASSERT_TRUE(uitest::RunUntil(
            [&] {
                pictures_->OnIdle(true);
                return pictures_->GetCurrentIndex() == static_cast<int>(shown);
            },
            10000))
            << shown;
        ASSERT_TRUE(WaitForLoad());
        uitest::RunUntilDrawn();
        const QImage image =
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
        if (shown == 0)
            image.save(QString::fromUtf8(shot));
        const QColor seen = image.pixelColor(centre);
        EXPECT_NEAR(seen.red(), colours[shown].red(), 8) << shown;
        EXPECT_NEAR(seen.green(), colours[shown].green(), 8) << shown;
        EXPECT_NEAR(seen.blue(), colours[shown].blue(), 8) << shown;
    }
    // The last picture of a sequence without wrap ends auto-play.
    EXPECT_TRUE(uitest::RunUntil([&] { return !pictures_->IsAutoPlayRunning(); }, 5000));
}

} // namespace
