#include "printlayout/engine/XMLTree.h"

#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A page-like tree with every node kind and the texts that need escaping.
std::unique_ptr<CXMLTreeNode> MakeSampleTree()
{
    std::unique_ptr<CXMLTreeNode> root(NewNode("Template", "", "", nullptr));
    NewNode("Version", "", "3.0", root.get());
    CXMLTreeNode* page = NewNode("Page", "", "", root.get());
    NewNode("Name", "", "信紙 A4 & \"Letter\" <big>", page);
    CXMLTreeNode* properties = NewNode("Properties", "", "", page);
    NewStringNode("Author", "", properties);
    NewStringNode("Width", "8.500000in", properties);
    NewStringNode("Note", " lead\tand\r\nlines  ", properties);
    NewBoolNode("AutoRotate", true, properties);
    NewIntNode("BGColor", 0x00FFEEDD, properties);
    NewFloatNode("Height", 27940.123456789, properties);
    NewFloatNode("Tiny", 1e-300, properties);
    NewNode("Mixed", "kind='a&b' note=\"x'y\"", " text beside children ", page);
    NewNode("Leaf", "", "  kept spaces  ", page->FindChild("Mixed"));
    NewNode("ToolList", "", "", root.get());
    return root;
}

void ExpectSameTree(const CXMLTreeNode& a, const CXMLTreeNode& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetAttributeList(), b.GetAttributeList()) << a.GetName();
    EXPECT_EQ(a.GetContent(), b.GetContent()) << a.GetName();
    ASSERT_EQ(a.GetNumChildren(), b.GetNumChildren()) << a.GetName();
    for (int i = 0; i < a.GetNumChildren(); ++i)
        ExpectSameTree(*a.GetChild(i), *b.GetChild(i));
}

TEST(XMLTree, EveryNodeKindReadsBackExactly)
{
    CXMLTree tree(MakeSampleTree());
    ASSERT_NE(tree.GetRoot(), nullptr);
    const std::string text = tree.ToXML();
    auto back = ParseXMLTreeNode(text);
    ASSERT_NE(back, nullptr) << text;
    ExpectSameTree(*tree.GetRoot(), *back);
    EXPECT_EQ(CXMLTree(std::move(back)).ToXML(), text);
    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(text)) << text;
    }
}

TEST(XMLTree, TypedValuesAreFoundByIdAndReadBack)
{
    auto root = MakeSampleTree();
    auto back = ParseXMLTreeNode(CXMLTree(std::move(root)).ToXML());
    ASSERT_NE(back, nullptr);
    const CXMLTreeNode* properties = back->FindChild("Page")->FindChild("Properties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->FindValue("Width")->GetName(), "String");
    EXPECT_EQ(properties->FindChildByAttributes("id=\"Width\"")->GetContent(), "8.500000in");
    EXPECT_EQ(properties->FindValue("AutoRotate")->GetName(), "Bool");
    EXPECT_TRUE(properties->FindValue("AutoRotate")->GetBoolValue(false));
    EXPECT_EQ(properties->FindValue("BGColor")->GetName(), "Int");
    EXPECT_EQ(properties->FindValue("BGColor")->GetIntValue(0), 0x00FFEEDD);
    EXPECT_EQ(properties->FindValue("Height")->GetFloatValue(0), 27940.123456789);
    EXPECT_EQ(properties->FindValue("Tiny")->GetFloatValue(0), 1e-300);
    EXPECT_EQ(properties->FindValue("Missing"), nullptr);
    EXPECT_EQ(properties->FindValue("Width")->GetIntValue(-7), -7);
}

TEST(XMLTree, TruthWords)
{
    struct Case {
        const char* word;
        int truth;
    } cases[] = {{"TRUE", 1}, {"yes", 1}, {"1", 1}, {"t", 1}, {"Y", 1},    {"false", 0},
                 {"No", 0},   {"0", 0},   {"f", 0}, {"maybe", -1}, {"", -1}, {"true ", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseTruthWord(c.word), c.truth) << c.word;
}

TEST(XMLTree, ClipboardRootAttributeTextReadsAsWritten)
{
    // The paste check drops the first four and the last character of the root's attributes.
    std::unique_ptr<CXMLTreeNode> root(NewNode("Clipboard", "id=\"12345\"", "", nullptr));
    ASSERT_NE(root, nullptr);
    CXMLTree tree(std::move(root));
    tree.SetTopTag("");
    const std::string text = tree.ToXML();
    EXPECT_EQ(text.rfind("<Clipboard", 0), 0u);
    auto back = ParseXMLTreeNode(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAttributes(), "id=\"12345\"");
}

TEST(XMLTree, NodesThatADocumentCannotHoldAreNotMade)
{
    CXMLTreeNode parent("P", {}, "");
    EXPECT_EQ(NewNode("1st", "", "", &parent), nullptr);
    EXPECT_EQ(NewNode("a b", "", "", &parent), nullptr);
    EXPECT_EQ(NewNode("", "", "", &parent), nullptr);
    EXPECT_EQ(NewNode("a", "id=", "", &parent), nullptr);
    EXPECT_EQ(NewNode("a", "id=\"x\" id=\"y\"", "", &parent), nullptr);
    EXPECT_EQ(NewNode("a", "id=\"unclosed", "", &parent), nullptr);
    EXPECT_EQ(NewNode("a", "", std::string("bell\x07"), &parent), nullptr);
    EXPECT_EQ(NewNode("a", "", "\xC3\x28", &parent), nullptr);
    EXPECT_EQ(NewStringNode("Width", "\xFF", &parent), nullptr);
    EXPECT_EQ(parent.GetNumChildren(), 0);
    EXPECT_NE(NewNode("a", "", "ok", &parent), nullptr);
    EXPECT_EQ(parent.GetNumChildren(), 1);
    EXPECT_EQ(parent.GetChild(1), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
}

TEST(XMLTree, MalformedDocumentsAreRefused)
{
    const char* cases[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a>x</a><b/>",
        "<a>x</a>trailing",
        "<a x='1' x='2'/>",
        "<a x=1/>",
        "<a x='1'y='2'/>",
        "<a>&bogus;</a>",
        "<a>& </a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#99999999999;</a>",
        "<a b='<'/>",
        "<a><!-- open</a>",
        "<a><![CDATA[never closed</a>",
        "<!DOCTYPE a><a/>",
        "<1a/>",
        "<a>\xC0\x80</a>",
        "<a>\x01</a>",
        "<a/",
        "<a",
    };
    for (const char* text : cases)
        EXPECT_EQ(ParseXMLTreeNode(text), nullptr) << text;
    EXPECT_EQ(ParseXMLTreeNode(std::string_view("<a>\0</a>", 8)), nullptr);
}

TEST(XMLTree, ReadsWhatOtherWritersWrite)
{
    const char* text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made elsewhere -->\n"
                       "<Template>\n  <Version>3.0</Version>\n  <Page a = 'x&#x41;&#66;'>"
                       "<Name><![CDATA[<raw & kept>]]></Name></Page>\n</Template>\n";
    auto root = ParseXMLTreeNode(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetContent(), "");
    EXPECT_EQ(root->FindChild("Version")->GetContent(), "3.0");
    EXPECT_EQ(root->FindChild("Page")->GetAttribute("a"), "xAB");
    EXPECT_EQ(root->FindChild("Page")->FindChild("Name")->GetContent(), "<raw & kept>");
}

TEST(XMLTree, NestingIsCapped)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<n>";
        for (int i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    };
    EXPECT_NE(ParseXMLTreeNode(nested(kMaxXMLTreeDepth)), nullptr);
    EXPECT_EQ(ParseXMLTreeNode(nested(kMaxXMLTreeDepth + 1)), nullptr);
    EXPECT_EQ(ParseXMLTreeNode(nested(100000)), nullptr);
}

TEST(XMLTree, NodeTextFitsTheNeededSize)
{
    auto root = MakeSampleTree();
    const std::size_t needed = root->GetNeededFileSize();
    std::string buffer(needed + 1, 'x');
    EXPECT_FALSE(root->GetXML(buffer.data(), needed));
    ASSERT_TRUE(root->GetXML(buffer.data(), needed + 1));
    EXPECT_EQ(buffer[needed], '\0');
    EXPECT_NE(ParseXMLTreeNode(std::string_view(buffer.data(), needed)), nullptr);
    CXMLTree empty;
    EXPECT_EQ(empty.GetXML(), nullptr);
}

} // namespace
