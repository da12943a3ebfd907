// The print job over a file printer: pages, copies and ranges, cancel, printers without bitmap
// support, the JPEG pass-through, and the PDF documents as independent readers see them; and jobs
// through a private print server: one with the chosen settings, one to a queue without a driver,
// one whose document the server refuses.

#include "printing/PrintJob.h"
#include "printing/PrintResources.h"
#include "printing/tests/PrivateCupsd.h"
#include "printing/tests/RenderFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using printtest::Answers;

namespace {

struct DeviceRecord {
    std::vector<std::string> texts;
    int pictures = 0;
    int pagesEnded = 0;
    std::vector<std::string> delivered;
    std::function<void(const std::string&)> onText;
};

class RecordingFileDevice : public FilePrintDevice {
public:
    RecordingFileDevice(const std::string& folder, const DeviceMetrics& metrics, DeviceRecord* record, bool takesJpeg)
        : FilePrintDevice(folder, metrics), record_(record), takesJpeg_(takesJpeg)
    {
    }
    ~RecordingFileDevice() override
    {
        record_->pagesEnded = PagesEnded();
        record_->delivered = Delivered();
    }
    bool AcceptsJpeg() override { return takesJpeg_; }
    void DrawPicture(const QRect& target, const QImage& picture) override
    {
        ++record_->pictures;
        FilePrintDevice::DrawPicture(target, picture);
    }
    void DrawText(const QRect& rect, const QString& text, int flags) override
    {
        record_->texts.push_back(text.toStdString());
        FilePrintDevice::DrawText(rect, text, flags);
        if (record_->onText)
            record_->onText(text.toStdString());
    }

private:
    DeviceRecord* record_;
    bool takesJpeg_;
};

std::string Output(const std::vector<QString>& argv)
{
    QProcess process;
    process.start(argv.front(), QStringList(argv.begin() + 1, argv.end()));
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return "(failed)";
    return (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr int kInkDpi = 36;

// Where the first page of a PDF document is not white, in pixels at kInkDpi (pdftoppm draws it).
QRect InkBox(const std::string& pdf)
{
    testsupport::TempDir dir;
    const std::string root = dir.file("page");
    Output({"pdftoppm", "-r", QString::number(kInkDpi), "-f", "1", "-l", "1", "-singlefile", "-png",
            QString::fromStdString(pdf), QString::fromStdString(root)});
    const QImage page(QString::fromStdString(root + ".png"));
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 600)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

class PrintJobs : public printtest::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        SetPrintDeviceMaker([this](const std::string&, const DeviceMetrics& metrics) {
            auto device = std::make_unique<RecordingFileDevice>(out_.path(), metrics, &record_, takesJpeg_);
            device->SetRasterCaps(caps_);
            return std::unique_ptr<PrintDevice>(std::move(device));
        });
    }

    void TearDown() override
    {
        SetPrintDeviceMaker(nullptr);
        RenderFixture::TearDown();
    }

    // Full pages of the pictures, one a page, with the header given.
    void LayOut(int pictures, const std::string& header, int width = 200, int height = 150)
    {
        for (int i = 0; i < pictures; ++i)
            AddPicture(WriteJpeg("p" + std::to_string(i) + ".jpg", width, height));
        state_->mode = 1;
        state_->fullPage.fUseHeader = header.empty() ? 0 : 1;
        state_->fullPage.strHdrText = header;
        state_->CreateTextFonts();
        state_->RunFullPagePass();
        ASSERT_EQ(state_->pageCount, pictures);
        renderer_->firstLayoutDone = true;
    }

    int Print(int from, int to, int copies = 1, PrintProgress* progress = nullptr, const std::string& printer = "file")
    {
        CPrintJob job(*state_, *renderer_);
        job.printer = printer;
        job.title = "Lumvex";
        job.from = from;
        job.to = to;
        job.copies = copies;
        job.progress = progress;
        return job.Run();
    }

    static bool Have(const char* tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

    testsupport::TempDir out_;
    DeviceRecord record_;
    DWORD caps_ = kAllRasterCaps;
    bool takesJpeg_ = false;
};

TEST_F(PrintJobs, ARangeWithCopiesPrintsEachPageItsCopiesInOrder)
{
    LayOut(4, "<頁碼>");
    EXPECT_EQ(Print(2, 3, 2), 1);
    EXPECT_EQ(record_.texts, (std::vector<std::string>{"2", "2", "3", "3"}));
    EXPECT_EQ(record_.pictures, 4);
    EXPECT_EQ(record_.pagesEnded, 4);
    ASSERT_EQ(record_.delivered.size(), 1u);
}

// Without progress (a hidden run) nothing asks to stop, so every page prints.
TEST_F(PrintJobs, CancelStopsBeforeTheNextPageAndStillEndsTheDocument)
{
    LayOut(3, "<頁碼>");
    Answers answers;
    PrintProgress progress;
    record_.onText = [&](const std::string&) { progress.Cancel(); };
    EXPECT_EQ(Print(1, 3, 1, &progress), 1);
    EXPECT_EQ(record_.pagesEnded, 1);
    ASSERT_EQ(record_.delivered.size(), 1u);
    if (Have("pdfinfo")) {
        EXPECT_NE(Output({"pdfinfo", QString::fromStdString(record_.delivered[0])}).find("Pages:           1"),
                  std::string::npos);
    }

    EXPECT_TRUE(answers.texts.empty());

    record_ = DeviceRecord();
    EXPECT_EQ(Print(1, 3), 1);
    EXPECT_EQ(record_.pagesEnded, 3);
}

TEST_F(PrintJobs, APrinterWithoutBitmapsPrintsTheTextsAndOneMessageForEachPicture)
{
    LayOut(3, "<頁碼>");
    caps_ = RC_STRETCHDIB;
    Answers answers;
    EXPECT_EQ(Print(1, 3), 1);
    EXPECT_EQ(record_.texts, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(record_.pictures, 0);
    EXPECT_EQ(answers.texts, std::vector<std::string>(3, PrintString(IDS_NO_BITMAP_SUPPORT)));
}

// A JPEG handed through reaches the print server's queue as its own bytes at the size and place
// the layout gave it (6 x 4 inches at the sheet's top left, not the whole sheet, nothing cut),
// where the same picture printed the bitmap way lands.
TEST_F(PrintJobs, AJpegReachesTheQueueAsItsOwnBytesWhereItWouldBeDrawn)
{
    if (printtest::PrivateCupsd::Program().empty() || !Have("pdftoppm"))
        GTEST_SKIP() << "cupsd (package cups) or pdftoppm (package poppler-utils) is missing";
    SetPrintDeviceMaker(nullptr);
    const std::string captured = out_.file("captured.pdf");
    printtest::PrivateCupsd server({{"Photo", false, true, true, captured}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering(); }, 10000));
    state_->fullPage.nSize = kSize6x4;
    state_->fullPage.nPosition = 0;
    LayOut(1, "", 300, 200);
    const std::string jpeg = FileBytes(pictures_[0]->GetSourceName());
    const auto printed = [&](int exif) {
        std::filesystem::remove(captured);
        state_->fullPage.bUseExifPrinting = exif;
        EXPECT_EQ(Print(1, 1, 1, nullptr, "Photo"), kJobPrinted);
        EXPECT_TRUE(uitest::RunUntil([&] { return std::filesystem::exists(captured); }, 20000));
        return FileBytes(captured);
    };
    EXPECT_NE(printed(1).find(jpeg), std::string::npos) << "the file's own bytes";
    const QRect passed = InkBox(captured);
    EXPECT_EQ(printed(0).find(jpeg), std::string::npos);
    const QRect drawn = InkBox(captured);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_LT(drawn.width(), 8.5 * kInkDpi * 0.75) << "a picture smaller than the sheet";
    const int a[] = {passed.left(), passed.top(), passed.right(), passed.bottom()};
    const int b[] = {drawn.left(), drawn.top(), drawn.right(), drawn.bottom()};
    for (int edge = 0; edge < 4; ++edge)
        EXPECT_NEAR(a[edge], b[edge], 1) << edge;

    // Resampled, it goes the bitmap way.
    state_->fullPage.netDPI = 150;
    state_->fullPage.nFilter = 5;
    EXPECT_EQ(printed(1).find(jpeg), std::string::npos);
}

TEST_F(PrintJobs, PageTwoOfFiveShowsItsNumberAndTheCount)
{
    if (!Have("pdftotext"))
        GTEST_SKIP() << "pdftotext is missing";
    // A Latin face: the digits of the CJK default face are drawn but not read back by pdftotext.
    std::strcpy(state_->fullPage.fntHeader.lfFaceName, "DejaVu Sans");
    LayOut(5, "Page <頁碼> of <頁數>");
    EXPECT_EQ(Print(1, 5), 1);
    ASSERT_EQ(record_.delivered.size(), 1u);
    const std::string text = Output({"pdftotext", "-f", "2", "-l", "2", QString::fromStdString(record_.delivered[0]), "-"});
    EXPECT_NE(text.find("Page 2 of 5"), std::string::npos) << text;
}

TEST_F(PrintJobs, ThreePicturesGiveAPdfOfThreePagesOfTheChosenSize)
{
    if (!Have("pdfinfo") || !Have("qpdf"))
        GTEST_SKIP() << "pdfinfo or qpdf is missing";
    DeviceMetrics a4;
    a4.physicalWidth = 2480;
    a4.physicalHeight = 3508;
    a4.logPixelsX = a4.logPixelsY = 300;
    a4.physicalOffsetX = a4.physicalOffsetY = 50;
    state_->SetPageMetrics(a4);
    LayOut(3, "");
    EXPECT_EQ(Print(1, 3), 1);
    ASSERT_EQ(record_.delivered.size(), 1u);
    const QString pdf = QString::fromStdString(record_.delivered[0]);
    const std::string info = Output({"pdfinfo", pdf});
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(Output({"qpdf", "--check", pdf}).find("No syntax or stream encoding errors"), std::string::npos);
}

// The job reaches a real spooler: the queue receives one PDF of the pages, each drawn once,
// with the printer's settings and the copies as the job's options.
TEST_F(PrintJobs, AJobThroughAPrivateServerArrivesAsOnePdfWithTheChosenSettings)
{
    if (printtest::PrivateCupsd::Program().empty() || !Have("pdfinfo"))
        GTEST_SKIP() << "cupsd (package cups) or pdfinfo is missing";
    SetPrintDeviceMaker(nullptr);  // the spooler, not the file printer
    const std::string captured = out_.file("captured.pdf");
    printtest::PrivateCupsd server({{"Photo", false, true, true, captured}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering(); }, 10000));
    DEVMODE settings{};
    std::strcpy(settings.dmFormName, "iso_a4_210x297mm");
    ASSERT_TRUE(GetPrinterDefaults("Photo", &settings));
    settings.dmOrientation = DMORIENT_LANDSCAPE;
    settings.dmColor = DMCOLOR_MONOCHROME;
    settings.dmDuplex = DMDUP_VERTICAL;
    state_->ChangePageSize("Photo", &settings);
    ASSERT_GT(state_->pageWidth, state_->pageHeight) << "a landscape sheet";
    LayOut(3, "");
    EXPECT_EQ(Print(1, 3, 2, nullptr, "Photo"), kJobPrinted);
    ASSERT_TRUE(uitest::RunUntil([&] { return std::filesystem::exists(captured); }, 20000)) << "the queue printed";
    const std::string info = Output({"pdfinfo", QString::fromStdString(captured)});
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
    const std::string options = printtest::CapturedOptions(captured);
    EXPECT_EQ(options.rfind("2\n", 0), 0u) << options; // the copies
    for (const char* option :
         {"media=iso_a4_210x297mm", "orientation-requested=4", "print-color-mode=monochrome",
          "sides=two-sided-long-edge", "multiple-document-handling=separate-documents-collated-copies"})
        EXPECT_NE(options.find(option), std::string::npos) << option << " in " << options;
}

// A queue without a driver would hand PDF to a device that may speak anything else: the job is
// refused before the server makes one.
TEST_F(PrintJobs, AQueueWithoutADriverIsRefusedAndGetsNoJob)
{
    if (printtest::PrivateCupsd::Program().empty())
        GTEST_SKIP() << "cupsd (package cups) is missing";
    SetPrintDeviceMaker(nullptr);
    printtest::PrivateCupsd server({{"Raw", false, true, true, out_.file("captured"), true}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering(); }, 10000));
    LayOut(1, "");
    EXPECT_EQ(Print(1, 1, 1, nullptr, "Raw"), kJobNotStarted);
    cups_job_t* jobs = nullptr;
    EXPECT_EQ(cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Raw", 0, CUPS_WHICHJOBS_ALL), 0);
    cupsFreeJobs(0, jobs);
}

// A server that takes the job but not its document: the run says the pages never arrived, in the
// server's words.
TEST_F(PrintJobs, ADocumentTheServerRefusesIsNotReportedAsPrinted)
{
    if (printtest::PrivateCupsd::Program().empty())
        GTEST_SKIP() << "cupsd (package cups) is missing";
    SetPrintDeviceMaker(nullptr);
    printtest::PrivateCupsd server({{"Photo", false, true, true, out_.file("captured")}}, "MaxRequestSize 4k\n");
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering(); }, 10000));
    LayOut(2, "");
    CPrintJob job(*state_, *renderer_);
    job.printer = "Photo";
    job.title = "Lumvex";
    job.to = 2;
    EXPECT_EQ(job.Run(), kJobNotDelivered);
    EXPECT_NE(job.failure.find("Too Large"), std::string::npos) << job.failure;
}

}  // namespace
