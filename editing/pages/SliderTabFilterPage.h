#pragma once
// CSliderTabFilterPage: the page most artistic, distortion, light and colour effects share. The
// category sheet that owns it sets, before the window exists, its caption, help topic, effect
// type, up to six sliders and the optional angle dial, colour button, group of two buttons,
// random seed box and centre-point tool; the page lays them out, writes them as a command
// document whose parameter ids are the slider captions without spaces, and renders with the
// imaging operation of its effect type.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/widgets/PlaceholderWrappers.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "imaging/ImageFilter.h"

#include <array>
#include <string>
#include <vector>

enum : UINT {
    IDD_SLIDER_PAGE = 26031,
    IDC_SLIDER_RANDOM = 26461,
    IDC_SLIDER_SEED = 26465,
    IDC_SLIDER_CENTRE_HINT = 26466,
    IDC_SLIDER_COLOUR = 26467,
    IDC_SLIDER_ANGLE = 26468,
    IDC_SLIDER_GROUP = 26469,
};

// The effect types a sheet gives its slider pages.
enum SliderEffect : int {
    kEffectMirror = 1,
    kEffectPosterize,
    kEffectScatterTiles,
    kEffectSunFlare,
    kEffectEmboss,
    kEffectBulge,
    kEffectPleat,
    kEffectBlinds,
    kEffectContours,
    kEffectSmear,
    kEffectOilPaint,
    kEffectPixelate,
    kEffectPixelExplosion,
    kEffectRipple,
    kEffectMetal,
    kEffectDislocate,
    kEffectSolarize,
    kEffectSwirl,
    kEffectTopography,
};

struct CSliderDialogDefaultPreset {
    std::string name;
    std::vector<int> values;
};

// The values one render takes, collected from the page's controls.
struct SliderEffectValues {
    std::array<int, 6> sliders{};
    int angle = 0;
    int button1 = 0, button2 = 0;
    COLORREF colour = 0;
    int useImage = 0;
    int seed = 0;
};

// The effect's picture, or null when the type is unknown or the operation fails or is cancelled.
Dib* RenderSliderEffect(int effectType, CContours& contours, const Dib* source, const SliderEffectValues& v,
                        ProgressFn progress, void* context);

class CSliderTabFilterPage : public CTabFilterPage {
public:
    static constexpr int kMaxSliders = 6;

    CSliderTabFilterPage();

    // Configuration, before the window exists.
    void AddSlider(const std::string& caption, int minimum, int maximum, int value);
    void SetAngleControl(const std::string* caption, double value);
    void SetColorButton(const std::string& caption, const std::string& checkCaption, int hasCheck, int checked);
    void SetCheckBoxes(const std::string* groupCaption, const std::string* button1Caption,
                       const std::string* button2Caption, int exclusive, int button1Checked, int button2Checked);
    void EnableRandomSeed() { randomSeedEnabled_ = true; }
    void EnableCenterPointTool(int xSlider, int ySlider);
    void SetCompactSpacing(int on) { compactSpacing_ = on != 0; }
    void AddSupportedPixelFormat(int code) { supportedFormats_.push_back(code); }
    void SetCaption(const std::string& caption) { caption_ = caption; }

    int helpId = 0;
    int infoFlags = 0;
    int infoPreviewFlags = 0;
    int effectType = -1;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void OnPageActivated() override;
    BOOL SupportsPixelFormat(int code) override;
    int GetHelpId() override { return helpId; }
    void OnSubjectChanged(int code, const void* data) override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    SliderEffectValues Values();
    SliderEditCtrl& Slider(int index) { return sliders_[static_cast<std::size_t>(index)]; }
    int SliderCount() const { return sliderCount_; }
    CAngleCtrlWrapper& AngleWrapper() { return angle_; }
    CColorPickerWrapper& ColourWrapper() { return colour_; }
    CButtonGroupWrapper& GroupWrapper() { return group_; }
    // The parameter id of a slider caption: the caption without its spaces.
    static std::string ParameterId(const std::string& caption);

private:
    struct SliderSetup {
        std::string caption;
        int minimum = 0, maximum = 100, value = 0;
    };

    int PlaceSliders(int y, int gap);
    int PlaceWrappers(int y, int gap);
    void PlaceSeed(int y);
    void DrawSeed();
    void UpdatePickerFromCheck();
    void OnAngleFromDial(int angle);
    void OnAngleEdited();
    int Seed();
    void SetSeed(int seed);
    void AskForPreview();

    std::array<SliderEditCtrl, kMaxSliders> sliders_;
    std::array<SliderSetup, kMaxSliders> setups_;
    int sliderCount_ = 0;
    bool randomSeedEnabled_ = false;
    bool centerPointEnabled_ = false;
    bool angleEnabled_ = false;
    bool groupEnabled_ = false;
    bool groupHasLabel_ = false, button1Enabled_ = false, button2Enabled_ = false;
    int groupExclusive_ = 0;
    int button1Checked_ = 0, button2Checked_ = 0;
    std::string groupLabel_, button1Label_, button2Label_;
    bool colorEnabled_ = false;
    bool colorHasCheck_ = false;
    int colorChecked_ = 0;
    std::string colorLabel_, colorCheckLabel_;
    int centerXSlider_ = -1, centerYSlider_ = -1;
    std::vector<int> supportedFormats_;
    std::vector<CSliderDialogDefaultPreset> defaultPresets_;
    bool compactSpacing_ = false;
    std::string angleLabel_;
    double initialAngle_ = 0;
    std::string caption_;
    bool ignoreAngleEdit_ = false;
    CAngleCtrlWrapper angle_;
    CColorPickerWrapper colour_;
    CButtonGroupWrapper group_;
    CContours contours_;
};
