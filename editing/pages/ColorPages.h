#pragma once
// The "Color" category's sheet and its four pages: shift red, green and blue; shift hue,
// saturation and lightness (both with before and after hue strips); remove a colour cast picked
// on the picture; and automatic colour levels. Each keeps its settings as its own command
// document ("ColorRGB", "Hue", "ColorCast", "ColorAuto").
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "imaging/ImageFilter.h"

#include <array>
#include <memory>
#include <string>

class CEditDIBView;
class CommandDocument;
class QPushButton;

enum : UINT {
    IDD_COLOR_RGB = 26001,
    IDD_COLOR_AUTO = 26015,
    IDD_COLOR_HSL = 26016,
    IDD_COLOR_CAST = 26017,
    IDC_COLOR_STRENGTH = 26351,
    IDC_COLOR_BEFORE = 26357,
    IDC_COLOR_AFTER = 26358,
    IDC_COLOR_CAST_SWATCH = 26390,
};

struct StripDibDeleter {
    void operator()(Dib* dib) const;
};
using StripDib = std::unique_ptr<Dib, StripDibDeleter>;

// RGB and HSL: three sliders from -range to range and the strips that show what they do to the
// colour circle.
class CColorStripPage : public CTabFilterPage {
public:
    struct SliderSetup {
        int id;
        UINT caption;
        const char* parameter;
        int range;
    };

    CColorStripPage(UINT templateId, UINT captionId, const char* command, std::array<SliderSetup, 3> sliders,
                    int helpId);
    ~CColorStripPage() override;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_RGB48; }
    int GetHelpId() override { return helpId_; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    SliderEditCtrl& Slider(int i) { return sliders_[static_cast<std::size_t>(i)]; }
    int Value(int i) { return Slider(i).GetPos(); }
    const Dib* AfterStrip() const { return after_.get(); }
    const Dib* HueStrip() const { return hueStrip_.get(); }
    std::string Document(int a, int b, int c) const;

protected:
    // The after strip: the hue strip as the sliders would change it.
    virtual Dib* AdjustStrip(const Dib* strip) = 0;
    void AddPreset(IDefaultConfigListSet* list, UINT name, int a, int b, int c);
    void AskForPreview();

private:
    void RebuildAfterStrip();

    UINT captionId_;
    const char* command_;
    std::array<SliderSetup, 3> sliderSetups_;
    int helpId_;
    std::array<SliderEditCtrl, 3> sliders_;
    CEditDIBView* beforeView_ = nullptr;
    CEditDIBView* afterView_ = nullptr;
    StripDib hueStrip_;
    StripDib after_;
};

class CColorRGBDlg : public CColorStripPage {
public:
    CColorRGBDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;

protected:
    Dib* AdjustStrip(const Dib* strip) override;
};

class CColorHSLDlg : public CColorStripPage {
public:
    CColorHSLDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;

protected:
    Dib* AdjustStrip(const Dib* strip) override;

private:
    CHSL render_;
    CHSL strip_;
};

// One strength slider; the base of the colour-cast and automatic-colour pages.
class CColorStrengthPage : public CTabFilterPage {
public:
    CColorStrengthPage(UINT templateId, UINT captionId, const char* command, int maximum, int initial, int flags,
                       int previewFlags, int helpId);

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetHelpId() override { return helpId_; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;

    SliderEditCtrl& StrengthSlider() { return strength_; }
    int Strength() const { return strength_.GetPos(); }

protected:
    virtual void OnStrengthChanged() { AskForPreview(); }
    void AskForPreview();
    void Begin(CommandDocument& document) const;
    const char* Command() const { return command_; }

private:
    UINT captionId_;
    const char* command_;
    int maximum_, initial_, flags_, previewFlags_, helpId_;
    SliderEditCtrl strength_;
};

class CColorCastDlg : public CColorStrengthPage {
public:
    CColorCastDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    void LoadSettings(FilterSettings* settings) override;
    void WriteSettingsDocument(std::string* out) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_RGB48; }
    void OnPageActivated() override;
    void OnSubjectChanged(int code, const void* data) override;
    BOOL OnInitDialog() override;

    // The picked colour as a colour reference (red in the low byte).
    COLORREF PickedColor() const { return RGB(picked_[2], picked_[1], picked_[0]); }

protected:
    void OnStrengthChanged() override;

private:
    std::string Document(int strength, COLORREF colour) const;
    void SetPicked(COLORREF colour);

    std::array<BYTE, 3> picked_{255, 255, 255};  // blue, green, red
    QPushButton* swatch_ = nullptr;
};

class CColorAutoDlg : public CColorStrengthPage {
public:
    CColorAutoDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    void LoadSettings(FilterSettings* settings) override;
    void WriteSettingsDocument(std::string* out) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24; }

private:
    std::string Document(int strength) const;
};

// The "Color" sheet: HSL, RGB, colour cast and automatic colour, those that take the picture.
class CColorDlg : public CTabFilterSheet {
public:
    explicit CColorDlg(int pixelFormat);

    CColorHSLDlg& HslPage() { return hsl_; }
    CColorRGBDlg& RgbPage() { return rgb_; }
    CColorCastDlg& CastPage() { return cast_; }
    CColorAutoDlg& AutoPage() { return auto_; }

private:
    CColorHSLDlg hsl_;
    CColorRGBDlg rgb_;
    CColorCastDlg cast_;
    CColorAutoDlg auto_;
};
