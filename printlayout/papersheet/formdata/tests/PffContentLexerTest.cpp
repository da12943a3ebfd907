#include "printlayout/papersheet/formdata/PffContentLexer.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PffContentLexerTest, ContentEndsBehindItsItemsAndWalksTakeFromTheBudget)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t budget;
        std::size_t end;
        std::size_t spent;
    } cases[] = {
        {"data run holding the end tag", std::string("8:</Block></Block>"), 100, 10, 10},
        {"tag named like the end tag", "<Block>1:x</Block></Block>", 100, 18, 18},
        {"value text before the end", "<Text id=\"a\">1</Text></Block>", 100, 21, 21},
        {"unclosed tag: the first end tag", "<t>1:x</Block><u></Block>", 100, 6, 25},
        {"bad item: the first end tag", "05:x</Block>", 100, 4, 0},
        {"budget spent: the first end tag", std::string("8:</Block></Block>"), 0, 2, 0},
        {"no end at all", "1:x", 100, std::string::npos, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t budget = c.budget;
        EXPECT_EQ(PffContentEnd(c.text, 0, "</Block>", &budget), c.end);
        EXPECT_EQ(c.budget - budget, c.spent);
    }
}

// Every block of this document holds an unclosed tag, so each walk over its content would run to
// the document's end; the budget keeps the reading linear and the first block is refused.
TEST(PffContentLexerTest, DamagedContentsAreNotWalkedOverAndOver)
{
    std::string text = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"s\"><BlockList>";
    for (int i = 0; i < 20000; ++i)
        text += "<Block id=\"b\"><t></Block>";
    text += "</BlockList></Section></SectionList></PFF>";
    CPffDocument doc;
    EXPECT_EQ(doc.LoadFromText(text.data(), text.size()), PFF_IN_TAG);
}

} // namespace
