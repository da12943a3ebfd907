#include "printlayout/papersheet/formdata/PffDocument.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<PffGuid>;

// Opens file, section list and a section with a new id (kept in ids), then a definition.
int OpenDefinition(CPffDocument& d, Ids& ids)
{
    PffGuid section;
    const int code = d.OpenFile() | d.OpenSectionList() | d.OpenSection(&section, 1) | d.OpenDefinition();
    ids.push_back(section);
    return code;
}

int CloseDefinition(CPffDocument& d)
{
    return d.CloseDefinition() | d.CloseSection() | d.CloseSectionList() | d.CloseFile();
}

// The expected text with "$n" standing for the n-th id.
std::string WithIds(std::string text, const Ids& ids)
{
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string mark = "$" + std::to_string(i);
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), PffGuidToString(ids[i]));
    }
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const char* const kSection = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"$0\">";
const char* const kSectionEnd = "</Section></SectionList></PFF>";

struct WriterCase {
    const char* name;
    std::function<int(CPffDocument&, Ids&)> build;
    std::string expected;
};

TEST(PffWriterTest, TreesAreWrittenAsOneLineOfThisLayout)
{
    const WriterCase cases[] = {
        {"root only", [](CPffDocument& d, Ids&) { return d.OpenFile() | d.CloseFile(); },
         "<PFF Transformed=\"FALSE\"/>"},
        {"empty definition", [](CPffDocument& d, Ids& ids) { return OpenDefinition(d, ids) | CloseDefinition(d); },
         std::string(kSection) + "<Definition/>" + kSectionEnd},
        {"data runs",
         [](CPffDocument& d, Ids& ids) {
             return OpenDefinition(d, ids) | d.WriteData("hello", 5) | d.WriteData("twelve bytes", 12) |
                    CloseDefinition(d);
         },
         std::string(kSection) + "<Definition>5:hello12:twelve bytes</Definition>" + kSectionEnd},
        {"header values",
         [](CPffDocument& d, Ids&) {
             return d.OpenFile() | d.OpenHeader() | d.WriteReal("r", 8.5) | d.WriteBoolean("b", 1) |
                    d.WriteInteger("i", -3) | d.WriteText("t", "words") | d.CloseHeader() | d.CloseFile();
         },
         "<PFF Transformed=\"FALSE\"><Header><Real id=\"r\">8.500000</Real><Boolean id=\"b\">TRUE</Boolean>"
         "<Integer id=\"i\">-3</Integer><Text id=\"t\">words</Text></Header></PFF>"},
        {"content values",
         [](CPffDocument& d, Ids& ids) {
             return OpenDefinition(d, ids) | d.WriteBoolean("no", 0) | d.WriteTransform("x", 90) |
                    d.WriteReal("small", -0.25) | CloseDefinition(d);
         },
         std::string(kSection) +
             "<Definition><Boolean id=\"no\">FALSE</Boolean><Transform id=\"x\">90</Transform>"
             "<Real id=\"small\">-0.250000</Real></Definition>" +
             kSectionEnd},
        {"tags",
         [](CPffDocument& d, Ids& ids) {
             return OpenDefinition(d, ids) | d.OpenTag("name", "") | d.CloseTag() | d.OpenTag("frame", "x=\"1\"") |
                    d.WriteData("ab", 2) | d.CloseTag() | CloseDefinition(d);
         },
         std::string(kSection) + "<Definition><name/><frame x=\"1\">2:ab</frame></Definition>" + kSectionEnd},
        {"reference to the own section and to another",
         [](CPffDocument& d, Ids& ids) {
             PffGuid section, block, other;
             int code =
                 d.OpenFile() | d.OpenSectionList() | d.OpenSection(&section, 1) | d.OpenBlockList() |
                 d.OpenBlock(&block, 1) | d.CloseBlock() | d.OpenBlock(&other, 1) | d.OpenReference(&block, &section) |
                 d.OpenInsert("slot") | d.CloseInsert() | d.CloseReference() | d.CloseBlock() | d.CloseBlockList() |
                 d.CloseSection() | d.OpenSection(nullptr, 1) | d.OpenDefinition() | d.OpenReference(&block, &section) |
                 d.CloseReference() | d.CloseDefinition() | d.CloseSection() | d.CloseSectionList() | d.CloseFile();
             ids = {section, block, other};
             return code;
         },
         ""},
        {"escaped texts",
         [](CPffDocument& d, Ids& ids) {
             return OpenDefinition(d, ids) | d.WriteText("a\"b&", "1 < 2 & \"q\" > 0") | d.OpenTag("t", "k=\"a&b\" /") |
                    d.CloseTag() | CloseDefinition(d);
         },
         std::string(kSection) +
             "<Definition><Text id=\"a&quot;b&amp;\">1 &lt; 2 &amp; \"q\" &gt; 0</Text>"
             "<t k=\"a&amp;b\" &#47;/></Definition>" +
             kSectionEnd},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPffDocument doc;
        Ids ids;
        ASSERT_EQ(c.build(doc, ids), PFF_OK);
        std::string expected = c.expected;
        if (expected.empty()) {
            // The second section is $3 here: its id is only in the tree.
            auto* second = dynamic_cast<CPffIdNode*>(doc.GetRoot()->GetFirstChild()->GetLastChild());
            ids.push_back(second->id);
            expected = "<PFF Transformed=\"FALSE\"><SectionList><Section id=\"$0\"><BlockList>"
                       "<Block id=\"$1\"/><Block id=\"$2\"><Reference BlockID=\"$1\"><Insert id=\"slot\"/></Reference>"
                       "</Block></BlockList></Section><Section id=\"$3\"><Definition>"
                       "<Reference SectionID=\"$0\" BlockID=\"$1\"/></Definition></Section></SectionList></PFF>";
        }
        EXPECT_EQ(doc.SaveToText(), WithIds(expected, ids));
    }
}

TEST(PffWriterTest, CountingPassGivesTheWrittenLength)
{
    CPffDocument doc;
    Ids ids;
    ASSERT_EQ(OpenDefinition(doc, ids) | doc.WriteText("t", "<&>\"") | doc.OpenTag("g", "a=\"&\"") |
                  doc.WriteData("\0\r\n", 3) | doc.WriteReal("r", 1e15) |
                  doc.WriteReal("huge", -std::numeric_limits<double>::max()) | doc.CloseTag() | CloseDefinition(doc),
              PFF_OK);
    std::int64_t counted = 0;
    doc.GetRoot()->Serialize(nullptr, counted);
    const std::string text = doc.SaveToText();
    EXPECT_EQ(counted, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(text.find('\0'), text.find("3:") + 2);
    EXPECT_NE(text.find(">-"
                        "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327"
                        "6687817154045895351438246423432132688946418276846754670353751698604991057655128207624549009038"
                        "9328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919"
                        "299881250404026184124858368.000000</Real>"),
              std::string::npos);
}

TEST(PffWriterTest, SaveReplacesTheFileWhenCompleteAndLeavesNothingBeside)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("Styles.pff");
    {
        std::ofstream(path) << "old";
    }
    CPffDocument doc;
    ASSERT_EQ(doc.OpenFile(), PFF_OK);
    // A file still open in the cursor is written as it stands.
    ASSERT_EQ(doc.Save(path), 1);
    EXPECT_EQ(ReadFile(path), "<PFF Transformed=\"FALSE\"/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    CPffDocument empty;
    ASSERT_EQ(empty.Save(path), 1);
    EXPECT_EQ(ReadFile(path), "");

    EXPECT_EQ(doc.Save(dir.file("missing/folder.pff")), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
