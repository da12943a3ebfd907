#include "core/XmlDocument.h"
#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Written(const XmlDocument& doc, const XmlNode* node = nullptr)
{
    std::string out = "left over";
    doc.Write(out, node);
    return out;
}

// Documents in the form the writer makes: each parses and writes back byte for byte, and
// other XML readers accept it.
struct RoundTrip {
    const char* what;
    const char* text;
};

const RoundTrip kRoundTrips[] = {
    {"empty element", "<?xml version=\"1.0\"?><command name=\"x\" />"},
    {"entities in text", "<?xml version=\"1.0\"?><t>1 &amp; 2 &lt; 3 &gt; 0 \"q\"</t>"},
    {"attribute with blanks, quotes and entities",
     "<?xml version=\"1.0\"?><a k=\"x y\" q=\"say &quot;hi&quot;\" e=\"&amp;&lt;&gt;\" />"},
    {"nested elements", "<?xml version=\"1.0\"?><a><b>1</b><c /><d n=\"1\"><e>deep</e><e>deeper</e></d></a>"},
    {"UTF-8 flag", "<?xml version=\"1.0\" encoding=\"utf-8\"?><t n=\"\xC3\x9C \xE4\xB8\xAD\">\xE4\xB8\xAD text</t>"},
    {"entity-like text kept literal", "<?xml version=\"1.0\"?><t v=\"&amp;lt;\">&amp;amp;</t>"},
};

TEST(XmlDocumentTest, DocumentsRoundTripAndPassXmllint)
{
    // The check itself must catch what the old writer made of a quote in a value.
    if (xmltest::HaveXmllint()) {
        EXPECT_FALSE(xmltest::XmllintAccepts("<?xml version=\"1.0\"?><a q=\"say \"hi\"\" />"));
    }
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        ASSERT_EQ(1, doc.Parse(c.text));
        EXPECT_EQ(c.text, Written(doc));
        if (xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(Written(doc)));
        }
    }
}

TEST(XmlDocumentTest, ParsedTreeHasTheDeclarationOnTop)
{
    XmlDocument doc;
    ASSERT_EQ(1, doc.Parse("<?xml version=\"1.0\"?><command name=\"x\"><p>  7 </p></command>"));
    XmlNode* root = doc.GetRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->IsDeclaration());
    EXPECT_EQ("xml", root->GetName());
    EXPECT_STREQ("1.0", root->GetAttributeValue("version"));
    ASSERT_EQ(1, root->GetChildCount());
    XmlNode* command = root->GetChild(0);
    EXPECT_EQ("command", command->GetName());
    EXPECT_STREQ("x", command->GetAttributeValue("name"));
    EXPECT_EQ(nullptr, command->GetText());
    XmlNode* p = command->FirstChildNamed("p");
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("7", p->GetText());
    EXPECT_EQ(0, doc.IsUtf8());
}

TEST(XmlDocumentTest, AttributeValuesKeepBlanksQuotesAndEntities)
{
    XmlNode* node = new XmlNode("a");
    node->AddAttribute("k", "two words");
    node->AddAttribute("q", "a \"quote\" & <tag>");
    XmlDocument doc;
    doc.CreateRoot(0);
    doc.GetRoot()->AppendChild(node);
    std::string text = Written(doc);
    EXPECT_EQ("<?xml version=\"1.0\"?><a k=\"two words\" q=\"a &quot;quote&quot; &amp; &lt;tag&gt;\" />", text);

    XmlDocument back;
    ASSERT_EQ(1, back.Parse(text.c_str()));
    XmlNode* a = back.GetRoot()->FirstChildNamed("a");
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("two words", a->GetAttributeValue("k"));
    EXPECT_STREQ("a \"quote\" & <tag>", a->GetAttributeValue("q"));
}

// Every control character, in text and in attribute values, at the ends too: the document is
// one that other readers accept, and reading it gives back every byte. A private-use character
// written as itself is not taken for an escaped control character.
TEST(XmlDocumentTest, ControlCharactersRoundTripInAWellFormedDocument)
{
    std::string controls;
    for (int c = 1; c < 32; ++c)
        controls += static_cast<char>(c);
    const std::string standIn = "\xEE\x80\x81"; // U+E001
    const std::string values[] = {controls, "a" + controls + "b", "\n\tline\r\n", standIn + "&#xE001;" + standIn};
    for (const std::string& value : values) {
        SCOPED_TRACE(::testing::PrintToString(value));
        XmlDocument doc;
        doc.CreateRoot(1);
        auto* node = new XmlNode("caption");
        node->AddAttribute("v", value.c_str());
        node->SetText(value.c_str());
        doc.GetRoot()->AppendChild(node);
        const std::string text = Written(doc);
        if (xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(text)) << text;
        }
        XmlDocument back;
        ASSERT_EQ(1, back.Parse(text.c_str()));
        XmlNode* read = back.GetRoot()->FirstChildNamed("caption");
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(value, read->GetText());
        EXPECT_EQ(value, read->GetAttributeValue("v"));
    }
    // References the writer never makes stay as they stand.
    XmlDocument other;
    ASSERT_EQ(1, other.Parse("<t v=\"&#xE009;&#xE020;&#65;\">&#xE0;&#xE00G;</t>"));
    EXPECT_STREQ("&#xE009;&#xE020;&#65;", other.GetRoot()->GetAttributeValue("v"));
    EXPECT_STREQ("&#xE0;&#xE00G;", other.GetRoot()->GetText());
}

TEST(XmlDocumentTest, DocumentsWrittenTheOldWayReadAsBefore)
{
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"<a k=\"plain\"/>", "plain"},    {"<a k=\"x\"y\" />", "x\"y"}, // an unescaped inner quote
        {"<a k=unquoted />", "unquoted"}, {"<a k=\"x\" j=\"y\"/>", "x"}, {"<a\nk=\"x\"\r\nj=\"y\">", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        ASSERT_EQ(1, doc.Parse(c.text));
        EXPECT_EQ("a", doc.GetRoot()->GetName());
        EXPECT_STREQ(c.value, doc.GetRoot()->GetAttributeValue("k"));
    }
}

TEST(XmlDocumentTest, WritesEmptyNodesAndDeclarationLikeTheOriginal)
{
    XmlDocument doc;
    doc.CreateRoot(1);
    XmlNode* a = new XmlNode("a");
    a->AddAttribute("n", "1");
    XmlNode* b = new XmlNode("b");
    b->SetText(""); // empty text counts as none
    a->AppendChild(b);
    doc.GetRoot()->AppendChild(a);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?><a n=\"1\"><b /></a>", Written(doc));
    EXPECT_EQ("<b />", Written(doc, b));
    EXPECT_EQ(1, doc.IsUtf8());

    XmlDocument parsed;
    ASSERT_EQ(1, parsed.Parse(Written(doc).c_str()));
    EXPECT_EQ(1, parsed.IsUtf8());
}

TEST(XmlDocumentTest, MalformedDocumentsFailAndKeepThePreviousTree)
{
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"closing tag first", "</a>"},
        {"byte-order mark before the first tag", "\xEF\xBB\xBF<a/>"},
        {"text before the first tag", "hello<a/>"},
        {"tag without >", "<a><b"},
        {"empty tag", "<a><>"},
        {"= before any blank", "<a=\"1\" />"},
        {"closing with nothing open", "<a></a></a>"},
        {"text outside any element", "<a></a>x<b/>"},
        {"second element outside the first", "<a/><b/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        ASSERT_EQ(1, doc.Parse("<keep/>"));
        EXPECT_EQ(0, doc.Parse(c.text));
        ASSERT_NE(nullptr, doc.GetRoot());
        EXPECT_EQ("keep", doc.GetRoot()->GetName());
    }
}

TEST(XmlDocumentTest, LenientFormsAreAccepted)
{
    XmlDocument doc;
    EXPECT_EQ(1, doc.Parse("  \r\n<a>")); // an element left open
    EXPECT_EQ("a", doc.GetRoot()->GetName());
    EXPECT_EQ(1, doc.Parse("<a>one<b/>two</x>trailing")); // closing names are not compared
    EXPECT_STREQ("two", doc.GetRoot()->GetText());
    EXPECT_EQ(1, doc.Parse("<p >x</p >"));
    EXPECT_EQ("p", doc.GetRoot()->GetName());
}

class UpperTextDocument : public XmlDocument {
protected:
    bool TextHook(const std::string& text, std::string& out) override
    {
        if (text == "skip")
            return false;
        out = text;
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return true;
    }
};

TEST(XmlDocumentTest, TextHookReplacesParsedText)
{
    UpperTextDocument doc;
    ASSERT_EQ(1, doc.Parse("<a><b>abc &amp; d</b><c>skip</c></a>"));
    EXPECT_STREQ("ABC & D", doc.GetRoot()->FirstChildNamed("b")->GetText());
    EXPECT_STREQ("skip", doc.GetRoot()->FirstChildNamed("c")->GetText());
}

TEST(XmlDocumentTest, SelectionsListMatchesInOrder)
{
    XmlDocument doc;
    ASSERT_EQ(1, doc.Parse("<r><i n=\"1\"/><j/><i n=\"2\" n=\"3\"/></r>"));
    XmlNode* r = doc.GetRoot();
    XmlSelection<XmlNode>& items = r->FindChild("i");
    ASSERT_EQ(2, items.GetCount());
    std::vector<std::string> values;
    for (XmlNode* n = items.GetFirst(); n; n = items.GetNext())
        values.push_back(n->GetAttribute("n").GetFirst()->value);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), values);
    EXPECT_EQ(2, r->GetChild(2)->GetAttribute("n").GetCount());
    EXPECT_EQ(0, r->FindChild("I").GetCount());
    EXPECT_EQ(3, r->GetAllChildren().GetCount());
    EXPECT_EQ(nullptr, r->FirstChildNamed("none"));
}

TEST(XmlDocumentTest, EveryPrefixParsesOrFailsCleanly)
{
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a k=\"x y\" j=\"&quot;\"><b>t &amp; u</b><c/></a>";
    for (std::size_t n = 0; n <= doc.size(); ++n) {
        std::string prefix = doc.substr(0, n);
        XmlDocument parsed;
        if (parsed.Parse(prefix.c_str()) && parsed.GetRoot()) {
            std::string out;
            parsed.Write(out);
            EXPECT_FALSE(out.empty());
        }
    }
}

TEST(XmlDocumentTest, DeepDocumentsNeitherOverflowWhenWrittenNorWhenDestroyed)
{
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    auto doc = std::make_unique<XmlDocument>();
    ASSERT_EQ(1, doc->Parse(text.c_str()));
    EXPECT_EQ(text, Written(*doc));
    doc.reset();
}

TEST(XmlDocumentTest, ABlockIsParsedUpToItsSizeOrItsFirstZero)
{
    const struct {
        const char* what;
        std::string block;
        std::size_t size;
        const char* written;  // null: no document
    } cases[] = {
        {"the size ends the first element", "<a/><b/>", 4, "<a />"},
        {"a whole block without a zero", "<a><b/>", 7, "<a><b /></a>"},
        {"a zero first", std::string("<a/>\0<", 6), 6, "<a />"},
        {"a zero inside the tag", std::string("<a\0/>", 5), 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly as long as the block, so reading past it is caught.
        auto bytes = std::make_unique<char[]>(c.block.size());
        std::memcpy(bytes.get(), c.block.data(), c.block.size());
        XmlDocument doc;
        EXPECT_EQ(c.written ? 1 : 0, doc.Parse(bytes.get(), c.size));
        if (c.written) {
            EXPECT_EQ(c.written, Written(doc));
        }
    }
}

} // namespace
