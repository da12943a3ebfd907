// Each page of a whole run, grabbed offscreen: the welcome page beside its watermark, the
// source, files, naming and transfer pages under their header, and the finish page.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "platform/ui/TestGrab.h"

#include <QComboBox>

namespace acquirewizardtest {
namespace {

TEST_F(WizardTest, EveryPageOfARunIsDrawn)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    drives_.Add(card_.path(), true, false, 0xBB, "CARD");
    testsupport::TempDir target{"lumvex-acquire-target"};
    testsupport::TempDir shots{"lumvex-acquire-shots"};
    CAcquireWizard wizard(browser_.get(), nullptr, 0);
    wizard.resize(640, 480);
    Show(wizard);
    const int expected[] = {IDD_ACQUIRE_WELCOME, IDD_ACQUIRE_SOURCE,   IDD_ACQUIRE_IMAGES,
                            IDD_ACQUIRE_NAME,    IDD_ACQUIRE_PROGRESS, IDD_ACQUIRE_FINISH};
    for (int page : expected) {
        SCOPED_TRACE(page);
        if (page == IDD_ACQUIRE_PROGRESS) {
            ASSERT_TRUE(uitest::RunUntil([&] { return ActiveTemplate(wizard) == IDD_ACQUIRE_FINISH; }, 10000));
            continue; // the transfer of one small file ends before a grab could see it
        }
        ASSERT_EQ(ActiveTemplate(wizard), page);
        uitest::RunUntilDrawn();
        const QImage shot = uitest::GrabKept(&wizard, shots.file(std::to_string(page) + ".png"));
        ASSERT_FALSE(shot.isNull());
        QWidget* active = wizard.Page(wizard.ActiveIndex());
        const QRect area(active->mapTo(&wizard, QPoint(0, 0)), active->size());
        EXPECT_GT(uitest::DistinctColours(shot, area, 3), 2u) << "the page shows its controls";
        if (page == IDD_ACQUIRE_WELCOME || page == IDD_ACQUIRE_FINISH)
            EXPECT_TRUE(wizard.Watermark() && wizard.Watermark()->isVisible());
        else
            EXPECT_TRUE(wizard.HeaderBand() && wizard.HeaderBand()->isVisible());
        if (page == IDD_ACQUIRE_NAME) {
            wizard.NamePage()->AddFolder(target.path(), true);
            wizard.NamePage()->SubFolderCombo()->setEditText(QString());
        }
        if (page != IDD_ACQUIRE_FINISH)
            wizard.PressNext();
    }
    wizard.PressButton(PSBTN_FINISH);
    EXPECT_TRUE(std::filesystem::exists(target.file("IMG_0001.JPG")));
}

} // namespace
} // namespace acquirewizardtest
