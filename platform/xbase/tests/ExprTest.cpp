// Key expressions evaluated against one record's bytes.

#include "platform/xbase/Expr.h"
#include "platform/xbase/XBase.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using xbase::Expr;
using xbase::Value;
using xbase::ValueType;

class ExprTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            xbase::BuildLayout(
                {{"NAME", r4str, 12, 0, 0}, {"N", r4double, 8, 2, 0}, {"I", r4int, 4, 0, 0}, {"DAY", r4date, 8, 0, 0}},
                3, layout),
            r4success);
        record.assign(layout.recordLength, ' ');
        for (const auto& c : layout.columns)
            xbase::BlankColumn(record.data() + c.offset, c);
    }

    void Set(const char* name, double n, int i, bool deleted = false)
    {
        const auto& cols = layout.columns;
        std::memset(record.data() + cols[0].offset, ' ', 12);
        std::memcpy(record.data() + cols[0].offset, name, std::strlen(name));
        std::memcpy(record.data() + cols[1].offset, &n, 8);
        xbase::PutLE32(record.data() + cols[2].offset, static_cast<std::uint32_t>(i));
        std::memcpy(record.data() + cols[3].offset, "20240229", 8);
        record[0] = deleted ? '*' : ' ';
    }

    Value Eval(const char* text)
    {
        std::unique_ptr<Expr> e;
        EXPECT_EQ(Expr::parse(text, layout, e), r4success) << text;
        Value v;
        if (e)
            e->evaluate(record.data(), v);
        return v;
    }

    xbase::TableLayout layout;
    std::vector<char> record;
};

TEST_F(ExprTest, KeyFunctionsGiveFixedWidthTexts)
{
    Set("Mixed Case", -5.5, -42);
    struct Case {
        const char* expression;
        const char* text;
    } cases[] = {
        {"UPPER(NAME)", "MIXED CASE  "},
        {"LEFT(NAME, 5)", "Mixed"},
        {"UPPER(LEFT(NAME,3)) + LEFT(NAME, 2)", "MIXMi"},
        {"STRZERO(I, 6)", "-00042"},
        {"STRZERO(N, 6, 2)", "-05.50"},
        {"STRZERO(I, 2)", "**"},
        {"STR(I, 5)", "  -42"},
        {"STRZERO(N + 5.5, 4)", "0000"},
        {"STRZERO(-0.4, 3)", "000"},
        {"'a' + \"b\"", "ab"},
        {"DTOS(DAY)", "20240229"},
        {"SUBSTR(NAME, 3, 4)", "xed "},
        {"SUBSTR(NAME, 7)", "Case  "},
        {"SUBSTR(NAME, 20, 2)", ""},
        {"IIF(I < 0, LEFT(NAME, 3), 'pos')", "Mix"},
        {"IIF(!DELETED(), 'live', 'gone')", "live"},
        {"DTOS(DAY) + STR(I, 4)", "20240229 -42"},
    };
    for (const auto& c : cases) {
        Value v = Eval(c.expression);
        EXPECT_EQ(v.type, ValueType::Char) << c.expression;
        EXPECT_EQ(v.text, c.text) << c.expression;
    }
}

TEST_F(ExprTest, FiltersReadTheDeletedFlag)
{
    Set("x", 0, 0, true);
    EXPECT_FALSE(Eval(".NOT. DELETED()").logical);
    EXPECT_TRUE(Eval("DELETED() .OR. .NOT. DELETED()").logical);
    Set("x", 0, 0, false);
    EXPECT_TRUE(Eval(".not. deleted()").logical);
}

TEST_F(ExprTest, KeyWidthsAreKnownBeforeAnyRecord)
{
    struct Case {
        const char* expression;
        unsigned width;
    } cases[] = {{"DTOS(DAY)", 8}, {"SUBSTR(NAME, 3, 4)", 4}, {"SUBSTR(NAME, 7)", 6}, {"SUBSTR(NAME, 10, 9)", 3},
                 {"IIF(I < 0, LEFT(NAME, 3), NAME)", 12}};
    for (const auto& c : cases) {
        std::unique_ptr<Expr> e;
        ASSERT_EQ(Expr::parse(c.expression, layout, e), r4success) << c.expression;
        EXPECT_EQ(e->width(), c.width) << c.expression;
    }
    Set("x", 0, 0);
    EXPECT_EQ(Eval("DTOS(DAY) = '20240229' .AND. !(I > 0)").logical, true);
}

TEST_F(ExprTest, TextThatIsNoExpressionIsRefused)
{
    std::unique_ptr<Expr> unknown;
    EXPECT_EQ(Expr::parse("SOUNDEX(NAME)", layout, unknown), e4unrecFunction) << "a distinct code";
    for (const char* bad : {"", "NOSUCH", "UPPER(I)", "LEFT(NAME)", "LEFT(NAME, I)", "NAME + I", "STRZERO(NAME, 3)",
                            "(NAME", "'open", "NAME NAME", ".NOT. NAME", "DTOS(NAME)", "SUBSTR(NAME, I)",
                            "SUBSTR(NAME, 0)", "IIF(I, NAME, NAME)", "IIF(I > 0, NAME, I)"}) {
        std::unique_ptr<Expr> e;
        EXPECT_EQ(Expr::parse(bad, layout, e), e4expr) << bad;
    }
}

} // namespace
