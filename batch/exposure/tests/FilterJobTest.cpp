// The exposure tool: whole runs of the wizard over real files written through the standard
// picture plug-in and judged by identify: one adjustment for all pictures or each its own with
// a skipped one, the depths the adjustment takes and refuses, an unreadable file, the previews
// stopped before the run, and the settings named after the filter.

#include "batch/tests/BatchTestSupport.h"

#include "batch/BatchResources.h"
#include "batch/exposure/FilterJob.h"
#include "batch/exposure/FilterPages.h"
#include "core/ThreadLib.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/view/EditDIBView.h"
#include "platform/files/Paths.h"
#include "testsupport/DroppedCapabilities.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using batchtest::When;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\FilterJobTest";

class ExposureRun : public batchtest::PictureRun {
protected:
    ExposureRun() : PictureRun(kKeyPath) {}
    // The previews run on threads of the program's thread library, opened as the program does.
    void SetUp() override
    {
        PictureRun::SetUp();
        threadsOpened_ = ThreadLib::Initialize() != 0;
    }
    void TearDown() override
    {
        if (threadsOpened_)
            ThreadLib::Shutdown();
        PictureRun::TearDown();
    }
    bool threadsOpened_ = false;

    // A grey gradient picture made by ImageMagick with the extra options (depth, palette).
    std::string MakePicture(const std::string& name, std::vector<std::string> options = {})
    {
        const std::string path = dir_.file(name);
        std::vector<std::string> arguments = {"convert", "-size", "40x30", "gradient:gray30-gray50"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path);
        Must(arguments);
        Select(path);
        return path;
    }
    static double Mean(const std::string& path)
    {
        return std::atof(Must({"identify", "-format", "%[fx:mean]", path}).c_str());
    }
    std::string Output(const std::string& name) { return dir_.file(name); }

    std::unique_ptr<FilterJob> MakeJob()
    {
        auto job = std::make_unique<FilterJob>(nullptr, &modified_, &created_, &deleted_, "");
        job->SetPlugIns(manager_.get());
        return job;
    }

    static CFilterDialog* FirstPage(PropertySheet* sheet) { return dynamic_cast<CFilterDialog*>(sheet->Page(0)); }
    // The brightness page of the hosted sheet set to the value.
    static void SetBrightness(FilterJob& job, int value)
    {
        auto* sheet = dynamic_cast<CExposureDlg*>(job.Sheet);
        ASSERT_TRUE(sheet);
        sheet->SelectPage(1);
        sheet->BrightnessPage().BrightnessSlider().SetPos(value);
    }

    // Runs the wizard; steps acts on the first page once it shows, then the run goes to its
    // end, and the finish page's list (if it is reached) is kept.
    int RunWizard(FilterJob& job, std::function<void(PropertySheet*)> steps, std::string* listed = nullptr)
    {
        OnWizard([&job, steps, listed](PropertySheet* sheet) {
            When([sheet, &job] { return sheet->isVisible() && job.Sheet != nullptr; },
                 [sheet, steps, listed] {
                     When([sheet] { return sheet->ActiveIndex() == 2 || sheet->Button(ID_WIZFINISH)->isEnabled(); },
                          [sheet, listed] {
                              if (listed && sheet->ActiveIndex() == 2)
                                  *listed = GetDlgItemText(sheet->Page(2), 4251);
                              sheet->Button(ID_WIZFINISH)->click();
                          });
                     steps(sheet);
                 });
        });
        return job.Run(kKeyPath, dir_.path(), selection_, "EXPOSURE");
    }
};

TEST_F(ExposureRun, OneAdjustmentForAllPicturesAndTheSettingsNamedAfterTheFilter)
{
    std::vector<std::string> sources;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        sources.push_back(MakePicture(name));
    auto job = MakeJob();
    FilterJob* raw = job.get();
    int runningWhenLeft = -1;
    EXPECT_EQ(RunWizard(*job,
                        [raw, &runningWhenLeft](PropertySheet* sheet) {
                            EXPECT_TRUE(raw->ApplyToAll) << "more than one picture: one adjustment for all";
                            EXPECT_EQ(sheet->Button(ID_WIZNEXT)->text().toStdString(),
                                      BatchString(IDS_FILTER_ALL_PICTURES));
                            SetBrightness(*raw, 40);
                            sheet->PressNext();
                            runningWhenLeft = FirstPage(sheet)->RunningPreviews();
                        }),
              ID_WIZFINISH);
    EXPECT_EQ(runningWhenLeft, 0) << "leaving the first page waits for its previews";
    EXPECT_TRUE(raw->Failures.empty()) << testing::PrintToString(raw->Failures);
    for (const char* stem : {"a", "b", "c"}) {
        const std::string output = Output(std::string(stem) + "_exposure.jpg");
        ASSERT_TRUE(files::Exists(output)) << output;
        EXPECT_GT(Mean(output), Mean(dir_.file(std::string(stem) + ".jpg")) + 0.05) << output;
    }
    EXPECT_EQ(Stored("EXPOSUREBatchFilterFileOutput", 9), 1u);
    EXPECT_EQ(Stored("BatchFilterFileOutput", 9), 9u);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    std::unique_ptr<char[]> folder(key.ReadString("EXPOSUREBatchFilterOutputFolder"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(std::string(folder.get()), dir_.path());
}

// Each picture its own adjustment: the first brighter, the second skipped, the third left as
// the sheet stood; the skipped one is neither written nor listed.
TEST_F(ExposureRun, EachPictureItsOwnSettingsWithASkippedOne)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakePicture(name);
    auto job = MakeJob();
    FilterJob* raw = job.get();
    std::vector<std::string> nextTexts;
    std::string listed;
    EXPECT_EQ(RunWizard(
                  *job,
                  [raw, &nextTexts](PropertySheet* sheet) {
                      CFilterDialog* page = FirstPage(sheet);
                      CheckDlgButton(page, 4293, BST_UNCHECKED);
                      SendMessage(WindowHandle(page), WM_COMMAND, MAKEWPARAM(4293, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(WindowHandle(GetDlgItem(page, 4293))));
                      EXPECT_FALSE(raw->ApplyToAll);
                      SetBrightness(*raw, 60);
                      nextTexts.push_back(sheet->Button(ID_WIZNEXT)->text().toStdString());
                      sheet->PressNext();
                      EXPECT_EQ(page->CurrentIndex(), 1);
                      CheckDlgButton(page, 4296, BST_CHECKED);
                      nextTexts.push_back(sheet->Button(ID_WIZNEXT)->text().toStdString());
                      sheet->PressNext();
                      EXPECT_EQ(page->CurrentIndex(), 2);
                      SetBrightness(*raw, 0);
                      nextTexts.push_back(sheet->Button(ID_WIZNEXT)->text().toStdString());
                      sheet->PressNext();
                  },
                  &listed),
              ID_WIZFINISH);
    EXPECT_EQ(nextTexts, (std::vector<std::string>{BatchString(IDS_NEXT_PICTURE), BatchString(IDS_NEXT_PICTURE),
                                                   BatchString(IDS_FILTER_ALL_PICTURES)}));
    EXPECT_TRUE(raw->Failures.empty()) << testing::PrintToString(raw->Failures);
    EXPECT_GT(Mean(Output("a_exposure.jpg")), Mean(dir_.file("a.jpg")) + 0.05);
    EXPECT_FALSE(files::Exists(Output("b_exposure.jpg")));
    ASSERT_TRUE(files::Exists(Output("c_exposure.jpg")));
    EXPECT_NEAR(Mean(Output("c_exposure.jpg")), Mean(dir_.file("c.jpg")), 0.02);
}

// The depths the adjustment takes and those it refuses, and a file that cannot be read: each
// refused one named by its line, the others written at their own depth.
TEST_F(ExposureRun, DepthsAndUnreadableFiles)
{
    // A colour gradient keeps more than 16 colours, so the palette is written 8 bits deep.
    Must({"convert", "-size", "40x30", "gradient:#603030-#303060", "-colors", "64", "-type", "Palette",
          dir_.file("palette.bmp")});
    ASSERT_EQ(Must({"identify", "-format", "%z", dir_.file("palette.bmp")}), "8");
    Select(dir_.file("palette.bmp"));
    MakePicture("mono.bmp", {"-monochrome"});
    const std::string broken = dir_.file("broken.jpg");
    std::ofstream(broken) << "not a picture";
    Select(broken);
    auto job = MakeJob();
    FilterJob* raw = job.get();
    std::string listed;
    EXPECT_EQ(RunWizard(*job,
                        [raw](PropertySheet* sheet) {
                            SetBrightness(*raw, 40);
                            sheet->PressNext();
                        },
                        &listed),
              ID_WIZFINISH);
    const std::string palette = Output("palette_exposure.bmp");
    ASSERT_TRUE(files::Exists(palette)) << listed;
    EXPECT_EQ(Must({"identify", "-format", "%z", palette}), "8");
    EXPECT_GT(Mean(palette), Mean(dir_.file("palette.bmp")) + 0.05);
    EXPECT_FALSE(files::Exists(Output("mono_exposure.bmp")));
    EXPECT_NE(listed.find("mono.bmp : " + BatchString(IDS_BIT_DEPTH_TOO_LOW)), std::string::npos) << listed;
    EXPECT_NE(listed.find("broken.jpg : "), std::string::npos) << listed;
    EXPECT_EQ(listed.find("palette.bmp"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("順利完成"), std::string::npos) << "a failure never reads as a success: " << listed;
}

// The first page's previews come from the worker and show in both views; Back returns to a
// picture with the parameters and skip flag it was left with, and so does Backspace; Cancel
// writes no setting.
TEST_F(ExposureRun, PreviewsAndWalkingBackAndForth)
{
    MakePicture("a.jpg");
    MakePicture("b.jpg");
    auto job = MakeJob();
    FilterJob* raw = job.get();
    bool previewed = false;
    int brightnessBack = -1;
    bool skipBack = false;
    bool backDisabledOnFirst = false;
    bool backspaceBack = false;
    OnWizard([&](PropertySheet* sheet) {
        When([&, sheet] { return sheet->isVisible() && raw->Sheet && FirstPage(sheet)->AfterPicture(); },
             [&, sheet] {
                 CFilterDialog* page = FirstPage(sheet);
                 previewed = page->SourcePicture()->GetWidth() > 10 && page->BeforeView()->GetDib() == page->SourcePicture() &&
                             page->AfterView()->GetDib() == page->AfterPicture();
                 CheckDlgButton(page, 4293, BST_UNCHECKED);
                 SendMessage(WindowHandle(page), WM_COMMAND, MAKEWPARAM(4293, BN_CLICKED),
                             reinterpret_cast<LPARAM>(WindowHandle(GetDlgItem(page, 4293))));
                 backDisabledOnFirst = !sheet->Button(ID_WIZBACK)->isEnabled();
                 SetBrightness(*raw, 35);
                 CheckDlgButton(page, 4296, BST_CHECKED);
                 sheet->PressNext();
                 SetBrightness(*raw, -20);
                 sheet->PressBack();
                 sheet->PressNext();
                 QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                 QCoreApplication::sendEvent(page, &backspace);
                 backspaceBack = page->CurrentIndex() == 0;
                 auto* exposure = dynamic_cast<CExposureDlg*>(raw->Sheet);
                 brightnessBack = exposure->BrightnessPage().Brightness();
                 skipBack = IsDlgButtonChecked(page, 4296) == BST_CHECKED;
                 sheet->Button(IDCANCEL)->click();
             });
    });
    EXPECT_EQ(job->Run(kKeyPath, dir_.path(), selection_, "EXPOSURE"), IDCANCEL);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(backDisabledOnFirst);
    EXPECT_TRUE(backspaceBack) << "Backspace goes back as Back does";
    EXPECT_EQ(brightnessBack, 35);
    EXPECT_TRUE(skipBack);
    EXPECT_EQ(Stored("EXPOSUREBatchFilterFileOutput", 9), 9u) << "no setting is written without Finish";
    EXPECT_FALSE(files::Exists(Output("a_exposure.jpg")));
}

// Five pictures replaced in a shared folder with the sticky bit, three of them another user's
// that anyone may write: a user (root without the rights to give files away, replace others'
// files or write any file) adjusts all five, and the three keep their owner.
TEST_F(ExposureRun, AnotherUsersPicturesInASharedFolderAreAdjustedInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const std::string shared = dir_.file("shared");
    ASSERT_TRUE(files::CreateFolder(shared) == ERROR_SUCCESS);
    std::vector<std::string> pictures;
    std::vector<double> means;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
        pictures.push_back(MakePicture(std::string("shared/") + name));
        means.push_back(Mean(pictures.back()));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(chown(pictures[i].c_str(), 4242, 4242), 0);
        ASSERT_EQ(chmod(pictures[i].c_str(), 0666), 0);
    }
    ASSERT_EQ(chown(shared.c_str(), 4343, 4343), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    Store("EXPOSUREBatchFilterFileOutput", BatchOutputOptions::kReplaceSource);
    auto job = MakeJob();
    FilterJob* raw = job.get();
    std::string listed;
    {
        testsupport::DroppedCapabilities user({CAP_CHOWN, CAP_FOWNER, CAP_DAC_OVERRIDE});
        if (!user.ok)
            GTEST_SKIP() << "the rights cannot be dropped here";
        EXPECT_EQ(RunWizard(*job,
                            [raw](PropertySheet* sheet) {
                                SetBrightness(*raw, 40);
                                sheet->PressNext();
                            },
                            &listed),
                  ID_WIZFINISH);
    }
    EXPECT_TRUE(raw->Failures.empty()) << testing::PrintToString(raw->Failures) << listed;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_GT(Mean(pictures[i]), means[i] + 0.05) << pictures[i];
        struct stat st {};
        ASSERT_EQ(stat(pictures[i].c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, i < 3 ? 4242u : 0u) << pictures[i];
    }
}

// An output that exists follows the shared rule: rename gives the next free name.
TEST_F(ExposureRun, AnExistingOutputIsRenamed)
{
    MakePicture("a.jpg");
    Must({"cp", dir_.file("a.jpg"), Output("a_exposure.jpg")});
    const std::string before = Must({"md5sum", Output("a_exposure.jpg")});
    Store("EXPOSUREBatchFilterOverwrite", BatchOutputOptions::kRename);
    auto job = MakeJob();
    FilterJob* raw = job.get();
    EXPECT_EQ(RunWizard(*job,
                        [raw](PropertySheet* sheet) {
                            SetBrightness(*raw, 30);
                            sheet->PressNext();
                        }),
              ID_WIZFINISH);
    EXPECT_EQ(Must({"md5sum", Output("a_exposure.jpg")}), before);
    EXPECT_TRUE(files::Exists(Output("a_exposure_2.jpg")));
}

} // namespace
