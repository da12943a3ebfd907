#include "xmlruntime/XmlRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// A context over text; "" as the expected error means none.
struct Reader {
    explicit Reader(const char* text) { ctx.Load(text); }
    std::string Error() const { return ctx.HasError() ? ctx.GetErrorMessage() : ""; }
    XmlParseContext ctx;
};

TEST(XmlParseContextTest, LoadStartsCleanAndPeekGivesZeroPastTheEnd)
{
    Reader r("ab");
    EXPECT_EQ(r.ctx.GetPosition(), 0);
    EXPECT_EQ(r.ctx.GetErrorPosition(), -1);
    EXPECT_EQ(r.ctx.HasError(), 0);
    EXPECT_EQ(r.ctx.Peek(), 'a');
    r.ctx.Advance();
    EXPECT_EQ(r.ctx.HasError(), 0);
    r.ctx.Advance();
    EXPECT_EQ(r.Error(), "Unexpected end of file");
    EXPECT_EQ(r.ctx.Peek(), '\0');
    r.ctx.Advance();
    EXPECT_EQ(r.ctx.GetPosition(), 2);
    r.ctx.SetPosition(1000);
    EXPECT_EQ(r.ctx.Peek(), '\0');

    r.ctx.Load("xyz");
    EXPECT_EQ(r.ctx.HasError(), 0);
    EXPECT_EQ(r.ctx.GetErrorPosition(), -1);
    EXPECT_STREQ(r.ctx.GetErrorMessage(), "");
    EXPECT_EQ(r.ctx.Peek(), 'x');
}

TEST(XmlParseContextTest, KeepsOnlyTheFirstErrorCutOnACharacterBoundary)
{
    Reader r("0123456789");
    r.ctx.SetPosition(4);
    r.ctx.SetError("first");
    r.ctx.SetPosition(7);
    r.ctx.SetError("second");
    EXPECT_EQ(r.Error(), "first");
    EXPECT_EQ(r.ctx.GetErrorPosition(), 4);

    // 199 bytes, then a two-byte character that would end at byte 201.
    std::string longText(199, 'a');
    longText += "\xC3\xA9 and more";
    Reader l("x");
    l.ctx.SetError(longText.c_str());
    EXPECT_EQ(l.Error(), std::string(199, 'a'));
}

TEST(XmlParseContextTest, MatchOperationsMoveOnlyOnAMatch)
{
    struct Case {
        const char* text;
        std::function<int(XmlParseContext&)> match;
        int answer;
        int position;
    } cases[] = {
        {"NAMES", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 0, 0},
        {"NAME=1", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 0, 0},
        {"NAME x", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        {"NAME", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        {"NAME/>", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        {"NAME>", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        {"NAME<", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        {"NAME\tx", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 1, 4},
        // A letter of a UTF-8 name continues the name.
        {"NAME\xC3\xA9", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 0, 0},
        {"NAM", [](XmlParseContext& c) { return c.MatchKeyword("NAME"); }, 0, 0},
        {"abc", [](XmlParseContext& c) { return c.MatchString(""); }, 1, 0},
        {"abc", [](XmlParseContext& c) { return c.MatchString("abd"); }, 0, 0},
        {"ab", [](XmlParseContext& c) { return c.MatchString("abc"); }, 0, 0},
        {"abc", [](XmlParseContext& c) { return c.MatchString("ab"); }, 1, 2},
        {"abc", [](XmlParseContext& c) { return c.MatchChar('a'); }, 1, 1},
        {"abc", [](XmlParseContext& c) { return c.MatchChar('b'); }, 0, 0},
        {"", [](XmlParseContext& c) { return c.MatchChar('\0'); }, 0, 0},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(c.match(r.ctx), c.answer) << c.text;
        EXPECT_EQ(r.ctx.GetPosition(), c.position) << c.text;
        EXPECT_EQ(r.Error(), "") << c.text;
    }
}

TEST(XmlParseContextTest, ExpectOperationsReportTheirFixedTexts)
{
    struct Case {
        const char* text;
        std::function<void(XmlParseContext&)> expect;
        const char* error;
        int position;
    } cases[] = {
        {"</a>", [](XmlParseContext& c) { c.ExpectString("</a>"); }, "", 4},
        {"<b>", [](XmlParseContext& c) { c.ExpectString("</a>"); }, "String expected: </a>\n", 0},
        {"/>x", [](XmlParseContext& c) { c.ExpectChars('/', '>'); }, "", 2},
        {">", [](XmlParseContext& c) { c.ExpectChars('/', '>'); }, "String expected: />\n", 0},
        {"abd", [](XmlParseContext& c) { c.ExpectChars('a', 'b', 'c'); }, "String expected: abc\n", 0},
        {"=1", [](XmlParseContext& c) { c.ExpectChar('='); }, "", 1},
        {"1", [](XmlParseContext& c) { c.ExpectChar('='); }, "Char expected: =\n", 0},
        {"", [](XmlParseContext& c) { c.ExpectChar('='); }, "Char expected: =\n", 0},
        {"=", [](XmlParseContext& c) { c.ExpectChar('='); }, "Unexpected end of file", 1},
        {"x", [](XmlParseContext& c) { c.ReadQuote(); }, "Quote expected", 0},
        {"'x", [](XmlParseContext& c) { EXPECT_EQ(c.ReadQuote(), '\''); }, "", 1},
        {"\"x", [](XmlParseContext& c) { EXPECT_EQ(c.ReadQuote(), '"'); }, "", 1},
        {"x", [](XmlParseContext& c) { EXPECT_EQ(c.ReadQuote(), ' '); }, "Quote expected", 0},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        c.expect(r.ctx);
        EXPECT_EQ(r.Error(), c.error) << c.text;
        EXPECT_EQ(r.ctx.GetPosition(), c.position) << c.text;
    }
}

TEST(XmlParseContextTest, ReadsIntegers)
{
    struct Case {
        const char* text;
        int value;
        int position;
    } cases[] = {
        {"42\"", 42, 2},
        {"-17\"", -17, 3},
        {"+5\"", 5, 2},
        {"x", 0, 0},
        {"-x", 0, 1},
        {"007\"", 7, 3},
        {"2147483647\"", INT_MAX, 10},
        {"-2147483648\"", INT_MIN, 11},
        {"99999999999999999999\"", INT_MAX, 20},
        {"-99999999999999999999\"", INT_MIN, 21},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(r.ctx.ReadInteger(), c.value) << c.text;
        EXPECT_EQ(r.ctx.GetPosition(), c.position) << c.text;
        EXPECT_EQ(r.Error(), "") << c.text;
    }
    Reader failed("12");
    failed.ctx.SetError("earlier");
    EXPECT_EQ(failed.ctx.ReadInteger(), 0);
    EXPECT_EQ(failed.ctx.GetPosition(), 0);
}

TEST(XmlParseContextTest, ReadsBooleansInTheirSpellings)
{
    struct Case {
        const char* text;
        int value;
        const char* error;
    } cases[] = {
        {"1\"", 1, ""},
        {"0\"", 0, ""},
        {"true\"", 1, ""},
        {"TRUE\"", 1, ""},
        {"True\"", 1, ""},
        {"yes\"", 1, ""},
        {"y\"", 1, ""},
        {"Y\"", 1, ""},
        {"YES\"", 1, ""},
        {"on\"", 1, ""},
        {"ON\"", 1, ""},
        {"On\"", 1, ""},
        {"false\"", 0, ""},
        {"FALSE\"", 0, ""},
        {"False\"", 0, ""},
        {"no\"", 0, ""},
        {"N\"", 0, ""},
        {"off\"", 0, ""},
        {"OFF\"", 0, ""},
        {"Off\"", 0, ""},
        {"maybe\"", 0, "Other character expected (136)"},
        {"ox\"", 0, "Other character expected (112)"},
        {"Tx\"", 0, "Other character expected (121)"},
        {"Ox\"", 0, "Other character expected (127)"},
        {"Fx\"", 0, "Other character expected (133)"},
        {"tru\"", 0, "String expected: rue\n"},
        {"TRu\"", 0, "String expected: UE\n"},
        {"Trux\"", 0, "String expected: ue\n"},
        {"fals\"", 0, "String expected: alse\n"},
        {"FALs\"", 0, "String expected: LSE\n"},
        {"oft\"", 0, "Char expected: f\n"},
        {"OFf\"", 0, "Char expected: F\n"},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(r.ctx.ReadBoolean(), c.value) << c.text;
        EXPECT_EQ(r.Error(), c.error) << c.text;
        if (!*c.error) {
            EXPECT_EQ(r.ctx.Peek(), '"') << c.text;
        }
    }
}

// Element text up to the next markup: references replaced, CDATA taken as it stands,
// UTF-8 and white space kept.
TEST(XmlParseContextTest, ReadsTextWithReferencesAndCdata)
{
    struct Case {
        const char* text;
        const char* value; // null: no text
    } cases[] = {
        {"a &lt;b&gt; &amp; c<", "a <b> & c"},
        {"&quot;&apos;&nbsp;<", "\"' "},
        {"&#65;&#x42;&#x20AC;&#128512;&#x9;<", "AB\xE2\x82\xAC\xF0\x9F\x98\x80\t"},
        {"&#xe9;&#xE9;<", "\xC3\xA9\xC3\xA9"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80<", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"x<![CDATA[<&>]]>y<", "x<&>y"},
        {"<![CDATA[]]]]>z<", "]]z"},
        {"  \n\t <", "  \n\t "},
        {"<", nullptr},
        {"<![CDATA[]]><", nullptr},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        std::optional<std::string> text = r.ctx.ReadText();
        if (c.value) {
            ASSERT_TRUE(text) << c.text << ": " << r.Error();
            EXPECT_EQ(*text, c.value) << c.text;
            EXPECT_EQ(r.ctx.Peek(), '<');
            EXPECT_EQ(r.Error(), "");
        } else {
            EXPECT_FALSE(text) << c.text;
        }
    }
}

TEST(XmlParseContextTest, RefusesMalformedText)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"&bogus;<", "Other character expected (142)"},
        {"&am;<", "String expected: mp;\n"},
        {"&amp<", "String expected: mp;\n"},
        {"&ltx<", "String expected: t;\n"},
        {"&gx;<", "String expected: t;\n"},
        {"&nbs;<", "String expected: bsp;\n"},
        {"&quo;<", "String expected: uot;\n"},
        {"&#65<", "Char expected: ;\n"},
        {"&#x41 <", "Char expected: ;\n"},
        {"&#;<", "Other character expected (142)"},
        {"&#x;<", "Other character expected (142)"},
        {"&#XE9;<", "Other character expected (142)"},
        {"&#0;<", "Other character expected (142)"},
        {"&#1;<", "Other character expected (142)"},
        {"&#xD800;<", "Other character expected (142)"},
        {"&#xFFFE;<", "Other character expected (142)"},
        {"&#x110000;<", "Other character expected (142)"},
        {"&#99999999999999999999999;<", "Other character expected (142)"},
        {"& <", "Other character expected (142)"},
        {"abc", "Unexpected end of file"},
        {"abc&", "Unexpected end of file"},
        {"abc&amp;", "Unexpected end of file"},
        {"x<![CDATA[abc", "Unexpected end of file"},
        {"x<![CDATA[abc]]>", "Unexpected end of file"},
        {"", "Unexpected end of file"},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_FALSE(r.ctx.ReadText()) << c.text;
        EXPECT_EQ(r.Error(), c.error) << c.text;
    }
}

TEST(XmlParseContextTest, ReadsEntitiesAsCodePoints)
{
    struct Case {
        const char* text;
        unsigned long value;
    } cases[] = {{"amp;x", '&'},       {"apos;x", '\''},     {"lt;x", '<'},    {"gt;x", '>'},
                 {"quot;x", '"'},      {"nbsp;x", ' '},      {"#10;x", 10},    {"#x10FFFF;x", 0x10FFFF},
                 {"#xD7FF;x", 0xD7FF}, {"#xE000;x", 0xE000}, {"#x0041;x", 'A'}};
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(r.ctx.ReadEntity(), c.value) << c.text;
        EXPECT_EQ(r.ctx.Peek(), 'x') << c.text;
        EXPECT_EQ(r.Error(), "") << c.text;
    }
    Reader bad("zz;");
    EXPECT_EQ(bad.ctx.ReadEntity(), 0u);
    EXPECT_EQ(bad.Error(), "Other character expected (142)");
}

TEST(XmlParseContextTest, ReadsQuotedValues)
{
    struct Case {
        const char* text;
        const char* value;
        const char* error;
    } cases[] = {
        {"\"a &amp; b\" ", "a & b", ""},
        {"'say \"hi\"' ", "say \"hi\"", ""},
        {"\"&quot;&lt;&gt;&apos;&#x263A;\" ", "\"<>'\xE2\x98\xBA", ""},
        {"\"caf\xC3\xA9\" ", "caf\xC3\xA9", ""},
        // Values written by earlier versions kept their ampersands as they stood.
        {"\"AT&T &amp\" ", "AT&T &amp", ""},
        {"\"&#0;\" ", "&#0;", ""},
        {"\"\" ", "", ""},
        {"\"abc", "abc", "Unexpected end of file"},
        {"\"abc\"", "abc", "Unexpected end of file"},
        {"abc\"", "", "Quote expected"},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(r.ctx.ReadQuotedValue(), c.value) << c.text;
        EXPECT_EQ(r.Error(), c.error) << c.text;
        if (!*c.error) {
            EXPECT_EQ(r.ctx.Peek(), ' ') << c.text;
        }
    }
}

TEST(XmlParseContextTest, ReadsAndSkipsUpToMarkers)
{
    Reader until("abc=def");
    EXPECT_EQ(until.ctx.ReadUntil('='), "abc");
    EXPECT_EQ(until.ctx.Peek(), '=');
    EXPECT_EQ(until.ctx.ReadUntil('!'), "=def");
    EXPECT_EQ(until.Error(), "Unexpected end of file");

    Reader skip("abc=def");
    skip.ctx.SkipUntil('d');
    EXPECT_EQ(skip.ctx.GetPosition(), 4);
    skip.ctx.SkipUntil('?');
    EXPECT_EQ(skip.ctx.GetPosition(), 7);
    EXPECT_EQ(skip.Error(), "Unexpected end of file");

    Reader kept("abc]]]>def");
    EXPECT_EQ(kept.ctx.ReadUntilString("]]>", true), std::optional<std::string>("abc]"));
    EXPECT_EQ(kept.ctx.Peek(), 'd');
    Reader dropped("abc-->def");
    EXPECT_FALSE(dropped.ctx.ReadUntilString("-->", false));
    EXPECT_EQ(dropped.ctx.Peek(), 'd');
    EXPECT_EQ(dropped.Error(), "");
    Reader missing("abc--");
    EXPECT_FALSE(missing.ctx.ReadUntilString("-->", true));
    EXPECT_EQ(missing.Error(), "Unexpected end of file");
    Reader empty("abc");
    EXPECT_EQ(empty.ctx.ReadUntilString("", true), std::optional<std::string>(""));
    EXPECT_EQ(empty.ctx.GetPosition(), 0);
}

TEST(XmlParseContextTest, SkipsMiscellanyBeforeSignificantBytes)
{
    struct Case {
        const char* text;
        int position; // -1: the end is reached
    } cases[] = {
        {"  <!-- a <b> -- c --> <?xml version='1.0'?>\n<!DOCTYPE x>\t<root", 57},
        {"<root", 0},
        {"x", 0},
        {"\xC3\xA9", 0},
        {"<!-- x -->\r\n</a>", 12},
        {"   ", -1},
        {"", -1},
        {"<!-- never closed", -1},
        {"<?xml never closed", -1},
        {"<?xml?>", -1},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        r.ctx.SkipMisc();
        if (c.position < 0) {
            EXPECT_EQ(r.Error(), "Unexpected end of file") << c.text;
        } else {
            EXPECT_EQ(r.ctx.GetPosition(), c.position) << c.text;
            EXPECT_EQ(r.Error(), "") << c.text;
        }
    }
}

TEST(XmlParseContextTest, ReportsTheTextAroundTheError)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += static_cast<char>('A' + i % 26);
    Reader r(text.c_str());
    r.ctx.SetPosition(50);
    r.ctx.SetError("Char expected: >\n");
    EXPECT_EQ(r.ctx.ErrorReport(), "Char expected: >\n\n" + text.substr(10, 40) + "^" + text.substr(50, 40) + "\n");

    Reader nearStart("abcdef");
    nearStart.ctx.SetPosition(2);
    nearStart.ctx.SetError("Quote expected");
    std::string expected = "Quote expected\nab^cdef" + std::string(36, '\0') + "\n";
    EXPECT_EQ(nearStart.ctx.ErrorReport(), expected);

    testing::internal::CaptureStdout();
    nearStart.ctx.PrintErrorReport();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(XmlParseContextTest, LimitsNesting)
{
    XmlParseContext ctx;
    ctx.Load("x");
    for (int i = 0; i < XmlParseContext::kMaxNesting; ++i)
        ASSERT_EQ(ctx.EnterElement(), 1);
    EXPECT_EQ(ctx.EnterElement(), 0);
    EXPECT_STREQ(ctx.GetErrorMessage(), "Elements nested too deeply");
    ctx.Load("x");
    EXPECT_EQ(ctx.EnterElement(), 1);
    ctx.LeaveElement();
    ctx.LeaveElement();
    EXPECT_EQ(ctx.HasError(), 0);
}

} // namespace

namespace {

TEST(XmlParseContextTest, LoadWithLengthKeepsZeroBytesAndLineEnds)
{
    const char bytes[] = {'<', 'a', '>', '\r', '\n', '\0', 'z', '<'};
    XmlParseContext ctx;
    ASSERT_TRUE(ctx.Load(bytes, sizeof bytes));
    EXPECT_EQ(ctx.GetText().GetLength(), 8);
    ctx.SetPosition(3);
    EXPECT_EQ(ctx.ReadUntil('<'), std::string("\r\n\0z", 4));
    EXPECT_EQ(ctx.HasError(), 0);
}

TEST(XmlParseContextTest, DecodeReferencesReplacesWhatQuotedValuesReplace)
{
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#47;&#x41;", "/A"},
        {"x&nbsp;y", "x y"},
        {"& alone &bogus; &#xD800;", "& alone &bogus; &#xD800;"},
        {"end &amp", "end &amp"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlDecodeReferences(c.text), c.decoded) << c.text;
}

} // namespace
