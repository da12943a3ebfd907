#pragma once
// The "Sharpness" category's sheet and its three pages: one slider from soften to sharpen, the
// unsharp mask, and five kinds of blur (Gaussian, linear along an angle, radial and zoom about a
// centre picked on the picture, scatter), each kind remembering its own strength while the page
// lives. Their settings are the "SharpSimple", "Unsharp" and "SharpBlur" command documents.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/PlaceholderWrappers.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "imaging/ImageFilter.h"

#include <array>
#include <string>

class QComboBox;

enum : UINT {
    IDD_SHARPNESS_SIMPLE = 26018,
    IDD_SHARPNESS_UNSHARP = 26019,
    IDD_SHARPNESS_BLUR = 26020,
    IDC_SHARPNESS_STRENGTH = 26351,
    IDC_BLUR_HORIZONTAL = 26353,
    IDC_BLUR_VERTICAL = 26355,
    IDC_UNSHARP_AMOUNT = 26363,
    IDC_UNSHARP_RADIUS = 26364,
    IDC_UNSHARP_THRESHOLD = 26365,
    IDC_BLUR_TYPE = 26366,
    IDC_BLUR_HINT = 26383,
    IDC_BLUR_CLOCKWISE = 26451,
    IDC_BLUR_COUNTER_CLOCKWISE = 26452,
    IDC_BLUR_ZOOM_IN = 26453,
    IDC_BLUR_ZOOM_OUT = 26454,
    IDC_BLUR_ANGLE = 1236,
};

// The nearest whole number to value x numerator / denominator, halves going up.
int ScaleToPreview(int value, int numerator, int denominator);

class CSharpnessSimpleDlg : public CTabFilterPage {
public:
    CSharpnessSimpleDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override { return Strength() != 0; }
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_RGB48 || code == PF_GREY16; }
    int GetHelpId() override { return 12400; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    SliderEditCtrl& StrengthSlider() { return strength_; }
    int Strength() const { return strength_.GetPos(); }

private:
    SliderEditCtrl strength_;
};

class CSharpnessUnsharpMaskDlg : public CTabFilterPage {
public:
    CSharpnessUnsharpMaskDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_RGB48; }
    int GetHelpId() override { return 12410; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    // 0 amount, 1 radius, 2 threshold.
    SliderEditCtrl& Slider(int i) { return sliders_[static_cast<std::size_t>(i)]; }

private:
    std::array<SliderEditCtrl, 3> sliders_;
    CUnsharpMask filter_;
};

class CSharpnessBlurDlg : public CTabFilterPage {
public:
    enum : int { kGaussian, kLinear, kRadial, kScatter, kZoom, kBlurTypes };

    CSharpnessBlurDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void OnPageActivated() override;
    void OnSubjectChanged(int code, const void* data) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }
    int GetHelpId() override { return 12420; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;
    void OnControlNotify(int id, WORD code) override;

    // The combo's selection, -1 with none.
    int Type() const;
    void SelectType(int type);
    int RememberedStrength(int type) const { return remembered_[static_cast<std::size_t>(type)]; }
    SliderEditCtrl& StrengthSlider() { return strength_; }
    SliderEditCtrl& HorizontalSlider() { return horizontal_; }
    SliderEditCtrl& VerticalSlider() { return vertical_; }
    CAngleCtrlWrapper& AngleWrapper() { return angle_; }
    int Clockwise() const { return clockwise_; }
    int ZoomIn() const { return zoomIn_; }

private:
    void OnTypeChanged();
    void ShowTypeControls(int type);
    void SetFlagRadios();
    void SetClockwise(int on);
    void SetZoomIn(int on);
    void OnAngleFromDial(int angle);
    void OnAngleEdited();
    std::string Document(int strength, int horizontal, int vertical, int type, int angle, int spinCW, int zoomIn) const;
    Dib* RenderType(int type, const Dib* source, int numerator, int denominator, ProgressFn progress, void* context);

    SliderEditCtrl strength_;
    SliderEditCtrl horizontal_;
    SliderEditCtrl vertical_;
    CAngleCtrlWrapper angle_;
    QComboBox* types_ = nullptr;
    std::array<int, kBlurTypes> remembered_{10, 30, 10, 300, 150};
    int clockwise_ = 1;
    int zoomIn_ = 1;
    bool angleEditSuspended_ = false;
};

// The "Sharpness" sheet: simple, unsharp mask and blur, those that take the picture.
class CSharpnessDlg : public CTabFilterSheet {
public:
    explicit CSharpnessDlg(int pixelFormat);

    int GetDefaultPreviewZoom() override { return 17; }

    CSharpnessSimpleDlg& SimplePage() { return simple_; }
    CSharpnessUnsharpMaskDlg& UnsharpPage() { return unsharp_; }
    CSharpnessBlurDlg& BlurPage() { return blur_; }

private:
    CSharpnessSimpleDlg simple_;
    CSharpnessUnsharpMaskDlg unsharp_;
    CSharpnessBlurDlg blur_;
};
