#pragma once
// A synchronised card's settings as the user edits them: the three choices (which files to
// copy, destination and naming, what happens to the card afterwards), each custom choice with
// a settings button that opens its own dialog.
//
// SyncSettingsControls holds these controls for the settings page of the synchronisation
// wizard and for CACQUIRE_SYNC_SETTINGSDIAG, the modal dialog that edits a registered card's
// settings. The settings buttons change the record at once; the radio groups are stored by the
// page's Next and the dialog's OK. A caller that wants the record unchanged on Cancel hands in
// a copy.
//
// Threads: user-interface thread.

#include "acquire/wizard/SyncDevice.h"
#include "platform/ui/Dialogs.h"

#include <vector>

class IBrowser;
class QBoxLayout;
class QPushButton;
class QRadioButton;

enum : int {
    IDD_SYNC_SETTINGS_DIALOG = 10329,
    IDC_SYNC_FILES_NEW = 3558,
    IDC_SYNC_FILES_ASK = 3621,
    IDC_SYNC_NAMING_ASK = 3529,
    IDC_SYNC_NAMING_KEEP = 3566,
    IDC_SYNC_NAMING_CUSTOM = 3622,
    IDC_SYNC_STORAGE_ASK = 3623,
    IDC_SYNC_STORAGE_DELETE_ALL = 3624,
    IDC_SYNC_STORAGE_CUSTOM = 3626,
    IDC_SYNC_NAMING_SETTINGS = 3628,
    IDC_SYNC_STORAGE_SETTINGS = 3629,
    IDC_SYNC_MORE_OPTIONS = 3630,
    IDC_SYNC_SETTINGS_OK = 10088,
    IDC_SYNC_SETTINGS_CANCEL = 10089,
};

class SyncSettingsControls {
public:
    // Builds the groups into layout; owner is the page or dialog that holds them and parents
    // the dialogs of the settings buttons.
    SyncSettingsControls(QWidget* owner, QBoxLayout* layout);

    void SetRecord(SyncDeviceSettings* settings, IBrowser* browser);
    // The radio groups from the record, and the settings buttons after them.
    void Load();
    // The radio groups into the record's file, naming and storage choices.
    void Store();
    // Each settings button is enabled only while its custom choice is ticked.
    void UpdateButtons();
    // The naming dialog on the record; after OK the naming choice shows custom.
    void OnNamingSettings();
    // The storage options dialog on the record; after OK the storage choice shows custom.
    void OnStorageSettings();

private:
    QWidget* owner_;
    SyncDeviceSettings* settings_ = nullptr;
    IBrowser* browser_ = nullptr;
    std::vector<QRadioButton*> files_;
    std::vector<QRadioButton*> naming_;
    std::vector<QRadioButton*> storage_;
    QPushButton* namingSettings_;
    QPushButton* storageSettings_;
};

// OK stores the choices and answers IDC_SYNC_SETTINGS_OK; Cancel answers IDCANCEL.
class CACQUIRE_SYNC_SETTINGSDIAG : public DialogBase {
public:
    CACQUIRE_SYNC_SETTINGSDIAG(SyncDeviceSettings* settings, IBrowser* browser, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    SyncSettingsControls& Controls() { return controls_; }

private:
    SyncSettingsControls controls_;
};
