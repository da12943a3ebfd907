// The viewer's image window: what its mouse buttons ask of the frame and the viewer, and the
// tiled background picture around the shown one.

#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "platform/icm/DeviceIcm.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "viewer/Viewer.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace image_view_wnd_test {

namespace {

constexpr UINT kContextMenu = kViewContextMenu;

struct FrameMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingHost : public ViewerHost {
public:
    Image* GetBackgroundImage() override { return background; }
    void OnImageDoubleClick(bool shift) override { doubleClicks.push_back(shift); }
    void OnDropFiles(const std::vector<std::string>& paths) override { dropped = paths; }
    bool PrepareColourMatch(icm::IcmContext* dc) override
    {
        ++colourAsked;
        dc->SetICMMode(colourOn ? icm::ICM_ON : icm::ICM_OFF);
        return colourOn;
    }

    Image* background = nullptr;
    std::vector<bool> doubleClicks;
    std::vector<std::string> dropped;
    bool colourOn = false;
    int colourAsked = 0;
};

class ImageViewWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_NETPBM_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        options_ = std::make_unique<COptions>("Software\\Qor Systems\\Lumvex\\70\\ImageViewWndTest");
        frame_ = std::make_unique<QWidget>();
        frame_->resize(200, 150);
        pictures_ =
            std::make_unique<ViewerPictures>(*manager_, options_.get(), frame_.get(), WindowHandle(frame_.get()));
        pictures_->SetHost(&host_);
        window_ = pictures_->GetImageWindow();
        window_->setGeometry(0, 0, 200, 150);
        frame_->show();
        SetMessageProc(WindowHandle(frame_.get()), [this](Message& message) -> LRESULT {
            messages_.push_back({message.message, message.wParam, message.lParam});
            return 0;
        });
    }

    void TearDown() override
    {
        pictures_.reset();
        frame_.reset();
        uitest::RunPending();
    }

    static void Click(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF at(10, 12);
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::string Ppm(const std::string& name, int width, int height, const std::vector<QColor>& pixels)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (const QColor& pixel : pixels)
            file << static_cast<char>(pixel.red()) << static_cast<char>(pixel.green())
                 << static_cast<char>(pixel.blue());
        return path;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<QWidget> frame_;
    std::unique_ptr<ViewerPictures> pictures_;
    RecordingHost host_;
    CImageViewWnd* window_ = nullptr;
    std::vector<FrameMessage> messages_;
};

TEST_F(ImageViewWndTest, MiddleClickAndRightClickWithLeftHeldToggleFullScreen)
{
    struct Case {
        const char* name;
        bool onPicture; // the picture's own window rather than the area around it
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
    };
    const Case cases[] = {
        {"middle around", false, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton},
        {"middle on picture", true, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton},
        {"right up, left held", false, QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        QWidget* target = c.onPicture ? pictures_->GetImageView()->GetImageWindow() : window_;
        Click(target, c.type, c.button, c.held);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(messages_[0].wParam, 2242u);
    }
}

TEST_F(ImageViewWndTest, RightButtonUpAsksTheFrameForItsContextMenuAtTheScreenPoint)
{
    Click(window_, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].message, kContextMenu);
    EXPECT_EQ(messages_[0].wParam, reinterpret_cast<WPARAM>(WindowHandle(window_)));
    const QPoint screen = window_->mapToGlobal(QPoint(10, 12));
    EXPECT_EQ(messages_[0].lParam & 0xFFFF, screen.x());
    EXPECT_EQ((messages_[0].lParam >> 16) & 0xFFFF, screen.y());
}

TEST_F(ImageViewWndTest, ADoubleClickAroundThePictureIsTheViewersWithShiftNotHeldAndOnItTheBrowser)
{
    Click(window_, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(host_.doubleClicks, (std::vector<bool>{false}));
    EXPECT_TRUE(messages_.empty());
    Click(pictures_->GetImageView()->GetImageWindow(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(host_.doubleClicks.size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(messages_[0].wParam, 2240u);
}

// The view's colour management at paint time is the frame's.
TEST_F(ImageViewWndTest, ThePaintsColourManagementIsTheFramesAnswer)
{
    icm::IcmContext dc;
    EXPECT_FALSE(pictures_->GetImageView()->PrepareColourMatch(&dc));
    host_.colourOn = true;
    EXPECT_TRUE(pictures_->GetImageView()->PrepareColourMatch(&dc));
    EXPECT_TRUE(dc.IsICMOn());
    EXPECT_EQ(host_.colourAsked, 2);
}

TEST_F(ImageViewWndTest, TheBackgroundPictureIsTiledFromTheWindowOrigin)
{
    const std::vector<QColor> pixels = {Qt::red, Qt::green, Qt::blue, Qt::white};
    Image background(*manager_, Ppm("tile.ppm", 2, 2, pixels).c_str());
    ASSERT_TRUE(background.CanOpen());
    host_.background = &background;
    pictures_->GetImageView()->CenterImageWindow(); // no picture shown: the whole area is background
    ASSERT_FALSE(pictures_->GetImageView()->GetImageWindow()->isVisible());
    const QImage image = uitest::Grab(window_);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixelColor(x, y), pixels[static_cast<std::size_t>((y % 2) * 2 + x % 2)]) << x << "," << y;

    // Without erasing nothing is painted over what was there.
    host_.background = nullptr;
    window_->EnableErase(false);
    QImage canvas(window_->size(), QImage::Format_RGB32);
    canvas.fill(Qt::yellow);
    window_->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::yellow));
}

} // namespace

} // namespace image_view_wnd_test
