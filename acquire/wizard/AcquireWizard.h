#pragma once
// CAcquireWizard: the sheet through which a browser window imports pictures from a device:
// welcome, source, the files to copy, naming and destination, the transfer and the finish
// page, with the wizard look (header bitmap 502, watermark 503). Started for one known device
// (a mount point, or a still-image device id) it skips the choice of device; a removable card
// starts the synchronisation wizard.
//
// Pages are skipped by choice, so Back cannot follow the page order: every Next that moves on
// pushes its page's template number onto the sheet's history and Back pops it (PushPage,
// PopPage). Pages set the sheet's buttons by posting it PSM_SETWIZBUTTONS.
//
// Threads: user-interface thread. The transfer's worker reaches the sheet only through the
// progress page's messages.

#include "acquire/devices/AcquireFLController.h"
#include "acquire/wizard/SyncDevice.h"
#include "platform/stillimage/StillImage.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CAcquireFinish;
class CAcquireImages;
class CAcquireName;
class CAcquirePage;
class CAcquireProgress;
class CAcquireSource;
class CAcquireWelcome;
class CAcquireWelcomeSync;
class CACQUIRE_SYNC_SETTINGS;
namespace DataManager {
class CDBFSAccess;
}
class COptions;
class CDataManagerContext;
class CTwainFilenamePage;
class CTwainModePage;
class CTwainOrganizePage;
class CTwainSession;
struct CTwainWizardOptions;

// The wizard's start for one known device: kind 0 a drive's mount point, kind 1 a
// still-image device id.
struct AcquireRequest {
    int kind = 0;
    std::string text;
};


// The template numbers of the pages, which the page history holds.
enum : int {
    IDD_ACQUIRE_WELCOME = 106,
    IDD_ACQUIRE_WELCOME_SYNC = 187,
    IDD_ACQUIRE_SYNC_SETTINGS = 189,
    IDD_ACQUIRE_SOURCE = 117,
    IDD_ACQUIRE_IMAGES = 118,
    IDD_ACQUIRE_NAME = 119,
    IDD_ACQUIRE_PROGRESS = 120,
    IDD_ACQUIRE_FINISH = 121,
};

// The still-image devices as the wizard reaches them: the system's (libgphoto2 and SANE
// through platform/stillimage) unless a test sets its own.
class StillImageDevices {
public:
    virtual ~StillImageDevices() = default;
    // Whether the device manager can be made at all; without it the kind is not listed.
    virtual bool Available() { return true; }
    virtual std::vector<stillimage::DeviceInfo> ListDevices() { return stillimage::ListDevices(); }
    virtual std::unique_ptr<stillimage::Device> OpenDevice(const std::string& id) { return stillimage::OpenDevice(id); }
};
StillImageDevices& GetStillImageDevices();
// null: the system's again.
void SetStillImageDevices(StillImageDevices* devices);

class CAcquireWizard : public PropertySheet {
public:
    // twainFirst: started by the scanner command (TWAIN preselected, no camera plug-ins).
    CAcquireWizard(IBrowser* browser, const AcquireRequest* request, int twainFirst);
    ~CAcquireWizard() override;

    // ID_WIZFINISH after Finish; IDCANCEL when cancelled, also when the preset device's own
    // dialog was cancelled before the sheet would open.
    int DoModal();
    std::string GetDestinationFolder();
    // The entries made for the copied files, in copy order.
    const CDirRefTable& GetAcquiredEntries() const;

    CAcquireFLController* GetController();
    // Used by the Next of the welcome and source pages: the device's own selection dialog,
    // then the naming page (IDD_ACQUIRE_NAME), -1 to stay when it is cancelled, 0 otherwise.
    int CheckDeviceDialog();
    // The source page is about to replace the controller: the files page lets go of it.
    void DetachCopyPageList();
    void ShowFinishPage();

    // ---- The page history
    void PushPage(int templateId);
    // The popped template number, 0 when the history is empty.
    int PopPage();
    const std::vector<int>& History() const { return history_; }
    // The sheet index of the page made from the template; -1 when the sheet has none.
    int IndexOfTemplate(int templateId) const;

    bool IsSyncMode() const { return syncMode_; }

    // ---- Card synchronisation (a removable drive): the card's settings, its records in the
    // catalogue, and what happens on the card after the transfer.
    SyncDeviceSettings& SyncSettings() { return syncSettings_; }
    bool IsDeviceNew() const { return deviceNew_; }
    std::int64_t DeviceId() const { return deviceId_; }
    void SetDeviceName(const std::string& name) { deviceName_ = name; }
    const std::string& DeviceName() const { return deviceName_; }
    // The catalogue that keeps the cards; null without one (every card is then new).
    DataManager::CDBFSAccess* SyncAccess() const;
    // The transfer's start on a card: registers a new card once and sets the sub-folder of
    // this run. False when a new card could not be registered.
    bool PrepareSyncTransfer();
    // Ticks the new files of the card and unticks those copied before; the number of new ones.
    int MarkNewFiles();
    // After a transfer that was not cancelled: the storage choice decides what is deleted and
    // recorded. copied: the items copied in this run.
    void AfterSyncTransfer(const std::set<int>& copied);
    // The files-to-delete page's Next: the ticked offered files go, the others are recorded.
    void DeleteChosenFiles();
    // The clean-up's deletion has ended: the copies left on the card, also those the deletion
    // did not remove, are the card's records from now on.
    void FinishCleanUp();
    // The files the files-to-delete page may offer (copied in this run or recorded before).
    const std::vector<int>& OfferedFiles() const { return offered_; }
    // The local time the age rule counts from; tests set their own.
    void SetSyncClock(std::function<SYSTEMTIME()> clock) { clock_ = std::move(clock); }
    bool HasPresetController() const { return preset_ != nullptr; }
    IBrowser* Browser() const { return browser_; }
    COptions* Options() const;
    CDataManagerContext* DataContext() const;

    CAcquireWelcome* WelcomePage() const { return welcome_; }
    CAcquireWelcomeSync* WelcomeSyncPage() const { return welcomeSync_; }
    CACQUIRE_SYNC_SETTINGS* SyncSettingsPage() const { return syncSettingsPage_; }
    CAcquireImages* DeletePage() const { return delete_; }
    CAcquireSource* SourcePage() const { return source_; }
    CAcquireImages* ImagesPage() const { return images_; }
    CAcquireName* NamePage() const { return name_; }
    CAcquireProgress* ProgressPage() const { return progress_; }
    CAcquireFinish* FinishPage() const { return finish_; }

    // ---- Scanning: the session the source page opens and the pages that follow it
    CTwainSession* TwainSession() const { return twain_.get(); }
    CTwainWizardOptions* TwainOptions() const { return twainOptions_.get(); }
    // Set by the source page: a TWAIN source was chosen, so the destination and the entries
    // come from the scanning pages.
    void SetTwainActive(bool active) { twainActive_ = active; }
    bool IsTwainActive() const { return twainActive_; }
    CTwainModePage* TwainModePage() const { return twainMode_; }
    CTwainFilenamePage* TwainFilenamePage() const { return twainName_; }
    CTwainOrganizePage* TwainOrganizePage() const { return twainOrganize_; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

private:
    void MakePresetController(const AcquireRequest& request);
    void AddPages(int twainFirst);
    void AddAcquirePage(CAcquirePage* page);
    void AddSyncPages();
    std::string SyncDestination() const;
    void CleanUpDevice(const std::set<int>& copied);

    IBrowser* browser_;
    std::unique_ptr<CAcquireFLController> preset_;
    bool syncMode_ = false;
    std::string driveRoot_;
    DWORD serial_ = 0;
    SyncDeviceSettings syncSettings_;
    bool deviceNew_ = true;
    bool registered_ = false;
    std::int64_t deviceId_ = 0;
    std::string deviceName_;
    std::vector<int> offered_;
    std::vector<int> toRecord_;
    std::vector<int> toDelete_;
    std::vector<SyncCardFile> cardFiles_;
    std::function<SYSTEMTIME()> clock_;
    CAcquireWelcomeSync* welcomeSync_ = nullptr;
    CACQUIRE_SYNC_SETTINGS* syncSettingsPage_ = nullptr;
    CAcquireImages* delete_ = nullptr;
    std::vector<int> history_;
    std::vector<int> templates_;
    CAcquireWelcome* welcome_ = nullptr;
    CAcquireSource* source_ = nullptr;
    CAcquireImages* images_ = nullptr;
    CAcquireName* name_ = nullptr;
    CAcquireProgress* progress_ = nullptr;
    CAcquireFinish* finish_ = nullptr;
    std::string twainKey_;
    std::unique_ptr<CTwainWizardOptions> twainOptions_;
    std::unique_ptr<CTwainSession> twain_;
    bool twainActive_ = false;
    CTwainModePage* twainMode_ = nullptr;
    CTwainFilenamePage* twainName_ = nullptr;
    CTwainOrganizePage* twainOrganize_ = nullptr;
};

// The base of the wizard's pages: header texts from the acquire strings, the sheet as the
// wizard, the history and the buttons.
class CAcquirePage : public PropertyPage {
public:
    CAcquirePage(int templateId, UINT title, UINT subtitle);
    int TemplateId() const { return templateId_; }
    CAcquireWizard* Wizard() const;
    LRESULT OnWizardBack() override;
    void OnHelp() override;

protected:
    // Pushes this page and answers the sheet's index of the target template (0: the next page
    // in order; -1 stays).
    LRESULT MoveOnTo(int templateId);
    // The sheet's answer for a page index (-1: the next page in order).
    LRESULT GoToIndex(int index);
    // Posts the buttons to the sheet.
    void SetButtons(DWORD flags);
    // Back when the page is not the sheet's first.
    DWORD BackIfNotFirst() const;

private:
    int templateId_;
};
