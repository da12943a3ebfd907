#include "comparator/PropertyText.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// What a strip shows of a rich text: the plain text and which tokens are bold.
QString Shown(const std::string& rtf)
{
    QTextDocument document;
    document.setHtml(QString::fromStdString(RtfToHtml(rtf)));
    return document.toPlainText().simplified();
}

std::string Rich(const std::string& own, const std::vector<std::string>& others)
{
    return WrapRtf(MarkPropertyDifferences(own, others, "\t", 1));
}

TEST(PropertyTextTest, OnlyTheDifferingTokenIsBold)
{
    const std::string big = JoinPropertyText("IMG", "1600 x 1200", "JPEG", "2,048 位元組", "2026/1/2 10:00", "");
    const std::string small = JoinPropertyText("IMG", "1024 x 768", "JPEG", "2,048 位元組", "2026/1/2 10:00", "");
    const std::string body = MarkPropertyDifferences(big, {small}, "\t", 1);
    EXPECT_EQ(body.find("\\b IMG"), std::string::npos);
    EXPECT_NE(body.find(" \\b 1600 x 1200 \\b0 "), std::string::npos) << body;
    EXPECT_EQ(body.find("\\b JPEG"), std::string::npos);
    EXPECT_EQ(body.find("\\b 2,048"), std::string::npos);
    const std::string html = RtfToHtml(WrapRtf(body));
    EXPECT_NE(html.find("<b>1600 x 1200 </b>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>IMG"), std::string::npos);
}

TEST(PropertyTextTest, NameOnlyTextAndItsStrip)
{
    const std::string beach = JoinPropertyText("beach", "", "", "", "", "");
    EXPECT_EQ(beach, "beach\t\t\t\t\t");
    EXPECT_EQ(Rich(beach, {}), "{\\rtf1  beach  }") << "alone (1-up) nothing is bold";
    EXPECT_EQ(Rich(beach, {beach}), "{\\rtf1  beach  }");
    EXPECT_EQ(Rich(beach, {JoinPropertyText("dune", "", "", "", "", "")}), "{\\rtf1  \\b beach \\b0  }");
}

TEST(PropertyTextTest, TokensShowLiterallyWhateverTheyHold)
{
    struct Case {
        const char* title;
        const char* shown;
    } const cases[] = {
        {"a{b}\\par", "a{b}\\par"},
        {"x\\b0 y", "x\\b0 y"},
        {"}{\\rtf1 evil", "}{\\rtf1 evil"},
        {"C:\\Photos\\Exif", "C:\\Photos\\Exif"},
        {"日落 🌅", "日落 🌅"},
        {"a<b>&amp;", "a<b>&amp;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string own = JoinPropertyText(c.title, "10 x 10", "", "", "", "");
        const std::string other = JoinPropertyText("plain", "10 x 10", "", "", "", "");
        const std::string rich = Rich(own, {other});
        EXPECT_EQ(Shown(rich), QString::fromUtf8(c.shown) + " 10 x 10");
        // Only the marks the comparison made switch bold: the title is bold, the rest is not.
        const std::string html = RtfToHtml(rich);
        EXPECT_EQ(html.find("<b>"), html.rfind("<b>")) << html;
        EXPECT_EQ(html.find("10 x 10"), html.rfind("10 x 10"));
        EXPECT_GT(html.find("10 x 10"), html.find("</b>"));
    }
}

TEST(PropertyTextTest, EscapingKeepsBracesBalancedAndAsciiOnly)
{
    const std::string escaped = EscapeRtfText("a{b}\\c 日");
    EXPECT_EQ(escaped, "a\\{b\\}\\\\c \\u26085?");
    EXPECT_EQ(EscapeRtfText("😀"), "\\u-10179?\\u-8704?") << "a surrogate pair, signed";
    for (char c : EscapeRtfText("x{}{\\}é"))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(PropertyTextTest, TokensSkipRunsOfSeparatorsSoValuesShift)
{
    EXPECT_EQ(TokenizeProperties("\t\ta\t\tb\t", "\t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TokenizeProperties("\t\t", "\t").empty());
    // A missing value shifts the next ones one place for the comparison.
    const std::string withSize = JoinPropertyText("n", "", "JPEG", "9 bytes", "", "");
    const std::string withoutSize = JoinPropertyText("n", "", "JPEG", "", "", "");
    EXPECT_EQ(MarkPropertyDifferences(withSize, {withoutSize}, "\t", 1), " n  JPEG  9 bytes ");
    EXPECT_EQ(MarkPropertyDifferences("", {withSize}, "\t", 1), "");
}

TEST(PropertyTextTest, TypeNamesLoseTheProductWords)
{
    struct Case {
        const char* type;
        const char* shown;
    } const cases[] = {
        {"Lumvex JPEG Image", "JPEG"},
        {"PNG", "PNG"},
        {"Lumvex Lumvex TIFF Image Image", "Lumvex TIFF Image"},
        {"LumvexRAW Imagery", "LumvexRAWry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortTypeName(c.type), c.shown) << c.type;
}

TEST(PropertyTextTest, PlainTextIsCutOnACharacterBoundary)
{
    const std::string metadata(2000, 'm');
    EXPECT_EQ(JoinPropertyText("a", "", "", "", "", metadata).size(), kPropertyTextLimit);
    std::string wide;
    for (int i = 0; i < 600; ++i)
        wide += "日";
    const std::string cut = JoinPropertyText("", "", "", "", "", wide);
    EXPECT_LE(cut.size(), kPropertyTextLimit);
    EXPECT_EQ((cut.size() - 5) % 3, 0u) << "no half character";
}

} // namespace
