#pragma once
// The auto-play options dialog: the order, starting over at the end, the delay between
// pictures and the audio annotations. Its OK button ("開始") stores them in the viewer options
// and lets the viewer start auto-play.
//
// Threads: user-interface thread only; the delay scale's functions any thread.

#include "core/Handles.h"
#include "core/OptionsViewer.h"
#include "platform/ui/Dialogs.h"

#include <string>

class QSlider;

// The delay scale (milliseconds, rising; the slider position is the index).
int GetDelayStepCount();
int GetDelayStep(int index);
// The index of the step closest to the delay, ties going to the larger step.
int NearestDelayIndex(long long delay);
// The delay as the dialog tells it: "(不延時)" for 0, nothing under a second, else whole
// seconds, minutes, hours or days rounded half up, as "(%d %s)".
std::string FormatDelay(long long delay);
// A typed delay: digits only, at most the scale's largest step; false for anything else.
bool ParseDelay(const std::string& text, int* delay);

enum : UINT { IDD_IMAGE_FLIPPER = 122 };

enum : int {
    IDC_FLIP_FORWARD = 3138,
    IDC_FLIP_BACKWARD = 3139,
    IDC_FLIP_RANDOM = 3140,
    IDC_FLIP_REPEAT = 3128,
    IDC_FLIP_DELAY_SLIDER = 3143,
    IDC_FLIP_DELAY_EDIT = 3144,
    IDC_FLIP_DELAY_TEXT = 3131,
    IDC_FLIP_PLAY_AUDIO = 3142,
};

class CImageFlipperDlg : public DialogBase {
public:
    CImageFlipperDlg(LockedSharedPtr<CViewerOptions> viewerOptions, QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;

    int sequence = 0;
    int repeat = 1;
    int delay = 5000;
    int playAudio = 1;

private:
    void OnSliderMoved(int index);
    QSlider* Slider();

    LockedSharedPtr<CViewerOptions> viewerOptions_;
    bool settingEdit_ = false;
};
