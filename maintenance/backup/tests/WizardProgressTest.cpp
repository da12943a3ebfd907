// The progress pages' services, the erase dialog over a fake drive (its worker ends before the
// dialog does, and Enter or Esc cannot end it earlier), the disc options and the name reminder.

#include "maintenance/backup/WizardProgress.h"

#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace backup;
using disc::testing::DiscState;
using disc::testing::FakeBay;
using disc::testing::FakeDrive;

QImage IconOf(QWidget* page, int control)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(page, control));
    return label ? label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

QImage StepIcon(UINT id)
{
    return LoadIconImage(BackupResources(), id, 16, 16).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class WizardProgress : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST_F(WizardProgress, TheBackupPageMarksOneStepAndAnswersFalseOnceCancelled)
{
    CBackupProgressPage page;
    page.HideBurnStep(false);
    EXPECT_TRUE(GetDlgItem(&page, IDC_BURN_STEP_ICON)->isHidden());
    EXPECT_TRUE(GetDlgItem(&page, IDC_BURN_STEP_TEXT)->isHidden());
    page.MarkCompressStep();
    EXPECT_EQ(IconOf(&page, IDC_COMPRESS_STEP_ICON), StepIcon(IDI_STEP_RUNNING));
    EXPECT_EQ(IconOf(&page, IDC_COPY_STEP_ICON), StepIcon(IDI_STEP_NOT_STARTED));
    page.MarkBurnStep();
    EXPECT_EQ(IconOf(&page, IDC_BURN_STEP_ICON), StepIcon(IDI_STEP_NOT_STARTED)) << "a hidden step stays as it was";
    EXPECT_EQ(IconOf(&page, IDC_COMPRESS_STEP_ICON), StepIcon(IDI_STEP_NOT_STARTED));

    page.SetTaskText("複製檔案中...");
    EXPECT_EQ(GetDlgItemText(&page, IDC_BACKUP_TASK), "複製檔案中...");
    EXPECT_TRUE(page.SetProgress(40));
    EXPECT_EQ(page.Position(), 40);
    page.OnReset();
    EXPECT_FALSE(page.SetProgress(50));
    EXPECT_FALSE(page.SetProgress(60)) << "and keeps answering false";
}

TEST_F(WizardProgress, TheRestorePageShowsItsFirstStepRunningAndHearsCancel)
{
    CRestoreProgressPage page;
    EXPECT_EQ(IconOf(&page, 6353), StepIcon(IDI_STEP_RUNNING));
    EXPECT_EQ(IconOf(&page, 6355), StepIcon(IDI_STEP_NOT_STARTED));
    EXPECT_TRUE(GetDlgItem(&page, 6356)->isHidden());
    EXPECT_TRUE(GetDlgItem(&page, 6371)->isHidden());
    page.SetProgressRange(0, 250);
    EXPECT_TRUE(page.SetProgress(125));
    EXPECT_EQ(qobject_cast<QProgressBar*>(GetDlgItem(&page, IDC_RESTORE_PROGRESS))->maximum(), 250);
    page.OnReset();
    EXPECT_FALSE(page.SetProgress(130));
    EXPECT_FALSE(page.SetProgress(130));
}

TEST_F(WizardProgress, SheetCancelIsDisabledAndEnabledAgain)
{
    PropertySheet sheet("Backup");
    auto* page = new CBackupProgressPage;
    sheet.AddPage(page);
    sheet.SetWizardMode();
    sheet.OnInitDialog();
    QPushButton* cancel = sheet.Button(IDCANCEL);
    ASSERT_TRUE(cancel);
    sheet.show();
    DisableSheetCancel(page);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(sheet.close()) << "nor does the close box end it";
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(page->Cancelled());
    EnableSheetCancel(page);
    EXPECT_TRUE(cancel->isEnabled());
    sheet.close();
    EXPECT_TRUE(page->Cancelled());
}

TEST(EraseEstimate, TheExpectationGrowsByHalfEachTimeItIsPassed)
{
    EXPECT_EQ(CBackupEraseDlg::ExpectedSeconds(0, true), 480);
    EXPECT_EQ(CBackupEraseDlg::ExpectedSeconds(80, true), 480) << "80 and above count as 1";
    EXPECT_EQ(CBackupEraseDlg::ExpectedSeconds(4, true), 120);
    EXPECT_EQ(CBackupEraseDlg::ExpectedSeconds(4, false), 2400);
    int expected = 10;
    EXPECT_EQ(CBackupEraseDlg::NextPosition(5, &expected), 50);
    EXPECT_EQ(CBackupEraseDlg::NextPosition(10, &expected), 100);
    EXPECT_EQ(CBackupEraseDlg::NextPosition(11, &expected), 73);
    EXPECT_EQ(expected, 15);
    EXPECT_LT(CBackupEraseDlg::NextPosition(16, &expected), 100) << "the bar slows down instead of staying full";
}

class EraseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        drive_ = &bay_.AddDrive("LUMVEX CDRW 1");
        disc::testing::InsertDisc(*drive_, DiscState::Appendable, false, true);
        ASSERT_TRUE(burner_->Initialize());
        ASSERT_TRUE(burner_->SelectDevice(0, false, false));
        ASSERT_TRUE(burner_->LoadMedium());
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        burner_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }
    bool Erasing()
    {
        return bay_.With([&] { return drive_->erasing; });
    }

    FakeBay bay_;
    FakeDrive* drive_ = nullptr;
    std::unique_ptr<CBurnerWrapper> burner_ = std::make_unique<CBurnerWrapper>();
    bool openedThreads_ = false;
};

TEST_F(EraseDialog, EndsWithOkOnceTheDiscIsErased)
{
    CBackupEraseDlg dialog(burner_.get(), true, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(drive_->erases, 1);
    EXPECT_TRUE(drive_->lastEraseQuick);
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_ERASE_TEXT), "碟片快速清除中。請稍候...");
}

TEST_F(EraseDialog, RefusesEnterAndEscWhileTheWorkerRunsAndEndsOnlyAfterIt)
{
    drive_->eraseHolds = true;
    bool refused = false;
    CBackupEraseDlg dialog(burner_.get(), false, nullptr);
    SetDialogShownHook([&](HWND) {
        auto* watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [&, watch] {
            if (!Erasing())
                return;
            watch->stop();
            dialog.OnOK();
            dialog.OnCancel();
            refused = dialog.isVisible();
            // The user's cancel reaches the drive; the erase fails and the worker ends.
            burner_->Cancel();
        });
        watch->start(5);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(Erasing()) << "the worker has ended before the dialog";
    EXPECT_FALSE(drive_->lastEraseQuick);
}

TEST_F(WizardProgress, TheDiscOptionsOfferAddingOnlyToADiscThatTakesMoreSessions)
{
    const struct {
        bool appendable;
        bool holdsBackup;
        int rows;
        int preselected;
    } cases[] = {{true, true, 4, 3}, {false, false, 3, 0}, {false, true, 3, 0}};
    for (const auto& c : cases) {
        CBackupLoadDiscOptions dialog("目前的碟片不是空白的。", c.appendable, c.holdsBackup, nullptr);
        dialog.OnInitDialog();
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(&dialog, IDC_DISC_OPTIONS));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), c.rows);
        EXPECT_EQ(list->currentRow(), c.preselected);
        EXPECT_EQ(GetDlgItem(&dialog, IDC_DISC_WARNING)->isHidden(), !c.holdsBackup);
        EXPECT_EQ(GetDlgItemText(&dialog, IDC_DISC_MESSAGE), "目前的碟片不是空白的。");
        list->setCurrentRow(2);
        EXPECT_EQ(GetDlgItemText(&dialog, IDC_DISC_OPTION_TEXT), FindResourceString(BackupResources(), 11434))
            << "the description follows the selection";
        dialog.OnOK();
        EXPECT_EQ(dialog.Choice(), 2);
    }
}

TEST_F(WizardProgress, TheNameReminderShowsTheDiscsName)
{
    CNameDiscReminderDlg dialog("Holiday(2)", nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_DISC_NAME), "Holiday(2)");
    EXPECT_FALSE(GetDlgItemText(&dialog, IDC_DISC_NAME_NOTE).empty());
}

} // namespace
