// The typed search conditions: the phrases each kind writes, the rating's left-out unrated
// pictures, the Any split, typed-in values and the Between order, and the texts the list shows.

#include "browser/search/SearchConditions.h"
#include "core/DBRecords.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>
#include <vector>

namespace search_conditions_test {

namespace {

const std::string kSep(1, CDBQueryPhraseRec::kValueSeparator);

class SearchConditionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    MetadataField& Field(int type, int tag = 30, std::int64_t id = 0x500000007LL)
    {
        auto& f = fields.emplace_back(std::make_unique<MetadataField>());
        f->SetType(type);
        f->tag = tag;
        f->fieldId = id;
        f->name = "Field";
        return *f;
    }

    std::vector<std::unique_ptr<MetadataField>> fields;
    std::vector<std::string> messages;
};

TEST_F(SearchConditionsTest, TheRatingLeavesUnratedPicturesOutOfAtMostAndLessThan)
{
    const struct {
        typQueryPhraseOper op;
        int value;
        int phraseOp;
        std::string values;
    } cases[] = {
        {QP_LESS, 1, QP_EQUAL, "0"},
        {QP_LESS_EQUAL, 1, QP_EQUAL, "1"},
        {QP_LESS, 4, QP_BETWEEN, "1" + kSep + "3"},
        {QP_LESS_EQUAL, 4, QP_BETWEEN, "1" + kSep + "4"},
        {QP_GREATER, 2, QP_GREATER, "2"},
        {QP_LESS, 0, QP_LESS, "0"},
    };
    for (const auto& c : cases) {
        CIntSearchProperty rating(nullptr, 2, &Field(0, kRatingTag, 0x1'0000'0015LL));
        rating.SetOperator(c.op);
        rating.value1 = c.value;
        CDBQueryPhraseRec phrase;
        ASSERT_TRUE(rating.AddToPhrase(phrase));
        EXPECT_EQ(phrase.fieldName, "21") << c.op << " " << c.value;
        EXPECT_EQ(phrase.operatorCode, c.phraseOp) << c.op << " " << c.value;
        EXPECT_EQ(phrase.valueText, c.values) << c.op << " " << c.value;
    }
}

TEST_F(SearchConditionsTest, AnySplitsWordsAndQuotedPhrases)
{
    CStringSearchProperty text(nullptr, 1, &Field(6), true);
    text.SetOperator(QP_ANY);
    text.value1 = "sun;\"red car\" moon";
    CDBQueryPhraseRec phrase;
    ASSERT_TRUE(text.AddToPhrase(phrase));
    EXPECT_EQ(phrase.operatorCode, QP_ANY);
    EXPECT_EQ(phrase.valueText, "sun" + kSep + "red car" + kSep + "moon");
    EXPECT_EQ(SplitAnyText("a, \"open b"), (std::vector<std::string>{"a", "\"open", "b"}));
    text.SetOperator(QP_CONTAINS);
    ASSERT_TRUE(text.AddToPhrase(phrase));
    EXPECT_EQ(phrase.valueText, "sun;\"red car\" moon");
    EXPECT_EQ(phrase.fieldName, "7");
}

TEST_F(SearchConditionsTest, TypedValuesKeepBetweenInOrderAndRefuseWhatIsNoNumber)
{
    CIntSearchProperty number(nullptr, 1, &Field(0));
    number.SetOperator(QP_BETWEEN);
    ASSERT_TRUE(number.SetValueText("5", true));
    ASSERT_TRUE(number.SetValueText("5", false));
    EXPECT_FALSE(number.SetValueText("2", true));
    EXPECT_EQ(number.value2, 5);
    EXPECT_FALSE(number.SetValueText("9", false));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(number.SetValueText("4x", false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "請確信在此欄位輸入一個數值。");

    CIntSearchProperty huge(nullptr, 1, &Field(0));
    ASSERT_TRUE(huge.SetValueText("99999999999", false));
    EXPECT_EQ(huge.value1, INT32_MAX) << "held at the end, not wrapped round";

    CIntSearchProperty rising(nullptr, 1, &Field(0));
    rising.value1 = 7;
    rising.value2 = 3;
    rising.SetOperator(QP_BETWEEN);
    EXPECT_EQ(rising.value2, 7);

    CIntSearchProperty rating(nullptr, 2, &Field(0, kRatingTag));
    EXPECT_FALSE(rating.SetValueText("6", false));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(rating.SetValueText("5", false));
    EXPECT_EQ(rating.value1, 5);

    CDoubleSearchProperty real(nullptr, 1, &Field(2));
    EXPECT_TRUE(real.SetValueText("-2.5", false));
    EXPECT_EQ(real.value1, -2.5);
    EXPECT_TRUE(real.SetValueText("", false));
    EXPECT_EQ(real.value1, 0);
}

TEST_F(SearchConditionsTest, NumbersAreWrittenTheSameUnderAnyLocale)
{
    // A user locale with a decimal comma must not reach the catalogue's texts.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    CDoubleSearchProperty real(nullptr, 1, &Field(2));
    const struct {
        double value;
        const char* shown;
        const char* phrase;
    } cases[] = {{2, "2", "2.000000"}, {2.5, "2.500000", "2.500000"}, {-2.5, "-2.500000", "-2.500000"}};
    for (const auto& c : cases) {
        real.value1 = c.value;
        EXPECT_EQ(real.GetValueText(false), c.shown);
        CDBQueryPhraseRec phrase;
        ASSERT_TRUE(real.AddToPhrase(phrase));
        EXPECT_EQ(phrase.valueText, c.phrase);
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(SearchConditionsTest, RationalsWithoutDenominatorWriteNoPhrase)
{
    CRationalSearchProperty exposure(nullptr, 1, &Field(10));
    CDBQueryPhraseRec phrase;
    EXPECT_FALSE(exposure.AddToPhrase(phrase));
    EXPECT_EQ(exposure.GetValueText(false), "");
    std::int32_t n = 5, d = 5;
    EXPECT_FALSE(exposure.GetRational(false, &n, &d));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0);

    exposure.SetRational(false, 1, 250);
    ASSERT_TRUE(exposure.AddToPhrase(phrase));
    EXPECT_EQ(phrase.valueText, "0.004000");
    EXPECT_EQ(exposure.GetValueText(false), "1/250");
    exposure.SetOperator(QP_BETWEEN);
    EXPECT_FALSE(exposure.AddToPhrase(phrase));
    exposure.SetRational(true, 1, 500);
    exposure.Normalize();
    EXPECT_EQ(exposure.GetValueText(true), "1/250");
}

SYSTEMTIME Day(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    return st;
}

ULONGLONG Ticks(const SYSTEMTIME& st)
{
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return FileTimeToU64(ft);
}

TEST_F(SearchConditionsTest, DatesBeforeCoverTheDaysEndAndAfterItsStart)
{
    CDateSearchProperty date(nullptr, 1, &Field(4));
    EXPECT_EQ(date.op, QP_LESS_EQUAL);
    EXPECT_EQ(date.value1.time.wHour, 0);
    EXPECT_EQ(date.value2.time.wHour, 23);
    date.value1.time = Day(2004, 3, 10, 0, 0, 0);
    date.value2.time = Day(2004, 3, 10, 23, 59, 59);
    CDBQueryPhraseRec phrase;
    ASSERT_TRUE(date.AddToPhrase(phrase));
    EXPECT_EQ(phrase.firstDate.value, Ticks(date.value2.time));
    date.SetOperator(QP_GREATER_EQUAL);
    ASSERT_TRUE(date.AddToPhrase(phrase));
    EXPECT_EQ(phrase.firstDate.value, Ticks(date.value1.time));
    EXPECT_EQ(phrase.secondDate.value, 0u);
    date.SetOperator(QP_BETWEEN);
    ASSERT_TRUE(date.AddToPhrase(phrase));
    EXPECT_EQ(phrase.secondDate.value, Ticks(date.value2.time));
    EXPECT_EQ(date.GetValueText(true), "03/10/2004 23:59:59");
    date.value2.status = SearchDate::Invalid;
    EXPECT_EQ(date.GetValueText(true), "Invalid DateTime");
    ASSERT_TRUE(date.AddToPhrase(phrase));
    EXPECT_EQ(phrase.secondDate.value, 0u);
    date.value2.status = SearchDate::Null;
    EXPECT_EQ(date.GetValueText(true), "");
    EXPECT_EQ(date.OperatorText(QP_LESS_EQUAL), "在此之前");
}

TEST_F(SearchConditionsTest, EachTypeMakesItsConditionWithItsOperators)
{
    const struct {
        int type;
        int kind;
        std::vector<typQueryPhraseOper> operators;
    } cases[] = {
        {0, kSearchInt, {QP_EQUAL, QP_NOT_EQUAL, QP_LESS, QP_LESS_EQUAL, QP_GREATER, QP_GREATER_EQUAL, QP_BETWEEN}},
        {2, kSearchDouble, {QP_EQUAL, QP_NOT_EQUAL, QP_LESS, QP_LESS_EQUAL, QP_GREATER, QP_GREATER_EQUAL, QP_BETWEEN}},
        {3, kSearchBoolean, {QP_EQUAL, QP_NOT_EQUAL}},
        {4, kSearchDate, {QP_LESS_EQUAL, QP_GREATER_EQUAL, QP_BETWEEN}},
        {6, kSearchText, {QP_EQUAL, QP_NOT_EQUAL, QP_ANY, QP_CONTAINS, QP_EXACT}},
        {8, kSearchList, {QP_ANY}},
        {9, kSearchMultiList, {QP_ANY, QP_ALL}},
        {10, kSearchRational, {QP_EQUAL, QP_NOT_EQUAL, QP_LESS, QP_LESS_EQUAL, QP_GREATER, QP_GREATER_EQUAL, QP_BETWEEN}},
    };
    for (const auto& c : cases) {
        auto condition = MakeSearchProperty(nullptr, 1, &Field(c.type));
        ASSERT_TRUE(condition) << c.type;
        EXPECT_EQ(condition->kind, c.kind);
        EXPECT_EQ(condition->operators, c.operators);
        EXPECT_EQ(condition->op, c.operators.front());
    }
    EXPECT_FALSE(MakeSearchProperty(nullptr, 1, &Field(1)));

    CBooleanSearchProperty flag(nullptr, 1, &Field(3));
    EXPECT_EQ(flag.GetValueText(false), "真");
    flag.SetOperator(QP_NOT_EQUAL);
    EXPECT_EQ(flag.GetValueText(false), "偽");
    EXPECT_EQ(flag.OperatorText(), "是");
    CIntSearchProperty size(nullptr, 1, &Field(0, kFileSizeTag));
    EXPECT_EQ(size.DisplayName(), "Field (位元組)");
}

} // namespace

} // namespace search_conditions_test
