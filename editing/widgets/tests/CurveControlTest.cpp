// The tone-curve control driven as the curves page drives it: requests by message, edits with
// the mouse, and the table it samples.

#include "editing/widgets/CurveControl.h"

#include "controls/tests/ControlsTestSupport.h"
#include "editing/widgets/HistogramCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using controlstest::NotingParent;
using Pairs = std::vector<std::pair<int, int>>;

class Curve : public ::testing::Test {
protected:
    Curve()
    {
        curve = new CurveControl(&parent);
        curve->setGeometry(0, 0, 256, 256);
        parent.show();
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SendMessage(WindowHandle(curve), message, wParam, lParam);
    }

    std::vector<int> Map(int n)
    {
        std::vector<int> table(static_cast<std::size_t>(n), -12345);
        Send(CRV_GETMAP, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(table.data()));
        return table;
    }

    bool SetPoints(const Pairs& pairs)
    {
        std::vector<int> flat;
        for (const auto& [x, y] : pairs) {
            flat.push_back(x);
            flat.push_back(y);
        }
        Send(CRV_SETPOINTS, pairs.size(), reinterpret_cast<LPARAM>(flat.data()));
        return true;
    }

    Pairs Points() const
    {
        Pairs out;
        for (const CurvePoint& p : curve->Points())
            out.emplace_back(p.x, p.y);
        return out;
    }

    std::vector<bool> Fixed() const
    {
        std::vector<bool> out;
        for (const CurvePoint& p : curve->Points())
            out.push_back(p.fixed);
        return out;
    }

    size_t Notices()
    {
        const size_t n = parent.Of(WM_CTRL_CHANGED).size();
        parent.noted.clear();
        return n;
    }

    struct Application {
        Application() { uitest::TestApplication(); }
    } application;
    NotingParent parent;
    CurveControl* curve = nullptr;
};

TEST_F(Curve, NewControlIsTheIdentity)
{
    const std::vector<int> table = Map(256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i) << i;
    EXPECT_EQ(Points(), Pairs({{0, 256}, {256, 0}}));
    Send(CRV_RESET, 0, 0);
    int count = 0;
    std::vector<int> room(2 * kMaxCurvePoints);
    Send(CRV_GETPOINTS, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(room.data()));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<int>(room.begin(), room.begin() + 4), std::vector<int>({0, 256, 256, 0}));
}

TEST_F(Curve, DeepTablesSpanTheWholeRange)
{
    const std::vector<int> table = Map(65536);
    EXPECT_EQ(table.front(), 0);
    EXPECT_EQ(table[32768], 32768);
    EXPECT_EQ(table.back(), 65535);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    SetPoints({{0, 256}, {255, 0}});
    EXPECT_EQ(Map(65536).back(), 65536) << "the curve at the top edge gives N";
}

TEST_F(Curve, SharpBendsPassUnclippedValues)
{
    SetPoints({{0, 256}, {120, 250}, {136, 6}, {256, 0}});
    const std::vector<int> table = Map(256);
    EXPECT_LT(*std::min_element(table.begin(), table.end()), 0);
    EXPECT_GT(*std::max_element(table.begin(), table.end()), 256);
}

TEST_F(Curve, SetPointsSortsAndRefusesWhatBreaksTheList)
{
    SetPoints({{200, 30}, {0, 256}, {100, 100}, {256, 0}});
    EXPECT_EQ(Points(), Pairs({{0, 256}, {100, 100}, {200, 30}, {256, 0}}));
    EXPECT_EQ(Fixed(), std::vector<bool>({true, false, false, true}));
    const Pairs kept = Points();

    Pairs tooMany;
    for (int i = 0; i <= kMaxCurvePoints; ++i)
        tooMany.emplace_back(i, 256 - i);
    const Pairs refused[] = {{{5, 5}}, {{0, 256}, {100, 100}, {100, 50}, {256, 0}}, tooMany};
    for (const Pairs& p : refused) {
        SetPoints(p);
        EXPECT_EQ(Points(), kept) << p.size() << " points";
    }
    Send(CRV_SETPOINTS, 3, 0);
    EXPECT_EQ(Points(), kept);
    EXPECT_EQ(Notices(), 0u) << "requests never notify";
}

TEST_F(Curve, ClickOutsideTheSpanReplacesTheOuterPoint)
{
    SetPoints({{20, 236}, {236, 20}});
    controlstest::Press(curve, {5, 200});
    EXPECT_EQ(Points(), Pairs({{5, 200}, {236, 20}}));
    EXPECT_EQ(Fixed(), std::vector<bool>({true, true}));
    EXPECT_TRUE(curve->Points()[0].selected) << "dragged at once";
    EXPECT_EQ(Notices(), 1u);
    controlstest::Release(curve, {5, 200});
    EXPECT_FALSE(curve->Points()[0].selected);
}

TEST_F(Curve, ClickInsideAddsAPointAndDragsIt)
{
    controlstest::Press(curve, {128, 60});
    EXPECT_EQ(Points(), Pairs({{0, 256}, {128, 60}, {256, 0}}));
    EXPECT_EQ(Notices(), 1u);
    // It stops one pixel short of its neighbours.
    controlstest::Move(curve, {300, 500});
    EXPECT_EQ(Points()[1], std::make_pair(255, 256));
    controlstest::Move(curve, {-40, -9});
    EXPECT_EQ(Points()[1], std::make_pair(1, 0));
    EXPECT_EQ(Notices(), 2u);
    // Released above the top edge: a middle point goes.
    controlstest::Release(curve, {-40, -9});
    EXPECT_EQ(Points(), Pairs({{0, 256}, {256, 0}}));
    EXPECT_EQ(Notices(), 1u);
}

TEST_F(Curve, EndPointDraggedOutIsPinned)
{
    controlstest::Press(curve, {254, 2});
    controlstest::Move(curve, {200, -30});
    controlstest::Release(curve, {200, -30});
    EXPECT_EQ(Points(), Pairs({{0, 256}, {200, 0}}));
    EXPECT_EQ(Fixed(), std::vector<bool>({true, true}));
}

TEST_F(Curve, WideControlRefusesAPointPastTheLimit)
{
    curve->setGeometry(0, 0, 600, 256);
    Pairs full;
    for (int i = 0; i < kMaxCurvePoints; ++i)
        full.emplace_back(i * 2, 256 - i);
    SetPoints(full);
    ASSERT_EQ(curve->Points().size(), size_t(kMaxCurvePoints));
    const Pairs kept = Points();
    // Between two points, away from both handles: a 257th point.
    controlstest::Press(curve, {101, 20});
    controlstest::Release(curve, {101, 20});
    EXPECT_EQ(Points(), kept);
    EXPECT_EQ(Notices(), 0u);
    // Right of the span the last point is replaced, which keeps the count.
    controlstest::Press(curve, {560, 100});
    controlstest::Release(curve, {560, 100});
    EXPECT_EQ(Points().back(), std::make_pair(560, 100));
    EXPECT_EQ(curve->Points().size(), size_t(kMaxCurvePoints));
}

TEST_F(Curve, HistogramBackdropOnlyForAKnownChannel)
{
    HistogramData data;
    data.valid = 1;
    data.binCount = 256;
    for (std::vector<int>* t : {&data.red, &data.green, &data.blue, &data.luminance})
        t->assign(256, 0);
    data.red.assign(256, 1000);
    data.maxRed = 1000;
    Send(CRV_SETHISTOGRAM, 0, reinterpret_cast<LPARAM>(&data));
    Send(CRV_SHOWHISTOGRAM, 0, 1);
    const QRgb backdrop = QColor(215, 0, 0).rgb();
    Send(CRV_SETCHANNEL, 0, 0);
    EXPECT_EQ(curve->grab().toImage().pixel(70, 250), backdrop);
    Send(CRV_SETCHANNEL, 0, 4);
    EXPECT_NE(curve->grab().toImage().pixel(70, 250), backdrop);
}

} // namespace
