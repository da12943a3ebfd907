#pragma once
// The "Red eye" category: its sheet and its one page, which drives the red-eye tool
// (CRedeyeTool): the user marks one eye with the tool's ellipse, moves the amount slider until
// the red is gone and applies; the page chooses the amount, the eye colour (four fixed ones or
// a custom one from the colour dialog) and whether the tool shows its outline (kept in the
// settings store). Rendering corrects the eye's rectangle of a copy of the picture. The
// settings travel as the "Redeye" command document; the page has no presets.
//
// Threads: the user-interface thread only.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/SliderEditCtrl.h"

#include <array>
#include <string>

class CRedeyeTool;

class CRedeyeDlg : public CTabFilterPage {
public:
    enum : int { kCustomColor = 4 };

    CRedeyeDlg();
    ~CRedeyeDlg() override;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override;
    BOOL HasPresets() override { return FALSE; }
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_RGB48; }
    void RefreshFromCurrentImage() override;
    int GetHelpId() override { return 12300; }

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    // The user's actions, as the controls run them.
    void ChooseColor(int index);
    void ClickShowOutline();
    SliderEditCtrl& AmountSlider() { return amount_; }
    COLORREF CustomColor() const { return customColor_; }

private:
    CRedeyeTool* Tool();
    void WriteOutlinePreference();

    COLORREF customColor_ = 0xFFFFFF;
    std::array<COLORREF, 16> customColors_;
    SliderEditCtrl amount_;
    bool outlineRead_ = false;
};

// The red-eye sheet: its page only for 24-bit and 16-bits-per-channel colour pictures.
class CRedEyeDlgParent : public CTabFilterSheet {
public:
    explicit CRedEyeDlgParent(int pixelFormat);
    CRedeyeDlg& Page() { return page_; }

private:
    CRedeyeDlg page_;
};
