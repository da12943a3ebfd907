// The resize tool: the fit and size arithmetic in tables, and whole runs of the wizard over
// real JPEG files written through the standard picture plug-in, judged by identify, exiftool
// and stat: sizes, kept EXIF and profile, kept times, the read-only question, the settings
// written only after Finish, and a write that fails in the middle.

#include "BatchTestSupport.h"

#include "batch/BatchResources.h"
#include "batch/ResizeJob.h"
#include "batch/ResizePages.h"
#include "core/RegKey.h"
#include "model/testing/TestContext.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "writing/BatchOutput.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace resize_job_test {

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\ResizeJobTest";

// ---- The arithmetic ----

TEST(ResizeArithmetic, FitToBoxInEveryMode)
{
    const struct {
        PictureSize picture, box;
        int mode;
        PictureSize result;
    } cases[] = {
        {{1600, 1200}, {800, 600}, ResizeJob::kFitInside, {800, 600}},   // equal ratios: by width
        {{1600, 1200}, {800, 600}, ResizeJob::kFitCover, {800, 600}},    // equal ratios: by height
        {{1600, 1200}, {800, 800}, ResizeJob::kFitCover, {1066, 800}},   // 1066.67 cut
        {{1600, 1200}, {800, 800}, ResizeJob::kFitInside, {800, 600}},
        {{1000, 500}, {333, 999}, ResizeJob::kFitWidth, {333, 166}},
        {{1000, 500}, {999, 100}, ResizeJob::kFitHeight, {200, 100}},
        {{500, 1000}, {800, 600}, ResizeJob::kFitInside, {300, 600}},
        {{500, 1000}, {800, 600}, ResizeJob::kFitCover, {800, 1600}},
        {{500, 1000}, {800, 600}, 4, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " mode " << c.mode);
        const PictureSize got = ResizeJob::FitToBox(c.picture, c.box, c.mode);
        EXPECT_EQ(got.width, c.result.width);
        EXPECT_EQ(got.height, c.result.height);
    }
}

struct SizeCase {
    const char* name;
    std::function<void(ResizeJob&)> set;
    PictureSize picture;
    bool accepted;
    PictureSize result;
    UINT failure;  // 0: none
};

TEST(ResizeArithmetic, NewSizeOfEachOperation)
{
    const SizeCase cases[] = {
        {"percent rounds halves away from zero", [](ResizeJob& j) { j.Operation = 0, j.Percent = 50; },
         {101, 51}, true, {51, 26}, 0},
        {"percent of the width only", [](ResizeJob& j) { j.Operation = 0, j.Percent = 50, j.PercentApplyTo = 0; },
         {101, 51}, true, {51, 51}, 0},
        {"percent of the height only", [](ResizeJob& j) { j.Operation = 0, j.Percent = 200, j.PercentApplyTo = 1; },
         {101, 51}, true, {101, 102}, 0},
        {"percent leaving no pixel", [](ResizeJob& j) { j.Operation = 0, j.Percent = 1; }, {40, 30}, false, {},
         IDS_PIXEL_RANGE},
        {"pixels without aspect, width 0 kept",
         [](ResizeJob& j) { j.Operation = 1, j.KeepAspect = 0, j.PixelWidth = 0, j.PixelHeight = 300; }, {640, 480},
         true, {640, 300}, 0},
        {"pixels fitted inside", [](ResizeJob& j) { j.Operation = 1; }, {1600, 1200}, true, {800, 600}, 0},
        {"enlarge only refuses a smaller target", [](ResizeJob& j) { j.Operation = 1, j.EnlargeReduce = 0; },
         {1600, 1200}, false, {}, IDS_TOO_LARGE_FOR_ENLARGE},
        {"enlarge only takes a larger target", [](ResizeJob& j) { j.Operation = 1, j.EnlargeReduce = 0; },
         {400, 300}, true, {800, 600}, 0},
        {"reduce only refuses a larger target", [](ResizeJob& j) { j.Operation = 1, j.EnlargeReduce = 1; },
         {400, 300}, false, {}, IDS_TOO_SMALL_FOR_REDUCE},
        {"print inches at 300 dpi", [](ResizeJob& j) { j.Operation = 2, j.KeepAspectForPrint = 0; }, {17, 5}, true,
         {1800, 1200}, 0},
        {"print centimetres at 300 dpi",
         [](ResizeJob& j) { j.Operation = 2, j.KeepAspectForPrint = 0, j.Unit = 1, j.PrintWidth = 15.24,
                            j.PrintHeight = 10.16; },
         {17, 5}, true, {1800, 1200}, 0},
        {"print fitted inside", [](ResizeJob& j) { j.Operation = 2; }, {1000, 1000}, true, {1200, 1200}, 0},
        {"print below one dot", [](ResizeJob& j) { j.Operation = 2, j.Resolution = 9; }, {1000, 1000}, false, {},
         IDS_PIXEL_RANGE},
        {"another operation keeps the size", [](ResizeJob& j) { j.Operation = 7; }, {33, 44}, true, {33, 44}, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeJob job(nullptr, nullptr, nullptr, nullptr, "");
        c.set(job);
        PictureSize got;
        EXPECT_EQ(job.ComputeNewSize(c.picture, "/p/photo.jpg", &got), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(got.width, c.result.width);
            EXPECT_EQ(got.height, c.result.height);
            EXPECT_TRUE(job.Failures.empty());
        } else {
            EXPECT_EQ(job.Failures, (std::vector<std::string>{"photo.jpg : " + BatchString(c.failure)}));
        }
    }
}

// ---- Runs over real files ----

int FailingRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

class ResizeRun : public batchtest::PictureRun {
protected:
    ResizeRun() : PictureRun(kKeyPath) {}

    // A JPEG with an sRGB profile and, when asked, EXIF tags; the first of each kind is made by
    // the tools, later ones are copies (exiftool is slow to start).
    std::string MakeJpeg(const std::string& name, int width, int height, bool withExif = false)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string model = dir_.file("model-" + size + (withExif ? "-exif" : "") + ".jpeg");
        if (!files::Exists(model)) {
            Must({"convert", "-size", size, "gradient:red-blue", "-profile", Profile(), model});
            if (withExif)
                Must({"exiftool", "-q", "-overwrite_original", "-Make=Qor Test", "-Model=Resize 1",
                      "-DateTimeOriginal=2021:03:04 05:06:07", model});
        }
        const std::string path = dir_.file(name);
        Must({"cp", model, path});
        Select(path);
        return path;
    }
    std::string Profile()
    {
        const std::string path = dir_.file("srgb.icc");
        if (files::Exists(path))
            return path;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsUInt32Number size = 0;
        EXPECT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
        std::string bytes(size, '\0');
        EXPECT_TRUE(cmsSaveProfileToMem(srgb, bytes.data(), &size));
        cmsCloseProfile(srgb);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Identify(const std::string& path) { return Must({"identify", "-format", "%wx%h", path}); }
    // One row per file: make, original date and whether a profile is there, tab-separated.
    static std::string ExifRows(const std::vector<std::string>& paths)
    {
        std::vector<std::string> arguments = {"exiftool", "-T", "-Make", "-DateTimeOriginal", "-ProfileClass"};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        return Must(arguments);
    }

    // A run that presses Next on the settings page (and, when asked, Finish at the end).
    int RunWizard(ResizeJob& job, bool pressFinish = true)
    {
        OnWizard([pressFinish](PropertySheet* sheet) {
            if (pressFinish)
                When([sheet] { return sheet->Button(ID_WIZFINISH)->isEnabled(); },
                     [sheet] { sheet->Button(ID_WIZFINISH)->click(); });
            sheet->PressNext();
        });
        return job.Run(kKeyPath, dir_.path(), selection_);
    }

    // A run that presses Next, and Finish on the finish page once its list is read.
    int RunToFinishPage(ResizeJob& job, std::string* listed, std::function<void(HWND)> later = {})
    {
        OnWizard(
            [listed](PropertySheet* sheet) {
                When([sheet] { return sheet->ActiveIndex() == 2; },
                     [sheet, listed] {
                         *listed = GetDlgItemText(sheet->Page(2), 4251);
                         sheet->Button(ID_WIZFINISH)->click();
                     });
                sheet->PressNext();
            },
            std::move(later));
        return job.Run(kKeyPath, dir_.path(), selection_);
    }

    std::unique_ptr<ResizeJob> MakeJob()
    {
        auto job = std::make_unique<ResizeJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->SetPlugIns(manager_.get());
        return job;
    }
};

// Half sizes by percentage, written over the sources with their EXIF, profile and times.
TEST_F(ResizeRun, HalfSizeOverTheSourcesKeepsExifProfileAndTime)
{
    const std::string a = MakeJpeg("a.jpg", 64, 48, true), b = MakeJpeg("b.jpg", 64, 48, true),
                      c = MakeJpeg("c.jpg", 64, 48, true);
    struct timespec old[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    for (const std::string& path : {a, b, c})
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    Store("BatchResizeOperation", 0);
    Store("BatchResizeFileOutput", 0);
    Store("BatchResizeSaveLastModified", 1);
    Store("BatchResizeAutoClose", 1);
    auto job = MakeJob();
    EXPECT_EQ(RunWizard(*job, false), ID_WIZFINISH);
    EXPECT_TRUE(job->Failures.empty()) << job->Failures.front();
    for (const std::string& path : {a, b, c})
        EXPECT_EQ(Identify(path), "32x24");
    const std::string row = "Qor Test\t2021:03:04 05:06:07\tDisplay Device Profile\n";
    EXPECT_EQ(ExifRows({a, b, c}), row + row + row);
    for (const std::string& path : {a, b, c}) {
        struct stat facts {};
        ASSERT_EQ(::stat(path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mtim.tv_sec, 1600000000);
    }
    EXPECT_EQ(modified_, (std::list<std::string>{c, b, a}));
    EXPECT_TRUE(created_.empty());
}

// A portrait photo stored sideways (orientation 6) is resized from its upright pixels and says
// orientation 1, so other readers show it upright and do not turn it again.
TEST_F(ResizeRun, ASidewaysPortraitComesOutUpright)
{
    const std::string photo = MakeJpeg("portrait.jpg", 64, 48);
    Must({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", photo});
    Store("BatchResizeOperation", 0);
    Store("BatchResizeFileOutput", 0);
    Store("BatchResizeAutoClose", 1);
    auto job = MakeJob();
    EXPECT_EQ(RunWizard(*job, false), ID_WIZFINISH);
    ASSERT_TRUE(job->Failures.empty()) << job->Failures.front();
    EXPECT_EQ(Must({"exiftool", "-s3", "-n", "-Orientation", photo}), "1\n");
    EXPECT_EQ(Must({"convert", photo, "-auto-orient", "-format", "%wx%h", "info:"}), "24x32");
}

// A read-only source is asked about; No leaves it whole with its failure line (string 4102)
// and the finish page lists it.
TEST_F(ResizeRun, ReadOnlySourceAnsweredNoIsSkipped)
{
    const std::string a = MakeJpeg("a.jpg", 40, 40), locked = MakeJpeg("locked.jpg", 40, 40);
    files::SetReadOnly(locked, true);
    Store("BatchResizeOperation", 0);
    Store("BatchResizeFileOutput", 0);
    auto job = MakeJob();
    std::vector<std::string> questions;
    std::string listed;
    EXPECT_EQ(RunToFinishPage(*job, &listed,
                              [&questions](HWND question) {
                                  questions.push_back(GetDlgItemText(WidgetFromHandle(question), 4210));
                                  qobject_cast<QAbstractButton*>(GetDlgItem(WidgetFromHandle(question), 4208))
                                      ->click();
                              }),
              ID_WIZFINISH);
    EXPECT_EQ(questions, (std::vector<std::string>{"“locked.jpg”是唯讀檔案。\n您確實要替換它嗎?"}));
    EXPECT_EQ(listed, "locked.jpg : " + BatchString(IDS_SKIPPED_READ_ONLY) + "\n");
    EXPECT_EQ(Identify(a), "20x20");
    EXPECT_EQ(Identify(locked), "40x40");
}

// Beside the source under a new name, then again with the rename rule; a size already right
// is not rewritten.
TEST_F(ResizeRun, BesideTheSourceUnderNewNames)
{
    MakeJpeg("photo.jpg", 160, 120);
    MakeJpeg("small.jpg", 80, 60);
    Store("BatchResizePixelWidth", 80);
    Store("BatchResizePixelHeight", 60);
    Store("BatchResizeOverwrite", BatchOutputOptions::kRename);
    Store("BatchResizeAutoClose", 1);
    std::vector<std::string> failures;
    for (int round = 0; round < 2; ++round) {
        auto job = MakeJob();
        std::string listed;
        RunToFinishPage(*job, &listed);
        failures = job->Failures;
    }
    EXPECT_EQ(Identify(dir_.file("photo_大小 .jpg")), "80x60");
    EXPECT_EQ(Identify(dir_.file("photo_大小 _2.jpg")), "80x60");
    EXPECT_FALSE(files::Exists(dir_.file("small_大小 .jpg")));
    EXPECT_EQ(failures, (std::vector<std::string>{"small.jpg : " + BatchString(IDS_SIZE_UNCHANGED)}));
    EXPECT_EQ(created_.front(), dir_.file("photo_大小 _2.jpg"));
}

// A write that fails at the rename leaves the target whole and no temporary file.
TEST_F(ResizeRun, FailedWriteLeavesTheTargetWholeAndNoTemporaryFile)
{
    const std::string a = MakeJpeg("a.jpg", 60, 40);
    Store("BatchResizeOperation", 0);
    Store("BatchResizeFileOutput", 0);
    const std::string before = Must({"md5sum", a});
    SetBatchRenameForTesting(FailingRename);
    auto job = MakeJob();
    std::string listed;
    RunToFinishPage(*job, &listed);
    EXPECT_EQ(Must({"md5sum", a}), before);
    std::vector<std::string> names;
    files::ListFolder(dir_.path(), &names);
    for (const std::string& name : names)
        EXPECT_TRUE(name.rfind("qor", 0) != 0 && !files::IsTemporaryName(name)) << name;
    EXPECT_EQ(listed.rfind("a.jpg : ", 0), 0u) << listed;
}

// Cancel and the close box write nothing; Finish writes the settings while SaveAsDefault is
// ticked, and nothing when it is not.
TEST_F(ResizeRun, SettingsAreWrittenOnlyAfterFinishWithSaveAsDefault)
{
    MakeJpeg("a.jpg", 10, 10);
    RegKey stored;
    stored.Open(HKEY_CURRENT_USER, kKeyPath);
    stored.WriteDword("BatchResizeOverwrite", BatchOutputOptions::kReplace);
    const auto valueCount = [] {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kKeyPath);
        std::unique_ptr<BYTE[]> value(key.ReadValueAlloc("BatchResizePercent"));
        return value ? 1 : 0;
    };
    for (const bool closeBox : {false, true}) {
        auto job = MakeJob();
        OnWizard([closeBox](PropertySheet* sheet) {
            When([sheet] { return sheet->isVisible(); },
                 [sheet, closeBox] {
                     if (closeBox)
                         sheet->close();
                     else
                         sheet->Button(IDCANCEL)->click();
                 });
        });
        EXPECT_EQ(job->Run(kKeyPath, dir_.path(), selection_), IDCANCEL);
    }
    EXPECT_EQ(valueCount(), 0);
    {
        auto job = MakeJob();
        ResizeJob* raw = job.get();
        OnWizard([raw](PropertySheet* sheet) {
            raw->SaveAsDefault = 0;
            When([sheet] { return sheet->Button(ID_WIZFINISH)->isEnabled(); },
                 [sheet] { sheet->Button(ID_WIZFINISH)->click(); });
            sheet->PressNext();
        });
        EXPECT_EQ(job->Run(kKeyPath, dir_.path(), selection_), ID_WIZFINISH);
    }
    EXPECT_EQ(valueCount(), 0);
    auto job = MakeJob();
    EXPECT_EQ(RunWizard(*job), ID_WIZFINISH);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    EXPECT_EQ(key.ReadDword("BatchResizePercent", 0), 50u);
    EXPECT_EQ(key.ReadDword("BatchResizeOperation", 9), 1u);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> width(key.ReadValueAlloc("BatchResizeActualWidth", &size));
    ASSERT_TRUE(width);
    ASSERT_EQ(size, 8u);
    double value = 0;
    std::memcpy(&value, width.get(), 8);
    EXPECT_EQ(value, 6.0);
    std::unique_ptr<char[]> folder(key.ReadString("BatchResizeOutputFolder"));
    EXPECT_EQ(std::string(folder.get()), dir_.path());
}

} // namespace

} // namespace resize_job_test
