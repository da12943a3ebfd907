#pragma once
// The coloured-edges page of the artistic sheet: the picture's edges found with a kernel from a
// list of edge detectors, softened (when asked) by a blur kernel from a second list, and drawn
// in a colour at an intensity. Its settings are the "ColoredEdges" command document.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "imaging/Convolution.h"

#include <array>
#include <string>

class QComboBox;

enum : UINT {
    IDD_COLORED_EDGES = 26032,
    IDC_EDGES_COLOUR = 26303,
    IDC_EDGES_EDGE_LIST = 26304,
    IDC_EDGES_BLUR_LIST = 26305,
    IDC_EDGES_USE_BLUR = 26306,
    IDC_EDGES_INTENSITY = 26470,
};

// The blur kernels of the second list, by built-in kernel number, in list order.
inline constexpr std::array<int, 6> kEdgeBlurList = {0, 1, 2, 22, 23, 24};

class CColoredEdgesDlg : public CTabFilterPage {
public:
    CColoredEdgesDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_GREY8; }
    int GetHelpId() override { return 12906; }
    BOOL OnInitDialog() override;
    LRESULT WindowProc(Message& message) override;
    void OnControlNotify(int id, WORD code) override;

    SliderEditCtrl& IntensitySlider() { return intensity_; }
    COLORREF EdgeColour() const { return colour_; }
    int UseBlur() const { return useBlur_; }
    // The lists' selections, -1 with none.
    int EdgeSelection() const;
    int BlurSelection() const;
    const ConvolutionPreset& EdgeKernel() const { return edge_; }
    const ConvolutionPreset& BlurKernel() const { return blur_; }

private:
    std::string Document(int intensity, COLORREF colour, int useBlur, int blur, int edge) const;
    void TakeSelectedKernels();

    SliderEditCtrl intensity_;
    QComboBox* edges_ = nullptr;
    QComboBox* blurs_ = nullptr;
    COLORREF colour_ = 0;
    int useBlur_ = 1;
    ConvolutionPreset edge_{};
    ConvolutionPreset blur_{};
};
