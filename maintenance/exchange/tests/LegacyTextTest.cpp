// Texts of the legacy file turned into catalogue texts: the old code page decoded, never invalid
// UTF-8, names fit to stand as one path component and cut on character boundaries.
#include "maintenance/exchange/LegacyText.h"

#include <gtest/gtest.h>

TEST(LegacyText, DecodesTheOldCodePage)
{
    LegacyTextDecoder decoder;
    ASSERT_TRUE(decoder.Valid());
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain.jpg", "plain.jpg"},
        {"\xA4\xA4\xA4\xE5.jpg", "中文.jpg"},
        {"\xB4\xFA\xB8\xD5", "測試"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},       // not a character of the code page
        {"end\xA4", "end\xEF\xBF\xBD"},           // a lead byte cut off by the field's end
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoder.ToUtf8(c.in), c.out) << c.in;
}

TEST(LegacyText, UnknownCodePageKeepsAsciiOnly)
{
    LegacyTextDecoder decoder("NO-SUCH-PAGE");
    EXPECT_FALSE(decoder.Valid());
    EXPECT_EQ(decoder.ToUtf8("ab\xA4\xA4"), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(LegacyText, NamesBecomeOnePathComponentCutOnCharacters)
{
    EXPECT_EQ(PathComponent(std::string("a/b\0c", 5)), "a_b_c");
    EXPECT_EQ(PathComponent("Local\\C:"), "Local\\C:");
    EXPECT_EQ(CutUtf8("中文字", 7), "中文"); // three bytes each: the third would be split
    EXPECT_EQ(CutUtf8("中文字", 6), "中文");
    EXPECT_EQ(CutUtf8("abc", 10), "abc");
    EXPECT_EQ(CutUtf8("中", 2), "");
    EXPECT_EQ(SerialText(0x1234ABCD), "1234ABCD");
    EXPECT_EQ(SerialText(7), "00000007");
}
