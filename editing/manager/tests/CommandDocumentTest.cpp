#include "editing/manager/CommandDocument.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

std::string Written(const XmlDocument& document)
{
    std::string out;
    document.Write(out);
    return out;
}

std::unique_ptr<CommandDocument> Made(const char* name, const std::function<void(CommandDocument&)>& fill)
{
    auto document = std::make_unique<CommandDocument>();
    document->CreateCommandDocument(name);
    fill(*document);
    return document;
}

// ---- The written form ----------------------------------------------------------------------------

struct WrittenCase {
    const char* what;
    std::function<void(CommandDocument&)> fill;
    const char* text;
};

TEST(CommandDocumentTest, SettingsAreWrittenInTheStoredForm)
{
    const WrittenCase cases[] = {
        {"no parameters", [](CommandDocument&) {},
         "<?xml version=\"1.0\"?><command><name>Crop</name><parameters /></command>"},
        {"each type once",
         [](CommandDocument& d) {
             d.SetIntParameter("Left", -3);
             d.SetFloatParameter("Gamma", 1.5);
             d.SetStringParameter("Text", "a & b");
         },
         "<?xml version=\"1.0\"?><command><name>Crop</name><parameters><int id=\"Left\">-3</int>"
         "<float id=\"Gamma\">1.500000</float><string id=\"Text\">a &amp; b</string></parameters></command>"},
        {"the same id twice keeps one element where it was first set",
         [](CommandDocument& d) {
             d.SetIntParameter("A", 1);
             d.SetIntParameter("B", 2);
             d.SetIntParameter("A", 3);
         },
         "<?xml version=\"1.0\"?><command><name>Crop</name><parameters><int id=\"A\">3</int>"
         "<int id=\"B\">2</int></parameters></command>"},
        {"an int and a float of one id are two parameters",
         [](CommandDocument& d) {
             d.SetIntParameter("V", 2);
             d.SetFloatParameter("V", 0.25);
         },
         "<?xml version=\"1.0\"?><command><name>Crop</name><parameters><int id=\"V\">2</int>"
         "<float id=\"V\">0.250000</float></parameters></command>"},
        {"an id with a quote, an ampersand and a bracket stays well formed",
         [](CommandDocument& d) { d.SetIntParameter("a\"b&c<d", 7); },
         "<?xml version=\"1.0\"?><command><name>Crop</name><parameters><int id=\"a&quot;b&amp;c&lt;d\">7</int>"
         "</parameters></command>"},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Written(*Made("Crop", c.fill));
        EXPECT_EQ(text, c.text);
        if (xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(text)) << text;
        }
    }
}

TEST(CommandDocumentTest, ANewDocumentReplacesTheOldTree)
{
    auto document = Made("Old", [](CommandDocument& d) { d.SetIntParameter("X", 1); });
    document->CreateCommandDocument("New");
    EXPECT_EQ(Written(*document), "<?xml version=\"1.0\"?><command><name>New</name><parameters /></command>");
}

// ---- Reading back --------------------------------------------------------------------------------

constexpr char kBody[] = "<command><name>Levels</name><parameters><int id=\"Black\">12</int>"
                         "<float id=\"Black\">0.5</float><string id=\"Label\">Dark</string><int id=\"Empty\" />"
                         "<float id=\"None\" /><string id=\"Blank\" /></parameters></command>";

TEST(CommandDocumentTest, ParametersReadTheSameWithOrWithoutTheDeclaration)
{
    for (const std::string& text : {std::string("<?xml version=\"1.0\"?>") + kBody, std::string(kBody)}) {
        SCOPED_TRACE(text.substr(0, 20));
        CommandDocument document;
        ASSERT_EQ(document.Parse(text.c_str()), 1);
        int i = -1;
        double f = -1;
        char s[16] = "unchanged";
        EXPECT_TRUE(document.GetIntParameter("Black", &i));
        EXPECT_EQ(i, 12);
        EXPECT_TRUE(document.GetFloatParameter("Black", &f));
        EXPECT_EQ(f, 0.5);
        EXPECT_TRUE(document.GetStringParameter("Label", s, sizeof s));
        EXPECT_STREQ(s, "Dark");

        // Without text: 0, 0.0, the buffer as it was.
        EXPECT_TRUE(document.GetIntParameter("Empty", &i));
        EXPECT_EQ(i, 0);
        EXPECT_TRUE(document.GetFloatParameter("None", &f));
        EXPECT_EQ(f, 0.0);
        EXPECT_TRUE(document.GetStringParameter("Blank", s, sizeof s));
        EXPECT_STREQ(s, "Dark");

        // The wrong type or an unknown id is not found, and the output is left.
        i = 99;
        EXPECT_FALSE(document.GetIntParameter("Label", &i));
        EXPECT_FALSE(document.GetIntParameter("black", &i));
        EXPECT_EQ(i, 99);
    }
}

TEST(CommandDocumentTest, AForeignDocumentAnswersNoGetAndKeepsItsTextOnEverySet)
{
    for (const char* foreign :
         {"<?xml version=\"1.0\"?><settings><int id=\"A\">1</int></settings>",
          "<command><name>NoParameters</name></command>", "<parameters><int id=\"A\">1</int></parameters>"}) {
        SCOPED_TRACE(foreign);
        CommandDocument document;
        ASSERT_EQ(document.Parse(foreign), 1);
        const std::string before = Written(document);
        int i = 5;
        double f = 5;
        char s[8] = "x";
        EXPECT_FALSE(document.GetIntParameter("A", &i));
        EXPECT_FALSE(document.GetFloatParameter("A", &f));
        EXPECT_FALSE(document.GetStringParameter("A", s, sizeof s));
        EXPECT_EQ(document.FindParameter("A", kIntType, TRUE), nullptr);
        EXPECT_TRUE(document.SetIntParameter("A", 2));
        EXPECT_TRUE(document.SetFloatParameter("A", 2));
        EXPECT_TRUE(document.SetStringParameter("A", "2"));
        EXPECT_EQ(Written(document), before);
        EXPECT_EQ(i, 5);
    }
    CommandDocument empty;
    EXPECT_TRUE(empty.SetIntParameter("A", 1));
    EXPECT_FALSE(empty.GetIntParameter("A", nullptr));
}

TEST(CommandDocumentTest, StringsAreCutOnACharacterBoundary)
{
    // "中" is three bytes, "é" two.
    const struct {
        const char* text;
        int size;
        const char* expected;
    } cases[] = {
        {"abc", 8, "abc"},
        {"abc", 3, "ab"},
        {"abc", 1, ""},
        {"a\xE4\xB8\xAD", 4, "a"},
        {"a\xE4\xB8\xAD", 5, "a\xE4\xB8\xAD"},
        {"\xC3\xA9\xC3\xA9", 4, "\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.size);
        auto document = Made("Text", [&](CommandDocument& d) { d.SetStringParameter("T", c.text); });
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        ASSERT_TRUE(document->GetStringParameter("T", buffer, c.size));
        EXPECT_STREQ(buffer, c.expected);
        // Nothing is written past the buffer's size.
        for (int i = c.size; i < static_cast<int>(sizeof buffer); ++i)
            EXPECT_EQ(buffer[i], '#');
    }
}

TEST(CommandDocumentTest, WrittenDocumentsReadBackThroughThisReaderAndPython)
{
    auto document = Made("SharpBlur", [](CommandDocument& d) {
        d.SetIntParameter("Amount", 40);
        d.SetFloatParameter("Radius", 2.25);
        d.SetStringParameter("Preset", "Soft \xE4\xB8\xAD \"q\" <x> & y");
        d.SetFloatParameter("Amount", -1);
        d.SetIntParameter("odd\"id&<", 1);
    });
    const std::string text = Written(*document);

    CommandDocument back;
    ASSERT_EQ(back.Parse(text.c_str()), 1);
    EXPECT_EQ(Written(back), text);
    int i = 0;
    EXPECT_TRUE(back.GetIntParameter("odd\"id&<", &i));
    EXPECT_EQ(i, 1);

    testsupport::TempDir dir("lumvex-command");
    const std::string path = dir.file("command.xml");
    std::ofstream(path, std::ios::binary) << text;
    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(text)) << text;
    }
    const char* script = "import sys, xml.etree.ElementTree as E\n"
                         "c = E.parse(sys.argv[1]).getroot()\n"
                         "assert c.tag == 'command'\n"
                         "print(c.find('name').text)\n"
                         "for p in c.find('parameters'):\n"
                         "    print('%s|%s|%s' % (p.tag, p.get('id'), p.text))\n";
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"/usr/bin/python3", "-c", script, path});
    ASSERT_EQ(answer.status, 0) << answer.output;
    EXPECT_EQ(answer.output, "SharpBlur\n"
                             "int|Amount|40\n"
                             "float|Radius|2.250000\n"
                             "string|Preset|Soft \xE4\xB8\xAD \"q\" <x> & y\n"
                             "float|Amount|-1.000000\n"
                             "int|odd\"id&<|1\n");
}

// ---- FilterSettings ------------------------------------------------------------------------------

void Store(FilterSettings& settings, const std::string& text, const char* name)
{
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    settings.SetText(name);
}

TEST(FilterSettingsTest, EqualityIsOfTheBytesAlone)
{
    FilterSettings a, b, other, none;
    Store(a, "<command />", "Mine");
    Store(b, "<command />", "Yours");
    Store(other, "<commanD />", "Mine");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(other));
    EXPECT_FALSE(a.Equals(none));
    EXPECT_FALSE(none.Equals(none));
    b.SetData(4, "<com");
    EXPECT_FALSE(a.Equals(b));

    FilterSettings copy;
    copy.Assign(a);
    EXPECT_TRUE(copy.Equals(a));
    EXPECT_STREQ(copy.GetText(), "Mine");
    copy.Clear();
    int size = -1;
    EXPECT_EQ(copy.GetData(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(copy.GetText(), nullptr);

    copy.SetData(-5, "x");
    EXPECT_EQ(copy.GetData(nullptr), nullptr);
    EXPECT_EQ(copy.Size, 0);
}

TEST(FilterSettingsTest, ABlockIsReadOnlyUpToItsSize)
{
    const std::string full = Written(*Made("Hue", [](CommandDocument& d) { d.SetIntParameter("Hue", 30); }));
    const struct {
        const char* what;
        std::string bytes;
        const char* rootName; // null: the block does not parse
    } cases[] = {
        {"five bytes without a zero", "<a/> ", "a"},
        {"a whole document without its zero", full, "xml"},
        {"a zero before the end", std::string("<b/>\0<c", 7), "b"},
        {"a document cut inside a tag", full.substr(0, 10), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilterSettings settings;
        // The copy is exactly as long as the block, so reading past it is caught.
        settings.SetData(static_cast<int>(c.bytes.size()), c.bytes.data());
        CommandDocument document;
        EXPECT_EQ(document.ReadSettings(settings), c.rootName ? TRUE : FALSE);
        if (c.rootName) {
            ASSERT_NE(document.GetRoot(), nullptr);
            EXPECT_EQ(document.GetRoot()->GetName(), c.rootName);
        }
    }
    FilterSettings empty;
    CommandDocument document;
    EXPECT_FALSE(document.ReadSettings(empty));

    FilterSettings whole;
    whole.SetData(static_cast<int>(full.size()), full.data());
    ASSERT_TRUE(document.ReadSettings(whole));
    int hue = 0;
    EXPECT_TRUE(document.GetIntParameter("Hue", &hue));
    EXPECT_EQ(hue, 30);
}

} // namespace
