// The bitmap slider: keys and drags move it and post the position to the parent, the ends pin
// a drag, a disabled slider takes nothing, the filled bitmap reaches the thumb's centre, and an
// empty range keeps the thumb at the start.

#include "editing/widgets/BitmapSliderCtrl.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using controlstest::NotingParent;

enum : UINT { kChannel = 11, kFilled, kThumb, kPressed };
constexpr int kSliderId = 3455;

HINSTANCE SkinModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("BitmapSliderTest", nullptr, 0);
        auto plain = [](int w, int h, QColor c) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(c);
            return image;
        };
        RegisterBitmap(m, kChannel, plain(100, 20, Qt::white));
        RegisterBitmap(m, kFilled, plain(100, 20, Qt::green));
        QImage thumb = plain(10, 10, Qt::red);
        thumb.setPixelColor(0, 0, Qt::magenta); // the see-through colour at the top left
        RegisterBitmap(m, kThumb, thumb);
        RegisterBitmap(m, kPressed, plain(10, 10, Qt::darkRed));
        return m;
    }();
    return module;
}

class BitmapSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider = new BitmapSliderCtrl(&parent);
        SetDlgCtrlID(slider, kSliderId);
        ASSERT_TRUE(slider->SetChannelBitmaps(SkinModule(), kChannel, kFilled));
        ASSERT_TRUE(slider->SetThumbBitmaps(SkinModule(), kThumb, kPressed, TRUE));
        slider->SetRange(0, 100);
        parent.show();
        uitest::RunPending();
    }

    // The positions posted since the last call.
    std::vector<LPARAM> Posted()
    {
        uitest::RunPending();
        std::vector<LPARAM> positions;
        for (const auto& n : parent.Of(BSM_POSCHANGED)) {
            EXPECT_EQ(n.wParam, static_cast<WPARAM>(kSliderId));
            positions.push_back(n.lParam);
        }
        parent.noted.clear();
        return positions;
    }

    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
    }

    // Made after the application.
    struct Application {
        Application() { uitest::TestApplication(); }
    } application_;
    NotingParent parent;
    BitmapSliderCtrl* slider = nullptr;
};

TEST_F(BitmapSlider, TheChannelSetsItsSizeAndPositionsStayInRange)
{
    EXPECT_EQ(slider->size(), QSize(100, 20));
    slider->SetPos(500);
    EXPECT_EQ(slider->GetPos(), 100);
    slider->SetPos(-3);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(slider->SetPageStep(10), 20);
    EXPECT_FALSE(slider->SetChannelBitmaps(SkinModule(), kChannel, 999)) << "a missing filled bitmap";
    EXPECT_TRUE(slider->SetChannelBitmaps(SkinModule(), 0, 0));
}

TEST_F(BitmapSlider, KeysStepTheRightWayAndPostEachChange)
{
    slider->SetPos(50);
    const struct {
        int key;
        int position;
    } rows[] = {
        {Qt::Key_PageUp, 70}, {Qt::Key_PageDown, 50}, {Qt::Key_Right, 51},   {Qt::Key_Up, 52},  {Qt::Key_Left, 51},
        {Qt::Key_Down, 50},   {Qt::Key_End, 100},     {Qt::Key_PageUp, 100}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 0},
    };
    for (const auto& row : rows) {
        Key(row.key);
        EXPECT_EQ(slider->GetPos(), row.position) << row.key;
        EXPECT_EQ(Posted(), std::vector<LPARAM>{row.position}) << row.key;
    }
    Key(Qt::Key_A);
    EXPECT_TRUE(Posted().empty()) << "other keys do nothing";
}

TEST_F(BitmapSlider, ADragPastEitherEndPostsTheEndOnceUntilTheRelease)
{
    controlstest::Press(slider, QPoint(50, 10));
    EXPECT_TRUE(slider->hasFocus());
    EXPECT_EQ(slider->GetPos(), 50);
    EXPECT_EQ(Posted(), std::vector<LPARAM>{50});
    controlstest::Move(slider, QPoint(150, 10));
    controlstest::Move(slider, QPoint(300, 10));
    EXPECT_EQ(Posted(), std::vector<LPARAM>{100}) << "pinned at the end, posted once";
    controlstest::Move(slider, QPoint(-40, 10));
    controlstest::Move(slider, QPoint(-90, 10));
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(Posted(), std::vector<LPARAM>{0});
    controlstest::Release(slider, QPoint(-90, 10));
    EXPECT_EQ(Posted(), std::vector<LPARAM>{0}) << "the release posts again";
    controlstest::Move(slider, QPoint(60, 10), Qt::NoButton);
    EXPECT_TRUE(Posted().empty()) << "no drag after the release";
}

TEST_F(BitmapSlider, ADisabledSliderTakesNoFocusAndPostsNothing)
{
    slider->setEnabled(false);
    controlstest::Press(slider, QPoint(50, 10));
    controlstest::Release(slider, QPoint(50, 10));
    Key(Qt::Key_End);
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(BitmapSlider, TheFilledBitmapCoversTheStartToTheThumbsCentre)
{
    slider->SetPos(30);
    uitest::RunPending();
    QImage shot = uitest::Grab(slider);
    const QRect thumb = slider->ThumbRect();
    EXPECT_EQ(thumb, QRect(25, 0, 10, 10));
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(29, 15), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(30, 15), QColor(Qt::white)) << "plain from the centre on";
    EXPECT_EQ(shot.pixelColor(30, 5), QColor(Qt::red)) << "the thumb";
    EXPECT_EQ(shot.pixelColor(25, 0), QColor(Qt::green)) << "its see-through corner";

    slider->setEnabled(false);
    uitest::RunPending();
    shot = uitest::Grab(slider);
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(Qt::white)) << "disabled: the plain channel only";
    EXPECT_EQ(shot.pixelColor(30, 5), QColor(Qt::white)) << "and no thumb";
}

TEST_F(BitmapSlider, AnEmptyRangeKeepsTheThumbAtTheStart)
{
    slider->SetMargins(2, 0, 2, 0);
    slider->SetRange(0, 0);
    slider->SetPos(5);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_EQ(slider->PositionToPixel(0), 2);
    EXPECT_EQ(slider->PixelToPosition(70), 0);
    controlstest::Press(slider, QPoint(70, 10));
    controlstest::Release(slider, QPoint(70, 10));
    EXPECT_EQ(slider->GetPos(), 0);
    uitest::RunPending();
    EXPECT_EQ(slider->ThumbRect().left(), 2 - 5);
}

TEST_F(BitmapSlider, AVerticalTrackKeepsTheWholeThumbInside)
{
    slider->SetVertical(TRUE);
    slider->SetRange(0, 10);
    // 20 high, thumb 10: the centre runs from 5 to 15.
    EXPECT_EQ(slider->PositionToPixel(0), 5);
    EXPECT_EQ(slider->PositionToPixel(10), 15);
    EXPECT_EQ(slider->PixelToPosition(10), 5);
    controlstest::Press(slider, QPoint(5, 40));
    EXPECT_EQ(slider->GetPos(), 10);
    controlstest::Release(slider, QPoint(5, 40));
}

} // namespace
