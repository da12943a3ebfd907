// The angle dial: the degrees callers give and read back, where the needle points, what a press
// and a drag tell the parent in either notification mode, the least turn, and dials that keep
// their own angles.

#include "editing/widgets/AngleControl.h"

#include "controls/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using controlstest::NotingParent;

// A 200 x 200 control: the dial is 180 across with its centre at (90, 90).
constexpr int kCentre = 90;

class Dial : public ::testing::Test {
protected:
    Dial()
    {
        uitest::TestApplication();
        parent = std::make_unique<NotingParent>();
        dial = new AngleControl(parent.get());
        dial->setGeometry(0, 0, 200, 200);
        parent->show();
        uitest::RunPending();
        handle = WindowHandle(dial);
    }

    LRESULT Send(UINT message, LPARAM lParam = 0) { return SendMessage(handle, message, 0, lParam); }
    std::vector<controlstest::Noted> Changes() const { return parent->Of(WM_CTRL_CHANGED); }
    QPoint Offset(int dx, int dy) const { return {kCentre + dx, kCentre + dy}; }

    std::unique_ptr<NotingParent> parent;
    AngleControl* dial = nullptr;
    HWND handle = nullptr;
};

TEST_F(Dial, DegreesGivenAreReadBack)
{
    struct Case {
        int given;
        int read;
        double needleX, needleY;  // unit direction on the screen
    };
    const Case cases[] = {
        {90, 90, 0, -1},
        {0, 0, 1, 0},
        {180, 180, -1, 0},
        {270, 270, 0, 1},
        {45, 45, std::sqrt(0.5), -std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Send(ANG_SETDEGREES, c.given);
        EXPECT_EQ(Send(ANG_GETDEGREES), c.read);
        EXPECT_NEAR(std::cos(dial->ScreenAngle()), c.needleX, 1e-9);
        EXPECT_NEAR(std::sin(dial->ScreenAngle()), c.needleY, 1e-9);
    }
    EXPECT_TRUE(Changes().empty());
}

TEST_F(Dial, FreshDialReadsAFullTurnAndZeroIsKeptAsOne)
{
    EXPECT_EQ(Send(ANG_GETDEGREES), 360);
    Send(ANG_SETDEGREES, 0);
    EXPECT_NEAR(dial->ScreenAngle(), 2 * M_PI, 1e-12);
    EXPECT_EQ(Send(ANG_GETDEGREES), 0);
}

TEST_F(Dial, FractionalDegreesAndTheLeastTurn)
{
    double given = 30.25;
    Send(ANG_SETDEGREESF, reinterpret_cast<LPARAM>(&given));
    double read = 0;
    Send(ANG_GETDEGREESF, reinterpret_cast<LPARAM>(&read));
    EXPECT_NEAR(read, 30.25, 1e-9);

    given = 30.25 + 0.5;  // under 0.01 rad: kept as it was
    Send(ANG_SETDEGREESF, reinterpret_cast<LPARAM>(&given));
    Send(ANG_GETDEGREESF, reinterpret_cast<LPARAM>(&read));
    EXPECT_NEAR(read, 30.25, 1e-9);
}

TEST_F(Dial, PressWithoutMoveTurnsAndTellsOnce)
{
    controlstest::Press(dial, Offset(0, 50));
    controlstest::Release(dial, Offset(0, 50));
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].lParam, 270);
    EXPECT_EQ(Changes()[0].wParam, reinterpret_cast<WPARAM>(handle));
}

TEST_F(Dial, DraggingStraightUpGivesNinetyBothWays)
{
    controlstest::Press(dial, Offset(50, 10));
    controlstest::Move(dial, Offset(0, -60));
    controlstest::Release(dial, Offset(0, -60));
    ASSERT_EQ(Changes().size(), 2u);
    EXPECT_EQ(Changes()[1].lParam, 90);
    EXPECT_EQ(Send(ANG_GETDEGREES), 90);
}

TEST_F(Dial, MovesUnderTheLeastTurnDoNothing)
{
    controlstest::Press(dial, Offset(105, 0));  // east, where a fresh needle points already
    const double before = dial->ScreenAngle();
    controlstest::Move(dial, Offset(105, 1));  // 0.0095 rad
    controlstest::Move(dial, Offset(60, 0));
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(dial->ScreenAngle(), before);
    controlstest::Move(dial, Offset(105, 2));  // 0.019 rad
    EXPECT_EQ(Changes().size(), 1u);
    controlstest::Release(dial, Offset(105, 2));
    controlstest::Move(dial, Offset(0, 80));  // released: no longer dragging
    EXPECT_EQ(Changes().size(), 1u);
}

TEST_F(Dial, PointerModeCarriesTheUnroundedAngle)
{
    // atan(57/56) is 45.507 degrees.
    double seen = -1;
    SetMessageProc(WindowHandle(parent.get()), [&seen](Message& m) -> LRESULT {
        if (m.message == WM_CTRL_CHANGED)
            seen = *reinterpret_cast<const double*>(m.lParam);
        return 0;
    });
    Send(ANG_SETNOTIFYMODE, 1);
    controlstest::Press(dial, Offset(56, -57));
    controlstest::Release(dial, Offset(56, -57));
    EXPECT_NEAR(seen, 45.5, 0.01);
}

TEST_F(Dial, DefaultModeRoundsToWholeDegrees)
{
    controlstest::Press(dial, Offset(56, -57));
    controlstest::Release(dial, Offset(56, -57));
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].lParam, 46);
}

TEST_F(Dial, TwoDialsKeepTheirOwnAnglesAndModes)
{
    auto* other = new AngleControl(parent.get());
    other->setGeometry(200, 0, 100, 100);
    Send(ANG_SETDEGREES, 90);
    SendMessage(WindowHandle(other), ANG_SETDEGREES, 0, 10);
    SendMessage(WindowHandle(other), ANG_SETNOTIFYMODE, 0, 1);
    EXPECT_EQ(Send(ANG_GETDEGREES), 90);
    EXPECT_EQ(SendMessage(WindowHandle(other), ANG_GETDEGREES, 0, 0), 10);
    controlstest::Press(dial, Offset(0, 50));
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].lParam, 270);  // whole degrees: this dial's mode is untouched
}

TEST_F(Dial, PaintsTheNeedleTowardsTheAngle)
{
    Send(ANG_SETDEGREES, 90);
    const QImage up = dial->grab().toImage();
    EXPECT_EQ(controlstest::PixelOf(up, kCentre, kCentre - 40), 0u);  // black needle above the hub
    EXPECT_NE(controlstest::PixelOf(up, kCentre, kCentre + 40), 0u);
    dial->setEnabled(false);
    const QImage disabled = dial->grab().toImage();
    EXPECT_EQ(controlstest::PixelOf(disabled, kCentre, kCentre - 40), 0x464646u);
}

} // namespace
