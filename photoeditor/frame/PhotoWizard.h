#pragma once
// The photo correction wizard: a welcome dialog that chooses one picture or the tagged pictures
// of the image browser, then a small bar that walks rotate, crop, sharpness, exposure, colour
// cast and red eye and ends with saving. Each step opens one page of the editing library in the
// task panel; Next applies it, Skip moves on, Back undoes what this and the previous step
// applied (one picture only), Cancel undoes everything the wizard applied.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

class CAddFileView;
class CGradientBar;
class QPushButton;
class QTextEdit;
class QTimer;

enum : UINT {
    IDD_PE_PHOTO_WIZARD = 138,
    IDD_PE_PHOTO_WIZARD_WELCOME = 144,
    ID_PE_PHOTO_WIZARD = 1190,
    // Sent to the editor window when the wizard ends (wParam 0, lParam 0); the window deletes it.
    WM_PE_WIZARD_ENDED = 0x8098,
    // The title bar's click, to the wizard.
    WM_PE_WIZ_TITLE_CLICKED = 1324,
};

enum : int {
    IDC_PE_WIZ_TITLE = 2535,
    IDC_PE_WIZ_SKIP = 2513,
    IDC_PE_WIZ_NEXT = 2516,
    IDC_PE_WIZ_DESCRIPTION = 2517,
    IDC_PE_WIZ_BACK = 2549,
    IDC_PE_WIZ_WELCOME_PICTURE = 2536,
    IDC_PE_WIZ_WELCOME_TEXT = 2537,
    IDC_PE_WIZ_SINGLE = 2538,
    IDC_PE_WIZ_BATCH = 2539,
};

// What the wizard asks of the editing library (the window's manager).
class IPhotoWizardEditing {
public:
    virtual ~IPhotoWizardEditing() = default;
    // Opens the page of that name and kind in the task panel.
    virtual void OpenFilterByName(const std::string& name, int kind) = 0;
    // A page is open and reports that it can be applied.
    virtual bool IsCurrentPageReady() = 0;
    // True when the picture changed as one undo step (an unchanged page applies nothing).
    virtual bool ApplyCurrentFilter() = 0;
    virtual void CloseCurrentFilter() = 0;
    virtual void ShowTaskPanel(bool show) = 0;
    // 1, 0 when the wizard starts; 0, 1 when it ends.
    virtual void SetWizardFlags(int started, int ended) = 0;
    // Batch mode's last step: saves the tagged pictures of the image browser.
    virtual void SaveTaggedPictures() = 0;
};

struct PhotoWizardStep {
    const char* page; // empty: no page (the save step)
    int kind;         // -1 with no page
    UINT title;
    UINT command;
    UINT description;
};
// The steps of a mode (0 one picture, 1 the tagged pictures).
std::vector<PhotoWizardStep> PhotoWizardSteps(int mode);

// A floating wizard is kept inside the border: an edge beyond the left (top) border moves to
// it, otherwise an edge beyond the right (bottom) border pulls the window back.
QRect KeepInsideBorder(const QRect& window, const QRect& border);

class CPreFotoWizDlg : public DialogBase {
public:
    explicit CPreFotoWizDlg(QWidget* parent);
    // Offers the batch mode when at least one picture of the pane is tagged.
    void CheckTagged(const CAddFileView* pane);
    void SetBatchOffered(bool offered) { batchOffered_ = offered; }
    bool IsBatchOffered() const { return batchOffered_; }
    BOOL OnInitDialog() override;
    // IDCANCEL cancels; 0 (2538) one picture; IDOK (2539) the tagged pictures.
    bool OnCommand(UINT id) override;

private:
    bool batchOffered_ = false;
};

class CFotoWizDlg : public QWidget, public MessageHandler {
public:
    CFotoWizDlg(QWidget* frame, IPhotoWizardEditing& editing);
    ~CFotoWizDlg() override;

    // The welcome dialog's result: IDOK is the batch mode.
    void SetMode(int result) { mode_ = result == IDOK ? 1 : 0; }
    int Mode() const { return mode_; }
    bool Create();

    void OnNext();
    void OnSkip();
    void OnBack();
    void OnCancel();
    // Timer 201's work: Next waits for the page to be ready.
    void CheckPageReady();
    // Timer 200's work: while the wizard floats its window stays on the screen.
    void KeepFloatingInside();
    // A click on the title (its message 1324) shows or hides the description.
    void ToggleDescription();
    LRESULT WindowProc(Message& message) override;

    int Step() const { return step_; }
    int StepCount() const { return static_cast<int>(steps_.size()); }
    int AppliedCount(int step) const { return applied_[static_cast<std::size_t>(step)]; }
    QPushButton* Button(int id) const;
    CGradientBar* Title() const { return title_; }
    QTextEdit* Description() const { return description_; }

private:
    void ShowStep();
    void Undo(int step);
    void End();

    QWidget* frame_;
    IPhotoWizardEditing& editing_;
    std::vector<PhotoWizardStep> steps_;
    std::vector<int> applied_;
    int step_ = 0;
    int mode_ = 0;
    bool ended_ = false;
    CGradientBar* title_ = nullptr;
    QTextEdit* description_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* readyTimer_ = nullptr;
    QTimer* placeTimer_ = nullptr;
};
