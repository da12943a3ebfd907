// The layout tree keeps anchored controls at their offsets, scales unanchored ones with their
// area, keeps fixed strips fixed, and survives areas that have no size yet.

#include "controls/DialogLayout.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <array>

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        dialog_.resize(200, 100);
        layout_.Init(&dialog_, 200, 100);
    }

    QWidget* Control(int id, QRect place)
    {
        auto* control = new QWidget(&dialog_);
        SetDlgCtrlID(control, id);
        control->setGeometry(place);
        return control;
    }

    Application& app_ = uitest::TestApplication();  // before any widget
    QDialog dialog_;
    DialogLayout layout_;
};

TEST_F(Layout, AnchoredControlsKeepTheirOffsetsUnanchoredOnesScale)
{
    const struct {
        DWORD anchors;
        QRect at200x100;
        QRect at400x300;
    } cases[] = {
        {DLC_LEFT | DLC_RIGHT | DLC_TOP | DLC_HEIGHT, QRect(10, 10, 180, 20), QRect(10, 10, 380, 20)},
        {DLC_RIGHT | DLC_WIDTH | DLC_TOP | DLC_HEIGHT, QRect(150, 10, 40, 20), QRect(350, 10, 40, 20)},
        {0, QRect(20, 10, 40, 20), QRect(40, 30, 80, 60)},
        {DLC_WIDTH | DLC_HEIGHT, QRect(20, 10, 40, 20), QRect(60, 50, 40, 20)},  // centred on its shares
        {DLC_LEFT | DLC_TOP | DLC_BOTTOM, QRect(5, 5, 50, 90), QRect(5, 5, 105, 290)},  // the right edge scales
    };
    int id = 100;
    std::vector<QWidget*> controls;
    for (const auto& c : cases) {
        controls.push_back(Control(++id, c.at200x100));
        ASSERT_TRUE(layout_.AddControl({id, 0, c.anchors}));
    }
    layout_.Resize(400, 300);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].at400x300) << "case " << i;
    layout_.Resize(200, 100);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].at200x100) << "back, case " << i;
}

TEST_F(Layout, ABottomStripKeepsItsHeight)
{
    const int strip = layout_.AddArea(0, 40, DLA_BOTTOM);
    ASSERT_EQ(strip, 1);
    EXPECT_EQ(layout_.FindArea(1)->rect.top, 61);
    QWidget* ok = Control(1, QRect(120, 70, 70, 20));
    QWidget* list = Control(2, QRect(10, 10, 180, 40));
    ASSERT_TRUE(layout_.AddControl({1, strip, DLC_RIGHT | DLC_WIDTH | DLC_TOP | DLC_HEIGHT}));
    ASSERT_TRUE(layout_.AddControl({2, 0, DLC_LEFT | DLC_RIGHT | DLC_TOP | DLC_BOTTOM}));
    layout_.Resize(300, 250);
    EXPECT_EQ(ok->geometry(), QRect(220, 220, 70, 20));
    EXPECT_EQ(list->geometry(), QRect(10, 10, 280, 190)) << "the area above takes the growth";
    EXPECT_EQ(layout_.FindArea(1)->rect.bottom - layout_.FindArea(1)->rect.top, 39);
}

TEST_F(Layout, StripsSplitOnEveryEdgeAndByShares)
{
    const struct {
        int size;
        DWORD split;
        RECT child;
        RECT parent;
    } cases[] = {
        {30, DLA_TOP, {0, 0, 200, 29}, {0, 30, 200, 100}},
        {30, DLA_TOP | DLA_INVERTED, {0, 0, 200, 69}, {0, 70, 200, 100}},
        {50, DLA_LEFT, {0, 0, 49, 100}, {50, 0, 200, 100}},
        {50, DLA_RIGHT, {151, 0, 200, 100}, {0, 0, 150, 100}},
        {50, DLA_RIGHT | DLA_INVERTED, {51, 0, 200, 100}, {0, 0, 50, 100}},
        {50, DLA_LEFT | DLA_PROPORTIONAL, {0, 0, 49, 100}, {50, 0, 200, 100}},  // 250 thousandths
    };
    for (const auto& c : cases) {
        DialogLayout layout;
        layout.Init(&dialog_, 200, 100);
        const int id = layout.AddArea(0, c.size, c.split);
        ASSERT_EQ(id, 1);
        layout.Resize(200, 100);
        const RECT child = layout.FindArea(1)->rect;
        const RECT parent = layout.FindArea(0)->rect;
        EXPECT_EQ((std::array{child.left, child.top, child.right, child.bottom}),
                  (std::array{c.child.left, c.child.top, c.child.right, c.child.bottom}))
            << c.split;
        EXPECT_EQ((std::array{parent.left, parent.top, parent.right, parent.bottom}),
                  (std::array{c.parent.left, c.parent.top, c.parent.right, c.parent.bottom}))
            << c.split;
    }
    DialogLayout shares;
    shares.Init(&dialog_, 200, 100);
    shares.AddArea(0, 50, DLA_LEFT | DLA_PROPORTIONAL);
    EXPECT_EQ(shares.FindArea(1)->size, 250);
    shares.Resize(400, 100);
    EXPECT_EQ(shares.FindArea(1)->rect.right, 99) << "a quarter of the new width";
}

TEST_F(Layout, AreasChainAndRefuseASecondChild)
{
    EXPECT_EQ(layout_.AddArea(0, 20, DLA_TOP), 1);
    EXPECT_EQ(layout_.AddArea(0, 20, DLA_BOTTOM), 0) << "the root already has its child";
    EXPECT_EQ(layout_.AddArea(1, 10, DLA_LEFT), 2);
    EXPECT_EQ(layout_.AddArea(5, 10, DLA_LEFT), 0) << "no such parent";
    EXPECT_EQ(layout_.FindArea(2)->parent, layout_.FindArea(1));
    EXPECT_EQ(layout_.FindArea(3), nullptr);
    EXPECT_FALSE(layout_.AddControl({999, 0, DLC_LEFT})) << "no such control";
    Control(7, QRect(1, 1, 5, 5));
    EXPECT_FALSE(layout_.AddControl({7, 4, DLC_LEFT})) << "no such area";
}

TEST_F(Layout, AreasWithoutSizeLeaveTheValuesAsTheyAre)
{
    DialogLayout layout;
    layout.Init(&dialog_, 0, 0);  // the dialog is still being made
    ASSERT_EQ(layout.AddArea(0, 40, DLA_TOP | DLA_PROPORTIONAL), 1);
    EXPECT_EQ(layout.FindArea(1)->size, 40);
    QWidget* control = Control(3, QRect(0, 0, 10, 10));
    ASSERT_TRUE(layout.AddControl({3, 0, 0}));
    layout.Resize(200, 100);
    EXPECT_EQ(control->geometry(), QRect(0, 4, 0, 0)) << "shares of 0, clipped to the area";
}

}  // namespace
