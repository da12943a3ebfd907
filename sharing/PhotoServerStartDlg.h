#pragma once
// CPhotoServerStartDlg: starts, stops or restarts the photo-sharing server and waits, one tick a
// second for at most ten ticks, until the server reaches the awaited run state. IDOK when it got
// there, IDCANCEL when the ticks ran out; a restart shares the ten ticks between its stop and its
// start. The user cannot dismiss it while it waits.
//
// Threads: the user-interface thread.

#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"

enum PhotoServerStartMode : int { kShareStart = 0, kShareRestart = 1, kShareStop = 2 };

class CPhotoServerStartDlg : public DialogBase {
public:
    static constexpr int kTicks = 10;

    // The settings are only kept: starts use the stored settings.
    CPhotoServerStartDlg(PhotoServerStartMode mode, const PhotoServerSettings& settings, QWidget* parent = nullptr);

    // Tests shorten the ticks; the program keeps one second.
    void SetTickMilliseconds(UINT milliseconds) { tickMilliseconds_ = milliseconds; }
    // The same for the dialogs that other calls make; 0 restores one second.
    static void SetDefaultTickMilliseconds(UINT milliseconds);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

private:
    void OnTick();
    void ShowText(int id);

    PhotoServerStartMode mode_;
    PhotoServerSettings settings_;
    int countdown_ = kTicks;
    bool restartPending_ = false;
    int awaited_ = 1;
    UINT tickMilliseconds_;
};
