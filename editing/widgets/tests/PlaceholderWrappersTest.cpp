// The placeholder wrappers: what each builds in place of the placeholder and with which ids,
// the colour box that greys the picker, the angle kept in step between dial, box and spin, and
// the two-button groups.

#include "editing/widgets/PlaceholderWrappers.h"

#include "controls/SpinButton.h"
#include "controls/tests/ControlsTestSupport.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using controlstest::NotingParent;

class Wrappers : public ::testing::Test {
protected:
    Wrappers()
    {
        uitest::TestApplication();
        page = std::make_unique<NotingParent>();
        placeholder = new QWidget(page.get());
        placeholder->setGeometry(10, 20, 240, 60);
        page->show();
        uitest::RunPending();
    }

    std::unique_ptr<NotingParent> page;
    QWidget* placeholder = nullptr;
};

TEST_F(Wrappers, CheckedColourBoxGreysTheSwatch)
{
    CColorPickerWrapper colour;
    colour.Init(TRUE, "顏色", "透明", nullptr);
    colour.SetInitialCheck(0);
    colour.ReplacePlaceholder(placeholder);
    uitest::RunPending();
    ASSERT_NE(colour.Picker(), nullptr);
    EXPECT_EQ(GetDlgItem(page.get(), IDC_COLORWRAPPER_CHECK), colour.CheckBox());
    colour.SetColor(RGB(255, 0, 0));
    const QPoint inSwatch(10, 10);
    EXPECT_EQ(controlstest::PixelOf(colour.Picker()->grab().toImage(), inSwatch.x(), inSwatch.y()), 0xFF0000u);

    colour.SetChecked(TRUE);
    EXPECT_TRUE(colour.IsChecked());
    EXPECT_FALSE(colour.Picker()->IsActive());
    EXPECT_NE(controlstest::PixelOf(colour.Picker()->grab().toImage(), inSwatch.x(), inSwatch.y()), 0xFF0000u);
    colour.SetChecked(FALSE);
    EXPECT_TRUE(colour.Picker()->IsActive());
    EXPECT_EQ(colour.GetColor(), RGB(255, 0, 0));
    EXPECT_TRUE(page->Of(CPK_COLORCHANGED).empty());  // setting by program tells nobody

    colour.CheckBox()->click();  // the user's click reaches the page
    ASSERT_EQ(page->Of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(page->Of(WM_COMMAND)[0].wParam & 0xFFFF, WPARAM(IDC_COLORWRAPPER_CHECK));
}

TEST_F(Wrappers, ColourWithoutCheckBoxIsNeverChecked)
{
    CColorPickerWrapper colour;
    colour.Init(FALSE, "顏色", "ignored");
    colour.SetInitialCheck(1);
    colour.ReplacePlaceholder(placeholder);
    EXPECT_EQ(colour.CheckBox(), nullptr);
    colour.SetChecked(TRUE);
    EXPECT_FALSE(colour.IsChecked());
    EXPECT_TRUE(colour.Picker()->IsActive());
}

TEST_F(Wrappers, AngleIsKeptInStepAndReduced)
{
    CAngleCtrlWrapper angle;
    angle.Init("角度", nullptr, 0);
    angle.SetInitialAngle(44.6);
    angle.ReplacePlaceholder(placeholder);
    ASSERT_NE(angle.Dial(), nullptr);
    EXPECT_EQ(angle.GetAngle(FALSE), 45);
    EXPECT_EQ(angle.Edit()->text(), "45");
    EXPECT_EQ(SendMessage(WindowHandle(angle.Dial()), ANG_GETDEGREES, 0, 0), 45);
    EXPECT_EQ(GetDlgItem(page.get(), IDC_ANGLEWRAPPER_EDIT), angle.Edit());
    EXPECT_EQ(angle.Dial()->geometry(), QRect(angle.Dial()->x(), 20, 60, 60));  // a square as high as the placeholder

    angle.SetAngle(400, TRUE, TRUE);
    EXPECT_EQ(angle.Edit()->text(), "400");
    EXPECT_EQ(angle.GetAngle(TRUE), 40);
    EXPECT_EQ(angle.GetAngle(FALSE), 400);
    EXPECT_EQ(SendMessage(WindowHandle(angle.Dial()), ANG_GETDEGREES, 0, 0), 40);

    angle.SetAngle(-30, TRUE, FALSE);
    EXPECT_EQ(angle.GetAngle(TRUE), -30);  // the remainder keeps the angle's sign
    EXPECT_EQ(SendMessage(WindowHandle(angle.Dial()), ANG_GETDEGREES, 0, 0), 40);  // dial left alone

    // An empty box reads as 0, yet shows the angle 0 when it is set.
    angle.Edit()->clear();
    angle.SetAngle(0, TRUE, TRUE);
    EXPECT_EQ(angle.Edit()->text(), "0");

    angle.Show(FALSE);
    EXPECT_FALSE(angle.Dial()->isVisible());
    EXPECT_FALSE(angle.Edit()->isVisible());
}

TEST_F(Wrappers, StackedAngleLayoutPutsTheBoxUnderTheDial)
{
    CAngleCtrlWrapper angle;
    angle.Init("", nullptr, 1);
    angle.Create(page.get(), QRect(0, 0, 100, 120));
    EXPECT_EQ(angle.Dial()->height(), 100);
    EXPECT_EQ(angle.Edit()->geometry(), QRect(20, 100, 60, 20));
}

TEST_F(Wrappers, ButtonGroups)
{
    struct Case {
        int style;
        bool secondAfterFirstChecked;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.style);
        NotingParent dialog;
        CButtonGroupWrapper group;
        group.Init(TRUE, TRUE, TRUE, "方向", "水平", "垂直", c.style, nullptr);
        group.SetInitialChecks(0, 1);
        group.Create(&dialog, QRect(0, 0, 200, 60));
        ASSERT_NE(group.First(), nullptr);
        EXPECT_EQ(GetDlgItem(&dialog, IDC_BUTTONGROUP_FIRST), group.First());
        EXPECT_EQ(GetDlgItem(&dialog, IDC_BUTTONGROUP_SECOND), group.Second());
        EXPECT_FALSE(group.First()->isChecked());
        EXPECT_TRUE(group.Second()->isChecked());
        group.SetFirstChecked(TRUE);
        EXPECT_TRUE(group.First()->isChecked());
        EXPECT_EQ(group.Second()->isChecked(), c.secondAfterFirstChecked);
        group.SetFirstChecked(FALSE);
        EXPECT_FALSE(group.First()->isChecked());
    }
}

TEST_F(Wrappers, RadioGroupsOfTwoWrappersStayApart)
{
    CButtonGroupWrapper a, b;
    a.Init(FALSE, TRUE, TRUE, "", "一", "二", 1);
    b.Init(FALSE, TRUE, TRUE, "", "三", "四", 1);
    a.Create(page.get(), QRect(0, 0, 100, 40));
    b.Create(page.get(), QRect(0, 50, 100, 40));
    a.SetFirstChecked(TRUE);
    b.SetFirstChecked(TRUE);
    EXPECT_TRUE(a.First()->isChecked());
    a.Second()->click();
    EXPECT_FALSE(a.First()->isChecked());
    EXPECT_TRUE(b.First()->isChecked());
}

} // namespace
