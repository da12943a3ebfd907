#pragma once
// CTranscodingProgressDlg: the small modeless dialog that shows a media conversion's progress
// (the whole conversion and the current file) with a Cancel button. The build thread drives it
// with sent messages only; every one of them answers the cancel flag, so one call both reports
// progress and learns whether the user cancelled. Cancel sets the flag and leaves the dialog
// open: its owner closes it.
//
// Threads: user-interface thread only (other threads reach it by SendMessage to its handle).

#include "discs/media/TranscodeTypes.h"
#include "platform/ui/Dialogs.h"

class QProgressBar;

enum : UINT {
    IDD_TRANSCODING_PROGRESS = 200,
    IDC_TRANSCODE_OVERALL = 3662,
    IDC_TRANSCODE_CURRENT = 3667,
};

// The dialog's messages; each answers the cancel flag.
enum : UINT {
    kTranscodeSetFilePos = WM_USER + 1,     // current-file bar position := wParam
    kTranscodeSetFileRange = WM_USER + 2,   // current-file bar range := LOWORD(wParam)..LOWORD(lParam)
    kTranscodeSetOverallPos = WM_USER + 3,  // overall bar position := wParam
    kTranscodeSetOverallRange = WM_USER + 4,
    kTranscodeQueryCancel = WM_USER + 5,    // changes nothing
};

class CTranscodingProgressDlg : public DialogBase {
public:
    CTranscodingProgressDlg();

    // Builds the controls from template 200 and shows the dialog modeless over parent.
    bool Create(QWidget* parent);
    int Cancelled() const { return cancelled_; }
    // The window's handle, fixed by Create: the build thread sends to it.
    HWND Handle() const { return handle_; }

    void OnCancel() override { cancelled_ = 1; }
    LRESULT WindowProc(Message& message) override;

private:
    void DoDataExchange();

    QProgressBar* overall_ = nullptr;
    QProgressBar* current_ = nullptr;
    int cancelled_ = 0;
    HWND handle_ = nullptr;
};

// The transcoder's progress callback of a build step; context is the dialog as the sheet handed
// it to the step (a QWidget*). Sends the current
// file's percentage and goes on while the dialog answers that no one cancelled.
int TranscodeProgressToDialog(void* context, std::int64_t position, std::int64_t total,
                              const BITMAPINFOHEADER* format, const void* bytes, std::int32_t byteCount);

HINSTANCE TranscodeResources();
