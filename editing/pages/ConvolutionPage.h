#pragma once
// The "UserDefined" category's sheet and its one page: a convolution kernel of up to 7 x 7
// whole numbers typed into a grid, with a divisor and a bias, or taken from the 33 built-in
// kernels. The kernel travels as its one-line text, the "Filter" parameter of the
// "UserDefinedConvolution" command document.
//
// Threads: the user-interface thread only; RenderFilter runs where the manager calls it.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "imaging/Convolution.h"

#include <array>
#include <string>

class QComboBox;

enum : UINT {
    IDD_USER_CONVOLUTION = 26034,
    IDC_CONVOLUTION_BUILT_IN = 26481,
    IDC_CONVOLUTION_DIVISOR = 26501,
    IDC_CONVOLUTION_BIAS = 26502,
    IDC_CONVOLUTION_CLEAR = 26503,
    IDC_CONVOLUTION_SIZE = 26504,
    IDC_CONVOLUTION_FIRST_CELL = 26513, // row r, column c: + 7r + c
};

// The built-in kernels in the order of the page's list.
inline constexpr std::array<int, kConvolutionPresetCount> kConvolutionListOrder = {
    0,  1,  2,  3, 4, 5,  6,  7,  16, 17, 18, 19, 22, 23, 25, 26, 27,
    29, 30, 31, 8, 9, 10, 11, 12, 20, 21, 13, 14, 15, 24, 28, 32};

class CUserDefinedConvolutionDlg : public CTabFilterPage {
public:
    CUserDefinedConvolutionDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int code) override { return code == PF_RGB24 || code == PF_GREY8; }
    int GetHelpId() override { return 12922; }
    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;

    const ConvolutionPreset& Current() const { return current_; }
    // The list's selection, -1 with none.
    int ListSelection() const;
    // The user's choice of a built-in kernel by list position.
    void ChooseBuiltIn(int position);

private:
    void ReadGrid();
    void WriteGrid();
    void Clear();
    void SetCell(int row, int column, int value);
    void SelectByName();

    ConvolutionPreset current_{};
    std::array<ConvolutionPreset, kConvolutionPresetCount> builtIn_{};
    bool updating_ = false;
    QComboBox* list_ = nullptr;
};

// The "UserDefined" sheet: the convolution page, for 24-bit colour and 8-bit grey pictures.
class CUserDefinedDlg : public CTabFilterSheet {
public:
    explicit CUserDefinedDlg(int pixelFormat);

    CUserDefinedConvolutionDlg& ConvolutionPage() { return convolution_; }

private:
    CUserDefinedConvolutionDlg convolution_;
};
