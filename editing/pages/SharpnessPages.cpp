#include "editing/pages/SharpnessPages.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "editing/tools/PickingTools.h"
#include "editing/widgets/ControlNotices.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>

#include <cstdlib>

using namespace pagesupport;

namespace {

enum : UINT {
    IDS_BLUR_GAUSSIAN = 26607,
    IDS_SHARPNESS = 26626,
    IDS_UNSHARP_MASK = 26630,
    IDS_BLUR = 26639,
    IDS_SHARPEN = 26640,
    IDS_BLUR_RADIAL = 26643,
    IDS_BLUR_LINEAR = 26644,
    IDS_BLUR_SCATTER = 26645,
    IDS_BLUR_ZOOM = 26646,
    IDS_PRESET_EXTREME = 26680,
    IDS_PRESET_ENHANCE = 26681,
    IDS_PRESET_SHARP = 26682,
    IDS_PRESET_BLUR = 26683,
    IDS_PRESET_SIDE = 26691,
    IDS_PRESET_GAUSSIAN = 26692,
    IDS_PRESET_SPIN = 26693,
    IDS_PRESET_ZOOM_IN = 26694,
    IDS_PRESET_FROST = 26695,
    IDS_SHARPNESS_AMOUNT = 26723,
    IDS_RADIUS = 26724,
    IDS_THRESHOLD = 26725,
    IDS_HORIZONTAL_POSITION = 26735,
    IDS_VERTICAL_POSITION = 26736,
    IDS_BLUR_PRESET_KEY = 26757,
    IDS_ANGLE = 26782,
};

const StringResource kSharpnessStrings[] = {
    {IDS_BLUR_GAUSSIAN, "高斯模糊"},
    {IDS_SHARPNESS, "清晰"},
    {IDS_UNSHARP_MASK, "清晰遮罩"},
    {IDS_BLUR, "模糊"},
    {IDS_SHARPEN, "清晰化"},
    {IDS_BLUR_RADIAL, "圓弧狀模糊"},
    {IDS_BLUR_LINEAR, "線性模糊"},
    {IDS_BLUR_SCATTER, "散佈"},
    {IDS_BLUR_ZOOM, "聚焦模糊"},
    {IDS_PRESET_EXTREME, "極端"},
    {IDS_PRESET_ENHANCE, "增強"},
    {IDS_PRESET_SHARP, "清晰"},
    {IDS_PRESET_BLUR, "模糊"},
    {IDS_PRESET_SIDE, "側面"},
    {IDS_PRESET_GAUSSIAN, "高斯"},
    {IDS_PRESET_SPIN, "旋轉"},
    {IDS_PRESET_ZOOM_IN, "放大"},
    {IDS_PRESET_FROST, "霜化"},
    {IDS_SHARPNESS_AMOUNT, "數值"},
    {IDS_RADIUS, "半徑"},
    {IDS_THRESHOLD, "閾值"},
    {IDS_HORIZONTAL_POSITION, "水平位置"},
    {IDS_VERTICAL_POSITION, "垂直位置"},
    {IDS_BLUR_PRESET_KEY, "模糊 2"},
    {IDS_ANGLE, "角度"},
};

constexpr DWORD kSharpnessChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kSharpnessRadio = kSharpnessChild | BS_AUTORADIOBUTTON;

const DialogItemResource kSimpleItems[] = {
    {"CFancySlider", "", IDC_SHARPNESS_STRENGTH, 5, 44, 186, 30, kSharpnessChild},
    {"Static", "模糊", -1, 7, 76, 40, 10, WS_VISIBLE},
    {"Static", "清晰", -1, 151, 76, 40, 10, DWORD{WS_VISIBLE} | SS_RIGHT},
};
const DialogItemResource kUnsharpItems[] = {
    {"CFancySlider", "", IDC_UNSHARP_AMOUNT, 5, 36, 186, 30, kSharpnessChild},
    {"CFancySlider", "", IDC_UNSHARP_RADIUS, 5, 70, 186, 30, kSharpnessChild},
    {"CFancySlider", "", IDC_UNSHARP_THRESHOLD, 5, 104, 186, 30, kSharpnessChild},
};
const DialogItemResource kBlurItems[] = {
    {"ComboBox", "", IDC_BLUR_TYPE, 7, 38, 100, 14, kSharpnessChild | CBS_DROPDOWNLIST},
    {"CFancySlider", "", IDC_SHARPNESS_STRENGTH, 5, 56, 186, 30, kSharpnessChild},
    {"Static", "", IDC_BLUR_ANGLE, 7, 90, 150, 30, 0},
    {"CFancySlider", "", IDC_BLUR_HORIZONTAL, 5, 90, 186, 30, kSharpnessChild},
    {"CFancySlider", "", IDC_BLUR_VERTICAL, 5, 124, 186, 30, kSharpnessChild},
    {"Button", "順時針", IDC_BLUR_CLOCKWISE, 7, 158, 60, 10, kSharpnessRadio | DWORD{WS_GROUP}},
    {"Button", "反時針", IDC_BLUR_COUNTER_CLOCKWISE, 77, 158, 60, 10, kSharpnessRadio},
    {"Button", "放大", IDC_BLUR_ZOOM_IN, 7, 158, 60, 10, kSharpnessRadio | DWORD{WS_GROUP}},
    {"Button", "縮小", IDC_BLUR_ZOOM_OUT, 77, 158, 60, 10, kSharpnessRadio},
    {"Static", "在圖像上按一下某處將之設定為中心點。", IDC_BLUR_HINT, 7, 172, 184, 18, WS_VISIBLE},
};

const DialogResource kSimple = {
    "", 0, 0, 196, 100, DS_SETFONT, "MS Shell Dlg", 8, kSimpleItems, std::size(kSimpleItems)};
const DialogResource kUnsharp = {
    "", 0, 0, 196, 140, DS_SETFONT, "MS Shell Dlg", 8, kUnsharpItems, std::size(kUnsharpItems)};
const DialogResource kBlur = {"", 0, 0, 196, 196, DS_SETFONT, "MS Shell Dlg", 8, kBlurItems, std::size(kBlurItems)};

HINSTANCE SharpnessModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        HINSTANCE m = RegisterStringTable("LumvexEditingSharpness", kSharpnessStrings);
        RegisterDialog(m, IDD_SHARPNESS_SIMPLE, kSimple);
        RegisterDialog(m, IDD_SHARPNESS_UNSHARP, kUnsharp);
        RegisterDialog(m, IDD_SHARPNESS_BLUR, kBlur);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kSharpnessTemplatesListed = ListDialogTemplates([] { SharpnessModule(); });

std::string SharpnessText(UINT id)
{
    const char* text = FindResourceString(SharpnessModule(), id);
    return text ? text : "";
}

int CopySharpnessName(char* buffer, UINT id)
{
    return CTabFilterPage::CopyFilterName(buffer, SharpnessText(id));
}

void FillInfo(FilterInfo* info, int flags, int previewFlags, UINT name)
{
    info->Flags = flags;
    info->PreviewFlags = previewFlags;
    CopySharpnessName(info->Name, name);
}

void MakeSlider(SliderEditCtrl& slider, QWidget* page, int id, const std::string& caption, int minimum, int maximum,
                int value)
{
    slider.SubclassDlgItem(id, page);
    slider.Configure(SliderEditSettings{caption, float(minimum), float(maximum), float(value), 0});
    slider.CreateChildren();
}

std::string WrittenSharpness(CommandDocument& document)
{
    std::string text;
    document.Write(text);
    return text;
}

struct BlurType {
    const char* item;
    UINT name;
    int maximum;
};
constexpr BlurType kBlurTable[CSharpnessBlurDlg::kBlurTypes] = {
    {"高斯", IDS_BLUR_GAUSSIAN, 50},  {"線性", IDS_BLUR_LINEAR, 100}, {"輻射", IDS_BLUR_RADIAL, 100},
    {"散佈", IDS_BLUR_SCATTER, 1000}, {"聚焦", IDS_BLUR_ZOOM, 1000},
};

bool ValidType(int type)
{
    return type >= 0 && type < CSharpnessBlurDlg::kBlurTypes;
}

bool HasCentre(int type)
{
    return type == CSharpnessBlurDlg::kRadial || type == CSharpnessBlurDlg::kZoom;
}

} // namespace

int ScaleToPreview(int value, int numerator, int denominator)
{
    if (denominator <= 0)
        return value;
    const long long twice = 2LL * value * numerator + denominator;
    const long long whole = twice / (2LL * denominator);
    // Division truncates toward zero; the nearest number with halves up is the floor.
    return static_cast<int>(twice < 0 && twice % (2LL * denominator) != 0 ? whole - 1 : whole);
}

// ---- Simple ---------------------------------------------------------------------------------------

CSharpnessSimpleDlg::CSharpnessSimpleDlg() : CTabFilterPage(IDD_SHARPNESS_SIMPLE) {}

BOOL CSharpnessSimpleDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SharpnessModule(), parent);
}

BOOL CSharpnessSimpleDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    MakeSlider(strength_, this, IDC_SHARPNESS_STRENGTH, "", -100, 100, 0);
    AskForPreview(GetHost());
    return TRUE;
}

LRESULT CSharpnessSimpleDlg::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        AskForPreview(GetHost());
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

BOOL CSharpnessSimpleDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    FillInfo(info, 71, 7, IDS_SHARPNESS);
    return TRUE;
}

int CSharpnessSimpleDlg::GetFilterName(char* buffer, int purpose)
{
    if (purpose == 0)
        return CopySharpnessName(buffer, IDS_SHARPNESS);
    return CopySharpnessName(buffer, Strength() >= 0 ? IDS_SHARPEN : IDS_BLUR);
}

BOOL CSharpnessSimpleDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int scaleNumerator, int scaleDenominator,
                                       ProgressFn progress, void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    const int s = Strength();
    const int amount = ScaleToPreview(std::abs(s), scaleNumerator, scaleDenominator);
    Dib* made = s < 0 ? SoftenDib(source, amount, progress, progressContext)
                      : SharpenDib(source, amount, progress, progressContext);
    return TakeResult(made, result);
}

void CSharpnessSimpleDlg::WriteSettingsDocument(std::string* out)
{
    CommandDocument document;
    document.CreateCommandDocument("SharpSimple");
    document.SetIntParameter("Strength", Strength());
    *out = WrittenSharpness(document);
}

void CSharpnessSimpleDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    strength_.SetPos(ReadInt(document, "Strength"));
    AskForPreview(GetHost());
}

void CSharpnessSimpleDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const auto& [name, strength] : {std::pair{IDS_PRESET_SHARP, 80}, std::pair{IDS_PRESET_BLUR, -80}}) {
        CommandDocument document;
        document.CreateCommandDocument("SharpSimple");
        document.SetIntParameter("Strength", strength);
        AddPresetDocument(list, SharpnessText(name), WrittenSharpness(document));
    }
}

void CSharpnessSimpleDlg::ResetSettings()
{
    strength_.SetPos(0);
    AskForPreview(GetHost());
}

// ---- Unsharp mask -----------------------------------------------------------------------------------

namespace {

struct UnsharpSlider {
    int id;
    UINT caption;
    const char* parameter;
    int minimum, maximum, initial;
};
constexpr UnsharpSlider kUnsharpSliders[3] = {
    {IDC_UNSHARP_AMOUNT, IDS_SHARPNESS_AMOUNT, "Amount", 1, 300, 100},
    {IDC_UNSHARP_RADIUS, IDS_RADIUS, "Radius", 1, 30, 5},
    {IDC_UNSHARP_THRESHOLD, IDS_THRESHOLD, "Threshold", 1, 250, 10},
};

std::string UnsharpDocument(int amount, int radius, int threshold)
{
    CommandDocument document;
    document.CreateCommandDocument("Unsharp");
    const int values[3] = {amount, radius, threshold};
    for (int i = 0; i < 3; ++i)
        document.SetIntParameter(kUnsharpSliders[i].parameter, values[i]);
    return WrittenSharpness(document);
}

} // namespace

CSharpnessUnsharpMaskDlg::CSharpnessUnsharpMaskDlg() : CTabFilterPage(IDD_SHARPNESS_UNSHARP) {}

BOOL CSharpnessUnsharpMaskDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SharpnessModule(), parent);
}

BOOL CSharpnessUnsharpMaskDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        const UnsharpSlider& s = kUnsharpSliders[i];
        MakeSlider(Slider(i), this, s.id, SharpnessText(s.caption), s.minimum, s.maximum, s.initial);
    }
    AskForPreview(GetHost());
    return TRUE;
}

LRESULT CSharpnessUnsharpMaskDlg::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        AskForPreview(GetHost());
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

BOOL CSharpnessUnsharpMaskDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    FillInfo(info, 7, 7, IDS_UNSHARP_MASK);
    return TRUE;
}

int CSharpnessUnsharpMaskDlg::GetFilterName(char* buffer, int)
{
    return CopySharpnessName(buffer, IDS_UNSHARP_MASK);
}

BOOL CSharpnessUnsharpMaskDlg::RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator,
                                            int scaleDenominator, ProgressFn progress, void* progressContext,
                                            const RenderOptions*)
{
    if (!source || !result)
        return FALSE;
    const int format = source->GetPixelFormat();
    filter_.SetSameSource(IsRenderKeyUnchanged(scaleNumerator, scaleDenominator, area, format) != FALSE);
    const int radius = ScaleToPreview(Slider(1).GetPos(), scaleNumerator, scaleDenominator);
    Dib* made = filter_.Apply(source, Slider(0).GetPos(), radius, Slider(2).GetPos(), progress, progressContext);
    if (!made)
        return FALSE;
    SetRenderKey(scaleNumerator, scaleDenominator, area, format);
    return TakeResult(made, result);
}

void CSharpnessUnsharpMaskDlg::WriteSettingsDocument(std::string* out)
{
    *out = UnsharpDocument(Slider(0).GetPos(), Slider(1).GetPos(), Slider(2).GetPos());
}

void CSharpnessUnsharpMaskDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    for (int i = 0; i < 3; ++i)
        Slider(i).SetPos(ReadInt(document, kUnsharpSliders[i].parameter));
    AskForPreview(GetHost());
}

void CSharpnessUnsharpMaskDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPresetDocument(list, SharpnessText(IDS_PRESET_EXTREME), UnsharpDocument(275, 20, 1));
    AddPresetDocument(list, SharpnessText(IDS_PRESET_ENHANCE), UnsharpDocument(120, 3, 20));
}

// ---- Blur -------------------------------------------------------------------------------------------

CSharpnessBlurDlg::CSharpnessBlurDlg() : CTabFilterPage(IDD_SHARPNESS_BLUR)
{
    Commands().On(IDC_BLUR_CLOCKWISE, [this] { SetClockwise(1); });
    Commands().On(IDC_BLUR_COUNTER_CLOCKWISE, [this] { SetClockwise(0); });
    Commands().On(IDC_BLUR_ZOOM_IN, [this] { SetZoomIn(1); });
    Commands().On(IDC_BLUR_ZOOM_OUT, [this] { SetZoomIn(0); });
}

BOOL CSharpnessBlurDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(SharpnessModule(), parent);
}

BOOL CSharpnessBlurDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    MakeSlider(strength_, this, IDC_SHARPNESS_STRENGTH, SharpnessText(IDS_SHARPNESS_AMOUNT), 1, 50, 10);
    MakeSlider(horizontal_, this, IDC_BLUR_HORIZONTAL, SharpnessText(IDS_HORIZONTAL_POSITION), 0, 1000, 500);
    MakeSlider(vertical_, this, IDC_BLUR_VERTICAL, SharpnessText(IDS_VERTICAL_POSITION), 0, 1000, 500);
    clockwise_ = 1;
    zoomIn_ = 1;
    SetFlagRadios();
    angle_.Init(SharpnessText(IDS_ANGLE));
    angle_.ReplacePlaceholder(Item(IDC_BLUR_ANGLE));
    angle_.SetAngle(0, TRUE, TRUE);
    types_ = qobject_cast<QComboBox*>(Item(IDC_BLUR_TYPE));
    if (types_)
        for (const BlurType& type : kBlurTable)
            types_->addItem(QString::fromUtf8(type.item));
    SelectType(kGaussian);
    OnTypeChanged();
    AskForPreview(GetHost());
    return TRUE;
}

int CSharpnessBlurDlg::Type() const
{
    return types_ ? types_->currentIndex() : -1;
}

void CSharpnessBlurDlg::SelectType(int type)
{
    if (types_)
        types_->setCurrentIndex(ValidType(type) && type < types_->count() ? type : -1);
}

void CSharpnessBlurDlg::ShowTypeControls(int type)
{
    for (int id : {IDC_BLUR_HORIZONTAL, IDC_BLUR_VERTICAL, IDC_BLUR_HINT})
        if (QWidget* control = Item(id))
            control->setVisible(HasCentre(type));
    for (const UINT id : {IDC_BLUR_CLOCKWISE, IDC_BLUR_COUNTER_CLOCKWISE})
        if (QWidget* control = Item(static_cast<int>(id)))
            control->setVisible(type == kRadial);
    for (const UINT id : {IDC_BLUR_ZOOM_IN, IDC_BLUR_ZOOM_OUT})
        if (QWidget* control = Item(static_cast<int>(id)))
            control->setVisible(type == kZoom);
    angle_.Show(type == kLinear);
}

void CSharpnessBlurDlg::OnTypeChanged()
{
    const int type = Type();
    ShowTypeControls(type);
    if (ValidType(type))
        strength_.SetRangeAndPos(1, float(kBlurTable[type].maximum),
                                 float(remembered_[static_cast<std::size_t>(type)]));
    IFilterCB* host = GetHost();
    if (!host)
        return;
    if (CEditViewTool* tool = host->GetTool())
        tool->SetPointPicking(HasCentre(type));
    FilterInfo info{};
    info.Flags = 7;
    info.PreviewFlags = type != kGaussian && type != kLinear && type != kScatter ? 5 : 7;
    GetFilterName(info.Name, 0);
    host->SetFilterInfo(info, FALSE);
    AskForPreview(host);
}

void CSharpnessBlurDlg::SetFlagRadios()
{
    CheckDlgButton(this, IDC_BLUR_CLOCKWISE, clockwise_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_BLUR_COUNTER_CLOCKWISE, clockwise_ ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(this, IDC_BLUR_ZOOM_IN, zoomIn_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_BLUR_ZOOM_OUT, zoomIn_ ? BST_UNCHECKED : BST_CHECKED);
}

void CSharpnessBlurDlg::SetClockwise(int on)
{
    clockwise_ = on;
    AskForPreview(GetHost());
}

void CSharpnessBlurDlg::SetZoomIn(int on)
{
    zoomIn_ = on;
    AskForPreview(GetHost());
}

LRESULT CSharpnessBlurDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDEREDIT_CHANGED:
        if (ValidType(Type()))
            remembered_[static_cast<std::size_t>(Type())] = strength_.GetPos();
        AskForPreview(GetHost());
        return 0;
    case WM_CTRL_CHANGED:
        OnAngleFromDial(static_cast<int>(message.lParam));
        return 0;
    default:
        return CTabFilterPage::WindowProc(message);
    }
}

void CSharpnessBlurDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_BLUR_TYPE && code == CBN_SELCHANGE)
        OnTypeChanged();
    else if (id == IDC_ANGLEWRAPPER_EDIT && code == EN_CHANGE)
        OnAngleEdited();
}

void CSharpnessBlurDlg::OnAngleFromDial(int angle)
{
    angleEditSuspended_ = true;
    angle_.SetAngle(angle, TRUE, FALSE);
    angleEditSuspended_ = false;
    AskForPreview(GetHost());
}

void CSharpnessBlurDlg::OnAngleEdited()
{
    if (angleEditSuspended_ || !angle_.Edit())
        return;
    const int typed = std::atoi(angle_.Edit()->text().toStdString().c_str());
    if (typed != angle_.GetAngle(FALSE))
        angle_.SetAngle(typed, FALSE, TRUE);
    AskForPreview(GetHost());
}

BOOL CSharpnessBlurDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    FillInfo(info, 7, 7, IDS_BLUR);
    return TRUE;
}

int CSharpnessBlurDlg::GetFilterName(char* buffer, int purpose)
{
    if (purpose == 0)
        return CopySharpnessName(buffer, IDS_BLUR);
    const int type = Type();
    return ValidType(type) ? CopySharpnessName(buffer, kBlurTable[type].name) : 0;
}

int CSharpnessBlurDlg::GetPresetKey(char* buffer)
{
    return CopySharpnessName(buffer, IDS_BLUR_PRESET_KEY);
}

Dib* CSharpnessBlurDlg::RenderType(int type, const Dib* source, int numerator, int denominator, ProgressFn progress,
                                   void* context)
{
    const int s = strength_.GetPos();
    const int x = horizontal_.GetPos(), y = vertical_.GetPos();
    switch (type) {
    case kGaussian:
        return GaussianBlurDib(source, ScaleToPreview(s, numerator, denominator), progress, context);
    case kLinear:
        return LinearBlurDib(source, angle_.GetAngle(TRUE), s, progress, context);
    case kRadial:
        return SpinBlurDib(source, x, y, s, clockwise_ != 0, progress, context);
    case kScatter:
        return ScatterBlurDib(source, s, s, 0, progress, context);
    case kZoom:
        return ZoomBlurDib(source, x, y, s, zoomIn_ != 0, progress, context);
    default:
        return nullptr;
    }
}

BOOL CSharpnessBlurDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int scaleNumerator, int scaleDenominator,
                                     ProgressFn progress, void* progressContext, const RenderOptions*)
{
    if (!source)
        return FALSE;
    return TakeResult(RenderType(Type(), source, scaleNumerator, scaleDenominator, progress, progressContext), result);
}

std::string CSharpnessBlurDlg::Document(int strength, int horizontal, int vertical, int type, int angle, int spinCW,
                                        int zoomIn) const
{
    CommandDocument document;
    document.CreateCommandDocument("SharpBlur");
    document.SetIntParameter("Strength", strength);
    document.SetIntParameter("Horizontal", horizontal);
    document.SetIntParameter("Vertical", vertical);
    document.SetIntParameter("Type", type);
    document.SetIntParameter("Angle", angle);
    document.SetIntParameter("SpinCW", spinCW);
    document.SetIntParameter("ZoomIn", zoomIn);
    return WrittenSharpness(document);
}

void CSharpnessBlurDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(strength_.GetPos(), horizontal_.GetPos(), vertical_.GetPos(), Type(), angle_.GetAngle(TRUE),
                    clockwise_, zoomIn_);
}

void CSharpnessBlurDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    const int strength = ReadInt(document, "Strength"), horizontal = ReadInt(document, "Horizontal");
    const int vertical = ReadInt(document, "Vertical"), type = ReadInt(document, "Type");
    const int angle = ReadInt(document, "Angle");
    ReadIntInto(document, "SpinCW", clockwise_);
    ReadIntInto(document, "ZoomIn", zoomIn_);
    SelectType(type);
    SetFlagRadios();
    OnTypeChanged();
    strength_.SetPos(strength);
    horizontal_.SetPos(horizontal);
    vertical_.SetPos(vertical);
    angle_.SetAngle(angle, TRUE, TRUE);
    AskForPreview(GetHost());
}

void CSharpnessBlurDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    struct Preset {
        UINT name;
        int strength, horizontal, vertical, type, angle, spinCW, zoomIn;
    };
    static constexpr Preset kPresets[] = {
        {IDS_PRESET_SIDE, 50, 0, 0, kLinear, 180, 0, 0},   {IDS_PRESET_GAUSSIAN, 10, 0, 0, kGaussian, 0, 0, 0},
        {IDS_PRESET_SPIN, 70, 500, 500, kRadial, 0, 0, 0}, {IDS_PRESET_ZOOM_IN, 100, 500, 500, kZoom, 0, 0, 1},
        {IDS_PRESET_FROST, 200, 0, 0, kScatter, 0, 0, 0},
    };
    for (const Preset& p : kPresets)
        AddPresetDocument(list, SharpnessText(p.name),
                          Document(p.strength, p.horizontal, p.vertical, p.type, p.angle, p.spinCW, p.zoomIn));
}

void CSharpnessBlurDlg::OnPageActivated()
{
    IFilterCB* host = GetHost();
    if (!host)
        return;
    host->SelectTool(kPointSelectToolId);
    if (CEditViewTool* tool = host->GetTool()) {
        tool->Attach(this);
        // The new tool picks from the start when the shown blur has a centre; otherwise a
        // page left and shown again would ignore clicks until its type changed.
        tool->SetPointPicking(HasCentre(Type()));
    }
}

void CSharpnessBlurDlg::OnSubjectChanged(int code, const void* data)
{
    if (code != 0 || !data || !HasCentre(Type()))
        return;
    const auto* point = static_cast<const double*>(data);
    horizontal_.SetPos(static_cast<int>(point[0] * 1000));
    vertical_.SetPos(static_cast<int>(point[1] * 1000));
    AskForPreview(GetHost());
}

// ---- The sheet ---------------------------------------------------------------------------------------

CSharpnessDlg::CSharpnessDlg(int pixelFormat) : CTabFilterSheet("Sharpness")
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&simple_, &unsharp_, &blur_})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}
