#pragma once
// Three small modal dialogs:
// - CTipDlg: the tip of the day. One tip at a time from a text file in the program's folder
//   ("Tips.tip"); it remembers where it stopped, and lets the user switch tips at start-up off.
//   Its settings are the profile section "Tip": "StartUp" (1: do not show at start-up),
//   "FilePos" (where the next tip begins) and "TimeStamp" (the file's time when it was read;
//   a changed file starts again at its first tip).
// - CNoShowMessageBox: a message with OK and a do-not-show-again box;
// - COkCancelNoShowMessageBox: a question with OK and Cancel (or Yes and No) and a box whose
//   ticking disables Cancel.
// The boxes keep no answer themselves: each caller stores it in its own options.
//
// Tip file: every line is a tip, read in pieces of at most 999 characters (each piece a tip);
// empty lines and lines that begin with a space, a tab or ';' are skipped; after the last line
// the reading starts again at the top. A file without any tip shows the no-tips text.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

#include <cstdio>
#include <string>

enum : int {
    IDD_TIP = 7010,
    IDC_TIP_FRAME = 7006,
    IDC_TIP_NEXT = 7007,
    IDC_TIP_STARTUP = 7008,
    IDC_TIP_TEXT = 7009,
    IDC_TIP_BULB = 7011,
    IDD_NOSHOW = 7700,
    IDC_NOSHOW_TEXT = 7701,
    IDC_NOSHOW_CHECK = 7702,
    IDC_NOSHOW_ICON = 7703,
    IDD_OKCANCEL_NOSHOW = 31000,
    IDC_OKCANCEL_TEXT = 31001,
    IDC_OKCANCEL_CHECK = 31002,
    IDC_OKCANCEL_ICON = 31003,
};

inline constexpr char kTipSection[] = "Tip";

class CTipDlg : public DialogBase {
public:
    // tipFile: a name in the program's folder, null or empty for "Tips.tip"; a name that begins
    // with '/' is taken as a path.
    explicit CTipDlg(QWidget* parent = nullptr, const char* tipFile = nullptr);
    // Stores where the next tip begins ("FilePos") and closes the file.
    ~CTipDlg() override;

    const std::string& GetTip() const { return tip_; }
    bool ShowsAtStartup() const { return showAtStartup_; }
    // Reads the next tip and repaints.
    void OnNextTip();

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OpenTipFile(const std::string& path);
    void GetNextTipString();
    void NoTips();
    QRect ItemRect(int id);

    std::FILE* file_ = nullptr;
    std::string tip_;
    bool showAtStartup_ = true;
};

class CNoShowMessageBox : public DialogBase {
public:
    // The text and caption are strings of the module; the icon is a system icon (IDI_...) or
    // an icon group of the module.
    CNoShowMessageBox(QWidget* parent, HINSTANCE instance, UINT messageId, UINT captionId, UINT iconId);
    // The box bound to a profile value of the application: the value is non-zero while the
    // message is wanted (default 1), and ticking the box writes 0. Texts are given as they are;
    // the icon is a system icon or an icon group of the module.
    CNoShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption, const char* section,
                      const char* value, HINSTANCE instance, UINT iconId);

    // Beeps, then runs the box modally.
    int Show();
    // Shows the box only while its profile value asks for the message; IDOK when it was not
    // shown. A tick of the box turns the value off.
    int ShowIfEnabled();
    bool IsDontShowChecked() const { return checked_; }

    BOOL OnInitDialog() override;

private:
    HINSTANCE instance_;
    UINT messageId_ = 0;
    UINT captionId_ = 0;
    UINT iconId_;
    bool checked_ = false;
    std::string text_;
    std::string caption_;
    std::string section_;
    std::string value_;
};

class COkCancelNoShowMessageBox : public DialogBase {
public:
    // With relabel the buttons read Yes and No. answer is the box's initial state.
    COkCancelNoShowMessageBox(HINSTANCE instance, UINT messageId, UINT checkId, UINT captionId, UINT iconId,
                              int answer, QWidget* parent = nullptr, bool relabel = false);

    // The box's state: 1 ticked.
    int GetAnswer() const { return answer_; }

    BOOL OnInitDialog() override;

private:
    void OnCheck();

    bool relabel_;
    int answer_;
    UINT messageId_;
    UINT checkId_;
    UINT captionId_;
    UINT iconId_;
    HINSTANCE instance_;
};
