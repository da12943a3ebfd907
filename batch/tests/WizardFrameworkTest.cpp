// The wizard framework every batch tool stands on: the progress page runs the work once,
// inside its own message, and ends by the failures and AutoClose; Cancel stops the work at its
// next step; the finish page lists the failure lines in order; the output folder check; the
// four-answer question.

#include "BatchTestSupport.h"

#include "batch/BatchJob.h"
#include "batch/BatchResources.h"
#include "batch/ConfirmDialog.h"
#include "batch/WizardSheet.h"
#include "platform/files/Paths.h"
#include "platform/ui/DialogTemplates.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <unistd.h>

namespace {

using batchtest::MessageBoxes;
using batchtest::When;

// A tool whose work takes one step per planned file and records the failures planned for it.
class PlannedJob : public BatchJob {
public:
    PlannedJob() : BatchJob(nullptr, &modified, &created, &deleted, "") {}
    std::list<std::string> modified, created, deleted;
    int files = 3;
    std::vector<std::pair<std::string, std::string>> failures;  // file, text
    int autoClose = 0;
    int stepsTaken = 0;
    int runs = 0;
};

class PlannedProgressPage : public BatchProgressPage {
public:
    PlannedProgressPage(PlannedJob& job) : BatchProgressPage("進度", job, job.autoClose), job_(job)
    {
        LoadTemplate(BatchModule(), IDD_RESIZE_PROGRESS);
    }
    std::function<void(int)> onStep;

protected:
    void RunWork() override
    {
        ++job_.runs;
        for (int i = 0; i < job_.files; ++i) {
            if (!Callback().Step())
                return;
            ++job_.stepsTaken;
            if (onStep)
                onStep(i);
        }
        for (const auto& [file, text] : job_.failures)
            job_.AddFailure("/pictures/" + file, text);
    }

private:
    PlannedJob& job_;
};

struct Wizard {
    explicit Wizard(PlannedJob& job)
        : sheet("測試", nullptr, 0, LoadBatchBitmap(IDB_BATCH_WATERMARK), LoadBatchBitmap(IDB_BATCH_HEADER))
    {
        auto* options = new PropertyPage("選項");
        options->SetHeader("標題", "副標題");
        progress = new PlannedProgressPage(job);
        finish = new BatchFinishPage("完成", job);
        finish->LoadTemplate(BatchModule(), IDD_RESIZE_FINISH);
        finish->SetExterior(true);
        sheet.AddPage(options);
        sheet.AddPage(progress);
        sheet.AddPage(finish);
    }
    // Next on the first page, as the user starts the work.
    int Run()
    {
        SetDialogShownHook([this](HWND) { sheet.PressNext(); });
        const int result = sheet.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }
    CWizardSheet sheet;
    PlannedProgressPage* progress;
    BatchFinishPage* finish;
};

class WizardFramework : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST_F(WizardFramework, AutoCloseWithoutFailuresEndsTheWizard)
{
    PlannedJob job;
    job.autoClose = 1;
    Wizard wizard(job);
    EXPECT_EQ(wizard.Run(), ID_WIZFINISH);
    EXPECT_EQ(job.stepsTaken, 3);
    EXPECT_EQ(wizard.sheet.ActiveIndex(), 1);  // the finish page never came
}

TEST_F(WizardFramework, WithoutAutoCloseTheProgressPageWaitsForFinish)
{
    PlannedJob job;
    Wizard wizard(job);
    When([&] { return job.stepsTaken == 3 && !wizard.progress->IsRunning(); },
         [&] {
             EXPECT_TRUE(wizard.sheet.Button(ID_WIZFINISH)->isEnabled());
             EXPECT_FALSE(wizard.sheet.Button(IDCANCEL)->isEnabled());
             EXPECT_EQ(wizard.sheet.Button(ID_WIZFINISH)->text().toStdString(), "完成");
             wizard.sheet.Button(ID_WIZFINISH)->click();
         });
    EXPECT_EQ(wizard.Run(), ID_WIZFINISH);
}

// Failures show the finish page even with AutoClose, each as "name : text" in the order met;
// two failures of one file are two lines.
TEST_F(WizardFramework, FailuresGoToTheFinishPageInOrder)
{
    PlannedJob job;
    job.autoClose = 1;
    job.failures = {{"b.jpg", "第一"}, {"a.jpg", "第二"}, {"b.jpg", "第三"}};
    Wizard wizard(job);
    std::string listed;
    When([&] { return wizard.sheet.ActiveIndex() == 2; },
         [&] {
             listed = GetDlgItemText(wizard.finish, 4251);
             EXPECT_FALSE(wizard.sheet.Button(IDCANCEL)->isEnabled());
             EXPECT_FALSE(wizard.sheet.Watermark()->isHidden());
             wizard.sheet.Button(ID_WIZFINISH)->click();
         });
    EXPECT_EQ(wizard.Run(), ID_WIZFINISH);
    EXPECT_EQ(listed, "b.jpg : 第一\na.jpg : 第二\nb.jpg : 第三\n");
}

// Cancel (or the close box) during the work ends the wizard; the work stops at its next step.
// A second start message, and the events the work pumps, never run the work again.
TEST_F(WizardFramework, CancelStopsTheWorkAtItsNextStepAndItRunsOnce)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        PlannedJob job;
        job.files = 10;
        job.autoClose = 1;
        Wizard wizard(job);
        wizard.progress->onStep = [&](int i) {
            if (i == 0)
                PostMessage(WindowHandle(wizard.progress), WM_BATCH_START, 0, 0);
            if (i == 1) {
                if (closeBox)
                    wizard.sheet.close();
                else
                    wizard.sheet.Button(IDCANCEL)->click();
            }
        };
        EXPECT_EQ(wizard.Run(), IDCANCEL);
        EXPECT_EQ(job.stepsTaken, 2);
        EXPECT_EQ(job.runs, 1);
    }
}

// ---- The output folder ----

class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        previous_ = here;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

    std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        files::ListFolder(folder, &names);
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir dir_{"batch-output"};
    std::string previous_;
    PlannedJob job_;
};

TEST_F(OutputFolder, EmptyOrMissingFolderIsRefusedUnlessMade)
{
    {
        MessageBoxes boxes;
        EXPECT_EQ(job_.CheckOutputFolder(nullptr, ""), 0);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_OUTPUT_FOLDER_EMPTY)}));
    }
    {
        MessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(job_.CheckOutputFolder(nullptr, "out"), 0);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_OUTPUT_FOLDER_MISSING)}));
        EXPECT_FALSE(files::Exists(dir_.file("out")));
    }
    {
        // A relative folder is made below the current folder, parents and all.
        MessageBoxes boxes({IDOK});
        EXPECT_EQ(job_.CheckOutputFolder(nullptr, "out/deeper"), 1);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_OUTPUT_FOLDER_MISSING)}));
        EXPECT_TRUE(files::IsFolder(dir_.file("out/deeper")));
        EXPECT_TRUE(Names(dir_.file("out/deeper")).empty());  // no probe file left
    }
}

// A folder nobody may write is refused, even for root, and the probe leaves nothing behind.
TEST_F(OutputFolder, ReadOnlyFolderIsRefusedAndNoProbeFileIsLeft)
{
    const std::string folder = dir_.file("locked");
    ASSERT_EQ(files::CreateFolder(folder), ERROR_SUCCESS);
    ASSERT_EQ(files::SetFileMode(folder, 0555), ERROR_SUCCESS);
    MessageBoxes boxes;
    EXPECT_EQ(job_.CheckOutputFolder(nullptr, folder), 0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_OUTPUT_FOLDER_NOT_WRITABLE)}));
    EXPECT_TRUE(Names(folder).empty());
    files::SetFileMode(folder, 0755);
    // Another file named as a fixed probe would be does not stand in the way.
    std::ofstream(dir_.file("qor0.tmp")) << "mine";
    EXPECT_EQ(job_.CheckOutputFolder(nullptr, dir_.path()), 1);
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"locked", "qor0.tmp"}));
}

TEST_F(OutputFolder, IsCdromPathIsFalseOnAHardDisk)
{
    EXPECT_EQ(IsCdromPath(dir_.file("photo.jpg")), 0);
}

// ---- The four-answer question ----

TEST(ConfirmDialog, EachButtonGivesItsAnswerAndNothingElseEndsIt)
{
    uitest::TestApplication();
    const struct {
        int button;
        int answer;
    } cases[] = {{4206, ConfirmRecord::kYes}, {4207, ConfirmRecord::kYesToAll}, {4208, ConfirmRecord::kNo},
                 {4209, ConfirmRecord::kNoToAll}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ConfirmRecord record;
        EXPECT_EQ(record.answer, ConfirmRecord::kNo);
        record.Set("檔案“a.jpg”已經存在。您要覆寫它嗎?", "覆寫", BatchModule());
        std::string text, caption;
        bool stillOpen = false;
        SetDialogShownHook([&](HWND dialog) {
            QWidget* widget = WidgetFromHandle(dialog);
            text = GetDlgItemText(widget, 4210);
            caption = widget->windowTitle().toStdString();
            SendMessage(dialog, WM_CLOSE, 0, 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            stillOpen = IsWindow(dialog);
            qobject_cast<QAbstractButton*>(GetDlgItem(widget, c.button))->click();
        });
        RunConfirmDialog(record, nullptr);
        SetDialogShownHook(nullptr);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(record.answer, c.answer);
        EXPECT_EQ(text, "檔案“a.jpg”已經存在。您要覆寫它嗎?");
        EXPECT_EQ(caption, "覆寫");
    }
}

} // namespace
