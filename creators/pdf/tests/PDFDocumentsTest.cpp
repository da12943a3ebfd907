#include "creators/pdf/PDFDocuments.h"
#include "creators/pdf/tests/PdfTestFiles.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace {

using testsupport::ReadFile;
using testsupport::RunToolAnswer;
using testsupport::TempDir;

// Three pictures of different sizes, A, B and C, so that a page tells which one it shows.
class PdfDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDFObject::ResetNumbering();
        const int sizes[][2] = {{24, 16}, {40, 30}, {17, 33}};
        for (int i = 0; i < 3; ++i) {
            const std::string path = dir_.file(std::string(1, char('A' + i)) + ".jpg");
            pdftest::MakeJpeg(path, sizes[i][0], sizes[i][1], i);
            pictures_.push_back(pdftest::RecordOf(path, sizes[i][0], sizes[i][1]));
        }
    }
    void TearDown() override { PDFObject::ResetNumbering(); }

    std::string Exported(PDFExport& document, const std::string& name = "out.pdf")
    {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(document.Export(path));
        return ReadFile(path);
    }

    // The pictures the pages show, in page order, by their sizes.
    std::string PageOrder(const std::string& pdf)
    {
        static const std::regex box("/MediaBox \\[0 0 ([0-9]+) ([0-9]+)\\]");
        std::string order;
        for (std::sregex_iterator it(pdf.begin(), pdf.end(), box), end; it != end; ++it)
            for (const PDFImageRecord& p : pictures_)
                if (std::to_string(p.width) == (*it)[1].str() && std::to_string(p.height) == (*it)[2].str())
                    order += char('A' + (&p - pictures_.data()));
        return order;
    }

    static std::size_t Count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    TempDir dir_{"pdf-documents"};
    std::vector<PDFImageRecord> pictures_;
};

TEST_F(PdfDocuments, PlainDocumentNumbersItsObjectsInOrder)
{
    PDFImageExport document;
    for (const PDFImageRecord& p : pictures_)
        document.AddImage(p);
    const std::string pdf = Exported(document);

    const std::vector<int> order = pdftest::CheckCrossReferences(pdf);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_NE(pdf.find("<</Size 13 /Info 1 0 R /Root 2 0 R>>"), std::string::npos);
    EXPECT_NE(pdf.find("/Creator (Lumvex)\r\n/Producer ()\r\n/Title (Lumvex PDF Image.)\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Kids [5 0 R 8 0 R 11 0 R ]"), std::string::npos);
    EXPECT_EQ(Count(pdf, "/Dur 2\r\n"), 3u) << "each page keeps its display duration";
    EXPECT_EQ(pdf.find("/Trans"), std::string::npos);
    EXPECT_EQ(pdf.find("/PageMode"), std::string::npos) << "no full-screen flag";
    EXPECT_EQ(PageOrder(pdf), "ABC");
    EXPECT_EQ(document.Images().size(), 3u) << "the caller empties the list";

    // The same document serves the next build, numbered from 1 again.
    document.fullScreen = true;
    const std::string again = Exported(document, "again.pdf");
    EXPECT_EQ(pdftest::CheckCrossReferences(again).size(), 12u);
    EXPECT_NE(again.find("/PageLayout /SinglePage\r\n/PageMode /FullScreen\r\n"), std::string::npos);
}

TEST_F(PdfDocuments, SlideShowHoldsScriptsBeforeItsPages)
{
    PDFSlideShowExport show;
    PDFImageRecord picture = pictures_[0];
    picture.transitionStyle = 4;
    picture.transitionTime = 2;
    picture.displayDuration = 7;
    show.AddImage(picture);
    show.red = 255;
    show.green = 128;
    show.loop = true;
    const std::string pdf = Exported(show);

    EXPECT_EQ(pdftest::CheckCrossReferences(pdf), (std::vector<int>{1, 4, 5, 2, 3, 6, 7, 8}));
    EXPECT_NE(pdf.find("<</Size 9 /Info 1 0 R /Root 4 0 R>>"), std::string::npos);
    EXPECT_NE(pdf.find("/Title (Lumvex PDF Slide Show.)"), std::string::npos);
    EXPECT_NE(pdf.find("/PageMode /FullScreen\r\n"
                       "/OpenAction <</Type /Action /S /JavaScript /JS 2 0 R >> \r\n"
                       "/AA <</WC <</Type /Action /S /JavaScript /JS 3 0 R>> >>\r\n"),
              std::string::npos)
        << "full screen although its inherited flag is off";
    EXPECT_NE(pdf.find("app.fs.useTimer = true;\r\napp.fs.backgroundColor = [\"RGB\", 1, 0.501961, 0];\r\n"
                       "app.fs.loop = true;\r\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("/Trans <</Type /Trans /S /Wipe /D 2 /Dm /H /Di 0>>\r\n/Dur 7\r\n"), std::string::npos);
}

TEST_F(PdfDocuments, SlideShowOrderAndManualAdvance)
{
    PDFSlideShowExport show;
    EXPECT_TRUE(show.Images().empty());
    EXPECT_FALSE(show.Export(dir_.file("empty.pdf"))) << "an empty list";
    EXPECT_TRUE(ReadFile(dir_.file("empty.pdf")).empty());
    PDFImageExport plain;
    EXPECT_FALSE(plain.Export(dir_.file("empty.pdf")));

    pictures_[0].transitionTime = 1;
    pictures_[0].transitionStyle = 5;
    pictures_[0].displayDuration = 9;
    pictures_[1].transitionTime = 0; // no transition: keeps /Dur 2 even by hand
    pictures_[2].transitionTime = 3;
    pictures_[2].transitionStyle = 1;
    for (const PDFImageRecord& p : pictures_)
        show.AddImage(p);
    show.SetOrder(PDFSlideShowExport::Reverse);
    show.SetOrder(5);
    EXPECT_EQ(show.GetOrder(), PDFSlideShowExport::Reverse) << "an unknown order is refused";
    show.manualAdvance = true;
    const std::string pdf = Exported(show);

    EXPECT_EQ(PageOrder(pdf), "CBA");
    EXPECT_NE(pdf.find("app.fs.useTimer = false;\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("/S /Dissolve /D 2 /Dm /H /Di 0>>\r\n>>"), std::string::npos) << "no /Dur by hand";
    EXPECT_NE(pdf.find("/S /Split /D 2 /Dm /H /Di 0>>\r\n>>"), std::string::npos);
    EXPECT_EQ(Count(pdf, "/Dur 2\r\n"), 1u);
    EXPECT_EQ(Count(pdf, "/Dur "), 1u);

    show.ClearImages();
    for (const PDFImageRecord& p : pictures_)
        show.AddImage(p);
    show.SetOrder(PDFSlideShowExport::Random);
    show.SeedRandom(11);
    std::string shuffled = PageOrder(Exported(show, "random.pdf"));
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, "ABC") << "every picture once";
}

// What independent readers make of a plain document and a slide show.
TEST_F(PdfDocuments, IndependentReadersAcceptThePlainDocument)
{
    PDFImageExport document;
    for (const PDFImageRecord& p : pictures_)
        document.AddImage(p);
    const std::string grey = pdftest::MakeJpeg(dir_.file("grey.jpg"), 20, 12, 0, true);
    document.AddImage(pdftest::RecordOf(grey, 20, 12, true));
    const std::string plain = dir_.file("plain.pdf");
    ASSERT_TRUE(document.Export(plain));

    const auto check = RunToolAnswer({"qpdf", "--check", plain});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    auto info = RunToolAnswer({"pdfinfo", "-f", "1", "-l", "4", plain});
    info.output = std::regex_replace(info.output, std::regex(" +"), " ");
    EXPECT_NE(info.output.find("Pages: 4\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("PDF version: 1.4\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Creator: Lumvex\n"), std::string::npos) << info.output;
    const char* sizes[] = {"24 x 16 pts", "40 x 30 pts", "17 x 33 pts", "20 x 12 pts"};
    for (int page = 0; page < 4; ++page)
        EXPECT_NE(info.output.find("Page " + std::to_string(page + 1) + " size: " + sizes[page]), std::string::npos)
            << info.output;

    // Page 1 drawn at one point to one pixel against the JPEG decoded by djpeg: MuPDF decodes
    // as djpeg does; poppler rounds its own way, a few levels off on average.
    const pdftest::Pixels jpeg =
        pdftest::ReadPpm(testsupport::RunTool({"djpeg", "-ppm", pictures_[0].jpegPath}, "", dir_.file("djpeg.ppm")));
    const std::string poppler = dir_.file("poppler");
    ASSERT_EQ(RunToolAnswer({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", plain, poppler}).status, 0);
    const std::string mupdf = dir_.file("mupdf.ppm");
    ASSERT_EQ(RunToolAnswer({"mutool", "draw", "-q", "-r", "72", "-o", mupdf, plain, "1"}).status, 0);
    const struct {
        const char* tool;
        std::string ppm;
        int worst, mean;
    } renderings[] = {{"pdftoppm", poppler + ".ppm", 16, 6}, {"mutool", mupdf, 0, 0}};
    for (const auto& r : renderings) {
        SCOPED_TRACE(r.tool);
        const pdftest::Pixels page = pdftest::ReadPpm(ReadFile(r.ppm));
        ASSERT_EQ(page.width, 24);
        ASSERT_EQ(page.height, 16);
        ASSERT_EQ(page.rgb.size(), jpeg.rgb.size());
        int worst = 0;
        long sum = 0;
        for (std::size_t i = 0; i < page.rgb.size(); ++i) {
            const int d = std::abs(int(page.rgb[i]) - int(jpeg.rgb[i]));
            worst = std::max(worst, d);
            sum += d;
        }
        EXPECT_LE(worst, r.worst);
        EXPECT_LE(sum / static_cast<long>(page.rgb.size()), r.mean);
    }
}

TEST_F(PdfDocuments, IndependentReadersFollowTheSlideShow)
{
    PDFSlideShowExport show;
    for (PDFImageRecord p : pictures_) {
        p.transitionStyle = 2;
        p.transitionTime = 1;
        p.displayDuration = 3;
        show.AddImage(p);
    }
    const std::string slides = dir_.file("slides.pdf");
    ASSERT_TRUE(show.Export(slides));
    const auto showCheck = RunToolAnswer({"qpdf", "--check", slides});
    EXPECT_EQ(showCheck.status, 0) << showCheck.output;
    const auto read = RunToolAnswer(
        {"/usr/bin/python3", "-c",
         "import sys, pikepdf\n"
         "pdf = pikepdf.open(sys.argv[1])\n"
         "root = pdf.Root\n"
         "print(root.PageMode, len(pdf.pages), pdf.pdf_version)\n"
         "print(root.OpenAction.JS.read_bytes().count(b'\\r\\n'), root.AA.WC.JS.read_bytes().count(b'\\r\\n'))\n"
         "for p in pdf.pages: print(p.Trans.S, int(p.Trans.D), int(p.Dur))\n",
         slides});
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "/FullScreen 3 1.4\n13 7\n/Blinds 2 3\n/Blinds 2 3\n/Blinds 2 3\n");
}

} // namespace
