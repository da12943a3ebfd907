#pragma once
// CAcquireSyncDeleteSettings: the storage options dialog of a synchronised card (what to
// delete from the card after copying), over the card's SyncDeviceSettings. OK stores the
// choices into the record; Cancel leaves it as it was.
//
// Threads: user-interface thread.

#include "acquire/wizard/SyncDevice.h"
#include "platform/ui/Dialogs.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QLabel;

enum : int {
    IDD_SYNC_DELETE_SETTINGS = 190,
    IDC_SYNC_KEEP = 3559,
    IDC_SYNC_CHOOSE = 3642,
    IDC_SYNC_DELETE_ALL = 3530,
    IDC_SYNC_AUTOMATIC = 3567,
    IDC_SYNC_RULE_PERCENT = 3632,
    IDC_SYNC_RULE_ROOM = 3635,
    IDC_SYNC_RULE_AGE = 3637,
    IDC_SYNC_PERCENT = 3641,
    IDC_SYNC_PICTURES = 3538,
    IDC_SYNC_AGE = 3640,
    IDC_SYNC_AGE_UNIT = 3434,
    IDC_SYNC_PICTURES_TEXT = 10339,
    IDC_SYNC_PERCENT_TEXT = 10340,
    IDC_SYNC_HELP = 3735,
};

class CAcquireSyncDeleteSettings : public DialogBase {
public:
    CAcquireSyncDeleteSettings(SyncDeviceSettings* settings, QWidget* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The automatic rule's controls follow the delete-automatically button.
    void UpdateAutomaticControls();

private:
    SyncDeviceSettings* settings_;
    std::vector<QRadioButton*> options_;
    std::vector<QRadioButton*> rules_;
    QLineEdit* percent_;
    QLineEdit* pictures_;
    QLineEdit* age_;
    QComboBox* unit_;
    std::vector<QWidget*> automatic_;
};
