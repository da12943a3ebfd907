// The slider with its number box and spin: configuring, the three kept in step whichever moves,
// one notice to the parent per change and none for no change, the ranges each part takes, and
// the placeholder of dialog templates.

#include "editing/widgets/SliderEditCtrl.h"

#include "controls/MaskedEdit.h"
#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controlstest::NotingParent;

class SliderEdit : public ::testing::Test {
protected:
    SliderEdit()
    {
        uitest::TestApplication();
        parent = std::make_unique<NotingParent>();
        control = new SliderEditCtrl(parent.get());
        control->setGeometry(0, 0, 222, 24);
    }

    void Make(float minimum, float maximum, float value, int decimals = 0)
    {
        control->Configure({"亮度", minimum, maximum, value, decimals});
        control->CreateChildren();
        parent->show();
        uitest::RunPending();
        parent->noted.clear();
    }

    // Notices the parent has had since the last call (posted slider moves delivered first).
    int Notices()
    {
        uitest::RunPending();
        const int count = static_cast<int>(parent->Of(WM_SLIDEREDIT_CHANGED).size());
        parent->noted.clear();
        return count;
    }

    void TypeIntoBox(const char* text)
    {
        control->Edit()->setFocus();
        control->Edit()->selectAll();
        for (const char* c = text; *c; ++c)
            controlstest::Type(control->Edit(), QChar(*c));
    }

    std::unique_ptr<NotingParent> parent;
    SliderEditCtrl* control = nullptr;
};

TEST_F(SliderEdit, AConfiguredValueCountsOnlyWhenGivenAndInRange)
{
    const struct {
        float value;
        int shown;
    } rows[] = {{kKeepSliderValue, 10}, {500, 10}, {-1, 10}, {42, 42}};
    for (const auto& row : rows) {
        SliderEditCtrl fresh;
        fresh.resize(222, 24);
        fresh.Configure({"x", 0, 100, row.value, 0});
        fresh.CreateChildren();
        EXPECT_EQ(fresh.GetPos(), row.shown) << row.value;
        EXPECT_EQ(fresh.Edit()->text(), QString::number(row.shown)) << row.value;
        EXPECT_EQ(fresh.GetCaption(), "x");
    }
}

TEST_F(SliderEdit, EmptyingTheBoxMovesAllToTheMinimumAndNotifiesOnce)
{
    Make(1, 128, 5);
    control->SetPos(5);
    Notices();
    control->Edit()->setFocus();
    control->Edit()->selectAll();
    controlstest::Type(control->Edit(), '\b');
    EXPECT_EQ(control->GetPos(), 1);
    EXPECT_EQ(control->Spin().GetPos(), 1);
    EXPECT_EQ(control->Edit()->text(), "1") << "rewritten at once";
    EXPECT_EQ(Notices(), 1);
}

TEST_F(SliderEdit, TypingTheCurrentValueNotifiesNobody)
{
    Make(0, 100, 3);
    TypeIntoBox("3");
    EXPECT_EQ(control->Edit()->text(), "3");
    EXPECT_EQ(Notices(), 0);
    control->SetPos(30);
    Notices();
    control->Edit()->selectAll();
    control->Edit()->insert("30");
    EXPECT_EQ(Notices(), 0) << "the box replaced by the value it held";
    TypeIntoBox("31");
    EXPECT_EQ(control->GetPos(), 31);
    EXPECT_EQ(Notices(), 2) << "3, then 31";
}

TEST_F(SliderEdit, ADecimalBoxTakesDecimalsAndTheSliderTheirWholePart)
{
    Make(0, 100, 5, 1);
    TypeIntoBox("12.75");
    EXPECT_EQ(control->Edit()->text(), "12.75");
    EXPECT_EQ(control->GetPos(), 12);
    EXPECT_EQ(control->Spin().GetPos(), 12);
}

TEST_F(SliderEdit, EachPartTakesItsRange)
{
    const struct {
        float minimum, maximum;
        int sliderMin, sliderMax, page;
        bool negative;
    } rows[] = {
        {-100, 100, -100, 100, 20, true},
        {0, 5, 0, 5, 0, false},
        {0.5f, 9.9f, 0, 9, 0, false},
        {-2.5f, 7.5f, -2, 7, 1, true},
    };
    for (const auto& row : rows) {
        SliderEditCtrl c;
        c.resize(222, 24);
        c.Configure({"", row.minimum, row.maximum, kKeepSliderValue, 1});
        c.CreateChildren();
        EXPECT_EQ(c.Slider().GetRangeMin(), row.sliderMin) << row.minimum;
        EXPECT_EQ(c.Slider().GetRangeMax(), row.sliderMax) << row.maximum;
        EXPECT_EQ(c.Spin().GetLower(), row.sliderMin);
        EXPECT_EQ(c.Spin().GetUpper(), row.sliderMax);
        EXPECT_EQ(c.Slider().GetPageStep(), row.page) << row.minimum;
        EXPECT_FLOAT_EQ(c.Edit()->GetMinimum(), row.minimum);
        EXPECT_FLOAT_EQ(c.Edit()->GetMaximum(), row.maximum);
        EXPECT_EQ(c.Edit()->IsNegativeAllowed(), row.negative);
    }
    SliderEditCtrl c;
    c.resize(222, 24);
    c.Configure({"", 0.5f, 9.9f, kKeepSliderValue, 1});
    c.CreateChildren();
    EXPECT_TRUE(c.Edit()->Accepts("0.5"));
    EXPECT_TRUE(c.Edit()->Accepts("9.9"));
    EXPECT_FALSE(c.Edit()->Accepts("9.95"));
    EXPECT_FALSE(c.Edit()->Accepts("10"));
}

TEST_F(SliderEdit, SetPosShowsTheClampedValueAndNotifiesAChange)
{
    Make(0, 100, 10);
    control->SetPos(500);
    EXPECT_EQ(control->GetPos(), 100);
    EXPECT_EQ(control->Edit()->text(), "100");
    EXPECT_EQ(control->Spin().GetPos(), 100);
    EXPECT_EQ(Notices(), 1);
    control->SetPos(100);
    EXPECT_EQ(Notices(), 0);
}

TEST_F(SliderEdit, AnEmptyWholeRangeKeepsTheSliderAtItsStart)
{
    Make(0, 100, 50, 1);
    control->SetRangeAndPos(0.2f, 0.9f, 0.5f);
    EXPECT_EQ(control->Slider().GetRangeMin(), 0);
    EXPECT_EQ(control->Slider().GetRangeMax(), 0);
    EXPECT_EQ(control->GetPos(), 0);
    EXPECT_EQ(control->Slider().PositionToPixel(0), 2) << "the track's start, inside the left margin";
    uitest::RunPending();
    uitest::Grab(control); // paints without a division by zero
    control->Slider().setFocus();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&control->Slider(), &end);
    EXPECT_EQ(control->GetPos(), 0);
    EXPECT_TRUE(control->Edit()->Accepts("0.5"));
}

TEST_F(SliderEdit, TheSliderAndTheSpinMoveTheOthers)
{
    Make(0, 100, 10);
    control->Slider().setFocus();
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(&control->Slider(), &pageUp);
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(control->GetPos(), 20);
    EXPECT_EQ(control->Edit()->text(), "20");
    EXPECT_EQ(control->Spin().GetPos(), 20);

    controlstest::Press(&control->Spin(), QPoint(3, 2));
    controlstest::Release(&control->Spin(), QPoint(3, 2));
    EXPECT_EQ(control->GetPos(), 21);
    EXPECT_EQ(control->Edit()->text(), "21");
    EXPECT_EQ(Notices(), 1);
}

TEST_F(SliderEdit, TheFocusGoesToTheBoxWithItsTextSelected)
{
    Make(0, 100, 42);
    parent->activateWindow();
    control->setFocus(Qt::TabFocusReason);
    uitest::RunPending();
    EXPECT_TRUE(control->Edit()->hasFocus());
    EXPECT_EQ(control->Edit()->selectedText(), "42");
}

TEST_F(SliderEdit, TakesThePlaceOfItsTemplatePlaceholder)
{
    RegisterFancySliderClass();
    DialogTemplate t;
    t.cx = 200;
    t.cy = 40;
    t.items.push_back({"CFancySlider", "", 26401, 7, 7, 148, 15, WS_VISIBLE});
    QDialog dialog;
    BuildDialogControls(&dialog, t);
    QWidget* placeholder = GetDlgItem(&dialog, 26401);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->palette().color(QPalette::Window), ToQColor(GetSysColor(COLOR_WINDOW)));
    auto* slider = new SliderEditCtrl;
    ASSERT_TRUE(slider->SubclassDlgItem(26401, &dialog));
    slider->Configure({"對比", -100, 100, 0, 0});
    slider->CreateChildren();
    slider->SetPos(25);
    EXPECT_EQ(GetDlgItem(&dialog, 26401), slider);
    EXPECT_EQ(slider->GetPos(), 25);
    const SIZE preferred = slider->GetPreferredSize();
    EXPECT_EQ(preferred.cx, 170 + 35 + 6);
    EXPECT_EQ(preferred.cy, 24);
}

} // namespace
