// The rotate tool: its operations against the jpegtran table, its settings, and whole runs of
// the wizard over real JPEG, PNG and TIFF files through the standard picture plug-in, judged by
// jpegtran, ImageMagick, exiftool and the file system.

#include "batch/tests/BatchTestSupport.h"

#include "batch/BatchResources.h"
#include "batch/rotate/RotateJob.h"
#include "batch/rotate/RotatePages.h"
#include "core/PathUtils.h"
#include "imaging/Dib.h"
#include "platform/files/CopyMove.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/Paths.h"
#include "testsupport/SmallFileSystem.h"
#include "writing/WriterSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\RotateJobTest";

// ---- The operations ----

// Where the pixel at (x, y) of a w x h picture goes under a transform of the jpegtran table.
QPoint JpegTransformTarget(int code, int x, int y, int w, int h)
{
    switch (code) {
    case 1:
        return {w - 1 - x, y};
    case 2:
        return {x, h - 1 - y};
    case 3:
        return {y, x};
    case 4:
        return {h - 1 - y, w - 1 - x};
    case 5:
        return {h - 1 - y, x};
    case 6:
        return {w - 1 - x, h - 1 - y};
    case 7:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

// Every operation moves each pixel where the transform it hands to JPEGTrans would: the
// re-encoding road and the lossless road turn pictures alike.
TEST(RotateOperations, TurnPicturesAsTheirJpegTransformsDo)
{
    constexpr int w = 3, h = 2;
    DibPtr picture(new Dib);
    Dib& source = *picture;
    ASSERT_TRUE(source.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.Row(y)[3 * x] = static_cast<BYTE>(10 * y + x + 1);
    const int codes[] = {0, 7, 6, 5, 0, 1, 2, 3, 4};
    for (int operation = RotateLeft; operation <= RotateLeftFlip; ++operation) {
        SCOPED_TRACE(operation);
        EXPECT_EQ(JpegTransformCode(operation), codes[operation]);
        DibPtr turned(TransformDib(&source, operation, nullptr, nullptr));
        if (operation == RotateAuto) {
            EXPECT_FALSE(turned);
            continue;
        }
        ASSERT_TRUE(turned);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPoint to = JpegTransformTarget(codes[operation], x, y, w, h);
                EXPECT_EQ(turned->Row(to.y())[3 * to.x()], source.Row(y)[3 * x]) << x << "," << y;
            }
    }
    EXPECT_EQ(JpegTransformCode(RotateAutoByDecoder), 0);
    EXPECT_FALSE(DibPtr(TransformDib(&source, RotateNone, nullptr, nullptr)));
}

// ---- Settings ----

class RotateSettings : public batchtest::PictureRun {
protected:
    RotateSettings() : PictureRun(kKeyPath) {}
    void SelectFiles(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string path = dir_.file("p" + std::to_string(i) + ".jpg");
            Must({"convert", "-size", "16x16", "xc:gray", path});
            Select(path);
        }
    }
};

TEST_F(RotateSettings, OneFileNeitherReadsNorWritesApplyToAll)
{
    SelectFiles(1);
    Store("BatchRotateApplyToAll", 1);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    RotateJob job(nullptr, &modified_, &created_, &deleted_, "");
    job.LoadSettings(kKeyPath, "/pictures", selection_);
    EXPECT_EQ(job.ApplyToAll, 0);
    EXPECT_EQ(job.OutputFolder, "/pictures");
    EXPECT_EQ(job.FileOutput, BatchOutputOptions::kReplaceSource);
    key.DeleteValue("BatchRotateApplyToAll");
    job.SaveSettings(false);
    EXPECT_EQ(Stored("BatchRotateApplyToAll", 7), 7u);
}

TEST_F(RotateSettings, ThePreviousOperationStartsEveryPicture)
{
    SelectFiles(3);
    const struct {
        DWORD stored, usePrevious;
        int first;
    } cases[] = {{3, 1, RotateRight}, {3, 0, RotateNone}, {42, 1, RotateNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("BatchRotatePreviousOperation", c.stored);
        Store("BatchRotateUsePreviousOperation", c.usePrevious);
        RotateJob job(nullptr, &modified_, &created_, &deleted_, "");
        job.LoadSettings(kKeyPath, "", selection_);
        ASSERT_EQ(job.Choices.size(), 3u);
        for (const RotateChoice& choice : job.Choices)
            EXPECT_EQ(choice.operation, c.first);
        EXPECT_EQ(job.ApplyToAll, 1);
    }
}

// Without ApplyToAll the last file's operation is what the next run starts with.
TEST_F(RotateSettings, PerPictureRunsKeepTheLastFilesOperation)
{
    SelectFiles(3);
    RotateJob job(nullptr, &modified_, &created_, &deleted_, "");
    job.LoadSettings(kKeyPath, "", selection_);
    job.ApplyToAll = 0;
    job.CurrentOperation = Rotate180;
    job.Choices = {{RotateLeft, 0}, {Rotate180, 0}, {FlipVertical, 1}};
    job.SaveSettings(true);
    EXPECT_EQ(Stored("BatchRotatePreviousOperation", 0), static_cast<DWORD>(FlipVertical));
    EXPECT_EQ(Stored("BatchRotateApplyToAll", 9), 0u);
    EXPECT_EQ(job.OperationOf(2), FlipVertical);
    EXPECT_EQ(job.AllPagesOf(2), 1);
    job.ApplyToAll = 1;
    EXPECT_EQ(job.OperationOf(2), Rotate180);
}

// ---- Runs over real files ----

int FailingRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

// The standard plug-in reads its "ExifRotate" switch once; a test that changes it has the
// loaded module read it again.
int ReloadLoadedPlugIn(struct dl_phdr_info* info, size_t, void*)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "IDE_QORStd"))
        return 0;
    if (void* module = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD)) {
        if (auto reload = reinterpret_cast<void (*)()>(dlsym(module, "ReloadOptions")))
            reload();
        dlclose(module);
    }
    return 0;
}

class RotateRun : public batchtest::PictureRun {
protected:
    RotateRun() : PictureRun(kKeyPath) {}

    void SetExifRotate(DWORD on)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Software\\Qor Systems\\PlugIns\\IDE_QORStd");
        key.WriteDword("ExifRotate", on);
        dl_iterate_phdr(ReloadLoadedPlugIn, nullptr);
    }
    // A picture made by ImageMagick, then given tags by exiftool when asked, and selected.
    std::string Make(const std::string& name, const std::string& size, const std::vector<std::string>& tags = {})
    {
        const std::string path = dir_.file(name);
        Must({"convert", "-size", size, "gradient:red-blue", path});
        if (!tags.empty()) {
            std::vector<std::string> arguments = {"exiftool", "-q", "-n", "-overwrite_original"};
            arguments.insert(arguments.end(), tags.begin(), tags.end());
            arguments.push_back(path);
            Must(arguments);
        }
        Select(path);
        return path;
    }
    static std::string DifferingPixels(const std::string& a, const std::string& b)
    {
        return testsupport::RunToolAnswer({"compare", "-metric", "AE", a, b, "null:"}).output;
    }
    static std::string Tags(const std::string& path, const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments = {"exiftool", "-n", "-T"};
        for (const std::string& name : names)
            arguments.push_back("-" + name);
        arguments.push_back(path);
        return Must(arguments);
    }
    static std::string Sizes(const std::string& path) { return Must({"identify", "-format", "%m %wx%h;", path}); }

    std::unique_ptr<RotateJob> MakeJob()
    {
        auto job = std::make_unique<RotateJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->SetPlugIns(manager_.get());
        return job;
    }
    // Every picture with the operation; the wizard pressed through to its end. The finish
    // page's list goes to *listed (empty when the run ended without failures).
    int RunWith(RotateJob& job, int operation, std::string* listed = nullptr, std::function<void(HWND)> later = {})
    {
        Store("BatchRotatePreviousOperation", static_cast<DWORD>(operation));
        Store("BatchRotateUsePreviousOperation", 1);
        OnWizard(
            [listed](PropertySheet* sheet) {
                When(
                    [sheet] {
                        auto* progress = static_cast<BatchProgressPage*>(sheet->Page(1));
                        return sheet->ActiveIndex() >= 1 && !progress->IsRunning() &&
                               sheet->Button(ID_WIZFINISH)->isEnabled();
                    },
                    [sheet, listed] {
                        if (listed)
                            *listed = sheet->ActiveIndex() == 2 ? GetDlgItemText(sheet->Page(2), 4251) : "";
                        sheet->Button(ID_WIZFINISH)->click();
                    });
                sheet->PressNext();
            },
            std::move(later));
        return job.Run(kKeyPath, dir_.path(), selection_);
    }
    std::vector<std::string> TemporaryFiles()
    {
        std::vector<std::string> names, found;
        files::ListFolder(dir_.path(), &names);
        for (const std::string& name : names)
            if (name.rfind("qor", 0) == 0 || files::IsTemporaryName(name))
                found.push_back(name);
        return found;
    }
};

// A JPEG of whole blocks turned right goes through JPEGTrans: its pixels are jpegtran's, and
// its tags say upright, this program, now, and the swapped pixel dimensions.
TEST_F(RotateRun, WholeBlockJpegTurnsLosslesslyWithItsTagsBroughtUpToDate)
{
    SetExifRotate(1);
    const std::string a = Make("a.jpg", "64x48", {"-Orientation=1", "-ExifImageWidth=64", "-ExifImageHeight=48"});
    const std::string reference = dir_.file("reference.jpg");
    Must({"jpegtran", "-copy", "all", "-rotate", "90", "-outfile", reference, a});
    auto job = MakeJob();
    std::string listed;
    EXPECT_EQ(RunWith(*job, RotateRight, &listed), ID_WIZFINISH);
    EXPECT_EQ(listed, "");
    EXPECT_EQ(DifferingPixels(a, reference), "0");
    EXPECT_EQ(Tags(a, {"Orientation", "Software", "ExifImageWidth", "ExifImageHeight"}),
              "1\tQor Systems 數碼影像\t48\t64\n");
    const std::string stamps = Tags(a, {"ModifyDate", "SubSecTime"});
    EXPECT_EQ(stamps.find('-'), std::string::npos) << stamps;
    EXPECT_EQ(modified_, std::list<std::string>{a});
    EXPECT_TRUE(TemporaryFiles().empty());
}

// Sides that are not whole blocks take the lossless road only with Force; without it the file
// is decoded, turned and written again (which leaves its software tag alone).
TEST_F(RotateRun, PartialBlocksAreLosslessOnlyWithForce)
{
    SetExifRotate(1);
    const std::string a = Make("a.jpg", "65x48");
    for (const DWORD force : {0u, 1u}) {
        SCOPED_TRACE(force);
        Store("BatchRotateForce", force);
        auto job = MakeJob();
        EXPECT_EQ(RunWith(*job, Rotate180), ID_WIZFINISH);
        EXPECT_EQ(Tags(a, {"Software"}), force ? "Qor Systems 數碼影像\n" : "-\n");
    }
}

// RotateAuto follows the orientation tag: with the switch off the tool turns the pixels right
// itself; with it on the plug-in brings the picture upright. Either way the pixels are
// jpegtran's quarter turn and the tag says 1. A picture already upright is left alone.
TEST_F(RotateRun, AutomaticTurnFollowsTheOrientationTag)
{
    for (const DWORD exifRotate : {0u, 1u}) {
        SCOPED_TRACE(exifRotate);
        SetExifRotate(exifRotate);
        selection_ = CDirRefTable();
        const std::string turned = Make("turned" + std::to_string(exifRotate) + ".jpg", "64x48", {"-Orientation=6"});
        const std::string upright = Make("upright" + std::to_string(exifRotate) + ".jpg", "64x48", {"-Orientation=1"});
        const std::string reference = dir_.file("reference.jpg");
        Must({"jpegtran", "-copy", "all", "-rotate", "90", "-outfile", reference, turned});
        const std::string before = Must({"md5sum", upright});
        auto job = MakeJob();
        std::string listed;
        RunWith(*job, RotateAuto, &listed);
        EXPECT_EQ(DifferingPixels(turned, reference), "0");
        EXPECT_EQ(Tags(turned, {"Orientation"}), "1\n");
        EXPECT_EQ(Must({"md5sum", upright}), before);
        EXPECT_EQ(listed, GetFileNamePart(upright.c_str()) + std::string(" : ") + BatchString(IDS_NO_OPERATION) + "\n");
    }
}

// A move that fails after the transform leaves the original byte for byte and no temporary
// file; the finish page says which file.
TEST_F(RotateRun, FailedMoveLeavesTheOriginalWhole)
{
    const std::string a = Make("a.jpg", "64x48");
    const std::string before = Must({"sha256sum", a});
    SetBatchRenameForTesting(FailingRename);
    auto job = MakeJob();
    std::string listed;
    RunWith(*job, RotateLeft, &listed);
    EXPECT_EQ(Must({"sha256sum", a}), before);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_EQ(listed, "a.jpg : " + BatchString(IDS_ROTATE_FAILED) + "\n");
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A turn that the transform made but whose tags could not be written (the disc filled up
// between the two) would leave turned pixels under the old orientation, which shows them turned
// twice: the picture stays as it was and the finish page names it. (With the plug-in's switch
// off the transform keeps the tag as it was.) The small disc holds the picture and its turned
// copy, and too little for the copy with its new tags.
TEST_F(RotateRun, ATurnWhoseTagsCannotBeWrittenLeavesThePictureWhole)
{
    SetExifRotate(0);
    const std::string source = dir_.file("source.jpg");
    Must({"convert", "-size", "512x384", "-seed", "7", "plasma:", "-quality", "90", source});
    Must({"exiftool", "-q", "-n", "-overwrite_original", "-Orientation=6", source});
    const std::size_t size = FileBytes(source).size();
    const std::size_t page = 4096;
    const std::size_t pages = (size + page - 1) / page;
    const std::string small = dir_.file("small");
    ASSERT_EQ(files::CreateFolder(small), ERROR_SUCCESS);
    const testsupport::SmallFileSystemRun run = testsupport::RunOnSmallFileSystem(
        small, (2 * pages) * page + size / 2, [&](testsupport::SmallFileSystem& disc) -> std::string {
            const std::string picture = disc.Path() + "/photo.jpg";
            files::TransferOptions options;
            if (files::CopyPath(source, picture, options) != ERROR_SUCCESS)
                return "the picture could not be put on the small disc";
            const std::string before = FileBytes(picture);
            CDirRefTable selection;
            selection.Add(context_->GetEntry(picture));
            auto job = MakeJob();
            job->LoadSettings(kKeyPath, disc.Path(), selection);
            job->Choices = {{RotateRight, 0}};
            if (job->ProcessFile(0, nullptr, nullptr))
                return "the turn was reported as done";
            if (FileBytes(picture) != before)
                return "the picture changed";
            std::vector<std::string> names;
            files::ListFolder(disc.Path(), &names);
            if (names != std::vector<std::string>{"photo.jpg"})
                return "something was left beside the picture";
            if (job->GetFailures() != std::vector<std::string>{"photo.jpg : " + BatchString(IDS_ROTATE_FAILED)})
                return "the finish page does not name the picture";
            return {};
        });
    if (!run.skipped.empty())
        GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.failure, "");
}

// Read-only sources are asked about once when the answer is "Yes to all"; they are replaced
// and stay read-only.
TEST_F(RotateRun, ReadOnlySourcesAnsweredYesToAllStayReadOnly)
{
    const std::string a = Make("a.jpg", "64x48"), b = Make("b.jpg", "64x48");
    for (const std::string& path : {a, b})
        files::SetReadOnly(path, true);
    int questions = 0;
    auto job = MakeJob();
    RunWith(*job, RotateRight, nullptr, [&questions](HWND question) {
        ++questions;
        qobject_cast<QAbstractButton*>(GetDlgItem(WidgetFromHandle(question), 4207))->click();
    });
    EXPECT_EQ(questions, 1);
    for (const std::string& path : {a, b}) {
        EXPECT_EQ(Sizes(path), "JPEG 48x64;");
        struct stat facts {};
        ASSERT_EQ(::stat(path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0222, 0u) << path;
    }
}

// Other formats are decoded, turned and written in their own format; a multi-page file has
// only its first page turned unless all pages are asked for.
TEST_F(RotateRun, OtherFormatsAreWrittenAgainPageByPage)
{
    const std::string png = Make("a.png", "40x20");
    const std::string tiff = dir_.file("pages.tif");
    Must({"convert", "-size", "40x20", "xc:red", "xc:green", "xc:blue", tiff});
    Select(tiff);
    auto job = MakeJob();
    std::string listed;
    RunWith(*job, RotateRight, &listed);
    EXPECT_EQ(listed, "");
    EXPECT_EQ(Sizes(png), "PNG 20x40;");
    EXPECT_EQ(Sizes(tiff), "TIFF 20x40;TIFF 40x20;TIFF 40x20;");
}

// Beside the source the output is new the first time and replaced the second.
TEST_F(RotateRun, BesideTheSourceFirstCreatedThenReplaced)
{
    const std::string a = Make("photo.jpg", "64x48");
    Store("BatchRotateFileOutput", BatchOutputOptions::kRenameBeside);
    Store("BatchRotateOverwrite", BatchOutputOptions::kReplace);
    const std::string output = dir_.file("photo_rotation.jpg");
    for (int round = 0; round < 2; ++round) {
        auto job = MakeJob();
        RunWith(*job, RotateLeft);
    }
    EXPECT_EQ(Sizes(output), "JPEG 48x64;");
    EXPECT_EQ(Sizes(a), "JPEG 64x48;");
    EXPECT_EQ(created_, std::list<std::string>{output});
    EXPECT_EQ(modified_, std::list<std::string>{output});
}

// A file whose picture cannot be opened is named on the finish page.
TEST_F(RotateRun, UnreadablePictureIsNamed)
{
    const std::string broken = dir_.file("broken.jpg");
    Must({"sh", "-c", "printf 'not a picture' > \"$0\"", broken});
    Select(broken);
    auto job = MakeJob();
    std::string listed;
    RunWith(*job, RotateRight, &listed);
    EXPECT_EQ(listed, "broken.jpg : " + BatchString(IDS_ROTATE_FAILED) + "\n");
}

// ---- The operation page ----

class RotatePage : public RotateRun {
protected:
    // The wizard opened over the selection; check runs once the first page shows, then the
    // wizard is cancelled.
    void Inspect(std::function<void(PropertySheet*, CBatchRotateDialog*)> check)
    {
        OnWizard([check](PropertySheet* sheet) {
            When([sheet] { return sheet->isVisible() && sheet->ActiveIndex() == 0; },
                 [sheet, check] {
                     check(sheet, static_cast<CBatchRotateDialog*>(sheet->Page(0)));
                     sheet->Button(IDCANCEL)->click();
                 });
        });
        auto job = MakeJob();
        EXPECT_EQ(job->Run(kKeyPath, dir_.path(), selection_), IDCANCEL);
    }
    static QAbstractButton* Box(QWidget* page, int id) { return qobject_cast<QAbstractButton*>(GetDlgItem(page, id)); }
};

TEST_F(RotatePage, OnePictureStartsTheTurnAtOnce)
{
    Make("a.jpg", "64x48");
    Inspect([](PropertySheet* sheet, CBatchRotateDialog* page) {
        EXPECT_FALSE(GetDlgItem(page, 4293)->isEnabled());
        EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text().toStdString(), BatchString(IDS_START_ROTATE));
        EXPECT_EQ(GetDlgItemText(page, 4281), "檔案: a.jpg");
        EXPECT_EQ(GetDlgItemText(page, 4280), "圖像: 1/1");
    });
}

// Until a picture shows, the page shows its "loading" text, not an empty preview box over it.
TEST_F(RotatePage, UntilAPictureShowsTheLoadingTextShows)
{
    const std::string broken = dir_.file("broken.jpg");
    Must({"sh", "-c", "printf 'not a picture' > \"$0\"", broken});
    Select(broken);
    Inspect([](PropertySheet*, CBatchRotateDialog* page) {
        EXPECT_TRUE(GetDlgItem(page, 4288)->isVisible());
        EXPECT_FALSE(GetDlgItem(page, 4279)->isVisible());
    });
}

// The stored operation ticks its button and turns the preview; clicking the ticked button
// unticks it and shows the picture as it is.
TEST_F(RotatePage, TheTickedOperationTurnsThePreview)
{
    Make("a.jpg", "64x48");
    Make("b.jpg", "64x48");
    Store("BatchRotatePreviousOperation", RotateRight);
    Store("BatchRotateUsePreviousOperation", 1);
    Inspect([](PropertySheet*, CBatchRotateDialog* page) {
        EXPECT_TRUE(Box(page, 4435)->isChecked());
        ASSERT_TRUE(page->ShownPreview());
        EXPECT_TRUE(GetDlgItem(page, 4279)->isVisible());
        EXPECT_FALSE(GetDlgItem(page, 4288)->isVisible()) << "the preview takes the loading text's place";
        EXPECT_GT(page->ShownPreview()->GetHeight(), page->ShownPreview()->GetWidth());
        Box(page, 4435)->click();
        EXPECT_FALSE(Box(page, 4435)->isChecked());
        EXPECT_GT(page->ShownPreview()->GetWidth(), page->ShownPreview()->GetHeight());
        Box(page, 4433)->click();
        Box(page, 4436)->click(); // one operation at a time
        EXPECT_FALSE(Box(page, 4433)->isChecked());
        EXPECT_TRUE(Box(page, 4436)->isChecked());
    });
}

// Picture by picture: Next walks on, Backspace goes back, and leaving the last picture with no
// operation for any picture is refused.
TEST_F(RotatePage, PictureByPictureNeedsOneOperation)
{
    Make("a.jpg", "64x48");
    Make("b.jpg", "64x48");
    Store("BatchRotateApplyToAll", 0);
    Store("BatchRotateUsePreviousOperation", 0);
    MessageBoxes boxes;
    Inspect([](PropertySheet* sheet, CBatchRotateDialog* page) {
        EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text().toStdString(), BatchString(IDS_NEXT_PICTURE));
        sheet->PressNext();
        EXPECT_EQ(page->CurrentIndex(), 1);
        EXPECT_EQ(GetDlgItemText(page, 4280), "圖像: 2/2");
        EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text().toStdString(), BatchString(IDS_START_ROTATE));
        sheet->PressNext();
        EXPECT_EQ(sheet->ActiveIndex(), 0);
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &backspace);
        EXPECT_EQ(page->CurrentIndex(), 0);
    });
    EXPECT_EQ(boxes.texts, std::vector<std::string>{BatchString(IDS_CHOOSE_OPERATION)});
}

} // namespace
