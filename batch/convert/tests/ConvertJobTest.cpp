// The convert tool over real files through the standard picture plug-in: output names, page
// modes, the existing-output rule, data-loss questions, removal of sources and the safety of
// outputs that replace files, judged by ImageMagick, exiftool and the file system; and one
// whole run through the wizard.

#include "batch/tests/BatchTestSupport.h"

#include "batch/BatchResources.h"
#include "batch/convert/ConvertJob.h"
#include "batch/convert/ConvertPages.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "testsupport/FileAttributes.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\ConvertJobTest";
constexpr DWORD kJpeg = QORSTD_FORMAT_JPEG;
constexpr DWORD kTiff = QORSTD_FORMAT_TIFF;
constexpr DWORD kBmp = QORSTD_FORMAT_BMP;

enum : int { kYes = 4206, kYesToAll = 4207, kNo = 4208, kNoToAll = 4209 };

std::string Bytes(const std::string& path)
{
    std::string bytes;
    files::ReadWholeFile(path, &bytes);
    return bytes;
}

int FailingRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

// What the tool tells the catalogue, in order.
class RecordingCatalogue : public IBatchOutputCatalogue {
public:
    void CarryRecord(const DirEntryRefCountPtr& source, const std::string& target, bool replaced) override
    {
        std::string path;
        if (source)
            source->GetDisplayName(path, 0);
        calls.push_back("carry " + path + " > " + target + (replaced ? " replacing" : ""));
    }
    void RegisterWrittenFile(const std::string& path) override { calls.push_back("register " + path); }
    void ForgetFile(const std::string& path) override { calls.push_back("forget " + path); }
    std::vector<std::string> calls;
};

class ConvertRun : public batchtest::PictureRun {
protected:
    ConvertRun() : PictureRun(kKeyPath) {}
    // A question nobody expected is answered No rather than left waiting.
    void SetUp() override
    {
        PictureRun::SetUp();
        AnswerQuestions({});
    }

    // A picture made by ImageMagick from the arguments (one frame per argument), selected.
    std::string Make(const std::string& name, const std::vector<std::string>& frames, bool select = true)
    {
        const std::string path = dir_.file(name);
        std::vector<std::string> arguments = {"convert", "-size", "16x12"};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        arguments.push_back(path);
        Must(arguments);
        if (select)
            Select(path);
        return path;
    }
    static std::vector<std::string> Colours(int count)
    {
        static const char* const names[] = {"xc:red", "xc:lime", "xc:blue", "xc:yellow", "xc:cyan", "xc:magenta"};
        std::vector<std::string> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(names[i % 6]);
        return frames;
    }
    std::unique_ptr<ConvertJob> MakeJob(DWORD format)
    {
        auto job = std::make_unique<ConvertJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->SetPlugIns(manager_.get());
        job->LoadSettings(kKeyPath, dir_.path(), selection_);
        job->TakeFormat(format);
        job->LoadEncoderOptions();
        return job;
    }
    // What the progress page does, without the page.
    static void RunAll(ConvertJob& job)
    {
        bool stop = false;
        for (int i = 0; i < job.GetItemCount() && !stop; ++i)
            job.ProcessFile(i, nullptr, nullptr, &stop);
        job.FinishRun(false);
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        files::ListFolder(dir_.path(), &names);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each page's format and the colour of its first pixel.
    static std::string Pages(const std::string& path)
    {
        return Must({"identify", "-format", "%m %[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)];", path});
    }
    // Confirm questions answered with the buttons in order.
    void AnswerQuestions(std::vector<int> buttons)
    {
        answers_ = std::move(buttons);
        SetDialogShownHook([this](HWND dialog) {
            ++asked_;
            const int button = answers_.empty() ? kNo : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            QTimer::singleShot(0, [dialog, button] {
                qobject_cast<QAbstractButton*>(GetDlgItem(WidgetFromHandle(dialog), button))->click();
            });
        });
    }
    std::vector<int> answers_;
    int asked_ = 0;
};

// Beside the source under the format's extension; a source that is its own output is written
// under a temporary name and then replaced, listed as modified and never removed as an original.
TEST_F(ConvertRun, OutputsGoBesideTheSourceAndASourceThatIsItsOwnOutputIsReplacedInPlace)
{
    const std::string bmp = Make("photo.bmp", {"gradient:red-blue"});
    auto job = MakeJob(kJpeg);
    RunAll(*job);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
    EXPECT_EQ(Must({"identify", "-format", "%m %wx%h", dir_.file("photo.jpg")}), "JPEG 16x12");
    EXPECT_EQ(created_, std::list<std::string>{dir_.file("photo.jpg")});

    selection_ = CDirRefTable();
    const std::string jpeg = dir_.file("photo.jpg");
    Select(jpeg);
    Store("BatchConvertReplaceOriginals", 1);
    AnswerQuestions({kYes});
    auto again = MakeJob(kJpeg);
    RunAll(*again);
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(again->Failures.empty());
    EXPECT_EQ(modified_, std::list<std::string>{jpeg});
    EXPECT_TRUE(deleted_.empty());
    EXPECT_TRUE(files::Exists(jpeg));
    EXPECT_EQ(Names(), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));
}

// A new output takes what its source had besides its bytes (mode, group, attribute, access
// list); a picture converted in place through a link is rewritten where it really is, keeps what
// it had, and the link stays.
TEST_F(ConvertRun, TheOutputKeepsTheSourcesAttributesAndALinkStaysALink)
{
    const std::string bmp = Make("photo.bmp", {"gradient:red-blue"});
    ASSERT_EQ(mkdir(dir_.file("shelf").c_str(), 0755), 0);
    const std::string real = Make("shelf/real.jpg", {"xc:teal"}, false);
    for (const std::string& file : {bmp, real})
        if (const std::string why = testsupport::DressAsSharedPicture(file); !why.empty())
            GTEST_SKIP() << why;
    const std::string link = dir_.file("linked.jpg");
    ASSERT_EQ(symlink("shelf/real.jpg", link.c_str()), 0);
    const std::string shared = testsupport::DescribeAttributes(bmp);
    const std::string realKept = testsupport::DescribeAttributes(real);
    const std::string before = Bytes(real);

    auto job = MakeJob(kJpeg);
    RunAll(*job);
    ASSERT_TRUE(job->Failures.empty()) << job->Failures.front();
    EXPECT_EQ(testsupport::DescribeAttributes(dir_.file("photo.jpg")), shared);

    selection_ = CDirRefTable();
    Select(link);
    Store("BatchConvertReplaceOriginals", 1);
    AnswerQuestions({kYes});
    auto again = MakeJob(kJpeg);
    RunAll(*again);
    ASSERT_TRUE(again->Failures.empty()) << again->Failures.front();
    EXPECT_TRUE(files::IsSymlink(link)) << "the link stays a link";
    EXPECT_NE(Bytes(real), before) << "the picture where it really is was rewritten";
    EXPECT_EQ(testsupport::DescribeAttributes(real), realKept);
    EXPECT_EQ(Names(), (std::vector<std::string>{"linked.jpg", "photo.bmp", "photo.jpg", "shelf"}));
}

// Separate outputs are numbered with as many digits as the page count has; the first page
// alone keeps the plain name.
TEST_F(ConvertRun, SeparatePagesAreNumberedByThePageCountsDigits)
{
    const struct {
        int pages;
        int selection;
        std::vector<std::string> outputs;
    } cases[] = {
        {12, ConvertJob::kAllPages,
         {"photo.tif", "photo_p01.jpg", "photo_p02.jpg", "photo_p03.jpg", "photo_p04.jpg", "photo_p05.jpg",
          "photo_p06.jpg", "photo_p07.jpg", "photo_p08.jpg", "photo_p09.jpg", "photo_p10.jpg", "photo_p11.jpg",
          "photo_p12.jpg"}},
        {9, ConvertJob::kAllPages,
         {"photo.tif", "photo_p1.jpg", "photo_p2.jpg", "photo_p3.jpg", "photo_p4.jpg", "photo_p5.jpg", "photo_p6.jpg",
          "photo_p7.jpg", "photo_p8.jpg", "photo_p9.jpg"}},
        {3, ConvertJob::kFirstPage, {"photo.jpg", "photo.tif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        for (const std::string& name : Names())
            files::DeleteFile(dir_.file(name));
        selection_ = CDirRefTable();
        Make("photo.tif", Colours(c.pages));
        auto job = MakeJob(kJpeg);
        job->PageSelection = c.selection;
        RunAll(*job);
        EXPECT_TRUE(job->Failures.empty());
        EXPECT_EQ(Names(), c.outputs);
    }
}

// Standard mode keeps a file's pages in one output; merged mode puts every page of every file,
// in selection order, into one output named after the first, with the newest source's time.
TEST_F(ConvertRun, StandardKeepsPagesAndMergedJoinsFilesInOrder)
{
    const std::string a = Make("a.tif", {"xc:red", "xc:lime", "xc:blue"});
    auto standard = MakeJob(kTiff);
    standard->UseOutputFolder = 1;
    standard->OutputFolder = dir_.file("out");
    ASSERT_EQ(files::CreateFolder(standard->OutputFolder), ERROR_SUCCESS);
    ASSERT_EQ(standard->EncoderCanWritePages, 1);
    RunAll(*standard);
    EXPECT_EQ(Pages(dir_.file("out/a.tif")), "TIFF 255,0,0;TIFF 0,255,0;TIFF 0,0,255;");

    const std::string b = Make("b.png", {"xc:yellow"});
    const std::string c = Make("c.tif", {"xc:cyan", "xc:magenta"});
    Must({"touch", "-d", "2020-01-01 10:00:00", a});
    Must({"touch", "-d", "2021-06-01 12:00:00", b});
    Must({"touch", "-d", "2019-01-01 10:00:00", c});
    auto merged = MakeJob(kTiff);
    merged->PageOutputMode = ConvertJob::kMerged;
    merged->UseOutputFolder = 1;
    merged->OutputFolder = dir_.file("merged");
    ASSERT_EQ(files::CreateFolder(merged->OutputFolder), ERROR_SUCCESS);
    RunAll(*merged);
    EXPECT_TRUE(merged->Failures.empty());
    const std::string output = dir_.file("merged/a.tif");
    EXPECT_EQ(Pages(output), "TIFF 255,0,0;TIFF 0,255,0;TIFF 0,0,255;TIFF 255,255,0;TIFF 0,255,255;TIFF 255,0,255;");
    EXPECT_EQ(Must({"stat", "-c", "%Y", output}), Must({"stat", "-c", "%Y", b}));
    EXPECT_EQ(merged->OutputFiles, std::vector<std::string>{output});
}

// The existing-output rule: skip leaves the line and the old file, replace writes over it,
// rename takes the first free "_<n>", and when "_2" to "_98" are all taken the page is skipped.
TEST_F(ConvertRun, ExistingOutputsFollowTheRule)
{
    Make("photo.bmp", {"xc:red"});
    const std::string output = dir_.file("photo.jpg");
    const struct {
        int rule;
        bool takeAllNames;
        std::string written;
        std::string line;
    } cases[] = {
        {ConvertJob::kSkip, false, "", "photo.jpg - 略過 (輸出檔案已經存在)。"},
        {ConvertJob::kReplace, false, "photo.jpg", ""},
        {ConvertJob::kRename, false, "photo_2.jpg", ""},
        {ConvertJob::kRename, true, "", "photo.jpg - 略過 (沒有可用的輸出檔名)。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Must({"sh", "-c", "rm -f \"$0\"/photo_*.jpg; printf old > \"$0\"/photo.jpg", dir_.path()});
        if (c.takeAllNames)
            for (int n = 2; n < 99; ++n)
                Must({"touch", dir_.file("photo_" + std::to_string(n) + ".jpg")});
        created_.clear();
        modified_.clear();
        auto job = MakeJob(kJpeg);
        job->Overwrite = c.rule;
        RunAll(*job);
        EXPECT_EQ(job->Failures.empty() ? "" : job->Failures.front(), c.line);
        EXPECT_EQ(job->OutputFiles.empty() ? "" : job->OutputFiles.front(), c.written.empty() ? "" : dir_.file(c.written));
        if (c.rule != ConvertJob::kReplace)
            EXPECT_EQ(Must({"cat", output}), "old");
        else
            EXPECT_EQ(modified_, std::list<std::string>{output});
    }
}

// Asked, "Yes to all" answers every later existing output without another question.
TEST_F(ConvertRun, YesToAllStopsAsking)
{
    for (const char* name : {"a", "b", "c"}) {
        Make(std::string(name) + ".bmp", {"xc:blue"});
        Must({"sh", "-c", "printf old > \"$0\"", dir_.file(std::string(name) + ".jpg")});
    }
    AnswerQuestions({kYesToAll});
    auto job = MakeJob(kJpeg);
    RunAll(*job);
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(job->Failures.empty());
    EXPECT_EQ(modified_.size(), 3u);
    EXPECT_EQ(Must({"identify", "-format", "%m", dir_.file("c.jpg")}), "JPEG");
}

// With "replace originals" a converted source goes and is listed; a source whose output
// failed stays.
TEST_F(ConvertRun, ReplacingOriginalsRemovesOnlyConvertedSources)
{
    const std::string good = Make("good.png", {"xc:red"});
    const std::string broken = dir_.file("broken.png");
    Must({"sh", "-c", "printf 'not a picture' > \"$0\"", broken});
    Select(broken);
    Store("BatchConvertReplaceOriginals", 1);
    auto job = MakeJob(kJpeg);
    RecordingCatalogue catalogue;
    job->SetCatalogue(&catalogue);
    RunAll(*job);
    const std::string output = dir_.file("good.jpg");
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"carry " + good + " > " + output, "register " + output,
                                                         "forget " + good}));
    EXPECT_FALSE(files::Exists(good));
    EXPECT_EQ(deleted_, std::list<std::string>{good});
    EXPECT_TRUE(files::Exists(broken));
    ASSERT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(job->Failures[0].rfind("broken.png : ", 0), 0u) << job->Failures[0];
}

// A merged output that cannot be put in place leaves the old output and every source as they
// were: the sources go only once the output is there.
TEST_F(ConvertRun, AMergedOutputThatFailsToLandKeepsEverySource)
{
    const std::string a = Make("a.tif", {"xc:red"});
    const std::string b = Make("b.tif", {"xc:lime", "xc:blue"});
    const std::string output = dir_.file("out/a.tif");
    ASSERT_EQ(files::CreateFolder(dir_.file("out")), ERROR_SUCCESS);
    Must({"sh", "-c", "printf old > \"$0\"", output});
    const std::string before = Must({"sha256sum", a, b});
    Store("BatchConvertReplaceOriginals", 1);
    Store("BatchConvertOverwrite", ConvertJob::kReplace);
    auto job = MakeJob(kTiff);
    job->PageOutputMode = ConvertJob::kMerged;
    job->UseOutputFolder = 1;
    job->OutputFolder = dir_.file("out");
    SetBatchRenameForTesting(FailingRename);
    RunAll(*job);
    EXPECT_EQ(Must({"sha256sum", a, b}), before);
    EXPECT_TRUE(deleted_.empty());
    EXPECT_EQ(Must({"cat", output}), "old");
    ASSERT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(job->Failures[0], "a.tif - 無法以新檔案取代輸出檔案，原有檔案保持不變。");
    std::vector<std::string> names;
    files::ListFolder(dir_.file("out"), &names);
    EXPECT_EQ(names, std::vector<std::string>{"a.tif"});
}

// A merged run whose first file opens nothing still writes the later files' pages.
TEST_F(ConvertRun, AMergedOutputOpensWithTheFirstFileThatSucceeds)
{
    const std::string broken = dir_.file("a.tif");
    Must({"sh", "-c", "printf 'not a picture' > \"$0\"", broken});
    Select(broken);
    Make("b.tif", {"xc:red"});
    Make("c.tif", {"xc:blue"});
    auto job = MakeJob(kTiff);
    job->PageOutputMode = ConvertJob::kMerged;
    job->UseOutputFolder = 1;
    job->OutputFolder = dir_.file("out");
    ASSERT_EQ(files::CreateFolder(job->OutputFolder), ERROR_SUCCESS);
    RunAll(*job);
    EXPECT_EQ(job->Failures.size(), 1u);
    EXPECT_EQ(Pages(dir_.file("out/b.tif")), "TIFF 255,0,0;TIFF 0,0,255;");
}

// Metadata and profiles go with the picture where the format keeps them; where it cannot, the
// question comes once a run with "No to all", and every file with metadata gets its line.
TEST_F(ConvertRun, DataTheFormatCannotKeepIsAskedAbout)
{
    const std::string a = Make("a.jpg", {"xc:red"});
    const std::string b = Make("b.jpg", {"xc:lime"});
    for (const std::string& path : {a, b})
        Must({"exiftool", "-q", "-overwrite_original", "-Artist=Someone", "-Make=Maker", path});
    auto keeps = MakeJob(QORSTD_FORMAT_PNG);
    RunAll(*keeps);
    EXPECT_TRUE(keeps->Failures.empty());
    EXPECT_EQ(Must({"exiftool", "-s3", "-Make", dir_.file("a.png")}), "Maker\n");

    AnswerQuestions({kNoToAll});
    auto loses = MakeJob(kBmp);
    RunAll(*loses);
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(loses->Failures,
              (std::vector<std::string>{"a.jpg : 略過 (將會丟失元資料)", "b.jpg : 略過 (將會丟失元資料)"}));
    EXPECT_FALSE(files::Exists(dir_.file("a.bmp")));
}

// A portrait photo stored sideways (orientation 6) is converted from its upright pixels: every
// output says orientation 1, so other readers show it upright and do not turn it again.
TEST_F(ConvertRun, APortraitStoredSidewaysComesOutUpright)
{
    const std::string photo = Make("portrait.jpg", {"gradient:red-blue"});
    Must({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", photo});
    auto job = MakeJob(QORSTD_FORMAT_TIFF);
    RunAll(*job);
    ASSERT_TRUE(job->Failures.empty()) << job->Failures.front();
    const std::string output = dir_.file("portrait.tif");
    EXPECT_EQ(Must({"exiftool", "-s3", "-n", "-Orientation", output}), "1\n");
    EXPECT_EQ(Must({"convert", output, "-auto-orient", "-format", "%wx%h", "info:"}), "12x16");
}

// Without an encoder for the chosen format the run does not start.
TEST_F(ConvertRun, AFormatWithoutEncoderRefusesTheRun)
{
    Make("photo.bmp", {"xc:red"});
    auto job = MakeJob(LVX_FORMAT_CODE('N', 'O', 'N', 'E'));
    std::string why;
    EXPECT_FALSE(job->CanStart(&why));
    EXPECT_EQ(why, BatchString(IDS_NO_ENCODER_FOR_FORMAT));
    auto jpeg = MakeJob(kJpeg);
    EXPECT_TRUE(jpeg->CanStart(&why));
}

// The settings come back as stored, with the documented defaults, and are written after
// Finish only.
TEST_F(ConvertRun, SettingsRoundTripWithTheirDefaults)
{
    Make("photo.bmp", {"xc:red"});
    ConvertJob job(nullptr, &modified_, &created_, &deleted_, "");
    job.LoadSettings(kKeyPath, "/pictures", selection_);
    EXPECT_EQ(job.PreserveTimeStamps, 1);
    EXPECT_EQ(job.VectorResolution, 1);
    EXPECT_EQ(job.OutputFolder, "/pictures");
    EXPECT_EQ(job.PageOutputMode, ConvertJob::kStandard);
    job.Overwrite = ConvertJob::kRename;
    job.FormatID = kTiff;
    job.OutputFolder = "/elsewhere";
    job.SaveSettings();
    ConvertJob again(nullptr, &modified_, &created_, &deleted_, "");
    again.LoadSettings(kKeyPath, "/pictures", selection_);
    EXPECT_EQ(again.Overwrite, ConvertJob::kRename);
    EXPECT_EQ(again.FormatID, kTiff);
    EXPECT_EQ(again.OutputFolder, "/elsewhere");
}

// The wizard: the format list has one row per format of the encoders, the stored format is
// chosen, and with "accept defaults" Next converts at once.
TEST_F(ConvertRun, TheWizardListsFormatsAndStartsAtOnce)
{
    Make("photo.bmp", {"xc:red"});
    Store("BatchConvertFormatID", kJpeg);
    Store("BatchConvertSkipOptions", 1);
    ConvertJob job(nullptr, &modified_, &created_, &deleted_, "");
    job.SetPlugIns(manager_.get());
    QStringList rows;
    QString chosen, next;
    OnWizard([&](PropertySheet* sheet) {
        auto* format = static_cast<CConvertFormatDialog*>(sheet->Page(0));
        QListWidget* list = format->FormatTab()->List();
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text().section('\t', 0, 0);
        chosen = list->currentItem() ? list->currentItem()->text() : QString();
        next = sheet->Button(ID_WIZNEXT)->text();
        When(
            [sheet] {
                auto* progress = static_cast<BatchProgressPage*>(sheet->Page(3));
                return sheet->ActiveIndex() >= 3 && !progress->IsRunning() && sheet->Button(ID_WIZFINISH)->isEnabled();
            },
            [sheet] { sheet->Button(ID_WIZFINISH)->click(); });
        sheet->PressNext();
    });
    EXPECT_EQ(job.Run(kKeyPath, dir_.path(), selection_), ID_WIZFINISH);
    EXPECT_EQ(rows, (QStringList{"BMP", "GIF", "JPG", "PNG", "TIFF"}));
    EXPECT_TRUE(chosen.startsWith("JPG")) << chosen.toStdString();
    EXPECT_EQ(next.toStdString(), BatchString(IDS_START_CONVERT));
    EXPECT_EQ(Must({"identify", "-format", "%m", dir_.file("photo.jpg")}), "JPEG");
}

} // namespace
