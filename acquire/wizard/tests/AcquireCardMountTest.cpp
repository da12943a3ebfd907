// A real memory card: a FAT image mounted through a loop device (root only; skipped with the
// reason where mounting is refused or the kernel has no FAT), listed under its label,
// remembered by its volume serial, copied from and emptied afterwards, camera companions
// included. The same run over an ext2 image covers kernels without FAT.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "platform/files/Volumes.h"

#include <QComboBox>
#include <QTreeWidget>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

class CardTest : public WizardTest {
protected:
    // serial: the volume serial the format gives, 0 when it is derived from a random UUID.
    void CopyAndEmpty(const QStringList& format, DWORD serial);
};

TEST_F(CardTest, AFatCardIsListedCopiedAndEmptiedAfterwards)
{
    CopyAndEmpty({"mkfs.vfat", "-n", "EOS_DIGITAL", "-i", "1234ABCD"}, 0x1234ABCDu);
}

TEST_F(CardTest, AnExt2CardIsListedCopiedAndEmptiedAfterwards)
{
    CopyAndEmpty({"mkfs.ext2", "-q", "-L", "EOS_DIGITAL"}, 0);
}

void CardTest::CopyAndEmpty(const QStringList& format, DWORD serial)
{
    LoopCard card(format);
    if (!card.Mounted())
        GTEST_SKIP() << "the card cannot be mounted here: " << card.Error();
    const std::string root = card.MountPoint();
    fs::create_directories(root + "/DCIM/100CANON");
    std::ofstream(root + "/DCIM/100CANON/IMG_0001.JPG") << std::string(3000, 'p');
    std::ofstream(root + "/DCIM/100CANON/IMG_0001.THM") << "thumb";
    files::VolumeInfo volume;
    ASSERT_EQ(files::GetVolumeInfo(root, &volume), ERROR_SUCCESS);
    EXPECT_EQ(volume.label, "EOS_DIGITAL");
    if (serial) {
        EXPECT_EQ(volume.serial, serial);
    }
    // A loop device is no removable disk to sysfs: the test's drive list says it is one.
    drives_.Add(root, true, false, volume.serial, volume.label);
    SetAcquire([](CAcquireOptions& o) {
        o.showWelcome = 0;
        o.deleteFiles = 1;
        o.autoRotate = 0;
    });
    testsupport::TempDir target{"lumvex-acquire-target"};
    {
        CAcquireWizard wizard(browser_.get(), nullptr, 0);
        Show(wizard);
        CAcquireSource* source = wizard.SourcePage();
        ASSERT_EQ(source->DeviceList()->topLevelItemCount(), 1);
        EXPECT_EQ(source->DeviceList()->topLevelItem(0)->text(0).toStdString(), "EOS_DIGITAL (" + root + ")");
        wizard.PressNext();
        ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_IMAGES);
        EXPECT_EQ(static_cast<DWORD>(ReadAcquire([](CAcquireOptions& o) { return o.msdDrive; })), volume.serial)
            << "the medium's serial in place of a drive letter";
        wizard.PressNext();
        wizard.NamePage()->AddFolder(target.path(), true);
        wizard.NamePage()->SubFolderCombo()->setEditText(QStringLiteral("card"));
        wizard.PressNext();
        ASSERT_TRUE(uitest::RunUntil([&] { return ActiveTemplate(wizard) == IDD_ACQUIRE_FINISH; }, 20000));
        EXPECT_EQ(wizard.GetAcquiredEntries().GetCount(), 2);
    }
    EXPECT_EQ(fs::file_size(target.file("card/IMG_0001.JPG")), 3000u);
    EXPECT_TRUE(fs::exists(target.file("card/IMG_0001.THM")));
    EXPECT_FALSE(fs::exists(root + "/DCIM/100CANON/IMG_0001.JPG"));
    EXPECT_FALSE(fs::exists(root + "/DCIM/100CANON/IMG_0001.THM"));
}

} // namespace
} // namespace acquirewizardtest
