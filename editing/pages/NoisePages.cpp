#include "editing/pages/NoisePages.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Effects.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cstdlib>

using namespace pagesupport;

namespace {

enum : UINT {
    IDS_ADD_NOISE = 26629,
    IDS_REMOVE_NOISE = 26641,
    IDS_CLEAR_CENTRE_NOISE = 26642,
    IDS_DESPECKLE = 26650,
    IDS_PRESET_BLACK_WHITE = 26678,
    IDS_PRESET_RED_IN_WHITE = 26679,
    IDS_PROXIMITY = 26801,
    IDS_NOISE_INTENSITY = 26831,
};

const StringResource kNoiseStrings[] = {
    {IDS_ADD_NOISE, "添加雜點"},   {IDS_REMOVE_NOISE, "去除雜點"},   {IDS_CLEAR_CENTRE_NOISE, "清除中央雜點"},
    {IDS_DESPECKLE, "去雜點"},     {IDS_PRESET_BLACK_WHITE, "黑白"}, {IDS_PRESET_RED_IN_WHITE, "白色區域中的紅顏色"},
    {IDS_PROXIMITY, "色彩相近度"}, {IDS_NOISE_INTENSITY, "強度"},
};

constexpr DWORD kNoiseChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kRadio = kNoiseChild | BS_AUTORADIOBUTTON;

const DialogItemResource kRemoveItems[] = {
    // The group box comes first so that the four radio buttons form one group.
    {"Button", "清除中央雜點", -1, 5, 56, 186, 58, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "去雜點 - 平滑圖像", IDC_NOISE_DESPECKLE, 7, 40, 180, 10, kRadio | DWORD{WS_GROUP}},
    {"Button", "方形 - 消除個別雜點畫素", IDC_NOISE_SQUARE, 12, 68, 170, 10, kRadio},
    {"Button", "\"+\" 形 - 保持水平和垂直線", IDC_NOISE_PLUS, 12, 82, 170, 10, kRadio},
    {"Button", "\"X\"形 - 保持對角線", IDC_NOISE_X, 12, 96, 170, 10, kRadio},
};
const DialogItemResource kAddItems[] = {
    {"CFancySlider", "", IDC_NOISE_INTENSITY, 5, 36, 186, 30, kNoiseChild},
    {"CFancySlider", "", IDC_NOISE_PROXIMITY, 5, 70, 186, 30, kNoiseChild},
    {"Button", "雜點顏色", -1, 5, 104, 186, 54, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "隨機放映", IDC_NOISE_RANDOM_COLOUR, 12, 116, 80, 10, kRadio | DWORD{WS_GROUP}},
    {"Button", "單色", IDC_NOISE_MONOCHROME, 12, 129, 80, 10, kRadio},
    {"Button", "可調整", IDC_NOISE_ADJUST_COLOUR, 12, 142, 60, 10, kRadio},
    {"ColorPicker", "", IDC_NOISE_COLOUR_PICKER, 80, 140, 30, 13, kNoiseChild},
    {"Button", "雜點替換", -1, 5, 162, 186, 28, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "設定顏色", IDC_NOISE_ADJUST_AREA, 12, 174, 60, 10, kNoiseChild | BS_AUTOCHECKBOX | DWORD{WS_GROUP}},
    {"ColorPicker", "", IDC_NOISE_AREA_PICKER, 80, 172, 30, 13, kNoiseChild},
    {"Button", "隨機參數", IDC_NOISE_NEW_SEED, 5, 196, 60, 14, kNoiseChild},
    {"Edit", "", IDC_NOISE_SEED, 70, 196, 30, 14, kNoiseChild | DWORD{ES_NUMBER} | DWORD{WS_BORDER}},
};

const DialogResource kRemove = {
    "", 0, 0, 196, 120, DS_SETFONT, "MS Shell Dlg", 8, kRemoveItems, std::size(kRemoveItems)};
const DialogResource kAdd = {"", 0, 0, 196, 216, DS_SETFONT, "MS Shell Dlg", 8, kAddItems, std::size(kAddItems)};

HINSTANCE NoiseModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        RegisterColorPickerClasses();
        HINSTANCE m = RegisterStringTable("LumvexEditingNoise", kNoiseStrings);
        RegisterDialog(m, IDD_NOISE_REMOVE, kRemove);
        RegisterDialog(m, IDD_NOISE_ADD, kAdd);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kNoiseTemplatesListed = ListDialogTemplates([] { NoiseModule(); });

std::string NoiseText(UINT id)
{
    const char* text = FindResourceString(NoiseModule(), id);
    return text ? text : "";
}

int CopyNoiseName(char* buffer, UINT id)
{
    return CTabFilterPage::CopyFilterName(buffer, NoiseText(id));
}

std::string Written(CommandDocument& document)
{
    std::string text;
    document.Write(text);
    return text;
}

} // namespace

// ---- Remove noise -----------------------------------------------------------------------------------

CNoiseRemoveDlg::CNoiseRemoveDlg() : CTabFilterPage(IDD_NOISE_REMOVE)
{
    for (const UINT id : {IDC_NOISE_DESPECKLE, IDC_NOISE_SQUARE, IDC_NOISE_PLUS, IDC_NOISE_X})
        Commands().On(id, [this] { AskForPreview(GetHost()); });
}

BOOL CNoiseRemoveDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(NoiseModule(), parent);
}

BOOL CNoiseRemoveDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    CheckButton(this, IDC_NOISE_DESPECKLE, true);
    AskForPreview(GetHost());
    return TRUE;
}

BOOL CNoiseRemoveDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 3;
    CopyNoiseName(info->Name, IDS_DESPECKLE);
    return TRUE;
}

int CNoiseRemoveDlg::GetFilterName(char* buffer, int purpose)
{
    if (purpose == 0)
        return CopyNoiseName(buffer, IDS_DESPECKLE);
    return CopyNoiseName(buffer, ButtonChecked(this, IDC_NOISE_DESPECKLE) ? IDS_REMOVE_NOISE : IDS_CLEAR_CENTRE_NOISE);
}

int CNoiseRemoveDlg::Method()
{
    if (ButtonChecked(this, IDC_NOISE_DESPECKLE))
        return 0;
    if (ButtonChecked(this, IDC_NOISE_SQUARE))
        return 1;
    return ButtonChecked(this, IDC_NOISE_X) ? 3 : 2;
}

void CNoiseRemoveDlg::CheckMethod(int type)
{
    for (const UINT id : {IDC_NOISE_DESPECKLE, IDC_NOISE_SQUARE, IDC_NOISE_PLUS, IDC_NOISE_X})
        CheckButton(this, id, false);
    const UINT ids[] = {IDC_NOISE_DESPECKLE, IDC_NOISE_SQUARE, IDC_NOISE_PLUS};
    CheckButton(this, type >= 0 && type <= 2 ? ids[type] : IDC_NOISE_X, true);
}

BOOL CNoiseRemoveDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                   void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    const int method = Method();
    if (method == 0)
        return TakeResult(DespeckleDib(source, progress, progressContext), result);
    const int shape = method == 1 ? kMedianSquare : method == 3 ? kMedianX : kMedianPlus;
    return TakeResult(MedianFilterDib(source, shape, progress, progressContext), result);
}

void CNoiseRemoveDlg::WriteSettingsDocument(std::string* out)
{
    CommandDocument document;
    document.CreateCommandDocument("NoiseRemove");
    document.SetIntParameter("Type", Method());
    *out = Written(document);
}

void CNoiseRemoveDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    CheckMethod(ReadInt(document, "Type"));
    AskForPreview(GetHost());
}

void CNoiseRemoveDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    CommandDocument document;
    document.CreateCommandDocument("NoiseRemove");
    document.SetIntParameter("Type", 0);
    AddPresetDocument(list, NoiseText(IDS_REMOVE_NOISE), Written(document));
}

// ---- Add noise ----------------------------------------------------------------------------------------

namespace {

struct NoiseSettings {
    int intensity, proximity, adjustColor, adjustArea, monochrome;
    COLORREF noiseColor, areaColor;
    int seed;
};

std::string NoiseDocument(const NoiseSettings& s)
{
    CommandDocument document;
    document.CreateCommandDocument("NoiseAdd");
    document.SetIntParameter("Intensity", s.intensity);
    document.SetIntParameter("Proximity", s.proximity);
    document.SetIntParameter("AdjustColor", s.adjustColor);
    document.SetIntParameter("AdjustArea", s.adjustArea);
    document.SetIntParameter("Monochrome", s.monochrome);
    document.SetIntParameter("NoiseColor", static_cast<int>(s.noiseColor));
    document.SetIntParameter("AreaColor", static_cast<int>(s.areaColor));
    document.SetIntParameter("RandomSeed", s.seed);
    return Written(document);
}

} // namespace

CNoiseAddDlg::CNoiseAddDlg() : CTabFilterPage(IDD_NOISE_ADD)
{
    for (const UINT id :
         {IDC_NOISE_RANDOM_COLOUR, IDC_NOISE_MONOCHROME, IDC_NOISE_ADJUST_COLOUR, IDC_NOISE_ADJUST_AREA})
        Commands().On(id, [this] {
            ReadOptionStates();
            AskForPreview(GetHost());
        });
    Commands().On(IDC_NOISE_NEW_SEED, [this] {
        NewSeed();
        AskForPreview(GetHost());
    });
}

BOOL CNoiseAddDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(NoiseModule(), parent);
}

BOOL CNoiseAddDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    intensity_.SubclassDlgItem(IDC_NOISE_INTENSITY, this);
    intensity_.Configure(SliderEditSettings{NoiseText(IDS_NOISE_INTENSITY), 1, 1000, 100, 0});
    intensity_.CreateChildren();
    proximity_.SubclassDlgItem(IDC_NOISE_PROXIMITY, this);
    proximity_.Configure(SliderEditSettings{NoiseText(IDS_PROXIMITY), 1, 255, 200, 0});
    proximity_.CreateChildren();
    CheckButton(this, IDC_NOISE_MONOCHROME, true);
    CheckButton(this, IDC_NOISE_ADJUST_AREA, false);
    // Three digits when typed; a stored seed is shown whole (the effect holds it to 1..999).
    if (auto* box = qobject_cast<QLineEdit*>(Item(IDC_NOISE_SEED)))
        box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), box));
    ReadOptionStates();
    noiseColor_ = PickerColor(IDC_NOISE_COLOUR_PICKER);
    areaColor_ = PickerColor(IDC_NOISE_AREA_PICKER);
    NewSeed();
    AskForPreview(GetHost());
    return TRUE;
}

COLORREF CNoiseAddDlg::PickerColor(int id)
{
    QWidget* picker = Item(id);
    return picker ? static_cast<COLORREF>(SendMessage(WindowHandle(picker), CPK_GETCOLOR, 0, 0)) : 0;
}

void CNoiseAddDlg::SetPickerColor(int id, COLORREF colour)
{
    if (QWidget* picker = Item(id))
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, static_cast<LPARAM>(colour));
}

void CNoiseAddDlg::EnablePickers()
{
    if (QWidget* area = Item(IDC_NOISE_AREA_PICKER))
        SendMessage(WindowHandle(area), CPK_SETENABLED, 0, adjustArea_);
    if (QWidget* noise = Item(IDC_NOISE_COLOUR_PICKER))
        SendMessage(WindowHandle(noise), CPK_SETENABLED, 0, adjustColor_);
}

void CNoiseAddDlg::ReadOptionStates()
{
    monochrome_ = ButtonChecked(this, IDC_NOISE_MONOCHROME);
    adjustColor_ = ButtonChecked(this, IDC_NOISE_ADJUST_COLOUR);
    adjustArea_ = ButtonChecked(this, IDC_NOISE_ADJUST_AREA);
    EnablePickers();
}

void CNoiseAddDlg::NewSeed()
{
    seed_ = DrawTickSeed();
    ShowSeed();
}

void CNoiseAddDlg::ShowSeed()
{
    SetDlgItemText(this, IDC_NOISE_SEED, std::to_string(seed_).c_str());
}

LRESULT CNoiseAddDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDEREDIT_CHANGED:
        AskForPreview(GetHost());
        return 0;
    case CPK_COLORCHANGED:
        noiseColor_ = PickerColor(IDC_NOISE_COLOUR_PICKER);
        areaColor_ = PickerColor(IDC_NOISE_AREA_PICKER);
        AskForPreview(GetHost());
        return 0;
    default:
        return CTabFilterPage::WindowProc(message);
    }
}

void CNoiseAddDlg::OnControlNotify(int id, WORD code)
{
    if (id != IDC_NOISE_SEED || code != EN_CHANGE)
        return;
    seed_ = std::atoi(GetDlgItemText(this, IDC_NOISE_SEED).substr(0, 50).c_str());
    AskForPreview(GetHost());
}

BOOL CNoiseAddDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 3;
    CopyNoiseName(info->Name, IDS_ADD_NOISE);
    return TRUE;
}

int CNoiseAddDlg::GetFilterName(char* buffer, int)
{
    return CopyNoiseName(buffer, IDS_ADD_NOISE);
}

BOOL CNoiseAddDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    return TakeResult(AddNoiseDib(source, intensity_.GetPos(), proximity_.GetPos(), AdjustColor(), AdjustArea(),
                                  Monochrome(), noiseColor_, areaColor_, seed_, progress, progressContext),
                      result);
}

void CNoiseAddDlg::WriteSettingsDocument(std::string* out)
{
    *out = NoiseDocument({intensity_.GetPos(), proximity_.GetPos(), adjustColor_,
                          ButtonChecked(this, IDC_NOISE_ADJUST_AREA) ? 1 : 0, monochrome_, noiseColor_, areaColor_, seed_});
}

void CNoiseAddDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    const int intensity = ReadInt(document, "Intensity"), proximity = ReadInt(document, "Proximity");
    ReadIntInto(document, "RandomSeed", seed_);
    ReadIntInto(document, "AdjustArea", adjustArea_);
    ReadIntInto(document, "Monochrome", monochrome_);
    ReadIntInto(document, "AdjustColor", adjustColor_);
    int noise = static_cast<int>(noiseColor_), area = static_cast<int>(areaColor_);
    ReadIntInto(document, "NoiseColor", noise);
    ReadIntInto(document, "AreaColor", area);
    noiseColor_ = static_cast<COLORREF>(noise);
    areaColor_ = static_cast<COLORREF>(area);
    intensity_.SetPos(intensity);
    proximity_.SetPos(proximity);
    CheckButton(this, IDC_NOISE_ADJUST_AREA, adjustArea_ != 0);
    CheckButton(this, IDC_NOISE_MONOCHROME, monochrome_ != 0);
    CheckButton(this, IDC_NOISE_ADJUST_COLOUR, adjustColor_ != 0);
    CheckButton(this, IDC_NOISE_RANDOM_COLOUR, !monochrome_ && !adjustColor_);
    SetPickerColor(IDC_NOISE_AREA_PICKER, areaColor_);
    SetPickerColor(IDC_NOISE_COLOUR_PICKER, noiseColor_);
    // A picker is usable exactly while its option is on, also after a preset turned it on.
    EnablePickers();
    ShowSeed();
    AskForPreview(GetHost());
}

void CNoiseAddDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPresetDocument(list, NoiseText(IDS_PRESET_BLACK_WHITE), NoiseDocument({200, 200, 0, 0, 1, 0, 0, 1}));
    AddPresetDocument(list, NoiseText(IDS_PRESET_RED_IN_WHITE),
                      NoiseDocument({700, 100, 1, 1, 0, RGB(255, 0, 0), RGB(255, 255, 255), 1}));
}

// ---- The sheet ---------------------------------------------------------------------------------------

CNoiseDlg::CNoiseDlg(int pixelFormat) : CTabFilterSheet("Noise")
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&remove_, &add_})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}
