// The filter texts of the search, character for character, and the file mask.

#include "catalogue/operations/search/Search.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FieldSetTables.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

namespace cataloguetest {
namespace {

FILETIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

DBFileTime Db(const FILETIME& ft) { return DBFileTime(ft); }

CDBQueryPhraseRec Phrase(const char* field, int code, const std::string& values, const FILETIME& first = {},
                         const FILETIME& second = {})
{
    CDBQueryPhraseRec phrase;
    const DBFileTime a = Db(first), b = Db(second);
    phrase.Set(field, code, values.c_str(), &a, &b);
    return phrase;
}

CDBFieldSetFieldRec ColumnField(const char* column, int type, int size = 0)
{
    CDBFieldSetFieldRec field;
    field.columnName = column;
    field.dataType = type;
    field.size = size;
    return field;
}

const std::string kSep(1, CDBQueryPhraseRec::kValueSeparator);

using Builder = int (*)(const CDBQueryPhraseRec&, const CDBFieldSetFieldRec&, std::string&, const std::string&);

struct BuilderCase {
    const char* name;
    Builder build;
    CDBFieldSetFieldRec field;
    CDBQueryPhraseRec phrase;
    std::string prefix;
    int status;
    std::string text;
};

TEST(SearchFilterTest, EachPhraseBecomesItsTextOrIsRefused)
{
    const auto N = &CDBSearch::BuildNumericExpression;
    const auto B = &CDBSearch::BuildBooleanExpression;
    const auto D = &CDBSearch::BuildDateExpression;
    const auto S = &CDBSearch::BuildStringExpression;
    const auto M = &CDBSearch::BuildMemoExpression;
    const CDBFieldSetFieldRec folder = ColumnField("FOLDER_ID", 1);
    const CDBFieldSetFieldRec name = ColumnField("NAME", 5, 260);
    const CDBFieldSetFieldRec memo = ColumnField("K", 6);
    const CDBFieldSetFieldRec date = ColumnField("D", 4);
    const std::string mark(1, '\x04');
    const std::vector<BuilderCase> cases = {
        {"two folders", N, folder, Phrase("FolderID", 1, "5" + kSep + "9"), "", DB_STATUS_SUCCESS,
         "((FOLDER_ID = 5).OR.(FOLDER_ID = 9))"},
        {"not any", N, folder, Phrase("FolderID", 2, "5" + kSep + "9"), "", DB_STATUS_SUCCESS,
         "((FOLDER_ID <> 5).AND.(FOLDER_ID <> 9))"},
        {"between", N, folder, Phrase("FolderID", 7, "1" + kSep + "3"), "", DB_STATUS_SUCCESS,
         "((FOLDER_ID >= 1) .AND. (FOLDER_ID <= 3))"},
        {"canonical numbers", N, folder, Phrase("FolderID", 6, " 007 "), "", DB_STATUS_SUCCESS, "(FOLDER_ID >= 7)"},
        {"fractions", N, ColumnField("F", 2), Phrase("F", 3, "1.50"), "", DB_STATUS_SUCCESS, "(F < 1.5)"},
        {"less with two values", N, folder, Phrase("FolderID", 3, "1" + kSep + "2"), "", DB_STATUS_BAD_CRITERION, ""},
        {"between with one value", N, folder, Phrase("FolderID", 7, "1"), "", DB_STATUS_BAD_CRITERION, ""},
        {"numeric contains", N, folder, Phrase("FolderID", 10, "1"), "", DB_STATUS_BAD_CRITERION, ""},
        {"text as a number", N, folder, Phrase("FolderID", 1, "1) .OR. (.T."), "", DB_STATUS_BAD_CRITERION, ""},
        {"hexadecimal", N, folder, Phrase("FolderID", 1, "0x10"), "", DB_STATUS_BAD_CRITERION, ""},
        {"no number", N, folder, Phrase("FolderID", 1, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"boolean true", B, ColumnField("B", 3), Phrase("B", 1, ""), "", DB_STATUS_SUCCESS, "(B = 1)"},
        {"boolean of a side table", B, ColumnField("B", 3), Phrase("B", 2, ""), "Side->", DB_STATUS_SUCCESS,
         "(Side->B = -1)"},
        {"boolean less", B, ColumnField("B", 3), Phrase("B", 3, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"date range", D, date, Phrase("D", 7, "", Time(2004, 3, 1), Time(2004, 3, 31, 23, 59, 59, 999)), "",
         DB_STATUS_SUCCESS, "(D >= DATETIME( 2004, 3, 1, 0, 0, 0, 0) .AND. D <= DATETIME( 2004, 3, 31, 23, 59, 59, 999))"},
        {"date from", D, date, Phrase("D", 6, "", Time(2004, 1, 1)), "", DB_STATUS_SUCCESS,
         "D >= DATETIME( 2004, 1, 1, 0, 0, 0, 0)"},
        {"date up to", D, date, Phrase("D", 4, "", Time(2004, 1, 2)), "", DB_STATUS_SUCCESS,
         "(D > DATETIME( 1601, 1, 1, 0, 0, 0, 0) .AND. D <= DATETIME( 2004, 1, 2, 0, 0, 0, 0))"},
        {"date without bounds", D, date, Phrase("D", 7, ""), "", DB_STATUS_SUCCESS, ""},
        {"date equal", D, date, Phrase("D", 1, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"name equal", S, name, Phrase("NAME", 1, "abc"), "", DB_STATUS_SUCCESS,
         "((UPPER(NAME) = PADR(\"ABC\",520)))"},
        {"quote inside", S, name, Phrase("NAME", 1, "a\"b"), "", DB_STATUS_SUCCESS,
         "((UPPER(NAME) = PADR(\"A\" + '\"' + \"B\",520)))"},
        {"exact compares whole values", S, name, Phrase("NAME", 11, "abc" + kSep + "d"), "", DB_STATUS_SUCCESS,
         "((UPPER(NAME) = PADR(\"ABC\",520)).OR.(UPPER(NAME) = PADR(\"D\",520)))"},
        {"exact of nothing", S, name, Phrase("NAME", 11, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"contains", S, name, Phrase("NAME", 10, "dsc"), "", DB_STATUS_SUCCESS, "((\"DSC\" $ UPPER(NAME)))"},
        {"less than nothing", S, name, Phrase("NAME", 3, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"at most nothing", S, name, Phrase("NAME", 4, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"more than nothing", S, name, Phrase("NAME", 5, ""), "", DB_STATUS_SUCCESS,
         "(UPPER(NAME) > PADR(\"\",520))"},
        {"text between", S, name, Phrase("NAME", 7, "a" + kSep + "b"), "", DB_STATUS_SUCCESS,
         "((UPPER(NAME) >= PADR(\"A\",520)) .AND. (UPPER(NAME) <= PADR(\"B\",520)))"},
        {"text all items", S, name, Phrase("NAME", 9, "a"), "", DB_STATUS_BAD_CRITERION, ""},
        {"memo entry anywhere", M, memo, Phrase("K", 1, "red"), "", DB_STATUS_SUCCESS,
         "(('" + mark + "'+\"RED" + mark + "\" $ '" + mark + "'+UPPER(K)+'" + mark + "'))"},
        {"memo entry nowhere", M, memo, Phrase("K", 2, "red"), "", DB_STATUS_SUCCESS,
         "((.NOT. ('" + mark + "'+\"RED" + mark + "\" $ '" + mark + "'+UPPER(K)+'" + mark + "')))"},
        {"memo exact, one value", M, memo, Phrase("K", 11, "red"), "", DB_STATUS_SUCCESS,
         "((UPPER(K) = \"RED\") .AND. ((\"RED\" = UPPER(K)) .OR. (\"RED" + mark + "\" = UPPER(K))))"},
        {"memo contains nothing", M, memo, Phrase("K", 10, ""), "", DB_STATUS_BAD_CRITERION, ""},
        {"memo less", M, memo, Phrase("K", 3, "a"), "", DB_STATUS_BAD_CRITERION, ""},
    };
    for (const BuilderCase& c : cases) {
        std::string text = "unchanged";
        EXPECT_EQ(c.build(c.phrase, c.field, text, c.prefix), c.status) << c.name;
        if (c.status == DB_STATUS_SUCCESS) {
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
}

TEST(SearchFilterTest, DateRangesSkipEmptyBoundsAndJoinWithOr)
{
    EXPECT_EQ(BuildDateRangeExpression("D", {}, {}), "");
    EXPECT_EQ(BuildDateRangeExpression("D", Time(2004, 1, 1), {}), "D >= DATETIME( 2004, 1, 1, 0, 0, 0, 0)");
}

TEST(SearchFilterTest, FileMasksMatchLowerCasedNames)
{
    std::vector<std::string> patterns;
    CDBSearch::ParseFileMask("*.JPG;*.png", patterns, true);
    EXPECT_EQ(patterns, (std::vector<std::string>{"*.jpg", "*.png"}));
    EXPECT_TRUE(CDBSearch::MatchesFileMask(patterns, "IMG_1.JPG"));
    EXPECT_FALSE(CDBSearch::MatchesFileMask(patterns, "IMG_1.tif"));

    CDBSearch::ParseFileMask("x \"my pic\";y", patterns, true);
    EXPECT_EQ(patterns, (std::vector<std::string>{"x", "my pic", "y"}));
    EXPECT_TRUE(CDBSearch::MatchesFileMask({"my pic"}, "Holiday MY PIC 2.jpg"));
    EXPECT_FALSE(CDBSearch::MatchesFileMask({"my pic"}, "my_pic.jpg"));

    CDBSearch::ParseFileMask("cat", patterns, true);
    EXPECT_TRUE(CDBSearch::MatchesFileMask(patterns, "concatenate.tif"));
    CDBSearch::ParseFileMask("\"open", patterns, true);
    EXPECT_EQ(patterns, (std::vector<std::string>{"open"}));

    CDBSearch::ParseFileMask("", patterns, true);
    EXPECT_TRUE(patterns.empty());
    EXPECT_TRUE(CDBSearch::MatchesFileMask(patterns, "anything"));
}

// Phrase lists on a real catalogue: criteria names, field ids and the relation flags.
class SearchPhraseTest : public InterfaceTest {
protected:
    std::int64_t FieldOf(const char* column)
    {
        FieldSetFieldRecCollection fields(true);
        EXPECT_EQ(catalog().FieldSetField().ListAllFields(fields), DB_STATUS_SUCCESS);
        for (std::int32_t i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->columnName == column && fields.GetAt(i)->fieldTableId == 0)
                return fields.GetAt(i)->fieldId;
        ADD_FAILURE() << column;
        return 0;
    }

    int Build(const std::vector<CDBQueryPhraseRec>& phrases, std::string& text, int* flags = nullptr)
    {
        CDBSearch search(connection->GetCore());
        CollectionClass<CDBAssetRec> result(true);
        int status = search.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, phrases.data(),
                                 static_cast<int>(phrases.size()), 0, &result, nullptr);
        if (status == DB_STATUS_SUCCESS)
            status = search.BuildPhraseExpression(text);
        if (flags)
            *flags = search.GetRelationFlags();
        return status;
    }
};

TEST_F(SearchPhraseTest, PhrasesAreJoinedWithAndAndMarkTheirRelations)
{
    std::string text;
    int flags = 0;
    ASSERT_EQ(Build({Phrase("NAME", 10, "dsc"), Phrase("FileTypeID", 1, "3" + kSep + "4")}, text, &flags),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(text, "((\"DSC\" $ UPPER(NAME))) .AND. ((FILE_TP_ID = 3).OR.(FILE_TP_ID = 4))");
    EXPECT_EQ(flags, SEARCH_RELATE_FILE_TYPE);

    const std::string created = std::to_string(FieldOf("FTCREATED"));
    ASSERT_EQ(Build({Phrase(created.c_str(), 7, ""), Phrase("folderid", 1, "5")}, text), DB_STATUS_SUCCESS);
    EXPECT_EQ(text, "((FOLDER_ID = 5))");

    ASSERT_EQ(Build({Phrase("AssetTypeID", 1, "2")}, text, &flags), DB_STATUS_SUCCESS);
    EXPECT_EQ(text, "((JoinAssetTypeFileType->ASST_TP_ID = 2))");
    EXPECT_EQ(flags, SEARCH_RELATE_FILE_TYPE | SEARCH_RELATE_ASSET_TYPE);

    const std::string caption = std::to_string(FieldOf("CAPTION"));
    EXPECT_EQ(Build({Phrase(caption.c_str(), 10, "x"), Phrase("AssetID", 1, "1) .OR. (.T.")}, text),
              DB_STATUS_BAD_CRITERION);
    EXPECT_EQ(Build({Phrase("Width", 1, "5")}, text), DB_STATUS_BAD_ARGUMENT);
}

} // namespace
} // namespace cataloguetest

// The fixed starts a mask search seeks in the name tag: every pattern needs one, or the whole
// table is walked.
TEST(SearchFilterTest, FileMaskPrefixesAreTheUpperCasedStartsBeforeAnyWildcard)
{
    const std::string longStart(300, 'a');
    const struct {
        std::vector<std::string> patterns;
        std::vector<std::string> prefixes;
    } cases[] = {
        {{"img_00*5.jpg"}, {"IMG_00"}},
        {{"a?b*", "zz[0-9]*", "x\\*y*"}, {"A", "ZZ", "X"}},
        {{"\xc3\xa4" "b*"}, {"\xc3\xa4" "B"}},
        {{"*.jpg"}, {}},
        {{"ab*", "?c*"}, {}},
        {{"ab*", "cat"}, {}}, // a pattern without a star matches anywhere
        {{longStart + "*"}, {std::string(240, 'A')}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDBSearch::FileMaskPrefixes(c.patterns), c.prefixes) << c.patterns[0];
}
