#pragma once
// The "Noise" category's sheet and its two pages: removing noise (despeckle, or the centre
// noise of a square, plus or X neighbourhood) and adding random noise with a colour, an area
// colour and a seed that makes every render of the same settings give the same noise. Their
// settings are the "NoiseRemove" and "NoiseAdd" command documents.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/SliderEditCtrl.h"

#include <string>

enum : UINT {
    IDD_NOISE_REMOVE = 26004,
    IDD_NOISE_ADD = 26005,
    IDC_NOISE_SEED = 26314,
    IDC_NOISE_DESPECKLE = 26370,
    IDC_NOISE_SQUARE = 26371,
    IDC_NOISE_X = 26372,
    IDC_NOISE_PLUS = 26373,
    IDC_NOISE_INTENSITY = 26374,
    IDC_NOISE_PROXIMITY = 26375,
    IDC_NOISE_RANDOM_COLOUR = 26376,
    IDC_NOISE_MONOCHROME = 26377,
    IDC_NOISE_ADJUST_COLOUR = 26378,
    IDC_NOISE_ADJUST_AREA = 26379,
    IDC_NOISE_AREA_PICKER = 26380,
    IDC_NOISE_COLOUR_PICKER = 26381,
    IDC_NOISE_NEW_SEED = 26382,
};

class CNoiseRemoveDlg : public CTabFilterPage {
public:
    CNoiseRemoveDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }
    int GetHelpId() override { return 12500; }
    BOOL OnInitDialog() override;

    // The "Type" of the checked method: 0 despeckle, 1 square, 2 plus, 3 X.
    int Method();
    void CheckMethod(int type);
};

class CNoiseAddDlg : public CTabFilterPage {
public:
    CNoiseAddDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }
    int GetHelpId() override { return 12510; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;
    void OnControlNotify(int id, WORD code) override;

    SliderEditCtrl& IntensitySlider() { return intensity_; }
    SliderEditCtrl& ProximitySlider() { return proximity_; }
    int Seed() const { return seed_; }
    bool Monochrome() const { return monochrome_ != 0; }
    bool AdjustColor() const { return adjustColor_ != 0; }
    bool AdjustArea() const { return adjustArea_ != 0; }
    COLORREF NoiseColor() const { return noiseColor_; }
    COLORREF AreaColor() const { return areaColor_; }

private:
    void ReadOptionStates();
    void EnablePickers();
    void NewSeed();
    void ShowSeed();
    COLORREF PickerColor(int id);
    void SetPickerColor(int id, COLORREF colour);

    SliderEditCtrl intensity_;
    SliderEditCtrl proximity_;
    int adjustColor_ = 0;
    int adjustArea_ = 0;
    int monochrome_ = 1;
    COLORREF noiseColor_ = 0;
    COLORREF areaColor_ = 0;
    int seed_ = 0;
};

// The "Noise" sheet: remove noise and add noise, for 24-bit pictures.
class CNoiseDlg : public CTabFilterSheet {
public:
    explicit CNoiseDlg(int pixelFormat);

    int GetDefaultPreviewZoom() override { return 17; }

    CNoiseRemoveDlg& RemoveNoisePage() { return remove_; }
    CNoiseAddDlg& AddNoisePage() { return add_; }

private:
    CNoiseRemoveDlg remove_;
    CNoiseAddDlg add_;
};
