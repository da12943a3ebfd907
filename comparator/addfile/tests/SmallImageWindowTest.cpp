// The small image window: zoom steps, stepping through files and pages, the buttons that
// follow them, fitting the frame to the work area, and the owner that is disabled while the
// window is open.

#include "comparator/addfile/AddFileView.h"
#include "comparator/addfile/SmallImageWindow.h"

#include "imageview/ImageView.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QGuiApplication>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(SmallImageZoom, StepsInAndOutStopAtTheEnds)
{
    struct Case {
        int from;
        int in;
        int out;
    } const cases[] = {
        {100, 150, 70}, {12, 15, 10}, {10, 15, 5}, {5, 10, 5}, {10000, 10000, 7000}, {7, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(ZoomStepAbove(c.from), c.in);
        EXPECT_EQ(ZoomStepBelow(c.from), c.out);
    }
    EXPECT_EQ(NearestZoomStep(5000), 17) << "every step is searched";
    EXPECT_EQ(NearestZoomStep(125), 7) << "the first of two equally near steps";
}

TEST(SmallImageFrame, AHugePictureFitsTheWorkAreaAtAnyZoom)
{
    const QRect work(0, 0, 1280, 1000);
    const FrameDecor decor{4, 4, 20};
    for (const double zoom : {1.0, 100.0}) {
        SCOPED_TRACE(zoom);
        const QRect frame = FitFrameRect(40000, 30000, zoom, QRect(900, 700, 300, 300), work, decor);
        EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_EQ(frame.size(), work.size());
    }
    const QRect small = FitFrameRect(10, 10, 1.0, QRect(100, 100, 300, 300), work, decor);
    EXPECT_EQ(small.width(), 200) << "never narrower than 200";
    EXPECT_NEAR(small.center().x(), QRect(100, 100, 300, 300).center().x(), 1) << "centred where it stood";
    EXPECT_EQ(ZoomForWorkArea(40000, 30000, work, decor, true, true), 3);
    EXPECT_EQ(ZoomForWorkArea(40000, 30000, work, decor, false, false), 100);
    EXPECT_EQ(ZoomForWorkArea(0, 30000, work, decor, true, true), 0) << "a picture without size";
}

class SmallImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        QGuiApplication::setApplicationDisplayName("Lumvex");
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        ownerWindow_ = std::make_unique<QWidget>();
        ownerWindow_->resize(300, 200);
        ownerWindow_->show();
    }

    void TearDown() override
    {
        if (frame_)
            delete frame_.data();
        ownerWindow_.reset();
    }

    QWidget& Owner() { return *ownerWindow_; }

    std::string Picture(const std::string& name, const std::string& script = "w=40 h=30")
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS " << script;
        return path;
    }

    CImageViewFrame& Open(const std::vector<std::string>& paths)
    {
        frame_ = new CImageViewFrame(*manager_);
        for (const std::string& path : paths)
            frame_->ImageWindow()->AddFile(path);
        Owner().setEnabled(false);
        frame_->Show(&Owner());
        return *frame_;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<QWidget> ownerWindow_;
    QPointer<CImageViewFrame> frame_;
};

TEST_F(SmallImageWindowTest, ZoomCommandsFollowTheSteps)
{
    CImageViewFrame& frame = Open({Picture("a.lvs")});
    CImageViewWnd2& image = *frame.ImageWindow();
    struct Step {
        UINT command;
        int percent;
    } const steps[] = {
        {ID_SMALLVIEW_ZOOM_IN, 150}, {ID_SMALLVIEW_ZOOM_100, 100}, {ID_SMALLVIEW_ZOOM_OUT, 70},
        {ID_SMALLVIEW_ZOOM_OUT, 50}, {ID_SMALLVIEW_ZOOM_100, 100},
    };
    for (const Step& step : steps) {
        frame.OnCommand(step.command, false);
        EXPECT_EQ(image.GetZoomPercent(), step.percent);
        EXPECT_DOUBLE_EQ(image.View().GetZoom(), step.percent * 0.01);
    }
    image.ZoomTo(10000);
    frame.OnCommand(ID_SMALLVIEW_ZOOM_IN, false);
    EXPECT_EQ(image.GetZoomPercent(), 10000);
    EXPECT_TRUE(frame.WorkArea().contains(frame.frameGeometry())) << "the frame stays on the work area";
    EXPECT_TRUE(frame.windowTitle().endsWith(" @ 10000%")) << frame.windowTitle().toStdString();
}

TEST_F(SmallImageWindowTest, OneFileDisablesBothImageButtons)
{
    CImageViewFrame& frame = Open({Picture("a.lvs")});
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_IMAGE));
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SMALLVIEW_PREVIOUS_IMAGE));
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_PAGE)) << "a single page";
}

TEST_F(SmallImageWindowTest, SpaceWrapsFromTheLastFileAndRightDoesNot)
{
    CImageViewFrame& frame = Open({Picture("a.lvs"), Picture("b.lvs"), Picture("c.lvs")});
    CImageViewWnd2& image = *frame.ImageWindow();
    EXPECT_TRUE(frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_IMAGE));
    uitest::PressKey(&frame, Qt::Key_Right);
    uitest::PressKey(&frame, Qt::Key_Right);
    ASSERT_EQ(image.GetCurrentIndex(), 2);
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_IMAGE));
    EXPECT_TRUE(frame.IsCommandEnabled(ID_SMALLVIEW_PREVIOUS_IMAGE));

    uitest::PressKey(&frame, Qt::Key_Right);
    EXPECT_EQ(image.GetCurrentIndex(), 2) << "Right stops at the last file";
    uitest::PressKey(&frame, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(image.GetCurrentIndex(), 0) << "Space wraps";
    EXPECT_NE(image.GetCurrentPath().find("a.lvs"), std::string::npos);
    uitest::PressKey(&frame, Qt::Key_Backspace);
    EXPECT_EQ(image.GetCurrentIndex(), 2) << "Backspace wraps back";
}

TEST_F(SmallImageWindowTest, APageChangeShowsTheNewPageAt100Percent)
{
    CImageViewFrame& frame = Open({Picture("pages.lvs", "w=40 h=30 pages=3")});
    CImageViewWnd2& image = *frame.ImageWindow();
    EXPECT_TRUE(frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_PAGE));
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SMALLVIEW_PREVIOUS_PAGE));
    image.ZoomTo(300);

    uitest::PressKey(&frame, Qt::Key_PageDown);
    EXPECT_EQ(image.GetPage(), 1);
    EXPECT_EQ(image.GetZoomPercent(), 100);
    EXPECT_TRUE(frame.windowTitle().contains("[2/3]")) << frame.windowTitle().toStdString();
    EXPECT_TRUE(frame.IsCommandEnabled(ID_SMALLVIEW_PREVIOUS_PAGE));

    image.ChangePage(ID_SMALLVIEW_PAGE_LAST);
    EXPECT_EQ(image.GetPage(), 2);
    EXPECT_FALSE((frame.UpdatePageButtons(), frame.IsCommandEnabled(ID_SMALLVIEW_NEXT_PAGE)));
    image.ChangePage(ID_SMALLVIEW_PAGE_NEXT);
    EXPECT_EQ(image.GetPage(), 2) << "no page past the last";
}

TEST_F(SmallImageWindowTest, AFileThatCannotBeOpenedShowsAnEmptyViewAndEveryCommandHolds)
{
    const std::string broken = files_.file("broken.lvs");
    std::ofstream(broken, std::ios::binary) << "not a picture";
    CImageViewFrame& frame = Open({broken, Picture("b.lvs")});
    EXPECT_EQ(frame.windowTitle(), QString("Lumvex")) << "only the program's name";
    for (UINT id : {ID_SMALLVIEW_ZOOM_IN, ID_SMALLVIEW_ZOOM_OUT, ID_SMALLVIEW_ZOOM_100, ID_SMALLVIEW_FIT_SCREEN,
                    ID_SMALLVIEW_PAGE_NEXT, ID_SMALLVIEW_PAGE_LAST, ID_SMALLVIEW_NEXT_PAGE, ID_SMALLVIEW_FULL_SCREEN,
                    ID_SMALLVIEW_FULL_SCREEN})
        frame.OnCommand(id, false);
    frame.OnCommand(ID_SMALLVIEW_NEXT_IMAGE, false);
    EXPECT_EQ(frame.ImageWindow()->GetCurrentIndex(), 1) << "the image buttons keep working";
    EXPECT_TRUE(frame.windowTitle().startsWith("Lumvex - "));
}

TEST_F(SmallImageWindowTest, FullScreenAndBackRestoresTheFrame)
{
    CImageViewFrame& frame = Open({Picture("a.lvs")});
    uitest::RunPending();
    const QRect before = frame.geometry();
    uitest::PressKey(&frame, Qt::Key_F, Qt::NoModifier, "f");
    EXPECT_TRUE(frame.IsFullScreenOn());
    EXPECT_FALSE(frame.ToolBar()->isVisible());
    uitest::PressKey(&frame, Qt::Key_F, Qt::NoModifier, "f");
    EXPECT_FALSE(frame.IsFullScreenOn());
    EXPECT_TRUE(frame.ToolBar()->isVisible());
    EXPECT_EQ(frame.geometry(), before);
}

TEST_F(SmallImageWindowTest, EscClosesTheWindowAndEnablesTheOwner)
{
    Open({Picture("a.lvs")});
    EXPECT_FALSE(Owner().isEnabled());
    uitest::PressKey(frame_.data(), Qt::Key_Escape);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame_.isNull(); }));
    EXPECT_TRUE(Owner().isEnabled());
}

TEST_F(SmallImageWindowTest, TheListOpensItOnTheMarkedItemFirst)
{
    CAddFileView list(*manager_);
    list.SetOwnerWindow(&Owner());
    list.AddFiles({Picture("a.lvs"), Picture("b.lvs"), Picture("c.lvs")}, false);
    list.SelectItem(1);
    list.RunMenuCommand(ID_ADDFILE_SMALLVIEW, QPoint());
    frame_ = list.GetSmallImageWindow();
    ASSERT_TRUE(frame_);
    EXPECT_FALSE(Owner().isEnabled());
    CImageViewWnd2& image = *frame_->ImageWindow();
    EXPECT_EQ(image.GetFileCount(), 3);
    EXPECT_NE(image.GetCurrentPath().find("b.lvs"), std::string::npos);
    frame_->close();
    EXPECT_TRUE(Owner().isEnabled());

    CAddFileView empty(*manager_);
    empty.SetOwnerWindow(&Owner());
    empty.ShowSmallImageWindow();
    EXPECT_EQ(empty.GetSmallImageWindow(), nullptr) << "nothing to show, no window";
    EXPECT_TRUE(Owner().isEnabled());
}

} // namespace
