#include "editing/pages/ColoredEdgesPage.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/EdgeStrokePages.h"
#include "editing/pages/PageSupport.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>

using namespace pagesupport;

namespace {

enum : UINT {
    IDS_PRESET_DARK_GREY = 26747,
    IDS_COLORED_EDGES = 26748,
    IDS_INTENSITY = 26831,
};

const StringResource kColoredEdgesStrings[] = {
    {IDS_PRESET_DARK_GREY, "暗灰色輪廓"},
    {IDS_COLORED_EDGES, "突顯邊緣"},
    {IDS_INTENSITY, "強度"},
};

constexpr DWORD kColoredEdgesChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kGroupBox = DWORD{WS_VISIBLE} | BS_GROUPBOX;

const DialogItemResource kColoredEdgesItems[] = {
    {"CFancySlider", "", IDC_EDGES_INTENSITY, 5, 36, 186, 30, kColoredEdgesChild},
    {"Static", "邊緣顏色(&C):", -1, 7, 72, 60, 10, WS_VISIBLE},
    {"ColorPicker", "", IDC_EDGES_COLOUR, 70, 70, 30, 12, kColoredEdgesChild},
    {"Button", "邊緣偵測(&E)", -1, 5, 88, 186, 28, kGroupBox},
    {"ComboBox", "", IDC_EDGES_EDGE_LIST, 12, 99, 170, 14, kColoredEdgesChild | CBS_DROPDOWNLIST},
    {"Button", "模糊", -1, 5, 120, 186, 42, kGroupBox},
    {"Button", "使用模糊濾鏡(&B)", IDC_EDGES_USE_BLUR, 12, 131, 120, 10, kColoredEdgesChild | BS_AUTOCHECKBOX},
    {"ComboBox", "", IDC_EDGES_BLUR_LIST, 12, 144, 170, 14, kColoredEdgesChild | CBS_DROPDOWNLIST},
};
const DialogResource kTemplate = {
    "", 0, 0, 196, 168, DS_SETFONT, "MS Shell Dlg", 8, kColoredEdgesItems, std::size(kColoredEdgesItems)};

HINSTANCE ColoredEdgesModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        RegisterColorPickerClasses();
        HINSTANCE m = RegisterStringTable("LumvexEditingColoredEdges", kColoredEdgesStrings);
        RegisterDialog(m, IDD_COLORED_EDGES, kTemplate);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kColoredEdgesTemplatesListed = ListDialogTemplates([] { ColoredEdgesModule(); });

std::string ColoredEdgesText(UINT id)
{
    const char* text = FindResourceString(ColoredEdgesModule(), id);
    return text ? text : "";
}

template <std::size_t N> void Fill(QComboBox* list, const std::array<int, N>& kernels)
{
    for (const int id : kernels) {
        ConvolutionPreset kernel{};
        GetConvolutionPreset(&kernel, id);
        if (list)
            list->addItem(QString::fromUtf8(kernel.name));
    }
}

int Selection(const QComboBox* list)
{
    return list ? list->currentIndex() : -1;
}

void Select(QComboBox* list, int index)
{
    if (list)
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The built-in kernel at the list position into kernel; kept with no valid position.
template <std::size_t N> void TakeKernel(ConvolutionPreset& kernel, const std::array<int, N>& kernels, int position)
{
    if (position >= 0 && position < static_cast<int>(N))
        GetConvolutionPreset(&kernel, kernels[static_cast<std::size_t>(position)]);
}

} // namespace

CColoredEdgesDlg::CColoredEdgesDlg() : CTabFilterPage(IDD_COLORED_EDGES)
{
    Commands().On(IDC_EDGES_USE_BLUR, [this] {
        useBlur_ = IsDlgButtonChecked(this, IDC_EDGES_USE_BLUR) == BST_CHECKED ? 1 : 0;
        AskForPreview(GetHost());
    });
}

BOOL CColoredEdgesDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(ColoredEdgesModule(), parent);
}

BOOL CColoredEdgesDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    intensity_.SubclassDlgItem(IDC_EDGES_INTENSITY, this);
    intensity_.Configure(SliderEditSettings{ColoredEdgesText(IDS_INTENSITY), 1, 100, 20, 0});
    intensity_.CreateChildren();
    useBlur_ = 1;
    CheckDlgButton(this, IDC_EDGES_USE_BLUR, BST_CHECKED);
    edges_ = qobject_cast<QComboBox*>(Item(IDC_EDGES_EDGE_LIST));
    blurs_ = qobject_cast<QComboBox*>(Item(IDC_EDGES_BLUR_LIST));
    Fill(edges_, kEdgeKernelList);
    Fill(blurs_, kEdgeBlurList);
    GetConvolutionPreset(&edge_, 8);
    GetConvolutionPreset(&blur_, 0);
    Select(edges_, edges_ ? edges_->findText(QString::fromUtf8(edge_.name)) : -1);
    Select(blurs_, blurs_ ? blurs_->findText(QString::fromUtf8(blur_.name)) : -1);
    colour_ = 0;
    if (QWidget* picker = Item(IDC_EDGES_COLOUR))
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, 0);
    AskForPreview(GetHost());
    return TRUE;
}

int CColoredEdgesDlg::EdgeSelection() const
{
    return Selection(edges_);
}

int CColoredEdgesDlg::BlurSelection() const
{
    return Selection(blurs_);
}

LRESULT CColoredEdgesDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDEREDIT_CHANGED:
        break;
    case CPK_COLORCHANGED:
        if (QWidget* picker = Item(IDC_EDGES_COLOUR))
            colour_ = static_cast<COLORREF>(SendMessage(WindowHandle(picker), CPK_GETCOLOR, 0, 0));
        break;
    default:
        return CTabFilterPage::WindowProc(message);
    }
    AskForPreview(GetHost());
    return 0;
}

void CColoredEdgesDlg::OnControlNotify(int id, WORD code)
{
    if (code == CBN_SELCHANGE && (id == IDC_EDGES_EDGE_LIST || id == IDC_EDGES_BLUR_LIST))
        AskForPreview(GetHost());
}

BOOL CColoredEdgesDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 3;
    CopyFilterName(info->Name, ColoredEdgesText(IDS_COLORED_EDGES));
    return TRUE;
}

int CColoredEdgesDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, ColoredEdgesText(IDS_COLORED_EDGES));
}

void CColoredEdgesDlg::TakeSelectedKernels()
{
    TakeKernel(edge_, kEdgeKernelList, EdgeSelection());
    TakeKernel(blur_, kEdgeBlurList, BlurSelection());
}

BOOL CColoredEdgesDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                    void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    TakeSelectedKernels();
    const ConvolutionPreset edge = edge_, blur = blur_;
    return TakeResult(RenderThrough24(source,
                                      [&](const Dib* colour) {
                                          return ColoredEdgesDib(colour, intensity_.GetPos(), colour_, edge, blur,
                                                                 useBlur_ != 0, progress, progressContext);
                                      }),
                      result);
}

std::string CColoredEdgesDlg::Document(int intensity, COLORREF colour, int useBlur, int blur, int edge) const
{
    CommandDocument document;
    document.CreateCommandDocument("ColoredEdges");
    document.SetIntParameter("Intensity", intensity);
    document.SetIntParameter("Color", static_cast<int>(colour));
    document.SetIntParameter("Use_Blur", useBlur);
    document.SetIntParameter("Blur_Filters", blur);
    document.SetIntParameter("Edge_Filters", edge);
    std::string text;
    document.Write(text);
    return text;
}

void CColoredEdgesDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(intensity_.GetPos(), colour_, useBlur_, BlurSelection(), EdgeSelection());
}

void CColoredEdgesDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    const int intensity = ReadInt(document, "Intensity"), colour = ReadInt(document, "Color");
    const int edge = ReadInt(document, "Edge_Filters"), blur = ReadInt(document, "Blur_Filters");
    ReadIntInto(document, "Use_Blur", useBlur_);
    intensity_.SetPos(intensity);
    colour_ = static_cast<COLORREF>(colour);
    if (QWidget* picker = Item(IDC_EDGES_COLOUR))
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, static_cast<LPARAM>(colour_));
    CheckDlgButton(this, IDC_EDGES_USE_BLUR, useBlur_ ? BST_CHECKED : BST_UNCHECKED);
    Select(edges_, edge);
    Select(blurs_, blur);
    AskForPreview(GetHost());
}

void CColoredEdgesDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPresetDocument(list, ColoredEdgesText(IDS_PRESET_DARK_GREY), Document(20, 0, 1, 0, 8));
}
