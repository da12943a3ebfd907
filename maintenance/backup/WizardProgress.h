#pragma once
// What the backup and restore runs report through while they work on the user-interface
// thread: the two progress pages with their step lines, and the dialogs a disc backup opens
// (erase, what to do with a used disc, the name to write on a finished disc). Every reporting
// service handles the waiting events before it returns, so that the sheet stays painted and
// its Cancel button is heard while the run goes on.
//
// Threads: user-interface thread, except the erase dialog's worker, which only erases and
// posts its answer back.

#include "platform/ui/Dialogs.h"

#include <atomic>
#include <string>

class CBurnerWrapper;
class QFont;
class QProgressBar;

namespace backup {

// Step icons of the program.
enum : UINT {
    IDI_STEP_NOT_STARTED = 6055,
    IDI_STEP_RUNNING = 6056,
    IDI_STEP_DONE = 6057,
    IDI_STEP_FAILED = 6058,
};

// The dialogs and their controls.
enum : UINT {
    IDD_BACKUP_PROGRESS = 6183,
    IDD_RESTORE_PROGRESS = 6188,
    IDD_ERASE_DISC = 11449,
    IDD_LOAD_DISC_OPTIONS = 11019,
    IDD_NAME_DISC_REMINDER = 11016,
    IDC_COPY_STEP_TEXT = 6322,
    IDC_COMPRESS_STEP_TEXT = 6324,
    IDC_BURN_STEP_TEXT = 11008,
    IDC_COPY_STEP_ICON = 6325,
    IDC_COMPRESS_STEP_ICON = 6326,
    IDC_BURN_STEP_ICON = 6327,
    IDC_BACKUP_TASK = 6332,
    IDC_BACKUP_PROGRESS = 6335,
    IDC_RESTORE_PROGRESS = 6351,
    IDC_ERASE_TEXT = 11021,
    IDC_ERASE_PROGRESS = 11022,
    IDC_DISC_MESSAGE = 11013,
    IDC_DISC_OPTIONS = 11014,
    IDC_DISC_OPTION_TEXT = 11015,
    IDC_DISC_WARNING = 11024,
    IDC_DISC_NAME = 11017,
    IDC_DISC_NAME_NOTE = 11018,
};

// The module that holds the backup's dialogs, icons and strings.
HINSTANCE BackupResources();

} // namespace backup

// The bold 12-point title of the wizards' welcome and finish pages (Verdana where the system has
// it, else Qt's nearest face).
QFont CreateTitleFont();

// Handles every waiting event of the thread, so that the dialog stays painted and its buttons
// are heard; returns when nothing waits.
void PumpPendingMessages(QWidget* dialog);
// Shows the program's icon in the dialog's icon control, then pumps.
void SetStepIcon(QWidget* window, int control, UINT iconId);
// The Cancel button of the page's sheet (and the sheet's close box), then pumps: for steps that
// must not be left half done, such as the start of a recording.
void DisableSheetCancel(PropertyPage* page);
void EnableSheetCancel(PropertyPage* page);

// The backup wizard's progress page: three step lines (copy, compress, burn), the current task
// and the bar. A Cancel of the sheet sets the page's cancelled flag, which the run reads from
// SetProgress.
class CBackupProgressPage : public PropertyPage {
public:
    CBackupProgressPage();

    void SetTaskText(const std::string& text);
    // False once the sheet was cancelled, and from then on.
    bool SetProgress(int position);
    // For a folder set the burn step is hidden.
    void HideBurnStep(bool writesDisc);
    void MarkCopyStep();
    void MarkCompressStep();
    void MarkBurnStep();
    bool Cancelled() const { return cancelled_; }
    int Position() const;

    void OnReset() override;

private:
    void MarkStep(int running);

    QProgressBar* bar_ = nullptr;
    bool cancelled_ = false;
    bool burnStepShown_ = true;
};

// The restore wizard's progress page: four step lines (the last two hidden at first) and the
// bar.
class CRestoreProgressPage : public PropertyPage {
public:
    CRestoreProgressPage();

    void SetProgressRange(int low, int high);
    // False once the sheet was cancelled, and from then on.
    bool SetProgress(int position);
    bool Cancelled() const { return cancelled_; }

    void OnReset() override;

private:
    QProgressBar* bar_ = nullptr;
    bool cancelled_ = false;
};

// Erases the disc on a worker thread while the bar runs on an estimate from the drive's
// speed; ends with IDOK when the disc was erased, IDCANCEL when not. Enter, Esc and the
// buttons are refused until the worker has ended; the destructor waits for it too.
class CBackupEraseDlg : public DialogBase {
public:
    static constexpr UINT kStartMessage = WM_USER + 104;

    CBackupEraseDlg(CBurnerWrapper* burner, bool quick, QWidget* owner);
    ~CBackupEraseDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

    // The seconds an erase is expected to take at the drive's speed.
    static int ExpectedSeconds(int speed, bool quick);
    // One second more: the expectation grows by half each time it is passed; the bar's position.
    static int NextPosition(int elapsedSeconds, int* expectedSeconds);

private:
    void RunErase();

    CBurnerWrapper* burner_;
    bool quick_;
    DWORD worker_ = 0;
    std::atomic<bool> workerDone_{false};
    std::atomic<bool> erased_{false};
    bool ended_ = false;
};

// What to do with a disc that cannot be written as it is: eject (0), quick erase (1), full
// erase (2) or, when the disc takes more sessions, add to it (3).
class CBackupLoadDiscOptions : public DialogBase {
public:
    CBackupLoadDiscOptions(const std::string& message, bool appendable, bool holdsBackup, QWidget* owner);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;
    int Choice() const { return choice_; }

private:
    int Selected() const;
    void ShowDescription();

    std::string message_;
    bool appendable_;
    bool holdsBackup_;
    int choice_ = -1;
};

// Tells the user the name to write on the disc just finished.
class CNameDiscReminderDlg : public DialogBase {
public:
    CNameDiscReminderDlg(const std::string& name, QWidget* owner);
    BOOL OnInitDialog() override;

private:
    std::string name_;
};
