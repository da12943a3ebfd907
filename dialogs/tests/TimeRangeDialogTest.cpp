// Time range presets for a fixed today (month ends, a leap day, the turn of the year), the
// kind the two ticks give and what OK writes.

#include "dialogs/TimeRangeDialog.h"

#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    return st;
}

struct Ymdhms {
    int y, mo, d, h, mi, s;
};

void ExpectTime(const SYSTEMTIME& st, Ymdhms want)
{
    EXPECT_EQ(st.wYear, want.y);
    EXPECT_EQ(st.wMonth, want.mo);
    EXPECT_EQ(st.wDay, want.d);
    EXPECT_EQ(st.wHour, want.h);
    EXPECT_EQ(st.wMinute, want.mi);
    EXPECT_EQ(st.wSecond, want.s);
}

TEST(TimeRangePresets, BoundsForAFixedToday)
{
    struct Case {
        TimeRangePreset preset;
        Ymdhms now, after, before;
    };
    const Case cases[] = {
        {TimeRangePreset::Today, {2024, 5, 17, 14, 30, 5}, {2024, 5, 17, 0, 0, 0}, {2024, 5, 17, 23, 59, 59}},
        {TimeRangePreset::LastWeek, {2024, 5, 17, 14, 30, 5}, {2024, 5, 10, 14, 30, 5}, {2024, 5, 17, 14, 30, 5}},
        {TimeRangePreset::LastWeek, {2024, 3, 3, 9, 0, 0}, {2024, 2, 25, 9, 0, 0}, {2024, 3, 3, 9, 0, 0}},
        {TimeRangePreset::LastWeek, {2023, 3, 3, 9, 0, 0}, {2023, 2, 24, 9, 0, 0}, {2023, 3, 3, 9, 0, 0}},
        {TimeRangePreset::LastWeek, {2100, 3, 1, 9, 0, 0}, {2100, 2, 22, 9, 0, 0}, {2100, 3, 1, 9, 0, 0}},
        {TimeRangePreset::LastWeek, {2025, 1, 3, 8, 0, 0}, {2024, 12, 27, 8, 0, 0}, {2025, 1, 3, 8, 0, 0}},
        {TimeRangePreset::LastMonth, {2025, 1, 15, 8, 0, 0}, {2024, 12, 15, 8, 0, 0}, {2025, 1, 15, 8, 0, 0}},
        {TimeRangePreset::LastMonth, {2024, 3, 31, 8, 0, 0}, {2024, 2, 29, 8, 0, 0}, {2024, 3, 31, 8, 0, 0}},
        {TimeRangePreset::LastMonth, {2025, 5, 31, 8, 0, 0}, {2025, 4, 30, 8, 0, 0}, {2025, 5, 31, 8, 0, 0}},
        {TimeRangePreset::LastYear, {2024, 2, 29, 8, 0, 0}, {2023, 2, 28, 8, 0, 0}, {2024, 2, 29, 8, 0, 0}},
        {TimeRangePreset::LastYear, {2024, 7, 4, 8, 0, 0}, {2023, 7, 4, 8, 0, 0}, {2024, 7, 4, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.preset) << " " << c.now.y << "-" << c.now.mo << "-"
                                        << c.now.d);
        const TimeRangeBounds b =
            TimeRangeFromPreset(c.preset, Make(c.now.y, c.now.mo, c.now.d, c.now.h, c.now.mi, c.now.s));
        ExpectTime(b.after, c.after);
        ExpectTime(b.before, c.before);
    }
}

class TimeRangeDialog : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    void Open(CSelectTimeRangeDlg& dialog)
    {
        dialog.SetClock([] { return Make(2024, 3, 3, 10, 20, 30); });
        dialog.OnInitDialog();
    }
    static bool OkEnabled(CSelectTimeRangeDlg& dialog) { return dialog.Item(IDOK)->isEnabled(); }
    static CCheckedDateTimeEdit* Picker(CSelectTimeRangeDlg& dialog, int id)
    {
        return dynamic_cast<CCheckedDateTimeEdit*>(dialog.Item(id));
    }
};

TEST_F(TimeRangeDialog, PresetClickGivesBothBoundsAndOkWritesThem)
{
    int kind = 0;
    RangeDate after, before;
    CSelectTimeRangeDlg dialog(&kind, &after, &before, nullptr);
    Open(dialog);
    EXPECT_FALSE(OkEnabled(dialog)) << "nothing was set by the caller";
    qobject_cast<QAbstractButton*>(dialog.Item(3812))->click();
    EXPECT_TRUE(OkEnabled(dialog));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(kind, kRangeBoth);
    ASSERT_TRUE(after.valid && before.valid);
    ExpectTime(after.time, {2024, 2, 25, 10, 20, 30});
    ExpectTime(before.time, {2024, 3, 3, 10, 20, 30});
}

TEST_F(TimeRangeDialog, UntickedBoundsAreOpenAndBothUntickedDisablesOk)
{
    struct Case {
        bool afterTicked, beforeTicked;
        int kind;
    };
    for (const Case c : {Case{true, true, kRangeBoth}, Case{true, false, kRangeAfter},
                         Case{false, true, kRangeBefore}, Case{false, false, 0}}) {
        SCOPED_TRACE(c.kind);
        int kind = 0;
        RangeDate after{Make(2001, 1, 1), false}, before{Make(2001, 1, 1), false};
        CSelectTimeRangeDlg dialog(&kind, &after, &before, nullptr);
        Open(dialog);
        qobject_cast<QAbstractButton*>(dialog.Item(3610))->click();
        Picker(dialog, 3809)->CheckBox()->setChecked(c.afterTicked);
        Picker(dialog, 3810)->CheckBox()->setChecked(c.beforeTicked);
        EXPECT_EQ(OkEnabled(dialog), c.kind != 0);
        dialog.OnOK();
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(after.valid, c.afterTicked && c.kind != 0);
        EXPECT_EQ(before.valid, c.beforeTicked && c.kind != 0);
        if (c.afterTicked && c.kind)
            ExpectTime(after.time, {2024, 3, 3, 0, 0, 0});
        if (c.beforeTicked && c.kind)
            ExpectTime(before.time, {2024, 3, 3, 23, 59, 59});
        if (!c.kind) {
            EXPECT_NE(dialog.result(), IDOK);
        }
    }
}

TEST_F(TimeRangeDialog, CallersBeforeDateOpensAsKindFour)
{
    int kind = kRangeBefore;
    RangeDate after, before{Make(2020, 6, 1, 12, 0, 0), true};
    CSelectTimeRangeDlg dialog(&kind, &after, &before, nullptr);
    Open(dialog);
    EXPECT_FALSE(Picker(dialog, 3809)->IsChecked());
    EXPECT_TRUE(Picker(dialog, 3810)->IsChecked());
    EXPECT_EQ(IsDlgButtonChecked(&dialog, 3811), BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(kind, kRangeBefore);
    EXPECT_FALSE(after.valid);
    ExpectTime(before.time, {2020, 6, 1, 12, 0, 0});
}

} // namespace
