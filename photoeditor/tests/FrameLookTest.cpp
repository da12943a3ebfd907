// The photo editor's frame as a user sees it: at 1280 x 800 and 1920 x 1080 its panes and bars
// keep their controls inside them, apart and wide enough for their texts; on a private X server
// at 1920 x 1080 every button of its bars shows a picture.

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class EditorFrameLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list_->SetPlugIns(&plugIns_.Get());
        frame_ = list_->OpenNewWindow();
        frame_->AttachPicture(PictureHolder(editortest::MakePicture(400, 300, 1)));
    }
    void TearDown() override
    {
        frame_->close();
        list_.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list_ = std::make_unique<EditorWindowList>();
    CQORPhotoEditorFrame* frame_ = nullptr;
};

// With the panes that open hidden (the task panel, the navigator) shown from the View menu.
TEST_F(EditorFrameLook, ThePanesAndBarsFitAtCommonScreenSizes)
{
    frame_->show();
    for (UINT command : {ID_PE_VIEW_TASK_PANEL, ID_PE_VIEW_NAVIGATOR})
        ASSERT_TRUE(frame_->RouteCommand(command));
    ASSERT_TRUE(frame_->TaskPanelPane()->isVisible() && frame_->NavigatorPane()->isVisible());
    for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)})
        for (const std::string& fault : uitest::FrameLayoutFaults(*frame_, size))
            ADD_FAILURE() << size.width() << " x " << size.height() << ": " << fault;
}

TEST(EditorFrameLookOnScreen, EveryBarButtonShowsAPicture)
{
    testsupport::RunOnScreenCase(
        {.filter = "EditorFrameLook.DISABLED_BarsOnScreen", .width = 1920, .height = 1080, .ignoreLeaks = true});
}

TEST_F(EditorFrameLook, DISABLED_BarsOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditorFrameLookOnScreen.EveryBarButtonShowsAPicture";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    frame_->showMaximized();
    // Without a window manager to maximise it, the frame is given the screen itself.
    frame_->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    ASSERT_TRUE(uitest::RunUntil([&] { return frame_->windowHandle() && frame_->windowHandle()->isExposed(); }));
    uitest::RunUntilDrawn();
    for (const std::string& bare : uitest::ToolBarButtonsWithoutIcons(*frame_))
        ADD_FAILURE() << "no picture: " << bare;
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(screen.save(QString::fromLocal8Bit(shot)));
}

} // namespace
