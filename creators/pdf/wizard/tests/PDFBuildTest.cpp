// The three builds: what each writes, what a failure leaves behind, and what the pages carry.
#include "creators/pdf/wizard/tests/PdfWizardTestSupport.h"

#include <regex>

namespace pdfwizardtest {
namespace {

std::vector<std::string> Matches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

class PdfBuildTest : public PdfWizardTest {
protected:
    void SlideShowTo(PDFWizard& wizard, const std::string& path)
    {
        wizard.SetChoice(PDFWizard::kSlideShow);
        wizard.TransitionPage().outputPath = path;
    }
    void CombinedTo(PDFWizard& wizard, const std::string& path)
    {
        wizard.SetChoice(PDFWizard::kAllInOne);
        wizard.ConvertPage().name = path;
    }
    void EachInto(PDFWizard& wizard, const std::string& folder)
    {
        wizard.SetChoice(PDFWizard::kOnePerPicture);
        wizard.ConvertPage().folderPath = folder + "/";
    }
};

TEST_F(PdfBuildTest, EmptyJobsEndWithoutMessageOrFile)
{
    auto wizard = Open();
    const std::string output = out_.file("none.pdf");
    CombinedTo(*wizard, output);
    EXPECT_FALSE(wizard->Build());
    SetPictures(*wizard, {{Entry(TextFile("broken.png")), -1}});
    EXPECT_FALSE(wizard->Build());
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(PdfBuildTest, SlideShowPageCarriesTheTransitionLeadingIntoIt)
{
    auto wizard = Open();
    wizard->TransitionRandom().srand(7);
    // A: Split (0), B: Wipe (3), C: random (-2).
    SetPictures(*wizard, {{Entry(Picture("a.png", Qt::red)), 0},
                          {Entry(Picture("b.png", Qt::green)), 3},
                          {Entry(Picture("c.png", Qt::blue)), -2}});
    const std::string output = out_.file("show.pdf");
    SlideShowTo(*wizard, output);
    ASSERT_TRUE(wizard->Build()) << (messages_.empty() ? "" : messages_.front());
    const std::string pdf = testsupport::ReadFile(output);
    const std::vector<std::string> styles = Matches(pdf, "/Trans <</Type /Trans /S /(\\w+)");
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_TRUE((std::set<std::string>{"Split", "Blinds", "Box", "Wipe", "Dissolve"}.count(styles[0])));
    EXPECT_EQ(styles[1], "Split");
    EXPECT_EQ(styles[2], "Wipe");
    CheckWithTools(output);
    // mutool counts array items from 1: the second page.
    const testsupport::ToolAnswer trans =
        testsupport::RunToolAnswer({"mutool", "show", output, "trailer/Root/Pages/Kids/2/Trans/S"});
    EXPECT_NE(trans.output.find("Split"), std::string::npos) << trans.output;
    EXPECT_TRUE(TemporaryJpegs().empty());
}

TEST_F(PdfBuildTest, CombinedDocumentTellsGreyFromColourAndSizesPagesToThePicture)
{
    auto wizard = Open();
    SetPictures(*wizard, {{Entry(Picture("colour.png", Qt::darkCyan)), -1},
                          {Entry(Picture("grey.png", Qt::gray, QImage::Format_Grayscale8)), -1}});
    const std::string output = out_.file("all.pdf");
    CombinedTo(*wizard, output);
    ASSERT_TRUE(wizard->Build()) << (messages_.empty() ? "" : messages_.front());
    const std::string pdf = testsupport::ReadFile(output);
    EXPECT_EQ(Matches(pdf, "/ColorSpace (/Device\\w+)"), (std::vector<std::string>{"/DeviceRGB", "/DeviceGray"}));
    EXPECT_EQ(Matches(pdf, "/MediaBox (\\[0 0 \\d+ \\d+\\])"), (std::vector<std::string>{"[0 0 48 36]", "[0 0 48 36]"}));
    EXPECT_EQ(wizard->GetOutputPath(), output);
    CheckWithTools(output);
    EXPECT_TRUE(TemporaryJpegs().empty());
}

TEST_F(PdfBuildTest, EachPictureGetsItsOwnFileNamedAfterItAndItsPages)
{
    auto wizard = Open();
    // Two pictures named alike from different folders must not write one file.
    SetPictures(*wizard, {{Entry(ThreePageTiff("scan.tif")), -1},
                          {Entry(Picture("one/photo.png")), -1},
                          {Entry(Picture("two/photo.png")), -1}});
    EachInto(*wizard, out_.path());
    EXPECT_FALSE(wizard->OutputFilesExist(out_.path() + "/"));
    ASSERT_TRUE(wizard->Build()) << (messages_.empty() ? "" : messages_.front());
    EXPECT_EQ(FilesIn(out_.path()), (std::vector<std::string>{"photo.pdf", "photo_2.pdf", "scan_1.pdf", "scan_2.pdf",
                                                               "scan_3.pdf"}));
    for (const std::string& name : FilesIn(out_.path()))
        CheckWithTools(out_.file(name));
    EXPECT_TRUE(wizard->OutputFilesExist(out_.path() + "/"));
}

// A picture that cannot be built stops the build with its path; nothing new stays behind and
// a file the output replaces survives.
TEST_F(PdfBuildTest, FailuresNameThePictureAndLeaveNoNewFile)
{
    struct Case {
        const char* name;
        int choice;
        bool secondIsVideo;
    };
    for (const Case& c : {Case{"slide show, video", PDFWizard::kSlideShow, true},
                          Case{"combined, unreadable", PDFWizard::kAllInOne, false},
                          Case{"each picture, unreadable", PDFWizard::kOnePerPicture, false}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir out("lumvex-pdfwizard-fail");
        messages_.clear();
        auto wizard = Open();
        const std::string bad = c.secondIsVideo ? TextFile("clip.mp4") : TextFile("broken.png");
        SetPictures(*wizard, {{Entry(Picture("first.png")), -1}, {Entry(bad), -1}});
        const std::string output = out.file("kept.pdf");
        std::ofstream(output) << "earlier document";
        if (c.choice == PDFWizard::kSlideShow)
            SlideShowTo(*wizard, output);
        else if (c.choice == PDFWizard::kAllInOne)
            CombinedTo(*wizard, output);
        else
            EachInto(*wizard, out.path());
        EXPECT_FALSE(wizard->Build());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], "PDF Build Error: " + bad + " is invalid.");
        EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"kept.pdf"});
        EXPECT_EQ(testsupport::ReadFile(output), "earlier document");
        EXPECT_TRUE(TemporaryJpegs().empty());
    }
}

TEST_F(PdfBuildTest, MissingOutputFolderIsReportedAsAPathError)
{
    auto wizard = Open();
    SetPictures(*wizard, {{Entry(Picture("a.png")), -1}, {Entry(Picture("b.png")), -1}});
    CombinedTo(*wizard, out_.file("gone/all.pdf"));
    EXPECT_FALSE(wizard->Build());
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out_.file("gone")));
}

TEST_F(PdfBuildTest, TransitionsMapToTheDocumentsStyles)
{
    auto wizard = Open();
    const std::vector<std::pair<int, int>> table = {{0, 1}, {1, 2}, {2, 5}, {3, 4}, {8, 3}, {-1, 7}, {5, 7}};
    for (const auto& [identifier, style] : table)
        EXPECT_EQ(wizard->MapTransition(identifier), style) << identifier;
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(wizard->MapTransition(-2));
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(PDFWizard::MakePdfName("/a/b/scan.tif"), "scan.pdf");
    EXPECT_EQ(PDFWizard::MakePdfName("/a/b.c/noext"), "noext.pdf");
}

} // namespace
} // namespace pdfwizardtest
