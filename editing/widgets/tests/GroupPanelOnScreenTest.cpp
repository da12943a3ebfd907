// A group panel with three groups, the middle one closed, on a real X server, grabbed from the
// screen. Skipped with a message where Xvfb is missing.

#include "editing/widgets/GroupPanelCtrl.h"

#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr QPoint kWindowAt(40, 40);
constexpr QSize kWindowSize(260, 360);

TEST(GroupPanelOnScreen, ThreeGroupsOneClosed)
{
    testsupport::RunOnScreenCase({.filter = "GroupPanelOnScreenRun.DISABLED_ThreeGroups",
                                  .width = 640,
                                  .height = 480,
                                  .inspect = [](const QImage& shot) {
                                      const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
                                      EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), 30u);
                                  }});
}

// A small search-like form to host.
QWidget* Form(const char* label)
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new QLabel(QString::fromUtf8(label)));
    layout->addWidget(new QLineEdit);
    form->resize(200, 70);
    return form;
}

TEST(GroupPanelOnScreenRun, DISABLED_ThreeGroups)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by GroupPanelOnScreen.ThreeGroupsOneClosed";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    GroupPanelCtrl panel;
    panel.SetTheme(1);
    panel.SetHeaderHeight(22);
    panel.resize(kWindowSize);
    panel.move(kWindowAt);
    const int quick = panel.AddGroup("快速搜尋");
    panel.AddWindow(quick, Form("名稱:"));
    const int basic = panel.AddGroup("基本搜尋", true);
    panel.AddWindow(basic, Form("日期:"));
    const int advanced = panel.AddGroup("進階搜尋");
    panel.AddWindow(advanced, Form("條件:"));
    panel.ExpandGroup(basic, 0);
    panel.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }, 10000));
    uitest::RunUntilDrawn();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    EXPECT_FALSE(panel.IsGroupExpanded(basic));
}

} // namespace
