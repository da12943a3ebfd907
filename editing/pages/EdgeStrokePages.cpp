#include "editing/pages/EdgeStrokePages.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>
#include <cstring>

using namespace pagesupport;

namespace {

enum : UINT {
    IDS_PRESET_GRAINY = 26750,
    IDS_PRESET_OVEREXPOSURE = 26754,
    IDS_PRESET_BLACK_IN_WHITE = 26756,
    IDS_PRESET_WHITE_IN_BLACK = 26758,
    IDS_PRESET_MOTION_BLUR = 26759,
    IDS_PRESET_STRIPES = 26761,
    IDS_PRESET_FIRE = 26762,
    IDS_PRESET_MOVEMENT = 26763,
    IDS_WIND = 26752,
    IDS_FURRY_EDGES = 26766,
    IDS_PRESET_BLACK_FUR = 26767,
};

const StringResource kEdgeStrokeStrings[] = {
    {IDS_PRESET_GRAINY, "顆粒狀"},
    {IDS_PRESET_OVEREXPOSURE, "過度曝光"},
    {IDS_PRESET_BLACK_IN_WHITE, "白中帶黑"},
    {IDS_PRESET_WHITE_IN_BLACK, "黑中帶白"},
    {IDS_PRESET_MOTION_BLUR, "運動模糊"},
    {IDS_PRESET_STRIPES, "條紋"},
    {IDS_PRESET_FIRE, "火"},
    {IDS_PRESET_MOVEMENT, "移動"},
    {IDS_WIND, "風吹狀"},
    {IDS_FURRY_EDGES, "輪廓毛髮效果"},
    {IDS_PRESET_BLACK_FUR, "黑毛髮"},
};

constexpr DWORD kEdgeStrokeChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kEdgeStrokeGroupBox = DWORD{WS_VISIBLE} | BS_GROUPBOX;
constexpr DWORD kCheck = kEdgeStrokeChild | BS_AUTOCHECKBOX;

const DialogItemResource kWindItems[] = {
    {"CFancySlider", "", 26473, 5, 36, 186, 30, kEdgeStrokeChild},
    {"CFancySlider", "", 26472, 5, 68, 186, 30, kEdgeStrokeChild},
    {"CFancySlider", "", 26471, 5, 100, 186, 30, kEdgeStrokeChild},
    {"Button", "邊緣偵測(&E)", -1, 5, 132, 186, 28, kEdgeStrokeGroupBox},
    {"ComboBox", "", 26474, 12, 143, 170, 14, kEdgeStrokeChild | CBS_DROPDOWNLIST},
    {"Button", "風的顏色(&C)", -1, 5, 162, 90, 28, kEdgeStrokeGroupBox},
    {"ColorPicker", "", 26505, 12, 174, 30, 12, kEdgeStrokeChild},
    {"Button", "圖像", 26506, 48, 175, 40, 10, kCheck},
    {"Button", "背景顏色(&B):", -1, 101, 162, 90, 28, kEdgeStrokeGroupBox},
    {"ColorPicker", "", 26302, 108, 174, 30, 12, kEdgeStrokeChild},
    {"Button", "圖像", 26300, 144, 175, 40, 10, kCheck},
    {"Button", "風向(&A)", -1, 5, 192, 186, 36, kEdgeStrokeGroupBox},
    {"Static", "", 26480, 12, 202, 150, 22, 0},
    {"Button", "隨機參數(&R)", 26476, 5, 232, 60, 14, kEdgeStrokeChild},
    {"Edit", "", 26478, 70, 232, 30, 14, kEdgeStrokeChild | DWORD{ES_NUMBER} | DWORD{WS_BORDER}},
};
const DialogItemResource kFurryItems[] = {
    {"CFancySlider", "", 26475, 5, 36, 186, 30, kEdgeStrokeChild},
    {"CFancySlider", "", 26489, 5, 68, 186, 30, kEdgeStrokeChild},
    {"CFancySlider", "", 26477, 5, 100, 186, 30, kEdgeStrokeChild},
    {"CFancySlider", "", 26479, 5, 132, 186, 30, kEdgeStrokeChild},
    {"Button", "邊緣偵測(&E)", -1, 5, 164, 186, 28, kEdgeStrokeGroupBox},
    {"ComboBox", "", 26482, 12, 175, 170, 14, kEdgeStrokeChild | CBS_DROPDOWNLIST},
    {"Button", "絨毛顏色", -1, 5, 194, 90, 28, kEdgeStrokeGroupBox},
    {"ColorPicker", "", 26484, 12, 206, 30, 12, kEdgeStrokeChild},
    {"Button", "圖像", 26487, 48, 207, 40, 10, kCheck},
    {"Button", "背景顏色(&B):", -1, 101, 194, 90, 28, kEdgeStrokeGroupBox},
    {"ColorPicker", "", 26483, 108, 206, 30, 12, kEdgeStrokeChild},
    {"Button", "圖像", 26488, 144, 207, 40, 10, kCheck},
    {"Static", "毛髮方向", -1, 7, 232, 40, 10, WS_VISIBLE},
    {"Static", "", 26490, 50, 226, 140, 22, 0},
    {"Button", "隨機參數(&R)", 26485, 5, 252, 60, 14, kEdgeStrokeChild},
    {"Edit", "", 26486, 70, 252, 30, 14, kEdgeStrokeChild | DWORD{ES_NUMBER} | DWORD{WS_BORDER}},
};
const DialogResource kWind = {"", 0, 0, 196, 252, DS_SETFONT, "MS Shell Dlg", 8, kWindItems, std::size(kWindItems)};
const DialogResource kFurry = {"", 0, 0, 196, 272, DS_SETFONT, "MS Shell Dlg", 8, kFurryItems, std::size(kFurryItems)};

HINSTANCE EdgeStrokeModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        RegisterColorPickerClasses();
        HINSTANCE m = RegisterStringTable("LumvexEditingEdgeStrokes", kEdgeStrokeStrings);
        RegisterDialog(m, IDD_WIND, kWind);
        RegisterDialog(m, IDD_FURRY_EDGES, kFurry);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kEdgeStrokeTemplatesListed = ListDialogTemplates([] { EdgeStrokeModule(); });

std::string EdgeStrokeText(UINT id)
{
    const char* text = FindResourceString(EdgeStrokeModule(), id);
    return text ? text : "";
}

constexpr COLORREF kWhite = RGB(255, 255, 255);

CEdgeStrokePage::Setup WindSetup()
{
    return {IDD_WIND,
            IDS_WIND,
            12923,
            "Wind",
            {{26473, "強弱度", "Strength", 1, 100, 20},
             {26472, "閾值", "Threshold", 1, 255, 60},
             {26471, "風的變化", "ChanceOfWind", 1, 100, 50}},
            26474,
            26506,
            26505,
            26300,
            26302,
            26480,
            26476,
            26478,
            "WindColor",
            "UseOriginalWindColor",
            {"Angle", "Strength", "Threshold", "WindColor", "ChanceOfWind", "UseOriginalWindColor",
             "UseOriginalBGColor", "BGColor", "EdgeDetectFilter", "RandomSeed"},
            160,
            3,
            kWhite,
            0,
            0,
            1,
            0,
            {{IDS_PRESET_MOVEMENT, {20, 50, 45, 16777215, 50, 0, 1, 0, 5, 1}},
             {IDS_PRESET_FIRE, {108, 80, 40, 2255585, 90, 0, 0, 0, 8, 1}},
             {IDS_PRESET_STRIPES, {130, 50, 50, 3764449, 80, 1, 0, 16777215, 3, 1}},
             {IDS_PRESET_MOTION_BLUR, {20, 70, 45, 3764449, 86, 1, 1, 16777215, 10, 1}},
             {IDS_PRESET_WHITE_IN_BLACK, {20, 70, 45, 16777215, 86, 0, 0, 0, 12, 1}},
             {IDS_PRESET_BLACK_IN_WHITE, {20, 70, 45, 0, 86, 0, 0, 16777215, 12, 1}},
             {IDS_PRESET_OVEREXPOSURE, {20, 50, 34, 0, 86, 1, 0, 0, 27, 1}},
             {IDS_PRESET_GRAINY, {20, 14, 84, 0, 86, 1, 0, 0, 28, 1}}}};
}

CEdgeStrokePage::Setup FurrySetup()
{
    return {IDD_FURRY_EDGES,
            IDS_FURRY_EDGES,
            12909,
            "FurryEdges",
            {{26475, "頻率", "Frequency", 1, 1000, 200},
             {26489, "閾值", "Threshold", 1, 255, 60},
             {26477, "毛髮長度", "FurLength", 1, 1000, 150},
             {26479, "差異", "Variance", 1, 359, 30}},
            26482,
            26487,
            26484,
            26488,
            26483,
            26490,
            26485,
            26486,
            "FurryEdgesColor",
            "UseOriginalFurryEdgesColor",
            {"Frequency", "Threshold", "FurryEdgesColor", "FurLength", "Variance", "Angle",
             "UseOriginalFurryEdgesColor", "UseOriginalBGColor", "BGColor", "EdgeDetectFilter", "RandomSeed"},
            90,
            8,
            0,
            kWhite,
            0,
            1,
            1,
            {{IDS_PRESET_BLACK_FUR, {345, 38, 0, 302, 100, 0, 0, 1, 0, 8, 1}}}};
}

} // namespace

// ---- The shared frame ------------------------------------------------------------------------------

CEdgeStrokePage::CEdgeStrokePage(Setup setup)
    : CTabFilterPage(setup.templateId), setup_(std::move(setup)), strokeColour_(setup_.startStroke),
      useOriginalStroke_(setup_.startUseStroke), backgroundColour_(setup_.startBackground),
      useOriginalBackground_(setup_.startUseBackground), seed_(setup_.startSeed)
{
    RegisterColorPickerClasses();
    Commands().On(static_cast<UINT>(setup_.backgroundBoxId), [this] {
        useOriginalBackground_ = IsDlgButtonChecked(this, setup_.backgroundBoxId) == BST_CHECKED ? 1 : 0;
        ShowBackground();
        AskForPreview(GetHost());
    });
    Commands().On(static_cast<UINT>(setup_.strokeBoxId), [this] {
        useOriginalStroke_ = IsDlgButtonChecked(this, setup_.strokeBoxId) == BST_CHECKED ? 1 : 0;
        ShowStroke();
        AskForPreview(GetHost());
    });
    Commands().On(static_cast<UINT>(setup_.randomId), [this] {
        seed_ = DrawTickSeed();
        ShowSeed();
        AskForPreview(GetHost());
    });
}

BOOL CEdgeStrokePage::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(EdgeStrokeModule(), parent);
}

BOOL CEdgeStrokePage::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    for (std::size_t i = 0; i < setup_.sliders.size() && i < sliders_.size(); ++i) {
        const SliderSetup& s = setup_.sliders[i];
        sliders_[i].SubclassDlgItem(s.id, this);
        sliders_[i].Configure(SliderEditSettings{s.caption, float(s.minimum), float(s.maximum), float(s.initial), 0});
        sliders_[i].CreateChildren();
    }
    list_ = qobject_cast<QComboBox*>(Item(setup_.listId));
    for (std::size_t i = 0; i < kEdgeKernelList.size(); ++i) {
        GetConvolutionPreset(&edgeKernels_[i], kEdgeKernelList[i]);
        if (list_)
            list_->addItem(QString::fromUtf8(edgeKernels_[i].name));
    }
    angle_.Init("", EdgeStrokeModule(), 0);
    angle_.ReplacePlaceholder(Item(setup_.angleId));
    GetConvolutionPreset(&edgeKernel_, setup_.startKernel);
    SelectKernelByName();
    ShowSeed();
    ShowStroke();
    ShowBackground();
    angle_.SetAngle(setup_.startAngle, TRUE, TRUE);
    AskForPreview(GetHost());
    return TRUE;
}

int CEdgeStrokePage::SliderValue(const char* parameter)
{
    for (std::size_t i = 0; i < setup_.sliders.size(); ++i)
        if (std::strcmp(setup_.sliders[i].parameter, parameter) == 0)
            return sliders_[i].GetPos();
    return 0;
}

int CEdgeStrokePage::ListSelection() const
{
    return list_ ? list_->currentIndex() : -1;
}

void CEdgeStrokePage::SelectKernelByName()
{
    if (!list_)
        return;
    int found = -1;
    for (std::size_t i = 0; i < edgeKernels_.size() && found < 0; ++i)
        if (std::strcmp(edgeKernels_[i].name, edgeKernel_.name) == 0)
            found = static_cast<int>(i);
    list_->setCurrentIndex(found);
}

void CEdgeStrokePage::TakeSelectedKernel()
{
    const int selected = ListSelection();
    const int id = selected >= 0 && selected < static_cast<int>(edgeKernels_.size())
                       ? edgeKernels_[static_cast<std::size_t>(selected)].index
                       : edgeKernel_.index;
    GetConvolutionPreset(&edgeKernel_, id);
}

void CEdgeStrokePage::ShowColourState(int boxId, int pickerId, int flag, COLORREF colour)
{
    CheckDlgButton(this, boxId, flag ? BST_CHECKED : BST_UNCHECKED);
    if (QWidget* picker = Item(pickerId)) {
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, static_cast<LPARAM>(colour));
        SendMessage(WindowHandle(picker), CPK_SETENABLED, 0, flag ? 0 : 1);
    }
}

void CEdgeStrokePage::ShowStroke()
{
    ShowColourState(setup_.strokeBoxId, setup_.strokePickerId, useOriginalStroke_, strokeColour_);
}

void CEdgeStrokePage::ShowBackground()
{
    ShowColourState(setup_.backgroundBoxId, setup_.backgroundPickerId, useOriginalBackground_, backgroundColour_);
}

void CEdgeStrokePage::ShowSeed()
{
    SetDlgItemText(this, setup_.seedId, std::to_string(seed_).c_str());
}

COLORREF CEdgeStrokePage::PickerColour(int id)
{
    QWidget* picker = Item(id);
    return picker ? static_cast<COLORREF>(SendMessage(WindowHandle(picker), CPK_GETCOLOR, 0, 0)) : 0;
}

LRESULT CEdgeStrokePage::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDEREDIT_CHANGED:
        break;
    case CPK_COLORCHANGED:
        backgroundColour_ = PickerColour(setup_.backgroundPickerId);
        strokeColour_ = PickerColour(setup_.strokePickerId);
        break;
    case WM_CTRL_CHANGED:
        angle_.SetAngle(static_cast<int>(message.lParam), TRUE, FALSE);
        break;
    default:
        return CTabFilterPage::WindowProc(message);
    }
    AskForPreview(GetHost());
    return 0;
}

void CEdgeStrokePage::OnControlNotify(int id, WORD code)
{
    if (id == IDC_ANGLEWRAPPER_EDIT && code == EN_CHANGE && angle_.Edit()) {
        const int typed = std::atoi(angle_.Edit()->text().toStdString().c_str());
        if (typed != angle_.GetAngle(TRUE))
            angle_.SetAngle(typed, FALSE, TRUE);
    } else if (id == setup_.seedId && code == EN_CHANGE) {
        seed_ = std::atoi(GetDlgItemText(this, id).c_str());
    } else if (!(id == setup_.listId && code == CBN_SELCHANGE)) {
        return;
    }
    AskForPreview(GetHost());
}

BOOL CEdgeStrokePage::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 5;
    GetFilterName(info->Name, 0);
    return TRUE;
}

int CEdgeStrokePage::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, EdgeStrokeText(setup_.nameId));
}

std::map<std::string, int> CEdgeStrokePage::Values()
{
    std::map<std::string, int> values;
    for (const SliderSetup& s : setup_.sliders)
        values[s.parameter] = SliderValue(s.parameter);
    values["Angle"] = angle_.GetAngle(TRUE);
    values[setup_.strokeColourParameter] = static_cast<int>(strokeColour_);
    values[setup_.useStrokeParameter] = useOriginalStroke_;
    values["UseOriginalBGColor"] = useOriginalBackground_;
    values["BGColor"] = static_cast<int>(backgroundColour_);
    const int selected = ListSelection();
    values["EdgeDetectFilter"] =
        selected >= 0 ? edgeKernels_[static_cast<std::size_t>(selected)].index : edgeKernel_.index;
    values["RandomSeed"] = seed_;
    return values;
}

std::string CEdgeStrokePage::Document(const std::vector<int>& values) const
{
    CommandDocument document;
    document.CreateCommandDocument(setup_.command);
    for (std::size_t i = 0; i < setup_.documentOrder.size() && i < values.size(); ++i)
        document.SetIntParameter(setup_.documentOrder[i], values[i]);
    std::string text;
    document.Write(text);
    return text;
}

void CEdgeStrokePage::WriteSettingsDocument(std::string* out)
{
    std::map<std::string, int> values = Values();
    std::vector<int> ordered;
    for (const char* id : setup_.documentOrder)
        ordered.push_back(values[id]);
    *out = Document(ordered);
}

void CEdgeStrokePage::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const Preset& preset : setup_.presets)
        AddPresetDocument(list, EdgeStrokeText(preset.name), Document(preset.values));
}

void CEdgeStrokePage::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    for (std::size_t i = 0; i < setup_.sliders.size(); ++i)
        sliders_[i].SetPos(ReadInt(document, setup_.sliders[i].parameter));
    angle_.SetAngle(ReadInt(document, "Angle"), TRUE, TRUE);
    ReadIntInto(document, setup_.useStrokeParameter, useOriginalStroke_);
    strokeColour_ = static_cast<COLORREF>(ReadInt(document, setup_.strokeColourParameter));
    ShowStroke();
    ReadIntInto(document, "UseOriginalBGColor", useOriginalBackground_);
    backgroundColour_ = static_cast<COLORREF>(ReadInt(document, "BGColor"));
    ShowBackground();
    GetConvolutionPreset(&edgeKernel_, ReadInt(document, "EdgeDetectFilter"));
    SelectKernelByName();
    ReadIntInto(document, "RandomSeed", seed_);
    ShowSeed();
    AskForPreview(GetHost());
}

// ---- Wind ------------------------------------------------------------------------------------------

CWindDlg::CWindDlg() : CEdgeStrokePage(WindSetup()) {}

BOOL CWindDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                            void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    TakeSelectedKernel();
    const ConvolutionPreset kernel = EdgeKernel();
    return TakeResult(RenderThrough24(source,
                                      [&](const Dib* colour) {
                                          return WindDib(colour, AngleWrapper().GetAngle(TRUE), SliderValue("Strength"),
                                                         SliderValue("Threshold"), StrokeColour(),
                                                         SliderValue("ChanceOfWind"), UseOriginalStroke() != 0,
                                                         UseOriginalBackground() != 0, BackgroundColour(), kernel,
                                                         Seed(), progress, progressContext);
                                      }),
                      result);
}

// ---- Furry edges -----------------------------------------------------------------------------------

CFurryEdgesDlg::CFurryEdgesDlg() : CEdgeStrokePage(FurrySetup()) {}

BOOL CFurryEdgesDlg::RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                                  ProgressFn progress, void* progressContext, const RenderOptions*)
{
    if (!source || !source->header)
        return FALSE;
    const int format = source->GetPixelFormat();
    filter_.SetSameSource(IsRenderKeyUnchanged(scaleNumerator, scaleDenominator, area, format) != FALSE);
    TakeSelectedKernel();
    const ConvolutionPreset kernel = EdgeKernel();
    // The dial's 90 degrees is the strands' direction 0.
    int direction = AngleWrapper().GetAngle(TRUE) - 90;
    if (direction < 0)
        direction += 360;
    Dib* made = RenderThrough24(source, [&](const Dib* colour) {
        return filter_.Apply(colour, SliderValue("Frequency"), SliderValue("Threshold"), SliderValue("FurLength"),
                             kernel, UseOriginalStroke() != 0, StrokeColour(), UseOriginalBackground() != 0,
                             BackgroundColour(), direction, SliderValue("Variance"), Seed(), progress, progressContext);
    });
    if (!made)
        return FALSE;
    SetRenderKey(scaleNumerator, scaleDenominator, area, format);
    return TakeResult(made, result);
}
