#pragma once
// CBurnWizardSheet: the create-disc wizard. It collects what goes on the disc, builds the disc
// content in the hidden work folder on its build thread, and removes the work files on its
// cleanup thread when the wizard ends. It owns the seven pages, the burner, the layout tree,
// the build and every choice that more than one page reads. The browser opens it for its
// Create Disc command, or for a finished album (the album-disc mode).
//
// Threads: the sheet belongs to the user-interface thread. Its workers reach it only by posted
// messages, except the build's message 1283, which is sent: so the sheet waits for its workers
// while answering sent messages. The destructor asks every worker to quit and waits until none
// runs.

#include "core/Locks.h"
#include "core/Observer.h"
#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/pages/BurnPages.h"
#include "discs/wizard/DiscBuild.h"
#include "discs/wizard/DiscLayout.h"
#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class COptions;
class CDataManagerContext;
class IBrowser;

// What the opener hands the sheet.
struct BurnWizardLinks {
    IBrowser* browser = nullptr;
    ::CDataManagerContext* context = nullptr;
    COptions* options = nullptr; // the window's; its category-tree area keeps the work folder
    // Runs a command of the browser window (2101 empties the category pane's category, 2381
    // clears the image basket).
    std::function<void(UINT command)> runCommand;
    // Null: the browser's and the context's own.
    std::unique_ptr<LayoutSources> sources;
    // Null: the steps built so far.
    std::unique_ptr<DiscBuildSteps> steps;
    // Catalogues the disc mounted at the path as an Ambryx (the browser's New Ambryx for a
    // chosen drive).
    std::function<bool(const std::string& mountPoint)> addAmbryxDisc; // true: the disc is catalogued
};

// The browser's commands the finish page runs through the sheet.
enum : UINT { kCommandEmptyCategory = 2101, kCommandClearBasket = 2381 };

// The Create Disc wizard's registry values, under the program's key.
inline constexpr char kDiscOptionsValue[] = "CreateDiscDiscOptions";
inline constexpr char kSlideshowOptionsValue[] = "CreateDiscSlideshowOptions";
inline constexpr char kSlideshowSizeIndexValue[] = "CreateDiscSlideshowReduceSizeIndex";
inline constexpr char kSlideshowWidthValue[] = "CreateDiscSlideshowResSizeWidth";
inline constexpr char kSlideshowHeightValue[] = "CreateDiscSlideshowResSizeHeight";
inline constexpr char kWriterDeviceValue[] = "CreateDiscSetDiscWriterDstDeviceID";

class CBurnWizardSheet : public PropertySheet {
public:
    // For the browser's command.
    CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links, bool fileListFocused,
                     bool basketFocused, int startPage);
    // For a finished album file.
    CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links, const DirEntryRefCountPtr& album,
                     int startPage);
    ~CBurnWizardSheet() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;
    // Cancel asks the shown page first: a page that is waiting for a task keeps the wizard.
    void OnCancel() override;
    // The Cancel button becomes Close: nothing is left to cancel.
    void CancelToClose();

    bool AttachToBrowser();
    // OnInitDialog has started the burner.
    bool IsReady() const { return ready_; }
    bool HasFileListSelection();
    bool HasBasketItems();
    int WasFileListFocused() const { return fileListFocused_; }
    int WasBasketFocused() const { return basketFocused_; }
    bool IsBurnCategoryEmpty();
    int IsAlbumDisc() const { return albumDisc_ ? 1 : 0; }
    int IsBurnCategorySource() const { return choices_.fromBurnCategory; }
    int IsBasketSource() const { return choices_.fromBasket; }
    bool FitsOnMedium(std::uint64_t sectors) const;
    bool WantsHtmlSlideshow() const { return choices_.WantsHtmlSlideshow(); }

    void LoadDiscOptions();
    void SaveDiscOptions();
    void LoadSlideshowOptions();
    void SaveSlideshowOptions();
    int LoadWriterDeviceID();
    void SaveWriterDeviceID();
    void SaveOptions();

    void StartBuildThread();
    void StartCleanupThread();
    // The first pass: the layout tree into "Image.iso" on the image thread.
    void StartImageThread();
    bool WriteDiscImage(int* tooLarge);
    void OnImageWritten(bool success, bool final);
    void OnBurnFinished(bool success, bool final);
    bool DeleteSourceFiles();
    bool AddAmbryxForWriterDrive();
    // How long the Ambryx step waits for the new disc to be mounted again.
    void SetMountWaitMs(DWORD ms) { mountWaitMs_ = ms; }
    // The path the writer's disc is mounted at, waiting for the mount until the deadline; empty
    // when it is not mounted by then.
    std::string WaitForWriterMount();
    int CancelBurning();
    void FinishWithResult(int result);
    void FinishCancelled() { FinishWithResult(2); }
    void EmptyBurnCategory();
    void ClearImageBasket();
    std::string BuildSummaryText() const;
    void AppendCutNames(std::string& text) const;

    // Waits, answering sent messages, until no worker runs.
    void WaitForWorkers();

    BurnChoices& Choices() { return choices_; }
    DiscLayout& Layout() { return layout_; }
    DiscBuild& Build() { return build_; }
    CBurnerWrapper& Burner() { return burner_; }
    const DirEntryRefCountPtr& AlbumFile() const { return albumFile_; }
    CBurnSelMediaPage& MediaPage() { return *mediaPage_; }
    CBurnProgressPage& ProgressPage() { return *progressPage_; }
    CBurnFinishPage& FinishPage() { return *finishPage_; }
    CBurnWelcomePage& WelcomePage() { return *welcomePage_; }
    CBurnSelTabPage& OptionsPage() { return *optionsPage_; }
    CBurnSlideshowPage& SlideshowPage() { return *slideshowPage_; }
    CBurnSummaryPage& SummaryPage() { return *summaryPage_; }
    // The writer's drive after the burn started: its device index.
    int WriterDevice() const { return writerDevice_; }

private:
    CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links, bool albumDisc);
    void AddPages(int startPage);
    bool StartWorker(ThreadFunction function);
    static unsigned BuildThreadProc(void* argument);
    static unsigned CleanupThreadProc(void* argument);
    static unsigned ImageThreadProc(void* argument);
    void BurnAfterImage();
    bool CloseTrayForAmbryx();
    struct WrittenSource {
        DirEntryRefCountPtr entry;
        disc::FileCheck check;
    };
    void CollectWrittenSources(const DiscNode& node, const std::string& prefix,
                               std::vector<WrittenSource>& written) const;
    void ShowMediaStatus(UINT stringId, bool animate = true);
    void ShowPictureCount(UINT stringId, WPARAM done, LPARAM total);
    LRESULT OnTranscodeDialog(WPARAM wParam, LPARAM lParam);
    void OnBuildEnd(bool built);
    void OnImageStart(bool started, bool tooLarge);
    void AppendOptionLines(std::string& text) const;
    LayoutSources& Sources();

    CBurnerWrapper burner_;
    const bool albumDisc_;
    BurnChoices choices_;
    BurnWizardLinks links_;
    std::unique_ptr<LayoutSources> ownSources_;
    DiscBuildSteps noSteps_;
    DiscLayout layout_;
    DiscBuild build_;
    CBurnWelcomePage* welcomePage_ = nullptr;
    CBurnSelTabPage* optionsPage_ = nullptr;
    CBurnSlideshowPage* slideshowPage_ = nullptr;
    CBurnSelMediaPage* mediaPage_ = nullptr;
    CBurnSummaryPage* summaryPage_ = nullptr;
    CBurnProgressPage* progressPage_ = nullptr;
    CBurnFinishPage* finishPage_ = nullptr;
    CCategoryTree* categoryTree_ = nullptr;
    DirEntryRefCountPtr albumFile_;
    int fileListFocused_ = 0;
    int basketFocused_ = 0;
    int startPage_ = 0;
    bool ready_ = false;
    int writerDevice_ = -1;
    DWORD mountWaitMs_ = 60000;
    CThreadStore threads_;
    CWhenZero<unsigned char> busy_;
};
