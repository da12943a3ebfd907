#pragma once
// CExposureWarningThresholdDlg: the two exposure-warning thresholds, each a slider with its
// number box and a grey swatch of its value. While a slider moves the dialog sends
// WM_EXPOSURE_THRESHOLDS (wParam under, lParam over) to its parent, so that the views show the
// effect at once.
//
// Threads: user-interface thread only.

#include "editing/widgets/SliderEditCtrl.h"
#include "platform/ui/Dialogs.h"

enum : UINT { IDD_EXPOSURE_THRESHOLD = 207 };
enum : int {
    IDC_OE_SLIDER = 3680,
    IDC_UE_SLIDER = 3683,
    IDC_UE_SWATCH = 3685,
    IDC_OE_SWATCH = 3686,
};

class CExposureWarningThresholdDlg : public DialogBase {
public:
    explicit CExposureWarningThresholdDlg(QWidget* parent);

    void SetUnderThreshold(int value);
    void SetOverThreshold(int value);
    int GetUnderThreshold() const { return under_; }
    int GetOverThreshold() const { return over_; }
    SliderEditCtrl& UnderSlider() { return underSlider_; }
    SliderEditCtrl& OverSlider() { return overSlider_; }
    // The grey a swatch shows.
    QColor SwatchColour(int id) const;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int under_ = 9;
    int over_ = 239;
    SliderEditCtrl underSlider_;
    SliderEditCtrl overSlider_;
    bool created_ = false;
};
