#pragma once
// The wind and furry-edges pages of the artistic sheet. Both find the picture's edges with a
// kernel chosen from a list of edge detectors and draw strokes from them: wind streaks blown one
// way, or hair-like strands. They share one frame: sliders for the effect's amounts, the edge
// list, a stroke colour and a background colour each with a box that lets the picture supply
// it, a direction set with an angle dial, and a seed with a button that draws a new one. Their
// settings are the "Wind" and "FurryEdges" command documents.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/widgets/PlaceholderWrappers.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "imaging/Convolution.h"
#include "imaging/ImageFilter.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class QComboBox;

enum : UINT {
    IDD_WIND = 26033,
    IDD_FURRY_EDGES = 26035,
};

// The edge detectors of the list, by built-in kernel number, in list order.
inline constexpr std::array<int, 19> kEdgeKernelList = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                        13, 14, 15, 25, 26, 27, 28, 16, 17};

class CEdgeStrokePage : public CTabFilterPage {
public:
    struct SliderSetup {
        int id;
        const char* caption;
        const char* parameter;
        int minimum, maximum, initial;
    };
    struct Preset {
        UINT name;
        std::vector<int> values; // in the order of the document
    };
    // Everything that tells the two pages apart.
    struct Setup {
        UINT templateId;
        UINT nameId;
        int helpId;
        const char* command;
        std::vector<SliderSetup> sliders;
        int listId, strokeBoxId, strokePickerId, backgroundBoxId, backgroundPickerId, angleId, randomId, seedId;
        const char* strokeColourParameter;
        const char* useStrokeParameter;
        std::vector<const char*> documentOrder;
        int startAngle, startKernel;
        COLORREF startStroke, startBackground;
        int startUseStroke, startUseBackground, startSeed;
        std::vector<Preset> presets;
    };

    explicit CEdgeStrokePage(Setup setup);

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_GREY8; }
    int GetHelpId() override { return setup_.helpId; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;
    void OnControlNotify(int id, WORD code) override;

    SliderEditCtrl& Slider(int i) { return sliders_[static_cast<std::size_t>(i)]; }
    int SliderValue(const char* parameter);
    CAngleCtrlWrapper& AngleWrapper() { return angle_; }
    const ConvolutionPreset& EdgeKernel() const { return edgeKernel_; }
    // The list's selection, -1 with none.
    int ListSelection() const;
    COLORREF StrokeColour() const { return strokeColour_; }
    COLORREF BackgroundColour() const { return backgroundColour_; }
    int UseOriginalStroke() const { return useOriginalStroke_; }
    int UseOriginalBackground() const { return useOriginalBackground_; }
    int Seed() const { return seed_; }

protected:
    // The kernel of the selected list entry, or the kernel already loaded when none is selected.
    void TakeSelectedKernel();

private:
    void ShowStroke();
    void ShowBackground();
    void ShowColourState(int boxId, int pickerId, int flag, COLORREF colour);
    void SelectKernelByName();
    void ShowSeed();
    COLORREF PickerColour(int id);
    std::map<std::string, int> Values();
    std::string Document(const std::vector<int>& values) const;

    Setup setup_;
    std::array<SliderEditCtrl, 4> sliders_;
    std::array<ConvolutionPreset, kEdgeKernelList.size()> edgeKernels_{};
    ConvolutionPreset edgeKernel_{};
    CAngleCtrlWrapper angle_;
    QComboBox* list_ = nullptr;
    COLORREF strokeColour_;
    int useOriginalStroke_;
    COLORREF backgroundColour_;
    int useOriginalBackground_;
    int seed_;
};

class CWindDlg : public CEdgeStrokePage {
public:
    CWindDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
};

class CFurryEdgesDlg : public CEdgeStrokePage {
public:
    CFurryEdgesDlg();
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;

    const CFurryEdges& Filter() const { return filter_; }

private:
    CFurryEdges filter_;
};
