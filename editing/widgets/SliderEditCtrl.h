#pragma once
// SliderEditCtrl: the numeric setting of the adjustment and effect pages. A bitmap slider that
// shows the caption, a right-aligned number box and a narrow spin button, kept in step: moving
// any of them moves the others, and the parent is sent WM_SLIDEREDIT_CHANGED (no arguments)
// after every change, then reads GetPos. The live value is the slider's whole-number position;
// the box may show decimals when asked for.
//
// Dialog templates hold a "CFancySlider" placeholder where a slider goes; the page replaces it
// (SubclassDlgItem), then calls Configure, CreateChildren and SetPos in that order.
//
// Threads: user-interface thread only.

#include "controls/SpinButton.h"
#include "editing/widgets/BitmapSliderCtrl.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <memory>
#include <string>

class CAMSNumericEdit;

enum : UINT { WM_SLIDEREDIT_CHANGED = WM_USER + 50 };

enum : int {
    IDC_FANCY_SLIDER = 3455, // the slider, and the number box too
    IDC_FANCY_SPIN = 3456,
};

// The value that leaves the configured value as it was.
inline constexpr float kKeepSliderValue = -999999.0f;

struct SliderEditSettings {
    std::string caption;
    float minimum = 0;
    float maximum = 100;
    float value = kKeepSliderValue;
    int decimals = 0; // non-zero: the box takes decimal places
};

// Makes "CFancySlider" known to the dialog templates (a plain window-coloured placeholder).
void RegisterFancySliderClass();

class SliderEditCtrl : public QWidget, public MessageHandler {
public:
    explicit SliderEditCtrl(QWidget* parent = nullptr);
    ~SliderEditCtrl() override;

    bool SubclassDlgItem(int id, QWidget* dialog);

    // The caption, range and decimals; the value only when it is not kKeepSliderValue and lies
    // in the range. Touches no window.
    void Configure(SliderEditSettings settings);
    // The slider, the box and the spin, set to the configured range and value.
    void CreateChildren();
    // Clamped into the slider's range; a change notifies the parent.
    void SetPos(int position);
    int GetPos() const { return slider_.GetPos(); }
    std::string GetCaption() const { return slider_.GetCaption(); }
    // The slider and spin take the whole numbers of the range, the box the range itself.
    void SetRangeAndPos(float minimum, float maximum, float value);
    SIZE GetPreferredSize() const;

    BitmapSliderCtrl& Slider() { return slider_; }
    CSpinButtonCtrl& Spin() { return spin_; }
    CAMSNumericEdit* Edit() { return edit_.get(); }

    LRESULT WindowProc(Message& message) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyRange();
    void SetEditText(int value);
    void OnEditChanged();
    void OnSliderMoved();
    void Notify();

    BitmapSliderCtrl slider_;
    CSpinButtonCtrl spin_;
    std::unique_ptr<CAMSNumericEdit> edit_;
    float minimum_ = 0;
    float maximum_ = 0;
    float value_ = 10.0f;
    int decimals_ = 0;
};
