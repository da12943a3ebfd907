#pragma once
// The acquire wizard's pages and small dialogs: welcome, source, files to copy, naming and
// destination, transfer progress, finish; the duplicate-name dialog, the name-template editor
// and the dialog that lists the files that were not acquired.
//
// Threads: user-interface thread, except what CAcquireProgress says of its worker.

#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/AcquireWizard.h"
#include "acquire/wizard/SyncSettingsDlg.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class FileListControl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CAcquireWelcome : public CAcquirePage {
public:
    CAcquireWelcome();
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

private:
    QCheckBox* skip_;
};

// The synchronisation wizard's welcome: a new card gets its name here.
class CAcquireWelcomeSync : public CAcquirePage {
public:
    CAcquireWelcomeSync();
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;
    QLineEdit* NameEdit() const { return name_; }

private:
    bool initialised_ = false;
    QLineEdit* name_;
};

// A new card's choices: which files to copy, naming and destination, what becomes of the card.
class CACQUIRE_SYNC_SETTINGS : public CAcquirePage {
public:
    CACQUIRE_SYNC_SETTINGS();
    void SetRecord(SyncDeviceSettings* settings, IBrowser* browser);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;
    SyncSettingsControls& Controls() { return *controls_; }

private:
    bool initialised_ = false;
    std::unique_ptr<SyncSettingsControls> controls_;
};

// The kinds of device, by their meaning; their list positions depend on what is present.
enum AcquireDeviceKind : int { kKindMassStorage = 0, kKindStillImage = 1, kKindTwain = 2, kKindCamera = 3 };

class CAcquireSource : public CAcquirePage {
public:
    CAcquireSource(IBrowser* browser, int twainFirst);
    ~CAcquireSource() override;

    CAcquireFLController* GetController() const { return controller_.get(); }
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // The kind at a list position, -1 for none; and the position of a kind, -1 when absent.
    int KindAt(int position) const;
    int PositionOf(int kind) const { return positions_[kind]; }
    QTreeWidget* KindList() const { return kinds_; }
    QTreeWidget* DeviceList() const { return devices_; }
    void SelectKind(int position);
    // The name a drive is listed under: its volume label, else its device's vendor and model,
    // then its mount point in brackets.
    static std::string DriveText(const std::string& root, const std::string& label, const std::string& vendorModel);

private:
    void FillKinds();
    void FillDevices();
    void FillDrives();
    void FillCameras();
    void FillStillImage();
    void AddDevice(const std::string& text, const QIcon& icon, qint64 data, bool select);
    void UpdateButtons();
    void OnProperties();
    int SelectedKind() const;
    QTreeWidgetItem* SelectedDevice() const;
    LRESULT NextMassStorage(QTreeWidgetItem* device);
    LRESULT NextCamera(QTreeWidgetItem* device);
    LRESULT NextStillImage(QTreeWidgetItem* device);
    LRESULT NextTwain(QTreeWidgetItem* device);
    void FillTwain();
    LRESULT AfterController();
    void ReplaceController(std::unique_ptr<CAcquireFLController> controller, int kind);
    void Fail(UINT text);

    IBrowser* browser_;
    int twainFirst_;
    std::unique_ptr<CAcquireFLController> controller_;
    int positions_[4] = {-1, -1, -1, -1};
    int controllerKind_ = -1;
    std::string madeFor_;
    bool placeholder_ = false;
    bool stillImageListed_ = false;
    std::vector<stillimage::DeviceInfo> stillImage_;
    QTreeWidget* kinds_;
    QTreeWidget* devices_;
    QPushButton* properties_;
};

class CAcquireImages : public CAcquirePage, public IAcquireImagesPage {
public:
    // deletePage: the page that chooses what to remove from a synchronised card.
    explicit CAcquireImages(bool deletePage);
    ~CAcquireImages() override;

    void UpdateWizardButtons() override;
    // Destroys the list and forgets the controller.
    void ResetList();
    bool IsDeletePage() const { return deletePage_; }
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnMessage(Message& message) override;
    CAcquireFLController* Controller() const { return controller_; }
    FileListControl* List() const { return list_; }

private:
    bool deletePage_;
    bool marked_ = false;
    CAcquireFLController* controller_ = nullptr;
    FileListControl* list_ = nullptr;
    QWidget* place_;
};

class CAcquireName : public CAcquirePage {
public:
    CAcquireName(COptions* options, CDataManagerContext* context);
    ~CAcquireName() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    // The folder the pictures go to, as the last Next made it.
    const std::string& Destination() const { return destination_; }

    // For tests and the transfer: the controls.
    QComboBox* FolderCombo() const { return folders_; }
    QComboBox* SubFolderCombo() const { return subFolder_; }
    QLineEdit* TemplateEdit() const { return template_; }
    // Adds a folder to the list (at the top or the end) and selects it.
    void AddFolder(const std::string& folder, bool atTop);
    // The histories written under the options' key (also when the page goes).
    void SaveLists();
    void OnEditTemplate();

private:
    void Initialise();
    void ShowFolders(int selected);
    void UpdateSample();
    void OnBrowse();
    bool Refuse(UINT text, QWidget* focus);
    bool CheckSpace(const std::string& destination, bool made);
    void StoreOptions();

    COptions* options_;
    CDataManagerContext* context_;
    bool initialised_ = false;
    std::vector<std::string> folderPaths_;
    std::string destination_;
    DirEntryRefCountPtr sample_;
    QRadioButton* keep_;
    QRadioButton* rename_;
    QLineEdit* template_;
    QLabel* sampleText_;
    QComboBox* folders_;
    QComboBox* subFolder_;
    QCheckBox* rotate_;
    QCheckBox* delete_;
};

class CAcquireProgress : public CAcquirePage, public IAcquireProgress {
public:
    CAcquireProgress(COptions* options, CDataManagerContext* context);
    ~CAcquireProgress() override;

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override { return MoveOnTo(0); }
    // False while the transfer runs: Cancel asks it to stop, and the sheet stays.
    BOOL OnQueryCancel();
    // Asks the transfer to stop and waits for its end (the controller it uses may go then).
    void StopTransfer();
    LRESULT OnMessage(Message& message) override;

    // IAcquireProgress, from any thread.
    void SetBytePosition(std::uint64_t position) override;
    bool IsCancelled() override { return cancel_.load() != 0; }

    const CDirRefTable& AcquiredEntries() const { return acquired_; }
    // The card's clean-up deletes on a worker that reports here; the finish page follows.
    void StartDeletion(std::vector<std::string> paths);
    bool IsDeleting() const { return deleting_; }
    std::string FailedFiles() const;
    bool IsFinished() const { return finished_.load() != 0; }
    bool IsStarted() const { return started_; }
    QProgressBar* Bar() const { return bar_; }

    // The worker's messages to the page.
    enum : UINT {
        WM_ACQUIRE_DONE = 1124,
        WM_ACQUIRE_CANNOT_START = 1125,
        WM_ACQUIRE_CLEANED = 1126,
        // Blocking calls of the worker into the user-interface thread.
        WM_ACQUIRE_ASK_CONFLICT = WM_USER + 1130,
        WM_ACQUIRE_DELETE = WM_USER + 1131,
        WM_ACQUIRE_SHOW_FILE = WM_USER + 1132,
        WM_ACQUIRE_PREVIEW = WM_USER + 1133,
    };

    struct Job {
        CAcquireFLController* controller = nullptr;
        bool rename = false;
        std::string nameTemplate;
        std::string destination;
        bool autoRotate = false;
        bool deleteAfterwards = false;
        CDataManagerContext* context = nullptr;
    };
    // The transfer as the worker runs it (tests call it on a thread of their own).
    void RunTransfer(const Job& job);

private:
    void Start();
    bool StartSync(Job* job);
    void CannotStart(bool folderFailed);
    void Finish(WPARAM failed);
    void ShowFailed();
    int AskConflict();
    bool CopyOne(const Job& job, int item, std::uint64_t position, int* remembered, long long* counter,
                 std::vector<int>* copied, bool* stop);
    bool RenameCopy(const Job& job, std::string* path, int* remembered, long long* counter, bool* skipped, bool* stop);
    void AfterCopy(const Job& job, const std::string& path);
    void AppendFailed(const std::string& name);

    COptions* options_;
    CDataManagerContext* context_;
    std::atomic<int> cancel_{0};
    std::atomic<int> finished_{0};
    bool started_ = false;
    std::atomic<std::uint64_t> unit_{0};
    CDirRefTable acquired_;
    mutable std::mutex failedLock_;
    std::string failed_;
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
    std::set<int> copied_;
    bool folderFailed_ = false;
    bool deleting_ = false;
    std::atomic<bool> deleteCancel_{false};
    std::atomic<bool> deletionDone_{true};
    QProgressBar* bar_;
    QLabel* scanning_;
    QLabel* folder_;
    QLabel* file_;
    QLabel* preview_;
};

class CAcquireFinish : public CAcquirePage {
public:
    explicit CAcquireFinish(COptions* options);
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    QCheckBox* BrowseBox() const { return browse_; }

private:
    COptions* options_;
    QCheckBox* browse_;
};

// The choice for a new file whose name is taken: unique name, skip, replace (with a warning).
class CAcquireDuplicateNameDlg : public DialogBase {
public:
    explicit CAcquireDuplicateNameDlg(QWidget* parent);
    int Choice() const { return choice_; }
    void SetChoice(int choice);
    void OnOK() override;

private:
    std::vector<QRadioButton*> radios_;
    int choice_ = 0;
};

// The name-template editor: the template with a live sample, metadata placeholders and the
// sequence number inserted at the caret.
class CAcquireEditTemplateDlg : public DialogBase {
public:
    CAcquireEditTemplateDlg(CDataManagerContext* context, QWidget* parent);
    void SetTemplate(const std::string& text);
    std::string Template() const;
    void SetSampleEntry(const DirEntryRefCountPtr& entry) { sample_ = entry; }
    std::string PreviewText() const;
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    QLineEdit* Edit() const { return edit_; }

private:
    void UpdatePreview();
    void InsertProperty();
    void InsertAtCaret(const std::string& text);

    CDataManagerContext* context_;
    DirEntryRefCountPtr sample_;
    QLineEdit* edit_;
    QLabel* preview_;
};

// "匯入錯誤": the files that were not acquired.
class CAquireErrorDlg : public DialogBase {
public:
    CAquireErrorDlg(QWidget* parent, const std::string& failed);
};
