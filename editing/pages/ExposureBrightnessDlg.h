#pragma once
// CExposureBrightnessDlg: the brightness, contrast and gamma page of the exposure sheet. Three
// sliders hold the values (the page keeps no copy); the render is the imaging library's tone
// map. Its settings and presets are the "ExposureBrightness" command document.
//
// The exposure warning lives here for every exposure page: a check box whose state is one
// registry value shared by those pages, re-read each time the page is shown. The overlay that
// marks clipped pixels is drawn in previews only, when the box is ticked or E is held (not
// both); a final render never has it.
//
// Threads: the user-interface thread only.

#include "editing/pages/TabFilterPage.h"
#include "editing/widgets/SliderEditCtrl.h"

#include <QImage>
#include <QLineEdit>

#include <cstddef>
#include <string>

struct DialogResource;
struct StringResource;

enum : UINT {
    IDD_EXPOSURE_BRIGHTNESS = 26022,
    IDC_BRIGHTNESS_SLIDER = 26352,
    IDC_CONTRAST_SLIDER = 26354,
    IDC_GAMMA_SLIDER = 26356,
    IDC_EXPOSURE_WARNING = 26496,
    IDC_EXPOSURE_WARNING_LABEL = 1225,
    IDI_EXPOSURE_WARNING = 26111,
};

inline constexpr char kExposureWarningKey[] = "Software\\Qor Systems\\Fenwork\\Version 1.0\\Exposure warning state";
inline constexpr char kExposureWarningValue[] = "ExposureWarningState";

// The shared warning state: ticked (1) or not; 0 when it cannot be read.
DWORD ReadExposureWarningValue();
void WriteExposureWarningValue(DWORD ticked);
// The warning box's icon (16 x 16) for the exposure pages' templates.
QImage ExposureWarningIcon();

// An exposure page's module name: its strings and its template, the warning box's icon, and the
// slider class the template names.
HINSTANCE RegisterExposurePage(const char* moduleName, const StringResource* strings, std::size_t count,
                               UINT templateId, const DialogResource& page);
template <std::size_t N>
HINSTANCE RegisterExposurePage(const char* moduleName, const StringResource (&strings)[N], UINT templateId,
                               const DialogResource& page)
{
    return RegisterExposurePage(moduleName, strings, N, templateId, page);
}

// What the brightness and automatic exposure pages share: a page made from its module's template,
// the warning box over the shared state (its icon; hidden over a grey picture, where no overlay
// can show), and a preview asked for after every change of the box or of a slider.
class CExposureWarningPage : public CTabFilterPage {
public:
    BOOL CreatePage(QWidget* parent) override;
    void OnPageActivated() override;
    BOOL SupportsPixelFormat(int code) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    BOOL IsWarningTicked();

protected:
    // module: the page's module, registered on first use.
    CExposureWarningPage(UINT templateId, HINSTANCE (*module)());
    // The page's own controls, set up once the template is made and before the box is read.
    virtual void SetUpControls() = 0;
    // A text of the page's module ("" when there is none), and one as a display name.
    std::string Text(UINT id) const;
    int CopyName(char* buffer, UINT id) const;
    void SetWarningBox(BOOL ticked);
    void AskForPreview();

private:
    HINSTANCE (*module_)();
};

class CExposureBrightnessDlg : public CExposureWarningPage {
public:
    enum : int { kHelpId = 12110 };

    CExposureBrightnessDlg();

    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override;
    int GetHelpId() override { return kHelpId; }

    // The three values as the sliders hold them.
    int Brightness() const { return brightness_.GetPos(); }
    int Contrast() const { return contrast_.GetPos(); }
    int Gamma() const { return gamma_.GetPos(); }
    SliderEditCtrl& BrightnessSlider() { return brightness_; }
    SliderEditCtrl& ContrastSlider() { return contrast_; }
    SliderEditCtrl& GammaSlider() { return gamma_; }

    // The document of these values, with no zero.
    static std::string Document(int brightness, int contrast, int gamma, int warning);
    // The exponent a gamma slider value stands for: 10^(0.02 g - 1).
    static double GammaExponent(int gamma);

private:
    void SetUpControls() override;

    SliderEditCtrl brightness_;
    SliderEditCtrl contrast_;
    SliderEditCtrl gamma_;
};
