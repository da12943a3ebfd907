// Contact sheets written as picture files: the page file names, the image map's links and
// bytes, and whole runs through the standard encoders into a private folder - numbered sheets
// and maps, the overwrite questions, failures that leave nothing behind.

#include "printing/ContactSheetOutput.h"
#include "printing/ContactSheetOutputDlg.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"
#include "printing/PrintProgress.h"
#include "printing/PrintResources.h"

#include "core/ThreadLib.h"
#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/files/AtomicFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QImageReader>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace contact_sheet_output_test {

namespace {

constexpr DWORD kJpegCode = 0x47504A;

std::string Read(const std::string& path)
{
    std::string bytes;
    files::ReadWholeFile(path, &bytes);
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ContactSheetPageFiles, NumbersGoBeforeTheExtensionOfTheFileName)
{
    testsupport::TempDir folder;
    const std::string base = folder.path();
    std::filesystem::create_directory(base + "/v1.2");
    Write(base + "/old.jpg", "old");
    struct Case {
        std::string path;
        int page, pages;
        LONG status;
        std::string result;
    };
    const Case cases[] = {
        {base + "/Sheet.jpg", 1, 3, kPageFileNew, base + "/Sheet.jpg"},
        {base + "/Sheet.jpg", 2, 3, kPageFileNew, base + "/Sheet2.jpg"},
        {base + "/Sheet.jpg", 3, 3, kPageFileNew, base + "/Sheet3.jpg"},
        {base + "/Sheet.jpg", 4, 3, kPageFileNoPage, ""},
        {base + "/v1.2/Sheet", 2, 2, kPageFileNew, base + "/v1.2/Sheet2"}, // the folder's dot is no extension
        {base + "/v1.2/a.b.png", 2, 2, kPageFileNew, base + "/v1.2/a.b2.png"},
        {base + "/old.jpg", 1, 1, kPageFileExists, base + "/old.jpg"},
        {base + "/missing/Sheet.jpg", 1, 1, kPageFileBadFolder, base + "/missing/Sheet.jpg"},
        {base + "/v1.2", 1, 1, kPageFileNotAFile, base + "/v1.2"},
    };
    for (const Case& c : cases) {
        std::string result;
        EXPECT_EQ(ContactSheetPageFileName(c.path, c.page, c.pages, &result), c.status) << c.path << " " << c.page;
        if (c.status != kPageFileNoPage) {
            EXPECT_EQ(result, c.result);
        }
    }
    EXPECT_EQ(QDir(QString::fromStdString(base)).entryList(QDir::Files).size(), 1) << "asking makes no file";
}

TEST(ContactSheetImageMaps, LinksAreEscapedAndTheBytesAreExact)
{
    const std::pair<const char*, const char*> links[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"a&b \"c\".jpg", "a&amp;b%20%22c%22.jpg"},
        {"x<y>#1?.jpg", "x%3Cy%3E%231%3F.jpg"},
        {"c:d.jpg", "c%3Ad.jpg"}, // no scheme
        {"相.jpg", "%E7%9B%B8.jpg"},
        {"it's (1).jpg", "it's%20(1).jpg"},
    };
    for (const auto& [name, link] : links)
        EXPECT_EQ(HtmlAttributeLink(name), link) << name;

    const std::string fragment = ImageMapFragment(
        "/out/Sheet.jpg", {{12, 40, 100, 75, "/pictures/a.jpg"}, {200, 40, 50, 60, "/pictures/b c.jpg"}});
    EXPECT_EQ(fragment, "<img src=\"Sheet.jpg\" border=\"0\" usemap=\"#LumvexImageMap\">\r\n\r\n"
                        "<map name=\"LumvexImageMap\">\r\n\r\n"
                        "<area shape=\"rect\" href=\"a.jpg\" coords=\"12,40,112,115\">\r\n"
                        "<area shape=\"rect\" href=\"b%20c.jpg\" coords=\"200,40,250,100\">\r\n"
                        "\r\n</map>");
}

// A run over a state laid out in output pixels, one picture a page.
class SheetOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&modelPlugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        state_ = std::make_unique<CPrintDlgState>();
        state_->kind = kPrintKindOutput;
        state_->mode = 3;
        ContactSheetFormat& sheet = state_->contactSheet;
        sheet.siOutputPage = {400, 300};
        sheet.MarginLeft = sheet.MarginRight = sheet.MarginTop = sheet.MarginBottom = 10;
        sheet.xThumbSpacing = sheet.yThumbSpacing = 0;
        sheet.iThumbColumns = sheet.iThumbRows = 1;
        sheet.fUseFrame = 0;
        state_->ResetOutputPage();
        state_->entries = &entries_;
        renderer_ = std::make_unique<CPageRenderer>(*state_);
        renderer_->plugIns = manager_.get();
        renderer_->inMemory = true; // the pictures are the test's bitmaps, never decoded again
        // No box may wait for a click: one that shows up is an answer the test did not expect.
        SetMessageBoxHook([this](QMessageBox& box) {
            told_.push_back("unexpected: " + box.text().toStdString());
            return int{IDCANCEL};
        });
    }

    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        output_.reset();
        renderer_.reset();
        state_.reset();
        entries_.RemoveAll();
        pictures_.clear();
        context_.reset();
        modelScope_.reset();
        manager_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    // Pages of one picture each, named as the entries say; the run writes into the folder.
    CContactSheetOutput& LayOut(const std::vector<std::string>& names, const std::string& sheetName = "Sheet.jpg")
    {
        for (const std::string& name : names) {
            pictures_.push_back(std::make_unique<Image>(*manager_, nullptr, false));
            Dib* dib = NewDib(80, 60, 24);
            EXPECT_EQ(pictures_.back()->SetFromDib(dib), 1);
            DeleteDib(dib);
            state_->pictures.push_back(pictures_.back().get());
            entries_.Add(context_->GetEntry("/pictures/" + name));
        }
        state_->RunContactSheetPass();
        EXPECT_EQ(state_->pageCount, static_cast<int>(names.size()));
        renderer_->firstLayoutDone = true;
        output_ = std::make_unique<CContactSheetOutput>(*state_, *renderer_, *manager_);
        output_->picturePath = out_.file(sheetName);
        output_->imageMapPath = out_.file("ImageMap.htm");
        output_->imageMap = true;
        output_->formatCode = kJpegCode;
        output_->askOverwrite = [this](const std::string& question) {
            questions_.push_back(question);
            if (answers_.empty())
                return int{IDCANCEL};
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        output_->tell = [this](const std::string& text, UINT caption, UINT) {
            told_.push_back(text + "|" + PrintString(caption));
        };
        return *output_;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(out_.path())).entryList(QDir::Files | QDir::Hidden))
            names.push_back(name.toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir plugIns_, journal_, out_;
    bool threadsOpened_ = false;
    std::unique_ptr<PlugInManager> manager_;
    modeltest::TestPlugIns modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::vector<std::unique_ptr<Image>> pictures_;
    CDirRefTable entries_;
    std::unique_ptr<CPrintDlgState> state_;
    std::unique_ptr<CPageRenderer> renderer_;
    std::unique_ptr<CContactSheetOutput> output_;
    std::deque<int> answers_;
    std::vector<std::string> questions_, told_;
};

TEST_F(SheetOutput, ThreePagesGiveNumberedSheetsEachWithItsOwnMap)
{
    CContactSheetOutput& run = LayOut({"a.jpg", "b&c.jpg", "d.jpg"});
    PrintProgress progress;
    run.progress = &progress;
    EXPECT_EQ(run.Run(), CContactSheetOutput::kWritten);
    EXPECT_EQ(Files(), (std::vector<std::string>{"ImageMap.htm", "ImageMap2.htm", "ImageMap3.htm", "Sheet.jpg",
                                                 "Sheet2.jpg", "Sheet3.jpg"}));
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(told_.empty()) << told_.front();
    EXPECT_EQ(progress.Message(), out_.file("Sheet3.jpg"));
    EXPECT_EQ(progress.Position(), progress.Total()) << "the bar ends full";
    const char* sheets[] = {"Sheet.jpg", "Sheet2.jpg", "Sheet3.jpg"};
    const char* maps[] = {"ImageMap.htm", "ImageMap2.htm", "ImageMap3.htm"};
    const char* links[] = {"a.jpg", "b&amp;c.jpg", "d.jpg"};
    for (int i = 0; i < 3; ++i) {
        QImageReader reader(QString::fromStdString(out_.file(sheets[i])));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(400, 300)) << "each sheet at the output size";
        const std::string html = Read(out_.file(maps[i]));
        EXPECT_EQ(html.rfind(std::string("<img src=\"") + sheets[i] + "\"", 0), 0u) << html;
        EXPECT_NE(html.find(std::string("href=\"") + links[i] + "\""), std::string::npos) << html;
        const PrintCell& cell = state_->pages[static_cast<std::size_t>(i)].front();
        const std::string coords = std::to_string(cell.left) + "," + std::to_string(cell.top) + "," +
                                   std::to_string(cell.left + cell.width) + "," +
                                   std::to_string(cell.top + cell.height);
        EXPECT_NE(html.find("coords=\"" + coords + "\""), std::string::npos) << html;
    }
}

TEST_F(SheetOutput, ExistingFilesAreAskedAboutEachKindApart)
{
    CContactSheetOutput& run = LayOut({"a.jpg", "b.jpg"});
    for (const char* name : {"Sheet.jpg", "Sheet2.jpg", "ImageMap.htm", "ImageMap2.htm"})
        Write(out_.file(name), "old");
    // Yes to all for the pictures still asks for each map; No keeps a map as it was.
    answers_ = {IDC_YES_TO_ALL, IDNO, IDNO};
    EXPECT_EQ(run.Run(), CContactSheetOutput::kWritten);
    ASSERT_EQ(questions_.size(), 3u);
    char expected[512];
    std::snprintf(expected, sizeof expected, PrintString(IDS_FILE_EXISTS).c_str(), out_.file("Sheet.jpg").c_str());
    EXPECT_EQ(questions_[0], expected);
    EXPECT_NE(questions_[1].find("ImageMap.htm"), std::string::npos);
    EXPECT_NE(questions_[2].find("ImageMap2.htm"), std::string::npos);
    EXPECT_NE(Read(out_.file("Sheet2.jpg")), "old") << "written without a question";
    EXPECT_EQ(Read(out_.file("ImageMap.htm")), "old");
    EXPECT_EQ(Read(out_.file("ImageMap2.htm")), "old");
}

TEST_F(SheetOutput, NoKeepsThePictureButStillWritesItsMapAndCancelStops)
{
    CContactSheetOutput& run = LayOut({"a.jpg", "b.jpg"});
    Write(out_.file("Sheet.jpg"), "old");
    Write(out_.file("Sheet2.jpg"), "old");
    answers_ = {IDNO, IDCANCEL};
    EXPECT_EQ(run.Run(), CContactSheetOutput::kStopped);
    EXPECT_EQ(Read(out_.file("Sheet.jpg")), "old");
    EXPECT_EQ(Read(out_.file("Sheet2.jpg")), "old");
    EXPECT_NE(Read(out_.file("ImageMap.htm")).find("Sheet.jpg"), std::string::npos);
    EXPECT_EQ(Files(), (std::vector<std::string>{"ImageMap.htm", "Sheet.jpg", "Sheet2.jpg"}))
        << "nothing of the cancelled page";
}

TEST_F(SheetOutput, ANameWithoutExtensionInADottedFolderKeepsItsPagesThere)
{
    std::filesystem::create_directory(out_.file("v1.2"));
    CContactSheetOutput& run = LayOut({"a.jpg", "b.jpg"}, "v1.2/Sheet");
    run.imageMap = false;
    EXPECT_EQ(run.Run(), CContactSheetOutput::kWritten);
    EXPECT_TRUE(std::filesystem::is_regular_file(out_.file("v1.2/Sheet")));
    EXPECT_TRUE(std::filesystem::is_regular_file(out_.file("v1.2/Sheet2")));
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(SheetOutput, FailuresLeaveNoEmptyOrPartialFile)
{
    {
        CContactSheetOutput& run = LayOut({"a.jpg"});
        run.formatCode = 0x5A5A5A; // no encoder writes it
        EXPECT_EQ(run.Run(), CContactSheetOutput::kFailed);
        EXPECT_EQ(told_, std::vector<std::string>{PrintString(IDS_WRITE_FAILED) + "|" + PrintString(IDS_OUTPUT_ERROR)});
        EXPECT_EQ(Files(), std::vector<std::string>{}) << "no empty sheet, no temporary file";
    }
    told_.clear();
    output_->formatCode = kJpegCode;
    output_->picturePath = out_.file("missing/Sheet.jpg");
    EXPECT_EQ(output_->Run(), CContactSheetOutput::kFailed);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_NE(told_[0].find(out_.file("missing/Sheet.jpg")), std::string::npos);
    EXPECT_EQ(Files(), std::vector<std::string>{});

    PrintProgress progress;
    progress.Cancel();
    output_->progress = &progress;
    output_->picturePath = out_.file("Sheet.jpg");
    EXPECT_EQ(output_->Run(), CContactSheetOutput::kStopped);
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

} // namespace

} // namespace contact_sheet_output_test
