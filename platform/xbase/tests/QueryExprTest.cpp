// Expressions on open tables: a table of expressions and their results on fixed records, other
// tables by alias, registered calculations, and the texts that are refused.

#include "Fixture.h"

#include "platform/xbase/Expr.h"

#include <string>

namespace {

class QueryExprTest : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        FIELD4INFO fields[] = {{"NAME", r4str, 12, 0, 0},  {"KEY", r4str, 6, 0, 0},  {"I", r4int, 4, 0, 0},
                               {"B", r4double, 8, 2, 0},   {"NUM", r4num, 10, 2, 0}, {"D", r4date, 8, 0, 0},
                               {"T", r4dateTime, 8, 0, 0}, {"L", r4log, 1, 0, 0},    {"M", r4memo, 10, 0, 0},
                               {"EMPTY", r4str, 4, 0, 0},  {nullptr, 0, 0, 0, 0}};
        assets = Create("assets", fields);
        ASSERT_NE(assets, nullptr);
        d4timeStampEnable(assets, 0);
        d4appendStart(assets);
        d4blank(assets);
        f4assign(d4field(assets, "NAME"), "Red Car");
        f4assign(d4field(assets, "KEY"), "ab\"c");
        f4assignLong(d4field(assets, "I"), 42);
        f4assignDouble(d4field(assets, "B"), -5.5);
        f4assign(d4field(assets, "D"), "20040301");
        f4assign(d4field(assets, "T"), "2004030112:30:00.500");
        f4assign(d4field(assets, "L"), "T");
        f4memoAssign(d4field(assets, "M"), "memo Text");
        ASSERT_EQ(d4append(assets), r4success);

        FIELD4INFO catFields[] = {{"NAME", r4str, 10, 0, 0}, {"CAT_ID", r4double, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
        cats = Create("cats", catFields);
        ASSERT_NE(cats, nullptr);
        d4appendStart(cats);
        d4blank(cats);
        f4assign(d4field(cats, "NAME"), "Holiday");
        f4assignDouble(d4field(cats, "CAT_ID"), 7);
        ASSERT_EQ(d4append(cats), r4success);
        ASSERT_EQ(d4top(assets), r4success);
        ASSERT_EQ(d4top(cats), r4success);
    }

    // The result as expr4str gives it ("T"/"F" for logical ones), or the error code.
    std::string Result(const char* text)
    {
        EXPR4* e = expr4parse(assets, text);
        if (!e)
            return "error " + std::to_string(error4set(&cb, 0));
        std::string out = expr4str(e);
        expr4free(e);
        return out;
    }

    DATA4* assets = nullptr;
    DATA4* cats = nullptr;
};

TEST_F(QueryExprTest, ExpressionsGiveTheirResultsOnFixedRecords)
{
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        // Columns and literals.
        {"NAME", "Red Car     "},
        {"I", "42"},
        {"B", "-5.5"},
        {"NUM", "0"}, // a blank number reads as 0
        {"NUM = 0", "T"},
        {"L", "T"},
        {"M", "memo Text"},
        {"'single'", "single"},
        {"\"double\"", "double"},
        {"\"a\" + '\"' + \"b\"", "a\"b"},
        {"12.5", "12.5"},
        {"-3", "-3"},
        {".5 + 1", "1.5"},
        {"I + 8", "50"},
        {"I + B + 1", "37.5"},
        {"CATS->NAME", "Holiday   "},
        {"cats->cat_id", "7"},
        {"ASSETS->I", "42"},
        {"name", "Red Car     "},
        // The prefix rule of = on texts.
        {"NAME = 'Red'", "T"},
        {"NAME = 'Red Car'", "T"},
        {"NAME = 'Red Car     '", "T"},
        {"NAME = 'Red Car       '", "T"}, // longer than the column: the column is padded with blanks
        {"NAME = 'Red Car      x'", "F"},
        {"NAME = 'red'", "F"},
        {"NAME = ''", "T"},
        {"'Red' = NAME", "F"},
        {"NAME = 'Red Bus'", "F"},
        {"NAME <> 'Red'", "F"},
        {"NAME # 'Blue'", "T"},
        {"NAME <> 'Blue'", "T"},
        {"NAME = PADR('Red', 12)", "F"},
        {"NAME = PADR('Red Car', 12)", "T"},
        {"UPPER(NAME) = PADR('RED CAR', 520)", "T"},
        {"UPPER(NAME) = PADR('RED', 520)", "F"},
        {"TRIM(NAME) = 'Red Car '", "T"}, // the left side is padded to the right's length
        {"TRIM(NAME) = 'Red Car'", "T"},
        {"KEY = 'ab' + '\"' + 'c'", "T"},
        {"KEY = \"ab\" + '\"' + \"x\"", "F"},
        {"EMPTY = ''", "T"},
        {"EMPTY = ' '", "T"},
        {"EMPTY = 'a'", "F"},
        // Orders of texts.
        {"NAME < 'S'", "T"},
        {"NAME < 'Red'", "F"},
        {"NAME <= 'Red'", "T"},
        {"NAME > 'Red'", "F"},
        {"NAME >= 'Red'", "T"},
        {"NAME > 'Ra'", "T"},
        {"NAME > 'Red Car'", "F"},
        {"NAME < 'Red Car!'", "T"}, // the blank after "Red Car" sorts below '!'
        {"NAME < 'Red Cas'", "T"},
        {"'abc' < 'abd'", "T"},
        {"'abd' > 'abc'", "T"},
        {"'ab' < 'abc'", "T"},
        {"'b' > 'a'", "T"},
        {"'\xc3\xa9' > 'z'", "T"}, // bytes compare unsigned
        // $ (contained in).
        {"'Car' $ NAME", "T"},
        {"'car' $ NAME", "F"},
        {"'CAR' $ UPPER(NAME)", "T"},
        {"'RED CAR' $ UPPER(NAME)", "T"},
        {"'' $ NAME", "F"},
        {"NAME $ 'Red Car'", "F"}, // the column's blanks are part of it
        {"TRIM(NAME) $ 'A Red Car'", "T"},
        {"'TEXT' $ UPPER(M)", "T"},
        {"'x' $ 'abc'", "F"},
        {"'HOLI' $ UPPER(CATS->NAME)", "T"},
        {"('RED' $ UPPER(NAME)) .AND. ('BUS' $ UPPER(NAME))", "F"},
        {"('RED' $ UPPER(NAME)) .OR. ('BUS' $ UPPER(NAME))", "T"},
        {"'\"' $ KEY", "T"},
        // $ on UPPER of a column or memo: the upper-cased text, blanks and all, to its last byte.
        {"'CAR     ' $ UPPER(NAME)", "T"},
        {"'CAR      ' $ UPPER(NAME)", "F"},
        {"'Car' $ UPPER(NAME)", "F"}, // no lower-case letter is left to match
        {"UPPER('car') $ UPPER(NAME)", "T"},
        {"'MEMO TEXT' $ UPPER(M)", "T"},
        {"'TEXTS' $ UPPER(M)", "F"},
        {"'' $ UPPER(M)", "F"},
        {"'ext' $ M", "T"},
        {"'\xc3\xa9"
         "A' $ UPPER('x\xc3\xa9"
         "a')",
         "T"},
        {"'\xc3\x89' $ UPPER('\xc3\xa9')", "F"}, // letters beyond ASCII keep their case
        // Numbers.
        {"I = 42", "T"},
        {"I = 42.0", "T"},
        {"I = 41", "F"},
        {"I <> 41", "T"},
        {"I # 42", "F"},
        {"I < 43", "T"},
        {"I <= 42", "T"},
        {"I > 42", "F"},
        {"I >= 42", "T"},
        {"B < 0", "T"},
        {"B = -5.5", "T"},
        {"B > -6", "T"},
        {"42 = I", "T"},
        {"5 < I", "T"},
        {"I + 1 = 43", "T"},
        {"CATS->CAT_ID = 7", "T"},
        {"CATS->CAT_ID + 35 = I", "T"},
        {"(I = 1).OR.(I = 42)", "T"},
        {"((I >= 40) .AND. (I <= 50))", "T"},
        {"((I >= 43) .AND. (I <= 50))", "F"},
        {"((I <> 1).AND.(I <> 2))", "T"},
        // Logical values and operators.
        {"L = L", "T"},
        {".NOT. L", "F"},
        {"!L", "F"},
        {".NOT. .NOT. L", "T"},
        {"L .AND. I = 42", "T"},
        {"L .AND. I = 41", "F"},
        {"I = 41 .OR. L", "T"},
        {"I = 41 .OR. I = 40", "F"},
        {"I = 41 .OR. I = 40 .OR. I = 42", "T"},
        {"I = 42 .AND. .NOT. DELETED()", "T"},
        {"DELETED()", "F"},
        {"deleted()", "F"},
        {"I = 42 .and. L .or. I = 0", "T"},
        {"I = 0 .AND. L .OR. I = 42", "T"},
        {"I = 0 .AND. (L .OR. I = 42)", "F"},
        {".NOT. (I = 42 .AND. L)", "F"},
        // Functions.
        {"UPPER(NAME)", "RED CAR     "},
        {"UPPER('\xc3\xa9"
         "a')",
         "\xc3\xa9"
         "A"},
        {"TRIM(NAME)", "Red Car"},
        {"TRIM('  a  ')", "  a"},
        {"TRIM(EMPTY)", ""},
        {"LEFT(NAME, 3)", "Red"},
        {"LEFT(NAME, 0)", ""},
        {"LEFT(NAME, 40)", "Red Car     "},
        {"PADR('ab', 4)", "ab  "},
        {"PADR(NAME, 3)", "Red"},
        {"PADR('', 2)", "  "},
        {"PADR('a' + '\"' + 'b', 4)", "a\"b "},
        {"STRZERO(I, 10)", "0000000042"},
        {"STRZERO(I, 10) + STRZERO(CATS->CAT_ID, 10)", "00000000420000000007"},
        {"STRZERO(I,17)+STRZERO(I,17)", "0000000000000004200000000000000042"},
        {"STRZERO(B, 6, 1)", "-005.5"},
        {"STRZERO(I, 1)", "*"},
        {"STRZERO(NUM, 3)", "000"},
        {"STR(I, 4)", "  42"},
        // DATETIME and dates.
        {"T = DATETIME(2004, 3, 1, 12, 30, 0, 500)", "T"},
        {"T = DATETIME(2004, 3, 1, 12, 30, 0, 499)", "F"},
        {"T >= DATETIME( 2004, 3, 1, 0, 0, 0, 0)", "T"},
        {"(T >= DATETIME( 2004, 3, 1, 0, 0, 0, 0) .AND. T <= DATETIME( 2004, 3, 31, 23, 59, 59, 999))", "T"},
        {"(T >= DATETIME( 2004, 3, 2, 0, 0, 0, 0) .AND. T <= DATETIME( 2004, 3, 31, 23, 59, 59, 999))", "F"},
        {"(T > DATETIME( 1000, 1, 1, 0, 0, 0, 0) .AND. T <= DATETIME( 2004, 3, 1, 12, 30, 0, 500))", "T"},
        {"T < DATETIME(2004, 3, 1, 12, 30, 1, 0)", "T"},
        {"D = DATETIME(2004, 3, 1, 0, 0, 0, 0)", "T"},
        {"D < DATETIME(2004, 3, 1, 0, 0, 0, 1)", "T"},
        {"D >= DATETIME(2004, 2, 29, 0, 0, 0, 0)", "T"},
        {"D > DATETIME(2004, 3, 1, 0, 0, 0, 0)", "F"},
        {"DATETIME(2004, 2, 30, 0, 0, 0, 0) < DATETIME(1000, 1, 1, 0, 0, 0, 0)", "T"}, // an impossible day is blank
        {"DATETIME(2004, 13, 1, 0, 0, 0, 0) < DATETIME(1000, 1, 1, 0, 0, 0, 0)", "T"},
        {"DATETIME(2004, 1, 1, 24, 0, 0, 0) < DATETIME(1000, 1, 1, 0, 0, 0, 0)", "T"},
        {"DATETIME(2000, 2, 29, 0, 0, 0, 0) > DATETIME(2000, 2, 28, 23, 59, 59, 999)", "T"},
        {"DATETIME(2004, 3, 1, 0, 0, 0, 0) = DATETIME(2004, 3, 1, 0, 0, 0, 0)", "T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result(c.expression), c.result) << c.expression;
}

TEST_F(QueryExprTest, BlankRecordsGiveBlankValues)
{
    d4appendStart(assets);
    d4blank(assets);
    ASSERT_EQ(d4append(assets), r4success);
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"I", "0"},
        {"NUM = 0", "T"},
        {"NAME = ''", "T"},
        {"NAME = PADR('', 12)", "T"},
        {"NAME = 'R'", "F"},
        {"T > DATETIME(1000, 1, 1, 0, 0, 0, 0)", "F"},
        {"D > DATETIME(1000, 1, 1, 0, 0, 0, 0)", "F"},
        {"L", "F"},
        {"M", ""},
        {"'a' $ M", "F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result(c.expression), c.result) << c.expression;
}

TEST_F(QueryExprTest, RefusedTextsGiveACodeAndAText)
{
    struct Case {
        const char* expression;
        int code;
    } cases[] = {
        {"", e4expr},
        {"   ", e4expr},
        {"NOSUCH", e4unrecValue},
        {"NOSUCH->NAME", e4unrecValue},
        {"CATS->NOSUCH", e4unrecValue},
        {"CATS->", e4unrecValue},
        {"NAME = 1", e4typeSub},
        {"I = 'a'", e4typeSub},
        {"L < L", e4typeSub},
        {"I $ NAME", e4typeSub},
        {"NAME $ I", e4typeSub},
        {"NAME + I", e4typeSub},
        {"L + L", e4typeSub},
        {"I .AND. L", e4typeSub},
        {"L .OR. NAME", e4typeSub},
        {".NOT. NAME", e4typeSub},
        {"T = D + 1", e4typeSub},
        {"T = 5", e4typeSub},
        {"UPPER(I)", e4argCount},
        {"UPPER(NAME, 2)", e4argCount},
        {"UPPER()", e4argCount},
        {"TRIM()", e4argCount},
        {"LEFT(NAME)", e4argCount},
        {"LEFT(NAME, I)", e4argCount},
        {"LEFT(NAME, -1)", e4argCount},
        {"PADR(NAME, 2.5)", e4argCount},
        {"PADR(NAME)", e4argCount},
        {"PADR(I, 3)", e4argCount},
        {"STRZERO(NAME, 3)", e4argCount},
        {"STRZERO(I, 999)", e4argCount},
        {"STRZERO()", e4argCount},
        {"DELETED(1)", e4argCount},
        {"DATETIME(2004, 3, 1)", e4argCount},
        {"DATETIME()", e4argCount},
        {"DATETIME(2004, 3, 1, 0, 0, 0, '0')", e4typeSub},
        {"NOSUCH()", e4unrecFunction},
        {"SOUNDEX(NAME)", e4unrecFunction},
        {"(NAME", e4rightMissing},
        {"UPPER(NAME", e4rightMissing},
        {"((I = 1)", e4rightMissing},
        {"'open", e4expr},
        {"\"open", e4expr},
        {"NAME NAME", e4expr},
        {"I = ", e4expr},
        {"I = 42 .AND.", e4expr},
        {".OR. L", e4expr},
        {"I == 42", e4expr},
        {"I = 42)", e4expr},
        {"1e999", e4expr},
        {"L .AND. .T.", e4expr},
        {"NAME; DELETE", e4expr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expr4parse(assets, c.expression), nullptr) << c.expression;
        EXPECT_EQ(error4set(&cb, 0), c.code) << c.expression;
        EXPECT_NE(std::string(expr4errorText(&cb)).find("at position"), std::string::npos) << c.expression;
    }
    EXPR4* good = expr4parse(assets, "I = 42");
    ASSERT_NE(good, nullptr);
    EXPECT_STREQ(expr4errorText(&cb), "");
    EXPECT_EQ(expr4true(good), 1);
    expr4free(good);
}

TEST_F(QueryExprTest, HostileTextsAreBoundedNotRecursedInto)
{
    std::string deep(1000, '(');
    EXPECT_EQ(expr4parse(assets, deep.c_str()), nullptr);
    EXPECT_EQ(error4set(&cb, 0), e4exprLimit);
    std::string nested;
    for (int i = 0; i < 2000; ++i)
        nested += ".NOT. ";
    nested += "L";
    EXPECT_EQ(expr4parse(assets, nested.c_str()), nullptr);
    EXPECT_EQ(error4set(&cb, 0), e4exprLimit);
    std::string upper = "NAME";
    for (int i = 0; i < 200; ++i)
        upper = "UPPER(" + upper + ")";
    EXPECT_EQ(expr4parse(assets, upper.c_str()), nullptr);
    EXPECT_EQ(error4set(&cb, 0), e4exprLimit);
    std::string huge(xbase::kMaxExprLength, ' ');
    huge += "L";
    EXPECT_EQ(expr4parse(assets, huge.c_str()), nullptr);
    EXPECT_EQ(error4set(&cb, 0), e4exprLimit);

    // A long list of alternatives is wide, not deep, and is accepted.
    std::string wide = "(I = 0)";
    for (int i = 1; i < 3000; ++i)
        wide += ".OR.(I = " + std::to_string(i) + ")";
    EXPR4* e = expr4parse(assets, wide.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(expr4true(e), 1);
    expr4free(e);
}

TEST_F(QueryExprTest, CalculationsAreCalledByNameAndReplaced)
{
    EXPR4* calc = expr4parse(assets, "'CAR' $ UPPER(NAME)");
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(expr4calcCreate(&cb, calc, "CStringORExp"), r4success);
    EXPR4* uses = expr4parse(assets, "CStringORExp() .AND. .NOT. DELETED()");
    ASSERT_NE(uses, nullptr);
    EXPECT_EQ(expr4true(uses), 1);
    EXPECT_EQ(Result("cstringorexp()"), "T");

    // Registering the name again: later parses call the new calculation, earlier ones keep theirs.
    ASSERT_EQ(expr4calcCreate(&cb, expr4parse(assets, "'BUS' $ UPPER(NAME)"), "CStringORExp"), r4success);
    EXPECT_EQ(Result("CStringORExp()"), "F");
    EXPECT_EQ(expr4true(uses), 1);

    ASSERT_EQ(expr4calcCreate(&cb, expr4parse(assets, "T >= DATETIME( 2004, 1, 1, 0, 0, 0, 0)"), "DateExpr"),
              r4success);
    EXPECT_EQ(Result("I = 42 .AND. DateExpr()"), "T");
    EXPECT_EQ(Result("DateExpr(1)"), "error -450");
    EXPECT_EQ(Result("DateExpr() + 1"), "error -430");

    expr4calcReset(&cb);
    EXPECT_EQ(Result("DateExpr()"), "error -410");
    EXPECT_EQ(expr4true(uses), 1); // still evaluates the calculation it was parsed with
    expr4free(uses);

    EXPECT_EQ(expr4calcCreate(&cb, expr4parse(assets, "L"), "UPPER"), e4parm);
    EXPECT_EQ(expr4calcCreate(&cb, expr4parse(assets, "L"), "a b"), e4parm);
    EXPECT_EQ(expr4calcCreate(&cb, nullptr, "X"), e4parm);
    error4set(&cb, 0);
}

TEST_F(QueryExprTest, AliasedColumnsFollowTheOtherTablesRecord)
{
    EXPR4* e = expr4parse(assets, "CATS->CAT_ID = 8");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(expr4true(e), 0);
    d4appendStart(cats);
    f4assignDouble(d4field(cats, "CAT_ID"), 8);
    ASSERT_EQ(d4append(cats), r4success);
    EXPECT_EQ(expr4true(e), 1);
    expr4free(e);
}

} // namespace
