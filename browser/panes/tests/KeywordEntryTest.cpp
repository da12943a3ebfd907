// Keyword splitting, completion in the keyword edit, and the writing of keyword lists onto a
// selection.

#include "browser/panes/KeywordEntry.h"
#include "browser/panes/tests/KeywordTestSupport.h"

#include <QTextCursor>

#include <algorithm>

namespace {

using propstest::PropertiesTest;

TEST(SplitKeywords, SplitsAtCommasAndSemicolonsOnlyAndTrims)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"sea, sky;sun", {"sea", "sky", "sun"}},
        {"New York, Old  Town", {"New York", "Old  Town"}},
        {" ,, ; ", {}},
        {"  harbour  ", {"harbour"}},
        {"a;;b,", {"a", "b"}},
    };
    for (const auto& [text, tokens] : cases)
        EXPECT_EQ(SplitKeywords(text), tokens) << text;
}

// The records of a master list with ids 1, 2, 3...
KeywordRecords Master(std::initializer_list<const char*> texts)
{
    KeywordRecords records;
    std::int64_t id = 1;
    for (const char* text : texts) {
        CDBLookupListItemRec record;
        record.itemId = id++;
        record.listId = 7;
        record.key = record.value = text;
        records.push_back(record);
    }
    return records;
}

struct Typing {
    const char* name;
    std::vector<std::pair<int, QString>> keys; // key, text
    const char* text;
    const char* selected;
};

TEST(KeywordRichEdit, CompletesTheTokenAtTheCaretAndNeverWhileDeleting)
{
    uitest::TestApplication();
    const KeywordRecords master = Master({"sea", "sky", "New York", "Sea lion"});
    const Typing cases[] = {
        {"first letter", {{Qt::Key_S, "s"}}, "sea", "ea"},
        {"typing on replaces the completion", {{Qt::Key_S, "s"}, {Qt::Key_K, "k"}}, "sky", "y"},
        {"case counts", {{Qt::Key_S, "S"}}, "Sea lion", "ea lion"},
        {"a blank inside a name", {{Qt::Key_N, "N"}, {Qt::Key_E, "e"}, {Qt::Key_W, "w"}, {Qt::Key_Space, " "}},
         "New York", "York"},
        {"the next keyword after a separator",
         {{Qt::Key_X, "x"}, {Qt::Key_Comma, ","}, {Qt::Key_Space, " "}, {Qt::Key_S, "s"}},
         "x, sea", "ea"},
        {"nothing begins so", {{Qt::Key_Q, "q"}}, "q", ""},
        {"backspace never completes", {{Qt::Key_S, "s"}, {Qt::Key_Backspace, ""}}, "s", ""},
        {"delete never completes", {{Qt::Key_S, "s"}, {Qt::Key_E, "e"}, {Qt::Key_Delete, ""}}, "se", ""},
    };
    for (const Typing& typing : cases) {
        CKeywordRichEditCtrl edit;
        edit.SetMasterKeywords(&master);
        for (const auto& [key, text] : typing.keys)
            propstest::Key(&edit, key, text);
        EXPECT_EQ(edit.GetText(), typing.text) << typing.name;
        EXPECT_EQ(edit.textCursor().selectedText().toStdString(), typing.selected) << typing.name;
    }
}

TEST(KeywordRichEdit, CompletionMarksThePartialKeywordsInItalics)
{
    uitest::TestApplication();
    const KeywordRecords master = Master({"sea", "sky"});
    const std::vector<std::string> partial = {"harbour"};
    CKeywordRichEditCtrl edit;
    edit.SetMasterKeywords(&master);
    edit.SetPartialKeywords(true, &partial);
    edit.SetKeywordRuns({{"harbour", true}, {"sky", false}});
    EXPECT_EQ(edit.GetText(), "harbour, sky");
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    propstest::Key(&edit, Qt::Key_Comma, ",");
    propstest::Key(&edit, Qt::Key_S, "s");
    EXPECT_EQ(edit.GetText(), "harbour, sky,sea");
    std::vector<std::string> italic;
    for (const auto& [text, isItalic] : edit.GetRuns())
        if (isItalic)
            italic.push_back(text);
    EXPECT_EQ(italic, std::vector<std::string>{"harbour"});
}

// ---- Writing keyword lists onto entries

using ApplyKeywordsTest = keywordtest::KeywordFixture;

TEST_F(ApplyKeywordsTest, PartialKeywordsStayOnTheirCarriersAndOthersGoToAll)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea", "sky"});
    DirEntryRefCountPtr b = Picture("b.jpg", {"sea"});
    DirEntryRefCountPtr c = Picture("c.jpg", {});
    CDirRefTable selection;
    for (const DirEntryRefCountPtr& entry : {a, b, c})
        selection.Add(entry);
    const KeywordRecords master = ReadMasterKeywords(&metadataScope_->context);
    ApplyKeywords(true, selection, {{ids["sea"], 1}, {ids["harbour"], 0}}, master, &metadataScope_->context);
    EXPECT_EQ(KeywordsOf(a), (std::vector<std::string>{"harbour", "sea"}));
    EXPECT_EQ(KeywordsOf(b), (std::vector<std::string>{"harbour", "sea"}));
    EXPECT_EQ(KeywordsOf(c), std::vector<std::string>{"harbour"}) << "a picture without keywords gets the new one";

    ApplyKeywords(false, selection, {{ids["sky"], 0}}, master, &metadataScope_->context);
    for (const DirEntryRefCountPtr& entry : {a, b, c})
        EXPECT_EQ(KeywordsOf(entry), std::vector<std::string>{"sky"});
}

TEST_F(ApplyKeywordsTest, AnIdTheMasterListLacksWritesNoEmptyKeyword)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    CDirRefTable selection;
    selection.Add(a);
    ApplyKeywords(false, selection, {{ids["sky"], 0}, {424242, 0}}, ReadMasterKeywords(&metadataScope_->context),
                  &metadataScope_->context);
    KeywordRecords records;
    ASSERT_TRUE(ReadEntryKeywords(*a.Get(), &records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemId, ids["sky"]) << "the written list replaces the picture's keywords";
}

// The keeper behind the plug-in services: a path's keywords in order; a write replaces them,
// adding what the keyword list lacks once.
TEST_F(ApplyKeywordsTest, ThePlugInKeeperReadsAndWritesAPathsKeywords)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sky", "sea"});
    CDataManagerContext* context = &metadataScope_->context;
    const std::string path = dir_.file("a.jpg");
    std::vector<std::string> keywords;
    ASSERT_TRUE(ReadPathKeywords(context, path.c_str(), &keywords));
    EXPECT_EQ(keywords, (std::vector<std::string>{"sky", "sea"}));

    const std::size_t listed = ReadMasterKeywords(context).size();
    ASSERT_TRUE(WritePathKeywords(context, path.c_str(), {"harbour", "New York", "harbour", ""}));
    EXPECT_EQ(KeywordsOf(a), (std::vector<std::string>{"New York", "harbour"}));
    EXPECT_EQ(ReadMasterKeywords(context).size(), listed + 1);
    ASSERT_TRUE(WritePathKeywords(context, path.c_str(), {"New York"}));
    EXPECT_EQ(ReadMasterKeywords(context).size(), listed + 1) << "a listed keyword is not added again";
    ASSERT_TRUE(ReadPathKeywords(context, path.c_str(), &keywords));
    EXPECT_EQ(keywords, std::vector<std::string>{"New York"});

    EXPECT_FALSE(ReadPathKeywords(nullptr, path.c_str(), &keywords));
    EXPECT_FALSE(WritePathKeywords(nullptr, path.c_str(), {"sea"}));
    EXPECT_FALSE(WritePathKeywords(context, nullptr, {"sea"}));
}

} // namespace
