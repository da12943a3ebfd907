#include "core/XmlBinding.h"
#include "testsupport/Xmllint.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

class XmlBindingTest : public ::testing::Test {
protected:
    std::string Save(const std::string& text, const char* name = "LumvexStates.xml")
    {
        std::string path = dir_.file(name);
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }

    // Reads text as a command-state file.
    std::unique_ptr<xmlStateCollection> Read(const std::string& text)
    {
        return std::unique_ptr<xmlStateCollection>(ReadLumvexStatesFile(Save(text).c_str(), ctx_));
    }

    testsupport::TempDir dir_{"lumvex-xmlb"};
    xmlBFileContext ctx_;
};

const char* kOneState = "<StateCollection Version=\"1.0\">\n"
                        "<LumvexState Name=\"Browse\">\n"
                        "<Commands>\n"
                        "<Command Name=\"Rotate\" Visible=\"TRUE\"/>\n"
                        "</Commands>\n"
                        "</LumvexState>\n"
                        "</StateCollection>";

TEST(XmlBStringBufferTest, GrowsBy2048AndFreesWhenEmptied)
{
    xmlBStringBuffer b;
    std::string text(2049, 'x');
    b.Append(text.c_str());
    EXPECT_EQ(4096, b.GetCapacity());
    EXPECT_EQ(2049, b.GetLength());
    EXPECT_EQ(text, b.GetData());
    b.AppendChar('y');
    EXPECT_EQ('y', b.GetData()[2049]);
    for (int i = 0; i < 2050; ++i)
        b.DropLast();
    EXPECT_EQ(0, b.GetCapacity());
    EXPECT_STREQ("", b.GetData());
    b.DropLast();
    b.AppendChar('a');
    EXPECT_EQ(2048, b.GetCapacity());
    char* owned = b.Release();
    EXPECT_STREQ("a", owned);
    std::free(owned);

    xmlBCountingStringBuffer counting;
    EXPECT_EQ(3, counting.AppendCounted("abc"));
    EXPECT_EQ(5, counting.AppendCounted("de"));
}

TEST_F(XmlBindingTest, WritesTheDocumentForm)
{
    xmlStateCollection c;
    c.Version = 1;
    auto* state = new xmlState;
    state->Name = std::make_unique<std::string>("Browse");
    auto* command = new xmlCommand;
    command->Name = std::make_unique<std::string>("Rotate");
    command->Visible = 1;
    state->AddChild(command);
    c.AddChild(state);
    EXPECT_EQ(kOneState, WriteLumvexStates(c));

    state->Dialog = std::make_unique<std::string>("Print \"Dlg\" & <more>");
    auto* hidden = new xmlCommand;
    hidden->Name = std::make_unique<std::string>("Crop");
    state->AddChild(hidden);
    c.Version = 2.25;
    std::string written = WriteLumvexStates(c);
    EXPECT_NE(std::string::npos, written.find("<StateCollection Version=\"2.25\">"));
    EXPECT_NE(std::string::npos, written.find(" Dialog=\"Print &quot;Dlg&quot; &amp; &lt;more&gt;\">"));
    EXPECT_NE(std::string::npos, written.find("<Command Name=\"Crop\" Visible=\"FALSE\"/>\n"));
    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(written));
    }

    // What is written reads back the same.
    auto back = Read(written);
    ASSERT_NE(nullptr, back) << ctx_.GetErrorText();
    EXPECT_EQ(2.25, back->Version);
    ASSERT_EQ(1, back->GetStateCount());
    xmlState* s = back->GetState(0);
    EXPECT_EQ("Print \"Dlg\" & <more>", *s->Dialog);
    ASSERT_EQ(2, s->GetCommandCount());
    EXPECT_EQ(1, s->GetCommand(0)->Visible);
    EXPECT_EQ(0, s->GetCommand(1)->Visible);
    EXPECT_EQ(s, s->GetCommand(1)->GetParent());
    EXPECT_EQ(s->GetCommand(1), s->GetNewestChild());
    EXPECT_EQ(s->GetCommand(0), s->GetCommand(1)->GetNext());
    EXPECT_EQ(xmlCommand::kTypeId, s->GetCommand(0)->GetTypeId());
}

TEST_F(XmlBindingTest, AcceptsTheLenientForms)
{
    auto c = Read("\xEF\xBB\xBF? <?xml version='1.0'?>\r\n<!-- a comment -->"
                  "<!DOCTYPE x [ <!ENTITY e 'v'> ]>\n"
                  "<StateCollection\tVersion='3'>"
                  "<LumvexState Dialog='D' Name = 'x'><Commands/></LumvexState>"
                  "<LumvexState Name=\"y y\"> <!-- between --> <Commands >"
                  "<Command Visible='YES' Name='a b'/>"
                  "<Command Name='c' Visible='Off'></Command>"
                  "<Command Name='d' Visible=\"on\" />"
                  "</Commands></LumvexState>"
                  "<Unknown/></StateCollection>");
    // A byte-order mark is not white space.
    EXPECT_EQ(nullptr, c);

    c = Read("<?xml version='1.0'?>\r\n<!-- a comment -->"
             "<!DOCTYPE x [ <!ENTITY e 'v'> ]>\n"
             "<StateCollection\tVersion='3'>"
             "<LumvexState Dialog='D' Name='x'><Commands/></LumvexState>"
             "<LumvexState Name=\"y y\"> <!-- between --> <Commands >"
             "<Command Visible='YES' Name='a b'/>"
             "<Command Name='c' Visible='Off'></Command>"
             "<Command Name='d' Visible=\"on\" />"
             "</Commands></LumvexState>"
             "</StateCollection>");
    ASSERT_NE(nullptr, c) << ctx_.GetErrorText();
    EXPECT_EQ(3.0, c->Version);
    ASSERT_EQ(2, c->GetStateCount());
    EXPECT_EQ("x", *c->GetState(0)->Name);
    EXPECT_EQ("D", *c->GetState(0)->Dialog);
    EXPECT_EQ(0, c->GetState(0)->GetCommandCount());
    xmlState* s = c->GetState(1);
    EXPECT_EQ("y y", *s->Name);
    EXPECT_EQ(nullptr, s->Dialog);
    ASSERT_EQ(3, s->GetCommandCount());
    EXPECT_EQ("a b", *s->GetCommand(0)->Name);
    EXPECT_EQ(1, s->GetCommand(0)->Visible);
    EXPECT_EQ(0, s->GetCommand(1)->Visible);
    EXPECT_EQ(1, s->GetCommand(2)->Visible);
}

TEST_F(XmlBindingTest, TruthValues)
{
    struct Case {
        const char* value;
        int visible;
    } cases[] = {
        {"1", 1},     {"true", 1}, {"True", 1}, {"TRUE", 1}, {"on", 1},  {"On", 1}, {"ON", 1},    {"y", 1},
        {"ye", 1},    {"yes", 1},  {"Y", 1},    {"YE", 1},   {"YES", 1}, {"0", 0},  {"false", 0}, {"False", 0},
        {"FALSE", 0}, {"off", 0},  {"Off", 0},  {"OFF", 0},  {"n", 0},   {"no", 0}, {"N", 0},     {"NO", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string doc = std::string("<StateCollection Version=\"1\"><LumvexState Name=\"s\"><Commands>"
                                      "<Command Name=\"c\" Visible=\"") +
                          c.value + "\"/></Commands></LumvexState></StateCollection>";
        auto states = Read(doc);
        ASSERT_NE(nullptr, states) << ctx_.GetErrorText();
        EXPECT_EQ(c.visible, states->GetState(0)->GetCommand(0)->Visible);
    }
}

// Each fixed error text of the reader, from a small malformed document.
TEST_F(XmlBindingTest, MalformedDocumentsGiveTheirErrorTexts)
{
    const std::string head = "<StateCollection Version=\"1\"><LumvexState Name=\"s\"><Commands>";
    const std::string tail = "</Commands></LumvexState></StateCollection>";
    struct Case {
        std::string doc;
        const char* error;
    } cases[] = {
        {"<StateCollectionX Version=\"1\"></StateCollectionX>", "White space expected after TAG"},
        {"<Other/>", "String expected: <StateCollection\n"},
        {"<StateCollection></StateCollection>", "Mandatory attribute missing: Version in xmlStateCollection"},
        {"<StateCollection Version=\"1\" Version=\"2\">", "Duplicate attribute: Version"},
        {"<StateCollection Version=1>", "Quote expected"},
        {"<StateCollection Version=\"1'>", "Char expected: \"\n"},
        {"<StateCollection Version=\"1\"><LumvexState><Commands/></LumvexState></StateCollection>",
         "Mandatory attribute missing: Name in xmlState"},
        {"<StateCollection Version=\"1\"><LumvexState Name=\"a\" Name=\"b\">", "Duplicate attribute: Name"},
        {"<StateCollection Version=\"1\"><LumvexState Name=\"a\" Dialog=\"b\" Dialog=\"c\">",
         "Duplicate attribute: Dialog"},
        {"<StateCollection Version=\"1\"><LumvexState Name=\"a\"/>", "Char expected: >\n"},
        {"<StateCollection Version=\"1\"><LumvexState Name=\"a\"><CommandsX/></LumvexState></StateCollection>",
         "White space expected after TAG"},
        {head + "<Command Visible=\"1\"/>" + tail, "Mandatory attribute missing: Name in xmlCommand"},
        {head + "<Command Name=\"c\"/>" + tail, "Mandatory attribute missing: Visible in xmlCommand"},
        {head + "<Command Name=\"c\" Name=\"d\" Visible=\"1\"/>" + tail, "Duplicate attribute: Name"},
        {head + "<Command Name=\"c\" Visible=\"1\" Visible=\"0\"/>" + tail, "Duplicate attribute: Visible"},
        {head + "<Command Name=\"c\" Visible=\"Yes\"/>" + tail, "Char expected: \"\n"},
        {head + "<Command Name=\"c\" Visible=\"maybe\"/>" + tail, "Other character expected (137)"},
        {head + "<Command Name=\"c\" Visible=\"Fx\"/>" + tail, "Other character expected (134)"},
        {head + "<Command Name=\"c\" Visible=\"Ox\"/>" + tail, "Other character expected (128)"},
        {head + "<Command Name=\"c\" Visible=\"Tx\"/>" + tail, "Other character expected (122)"},
        {head + "<Command Name=\"c\" Visible=\"ox\"/>" + tail, "Other character expected (113)"},
        {head + "<Command Name=\"c\" Visible=\"tru\"/>" + tail, "Char expected: e\n"},
        {head + "<Command Name=\"c\" Visible=\"1\"></Comand>" + tail, "String expected: </Command>\n"},
        {head + "<Command Name=\"c\" Visible=\"1\"/>", "Unexpected end of file"},
        {"<!-- never closed <StateCollection Version=\"1\">", "Unexpected end of file"},
        // XML has no NUL character: refused wherever it is, in the first pages or in one read later.
        {head + "<Command Name=\"c\" Visible=\"1\"/>" + tail + std::string(1, '\0'), "NUL character in the document"},
        {"<!-- " + std::string(60000, 'x') + std::string(1, '\0') + " -->" + kOneState,
         "NUL character in the document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        auto states = Read(c.doc);
        EXPECT_EQ(nullptr, states);
        EXPECT_TRUE(ctx_.HasError());
        EXPECT_STREQ(c.error, ctx_.GetErrorText());
        EXPECT_GE(ctx_.GetErrorPosition(), 0);
    }
}

TEST_F(XmlBindingTest, TheFirstErrorAndItsPositionAreKept)
{
    auto states = Read("<StateCollection Version=\"1\" Version=\"2\">");
    EXPECT_EQ(nullptr, states);
    EXPECT_STREQ("Duplicate attribute: Version", ctx_.GetErrorText());
    EXPECT_EQ(37, ctx_.GetErrorPosition()); // just after the second "Version="
    ctx_.SetError("later");
    EXPECT_STREQ("Duplicate attribute: Version", ctx_.GetErrorText());
}

TEST_F(XmlBindingTest, ContextOperationsGiveTheirErrorTexts)
{
    struct Case {
        const char* text;
        int (*run)(xmlBContext&);
        const char* error;
    } cases[] = {
        {"ab", [](xmlBContext& c) { return c.ExpectString2('a', 'c'); }, "String expected: ac\n"},
        {"abd", [](xmlBContext& c) { return c.ExpectString3('a', 'b', 'c'); }, "String expected: abc\n"},
        {"x", [](xmlBContext& c) { return c.ExpectChar('y'); }, "Char expected: y\n"},
        {"", [](xmlBContext& c) { return c.ExpectChar('y'); }, "Unexpected end of file"},
        {"abcdef\"", [](xmlBContext& c) { return int(c.ReadUntilChar(3, '"').size()); },
         "Maximum attribute length exceeded:  6 > 3\n"},
        {"x", [](xmlBContext& c) { return int(c.ReadQuote()); }, "Quote expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ASSERT_EQ(1, ctx_.Open(Save(c.text, "ops.txt").c_str()));
        c.run(ctx_);
        EXPECT_STREQ(c.error, ctx_.GetErrorText());
    }

    ASSERT_EQ(1, ctx_.Open(Save("abcdef\"", "ops.txt").c_str()));
    EXPECT_EQ("abcdef", ctx_.ReadUntilChar(3, '"')); // still returned
    ASSERT_EQ(1, ctx_.Open(Save("ab", "ops.txt").c_str()));
    EXPECT_EQ(1, ctx_.ExpectString2('a', 'b'));
    EXPECT_FALSE(ctx_.HasError());
}

TEST_F(XmlBindingTest, NumbersReadWithoutTheLocale)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"-12.5e1x", -125.0}, {"+3", 3.0}, {".5", 0.5}, {"x", 0.0}, {"7.", 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(1, ctx_.Open(Save(c.text, "n.txt").c_str()));
        EXPECT_EQ(c.value, ctx_.ReadDouble());
    }
    ASSERT_EQ(1, ctx_.Open(Save("-42z 99999999999", "n.txt").c_str()));
    EXPECT_EQ(-42, ctx_.ReadInteger());
    EXPECT_EQ('z', ctx_.Peek());
    ctx_.Advance();
    ctx_.Advance();
    EXPECT_EQ(2147483647, ctx_.ReadInteger());
}

// A document of well over 48 KB is read across page moves, with comments that straddle
// page boundaries.
TEST_F(XmlBindingTest, LargeDocumentsAreReadAcrossPageMoves)
{
    std::string doc = "<StateCollection Version=\"1\">\n";
    int states = 0, commands = 0;
    int boundary = xmlBPage::kSize;
    while (doc.size() < 150000) {
        doc += "<LumvexState Name=\"state" + std::to_string(states++) + "\">\n<Commands>\n";
        for (int i = 0; i < 20; ++i) {
            if (static_cast<int>(doc.size()) > boundary - 20) {
                doc += "<!-- a comment <with> brackets that straddles a page boundary -->\n";
                boundary += xmlBPage::kSize;
            }
            doc += "<Command Name=\"command" + std::to_string(commands++) + "\" Visible=\"TRUE\"/>\n";
        }
        doc += "</Commands>\n</LumvexState>\n";
    }
    doc += "</StateCollection>";
    ASSERT_GT(doc.size(), 3u * xmlBPage::kSize);

    auto c = Read(doc);
    ASSERT_NE(nullptr, c) << ctx_.GetErrorText() << " at " << ctx_.GetErrorPosition();
    EXPECT_GT(ctx_.GetWindowStart(), 0);
    ASSERT_EQ(states, c->GetStateCount());
    xmlState* last = c->GetState(states - 1);
    EXPECT_EQ("state" + std::to_string(states - 1), *last->Name);
    EXPECT_EQ("command" + std::to_string(commands - 1), *last->GetCommand(19)->Name);
    EXPECT_EQ(commands, states * 20);
}

TEST_F(XmlBindingTest, PagedInputAcrossBoundaries)
{
    std::string text;
    for (int i = 0; text.size() < 5u * xmlBPage::kSize; ++i)
        text += static_cast<char>('a' + i % 26);
    ASSERT_EQ(1, ctx_.Open(Save(text, "pages.txt").c_str()));
    int across = xmlBPage::kSize - 3;
    char* piece = ctx_.Substring(across, 6);
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(across), 6), piece);
    std::free(piece);

    // Reading far on moves the window; the bytes stay right.
    int far = 4 * xmlBPage::kSize + 5;
    EXPECT_EQ(text[static_cast<std::size_t>(far)], ctx_.CharAt(far));
    EXPECT_EQ(2 * xmlBPage::kSize, ctx_.GetWindowStart());
    EXPECT_EQ(nullptr, ctx_.Substring(0, 4)); // no longer in the window
    EXPECT_EQ('\0', ctx_.CharAt(static_cast<int>(text.size())));
    EXPECT_FALSE(ctx_.IsInside(static_cast<int>(text.size())));

    // After a reset the context reads nothing rather than bytes of the wrong offset.
    ctx_.Reset();
    EXPECT_EQ('\0', ctx_.CharAt(0));
    EXPECT_EQ(0, ctx_.Check());
    EXPECT_STREQ("Unexpected end of file", ctx_.GetErrorText());
}

TEST_F(XmlBindingTest, UnreadableFilesGiveNoDocumentAndLeaveTheProcessRunning)
{
    EXPECT_EQ(nullptr, ReadLumvexStatesFile(dir_.file("missing.xml").c_str(), ctx_));
    EXPECT_FALSE(ctx_.HasError());

    // Reading a folder fails with a read error: reported, not fatal.
    EXPECT_EQ(0, ctx_.Open(dir_.path().c_str()));
    EXPECT_TRUE(ctx_.HasError());
    EXPECT_STREQ("Unexpected error\n", ctx_.GetErrorText());
    EXPECT_EQ(nullptr, ReadLumvexStatesFile(dir_.path().c_str(), ctx_));

    // The same context reads a good file afterwards.
    auto c = Read(kOneState);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(1, c->GetState(0)->GetCommand(0)->Visible);
}

TEST_F(XmlBindingTest, EveryTruncationIsRefusedWithAnError)
{
    const std::string doc = std::string("<?xml version='1.0'?><!-- c --><StateCollection Version=\"1.5e0\">"
                                        "<LumvexState Name='s' Dialog=\"d\"><Commands>"
                                        "<Command Name=\"a\" Visible=\"TRUE\"></Command>"
                                        "<Command Name=\"b\" Visible='no'/></Commands></LumvexState>") +
                            "</StateCollection>";
    for (std::size_t n = 0; n < doc.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(nullptr, Read(doc.substr(0, n)));
        EXPECT_TRUE(ctx_.HasError());
    }
    auto whole = Read(doc);
    ASSERT_NE(nullptr, whole) << ctx_.GetErrorText();
    EXPECT_EQ(1.5, whole->Version);
}

TEST(XmlBFileBufferTest, WritesToTheStreamOrNowhere)
{
    testsupport::TempDir dir("lumvex-xmlb");
    std::string path = dir.file("out.xml");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    {
        xmlBFileBuffer out(f);
        out.Append("<a");
        out.AppendChar('/');
        out.Append(">");
    }
    std::fclose(f);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("<a/>", text);
    xmlBFileBuffer none(nullptr);
    none.Append("x");
    none.AppendChar('y');
}

} // namespace
