#pragma once
// The synchronisation sets' windows: the three-page wizard that makes a set (folders and
// options, then name, run now and schedule), the list of saved sets with its edit, rename,
// delete and schedule (or, for the sets of memory cards, reset) actions, the settings dialog and
// the rename dialog.
//
// Each folder set is a catalogue record (kind 1) and a set file; each scheduled one also a
// task (SyncTasks.h). The list changes all three together.
//
// Threads: user-interface thread.

#include "dialogs/SyncSets.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDBSyncDeviceRec;
class QTreeWidget;

namespace DataManager {
class CDBFSAccess;
}

enum : int {
    IDD_SYNC_WELCOME = 209,
    IDD_SYNC_SETTINGS = 210,
    IDD_SYNC_FINISH = 211,
    IDD_SYNC_SETS = 212,
    IDD_SYNC_DEVICE_SETS = 10343,
    IDD_SYNC_SET_SETTINGS = 10083,
    IDD_SYNC_RENAME = 10084,
};

// Controls.
enum : int {
    IDC_SYNC_WELCOME_TITLE = 3721,
    IDC_SYNC_SOURCE = 3722,
    IDC_SYNC_DESTINATION = 3542,
    IDC_SYNC_BROWSE_SOURCE = 3723,
    IDC_SYNC_BROWSE_DESTINATION = 3724,
    IDC_SYNC_STOP_ON_ERRORS = 3725,
    IDC_SYNC_SHOW_COMPLETION = 3495,
    IDC_SYNC_AUTO_REPLACE = 3487,
    IDC_SYNC_LOG_DETAILS = 3491,
    IDC_SYNC_LOG_FILE = 3729,
    IDC_SYNC_CONFLICT_ASK = 3531,
    IDC_SYNC_CONFLICT_REPLACE = 3568,
    IDC_SYNC_CONFLICT_SKIP = 3634,
    IDC_SYNC_NAME = 3543,
    IDC_SYNC_RUN_NOW = 3492,
    IDC_SYNC_SCHEDULE = 3728,
    IDC_SYNC_RENAME_NAME = 3441,
    IDC_SYNC_LIST = 3736,
    IDC_SYNC_EDIT = 3730,
    IDC_SYNC_RENAME = 3731,
    IDC_SYNC_DELETE = 3733,
    IDC_SYNC_SCHEDULE_OR_RESET = 3734,
    IDC_SYNC_LIST_HELP = 3735,
    IDC_SYNC_SET_OK = 10088,
    IDC_SYNC_SET_CANCEL = 10089,
    IDC_SYNC_SET_HELP = 10090,
};

// Strings.
enum : UINT {
    IDS_SYNC_DELETE_QUESTION = 3,
    IDS_SYNC_FINISH_TITLE = 12,
    IDS_SYNC_FINISH_SUBTITLE = 13,
    IDS_SCHEDULER_NOT_RUNNING = 42,
    IDS_SCHEDULER_START_FAILED_NT = 48,
    IDS_SCHEDULER_START_FAILED_9X = 49,
    IDS_SCHEDULER_START_FAILED_ME = 50,
    IDS_SYNC_NAME_IN_USE = 53,
    IDS_SYNC_NAME_NOT_USABLE = 54,
    IDS_SYNC_FILE_NOT_WRITTEN = 55,
    IDS_SYNC_WIZARD = 608,
    IDS_SYNC_OPTIONS_TITLE = 876,
    IDS_SYNC_OPTIONS_SUBTITLE = 877,
    IDS_SYNC_SET_WIZARD_TITLE = 878,
    IDS_SYNC_CHOOSE_DESTINATION = 879,
    IDS_SYNC_CHOOSE_SOURCE = 880,
    IDS_SYNC_DEFAULT_NAME = 1504,
    IDS_SYNC_NAME_EXISTS = 1521,
};

HINSTANCE SyncModule();
const char* SyncString(UINT id);

// The catalogue's sync-device records as the sets' windows use them. The program's store is
// the data-manager context's CDBFSAccess.
class ISyncSetStore {
public:
    virtual ~ISyncSetStore() = default;
    virtual bool List(std::vector<CDBSyncDeviceRec>* records) = 0;
    virtual bool Add(CDBSyncDeviceRec* record) = 0;
    virtual bool Edit(CDBSyncDeviceRec* record) = 0;
    virtual bool Delete(std::int64_t id) = 0;
    // Removes the set's records of copied files; false when they cannot be read.
    virtual bool ResetCopiedFiles(std::int64_t id) = 0;
};

// The store over a catalogue (null: every call fails).
std::unique_ptr<ISyncSetStore> CatalogueSyncSetStore(DataManager::CDBFSAccess* access);

// The smallest n from 1 such that no set has the default name for n (exact compare).
std::string DefaultSyncSetName(const std::vector<CDBSyncDeviceRec>& records);
// Whether a set file or a catalogued set has the name (letter case ignored).
bool SyncSetNameExists(const std::string& name, const std::vector<CDBSyncDeviceRec>& records);

// Adds a folder set: kind 1, the destination's signature as text and in the block.
bool AddFolderSyncSet(ISyncSetStore& store, SyncSetSettings settings, const std::string& name);

// Writes the set file (WriteSyncSettingsFile); when it cannot be written, a box over the owner
// names the file and says that the set does not run without it. False then.
bool WriteSyncSetFileOrTell(const SyncSetSettings& settings, const std::string& name, HWND owner);

// The editor of a memory card's set, given its block (changed in place); 10088 after OK. The
// acquire subsystem's dialog is installed here by the program; without one nothing opens.
using DeviceSyncSettingsEditor = std::function<int(QWidget* parent, std::vector<BYTE>& block)>;
void SetDeviceSyncSettingsEditor(DeviceSyncSettingsEditor editor);
int EditDeviceSyncSettings(QWidget* parent, std::vector<BYTE>& block);

// ---- The settings controls, shared by the wizard page and the settings dialog

class SyncSetControls {
public:
    explicit SyncSetControls(QWidget* owner) : owner_(owner) {}
    void Show(const SyncSetSettings& settings);
    // Both paths (at most 259 bytes) and the switches into settings.
    void Read(SyncSetSettings* settings) const;
    bool BothPathsGiven() const;
    void EnableLogButton();
    // The folder buttons and the log button; true when the id was one of them.
    bool OnButton(int id, SyncSetSettings* settings, bool keepEmptyChoice);

private:
    QWidget* owner_;
};

// ---- The wizard

class CSyncWizard : public PropertySheet {
public:
    // sourceFolder: the folder the browser suggests, "" for none. existing: the catalogued
    // sets (for the default name and the name check).
    CSyncWizard(QWidget* parent, const std::string& sourceFolder, std::vector<CDBSyncDeviceRec> existing);

    SyncSetSettings settings;
    std::string name;
    int runNow = 1;
    int schedule = 0;
    const std::vector<CDBSyncDeviceRec>& Existing() const { return existing_; }

    BOOL OnInitDialog() override;

private:
    std::vector<CDBSyncDeviceRec> existing_;
};

class CSyncWelcome : public PropertyPage {
public:
    CSyncWelcome();
    BOOL OnSetActive() override;
};

class CSyncSettings : public PropertyPage {
public:
    explicit CSyncSettings(CSyncWizard& wizard);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnControlNotify(int id, WORD code) override;

private:
    void Update();

    CSyncWizard& wizard_;
    SyncSetControls controls_;
};

class SyncFinish : public PropertyPage {
public:
    explicit SyncFinish(CSyncWizard& wizard);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnWizardFinish() override;
    void OnControlNotify(int id, WORD code) override;
    void OnHelp() override;

private:
    void ReadChecks();

    CSyncWizard& wizard_;
};

// ---- The settings and rename dialogs

class CSyncSettingsDiag : public DialogBase {
public:
    CSyncSettingsDiag(QWidget* parent, const SyncSetSettings& settings);

    SyncSetSettings settings;

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    void OnCancel() override { EndDialog(IDC_SYNC_SET_CANCEL); }

private:
    void EnableOk();
    SyncSetControls controls_;
};

class CSyncRename : public DialogBase {
public:
    CSyncRename(QWidget* parent, const std::string& name);

    std::string name;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;
};

// ---- The list of sets

class CSyncMainSettings : public DialogBase {
public:
    // dialogId: IDD_SYNC_SETS (folder sets) or IDD_SYNC_DEVICE_SETS (memory cards' sets).
    CSyncMainSettings(QWidget* parent, ISyncSetStore& store, int dialogId);

    BOOL OnInitDialog() override;
    QTreeWidget* List();
    // The actions, as the buttons run them.
    void EditSelected();
    void RenameSelected();
    void DeleteSelected();
    void ScheduleOrResetSelected();

private:
    bool DeviceMode() const { return dialogId_ == IDD_SYNC_DEVICE_SETS; }
    void Fill();
    void EnableActions();
    // The first selected row's record; false when none.
    bool Selected(CDBSyncDeviceRec* record);

    ISyncSetStore& store_;
    int dialogId_;
    std::vector<CDBSyncDeviceRec> records_;
};
