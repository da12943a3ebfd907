#pragma once
// CExposureLevelsDlg: the levels page of the exposure sheet. For the luminance, or for each of
// red, green and blue, an input black point, white point and gamma map the channel's range to
// the full range. The values are typed, stepped with spins, dragged as the three markers under
// the histogram, derived from clipping shares, picked from the edit view with three droppers or
// computed by the automatic commands with the tolerance that CExposureLevelsToleranceDlg asks.
// Channel index: 0 red, 1 blue, 2 green, 3 luminance (which also selects the luminance-mode
// render). It shares the exposure warning of the brightness page; its settings are the
// "ExposureLevels" command document.
//
// Every way in keeps each channel's black at most its white - 2 and its gamma within 0.1..10,
// so the tone map always gets a range it can draw.
//
// Threads: the user-interface thread only.

#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/pages/ExposureLevelsSettings.h"
#include "editing/pages/TabFilterPage.h"

#include <functional>
#include <string>

class CHistogramMarker;
class HistogramCtrl;

enum : UINT {
    IDD_EXPOSURE_LEVELS = 26014,
    IDD_LEVELS_TOLERANCE = 26007,
    IDC_LEVELS_CHANNEL = 26350,
    IDC_LEVELS_HISTOGRAM = 26349,
    IDC_LEVELS_MARKERS = 26389,
    IDC_LEVELS_BLACK = 26313,
    IDC_LEVELS_BLACK_SPIN = 26330,
    IDC_LEVELS_GAMMA = 26319,
    IDC_LEVELS_GAMMA_SPIN = 26335,
    IDC_LEVELS_WHITE = 26323,
    IDC_LEVELS_WHITE_SPIN = 26339,
    IDC_LEVELS_BLACK_SHARE = 26326,
    IDC_LEVELS_BLACK_SHARE_SPIN = 26342,
    IDC_LEVELS_WHITE_SHARE = 26328,
    IDC_LEVELS_WHITE_SHARE_SPIN = 26348,
    IDC_LEVELS_PICK_BLACK = 26359,
    IDC_LEVELS_PICK_MID = 26360,
    IDC_LEVELS_PICK_WHITE = 26361,
    IDC_LEVELS_AUTO = 26362,
    IDC_LEVELS_RESET = 26430,
    IDC_TOLERANCE_EDIT = 26315,
    IDC_TOLERANCE_SPIN = 26331,
    IDM_LEVELS_AUTO = 26205,
    ID_LEVELS_COLOUR_CONTRAST = 26250,
    ID_LEVELS_COLOUR_BRIGHTNESS = 26251,
    ID_LEVELS_CONTRAST = 26252,
    ID_LEVELS_TOLERANCE = 26253,
};

// The tolerance of the automatic commands, in percent: typed (clamped to 0..limit when the edit
// is left) or stepped by 0.01.
class CExposureLevelsToleranceDlg : public DialogBase {
public:
    CExposureLevelsToleranceDlg(double value, int limit, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(Message& message) override;

    double Value() const { return value_; }
    // What leaving the edit does: store its value, clamped and written back when out of range.
    void TakeEdit();

private:
    double value_;
    int limit_;
};

class CExposureLevelsDlg : public CTabFilterPage {
public:
    enum : int { kHelpId = 12120 };
    // Runs the tolerance dialog; IDOK keeps its value.
    using ToleranceRunner = std::function<int(CExposureLevelsToleranceDlg&)>;

    CExposureLevelsDlg();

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
    void ResetSettings() override;
    BOOL IsModified() override { return values_.IsModified() ? TRUE : FALSE; }
    BOOL SupportsPixelFormat(int code) override;
    void SetHistogramSource(Dib* image) override;
    void RefreshFromCurrentImage() override;
    int GetHelpId() override { return kHelpId; }
    void OnSubjectChanged(int code, const void* data) override;

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    const ExposureLevelsSettings& Values() const { return values_; }
    int Channel() const { return channel_; }
    int PickMode() const { return pickMode_; }
    double ClipTolerance() const { return clipTolerance_; }
    HistogramCtrl* HistogramControl() const { return histogram_; }
    CHistogramMarker* Markers() const { return markers_; }
    BOOL IsWarningTicked();
    // What leaving one of the five edits does: its text corrected into range, then taken.
    void CorrectEdit(int id);
    void SetToleranceRunner(ToleranceRunner runner) { toleranceRunner_ = std::move(runner); }

    // The gamma whose midtone marker sits at value between black and white.
    static double LevelsGammaFromPick(int black, int value, int white);

private:
    void BuildControls();
    void SetChannel(int channel);
    void SelectListEntry(int channel);
    void RefreshDisplay();
    void RefreshFields();
    void PlaceMarkers();
    void SetEditText(int id, const std::string& text);

    void OnBlackChanged();
    void OnWhiteChanged();
    void OnGammaChanged();
    void OnBlackShareChanged();
    void OnWhiteShareChanged();
    bool OnSpin(int id, int delta);
    void OnMarkerMoved(int marker, int level);
    void OnPickButton(int mode);
    void OnReset();
    void PopUpAutoMenu();
    void OnAutoContrast();
    void OnAutoColourContrast();
    void OnAutoColourBrightness();
    void OnTolerance();

    double ShareBelow(int level) const;
    double ShareAbove(int level) const;
    void SetWarningBox(BOOL ticked);
    void AskForPreview();

    ExposureLevelsSettings values_;
    int channel_ = ExposureLevelsSettings::kLuminance;
    double clipTolerance_ = 0.5;
    int pickMode_ = 0;
    std::string lastBlackText_, lastWhiteText_;
    std::string lastBlackClipText_, lastWhiteClipText_;
    bool blackSync_ = true;
    bool whiteSync_ = true;
    // Set while the page writes its own edits, whose handlers then stay out.
    bool writing_ = false;
    HistogramCtrl* histogram_ = nullptr;
    CHistogramMarker* markers_ = nullptr;
    ToleranceRunner toleranceRunner_;
};
