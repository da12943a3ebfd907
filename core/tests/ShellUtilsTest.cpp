#include "core/ShellUtils.h"
#include "core/RegKey.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cstring>

namespace {

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = 13;
    st.wMinute = 5;
    st.wSecond = 9;
    return st;
}

}  // namespace

TEST(ShellUtils, DatesAreCheckedAndFormatted)
{
    EXPECT_TRUE(IsValidSystemTime(Date(2024, 12, 31)));
    EXPECT_FALSE(IsValidSystemTime(Date(2024, 13, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(1700, 1, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(2400, 1, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(2024, 1, 32)));
    std::string text;
    EXPECT_EQ(FormatExifDateTime(Date(2024, 3, 7), &text), 1);
    EXPECT_EQ(text, "2024:03:07 13:05:09");
    EXPECT_TRUE(IsNonZeroInt64(std::int64_t(1) << 40));
    EXPECT_FALSE(IsNonZeroInt64(0));
}

TEST(ShellUtils, DatesTravelOnTheClipboardAsTheirBlockOrText)
{
    uitest::TestApplication();
    ASSERT_TRUE(CopyDateToClipboard(nullptr, Date(2024, 3, 7)));
    EXPECT_FALSE(CopyDateToClipboard(nullptr, Date(2024, 13, 7)));
    SYSTEMTIME pasted{};
    ASSERT_TRUE(PasteDateFromClipboard(nullptr, &pasted));
    EXPECT_EQ(std::memcmp(&pasted, &static_cast<const SYSTEMTIME&>(Date(2024, 3, 7)), sizeof(SYSTEMTIME)), 0);

    // A block that is not 16 bytes, or that holds month 13, is refused with a zero date.
    const UINT format = RegisterClipboardFormat(kSystemTimeClipboardFormat);
    for (std::size_t size : {8u, 15u, 17u}) {
        ClipboardWriter writer;
        writer.Set(format, std::vector<BYTE>(size, 7));
        ASSERT_TRUE(writer.Commit());
        EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted)) << size;
        EXPECT_EQ(pasted.wYear, 0) << size;
    }
    SYSTEMTIME bad = Date(2024, 13, 1);
    ClipboardWriter writer;
    writer.Set(format, std::vector<BYTE>(reinterpret_cast<BYTE*>(&bad), reinterpret_cast<BYTE*>(&bad) + 16));
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted));

    // Text alone is read as a date; a month 13 is no date.
    ClipboardWriter text;
    text.Set(CF_TEXT, std::vector<BYTE>{'1', '3', '/', '4', '0', '/', '2', '0', '2', '4'});
    ASSERT_TRUE(text.Commit());
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted));
    EXPECT_EQ(pasted.wMonth, 0);
}

TEST(ShellUtils, NumberAndFileNameChecks)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case numbers[] = {{"-3.5", true}, {"+12", true}, {"-", true}, {"", true}, {".5", true},
                            {"1.2.3", false}, {"3e5", false}, {"--1", false}, {" 1", false}};
    for (const Case& c : numbers)
        EXPECT_EQ(ValidateNumberText(nullptr, "t", c.text), c.valid) << c.text;
    const Case names[] = {{"photo.jpg", true}, {" ", false}, {"", false}, {"a:b", false}, {"a|b", false},
                          {"a\"b", false}, {".", false}, {"..", false}, {"...", true}};
    for (const Case& c : names)
        EXPECT_EQ(ValidateFileName(nullptr, c.text), c.valid) << c.text;
}

TEST(ShellUtils, ComboHistoriesKeepWhatFits)
{
    using Items = std::vector<std::string>;
    const Items two{"0123456789", "abcdefghij"};
    EXPECT_EQ(PackComboHistory(two, 0, 20), std::string("0123456789\0\0", 12)) << "11 + 11 bytes exceed 20";
    EXPECT_EQ(PackComboHistory(two, 0, 22), std::string("0123456789\0abcdefghij\0\0", 23));
    EXPECT_EQ(PackComboHistory(two, 1, 0), std::string("0123456789\0\0", 12));
    EXPECT_EQ(UnpackComboHistory(std::string("a\0b\0\0c\0", 7)), (Items{"a", "b"}));
    EXPECT_EQ(UnpackComboHistory(std::string("a\0b", 3)), (Items{"a", "b"})) << "no final zero";

    uitest::TestApplication();
    testsupport::TempDir dir;
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QString::fromStdString(dir.path()));
    combo.addItem("/no/such/folder");
    combo.setEditText("/tmp");
    ASSERT_TRUE(SaveComboBoxExHistory(&combo, true, 0, 0, "Software\\Test\\History", "Paths"));
    EXPECT_EQ(combo.itemText(0), "/tmp");
    QComboBox loaded;
    ASSERT_TRUE(LoadComboBoxExHistory(&loaded, "Software\\Test\\History", "Paths"));
    ASSERT_EQ(loaded.count(), 2) << "the missing folder is left out";
    EXPECT_EQ(loaded.itemText(0), "/tmp");
    EXPECT_EQ(loaded.itemText(1).toStdString(), dir.path());
    EXPECT_FALSE(LoadComboBoxExHistory(&loaded, "Software\\Test\\History", "Other"));
}

TEST(ShellUtils, FileListLinesAreQuotedOrEndAtABlank)
{
    const std::string longPath = "/" + std::string(260, 'x');
    const std::string text = "\"/pics/my photo.jpg\" extra\r\n/pics/a.jpg\tcomment\n" + longPath + "\n/pics/b.jpg\n\n/pics/c.jpg\n";
    EXPECT_EQ(ParseFileListText(text), (std::vector<std::string>{"/pics/my photo.jpg", "/pics/a.jpg", "/pics/b.jpg"}));
}
