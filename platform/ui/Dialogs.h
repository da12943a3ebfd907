#pragma once
// Dialogs: controls found by the system's control ids, a dialog base with the usual
// initialise / OK / Cancel hooks, property sheets and wizards (pages in one dialog), and
// message boxes with the system's type flags and answers.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QLabel;
class QMessageBox;
class QRect;
class QPushButton;
class QStackedWidget;
class QTabBar;

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDHELP = 9,
    IDTRYAGAIN = 10,
    IDCONTINUE = 11,
};

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_CANCELTRYCONTINUE = 0x6,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_TYPEMASK = 0x00F,
    MB_ICONMASK = 0x0F0,
    MB_DEFMASK = 0xF00,
};

enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// ---- Controls by id ------------------------------------------------------------------------

void SetDlgCtrlID(QWidget* control, int id);
int GetDlgCtrlID(const QWidget* control);  // 0 when it has none
// The control, given the id: a page made in code names each control as it places it.
template <typename T> T* WithId(T* control, int id)
{
    SetDlgCtrlID(control, id);
    return control;
}
// The first descendant of dialog with the id, null when none.
QWidget* GetDlgItem(QWidget* dialog, int id);

// Texts of labels, edits, buttons, group boxes, combo boxes' edits; the window title of
// anything else. False when there is no such control.
bool SetDlgItemText(QWidget* dialog, int id, const char* text);
std::string GetDlgItemText(QWidget* dialog, int id);
bool CheckDlgButton(QWidget* dialog, int id, UINT check);
UINT IsDlgButtonChecked(QWidget* dialog, int id);
// The same for a plain yes or no: checked (an undecided box is not), and checking or clearing.
bool ButtonChecked(QWidget* dialog, int id);
void CheckButton(QWidget* dialog, int id, bool on);
bool EnableDlgItem(QWidget* dialog, int id, bool enable);

// Puts control in the place of the dialog's control with that id, as subclassing a dialog's
// control does: the control becomes a child of the old one's parent and takes its geometry,
// id, window style (so visibility and enabled state), font, text, tool tip and place in the
// focus order; the old control is deleted. False (control untouched) when there is no such
// control or it is control itself.
bool ReplaceDlgItem(QWidget* dialog, int id, QWidget* control);

// The same by the dialog's handle, as dialog procedures call them.
bool SetDlgItemText(HWND dialog, int id, const char* text);
std::string GetDlgItemText(HWND dialog, int id);
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
bool EnableDlgItem(HWND dialog, int id, bool enable);

// ---- Dialog base ---------------------------------------------------------------------------

// A modal or modeless dialog. The controls carry the system's ids (SetDlgCtrlID); a button
// with id IDOK or IDCANCEL calls OnOK or OnCancel, any other button with an id routes its id
// as a command through the dialog's CommandTarget. Controls built from a template report
// through WM_COMMAND: clicks as commands, other notifications to OnControlNotify.
class DialogBase : public QDialog, public CommandTarget, public MessageHandler {
public:
    explicit DialogBase(QWidget* parent = nullptr);

    // OnInitDialog, then the modal loop; the value given to EndDialog (IDOK, IDCANCEL, ...).
    int DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Notifications of template-built controls (EN_CHANGE, CBN_SELCHANGE, ...).
    virtual void OnControlNotify(int id, WORD code) {}

    // Builds the controls from the module's dialog template; false when there is none.
    bool LoadTemplate(HINSTANCE instance, UINT dialogId);
    // Connects the clicks of every button that carries an id (DoModal does it too).
    void ConnectButtons();

    QWidget* Item(int id) { return GetDlgItem(this, id); }

    LRESULT WindowProc(Message& message) override;

protected:
    void reject() override { OnCancel(); }
    void accept() override { OnOK(); }

private:
    bool ended_ = false;
    int endResult_ = 0;
};

// ---- Property sheets and wizards -----------------------------------------------------------

enum : DWORD {
    PSWIZB_BACK = 0x1,
    PSWIZB_NEXT = 0x2,
    PSWIZB_FINISH = 0x4,
    PSWIZB_DISABLEDFINISH = 0x8,
};

// The page asks its sheet for wizard buttons (lParam: the PSWIZB flags); pages post it.
// The framework's idle message of modal loops, which a wizard hands to its active page.
enum : UINT {
    PSM_SETWIZBUTTONS = 0x0400 + 112,
    WM_KICKIDLE = 0x036A,
};

enum : int {
    ID_APPLY_NOW = 0x3021,
    ID_WIZBACK = 0x3023,
    ID_WIZNEXT = 0x3024,
    ID_WIZFINISH = 0x3025,
};

// The sheet's buttons, as a page asks the sheet to press one.
enum : int {
    PSBTN_BACK = 0,
    PSBTN_NEXT = 1,
    PSBTN_FINISH = 2,
    PSBTN_CANCEL = 5,
};

class PropertySheet;

// One page. Returning FALSE from OnKillActive keeps the page; OnWizardNext and OnWizardBack
// answer 0 for the neighbouring page, -1 to stay, or a page index to jump to. A page built
// from a template hears its controls as a dialog does: clicks as commands, other
// notifications through OnControlNotify; every other message (one posted to the page's own
// handle, say) goes to OnMessage.
class PropertyPage : public QWidget, public CommandTarget, public MessageHandler {
public:
    explicit PropertyPage(const char* title);

    const std::string& Title() const { return title_; }
    PropertySheet* Sheet() const { return sheet_; }
    void SetModified(bool modified = true);
    bool IsModified() const { return modified_; }

    // Builds the page's controls from the module's dialog template; false when there is none.
    bool LoadTemplate(HINSTANCE instance, UINT dialogId);
    // What a wizard's header shows above the page (the wizard look of SetWizard97).
    void SetHeader(const char* title, const char* subtitle);
    const std::string& HeaderTitle() const { return headerTitle_; }
    const std::string& HeaderSubtitle() const { return headerSubtitle_; }
    // An exterior page (a wizard's welcome or finish page) has no header and shows the
    // watermark beside it.
    void SetExterior(bool exterior) { exterior_ = exterior; }
    bool IsExterior() const { return exterior_; }

    virtual void OnControlNotify(int id, WORD code) {}
    virtual LRESULT OnMessage(Message& message) { return 0; }
    LRESULT WindowProc(Message& message) override;

    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }
    virtual BOOL OnApply()
    {
        modified_ = false;
        return TRUE;
    }
    virtual void OnReset() {}
    virtual LRESULT OnWizardBack() { return 0; }
    virtual LRESULT OnWizardNext() { return 0; }
    virtual BOOL OnWizardFinish() { return TRUE; }
    // The sheet's Help button, pressed while this page is the active one.
    virtual void OnHelp() {}
    // The sheet's modal loop is idle while this page is the active one (WM_KICKIDLE).
    virtual LRESULT OnKickIdle() { return 0; }
    // The sheet let the page go (RemovePage): what the page built for its window goes with it;
    // a page added again starts afresh.
    virtual void OnDestroy() {}

private:
    friend class PropertySheet;
    std::string title_;
    std::string headerTitle_;
    std::string headerSubtitle_;
    PropertySheet* sheet_ = nullptr;
    bool modified_ = false;
    bool exterior_ = false;
};

// Pages in one dialog: tabs with OK, Cancel and Apply, or, in wizard mode, one page at a
// time with Back, Next, Finish and Cancel. OK and Finish apply every page that was shown.
class PropertySheet : public DialogBase {
public:
    explicit PropertySheet(const char* caption, QWidget* parent = nullptr);
    ~PropertySheet() override;

    void AddPage(PropertyPage* page);  // the sheet takes the page
    // Takes the page out of the sheet and hands it back to the caller, who owns it from then on
    // (OnDestroy tells the page). The active page may go only when another page remains; the
    // page before it becomes active.
    bool RemovePage(int index);
    // Keeps the first page, removes every other one, adds the queued pages in order and
    // empties the queue; a sheet of one page only gets the queue added. The caller owns the
    // pages removed.
    void ApplyQueuedPages(std::vector<PropertyPage*>& queue);
    int PageIndex(const PropertyPage* page) const;
    void HideCancelButton();
    // Makes the sheet a visible child of parent over rect, without buttons of its own (the
    // parent dialog's OK and Cancel serve), and shows its active page (the first unless one
    // was chosen).
    void CreateChild(QWidget* parent, const QRect& rect);
    void SetWizardMode();
    bool IsWizard() const { return wizard_; }
    // Shows the Help button (hidden until then), which hands the press to the active page.
    void ShowHelpButton();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* Page(int index) const;
    int ActiveIndex() const { return active_; }
    bool SetActivePage(int index);
    // PSWIZB flags. PSWIZB_DISABLEDFINISH without PSWIZB_FINISH shows Finish disabled.
    void SetWizardButtons(DWORD flags);
    QPushButton* Button(int id) const;
    // The wizard look later wizards share: a header band over interior pages with the page's
    // title and subtitle and the header bitmap, and the watermark beside exterior pages. Call
    // after SetWizardMode.
    void SetWizard97(const QImage& watermark, const QImage& header);
    QWidget* HeaderBand() const { return header_; }
    QWidget* Watermark() const;
    // Finish takes the text and is the one button left enabled beside Cancel and Help: Back
    // and Next go, as a wizard's last step shows them.
    void SetFinishText(const char* text);

    // The buttons' actions, callable directly.
    void PressBack();
    void PressNext();
    bool PressApply();
    void PressHelp();
    // PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH or PSBTN_CANCEL, as if the user pressed it.
    void PressButton(int button);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The active page's idle answer; 0 without an active page.
    virtual LRESULT OnKickIdle();
    // PSM_SETWIZBUTTONS and WM_KICKIDLE, then the dialog's messages.
    LRESULT WindowProc(Message& message) override;

private:
    friend class PropertyPage;
    class IdleRelay;
    QPushButton* AddButton(int id, const char* text);
    bool ApplyAll();
    void ShowPage(int index);
    void ShowHeaderOf(const PropertyPage* page);

    QWidget* header_ = nullptr;
    QLabel* headerTitle_ = nullptr;
    QLabel* headerSubtitle_ = nullptr;
    QLabel* watermark_ = nullptr;
    std::vector<PropertyPage*> pages_;
    std::vector<bool> shown_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<QPushButton*> buttons_;
    int active_ = -1;
    bool wizard_ = false;
    bool wizard97_ = false;
    std::unique_ptr<IdleRelay> idleRelay_;
};

// ---- Panels added to dialogs made elsewhere -----------------------------------------------

// Puts the panel under the dialog's own controls, across its width (a file dialog's grid, else
// the dialog's layout), and keeps the size grip in the corner off the panel's edge: the bottom
// margin is at least the grip's height.
void AddPanelBelowControls(QDialog& dialog, QWidget* panel);

// ---- Message boxes -------------------------------------------------------------------------

// The box as it will be shown (title, text, icon and buttons from the type flags).
std::unique_ptr<QMessageBox> CreateMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Shows the box modally; the answer is the IDOK, IDCANCEL, IDYES ... of the pressed button.
// A null caption shows "Error", as the system does.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Shows a box made by CreateMessageBox (perhaps given more, such as a check box) as
// MessageBox does, through the tests' hook when one is set.
int RunMessageBox(QMessageBox& box, UINT type);

// The text is the module's string textId; the caption is the application's name.
int ResourceMessageBox(HINSTANCE instance, UINT textId, UINT type, HWND owner = nullptr);

// Handles every event waiting for the calling thread (the user-interface thread): work that
// runs inside a window's message handler calls it between steps so that painting, Cancel and
// other windows are served. The window is not otherwise used: a dialog's keys reach its
// controls through the event loop.
void PumpDialogMessages(HWND window);

// Tests answer message boxes here instead of the modal loop: the hook gets the box (built,
// not shown) and returns the answer. An empty hook restores the modal loop.
using MessageBoxHook = std::function<int(QMessageBox& box)>;
void SetMessageBoxHook(MessageBoxHook hook);
