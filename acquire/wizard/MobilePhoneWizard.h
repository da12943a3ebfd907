#pragma once
// The phone wizard's sheet and its three pages (welcome, copy, finish) over one
// MobilePhoneWizardState. The welcome page chooses the phone and destination folders, the
// copy page runs the state's copy passes and lists the copies as they arrive, the finish
// page counts them, names any that failed and may browse the target folder.
//
// Threads: user-interface thread; the copy thread reaches the copy page by posted messages.

#include "acquire/wizard/MobilePhoneState.h"
#include "acquire/wizard/TwainPages.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

enum : int {
    IDD_PHONE_WELCOME = 248,
    IDD_PHONE_FINISH = 249,
    IDD_PHONE_COPY = 250,
    IDC_PHONE_FOLDER = 3698,
    IDC_PHONE_BROWSE = 3699,
    IDC_PHONE_DEST = 3700,
    IDC_PHONE_DEST_BROWSE = 3701,
    IDC_PHONE_BROWSE_IMAGES = 3702,
    IDC_PHONE_REMOVE = 3704,
    IDC_PHONE_PROGRESS = 3707,
    IDC_PHONE_LIST_PLACE = 3710,
    IDC_PHONE_SUBFOLDER = 3711,
    IDC_PHONE_STOP = 3712,
    IDC_PHONE_COUNT = 3718,
    IDC_PHONE_FAILED = 3719,
};

// The copy page's list: the scanned-documents list without label editing, with its own
// empty-list text.
class CMobilePhoneFileList : public CTwainFileList {
public:
    CMobilePhoneFileList(IBrowser* browser, QWidget* page, const QRect& rect);
};

class CMobilePhoneWelcomePage : public PropertyPage {
public:
    explicit CMobilePhoneWelcomePage(MobilePhoneWizardState* state);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnHelp() override;
    // The folder the user chose in the pickers (tests set them directly).
    void SetPhoneFolder(const std::string& folder);
    void SetDestination(const std::string& folder);
    QCheckBox* SubfolderBox() const { return subfolder_; }
    QCheckBox* RemoveBox() const { return remove_; }

private:
    void OnBrowsePhone();
    void OnBrowseDestination();
    void UpdateButtons();

    MobilePhoneWizardState* state_;
    QLabel* phone_;
    QLabel* destination_;
    QCheckBox* subfolder_;
    QCheckBox* remove_;
    std::string phonePath_;
    std::string destinationPath_;
    bool changed_ = false;
};

class CMobilePhoneCopyPhotosPage : public PropertyPage {
public:
    explicit CMobilePhoneCopyPhotosPage(MobilePhoneWizardState* state);
    ~CMobilePhoneCopyPhotosPage() override;
    BOOL OnSetActive() override;
    LRESULT OnMessage(Message& message) override;
    void OnHelp() override;
    // The Stop / Resume button.
    void OnStopResume();
    // The sheet's Cancel: false keeps the wizard open.
    bool QueryCancel();
    CMobilePhoneFileList* List() const { return list_.get(); }
    QPushButton* StopButton() const { return stop_; }
    QProgressBar* Progress() const { return progress_; }
    // How many listings have ended (with a pass or with nothing listed).
    int PassesEnded() const { return passesEnded_; }

private:
    void StartListing(bool all);
    void PassDone();

    MobilePhoneWizardState* state_;
    QGroupBox* place_;
    QProgressBar* progress_;
    QPushButton* stop_;
    std::unique_ptr<CMobilePhoneFileList> list_;
    bool copying_ = false;
    int passesEnded_ = 0;
};

class CMobilePhoneFinishPage : public PropertyPage {
public:
    explicit CMobilePhoneFinishPage(MobilePhoneWizardState* state);
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnHelp() override;
    QLabel* CountLine() const { return count_; }
    QLabel* FailedLine() const { return failed_; }
    QCheckBox* BrowseBox() const { return browse_; }

private:
    MobilePhoneWizardState* state_;
    QLabel* count_;
    QLabel* failed_;
    QCheckBox* browse_;
};

class CMobilePhoneWizardSheet : public PropertySheet {
public:
    CMobilePhoneWizardSheet(MobilePhoneWizardState* state, QWidget* parent);
    void OnCancel() override;
    CMobilePhoneWelcomePage* Welcome() const { return welcome_; }
    CMobilePhoneCopyPhotosPage* Copy() const { return copy_; }
    CMobilePhoneFinishPage* Finish() const { return finish_; }

private:
    CMobilePhoneWelcomePage* welcome_;
    CMobilePhoneCopyPhotosPage* copy_;
    CMobilePhoneFinishPage* finish_;
};
