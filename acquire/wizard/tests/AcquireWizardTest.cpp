// The sheet: which pages a start gives (a fixed disk, a card, an unknown still-image id), the
// preset scanner's own dialog before the sheet, and Back along the pages really shown.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "acquire/devices/AcquireCard.h"
#include "acquire/wizard/AcquireResources.h"
#include "platform/ui/DialogTemplates.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace acquirewizardtest {
namespace {

using stillimage::kScannerDevice;

TEST_F(WizardTest, ADriveRequestPresetsItsCardAndARemovableCardStartsTheSynchronisation)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    struct Case {
        const char* name;
        bool removable, optical;
        bool sync;
    } const cases[] = {
        {"fixed disk", false, false, false},
        {"CD drive", true, true, false},
        {"removable card", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drives_.drives.clear();
        drives_.Add(card_.path(), c.removable, c.optical, 0x1234);
        AcquireRequest request{0, card_.path()};
        CAcquireWizard wizard(browser_.get(), &request, 0);
        ASSERT_TRUE(wizard.HasPresetController());
        EXPECT_EQ(wizard.GetController()->GetItemCount(true), 1);
        EXPECT_EQ(wizard.SourcePage(), nullptr) << "the device is known";
        EXPECT_EQ(wizard.IsSyncMode(), c.sync);
        Show(wizard);
        EXPECT_EQ(wizard.windowTitle().toStdString(),
                  AcquireString(c.sync ? IDS_SYNC_WIZARD_TITLE : IDS_ACQUIRE_WIZARD_TITLE));
        wizard.OnCancel();
    }
}

TEST_F(WizardTest, AStillImageIdNoDeviceAnswersShowsTheSourcePage)
{
    AcquireRequest request{1, "gphoto2:unknown@usb:001,004"};
    CAcquireWizard wizard(browser_.get(), &request, 0);
    EXPECT_FALSE(wizard.HasPresetController());
    // With the source page come the scanning pages, reached from it by their numbers.
    EXPECT_EQ(Templates(wizard),
              (std::vector<int>{IDD_ACQUIRE_WELCOME, IDD_ACQUIRE_SOURCE, IDD_ACQUIRE_IMAGES, IDD_ACQUIRE_NAME,
                                IDD_ACQUIRE_PROGRESS, IDD_ACQUIRE_FINISH, 202, 203, 205}));
}

TEST_F(WizardTest, APresetScannerWhoseDialogIsCancelledNeverOpensTheSheet)
{
    auto* device = new ScriptedDevice(kScannerDevice, {{"scan", "page"}}, false);
    stillImage_.makers["scanner"] = [device] { return std::unique_ptr<stillimage::Device>(device); };
    SetAcquire([](CAcquireOptions& o) { o.showWelcome = 0; });
    int sheetsShown = 0;
    SetDialogShownHook([&](HWND) { ++sheetsShown; });
    AcquireRequest request{1, "scanner"};
    CAcquireWizard wizard(browser_.get(), &request, 0);
    ASSERT_TRUE(wizard.HasPresetController());
    EXPECT_EQ(Templates(wizard), (std::vector<int>{IDD_ACQUIRE_NAME, IDD_ACQUIRE_PROGRESS, IDD_ACQUIRE_FINISH}))
        << "the scanner's dialog stands for the files page";
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(device->dialogs, 1);
    EXPECT_EQ(sheetsShown, 0);
}

TEST_F(WizardTest, BackAfterTheScannerDialogReturnsToThePageReallyShown)
{
    stillImage_.makers["scanner"] = [] {
        return std::make_unique<ScriptedDevice>(kScannerDevice, std::vector<ScriptedDevice::File>{{"scan", "page"}});
    };
    CAcquireWizard wizard(browser_.get(), nullptr, 0);
    Show(wizard);
    ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_WELCOME);
    wizard.PressNext();
    ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_SOURCE);
    CAcquireSource* source = wizard.SourcePage();
    source->SelectKind(source->PositionOf(kKindStillImage));
    ASSERT_EQ(source->DeviceList()->topLevelItemCount(), 1);
    wizard.PressNext();
    ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_NAME) << "the files page is skipped after the device's dialog";
    EXPECT_EQ(wizard.History(), (std::vector<int>{IDD_ACQUIRE_WELCOME, IDD_ACQUIRE_SOURCE}));
    wizard.PressBack();
    EXPECT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_SOURCE);
    wizard.PressBack();
    EXPECT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_WELCOME);
    EXPECT_TRUE(wizard.History().empty());
    wizard.OnCancel();
}

TEST_F(WizardTest, ANextThatStaysLeavesTheHistoryAlone)
{
    stillImage_.makers["scanner"] = [] {
        return std::make_unique<ScriptedDevice>(kScannerDevice, std::vector<ScriptedDevice::File>{{"scan", "page"}},
                                                false);
    };
    CAcquireWizard wizard(browser_.get(), nullptr, 0);
    Show(wizard);
    wizard.PressNext();
    CAcquireSource* source = wizard.SourcePage();
    source->SelectKind(source->PositionOf(kKindStillImage));
    wizard.PressNext();
    EXPECT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_SOURCE) << "the scan dialog was cancelled";
    EXPECT_EQ(wizard.History(), std::vector<int>{IDD_ACQUIRE_WELCOME});
    wizard.OnCancel();
}

TEST_F(WizardTest, TheWelcomePagesSkipBoxDecidesWhetherTheNextRunShowsIt)
{
    for (const bool skip : {true, false}) {
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 1; });
        {
            CAcquireWizard wizard(browser_.get(), nullptr, 0);
            Show(wizard);
            ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_WELCOME);
            dynamic_cast<QCheckBox*>(GetDlgItem(wizard.WelcomePage(), 3392))->setChecked(skip);
            wizard.PressNext();
            wizard.OnCancel();
        }
        CAcquireWizard next(browser_.get(), nullptr, 0);
        EXPECT_EQ(next.WelcomePage() == nullptr, skip);
    }
}

} // namespace
} // namespace acquirewizardtest
