// Whole documents read and written through a binding built the way generated element
// classes are built.

#include "testsupport/Xmllint.h"
#include "xmlruntime/tests/SampleBinding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using sample::Item;
using sample::List;

const char* const kFull = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!-- pages of a layout -->\n"
                          "<List Version=\"3\" Title=\"Caf&#xE9; &amp; friends\">\n"
                          "  <Item Name=\"first\" Count=\"-2\" Visible=\"yes\">a &lt;b&gt; &amp; c</Item>\n"
                          "  <Item Name='second' Visible=\"OFF\"/>\n"
                          "  <!-- between items -->\n"
                          "  <Item Name=\"&quot;quoted&quot;\">\xE2\x82\xAC 5<![CDATA[<raw & ok>]]>"
                          "<Item Name=\"inner\">x<Item Name=\"deepest\" Count=\"7\"/></Item>"
                          "</Item>\n"
                          "</List>\n";

TEST(XmlDocumentsTest, ReadsElementsAttributesTextAndNesting)
{
    XmlParseContext ctx;
    std::unique_ptr<List> list = sample::ReadDocument(ctx, kFull);
    ASSERT_TRUE(list) << ctx.ErrorReport();
    EXPECT_EQ(list->version, 3);
    EXPECT_EQ(list->title, "Caf\xC3\xA9 & friends");
    ASSERT_EQ(list->items.size(), 3u);

    const Item& first = *list->items[0];
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(first.count, -2);
    EXPECT_EQ(first.visible, 1);
    EXPECT_EQ(first.text, "a <b> & c");
    EXPECT_TRUE(first.children.empty());

    const Item& second = *list->items[1];
    EXPECT_EQ(second.name, "second");
    EXPECT_FALSE(second.count);
    EXPECT_EQ(second.visible, 0);
    EXPECT_FALSE(second.text);

    const Item& third = *list->items[2];
    EXPECT_EQ(third.name, "\"quoted\"");
    EXPECT_EQ(third.text, "\xE2\x82\xAC 5<raw & ok>");
    ASSERT_EQ(third.children.size(), 1u);
    EXPECT_EQ(third.children[0]->name, "inner");
    EXPECT_EQ(third.children[0]->text, "x");
    ASSERT_EQ(third.children[0]->children.size(), 1u);
    EXPECT_EQ(third.children[0]->children[0]->name, "deepest");
    EXPECT_EQ(third.children[0]->children[0]->count, 7);
}

std::unique_ptr<Item> MakeItem(std::string name, std::optional<std::string> text)
{
    auto item = std::make_unique<Item>();
    item->name = std::move(name);
    item->text = std::move(text);
    return item;
}

// Values that would break the markup or inject into it if written as they stand.
std::unique_ptr<List> MakeAwkwardList()
{
    auto list = std::make_unique<List>();
    list->version = -7;
    list->title = "\"/><Item Name=\"injected\"/><x a=\"";
    list->items.push_back(MakeItem("a & b < c > d \"e\" 'f'", "</Item><Item Name=\"injected\">"));
    list->items.push_back(MakeItem("caf\xC3\xA9 \xF0\x9F\x98\x80", "  line one\n\tline two ]]> &amp; \xE2\x82\xAC  "));
    list->items.back()->count = 2147483647;
    list->items.back()->visible = 0;
    auto inner = MakeItem("inner", std::nullopt);
    inner->visible = 1;
    inner->children.push_back(MakeItem("leaf", "&lt; stays as typed"));
    list->items.back()->children.push_back(std::move(inner));
    return list;
}

TEST(XmlDocumentsTest, WrittenDocumentsReadBackExactlyAndPassXmllint)
{
    std::unique_ptr<List> list = MakeAwkwardList();
    const std::string written = sample::WriteDocument(*list);
    EXPECT_EQ(written.find("injected\"/>"), std::string::npos) << written;

    XmlParseContext ctx;
    std::unique_ptr<List> read = sample::ReadDocument(ctx, written);
    ASSERT_TRUE(read) << ctx.ErrorReport();
    EXPECT_TRUE(*read == *list) << written;
    EXPECT_EQ(sample::WriteDocument(*read), written);

    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(written)) << written;
        EXPECT_TRUE(xmltest::XmllintAccepts(kFull));
    }
}

TEST(XmlDocumentsTest, MalformedDocumentsGiveTheirFixedErrors)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<List Version=\"1\"><Item Name=\"a\"/>", "Unexpected end of file"},
        {"<List Version=\"1\"><Item Name=\"a\">text", "Unexpected end of file"},
        {"<List Version=\"1\"><Item Name=\"a", "Unexpected end of file"},
        {"<List Version=\"1\"><Item Name=\"a\"/></Lisp>", "String expected: </List>\n"},
        {"<Lust Version=\"1\"/>", "String expected: List\n"},
        {"<List Version=\"1\"><Item Name=\"a\"></Item></List>", ""},
        {"<List Version=\"1\"><Item Name=\"a\"><Item Name=\"b\"/></Itemx></List>", "String expected: </Item>\n"},
        {"<List Version=\"1\"<Item Name=\"a\"/></List>", "Char expected: >\n"},
        {"List Version=\"1\"/>", "Char expected: <\n"},
        {"<List Version=1><Item Name=\"a\"/></List>", "Quote expected"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"maybe\"/></List>", "Other character expected (136)"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"ox\"/></List>", "Other character expected (112)"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"Tx\"/></List>", "Other character expected (121)"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"Ox\"/></List>", "Other character expected (127)"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"Fx\"/></List>", "Other character expected (133)"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"TRu\"/></List>", "String expected: UE\n"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"FAL\"/></List>", "String expected: LSE\n"},
        {"<List Version=\"1\"><Item Name=\"a\" Visible=\"2\"/></List>", "Other character expected (136)"},
        {"<List Version=\"1\"><Item Name=\"a\">&copy;</Item></List>", "Other character expected (142)"},
        {"<List Version=\"1\"><Item Name=\"a\">&#xDFFF;</Item></List>", "Other character expected (142)"},
        {"<List Version=\"1\"><Item Name=\"a\">&#12</Item></List>", "Char expected: ;\n"},
        {"<List Version=\"1\"><Item Count=\"1\"/></List>", "Mandatory attribute missing: Name in Item"},
        {"<List Title=\"t\"><Item Name=\"a\"/></List>", "Mandatory attribute missing: Version in List"},
        {"<List Version=\"1\"><Item Name=\"a\" Name=\"b\"/></List>", "Duplicate attribute: Name"},
        {"<List Version=\"1\">\n</List>", "At least one element expected in repetition"},
    };
    for (const Case& c : cases) {
        XmlParseContext ctx;
        std::unique_ptr<List> list = sample::ReadDocument(ctx, c.text);
        EXPECT_EQ(ctx.HasError() ? ctx.GetErrorMessage() : "", std::string(c.error)) << c.text;
        EXPECT_EQ(list == nullptr, *c.error != '\0') << c.text;
    }
}

TEST(XmlDocumentsTest, DeepDocumentsAreRefusedWithoutExhaustingTheStack)
{
    auto nested = [](int depth) {
        std::string text = "<List Version=\"1\">";
        for (int i = 0; i < depth; ++i)
            text += "<Item Name=\"n\">";
        for (int i = 0; i < depth; ++i)
            text += "</Item>";
        return text + "</List>";
    };
    XmlParseContext ctx;
    // The list itself is one level.
    EXPECT_TRUE(sample::ReadDocument(ctx, nested(XmlParseContext::kMaxNesting - 1))) << ctx.GetErrorMessage();
    EXPECT_FALSE(sample::ReadDocument(ctx, nested(XmlParseContext::kMaxNesting)));
    EXPECT_STREQ(ctx.GetErrorMessage(), "Elements nested too deeply");
    EXPECT_FALSE(sample::ReadDocument(ctx, nested(200000)));
    EXPECT_STREQ(ctx.GetErrorMessage(), "Elements nested too deeply");
}

// Every prefix of a valid document is refused, and never read outside its text (the
// buffer's unused bytes are poisoned in the sanitized test build).
TEST(XmlDocumentsTest, EveryPrefixIsRefusedSafely)
{
    const std::string full = kFull;
    // The final line break is no part of the document.
    const std::size_t end = full.rfind("</List>") + 7;
    XmlParseContext ctx;
    for (std::size_t n = 0; n < end; ++n) {
        EXPECT_FALSE(sample::ReadDocument(ctx, full.substr(0, n))) << n;
        EXPECT_TRUE(ctx.HasError()) << n;
        EXPECT_LE(ctx.GetErrorPosition(), static_cast<int>(n));
        EXPECT_FALSE(ctx.ErrorReport().empty());
    }
    EXPECT_TRUE(sample::ReadDocument(ctx, full.substr(0, end))) << ctx.ErrorReport();
}

// Single-byte corruptions either are refused or give a document that writes and reads
// back as itself.
TEST(XmlDocumentsTest, CorruptedDocumentsAreHandledSafely)
{
    const std::string documents[] = {kFull, sample::WriteDocument(*MakeAwkwardList())};
    std::mt19937 random(20261214);
    int accepted = 0;
    for (const std::string& original : documents) {
        for (int round = 0; round < 3000; ++round) {
            std::string text = original;
            std::size_t at = random() % text.size();
            // Bytes of every class, NUL excepted: the document is a C string.
            text[at] = static_cast<char>(1 + random() % 255);
            XmlParseContext ctx;
            std::unique_ptr<List> list = sample::ReadDocument(ctx, text);
            if (!list) {
                EXPECT_TRUE(ctx.HasError());
                EXPECT_FALSE(ctx.ErrorReport().empty());
                continue;
            }
            ++accepted;
            const std::string written = sample::WriteDocument(*list);
            XmlParseContext again;
            std::unique_ptr<List> reread = sample::ReadDocument(again, written);
            ASSERT_TRUE(reread) << text << "\n" << again.ErrorReport();
            EXPECT_TRUE(*reread == *list) << text;
        }
    }
    EXPECT_GT(accepted, 0);
}

} // namespace
