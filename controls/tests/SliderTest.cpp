// The slider puts its thumb under the pointer, tells its parent by posted messages, selects
// with a right drag, ignores the wheel, and paints in colours derived from its base colours.

#include "controls/Slider.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <QDialog>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using controlstest::NotingParent;

class Slider : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        slider_ = new CMyMacSliderCtrl(&parent_);
        slider_->setGeometry(0, 0, 200, 30);
        slider_->SetRange(0, 100);
        slider_->SetPos(0);
    }

    // The value's client x, as the slider reads its client area.
    static int X(int value) { return value * 2; }

    Application& app_ = uitest::TestApplication();  // before any widget
    NotingParent parent_;
    CMyMacSliderCtrl* slider_ = nullptr;
};

TEST_F(Slider, ALeftClickPutsTheThumbUnderThePointerAndTellsTheParent)
{
    controlstest::Press(slider_, QPoint(101, 10));
    EXPECT_EQ(slider_->GetPos(), 50) << "50.5 rounded to one decimal, then cut";
    uitest::RunPending();
    auto scrolls = parent_.Of(WM_HSCROLL);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].wParam, MAKEWPARAM(SB_THUMBTRACK, 50));
    EXPECT_EQ(scrolls[0].lParam, reinterpret_cast<LPARAM>(WindowHandle(slider_)));

    controlstest::Release(slider_, QPoint(101, 10));
    uitest::RunPending();
    scrolls = parent_.Of(WM_HSCROLL);
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[1].wParam, MAKEWPARAM(SB_THUMBTRACK, 50));
    EXPECT_EQ(scrolls[2].wParam, MAKEWPARAM(SB_THUMBPOSITION, 50));
}

TEST_F(Slider, DraggingFollowsThePointerAndTheWheelDoesNothing)
{
    controlstest::Press(slider_, QPoint(X(10), 10));
    controlstest::Move(slider_, QPoint(X(75) + 1, 10));
    EXPECT_EQ(slider_->GetPos(), 75);
    controlstest::Release(slider_, QPoint(X(90), 10));
    EXPECT_EQ(slider_->GetPos(), 90);

    QWheelEvent wheel(QPointF(50, 10), QPointF(slider_->mapToGlobal(QPoint(50, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider_, &wheel);
    EXPECT_EQ(slider_->GetPos(), 90);
    EXPECT_TRUE(wheel.isAccepted()) << "the wheel is not passed on to the parent either";
}

TEST_F(Slider, ARightDragSelectsInAscendingOrderAndTellsTheParentOnce)
{
    slider_->SetPos(70);
    controlstest::Press(slider_, QPoint(X(30), 10), Qt::RightButton);
    controlstest::Move(slider_, QPoint(X(20), 10), Qt::RightButton);
    controlstest::Move(slider_, QPoint(X(10), 10), Qt::RightButton);
    controlstest::Release(slider_, QPoint(X(10), 10), Qt::RightButton);
    uitest::RunPending();
    int start = 0, end = 0;
    slider_->GetSelection(start, end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 30);
    EXPECT_EQ(parent_.Of(kSliderSelectionDone).size(), 1u);
    EXPECT_TRUE(parent_.Of(WM_HSCROLL).empty());
    EXPECT_EQ(slider_->GetPos(), 70) << "a right drag leaves the thumb";

    // A right click without moving selects the single value under the pointer.
    controlstest::Press(slider_, QPoint(X(44), 10), Qt::RightButton);
    controlstest::Release(slider_, QPoint(X(44), 10), Qt::RightButton);
    slider_->GetSelection(start, end);
    EXPECT_EQ(start, 44);
    EXPECT_EQ(end, 44);
}

TEST_F(Slider, AClickWhileTheSliderHasNoWidthLeavesItsValue)
{
    slider_->SetPos(33);
    slider_->resize(0, 30);
    controlstest::Press(slider_, QPoint(0, 10));
    controlstest::Release(slider_, QPoint(0, 10));
    EXPECT_EQ(slider_->GetPos(), 33);
    controlstest::Press(slider_, QPoint(0, 10), Qt::RightButton);
    controlstest::Release(slider_, QPoint(0, 10), Qt::RightButton);
    int start = -1, end = -1;
    slider_->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1) << "the anchor and end as they were";
}

TEST(SliderColours, AreDerivedByFixedSteps)
{
    const struct {
        const char* what;
        COLORREF got;
        COLORREF expected;
    } cases[] = {
        {"lighten", CMyMacSliderCtrl::Lighten(RGB(10, 204, 205), 51), RGB(61, 255, 205)},
        {"lighten at the top", CMyMacSliderCtrl::Lighten(RGB(255, 0, 250), 51), RGB(255, 51, 250)},
        {"darken", CMyMacSliderCtrl::Darken(RGB(51, 50, 200), 51), RGB(0, 50, 149)},
        {"darken at the bottom", CMyMacSliderCtrl::Darken(RGB(0, 255, 52), 51), RGB(0, 204, 1)},
        {"average down", CMyMacSliderCtrl::Average(RGB(160, 100, 0), RGB(105, 101, 255)), RGB(132, 100, 127)},
        {"average of equals", CMyMacSliderCtrl::Average(RGB(7, 8, 9), RGB(7, 8, 9)), RGB(7, 8, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    uitest::TestApplication();
    const CMyMacSliderCtrl::Shades s = CMyMacSliderCtrl::DeriveShades(RGB(200, 100, 30));
    EXPECT_EQ(s.light, RGB(251, 151, 81));
    EXPECT_EQ(s.lighter, RGB(251, 202, 132));
    EXPECT_EQ(s.dark, RGB(149, 49, 30));
    EXPECT_EQ(s.dark2, s.dark);
    EXPECT_EQ(s.shadowMiddle, CMyMacSliderCtrl::Average(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(s.faceMiddle, CMyMacSliderCtrl::Average(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW)));
}

TEST_F(Slider, PaintsItsThumbAndSelectionInItsColours)
{
    slider_->SetThumbColor(RGB(0, 200, 0));
    slider_->SetSelectionColor(RGB(255, 0, 0));
    slider_->SetChannelColor(RGB(255, 255, 255));
    slider_->SetSelection(20, 60);
    slider_->SetPos(80);
    parent_.show();
    const QRect channel = slider_->ChannelRect();
    const QRect thumb = slider_->ThumbRect();
    const int middle = channel.center().y();
    QImage image = uitest::Grab(slider_);
    EXPECT_EQ(controlstest::PixelOf(image, channel.left() + channel.width() * 40 / 100, middle), 0xFF0000u);
    EXPECT_EQ(controlstest::PixelOf(image, channel.left() + channel.width() * 10 / 100, middle), 0xFFFFFFu)
        << "the channel outside the selection";
    EXPECT_TRUE(thumb.contains(channel.left() + channel.width() * 80 / 100, middle));
    EXPECT_EQ(controlstest::PixelOf(image, thumb.left() + 8, thumb.top() + 3), 0x00C800u);
    // The grip across the thumb: light and dark-2 lines in turn.
    const QPoint grip(thumb.left() + 1, thumb.top() + 10);
    EXPECT_EQ(controlstest::PixelOf(image, grip.x(), grip.y()), qRgb(51, 251, 51) & 0xFFFFFFu);
    EXPECT_EQ(controlstest::PixelOf(image, grip.x() + 1, grip.y()), 0x009500u);
    EXPECT_EQ(controlstest::PixelOf(image, grip.x() + 6, grip.y()), qRgb(51, 251, 51) & 0xFFFFFFu);
    slider_->setEnabled(false);
    EXPECT_EQ(controlstest::PixelOf(uitest::Grab(slider_), grip.x() + 1, grip.y()), 0x00C800u)
        << "a disabled slider's thumb has no grip";
    slider_->setEnabled(true);

    // A pressed thumb is a shade darker.
    controlstest::Press(slider_, QPoint(thumb.center().x(), middle));
    image = uitest::Grab(slider_);
    const QRect pressed = slider_->ThumbRect();
    EXPECT_EQ(controlstest::PixelOf(image, pressed.left() + 8, pressed.top() + 3), 0x009500u);
    controlstest::Release(slider_, QPoint(thumb.center().x(), middle));
}

TEST(SliderInDialogs, TakesThePlaceOfATemplatesTrackBar)
{
    uitest::TestApplication();
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.items.push_back({"msctls_trackbar32", "", 1201, 10, 10, 150, 20, WS_VISIBLE});
    QDialog dialog;
    BuildDialogControls(&dialog, t);
    const QRect place = GetDlgItem(&dialog, 1201)->geometry();
    auto* slider = new CMyMacSliderCtrl;
    ASSERT_TRUE(slider->SubclassDlgItem(1201, &dialog));
    EXPECT_EQ(GetDlgItem(&dialog, 1201), slider);
    EXPECT_EQ(slider->parentWidget(), &dialog);
    EXPECT_EQ(slider->geometry(), place);
    EXPECT_EQ(dialog.findChildren<QSlider*>().size(), 1);
}

}  // namespace
