#pragma once
// CExposureAutoDlg: the automatic exposure page of the exposure sheet. It stretches the tones so
// that a small share of the pixels becomes pure black and pure white: one slider sets the share,
// two radio buttons choose a stretch per colour channel or one for all channels together. It
// shares the exposure warning of the brightness page. Its settings are the "ExposureAuto"
// command document.
//
// Threads: the user-interface thread only.

#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/widgets/SliderEditCtrl.h"

enum : UINT {
    IDD_EXPOSURE_AUTO = 26021,
    IDC_AUTO_STRENGTH_SLIDER = 26351,
    IDC_AUTO_PER_CHANNEL = 26393,
    IDC_AUTO_COMMON = 26394,
};

class CExposureAutoDlg : public CExposureWarningPage {
public:
    enum : int { kHelpId = 12100 };

    CExposureAutoDlg();

    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    int GetHelpId() override { return kHelpId; }

    int Strength() const { return strength_.GetPos(); }
    SliderEditCtrl& StrengthSlider() { return strength_; }
    bool IsPerChannel();

    // The clipping share in percent at each end: 0.5 x 20^p for p = 0.02 x strength at or above
    // 0, (p + 1) x 0.5 below.
    static double StrengthToClipPercent(int strength);
    static std::string Document(int strength, int levels, int warning);

private:
    void SetUpControls() override;
    void SetMode(bool perChannel);

    SliderEditCtrl strength_;
};
