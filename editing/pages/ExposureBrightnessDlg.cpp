#include "editing/pages/ExposureBrightnessDlg.h"

#include "editing/manager/CommandDocument.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractButton>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

enum : UINT {
    IDS_BRIGHTNESS_NAME = 26632,
    IDS_BRIGHTEN_SHADOWS = 26671,
    IDS_BRIGHTNESS_MORE_CONTRAST = 26674,
    IDS_BRIGHTNESS = 26737,
    IDS_BRIGHTNESS_PRESETS = 26753,
    IDS_CONTRAST = 26799,
    IDS_GAMMA = 26800,
};

const StringResource kBrightnessStrings[] = {
    {IDS_BRIGHTNESS_NAME, "亮度"}, {IDS_BRIGHTEN_SHADOWS, "加亮陰影"}, {IDS_BRIGHTNESS_MORE_CONTRAST, "增加對比度"},
    {IDS_BRIGHTNESS, "亮度"},      {IDS_BRIGHTNESS_PRESETS, "亮度 2"}, {IDS_CONTRAST, "對比度"},
    {IDS_GAMMA, "伽瑪"},
};

constexpr DWORD kBrightnessChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
const DialogItemResource kBrightnessItems[] = {
    {"CFancySlider", "", IDC_BRIGHTNESS_SLIDER, 5, 36, 186, 30, kBrightnessChild},
    {"CFancySlider", "", IDC_CONTRAST_SLIDER, 5, 70, 186, 30, kBrightnessChild},
    {"CFancySlider", "", IDC_GAMMA_SLIDER, 5, 104, 186, 30, kBrightnessChild},
    {"Button", "", IDC_EXPOSURE_WARNING, 7, 140, 16, 14, kBrightnessChild | BS_AUTOCHECKBOX},
    {"Static", "曝光警告", IDC_EXPOSURE_WARNING_LABEL, 26, 143, 80, 9, WS_VISIBLE},
};
const DialogResource kBrightnessTemplate = {
    "", 0, 0, 196, 160, DS_SETFONT, "MS Shell Dlg", 8, kBrightnessItems, std::size(kBrightnessItems)};

struct DefaultPreset {
    UINT name;
    int brightness, contrast, gamma, warning;
};
constexpr DefaultPreset kDefaultPresets[] = {
    {IDS_BRIGHTEN_SHADOWS, 0, 0, 71, 0},
    {IDS_BRIGHTNESS_MORE_CONTRAST, 0, 80, 50, 0},
};

} // namespace

// A small warning triangle, red over the picture's colours.
QImage ExposureWarningIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 0, 0));
    p.setBrush(QColor(230, 40, 40));
    p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14), QPointF(1, 14)}));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 5, 8, 9);
    p.drawPoint(8, 12);
    return image;
}

HINSTANCE RegisterExposurePage(const char* moduleName, const StringResource* strings, std::size_t count,
                               UINT templateId, const DialogResource& page)
{
    RegisterFancySliderClass();
    HINSTANCE module = RegisterStringTable(moduleName, strings, count);
    RegisterDialog(module, templateId, page);
    RegisterIconGroup(module, IDI_EXPOSURE_WARNING, {ExposureWarningIcon()});
    return module;
}

namespace {

HINSTANCE BrightnessModule()
{
    static HINSTANCE module =
        RegisterExposurePage("LumvexEditingExposure", kBrightnessStrings, IDD_EXPOSURE_BRIGHTNESS, kBrightnessTemplate);
    return module;
}
[[maybe_unused]] const bool kBrightnessTemplatesListed = ListDialogTemplates([] { BrightnessModule(); });

} // namespace

// ---- The shared warning state ------------------------------------------------------------------

DWORD ReadExposureWarningValue()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kExposureWarningKey, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG read = RegQueryValueEx(key, kExposureWarningValue, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

void WriteExposureWarningValue(DWORD ticked)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kExposureWarningKey, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    RegSetValueEx(key, kExposureWarningValue, REG_DWORD, reinterpret_cast<const BYTE*>(&ticked), sizeof ticked);
    RegCloseKey(key);
}

// ---- The pages with the warning box ---------------------------------------------------------------

CExposureWarningPage::CExposureWarningPage(UINT templateId, HINSTANCE (*module)())
    : CTabFilterPage(templateId), module_(module)
{
    Commands().On(IDC_EXPOSURE_WARNING, [this] {
        WriteExposureWarningValue(IsWarningTicked() ? 1 : 0);
        AskForPreview();
    });
}

BOOL CExposureWarningPage::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(module_(), parent);
}

BOOL CExposureWarningPage::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING)))
        box->setIcon(QIcon(QPixmap::fromImage(LoadIconImage(module_(), IDI_EXPOSURE_WARNING, 16, 16))));
    SetUpControls();
    OnPageActivated();
    AskForPreview();
    // The overlay cannot show on grey pictures.
    Dib* source = GetHost() ? GetHost()->GetSourceDib(FALSE) : nullptr;
    if (source && source->IsGrey())
        for (int id : {int{IDC_EXPOSURE_WARNING}, int{IDC_EXPOSURE_WARNING_LABEL}})
            if (QWidget* item = Item(id))
                item->hide();
    return TRUE;
}

void CExposureWarningPage::OnPageActivated()
{
    SetWarningBox(ReadExposureWarningValue() ? TRUE : FALSE);
}

BOOL CExposureWarningPage::SupportsPixelFormat(int code)
{
    return code == PF_RGB24 || code == PF_RGB48 || code == PF_GREY8 ? TRUE : FALSE;
}

LRESULT CExposureWarningPage::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        AskForPreview();
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

BOOL CExposureWarningPage::IsWarningTicked()
{
    return ButtonChecked(this, IDC_EXPOSURE_WARNING) ? TRUE : FALSE;
}

void CExposureWarningPage::SetWarningBox(BOOL ticked)
{
    CheckButton(this, IDC_EXPOSURE_WARNING, ticked != 0);
}

void CExposureWarningPage::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

std::string CExposureWarningPage::Text(UINT id) const
{
    const char* text = FindResourceString(module_(), id);
    return text ? text : "";
}

int CExposureWarningPage::CopyName(char* buffer, UINT id) const
{
    return CopyFilterName(buffer, Text(id));
}

// ---- The page ------------------------------------------------------------------------------------

CExposureBrightnessDlg::CExposureBrightnessDlg() : CExposureWarningPage(IDD_EXPOSURE_BRIGHTNESS, BrightnessModule) {}

void CExposureBrightnessDlg::SetUpControls()
{
    struct Slider {
        SliderEditCtrl* control;
        int id;
        UINT caption;
        float minimum, maximum, value;
    };
    for (const Slider& s : {Slider{&brightness_, IDC_BRIGHTNESS_SLIDER, IDS_BRIGHTNESS, -100, 100, 0},
                            Slider{&contrast_, IDC_CONTRAST_SLIDER, IDS_CONTRAST, -100, 100, 0},
                            Slider{&gamma_, IDC_GAMMA_SLIDER, IDS_GAMMA, 0, 100, 50}}) {
        s.control->SubclassDlgItem(s.id, this);
        s.control->Configure(SliderEditSettings{Text(s.caption), s.minimum, s.maximum, s.value, 0});
        s.control->CreateChildren();
    }
}

BOOL CExposureBrightnessDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 71;
    CopyName(info->Name, IDS_BRIGHTNESS_NAME);
    return TRUE;
}

double CExposureBrightnessDlg::GammaExponent(int gamma)
{
    return std::pow(10.0, 0.02 * gamma - 1.0);
}

BOOL CExposureBrightnessDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                          void* progressContext, const RenderOptions* options)
{
    if (!source || !source->header || !result)
        return FALSE;
    ToneMapParams params;
    params.black = 0;
    params.white = source->header->biBitCount == 64 ? 65535 : 255;
    params.contrast = Contrast();
    params.brightness = Brightness();
    params.gamma = GammaExponent(Gamma());
    const bool preview = options && options->preview;
    const bool shown = (IsWarningTicked() != 0) != (options && options->showWarning);
    Dib* made = ApplyToneMapDib(source, params, preview && shown, progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

int CExposureBrightnessDlg::GetFilterName(char* buffer, int)
{
    return CopyName(buffer, IDS_BRIGHTNESS_NAME);
}

int CExposureBrightnessDlg::GetPresetKey(char* buffer)
{
    return CopyName(buffer, IDS_BRIGHTNESS_PRESETS);
}

std::string CExposureBrightnessDlg::Document(int brightness, int contrast, int gamma, int warning)
{
    CommandDocument document;
    document.CreateCommandDocument("ExposureBrightness");
    document.SetIntParameter("Brightness", brightness);
    document.SetIntParameter("Contrast", contrast);
    document.SetIntParameter("Gamma", gamma);
    document.SetIntParameter("Warning", warning);
    std::string text;
    document.Write(text);
    return text;
}

void CExposureBrightnessDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(Brightness(), Contrast(), Gamma(), IsWarningTicked() ? 1 : 0);
}

void CExposureBrightnessDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    // A missing or malformed parameter counts as 0; the sliders clamp what is out of range.
    const auto read = [&document](const char* id) {
        int value = 0;
        document.GetIntParameter(id, &value);
        return value;
    };
    brightness_.SetPos(read("Brightness"));
    contrast_.SetPos(read("Contrast"));
    gamma_.SetPos(read("Gamma"));
    SetWarningBox(read("Warning") ? TRUE : FALSE);
    AskForPreview();
}

void CExposureBrightnessDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const DefaultPreset& preset : kDefaultPresets) {
        const std::string text = Document(preset.brightness, preset.contrast, preset.gamma, preset.warning);
        list->AddPreset(Text(preset.name).c_str(), static_cast<int>(text.size() + 1), text.c_str());
    }
}

void CExposureBrightnessDlg::ResetSettings()
{
    brightness_.SetPos(0);
    contrast_.SetPos(0);
    gamma_.SetPos(50);
    AskForPreview();
}

BOOL CExposureBrightnessDlg::IsModified()
{
    return Brightness() != 0 || Contrast() != 0 || Gamma() != 50 ? TRUE : FALSE;
}
