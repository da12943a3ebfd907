// A card's settings dialog: what OK stores and answers, what Cancel keeps, how the settings
// buttons follow the custom choices and what the naming and storage dialogs change.

#include "acquire/wizard/AcquireNameDlg.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/SyncDeleteSettings.h"
#include "acquire/wizard/SyncSettingsDlg.h"
#include "acquire/wizard/tests/WizardTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace acquirewizardtest {
namespace {

class SyncSettingsDlgTest : public WizardTest {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        WizardTest::TearDown();
    }
    template <typename T> static T* Control(QWidget* dialog, int id) { return dynamic_cast<T*>(GetDlgItem(dialog, id)); }
    static void Click(QWidget* dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }

    // Runs the dialog on the record; act works in the shown dialog (and ends it), inner
    // answers the dialogs that the settings buttons open.
    int Run(SyncDeviceSettings* settings, const std::function<void(CACQUIRE_SYNC_SETTINGSDIAG&)>& act,
            const std::function<void(QObject*)>& inner = {})
    {
        CACQUIRE_SYNC_SETTINGSDIAG* outer = nullptr;
        SetDialogShownHook([&](HWND window) {
            QObject* object = WindowFromHandle(window);
            if (object == outer)
                act(*outer);
            else if (inner)
                inner(object);
            else
                dynamic_cast<DialogBase*>(object)->EndDialog(IDCANCEL);
        });
        CACQUIRE_SYNC_SETTINGSDIAG dialog(settings, browser_.get());
        outer = &dialog;
        return dialog.DoModal();
    }
};

TEST_F(SyncSettingsDlgTest, OkStoresEachGroupByItsButtonAndAnswersItsOwnId)
{
    struct Case {
        std::vector<int> clicks;
        int files, naming, storage;
    };
    const Case cases[] = {
        {{}, 0, 1, 1},  // a new card's defaults as they stand
        {{IDC_SYNC_FILES_ASK, IDC_SYNC_NAMING_ASK, IDC_SYNC_STORAGE_ASK}, 1, 0, 0},
        {{IDC_SYNC_FILES_NEW, IDC_SYNC_NAMING_CUSTOM, IDC_SYNC_STORAGE_CUSTOM}, 0, 2, 2},
        {{IDC_SYNC_NAMING_KEEP, IDC_SYNC_STORAGE_DELETE_ALL}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SyncDeviceSettings settings;
        settings.fileChoice = 1;
        settings.namingChoice = 0;
        settings.storageChoice = 2;
        if (c.clicks.empty())
            settings = SyncDeviceSettings();
        const int result = Run(&settings, [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
            for (int id : c.clicks)
                Click(&dialog, id);
            Click(&dialog, IDC_SYNC_SETTINGS_OK);
        });
        EXPECT_EQ(result, IDC_SYNC_SETTINGS_OK);
        EXPECT_EQ(settings.fileChoice, c.files);
        EXPECT_EQ(settings.namingChoice, c.naming);
        EXPECT_EQ(settings.storageChoice, c.storage);
    }
}

TEST_F(SyncSettingsDlgTest, CancelAnswersCancelAndStoresNoChoice)
{
    for (int button : {int(IDC_SYNC_SETTINGS_CANCEL), int(IDCANCEL)}) {
        SyncDeviceSettings settings;
        const int result = Run(&settings, [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
            Click(&dialog, IDC_SYNC_FILES_ASK);
            Click(&dialog, IDC_SYNC_NAMING_ASK);
            if (button == IDCANCEL)
                static_cast<QDialog&>(dialog).reject();  // Escape
            else
                Click(&dialog, button);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(settings.fileChoice, 0);
        EXPECT_EQ(settings.namingChoice, 1);
    }
}

TEST_F(SyncSettingsDlgTest, SettingsButtonsFollowTheCustomChoices)
{
    SyncDeviceSettings settings;
    settings.namingChoice = 2;
    CACQUIRE_SYNC_SETTINGSDIAG dialog(&settings, browser_.get());
    dialog.OnInitDialog();
    auto enabled = [&](int id) { return GetDlgItem(&dialog, id)->isEnabled(); };
    EXPECT_TRUE(enabled(IDC_SYNC_NAMING_SETTINGS));
    EXPECT_FALSE(enabled(IDC_SYNC_STORAGE_SETTINGS));
    EXPECT_FALSE(GetDlgItem(&dialog, IDC_SYNC_MORE_OPTIONS)->isEnabled());
    EXPECT_TRUE(GetDlgItem(&dialog, IDC_SYNC_MORE_OPTIONS)->isHidden());
    Click(&dialog, IDC_SYNC_NAMING_ASK);
    Click(&dialog, IDC_SYNC_STORAGE_CUSTOM);
    EXPECT_FALSE(enabled(IDC_SYNC_NAMING_SETTINGS));
    EXPECT_TRUE(enabled(IDC_SYNC_STORAGE_SETTINGS));
    Click(&dialog, IDC_SYNC_STORAGE_ASK);
    EXPECT_FALSE(enabled(IDC_SYNC_STORAGE_SETTINGS));
}

TEST_F(SyncSettingsDlgTest, StorageDialogOkMakesTheChoiceCustomAndCancelKeepsIt)
{
    for (const bool ok : {false, true}) {
        SyncDeviceSettings settings;
        settings.storageChoice = 2;
        int shownChoice = -1;
        Run(
            &settings,
            [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
                Click(&dialog, IDC_SYNC_STORAGE_DELETE_ALL);
                // The button is only reachable under custom: the dialog opens from the record.
                dialog.Controls().OnStorageSettings();
                shownChoice = Control<QRadioButton>(&dialog, IDC_SYNC_STORAGE_CUSTOM)->isChecked() ? 2 : 1;
                Click(&dialog, IDC_SYNC_SETTINGS_OK);
            },
            [&](QObject* object) {
                auto* storage = dynamic_cast<CAcquireSyncDeleteSettings*>(object);
                ASSERT_NE(storage, nullptr);
                Click(storage, IDC_SYNC_KEEP);
                if (ok)
                    storage->OnOK();
                else
                    storage->OnCancel();
            });
        EXPECT_EQ(shownChoice, ok ? 2 : 1);
        EXPECT_EQ(settings.storageChoice, ok ? 2 : 1);
        EXPECT_EQ(settings.deleteOption, ok ? 0 : 2);
    }
}

TEST_F(SyncSettingsDlgTest, NamingDialogOkFillsTheRecordAndMakesNamingCustom)
{
    testsupport::TempDir target{"lumvex-sync-target"};
    SyncDeviceSettings settings;
    settings.namingChoice = 0;
    settings.destination = target.path();
    std::string sample;
    int folderIndex = -1;
    const int result = Run(
        &settings,
        [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
            Click(&dialog, IDC_SYNC_NAMING_CUSTOM);
            Click(&dialog, IDC_SYNC_NAMING_SETTINGS);
            Click(&dialog, IDC_SYNC_SETTINGS_CANCEL);
        },
        [&](QObject* object) {
            auto* naming = dynamic_cast<CAcquireNameDlg*>(object);
            ASSERT_NE(naming, nullptr);
            sample = Control<QLabel>(naming, IDC_NAME_SAMPLE)->text().toStdString();
            folderIndex = naming->FolderCombo()->currentIndex();
            EXPECT_EQ(naming->FolderCombo()->currentData().toString().toStdString(), target.path());
            Click(naming, IDC_NAME_RENAME);
            Control<QLineEdit>(naming, IDC_NAME_TEMPLATE)->setText("IMG_###");
            Control<QComboBox>(naming, IDC_NAME_SUBFOLDER)->setCurrentIndex(1);
            naming->OnOK();
        });
    // The naming dialog's answers stand although the settings dialog was cancelled.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(sample, "不可用");
    EXPECT_EQ(folderIndex, 0);
    EXPECT_EQ(settings.rename, 1);
    EXPECT_EQ(settings.nameTemplate, "IMG_###");
    EXPECT_EQ(settings.destination, target.path());
    EXPECT_EQ(settings.subfolderChoice, 1);
    EXPECT_EQ(settings.namingChoice, 0);

    settings.namingChoice = 0;
    Run(
        &settings,
        [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
            dialog.Controls().OnNamingSettings();
            Click(&dialog, IDC_SYNC_SETTINGS_OK);
        },
        [&](QObject* object) { dynamic_cast<CAcquireNameDlg*>(object)->OnOK(); });
    EXPECT_EQ(settings.namingChoice, 2);
}

TEST_F(SyncSettingsDlgTest, NamingDialogRefusesAFolderThatCannotBeWritten)
{
    SyncDeviceSettings settings;
    settings.namingChoice = 2;
    settings.destination = card_.file("gone/away");
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return IDOK;
    });
    Run(
        &settings,
        [&](CACQUIRE_SYNC_SETTINGSDIAG& dialog) {
            Click(&dialog, IDC_SYNC_NAMING_ASK);
            dialog.Controls().OnNamingSettings();
            Click(&dialog, IDC_SYNC_SETTINGS_OK);
        },
        [&](QObject* object) {
            auto* naming = dynamic_cast<CAcquireNameDlg*>(object);
            naming->OnOK();  // refused: the dialog stays
            naming->OnCancel();
        });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], AcquireString(IDS_DRIVE_NOT_WRITABLE));
    EXPECT_EQ(settings.destination, card_.file("gone/away"));
    EXPECT_EQ(settings.namingChoice, 0);
}

} // namespace
} // namespace acquirewizardtest
