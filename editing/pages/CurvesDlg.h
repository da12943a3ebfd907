#pragma once
// CCurvesDlg: the tone-curve page of the exposure sheet. Four curves, the master "RGB" curve and
// one each for red, green and blue, are kept as point lists in the curve control's pixels and as
// level tables sampled from them; the control edits the chosen one, over the source picture's
// histogram when the box is ticked, between two gradient strips. Channel index: 0 red, 1 blue,
// 2 green, 3 the master curve. It shares the exposure warning of the brightness page; its
// settings are the "Curves" command document.
//
// Every curve is sampled for 256 and for 65536 levels: a 16-bit-per-channel picture is
// previewed through 24-bit copies, so a render takes the tables of the picture it is given.
//
// Threads: the user-interface thread only.

#include "editing/pages/CurvesSettings.h"
#include "editing/pages/TabFilterPage.h"
#include "editing/widgets/CurveControl.h"
#include "editing/widgets/HistogramCtrl.h"

#include <QPointer>

#include <array>
#include <vector>


enum : UINT {
    IDD_CURVES = 26036,
    IDC_CURVES_CURVE = 26491,
    IDC_CURVES_CHANNEL = 26492,
    IDC_CURVES_INPUT_RAMP = 26493,
    IDC_CURVES_OUTPUT_RAMP = 26494,
    IDC_CURVES_RESET = 26495,
    IDC_CURVES_HISTOGRAM = 26497,
};

class CCurvesDlg : public CTabFilterPage {
public:
    enum : int { kHelpId = 12140 };
    // The curve control's client size at the standard size, where the identity curve runs from
    // (0, 197) to (191, 0).
    static constexpr int kCurveWidth = 191;
    static constexpr int kCurveHeight = 197;

    CCurvesDlg();
    ~CCurvesDlg() override;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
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

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    const CurvesSettings& Values() const { return values_; }
    int Channel() const { return values_.currentChannel; }
    CurveControl* Curve() const { return curve_.data(); }
    const HistogramData& CountedHistogram() const { return histogram_; }
    // The table of a channel for pictures of 256 (false) or 65536 (true) levels.
    const std::vector<int>& Table(int channel, bool deep) const { return (deep ? deep_ : tables_)[channel]; }
    BOOL IsWarningTicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LayOut();
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    void SetPoints(const CurvesSettings::Points& points);
    void Capture(int channel);
    void Reload();
    void ResetCurves();
    void ShowChannel(int channel);
    void OnHistogramBox();
    void SetWarningBox(BOOL ticked);
    void AskForPreview();

    CurvesSettings values_;
    std::array<std::vector<int>, 4> tables_;
    std::array<std::vector<int>, 4> deep_;
    HistogramData histogram_;
    QPointer<CurveControl> curve_;
};
