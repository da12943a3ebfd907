// The date fields' copy and paste: the registered block and the locale's text on the way out,
// the block first and then the text on the way in, and a text that is no date changes nothing.

#include "browser/panes/DBDateCtrls.h"

#include "core/Formatting.h"
#include "core/ShellUtils.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h, int mi, int s)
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

std::string LocaleText(const SYSTEMTIME& st)
{
    char text[128] = {};
    FormatLocaleDateTime(st, text, sizeof text, true, true);
    return text;
}

class DateFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        QApplication::clipboard()->clear();
    }
    static void ExpectDate(const std::optional<SYSTEMTIME>& got, const SYSTEMTIME& want)
    {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(LocaleText(*got), LocaleText(want));
    }
};

TEST_F(DateFields, EditCopiesTheBlockAndTheText)
{
    CDBDateEdit edit;
    const SYSTEMTIME date = Make(2019, 11, 2, 7, 8, 9);
    edit.SetDate(date);
    edit.CopyDate();
    std::vector<BYTE> block;
    ASSERT_TRUE(GetClipboardData(RegisterClipboardFormat(kSystemTimeClipboardFormat), block));
    EXPECT_EQ(block.size(), sizeof(SYSTEMTIME));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), LocaleText(date));
    CDBDateTimeCtrl picker;
    ASSERT_TRUE(picker.PasteDate());
    ExpectDate(picker.GetDate(), date);
}

TEST_F(DateFields, PickerRoundTripsAndReadsTextButNotOtherText)
{
    CDBDateTimeCtrl picker;
    const SYSTEMTIME first = Make(2021, 4, 5, 6, 7, 8);
    picker.SetDate(first);
    picker.CopyDate();
    picker.SetDate(Make(2000, 1, 1, 0, 0, 0));
    ASSERT_TRUE(picker.PasteDate());
    ExpectDate(picker.GetDate(), first);

    const SYSTEMTIME typed = Make(2018, 8, 9, 10, 11, 12);
    QApplication::clipboard()->setText(QString::fromStdString(LocaleText(typed)));
    ASSERT_TRUE(picker.PasteDate());
    ExpectDate(picker.GetDate(), typed);

    QApplication::clipboard()->setText(QStringLiteral("not a date"));
    EXPECT_FALSE(picker.PasteDate());
    ExpectDate(picker.GetDate(), typed);
}

} // namespace
