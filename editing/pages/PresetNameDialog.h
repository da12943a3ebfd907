#pragma once
// The preset strip's name dialog, "新增預設值": one edit box whose text goes into the caller's
// buffer on OK and on Cancel alike (the result says which). A name that is exactly the hidden
// word first opens the credits window, whose lines scroll up in coloured type until it is
// closed, and over again from the first after the last.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"

#include <QImage>

#include <string>
#include <vector>

enum : UINT {
    IDD_PRESET_NAME = 26011,
    IDC_PRESET_NAME = 26511,
    IDD_CREDITS = 26030,
    IDC_CREDITS_AREA = 26456,
};

// At least this many bytes, the terminator included.
inline constexpr int kPresetNameBufferSize = 500;
inline constexpr char kCreditsWord[] = "plovermudge";

// The editing module with the two dialogs' templates.
HINSTANCE PresetDialogsInstance();

// The dialog procedure; lParam of WM_INITDIALOG is the caller's buffer.
std::intptr_t PresetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog; IDOK or IDCANCEL, the name in buffer either way.
std::intptr_t RunPresetNameDialog(HWND owner, char* buffer);

class CreditsArea;

class CCredits : public DialogBase {
public:
    enum : UINT_PTR { kTimer = 150 };
    enum : UINT { kTickMs = 40 };

    // Lines end in their style code: '\b' the rest names a bitmap, '\t' cyan, '\n' red and
    // underlined, '\r' yellow, anything else plain white. Null: the program's twelve lines.
    explicit CCredits(QWidget* parent = nullptr, const std::vector<std::string>* lines = nullptr);
    ~CCredits() override;

    static const std::vector<std::string>& CreditLines();

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(Message& message) override;

    // One tick of the scroll (timer 150).
    void OnTimer(UINT_PTR id);

    const std::string& CurrentLine() const { return text_; }
    int NextLineIndex() const { return index_; }
    int LineHeight() const { return lineHeight_; }
    bool IsScrolling() const { return !stopped_; }
    const QImage& Canvas() const;

private:
    void DrawStep();
    bool StartBitmap(const std::string& name);
    void DrawBitmapRows();
    void Stop();

    std::vector<std::string> lines_;
    CreditsArea* area_ = nullptr;
    std::string text_;
    QImage bitmap_;
    bool firstPaint_ = true;
    bool justStarted_ = false;
    int step_ = 1;
    int scrolled_ = 0;
    int lineHeight_ = 15;
    bool bitmapShowing_ = false;
    int bitmapLeft_ = 0;
    int index_ = 0;
    bool stopped_ = false;
};
