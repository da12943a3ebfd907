#include "creators/pdf/PDFObjects.h"
#include "creators/pdf/tests/PdfTestFiles.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

const std::string kHeader = std::string("%PDF-1.4\r\n") + "\x25\x82\x96\x99\xA1\x8E\x9A\r\n" + "\r\n";

class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override { PDFObject::ResetNumbering(); }
    void TearDown() override { PDFObject::ResetNumbering(); }

    // Exports the writer to a new file and answers its bytes.
    std::string Written(PDFExport& writer)
    {
        const std::string path = dir_.file("out" + std::to_string(++files_) + ".pdf");
        EXPECT_TRUE(writer.Export(path));
        return ReadFile(path);
    }

    // The folder's names other than the given ones: temporary files a failed export left.
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                names.push_back(name);
        }
        return names;
    }

    TempDir dir_{"pdf-writer"};
    int files_ = 0;
};

// A page showing a picture of the given record, in the documents' order: stream, page, image.
PDFPage* AddPage(PDFExport& writer, const PDFImageRecord& record)
{
    auto stream = std::make_unique<PDFContentStream>();
    auto page = std::make_unique<PDFPage>("NULL", stream.get());
    auto image = std::make_unique<PDFImageXObject>(record);
    page->SetImage(*image);
    PDFPage* kept = page.get();
    writer.AddObject(std::move(stream));
    writer.AddObject(std::move(page));
    writer.AddObject(std::move(image));
    return kept;
}

PDFImageRecord Sized(int width, int height, const std::string& path = "", int length = 0)
{
    PDFImageRecord record;
    record.width = width;
    record.height = height;
    record.dataLength = length;
    record.jpegPath = path;
    return record;
}

struct ByteCase {
    const char* name;
    std::function<void(PDFExport&)> build;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST_F(PdfWriter, WritesTheBytesEachObjectAsks)
{
    const ByteCase cases[] = {
        {"an empty writer: only the free entry and NULL references",
         [](PDFExport&) {},
         {kHeader + "xref\r\n0 1\r\n0000000000 65535 f\r\ntrailer\r\n<</Size 1 /Info NULL /Root NULL>>\r\n"
                    "startxref\r\n21\r\n%%EOF\r\n"},
         {"00000 n"}},
        {"the first object starts at 21",
         [](PDFExport& w) { w.SetInfo(std::make_unique<PDFInfo>()); },
         {kHeader + "1 0 obj\r\n<<\r\n/Creator ()\r\n", "xref\r\n0 2\r\n0000000000 65535 f\r\n0000000021 00000 n\r\n",
          "<</Size 2 /Info 1 0 R /Root NULL>>"},
         {}},
        {"three objects give 0 4 and /Size 4",
         [](PDFExport& w) {
             for (int i = 0; i < 3; ++i)
                 w.AddObject(std::make_unique<PDFContentStream>());
         },
         {"xref\r\n0 4\r\n", "<</Size 4 ",
          "1 0 obj\r\n<<\r\n/Length 4\r\n>>\r\nstream\r\nq\r\nQ\r\nendstream\r\nendobj\r\n"
          "\r\n"},
         {}},
        {"the information texts, /Author with two blanks",
         [](PDFExport& w) {
             auto info = std::make_unique<PDFInfo>();
             info->creator = "Lumvex";
             info->keywords = "k";
             w.SetInfo(std::move(info));
         },
         {"/Creator (Lumvex)\r\n/Producer ()\r\n/Title ()\r\n/Author  ()\r\n/Subject ()\r\n/Keywords (k)\r\n"
          "/CreationDate (D:"},
         {}},
        {"a catalog without scripts, full screen",
         [](PDFExport& w) {
             auto pages = std::make_unique<PDFPages>();
             auto catalog = std::make_unique<PDFCatalog>();
             catalog->pages = pages.get();
             catalog->fullScreen = true;
             w.SetCatalog(std::move(catalog));
             w.AddObject(std::move(pages));
         },
         {"/Type /Catalog\r\n/Pages 1 0 R\r\n/PageLayout /SinglePage\r\n/PageMode /FullScreen\r\n>>", "/Root 2 0 R>>"},
         {"/OpenAction", "/AA"}},
        {"a page tree lists its kids each followed by a blank",
         [](PDFExport& w) {
             auto pages = std::make_unique<PDFPages>();
             pages->pageReferences = {"4 0 R", "7 0 R"};
             w.AddObject(std::move(pages));
         },
         {"/Type /Pages\r\n/Count 2\r\n/Kids [4 0 R 7 0 R ]\r\n/Resources <</ProcSet [/PDF /ImageC]>>\r\n"},
         {}},
        {"a page of 4000 x 3000 places its picture, one pixel to one point",
         [](PDFExport& w) { AddPage(w, Sized(4000, 3000)); },
         {"/Length 40\r\n>>\r\nstream\r\nq\r\n4000 0  0 3000 0 0 cm\r\n/Image30 Do\r\nQ\r\nendstream\r\n",
          "/Type /Page\r\n/Parent NULL\r\n/Contents 1 0 R\r\n/MediaBox [0 0 4000 3000]\r\n"
          "/Resources <</ProcSet [/PDF /ImageC] /XObject <</Image30 3 0 R>>>>\r\n/Dur 2\r\n>>"},
         {"/Trans"}},
        {"an image without data has an empty dictionary and no stream",
         [](PDFExport& w) { AddPage(w, Sized(4000, 3000)); },
         {"3 0 obj\r\n<<\r\n>>\r\nendobj\r\n"},
         {}},
        {"a transition time of 0 keeps no /Trans and /Dur 2",
         [](PDFExport& w) { AddPage(w, Sized(8, 8))->SetTransition(3, 0, 9); },
         {"/Dur 2\r\n"},
         {"/Trans", "/Dur 9"}},
        {"style 7 is /R",
         [](PDFExport& w) { AddPage(w, Sized(8, 8))->SetTransition(7, 1, 5); },
         {"/Trans <</Type /Trans /S /R /D 2 /Dm /H /Di 0>>\r\n/Dur 5\r\n"},
         {}},
        {"style 9 is /TRANS_NONE",
         [](PDFExport& w) { AddPage(w, Sized(8, 8))->SetTransition(9, 3, 4); },
         {"/S /TRANS_NONE /D 2 "},
         {}},
        {"a negative display duration writes no /Dur",
         [](PDFExport& w) { AddPage(w, Sized(8, 8))->SetTransition(2, 1, -1); },
         {"/S /Blinds "},
         {"/Dur"}},
        {"a page without a picture is 320 x 239 and names no resources",
         [](PDFExport& w) {
             auto stream = std::make_unique<PDFContentStream>();
             auto page = std::make_unique<PDFPage>("9 0 R", stream.get());
             page->SetTransition(1, 1, 1);
             w.AddObject(std::move(stream));
             w.AddObject(std::move(page));
         },
         {"/MediaBox [0 0 320 239]\r\n>>"},
         {"/Resources", "/Trans", "/Dur"}},
        {"the open script's background 255, 128, 0 and its flags",
         [](PDFExport& w) {
             auto script = std::make_unique<PDFOpenScript>();
             script->SetBackground(255, 128, 0);
             script->loop = true;
             script->timer = false;
             w.AddObject(std::move(script));
         },
         {"global.qor_bc = app.fs.backgroundColor;\r\n", "app.fs.cursor = cursor.visible;\r\n"
                                                         "app.fs.useTimer = false;\r\n"
                                                         "app.fs.backgroundColor = [\"RGB\", 1, 0.501961, 0];\r\n"
                                                         "app.fs.loop = true;\r\nendstream\r\n"},
         {}},
        {"the close script restores the seven settings",
         [](PDFExport& w) { w.AddObject(std::make_unique<PDFCloseScript>()); },
         {"/Length 246\r\n>>\r\nstream\r\napp.fs.backgroundColor = global.qor_bc;\r\n",
          "app.fs.cursor = global.qor_sc;\r\nendstream\r\nendobj"},
         {}},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        PDFObject::ResetNumbering();
        PDFExport writer;
        c.build(writer);
        const std::string pdf = Written(writer);
        EXPECT_EQ(pdf.compare(0, kHeader.size(), kHeader), 0);
        for (const std::string& text : c.present)
            EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n--- in ---\n" << pdf;
        for (const std::string& text : c.absent)
            EXPECT_EQ(pdf.find(text), std::string::npos) << text;
        pdftest::CheckCrossReferences(pdf);
        EXPECT_EQ(writer.ObjectCount(), 0u) << "the writer keeps no objects";
    }
}

TEST_F(PdfWriter, NamesTextsTheWayTheFileNeedsThem)
{
    EXPECT_EQ(PDFExport::XrefEntry(21), "0000000021 00000 n");
    EXPECT_EQ(PDFExport::XrefEntry(12345678901LL), "12345678901 00000 n");
    EXPECT_EQ(PDFExport::XrefEntry(0), "0000000000 65535 f");

    std::tm january{};
    january.tm_year = 2027 - 1900;
    january.tm_mon = 0;
    january.tm_mday = 5;
    january.tm_hour = 9;
    january.tm_min = 5;
    january.tm_sec = 3;
    EXPECT_EQ(PDFInfo::CreationDate(january), "D:20270105090503");

    const struct {
        int channel;
        const char* text;
    } channels[] = {{255, "1"}, {0, "0"}, {128, "0.501961"}, {64, "0.25098"}};
    for (const auto& c : channels)
        EXPECT_EQ(PDFOpenScript::ChannelText(c.channel / 255.0), c.text) << c.channel;

    for (int i = 0; i < 5; ++i)
        PDFContentStream filler;
    PDFImageXObject sixth(Sized(1, 1));
    EXPECT_EQ(sixth.ImageName(), "Image60");
    for (int i = 7; i < 12; ++i)
        PDFContentStream filler;
    PDFImageXObject twelfth(Sized(1, 1));
    EXPECT_EQ(twelfth.ImageName(), "Image120");
    PDFContentStream fixed(40, 0);
    EXPECT_EQ(fixed.Reference(), "40 0 R") << "a number given is used";
}

TEST_F(PdfWriter, CopiesTheJpegDataUnchanged)
{
    const std::string jpeg = pdftest::MakeJpeg(dir_.file("a.jpg"), 24, 16);
    const std::string bytes = ReadFile(jpeg);
    PDFImageRecord record = pdftest::RecordOf(jpeg, 24, 16);

    PDFExport whole;
    AddPage(whole, record);
    std::string pdf = Written(whole);
    EXPECT_NE(pdf.find("/Filter [/DCTDecode]\r\n/Length " + std::to_string(bytes.size()) + "\r\n>>\r\nstream\r\n" +
                       bytes + "\r\nendstream\r\nendobj\r\n"),
              std::string::npos);
    pdftest::CheckCrossReferences(pdf);

    // A file longer than its record gives exactly the recorded bytes.
    record.dataLength = 100;
    PDFExport cut;
    AddPage(cut, record);
    pdf = Written(cut);
    EXPECT_NE(pdf.find("/Length 100\r\n>>\r\nstream\r\n" + bytes.substr(0, 100) + "\r\nendstream\r\n"),
              std::string::npos);
    pdftest::CheckCrossReferences(pdf);
}

// A picture that cannot be copied whole, or an output that cannot be made: false, no output
// (an existing file of that name untouched, no temporary file left), and the next document
// numbers its objects from 1.
TEST_F(PdfWriter, FailsWholeAndLeavesNoOutput)
{
    const std::string jpeg = pdftest::MakeJpeg(dir_.file("a.jpg"), 16, 16);
    const std::string existing = dir_.file("kept.pdf");
    std::ofstream(existing) << "old content";
    std::ofstream(dir_.file("plain")) << "a file, not a folder";

    PDFImageRecord missing = pdftest::RecordOf(jpeg, 16, 16);
    missing.jpegPath = dir_.file("gone.jpg");
    PDFImageRecord shorter = pdftest::RecordOf(jpeg, 16, 16);
    shorter.dataLength += 1;
    const PDFImageRecord fine = pdftest::RecordOf(jpeg, 16, 16);
    struct Case {
        const char* name;
        PDFImageRecord record;
        std::string output;
    };
    std::vector<Case> cases = {
        {"a missing picture", missing, existing},
        {"a picture shorter than its record", shorter, existing},
        {"a new file in a missing folder", fine, dir_.file("none/out.pdf")},
        {"a new file below a file", fine, dir_.file("plain/out.pdf")},
    };
    // Root writes into any folder, whatever its mode.
    std::filesystem::create_directory(dir_.file("locked"));
    chmod(dir_.file("locked").c_str(), 0500);
    if (geteuid() != 0)
        cases.push_back({"a folder that cannot be written", fine, dir_.file("locked/out.pdf")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PDFObject::ResetNumbering();
        PDFExport writer;
        writer.SetInfo(std::make_unique<PDFInfo>());
        AddPage(writer, c.record);
        EXPECT_FALSE(writer.Export(c.output));
        EXPECT_EQ(writer.ObjectCount(), 0u);
        EXPECT_EQ(ReadFile(existing), "old content");
        const std::vector<std::string> left = Leftovers({"a.jpg", "kept.pdf", "plain", "locked"});
        EXPECT_TRUE(left.empty()) << left.front();
        EXPECT_EQ(PDFInfo().Number(), 1) << "numbering starts again";
        PDFObject::ResetNumbering();
    }
}

} // namespace
