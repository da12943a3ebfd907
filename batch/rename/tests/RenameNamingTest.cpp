// The naming routine and its helpers over tables of names: templates derived from names, '#'
// runs as digits and letters, '*', escapes, the extension rule, search and replace with and
// without case, and the case modes on names of several-byte characters.

#include "batch/rename/RenameJob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RenameNaming, TemplateAndStartNumberFromAName)
{
    const struct {
        const char* name;
        const char* tpl;
        long start;
    } cases[] = {
        {"IMG_0012.JPG", "IMG_####", 12},
        {"photo.jpg", "photo###", 0},
        {"photo12", "photo##", 12},
        {"file.001", "file###", 0},
        {".hidden1", "###", 1},
        {"DSC_0100.jpg", "DSC_####", 100},
        {"2005", "####", 2005},
        {"a1b22.c3", "a1b##", 22},
        {"", "###", 0},
        {"99999999999999999999.jpg", "####################", 2147483647},
    };
    for (const auto& c : cases) {
        std::string tpl;
        EXPECT_EQ(RenameJob::TemplateFromName(c.name, &tpl), c.start) << c.name;
        EXPECT_EQ(tpl, c.tpl) << c.name;
    }
}

TEST(RenameNaming, LettersCountInBaseTwentySixFromA)
{
    const struct {
        std::int64_t value;
        int width;
        const char* letters;
    } cases[] = {
        {0, 1, "A"},
        {25, 1, "Z"},
        {26, 1, "BA"},
        {27, 1, "BB"},
        {675, 1, "ZZ"},
        {676, 1, "BAA"},
        {0, 2, "AA"},
        {27, 2, "BB"},
        {700, 2, "BAY"},
        {1, 9, "AAAAAAAAB"},
        // Wider than six letters and past 26^7: 64-bit place values, 'A' for the unused places.
        {8031810176LL, 1, "BAAAAAAA"},
        {2, 40, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberToLetters(c.width, c.value), c.letters) << c.value;
        EXPECT_EQ(LettersToNumber(c.letters), c.value) << c.letters;
    }
    EXPECT_EQ(LettersToNumber(""), 0);
    EXPECT_EQ(LettersToNumber("AAB"), 1);
    for (auto [value, count] :
         {std::pair<std::int64_t, int>{0, 0}, {-3, 0}, {1, 1}, {25, 1}, {26, 2}, {675, 2}, {676, 3}})
        EXPECT_EQ(LetterCount(value), count) << value;
}

struct NameCase {
    const char* what;
    const char* current;
    const char* tpl;
    std::int64_t number;
    int caseMode;
    bool digits;
    const char* search; // null: no search and replace
    const char* replace;
    bool caseSensitive;
    const char* expected;
};

TEST(RenameNaming, NewNamesFromTemplates)
{
    const NameCase cases[] = {
        {"derived template, first", "IMG_0012.JPG", "IMG_####", 12, 0, true, nullptr, nullptr, false, "IMG_0012.JPG"},
        {"derived template, third", "IMG_0014.JPG", "IMG_####", 14, 0, true, nullptr, nullptr, false, "IMG_0014.JPG"},
        {"digits fill the field", "DSC01.jpg", "Trip_###", 7, 0, true, nullptr, nullptr, false, "Trip_007.jpg"},
        {"a longer number keeps its digits", "DSC01.jpg", "Trip_###", 1234, 0, true, nullptr, nullptr, false,
         "Trip_1234.jpg"},
        {"letters 0", "x.jpg", "##", 0, 0, false, nullptr, nullptr, false, "AA.jpg"},
        {"letters 27", "x.jpg", "##", 27, 0, false, nullptr, nullptr, false, "BB.jpg"},
        {"letters 700 widen", "x.jpg", "##", 700, 0, false, nullptr, nullptr, false, "BAY.jpg"},
        {"star drops the extension", "my.photo.jpg", "x_*", 1, 0, true, nullptr, nullptr, false, "x_my.photo.jpg"},
        {"star without extension", "README", "*", 1, 0, true, nullptr, nullptr, false, "README"},
        {"a dot in the template", "README", "a.b*", 1, 0, true, nullptr, nullptr, false, "a.bREADME"},
        {"a final dot: no extension", "a.jpg", "name.", 1, 0, true, nullptr, nullptr, false, "name"},
        {"template extension", "a.jpg", "IMG_###.png", 3, 0, true, nullptr, nullptr, false, "IMG_003.png"},
        {"escapes", "a.jpg", "\\#\\*\\\\###", 5, 0, true, nullptr, nullptr, false, "#--005.jpg"},
        {"a final lone backslash", "a.jpg", "ab\\", 5, 0, true, nullptr, nullptr, false, "ab.jpg"},
        {"an escaped several-byte letter", "a.jpg", "\\é#", 5, 0, true, nullptr, nullptr, false, "é5.jpg"},
        {"forbidden characters", "a.jpg", "x:y?z", 5, 0, true, nullptr, nullptr, false, "x-y-z.jpg"},
        {"percent of the name kept", "100%.jpg", "*", 1, 0, true, nullptr, nullptr, false, "100%.jpg"},
        {"percent of the extension kept", "a.%x", "b", 1, 0, true, nullptr, nullptr, false, "b.%x"},
        {"extension lower", "A.JPG", "*", 1, 2, true, nullptr, nullptr, false, "A.jpg"},
        {"name upper", "abc.jpg", "*", 1, 4, true, nullptr, nullptr, false, "ABC.jpg"},
        {"all upper", "abc.jpg", "*", 1, 6, true, nullptr, nullptr, false, "ABC.JPG"},
        {"name lower", "ABC.JPG", "*", 1, 1, true, nullptr, nullptr, false, "abc.JPG"},
        {"all lower, several bytes", "ÄÖÜ.JPG", "*", 1, 3, true, nullptr, nullptr, false, "äöü.jpg"},
        {"extension upper, several bytes", "é.jpé", "*", 1, 5, true, nullptr, nullptr, false, "é.JPÉ"},
        {"extension taken over upper", "a.jpg", "n#", 1, 5, true, nullptr, nullptr, false, "n1.JPG"},
        {"a trailing dot goes", "ab.x", "*", 1, 0, true, "x", "", true, "ab"},
        {"a trailing dot stays in mode 3", "ab.x", "*", 1, 3, true, "x", "", true, "ab."},
        {"replace without case", "Aab.jpg", "*", 1, 0, true, "a", "b", false, "bbb.jpg"},
        {"replace with case", "Aab.jpg", "*", 1, 0, true, "a", "b", true, "Abb.jpg"},
        {"replacement not searched again", "xax.jpg", "*", 1, 0, true, "x", "xx", false, "xxaxx.jpg"},
        {"replacement of the whole name", "a.jpg", "*", 1, 0, true, "A.JPG", "b.png", false, "b.png"},
        {"without case, several bytes", "Ärger.jpg", "*", 1, 0, true, "ä", "ae", false, "aerger.jpg"},
        {"an empty search text", "abc.jpg", "*", 1, 0, true, "", "x", false, "abc.jpg"},
    };
    for (const NameCase& c : cases) {
        RenameJob job(nullptr, nullptr, nullptr, nullptr, "");
        job.SearchFor = c.search ? c.search : "";
        job.ReplaceWith = c.replace ? c.replace : "";
        job.CaseSensitive = c.caseSensitive ? 1 : 0;
        EXPECT_EQ(job.MakeNewName(c.current, c.tpl, c.number, c.caseMode, c.digits, c.search != nullptr, {}),
                  c.expected)
            << c.what;
    }
}

// Matches at byte 520 or later are left alone.
TEST(RenameNaming, ReplacingWithoutCaseStopsAtByte520)
{
    const std::string text = std::string(518, 'b') + "aaaa";
    EXPECT_EQ(RenameJob::ReplaceNoCase(text, "A", "c"), std::string(518, 'b') + "ccaa");
}

TEST(RenameNaming, ExtensionChangesIgnoreCase)
{
    const struct {
        const char* before;
        const char* after;
        bool changed;
    } cases[] = {
        {"a.JPG", "b.jpg", false}, {"a.jpg", "b", true},    {"a", "b", false},           {"a.", "b.", false},
        {"a.jpg", "b.png", true},  {"x.ÄB", "y.äb", false}, {"a.b.jpg", "c.jpg", false}, {"a.", "b.jpg", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenameJob::ExtensionChanged(c.before, c.after), c.changed) << c.before << " " << c.after;
}

TEST(RenameNaming, NamesCompareWithoutCase)
{
    EXPECT_TRUE(IsNameTaken("A.JPG", {"x", "a.jpg"}));
    EXPECT_TRUE(IsNameTaken("Ä.jpg", {"ä.JPG"}));
    EXPECT_FALSE(IsNameTaken("a_1.jpg", {"a.jpg", ""}));
}

} // namespace
