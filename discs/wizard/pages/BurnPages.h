#pragma once
// The create-disc wizard's seven pages: welcome (the source), disc options (features and
// advanced tabs), slide-show size, writer and medium, summary, progress and finish. Pages set
// the sheet's buttons by posting it PSM_SETWIZBUTTONS; they reach the sheet's state through
// CBurnWizardSheet.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

class CBurnWizardSheet;
class CEZSnakeCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;

// Posted to the media page when a step of the sheet sees that the user cancelled meanwhile.
enum : UINT { kCancelPendingMessage = 1264 };

// The pages' positions in the sheet (their dialogs 156 to 164, 159 and 158 being tabs).
enum BurnPageIndex : int {
    kWelcomePageIndex = 0,
    kOptionsPageIndex = 1,
    kSlideshowPageIndex = 2,
    kMediaPageIndex = 3,
    kSummaryPageIndex = 4,
    kProgressPageIndex = 5,
    kFinishPageIndex = 6,
};

// Which source the welcome page preselects, from what each holds (C, L, B) and which pane had
// the focus when the wizard was opened (pL, pB).
struct SourceChoice {
    int category = 0;
    int fileList = 0;
    int basket = 0;
    bool operator==(const SourceChoice&) const = default;
};
SourceChoice PreselectSource(bool category, bool fileList, bool basket, bool fileListFocused, bool basketFocused);

// "%dx (%d KB/s)", or "2.4x (360 KB/s)" for code 3 on a DVD.
std::string SpeedText(int code, bool dvd);
// The estimated-time label for the milliseconds left: "<label>:  mm:ss".
std::string RemainingTimeText(std::int64_t remainingMs);
// Usable free blocks of a medium: what it has beyond the 4096 kept back, never below 0.
std::uint32_t UsableFreeBlocks(std::uint32_t freeBlocks);
// A long path in a message: the start of its folder, "...", then its file name; a long name
// without any folder stays whole.
std::string ShortenedPath(const std::string& path);

class CBurnPage : public PropertyPage {
public:
    explicit CBurnPage(const char* title = "") : PropertyPage(title) {}
    // The wizard's one help topic, whichever page is shown.
    void OnHelp() override;
    // Asked when the user presses Cancel while this page is shown: false keeps the wizard.
    virtual bool OnQueryCancel();

protected:
    CBurnWizardSheet* Wizard() const;
    void PostButtons(DWORD flags);
};

class CBurnWelcomePage : public CBurnPage {
public:
    CBurnWelcomePage();
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    // Runs once, the first time the page is shown.
    void OnInitDialog();

    QLabel* title;
    QLabel* welcome;
    QLabel* chooseLabel;
    QRadioButton* categoryRadio;
    QRadioButton* fileListRadio;
    QRadioButton* basketRadio;
    QLabel* closing;

private:
    void StoreChoice();
    bool initialised_ = false;
};

// The features tab (dialog 158).
class CBurnSelTypePage : public CBurnPage {
public:
    CBurnSelTypePage();
    void Show(bool albumDisc);
    void Store();
    void EnableFeatures();
    void DisableFeatures();

    QRadioButton* standard;
    QCheckBox* catalogue;
    QCheckBox* slideshow;
    QCheckBox* ambryx;
    QCheckBox* deleteSources;
    QRadioButton* highMat;
    QRadioButton* mpv;
    CBurnWizardSheet* wizard = nullptr;
};

// The advanced tab (dialog 159).
class CBurnSelAdvancedPage : public CBurnPage {
public:
    CBurnSelAdvancedPage();
    void Show(bool albumDisc);
    void Store();
    void OnBrowse();

    QCheckBox* keepStructure;
    QLineEdit* workFolder;
    QPushButton* browse;
    CBurnWizardSheet* wizard = nullptr;
};

class CBurnSelTabPage : public CBurnPage {
public:
    CBurnSelTabPage();
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    bool OnQueryCancel() override;

    CBurnSelTypePage* features = nullptr;
    CBurnSelAdvancedPage* advanced = nullptr;
    PropertySheet* tabs = nullptr;

private:
    void Initialise();
    void Store();
    bool initialised_ = false;
};

class CBurnSlideshowPage : public CBurnPage {
public:
    CBurnSlideshowPage();
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    bool IsCustomSelected() const;
    // The chosen largest size; false with no selection or an entry without a size.
    bool GetSize(int* width, int* height) const;

    QCheckBox* resize;
    QComboBox* sizes;
    QLineEdit* width;
    QLineEdit* height;

private:
    void Initialise();
    void UpdateEnabled();
    void Store();
    bool initialised_ = false;
};

// The writer and its medium: names the disc, polls the drive and offers erase and speeds.
class CBurnSelMediaPage : public CBurnPage {
public:
    CBurnSelMediaPage();
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    bool OnQueryCancel() override;
    LRESULT OnMessage(Message& message) override;

    // Called by the sheet.
    void ShowStatus(const std::string& text, bool animate);
    void StartAnimation();
    void StopAnimation();
    void SetSourceSize(std::uint64_t bytes);
    void SetFreeSpace(std::uint32_t blocks);
    bool PostIfCancelled();
    void OnBuildEnded(bool built, std::uint64_t totalSize, int errorCode, const std::string& errorPath);
    void OnEraseResult(bool erased);
    // One poll of the drive (timer 90).
    void PollDrive();
    void OnWriterChanged();
    void OnErase();

    QLineEdit* label;
    QComboBox* writers;
    QLabel* statusLabel;
    QLabel* note;
    QLabel* speedLabel;
    QComboBox* speeds;
    CEZSnakeCtrl* animation;
    QPushButton* erase;
    QLabel* sourceSize;
    QLabel* freeSpace;

    std::string status;
    bool animating = false;
    int buildResult = -1;
    std::uint64_t builtSize = 0;
    int buildError = 0;
    std::string buildErrorPath;
    int sourcesMeasured = 0;
    int busy = 0;
    int cancelPending = 0;
    std::uint32_t usableFreeBlocks = 0;
    int mediumIsDvd = 0;
    bool polling = false;

private:
    void Initialise();
    bool FillWriters();
    bool SelectWriter();
    void SetPolling(bool on, UINT firstMs = 300);
    void PostBackOnly();
    void PostBackAndNext();
    void ShowSpeedControls(bool show);
    void ShowReady();
    void ShowTooSmall();
    bool OfferSpeeds(bool dvd);
    void StoreChoice();
    void LeaveWriters();
    bool initialised_ = false;
    int backOnlyPosted_ = 0;
    int backAndNextPosted_ = 0;
};

class CBurnSummaryPage : public CBurnPage {
public:
    CBurnSummaryPage();
    BOOL OnSetActive() override;

    QTextEdit* summary;
    QLabel* note;
};

class CBurnProgressPage : public CBurnPage {
public:
    CBurnProgressPage();
    BOOL OnSetActive() override;
    bool OnQueryCancel() override;
    LRESULT OnMessage(Message& message) override;

    void ShowStatus(const std::string& text);
    void SetProgressLabel(const std::string& text);
    void OnProgress(WPARAM percentage, LPARAM remainingMs);
    void Finalising();
    void StartAnimation(bool reset);
    void StopAnimation();
    int CancelRequested() const { return cancelRequested; }

    CEZSnakeCtrl* animation;
    QLabel* statusLabel;
    QLabel* progressLabel;
    QLabel* timeLabel;
    QProgressBar* bar;
    QLabel* note;

    std::string status;
    WPARAM position = 0;
    LPARAM remainingMs = 0;
    int cancelRequested = 0;
};

// Ends the wizard with the result: 0 the disc was made, 1 an error, 2 stopped.
class CBurnFinishPage : public CBurnPage {
public:
    CBurnFinishPage();
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void SetResult(int value);

    QLabel* title;
    QLabel* resultText;
    QCheckBox* emptyCategory;
    QCheckBox* emptyBasket;
    int result = 0;
    bool resultSet = false;
};
