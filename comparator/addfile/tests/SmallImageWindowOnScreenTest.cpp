// The small image window on a real X server: opened from the list's menu over a disabled owner,
// grabbed, and closed by an Escape typed with xdotool, which enables the owner again.

#include "comparator/addfile/AddFileView.h"
#include "comparator/addfile/SmallImageWindow.h"

#include "platform/ui/TestHarness.h"
#include "imageview/ImageView.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/XServer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <fstream>

namespace small_image_window_on_screen_test {

namespace {

// The frame shows the picture's colours somewhere on the screen.
void CheckShot(const QImage& shot)
{
    std::set<QRgb> seen;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            seen.insert(shot.pixel(x, y));
    EXPECT_GT(seen.size(), 10u) << "a picture and a tool bar drawn";
}

TEST(SmallImageWindowOnScreen, EscClosesTheWindowAndEnablesTheOwner)
{
    testsupport::RunOnScreenCase({.filter = "SmallImageWindowOnScreenRun.DISABLED_OpenGrabAndEscape",
                                  .width = 1024,
                                  .height = 768,
                                  .tools = {"xdotool"},
                                  .ignoreLeaks = true,
                                  .inspect = CheckShot});
}

TEST(SmallImageWindowOnScreenRun, DISABLED_OpenGrabAndEscape)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by SmallImageWindowOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir plugIns, journal, files;
    auto manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_SCRIPT_MODULE});
    ASSERT_NE(manager, nullptr);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    std::vector<std::string> paths;
    for (const char* script : {"w=400 h=300", "w=200 h=200 grey=1"}) {
        paths.push_back(files.file("picture" + std::to_string(paths.size()) + ".lvs"));
        std::ofstream(paths.back(), std::ios::binary) << "LVXS " << script;
    }

    QWidget owner;
    owner.resize(300, 200);
    CAddFileView list(*manager, &owner);
    list.SetOwnerWindow(&owner);
    list.AddFiles(paths, false);
    owner.show();
    list.SelectItem(0);
    list.RunMenuCommand(ID_ADDFILE_SMALLVIEW, QPoint());
    QPointer<CImageViewFrame> frame = list.GetSmallImageWindow();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(owner.isEnabled());
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 10000));
    ASSERT_TRUE(uitest::RunUntil([&] { return !frame->ImageWindow()->View().IsLoading(); }, 10000));
    uitest::RunUntilDrawn();
    EXPECT_EQ(frame->ImageWindow()->View().GetImageWindow()->size(), QSize(400, 300)) << "the whole picture shows";
    EXPECT_TRUE(frame->WorkArea().contains(frame->frameGeometry()));
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(shot)));

    const std::string window = std::to_string(frame->winId());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "Escape"}).status, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame.isNull(); }, 10000)) << "Esc closed the window";
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace

} // namespace small_image_window_on_screen_test
