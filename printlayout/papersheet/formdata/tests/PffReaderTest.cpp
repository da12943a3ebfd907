#include "printlayout/papersheet/formdata/PffDocument.h"

#include "testsupport/TempDir.h"
#include "testsupport/Xmllint.h"
#include "xmlruntime/XmlRuntime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

int LoadText(CPffDocument& doc, const std::string& text)
{
    return doc.LoadFromText(text.data(), text.size());
}

std::string InDefinition(const std::string& content)
{
    return "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"00000000-0000-0000-0000-000000000001\">"
           "<Definition>" +
           content + "</Definition></Section></SectionList></PFF>";
}

std::string InHeader(const std::string& values)
{
    return "<PFF Transformed=\"0\"><Header>" + values + "</Header></PFF>";
}

// One line per node, indented by depth: kind, ids, values, data bytes.
void Dump(const CPffTreeNode* node, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (auto* root = dynamic_cast<const CPffRootNode*>(node))
        out += "PFF " + std::to_string(root->transformed);
    else if (auto* tag = dynamic_cast<const CPffTagNode*>(node))
        out += "tag " + tag->name + " [" + tag->attributes + "]";
    else if (auto* id = dynamic_cast<const CPffIdNode*>(node))
        out += std::string(id->GetElementName()) + " " + PffGuidToString(id->id);
    else if (auto* ref = dynamic_cast<const CPffReferenceNode*>(node))
        out += "Reference " + (ref->section ? PffGuidToString(ref->section->id) : "-") + " " +
               PffGuidToString(ref->block->id);
    else if (auto* insert = dynamic_cast<const CPffInsertNode*>(node))
        out += "Insert " + insert->id;
    else if (auto* value = dynamic_cast<const CPffValueNode*>(node))
        out += std::string(value->GetElementName()) + " " + value->id + " = " + std::to_string(value->real) + " " +
               std::to_string(value->integer) + " [" + value->text + "]";
    else if (auto* data = dynamic_cast<const CPffDataNode*>(node))
        out += "data [" + std::string(data->GetBytes(), static_cast<std::size_t>(data->GetLength())) + "]";
    else
        out += PffElementName(node);
    out += '\n';
    for (const CPffTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        Dump(child, depth + 1, out);
}

std::string Dump(const CPffDocument& doc)
{
    std::string out;
    if (doc.GetRoot())
        Dump(doc.GetRoot(), 0, out);
    return out;
}

struct ReadCase {
    const char* name;
    std::string text;
    int expected;
};

TEST(PffReaderTest, DocumentsReadWithTheirCodes)
{
    const std::string longName(1024, 'n');
    const ReadCase cases[] = {
        {"empty", "", PFF_NOT_PFF_FILE},
        {"not PFF", "<Other Transformed=\"FALSE\"/>", PFF_NOT_PFF_FILE},
        {"PFF as a prefix", "<PFFX Transformed=\"FALSE\"/>", PFF_NOT_PFF_FILE},
        {"no Transformed", "<PFF/>", PFF_NOT_PFF_FILE},
        {"Transformed twice", "<PFF Transformed=\"1\" Transformed=\"1\"/>", PFF_NOT_PFF_FILE},
        {"other attribute", "<PFF Transformed=\"1\" x=\"1\"/>", PFF_NOT_PFF_FILE},
        {"blanks around =", "<PFF Transformed = \"1\"/>", PFF_NOT_PFF_FILE},
        {"no end tag", "<PFF Transformed=\"1\">", PFF_NOT_PFF_FILE},
        {"declaration and comment first", "<?xml version=\"1.0\"?> <!-- c --> <PFF Transformed='on'/>", PFF_OK},
        {"definition before block list",
         "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"x\"><Definition/><BlockList/></Section>"
         "</SectionList></PFF>",
         PFF_NOT_PFF_FILE},
        {"section list before header", "<PFF Transformed=\"FALSE\"><SectionList/><Header/></PFF>", PFF_NOT_PFF_FILE},
        {"value without id in the header", InHeader("<Real>1</Real>"), PFF_NOT_PFF_FILE},
        {"id twice in the header", InHeader("<Real id=\"a\" id=\"b\">1</Real>"), PFF_NOT_PFF_FILE},
        {"unreadable Boolean in the header", InHeader("<Boolean id=\"b\">maybe</Boolean>"), PFF_NOT_PFF_FILE},
        {"blank between items", InDefinition("5:hello 5:world"), PFF_BAD_DATA},
        {"count with a leading 0", InDefinition("05:hello"), PFF_BAD_DATA},
        {"count past the content", InDefinition("9:abc"), PFF_BAD_DATA},
        {"count of 32 digits", InDefinition(std::string(32, '1') + ":x"), PFF_BAD_DATA},
        {"count without colon", InDefinition("12"), PFF_BAD_DATA},
        {"value without id", InDefinition("<Real x=\"1\">2</Real>"), PFF_BAD_INSERT},
        {"value without a following <", InDefinition("<Integer id=\"i\">5"), PFF_BAD_DATA},
        {"tag without >", InDefinition("<frame x=\"1\""), PFF_BAD_DATA},
        {"name of 1024 characters", InDefinition("<" + longName + "/>"), PFF_BAD_DATA},
        {"name of 1023 characters", InDefinition("<" + longName.substr(1) + "/>"), PFF_OK},
        {"insert without id", InDefinition("<Insert/>"), PFF_BAD_INSERT},
        {"reference without BlockID", InDefinition("<Reference SectionID=\"x\"/>"), PFF_BAD_REFERENCE},
        {"reference to an unknown block", InDefinition("<Reference BlockID=\"00000000-0000-0000-0000-000000000009\"/>"),
         PFF_UNKNOWN_BLOCK},
        {"Boolean neither TRUE nor FALSE", InDefinition("<Boolean id=\"b\">yes</Boolean>"), PFF_INVALID_ARGUMENT},
        {"stray end tag", InDefinition("</frame>"), PFF_NOT_IN_TAG},
        {"unclosed tag", InDefinition("<frame>"), PFF_IN_TAG},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPffDocument doc;
        EXPECT_EQ(LoadText(doc, c.text), c.expected);
    }
}

TEST(PffReaderTest, ContentNestsAtMostTheRuntimesDepth)
{
    auto nested = [](int depth) {
        std::string content;
        for (int i = 0; i < depth; ++i)
            content += "<t>";
        content += "1:x";
        for (int i = 0; i < depth; ++i)
            content += "</t>";
        return InDefinition(content);
    };
    CPffDocument doc;
    EXPECT_EQ(LoadText(doc, nested(XmlParseContext::kMaxNesting)), PFF_OK);
    EXPECT_EQ(LoadText(doc, nested(XmlParseContext::kMaxNesting + 1)), PFF_BAD_DATA);
    // Far deeper than a stack could take to write or destroy.
    EXPECT_EQ(LoadText(doc, nested(200000)), PFF_BAD_DATA);
}

TEST(PffReaderTest, ManyReferencesToManyBlocksResolveToTheFirstEntered)
{
    std::string text = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"s\"><BlockList>";
    std::vector<std::string> ids;
    for (int i = 0; i < 3000; ++i) {
        ids.push_back(PffGuidToString(PffNewGuid()));
        text += "<Block id=\"" + ids.back() + "\"/>";
    }
    text += "<Block id=\"" + ids.front() + "\">1:y</Block>";
    text += "</BlockList><Definition>";
    for (const std::string& id : ids)
        text += "<Reference BlockID=\"" + id + "\"/>";
    text += "</Definition></Section></SectionList></PFF>";
    CPffDocument doc;
    ASSERT_EQ(LoadText(doc, text), PFF_OK);
    CPffTreeNode* definition = doc.GetRoot()->GetFirstChild()->GetFirstChild()->GetLastChild();
    EXPECT_EQ(definition->GetChildCount(), 3000);
    auto* first = dynamic_cast<CPffReferenceNode*>(definition->GetFirstChild());
    EXPECT_EQ(first->block, doc.GetRoot()->GetFirstChild()->GetFirstChild()->GetFirstChild()->GetFirstChild());
    EXPECT_EQ(first->block->GetChildCount(), 0);
}

TEST(PffReaderTest, TransformedTakesEveryBooleanSpelling)
{
    for (const char* yes : {"1", "TRUE", "True", "true", "yes", "YES", "on", "On", "ON"}) {
        CPffDocument doc;
        ASSERT_EQ(LoadText(doc, std::string("<PFF Transformed=\"") + yes + "\"/>"), PFF_OK) << yes;
        EXPECT_EQ(dynamic_cast<CPffRootNode*>(doc.GetRoot())->transformed, 1) << yes;
    }
    for (const char* no : {"0", "FALSE", "False", "no", "off", "Off"}) {
        CPffDocument doc;
        ASSERT_EQ(LoadText(doc, std::string("<PFF Transformed='") + no + "'/>"), PFF_OK) << no;
        EXPECT_EQ(dynamic_cast<CPffRootNode*>(doc.GetRoot())->transformed, 0) << no;
    }
}

TEST(PffReaderTest, HeaderValuesReadWithTheirReaders)
{
    CPffDocument doc;
    ASSERT_EQ(LoadText(doc, InHeader("<Real id=\"a\">-0.25</Real> <!-- c --> <Real id=\"b\"> 12.500000 </Real>"
                                     "<Real id=\"c\">+3</Real><Real id=\"d\">1.0000000000000000000001</Real>"
                                     "<Integer id=\"i\">-42</Integer><Boolean id=\"y\">yes</Boolean>"
                                     "<Text id=\"t\">a &lt; b &amp;&quot; c</Text><Text id=\"e\"></Text>"
                                     "<Text id=\"&quot;q&quot;\">x</Text>")),
              PFF_OK);
    const std::string expected = "PFF 0\n"
                                 "  Header\n"
                                 "    Real a = -0.250000 0 []\n"
                                 "    Real b = 12.500000 0 []\n"
                                 "    Real c = 3.000000 0 []\n"
                                 "    Real d = 1.000000 0 []\n"
                                 "    Integer i = 0.000000 -42 []\n"
                                 "    Boolean y = 0.000000 1 []\n"
                                 "    Text t = 0.000000 0 [a < b &\" c]\n"
                                 "    Text e = 0.000000 0 []\n"
                                 "    Text \"q\" = 0.000000 0 [x]\n";
    EXPECT_EQ(Dump(doc), expected);
    auto* minusQuarter = dynamic_cast<CPffValueNode*>(doc.GetRoot()->GetFirstChild()->GetFirstChild());
    EXPECT_EQ(minusQuarter->real, -0.25);
    EXPECT_EQ(dynamic_cast<CPffValueNode*>(minusQuarter->GetNextSibling())->real, 12.5);
}

TEST(PffReaderTest, ContentValuesDecodeTheirTextsAndTakeBooleansInAnyCase)
{
    CPffDocument doc;
    ASSERT_EQ(LoadText(doc, InDefinition("<Boolean id=\"b\">True</Boolean><BOOLEAN id=\"c\">false</BOOLEAN>"
                                         "<Text id=\"a&amp;b\">1 &lt; 2</Text><Real id=\"r\">2.5e1</Real>"
                                         "<Integer id=\"i\">99999999999</Integer><Transform id=\"x\">-90</Transform>"
                                         "<frame k=\"a&amp;b\" &#47;>1:/</frame>")),
              PFF_OK);
    const std::string expected = "PFF 0\n"
                                 "  SectionList\n"
                                 "    Section 00000000-0000-0000-0000-000000000001\n"
                                 "      Definition\n"
                                 "        Boolean b = 0.000000 1 []\n"
                                 "        Boolean c = 0.000000 0 []\n"
                                 "        Text a&b = 0.000000 0 [1 < 2]\n"
                                 "        Real r = 25.000000 0 []\n"
                                 "        Integer i = 0.000000 2147483647 []\n"
                                 "        Transform x = 0.000000 -90 []\n"
                                 "        tag frame [k=\"a&b\" /]\n"
                                 "          data [/]\n";
    EXPECT_EQ(Dump(doc), expected);
}

TEST(PffReaderTest, ReferencesResolveOnlyToBlocksReadBefore)
{
    const std::string a = "00000000-0000-0000-0000-00000000000a";
    const std::string b = "00000000-0000-0000-0000-00000000000b";
    const std::string later = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"" + a +
                              "\"><Definition><Reference BlockID=\"" + b + "\"/></Definition></Section><Section id=\"" +
                              b + "\"><BlockList><Block id=\"" + b + "\"/></BlockList></Section></SectionList></PFF>";
    CPffDocument doc;
    EXPECT_EQ(LoadText(doc, later), PFF_UNKNOWN_BLOCK);
    // The block list comes before the definition, so the section's own blocks resolve.
    const std::string own = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"" + a +
                            "\"><BlockList><Block id=\"" + b +
                            "\">1:x</Block></BlockList><Definition><Reference SectionID=\"" + a + "\" BlockID=\"" + b +
                            "\"><Insert id=\"i\">1:y</Insert></Reference></Definition>"
                            "</Section></SectionList></PFF>";
    ASSERT_EQ(LoadText(doc, own), PFF_OK);
    const std::string self = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"" + a +
                             "\"><BlockList><Block id=\"" + b + "\"><Reference BlockID=\"" + b +
                             "\"/></Block></BlockList></Section></SectionList></PFF>";
    EXPECT_EQ(LoadText(doc, self), PFF_RECURSIVE_REFERENCE);
}

TEST(PffReaderTest, FindSectionAnswersTheFirstOfTwoEqualIds)
{
    const std::string id = PffGuidToString(PffNewGuid());
    const std::string twice = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"" + id + "\"/><Section id=\"" +
                              id + "\"/><Section id=\"not a guid\"/></SectionList></PFF>";
    CPffDocument doc;
    ASSERT_EQ(LoadText(doc, twice), PFF_OK);
    CPffTreeNode* first = doc.GetRoot()->GetFirstChild()->GetFirstChild();
    EXPECT_EQ(doc.FindSection(PffGuidFromString(id)), first);
    EXPECT_NE(first->GetNextSibling(), nullptr);
    EXPECT_EQ(doc.FindSection(PffGuid()), doc.GetRoot()->GetFirstChild()->GetLastChild());
}

// A load that fails part-way leaves its tree; the next load starts afresh rather than finding a
// file still open in the cursor.
TEST(PffReaderTest, LoadAfterAFailedLoadStartsAfresh)
{
    CPffDocument doc;
    ASSERT_EQ(LoadText(doc, InDefinition("05:hello")), PFF_BAD_DATA);
    EXPECT_NE(doc.GetRoot(), nullptr);
    EXPECT_EQ(LoadText(doc, InDefinition("5:hello")), PFF_OK);
    EXPECT_EQ(doc.OpenFile(), PFF_OK);
}

TEST(PffReaderTest, ContentParsedBehindANodeKeepsItsOrder)
{
    CPffDocument doc;
    ASSERT_EQ(doc.OpenFile() | doc.OpenSectionList() | doc.OpenSection(nullptr, 1) | doc.OpenDefinition(), PFF_OK);
    ASSERT_EQ(doc.WriteInteger("first", 1) | doc.WriteInteger("last", 2), PFF_OK);
    CPffTreeNode* definition = doc.GetRoot()->GetFirstChild()->GetFirstChild()->GetFirstChild();
    const std::string content = "1:a<t>1:b</t>1:c";
    ASSERT_EQ(doc.ParseContent(content.data(), content.size(), definition->GetFirstChild()), PFF_OK);
    ASSERT_EQ(doc.CloseDefinition(), PFF_OK);
    std::string out;
    Dump(definition, 0, out);
    EXPECT_EQ(out, "Definition\n"
                   "  Integer first = 0.000000 1 []\n"
                   "  data [a]\n"
                   "  tag t []\n"
                   "    data [b]\n"
                   "  data [c]\n"
                   "  Integer last = 0.000000 2 []\n");
}

// Every kind of node, CJK text, texts and ids with markup characters, and data runs holding line
// ends, zero bytes and the bytes of the end tags around them.
int BuildEveryKind(CPffDocument& d, bool xmlSafeData)
{
    const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";
    const std::string bytes = xmlSafeData ? "line\r\nend\r" : std::string("a\r\nb\0c\x1A</Block></Definition>", 26);
    PffGuid first, block, other;
    return d.OpenFile() | d.OpenHeader() | d.WriteReal("scale", -0.25) | d.WriteInteger("n", -3) |
           d.WriteBoolean("on", 1) | d.WriteText("title <&\"", cjk + " <&\" 1 > 0") | d.CloseHeader() |
           d.OpenSectionList() | d.OpenSection(&first, 1) | d.OpenBlockList() | d.OpenBlock(&block, 1) |
           d.WriteData(bytes.data(), static_cast<std::int32_t>(bytes.size())) | d.OpenTag("Block", "k=\"v\"") |
           d.WriteText(cjk, "") | d.CloseTag() | d.CloseBlock() | d.OpenBlock(&other, 1) |
           d.OpenReference(&block, nullptr) | d.OpenInsert("slot \"1\"") | d.WriteTransform("x", 270) |
           d.OpenTag("g", "") | d.CloseTag() | d.CloseInsert() | d.CloseReference() | d.CloseBlock() |
           d.CloseBlockList() | d.OpenDefinition() | d.WriteReal("w", 8.5) | d.CloseDefinition() | d.CloseSection() |
           d.OpenSection(nullptr, 1) | d.OpenDefinition() | d.OpenTag("frame", "src=\"a/b.jpg\"") |
           d.OpenReference(&other, &first) | d.OpenInsert("i") | d.WriteBoolean("b", 0) | d.CloseInsert() |
           d.CloseReference() | d.CloseTag() | d.CloseDefinition() | d.CloseSection() | d.OpenSection(nullptr, 1) |
           d.CloseSection() | d.CloseSectionList() | d.CloseFile();
}

TEST(PffReaderTest, WrittenTreeReadsBackEqual)
{
    testsupport::TempDir dir;
    for (bool xmlSafeData : {false, true}) {
        SCOPED_TRACE(xmlSafeData ? "XML-safe data" : "raw data");
        CPffDocument written;
        ASSERT_EQ(BuildEveryKind(written, xmlSafeData), PFF_OK);
        const std::string path = dir.file("every.pff");
        ASSERT_EQ(written.Save(path), 1);
        CPffDocument read;
        ASSERT_EQ(read.Load(path), PFF_OK);
        EXPECT_EQ(Dump(read), Dump(written));
        EXPECT_EQ(read.SaveToText(), written.SaveToText());
        if (xmlSafeData && xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(written.SaveToText())) << written.SaveToText();
        }
    }
}

TEST(PffReaderTest, MissingFileIsNoFormDataFile)
{
    testsupport::TempDir dir;
    CPffDocument doc;
    EXPECT_EQ(doc.Load(dir.file("absent.pff")), PFF_NOT_PFF_FILE);
    EXPECT_EQ(doc.Load(dir.path()), PFF_NOT_PFF_FILE);
}

} // namespace
