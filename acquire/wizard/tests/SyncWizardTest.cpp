// The acquire wizard over a synchronised card with a real catalogue: a new card named and
// registered, a known card copying only its new files, and what stays on the card and in its
// records after each storage choice.

#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/SyncDeleteSettings.h"
#include "acquire/wizard/SyncDeviceBook.h"
#include "acquire/wizard/tests/WizardTestSupport.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "platform/files/Volumes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

#include <utime.h>

#include <algorithm>
#include <ctime>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kSerial = 0x5EED1234;

class SyncWizardTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        ASSERT_TRUE(catalogue_.Open());
        dm_ = std::make_unique<DataManager::CDataManagerContext>(catalogue_.Folder(), "",
                                                                 &catalogue_.layer.GetProtocols());
        access_ = dynamic_cast<DataManager::CDBFSAccess*>(dm_->GetDBFSAccess());
        ASSERT_NE(access_, nullptr);
        browser_ = std::make_unique<browsertest::RecordingBrowser>(dm_.get());
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 1; });
        drives_.Add(card_.path(), true, false, kSerial);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
        SetDialogShownHook([this](HWND window) {
            QObject* object = WindowFromHandle(window);
            if (auto* conflict = dynamic_cast<CAcquireDuplicateNameDlg*>(object)) {
                conflict->SetChoice(conflictAnswer);
                conflict->OnOK();
            } else if (auto* storage = dynamic_cast<CAcquireSyncDeleteSettings*>(object)) {
                ++storageDialogs;
                if (storageAnswer)
                    storageAnswer(*storage);
                else
                    storage->OnCancel();
            } else if (auto* dialog = dynamic_cast<DialogBase*>(object)) {
                dialog->EndDialog(IDOK); // the failed-file list
            }
        });
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        browser_.reset();
        if (dm_)
            dm_->Shutdown();
        dm_.reset();
        catalogue_.Close();
        WizardTest::TearDown();
    }

    // A known card whose copies go straight into the target folder.
    std::int64_t Register(int storageChoice, int deleteOption, int fileChoice = 0)
    {
        SyncDeviceSettings settings;
        settings.namingChoice = 2;
        settings.destination = target_.path();
        settings.subfolderChoice = 1;
        settings.storageChoice = storageChoice;
        settings.deleteOption = deleteOption;
        settings.fileChoice = fileChoice;
        return syncbook::RegisterSyncDevice(access_, "裝置1", kSerial, settings);
    }
    std::unique_ptr<CAcquireWizard> Open(const std::function<void(CAcquireWizard&)>& beforeShow = {})
    {
        AcquireRequest request{0, card_.path()};
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), &request, 0);
        if (beforeShow)
            beforeShow(*wizard);
        Show(*wizard);
        return wizard;
    }
    // A card file last written at local midnight of the day given.
    std::string WriteDated(const std::string& relative, const std::string& text, int year, int month, int day)
    {
        const std::string path = Write(relative, text);
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_isdst = -1;
        const utimbuf times{std::mktime(&local), std::mktime(&local)};
        ::utime(path.c_str(), &times);
        return path;
    }
    // Until the transfer and whatever follows it have ended: the finish page or a closed sheet.
    static bool Settle(CAcquireWizard& wizard)
    {
        const bool settled = uitest::RunUntil(
            [&] {
                return !wizard.isVisible() || ActiveTemplate(wizard) == IDD_ACQUIRE_FINISH ||
                       (ActiveTemplate(wizard) == IDD_ACQUIRE_IMAGES && wizard.ProgressPage()->IsFinished());
            },
            10000);
        uitest::RunPending();
        return settled;
    }
    std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> JoinNames(std::int64_t id)
    {
        std::vector<std::string> names;
        for (const SyncJoin& join : syncbook::ReadJoins(access_, id))
            names.push_back(join.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    using Names_ = std::vector<std::string>;
    void RememberedBySerial(const QStringList& format, DWORD serial);

    testsupport::TempDir catalogueFolder_{"lumvex-sync-catalogue"};
    dmtest::PictureCatalogue catalogue_{catalogueFolder_.path()};
    std::unique_ptr<DataManager::CDataManagerContext> dm_;
    DataManager::CDBFSAccess* access_ = nullptr;
    testsupport::TempDir target_{"lumvex-sync-target"};
    std::vector<std::string> messages;
    int conflictAnswer = acquire::kConflictUnique;
    int storageDialogs = 0;
    std::function<void(CAcquireSyncDeleteSettings&)> storageAnswer;
};

TEST_F(SyncWizardTest, NewCardIsNamedRegisteredAndItsCopiesLeaveTheCard)
{
    SyncDeviceSettings other;
    ASSERT_NE(syncbook::RegisterSyncDevice(access_, "裝置2", 0x77, other), 0);
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    auto wizard = Open();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_WELCOME_SYNC);
    QLineEdit* name = wizard->WelcomeSyncPage()->NameEdit();
    EXPECT_EQ(name->text().toStdString(), "裝置1");
    name->setText(QString::fromUtf8("裝置2"));
    wizard->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_WELCOME_SYNC);
    ASSERT_EQ(messages, Names_{AcquireString(IDS_DEVICE_NAME_TAKEN)});
    name->setText(QString::fromUtf8("相機卡"));
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SYNC_SETTINGS);

    // Custom naming into the target, new files copied at once, everything deleted afterwards.
    dynamic_cast<QRadioButton*>(GetDlgItem(wizard->SyncSettingsPage(), IDC_SYNC_NAMING_CUSTOM))->click();
    wizard->SyncSettings().destination = target_.path();
    wizard->SyncSettings().subfolderChoice = 1;
    wizard->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_PROGRESS) << "straight to a transfer that starts by itself";
    ASSERT_TRUE(Settle(*wizard));
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_EQ(Names(target_.path()), (Names_{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_TRUE(Names(card_.path()).empty());

    SyncDeviceSettings loaded;
    std::int64_t id = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access_, kSerial, &loaded, &id));
    bool read = false;
    const auto devices = syncbook::DeviceNames(access_, &read);
    EXPECT_NE(std::find(devices.begin(), devices.end(), "相機卡"), devices.end());
    EXPECT_EQ(loaded.namingChoice, 2);
    EXPECT_EQ(loaded.destination, target_.path());
    EXPECT_TRUE(JoinNames(id).empty()) << "nothing copied stays on the card";

    // Known from now on: only the pages its settings ask for.
    wizard.reset();
    AcquireRequest request{0, card_.path()};
    CAcquireWizard again(browser_.get(), &request, 0);
    EXPECT_EQ(Templates(again), (std::vector<int>{IDD_ACQUIRE_PROGRESS, IDD_ACQUIRE_FINISH}));
}

// serial: the volume serial the format gives, 0 when it is derived from a random UUID.
void SyncWizardTest::RememberedBySerial(const QStringList& format, DWORD serial)
{
    LoopCard card(format);
    if (!card.Mounted())
        GTEST_SKIP() << "the card cannot be mounted here: " << card.Error();
    const std::string root = card.MountPoint();
    fs::create_directories(root + "/DCIM/100CANON");
    std::ofstream(root + "/DCIM/100CANON/IMG_0001.JPG") << "one";
    files::VolumeInfo volume;
    ASSERT_EQ(files::GetVolumeInfo(root, &volume), ERROR_SUCCESS);
    if (serial) {
        ASSERT_EQ(volume.serial, serial);
    }
    // A loop device is no removable disk to sysfs: the test's drive list says it is one.
    drives_.Add(root, true, false, volume.serial);
    AcquireRequest request{0, root};
    for (int run = 0; run < 2; ++run) {
        CAcquireWizard wizard(browser_.get(), &request, 0);
        Show(wizard);
        if (run == 0) {
            ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_WELCOME_SYNC);
            wizard.PressNext();
            dynamic_cast<QRadioButton*>(GetDlgItem(wizard.SyncSettingsPage(), IDC_SYNC_NAMING_CUSTOM))->click();
            dynamic_cast<QRadioButton*>(GetDlgItem(wizard.SyncSettingsPage(), IDC_SYNC_STORAGE_CUSTOM))->click();
            wizard.SyncSettings().storageChoice = 2;
            wizard.SyncSettings().deleteOption = 0;
            wizard.SyncSettings().destination = target_.path();
            wizard.SyncSettings().subfolderChoice = 1;
            wizard.PressNext();
            ASSERT_TRUE(Settle(wizard));
            EXPECT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_FINISH);
        } else {
            // Known by its serial: nothing new on it, so the sheet says so and closes.
            ASSERT_TRUE(Settle(wizard));
            EXPECT_FALSE(wizard.isVisible());
        }
    }
    EXPECT_EQ(messages, Names_{AcquireString(IDS_NOTHING_NEW)});
    EXPECT_EQ(Names(target_.path()), Names_{"IMG_0001.JPG"});
    SyncDeviceSettings settings;
    std::int64_t id = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access_, volume.serial, &settings, &id));
    EXPECT_EQ(JoinNames(id), Names_{"IMG_0001.JPG"});
}

TEST_F(SyncWizardTest, AFatCardIsRememberedByItsVolumeSerial)
{
    RememberedBySerial({"mkfs.vfat", "-i", "1234ABCD"}, 0x1234ABCDu);
}

TEST_F(SyncWizardTest, AnExt2CardIsRememberedByItsVolumeSerial)
{
    RememberedBySerial({"mkfs.ext2", "-q"}, 0);
}

TEST_F(SyncWizardTest, NamingAskedEachTimeCopiesWhereTheNamingPageSays)
{
    Write("DCIM/IMG_0001.JPG", "one");
    auto wizard = Open();
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SYNC_SETTINGS);
    dynamic_cast<QRadioButton*>(GetDlgItem(wizard->SyncSettingsPage(), IDC_SYNC_NAMING_ASK))->click();
    dynamic_cast<QRadioButton*>(GetDlgItem(wizard->SyncSettingsPage(), IDC_SYNC_STORAGE_CUSTOM))->click();
    wizard->SyncSettings().deleteOption = 0;
    wizard->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_NAME);
    wizard->NamePage()->AddFolder(target_.path(), true);
    wizard->NamePage()->SubFolderCombo()->setEditText(QStringLiteral("trip"));
    wizard->PressNext();
    ASSERT_TRUE(Settle(*wizard));
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_TRUE(fs::exists(target_.file("trip/IMG_0001.JPG")));
    SyncDeviceSettings settings;
    std::int64_t id = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access_, kSerial, &settings, &id));
    EXPECT_EQ(settings.destination, target_.path());
    EXPECT_EQ(settings.subfolder, "trip");
    EXPECT_EQ(JoinNames(id), Names_{"IMG_0001.JPG"});
}

TEST_F(SyncWizardTest, SettingsPageNextGoesWhereTheChoicesSay)
{
    struct Case {
        int fileButton, namingButton, page;
    };
    const Case cases[] = {
        {IDC_SYNC_FILES_ASK, IDC_SYNC_NAMING_KEEP, IDD_ACQUIRE_IMAGES},
        {IDC_SYNC_FILES_NEW, IDC_SYNC_NAMING_ASK, IDD_ACQUIRE_NAME},
        {IDC_SYNC_FILES_NEW, IDC_SYNC_NAMING_KEEP, IDD_ACQUIRE_PROGRESS},
        {IDC_SYNC_FILES_NEW, IDC_SYNC_NAMING_CUSTOM, IDD_ACQUIRE_PROGRESS},
    };
    // An empty card: a transfer that starts finds nothing new, says so and closes the sheet.
    DWORD serial = kSerial;
    for (const Case& c : cases) {
        // A transfer registers the card: each case is another new card.
        drives_.Add(card_.path(), true, false, ++serial);
        messages.clear();
        auto wizard = Open();
        wizard->PressNext();
        ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SYNC_SETTINGS);
        dynamic_cast<QRadioButton*>(GetDlgItem(wizard->SyncSettingsPage(), c.fileButton))->click();
        dynamic_cast<QRadioButton*>(GetDlgItem(wizard->SyncSettingsPage(), c.namingButton))->click();
        wizard->PressNext();
        EXPECT_EQ(ActiveTemplate(*wizard), c.page);
        if (c.page == IDD_ACQUIRE_PROGRESS) {
            ASSERT_TRUE(uitest::RunUntil([&] { return !wizard->isVisible(); }));
            EXPECT_EQ(messages, Names_{AcquireString(IDS_NOTHING_NEW)});
        } else {
            wizard->PressBack();
            EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_SYNC_SETTINGS);
        }
    }
}

TEST_F(SyncWizardTest, KnownCardCopiesOnlyNewFilesAndRecordsThoseThatStay)
{
    const std::int64_t id = Register(2, 0); // custom storage: delete nothing
    const std::string first = Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    {
        auto wizard = Open();
        ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_PROGRESS);
        ASSERT_TRUE(Settle(*wizard));
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    }
    EXPECT_EQ(Names(target_.path()), (Names_{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_EQ(JoinNames(id), (Names_{"IMG_0001.JPG", "IMG_0002.JPG"}));
    {
        auto wizard = Open();
        ASSERT_TRUE(Settle(*wizard));
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(messages, Names_{AcquireString(IDS_NOTHING_NEW)});
    }
    EXPECT_EQ(Names(target_.path()).size(), 2u);
    // Edited on the card: the same name with a new time is new again.
    fs::last_write_time(first, fs::last_write_time(first) + std::chrono::hours(1));
    {
        auto wizard = Open();
        ASSERT_TRUE(Settle(*wizard));
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    }
    EXPECT_EQ(Names(target_.path()), (Names_{"IMG_0001 (2).JPG", "IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_EQ(JoinNames(id), (Names_{"IMG_0001.JPG", "IMG_0002.JPG"}));
    SyncDeviceSettings settings;
    std::int64_t loaded = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access_, kSerial, &settings, &loaded));
    std::vector<SyncCardFile> files(1);
    files[0].name = "IMG_0001.JPG";
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(first, &facts), ERROR_SUCCESS);
    files[0].time = facts.lastWrite;
    EXPECT_TRUE(IsOldCardFile(files[0], syncbook::ReadJoins(access_, id))) << "recorded with its new time";
}

TEST_F(SyncWizardTest, DeleteAllLeavesSkippedAndFailedFilesOnTheCard)
{
    // A destination so deep that the long name cannot be copied into it.
    std::string deep = target_.path();
    while (deep.size() + 201 < 4000)
        deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(4000 - deep.size() - 1, 'd');
    fs::create_directories(deep);
    SyncDeviceSettings settings;
    settings.namingChoice = 2;
    settings.subfolderChoice = 1;
    settings.fileChoice = 1; // the files page first: the deep folder is set before the transfer
    const std::int64_t id = syncbook::RegisterSyncDevice(access_, "裝置1", kSerial, settings);
    const std::string copied = Write("DCIM/IMG_0001.JPG", "one");
    const std::string skipped = Write("DCIM/IMG_0002.JPG", "two");
    const std::string failed = Write("DCIM/" + std::string(100, 'L') + ".JPG", "long");
    std::ofstream(deep + "/IMG_0002.JPG") << "there";
    conflictAnswer = acquire::kConflictSkip;
    auto wizard = Open();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_IMAGES);
    // Longer than the card's record keeps: given for this run only.
    wizard->SyncSettings().destination = deep;
    wizard->PressNext();
    ASSERT_TRUE(Settle(*wizard));
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_FALSE(fs::exists(copied));
    EXPECT_TRUE(fs::exists(skipped));
    EXPECT_TRUE(fs::exists(failed));
    EXPECT_TRUE(JoinNames(id).empty());
}

TEST_F(SyncWizardTest, AutomaticDeletionFreesTheCardByItsRule)
{
    struct Case {
        const char* name;
        int rule, percentage, pictures, ageUnit, age;
        std::uint64_t free, total;
        Names_ left; // the card's files afterwards, each recorded
    };
    // Three 40-byte files, oldest first: A on 30 January, B on 1 February, C on 20 March 2026.
    const Case cases[] = {
        {"80 % wanted, 85 % free", 0, 80, 0, 0, 0, 850, 1000, {"A.JPG", "B.JPG", "C.JPG"}},
        {"80 % wanted, 79 % free", 0, 80, 0, 0, 0, 790, 1000, {"B.JPG", "C.JPG"}},
        // Room for 101 pictures of 46 bytes (40 x 1.15) lacks 50 bytes: two files go.
        {"room for 100 more", 1, 0, 100, 0, 0, 101 * 46 - 50, 100000, {"C.JPG"}},
        // On 31 March, two months back is 31 January.
        {"older than two months", 2, 0, 0, 2, 2, 0, 1000, {"B.JPG", "C.JPG"}},
    };
    DWORD serial = kSerial;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drives_.Add(card_.path(), true, false, ++serial);
        drives_.space[card_.path()] = {c.free, c.total};
        SyncDeviceSettings settings;
        settings.namingChoice = 2;
        settings.destination = target_.path();
        settings.subfolderChoice = 1;
        settings.storageChoice = 2;
        settings.deleteOption = 3;
        settings.automaticRule = c.rule;
        settings.percentage = c.percentage;
        settings.pictureCount = c.pictures;
        settings.ageUnit = c.ageUnit;
        settings.age = c.age;
        const std::int64_t id = syncbook::RegisterSyncDevice(access_, "卡", serial, settings);
        WriteDated("DCIM/A.JPG", std::string(40, 'a'), 2026, 1, 30);
        WriteDated("DCIM/B.JPG", std::string(40, 'b'), 2026, 2, 1);
        WriteDated("DCIM/C.JPG", std::string(40, 'c'), 2026, 3, 20);
        conflictAnswer = acquire::kConflictUnique;
        auto wizard = Open([](CAcquireWizard& w) {
            w.SetSyncClock([] {
                SYSTEMTIME now{};
                now.wYear = 2026;
                now.wMonth = 3;
                now.wDay = 31;
                now.wHour = 12;
                return now;
            });
        });
        ASSERT_TRUE(Settle(*wizard));
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
        wizard.reset();
        EXPECT_EQ(Names(card_.path()), c.left);
        EXPECT_EQ(JoinNames(id), c.left);
        fs::remove_all(card_.file("DCIM"));
    }
}

TEST_F(SyncWizardTest, StorageAskedAndCancelledDeletesNothingAndRecordsTheCopies)
{
    const std::int64_t id = Register(0, 2);
    const std::string one = Write("DCIM/IMG_0001.JPG", "one");
    const std::string two = Write("DCIM/IMG_0002.JPG", "two");
    auto wizard = Open();
    ASSERT_TRUE(Settle(*wizard));
    EXPECT_EQ(storageDialogs, 1);
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_TRUE(fs::exists(one));
    EXPECT_TRUE(fs::exists(two));
    EXPECT_EQ(JoinNames(id), (Names_{"IMG_0001.JPG", "IMG_0002.JPG"}));
    SyncDeviceSettings settings;
    std::int64_t loaded = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access_, kSerial, &settings, &loaded));
    EXPECT_EQ(settings.storageChoice, 0) << "the answer holds for this run only";
}

TEST_F(SyncWizardTest, ACopyTheDeletionCouldNotRemoveStaysRecorded)
{
    const std::int64_t id = Register(0, 2);
    const std::string one = Write("DCIM/IMG_0001.JPG", "one");
    const std::string two = Write("DCIM/IMG_0002.JPG", "two");
    storageAnswer = [&](CAcquireSyncDeleteSettings& storage) {
        // Asked after the transfer: delete all. Meanwhile the second file became something
        // that cannot be unlinked.
        dynamic_cast<QRadioButton*>(GetDlgItem(&storage, IDC_SYNC_DELETE_ALL))->click();
        fs::remove(two);
        fs::create_directories(two);
        std::ofstream(two + "/inside") << "x";
        storage.OnOK();
    };
    auto wizard = Open();
    ASSERT_TRUE(Settle(*wizard));
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_FALSE(fs::exists(one));
    EXPECT_TRUE(fs::exists(two));
    EXPECT_EQ(JoinNames(id), Names_{"IMG_0002.JPG"});
}

TEST_F(SyncWizardTest, LetMeChooseOffersTheCopiesAndRecordsThoseLeftUnticked)
{
    const std::int64_t id = Register(2, 1);
    const std::string one = Write("DCIM/IMG_0001.JPG", "one");
    const std::string two = Write("DCIM/IMG_0002.JPG", "two");
    const std::string three = Write("DCIM/IMG_0003.JPG", "three");
    std::ofstream(target_.file("IMG_0003.JPG")) << "there";
    conflictAnswer = acquire::kConflictSkip;
    auto wizard = Open();
    ASSERT_TRUE(Settle(*wizard));
    ASSERT_EQ(wizard->Page(wizard->ActiveIndex()), wizard->DeletePage());
    CAcquireFLController* card = wizard->GetController();
    std::map<std::string, int> items;
    for (int i = 0; i < card->GetItemCount(true); ++i)
        items[card->GetItemFileName(i)] = i;
    EXPECT_EQ(card->IsItemChecked(items["IMG_0001.JPG"]), 1);
    EXPECT_EQ(card->IsItemChecked(items["IMG_0002.JPG"]), 1);
    EXPECT_EQ(card->IsItemChecked(items["IMG_0003.JPG"]), 0) << "skipped, never copied";
    card->SetItemCheck(items["IMG_0002.JPG"], 0);
    card->SetItemCheck(items["IMG_0003.JPG"], 1); // not copied: never deleted
    wizard->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_FALSE(fs::exists(one));
    EXPECT_TRUE(fs::exists(two));
    EXPECT_TRUE(fs::exists(three));
    EXPECT_EQ(JoinNames(id), Names_{"IMG_0002.JPG"});
}

} // namespace
} // namespace acquirewizardtest
