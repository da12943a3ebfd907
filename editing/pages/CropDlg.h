#pragma once
// The "Crop" category: its sheet and its one page, which drives the crop tool (CCropTool) in the
// edit view. The page shows the frame's size in pixels, inches, centimetres or millimetres at a
// resolution, takes a typed size, holds the frame to a ratio from a list (swapped for
// landscape, or a custom one), darkens the outside as the slider says (kept in the settings
// store), and estimates the cropped file's size. A double click inside the frame applies.
// The settings travel as the "Crop" command document.
//
// Threads: the user-interface thread only.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/SliderEditCtrl.h"

#include <string>

class CCropTool;
class QComboBox;

class CCropDlg : public CTabFilterPage {
public:
    enum Units : int { kPixels = 0, kInches = 1, kCentimetres = 2, kMillimetres = 3 };
    // What a double click inside the frame posts to the filter panel (the panel applies).
    enum : UINT { kApplyMessage = WM_USER + 200 };

    CCropDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL SupportsPixelFormat(int) override { return TRUE; }
    int GetHelpId() override { return 12700; }
    void OnSubjectChanged(int code, const void* data) override;

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    void SetFileFormat(int code) { fileFormat_ = code; }

    // The user's actions, as the controls run them.
    void ClickLock();
    void ClickLandscape();
    void ChooseProportion(int index);
    void ChooseUnits(int index);
    void EstimateFileSize();

    // Converts one or two lengths between units at the resolution the edit shows; false (and
    // nothing converted) when that would divide by a resolution of 0.
    bool ConvertUnits(double* a, double* b, int from, int to);
    std::string FormatLength(double value) const;
    double Ratio() const { return ratio_; }
    int GetUnits() const { return units_; }
    SliderEditCtrl& OutsideSlider() { return outside_; }

private:
    CCropTool* Tool();
    QComboBox* List(int id);
    int UnitsFromCombo();
    void ShowCropSize(int width, int height);
    void ShowText(int id, const std::string& text);
    bool ValidLength(double value, bool width);
    void OnLengthChanged(bool width);
    void OnResolutionChanged();
    void StepLength(bool width, int delta);
    RECT ClippedFrame(const Dib& picture);
    void ReadOutsideBrightness();
    void OnOutsideBrightness();
    void ApplyRatioToFrame();

    double ratio_ = 1.0;
    int units_ = kPixels;
    std::string widthText_, heightText_;
    int fileFormat_ = 0;
    int width_ = 0, height_ = 0;
    int writing_ = 0;
    bool ready_ = false;
    SliderEditCtrl outside_;
};

// The "Crop" sheet with its one page.
class CCropDlgParent : public CTabFilterSheet {
public:
    CCropDlgParent(int pixelFormat, int fileFormat);
    CCropDlg& Page() { return page_; }

private:
    CCropDlg page_;
};
