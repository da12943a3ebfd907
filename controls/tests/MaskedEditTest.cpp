// The masked numeric edit kit: what may be typed under the digit, decimal, range and sign
// limits, the number written and read back, and the up-down control beside such a box.

#include "controls/MaskedEdit.h"
#include "controls/SpinButton.h"

#include "controls/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using controlstest::NotingParent;

TEST(MaskedEdit, TypedTextUnderTheLimits)
{
    uitest::TestApplication();
    CAMSIntegerEdit whole(3);
    whole.SetRange(1, 128);
    whole.AllowNegative(false);
    CAMSNumericEdit decimal(9, 4);
    decimal.SetRange(0.5, 9.9);
    CAMSNumericEdit signedBox(9, 2);
    signedBox.SetRange(-100, 100);
    const struct {
        const CAMSNumericEdit* box;
        const char* text;
        bool accepted;
    } rows[] = {
        {&whole, "", true},                                   // emptied: still being typed
        {&whole, "0", true},                                  // below the minimum, but 10 may follow
        {&whole, "128", true},        {&whole, "129", false}, // above: more digits only go further
        {&whole, "1000", false},      {&whole, "-1", false},  // no sign
        {&whole, "1.5", false},       {&whole, "1a", false},     {&decimal, "0.5", true},
        {&decimal, "9.9", true},      {&decimal, "9.95", false}, {&decimal, "1.2345", true},
        {&decimal, "1.23456", false}, {&decimal, "1..2", false}, {&decimal, ".", true},
        {&decimal, "12", false},      {&signedBox, "-", true},   {&signedBox, "-100", true},
        {&signedBox, "-101", false},  {&signedBox, "5-", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.box->Accepts(row.text), row.accepted) << row.text;
}

TEST(MaskedEdit, WritesAndReadsNumbers)
{
    uitest::TestApplication();
    CAMSNumericEdit box(9, 4);
    box.SetDouble(12.75);
    EXPECT_EQ(box.text(), "12.75");
    EXPECT_DOUBLE_EQ(box.GetDouble(), 12.75);
    EXPECT_EQ(box.GetInt(), 12);
    box.SetDouble(3.0);
    EXPECT_EQ(box.text(), "3");
    box.SetDouble(1.234567);
    EXPECT_EQ(box.text(), "1.2346") << "cut to the box's four places";
    box.setText("2,5");
    EXPECT_DOUBLE_EQ(box.GetDouble(), 2.5) << "a decimal comma reads as a point";
    box.setText("");
    EXPECT_EQ(box.GetDouble(), 0.0);
    CAMSIntegerEdit whole(9);
    whole.SetInt(-42);
    EXPECT_EQ(whole.text(), "-42");
    EXPECT_EQ(whole.GetInt(), -42);
}

TEST(MaskedEdit, EndingAnEditBringsTheNumberIntoRange)
{
    uitest::TestApplication();
    CAMSIntegerEdit box(3);
    box.SetRange(5, 50);
    box.show();
    box.setFocus();
    controlstest::Type(&box, '2');
    EXPECT_EQ(box.text(), "2") << "may still become 25";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    EXPECT_EQ(box.text(), "5");
}

TEST(SpinButton, AsksTheParentThenStepsAndWritesTheBuddy)
{
    uitest::TestApplication();
    NotingParent parent;
    auto* spin = new CSpinButtonCtrl(&parent);
    auto* buddy = new QLineEdit(&parent);
    spin->setGeometry(0, 0, 6, 26);
    spin->SetRange(1, 3);
    spin->SetBuddy(buddy);
    spin->SetBuddyInt(true);
    EXPECT_EQ(spin->SetPos(9), 1);
    EXPECT_EQ(spin->GetPos(), 3) << "kept inside the range";
    controlstest::Press(spin, QPoint(3, 20));
    controlstest::Release(spin, QPoint(3, 20));
    EXPECT_EQ(spin->GetPos(), 2);
    EXPECT_EQ(buddy->text(), "2");
    const auto notes = parent.Of(WM_NOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].notifyCode, UDN_DELTAPOS);

    SetMessageProc(WindowHandle(&parent), [](Message&) -> LRESULT { return 1; });
    spin->Step(true);
    EXPECT_EQ(spin->GetPos(), 2) << "a refused step changes nothing";

    buddy->setText("3");
    EXPECT_EQ(spin->GetPos(), 3) << "a number typed into the buddy is the position";
    buddy->setText("");
    EXPECT_EQ(spin->GetPos(), 3) << "a buddy without a number leaves it";

    spin->SetRange(10, 0);
    spin->SetPos(5);
    SetMessageProc(WindowHandle(&parent), [](Message&) -> LRESULT { return 0; });
    spin->Step(true);
    EXPECT_EQ(spin->GetPos(), 4) << "up goes toward the upper end, here the smaller one";
}

} // namespace
