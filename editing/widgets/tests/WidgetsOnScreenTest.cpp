// The editing widgets on a real X server: a sample dialog with three sliders, a link button and
// the font list, its texts in Traditional Chinese, driven with xdotool (a click on a slider's
// track, the pointer over the link) and grabbed from the screen. Skipped with a message where
// Xvfb or xdotool is missing.

#include "editing/widgets/FontComboBox.h"
#include "editing/widgets/LinkButtons.h"
#include "editing/widgets/SliderEditCtrl.h"

#include "controls/MaskedEdit.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr QPoint kDialogAt(40, 40);

enum : int { IDC_BRIGHTNESS = 26401, IDC_CONTRAST, IDC_SATURATION, IDC_LINK = 26410, IDC_FONTS = 26411 };
constexpr UINT kLinkIcon = 701;

const DialogItemResource kItems[] = {
    {"CFancySlider", "", IDC_BRIGHTNESS, 7, 7, 148, 15, WS_VISIBLE},
    {"CFancySlider", "", IDC_CONTRAST, 7, 27, 148, 15, WS_VISIBLE},
    {"CFancySlider", "", IDC_SATURATION, 7, 47, 148, 15, WS_VISIBLE},
    {"Button", "", IDC_LINK, 7, 70, 148, 14, WS_VISIBLE},
    {"ComboBox", "", IDC_FONTS, 7, 90, 148, 14, DWORD{WS_VISIBLE} | CBS_DROPDOWNLIST},
};
const DialogResource kSample = {"編輯工具範例",   0, 0, 170, 112, DS_SETFONT, "MS Shell Dlg", 8, kItems,
                                std::size(kItems)};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("EditingWidgetsOnScreenTest", nullptr, 0);
        RegisterDialog(m, 1, kSample);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(QColor(230, 120, 0));
        RegisterIconGroup(m, kLinkIcon, {icon});
        return m;
    }();
    return module;
}

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

void Xdo(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
    ASSERT_EQ(answer.status, 0) << answer.output;
}

void MoveTo(QPoint screen)
{
    Xdo({"mousemove", "--sync", std::to_string(screen.x()), std::to_string(screen.y())});
}

TEST(EditingWidgetsOnScreen, ASampleDialogShowsThreeSlidersALinkAndTheFontList)
{
    testsupport::RunOnScreenCase({.filter = "EditingWidgetsOnScreenRun.DISABLED_SampleDialog",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .inspect = [](const QImage& shot) {
                                      // The dialog is there, drawn in many colours.
                                      const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
                                      EXPECT_GT(uitest::DistinctColours(screen, QRect(kDialogAt, QSize(250, 150))),
                                                20u);
                                  }});
}

class EditingWidgetsOnScreenRun : public ::testing::Test {};

TEST_F(EditingWidgetsOnScreenRun, DISABLED_SampleDialog)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditingWidgetsOnScreen.ASampleDialogShowsThreeSlidersALinkAndTheFontList";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    RegisterFancySliderClass();
    QDialog dialog;
    ASSERT_TRUE(FindDialogTemplate(Module(), 1));
    BuildDialogControls(&dialog, *FindDialogTemplate(Module(), 1));

    const struct {
        int id;
        const char* caption;
        float minimum, maximum, value;
        int decimals;
    } sliders[] = {
        {IDC_BRIGHTNESS, "亮度", 0, 100, 30, 0},
        {IDC_CONTRAST, "對比", -100, 100, 0, 0},
        {IDC_SATURATION, "飽和度", 0.5f, 9.9f, 5, 1},
    };
    std::array<SliderEditCtrl*, 3> controls{};
    for (std::size_t i = 0; i < 3; ++i) {
        controls[i] = new SliderEditCtrl;
        ASSERT_TRUE(controls[i]->SubclassDlgItem(sliders[i].id, &dialog));
        controls[i]->Configure(
            {sliders[i].caption, sliders[i].minimum, sliders[i].maximum, sliders[i].value, sliders[i].decimals});
        controls[i]->CreateChildren();
        controls[i]->SetPos(static_cast<int>(sliders[i].value));
    }
    auto* link = new CHyperlinkBtn;
    ASSERT_TRUE(link->SubclassDlgItem(IDC_LINK, &dialog));
    link->Setup(Module(), kLinkIcon, std::string("色彩調整"), 16, FALSE, FALSE);
    link->SetBackgroundColors(RGB(255, 255, 255), RGB(200, 215, 255));
    auto* fonts = new CFontComboBox;
    ASSERT_TRUE(fonts->SubclassDlgItem(IDC_FONTS, &dialog));
    fonts->FillFonts();
    ASSERT_GE(fonts->SelectFace("Noto Sans CJK TC"), 0) << "scripts/setup installs Noto CJK";

    dialog.move(kDialogAt);
    dialog.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return dialog.isVisible() && dialog.windowHandle()->isExposed(); }, 10000));
    uitest::RunUntilDrawn();

    // A click in the middle of the first slider's track.
    BitmapSliderCtrl& first = controls[0]->Slider();
    const QPoint middle = first.mapToGlobal(QPoint(2 + 166 / 2, 20));
    MoveTo(middle);
    Xdo({"click", "1"});
    ASSERT_TRUE(uitest::RunUntil([&] { return controls[0]->GetPos() != 30; }, 5000));
    uitest::RunUntilDrawn();
    EXPECT_NEAR(controls[0]->GetPos(), 50, 1);
    EXPECT_EQ(controls[0]->Edit()->text(), QString::number(controls[0]->GetPos()));
    EXPECT_EQ(controls[0]->Spin().GetPos(), controls[0]->GetPos());

    // The pointer over the link's text makes it hot.
    MoveTo(link->mapToGlobal(QPoint(30, link->height() / 2)));
    ASSERT_TRUE(uitest::RunUntil([&] { return link->IsHot(); }, 5000));
    uitest::RunUntilDrawn();

    const QImage screen = GrabScreen();
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    // The first slider: filled groove left of the thumb, plain groove right of it.
    const QPoint groove = first.mapToGlobal(QPoint(0, 20));
    const int thumbCentre = first.PositionToPixel(first.GetPos());
    EXPECT_EQ(screen.pixelColor(groove + QPoint(thumbCentre - 20, 0)), QColor(70, 110, 210));
    EXPECT_EQ(screen.pixelColor(groove + QPoint(thumbCentre + 20, 0)), QColor(255, 255, 255));
    // Each caption's type is drawn at the slider's top left.
    for (SliderEditCtrl* c : controls) {
        const QRect caption(c->Slider().mapToGlobal(QPoint(2, 2)), QSize(40, 13));
        EXPECT_GT(uitest::DistinctColours(screen, caption), 2u) << c->GetCaption();
    }
    // The link's icon, darkened while the link is hot (255 x (c / 255) ^ 1.4 of (230, 120, 0)).
    EXPECT_EQ(screen.pixelColor(link->mapToGlobal(QPoint(28, link->height() / 2))), QColor(220, 88, 0));
    // The font list shows its selected face with the outline mark.
    EXPECT_GT(uitest::DistinctColours(screen, QRect(fonts->mapToGlobal(QPoint(0, 0)), fonts->size())), 4u);
}

} // namespace
