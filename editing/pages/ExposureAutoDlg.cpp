#include "editing/pages/ExposureAutoDlg.h"

#include "editing/manager/CommandDocument.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractButton>

#include <cmath>
#include <cstring>

namespace {

enum : UINT {
    IDS_AUTO_EXPOSURE_NAME = 26633,
    IDS_MORE_CONTRAST = 26674,
    IDS_AUTO_PRESETS = 26741,
    IDS_STRENGTH = 26746,
};

const StringResource kAutoExposureStrings[] = {
    {IDS_AUTO_EXPOSURE_NAME, "自動曝光"},
    {IDS_MORE_CONTRAST, "增加對比度"},
    {IDS_AUTO_PRESETS, "自動曝光 2"},
    {IDS_STRENGTH, "強弱度"},
};

constexpr DWORD kAutoExposureChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
const DialogItemResource kAutoExposureItems[] = {
    {"CFancySlider", "", IDC_AUTO_STRENGTH_SLIDER, 5, 36, 186, 30, kAutoExposureChild},
    {"Static", "少", 0xFFFF, 8, 67, 20, 9, WS_VISIBLE},
    {"Static", "多", 0xFFFF, 170, 67, 20, 9, WS_VISIBLE},
    {"Button", "自動調整對比度和顏色", IDC_AUTO_PER_CHANNEL, 7, 82, 180, 12, kAutoExposureChild | BS_AUTORADIOBUTTON},
    {"Button", "自動調整對比度", IDC_AUTO_COMMON, 7, 98, 180, 12, kAutoExposureChild | BS_AUTORADIOBUTTON},
    {"Button", "", IDC_EXPOSURE_WARNING, 7, 140, 16, 14, kAutoExposureChild | BS_AUTOCHECKBOX},
    {"Static", "曝光警告", IDC_EXPOSURE_WARNING_LABEL, 26, 143, 80, 9, WS_VISIBLE},
};
const DialogResource kAutoExposureTemplate = {
    "", 0, 0, 196, 160, DS_SETFONT, "MS Shell Dlg", 8, kAutoExposureItems, std::size(kAutoExposureItems)};

HINSTANCE AutoExposureModule()
{
    static HINSTANCE module = RegisterExposurePage("LumvexEditingExposureAuto", kAutoExposureStrings, IDD_EXPOSURE_AUTO,
                                                   kAutoExposureTemplate);
    return module;
}
[[maybe_unused]] const bool kAutoExposureTemplatesListed = ListDialogTemplates([] { AutoExposureModule(); });

} // namespace

CExposureAutoDlg::CExposureAutoDlg() : CExposureWarningPage(IDD_EXPOSURE_AUTO, AutoExposureModule)
{
    Commands().On(IDC_AUTO_PER_CHANNEL, [this] {
        SetMode(true);
        AskForPreview();
    });
    Commands().On(IDC_AUTO_COMMON, [this] {
        SetMode(false);
        AskForPreview();
    });
}

void CExposureAutoDlg::SetUpControls()
{
    strength_.SubclassDlgItem(IDC_AUTO_STRENGTH_SLIDER, this);
    strength_.Configure(SliderEditSettings{Text(IDS_STRENGTH), -50, 50, 0, 0});
    strength_.CreateChildren();
    SetMode(true);
}

BOOL CExposureAutoDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 71;
    CopyName(info->Name, IDS_AUTO_EXPOSURE_NAME);
    return TRUE;
}

double CExposureAutoDlg::StrengthToClipPercent(int strength)
{
    const double p = 0.02 * strength;
    return p >= 0 ? 0.5 * std::pow(20.0, p) : (p + 1) * 0.5;
}

BOOL CExposureAutoDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                    void* progressContext, const RenderOptions* options)
{
    if (!source || !source->header || !result || !GetHost())
        return FALSE;
    const Histogram* histogram = GetHost()->GetHistogram(GetSourceImage());
    if (!histogram)
        return FALSE;
    const bool preview = options && options->preview;
    const bool overlay = preview && ((IsWarningTicked() != 0) != (options && options->showWarning));
    const double percent = StrengthToClipPercent(Strength());
    const bool grey = source->GetPixelFormat() == PF_GREY8;
    Dib* made = nullptr;
    if (IsPerChannel())
        made =
            grey ? AutoLevelsDib(source, percent, percent, progress, progressContext)
                 : AutoLevelsFromHistogramDib(source, percent, percent, histogram, overlay, progress, progressContext);
    else
        made = grey ? AutoLevelsGreyDib(source, percent, percent, progress, progressContext)
                    : AutoLevelsGreyFromHistogramDib(source, percent, percent, histogram, overlay, progress,
                                                     progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

int CExposureAutoDlg::GetFilterName(char* buffer, int)
{
    return CopyName(buffer, IDS_AUTO_EXPOSURE_NAME);
}

int CExposureAutoDlg::GetPresetKey(char* buffer)
{
    return CopyName(buffer, IDS_AUTO_PRESETS);
}

std::string CExposureAutoDlg::Document(int strength, int levels, int warning)
{
    CommandDocument document;
    document.CreateCommandDocument("ExposureAuto");
    document.SetIntParameter("Strength", strength);
    document.SetIntParameter("Levels", levels);
    document.SetIntParameter("Warning", warning);
    std::string text;
    document.Write(text);
    return text;
}

void CExposureAutoDlg::WriteSettingsDocument(std::string* out)
{
    *out = Document(Strength(), IsPerChannel() ? 1 : 0, IsWarningTicked() ? 1 : 0);
}

void CExposureAutoDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    const auto read = [&document](const char* id) {
        int value = 0;
        document.GetIntParameter(id, &value);
        return value;
    };
    strength_.SetPos(read("Strength"));
    SetMode(read("Levels") != 0);
    SetWarningBox(read("Warning") ? TRUE : FALSE);
    AskForPreview();
}

void CExposureAutoDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    const std::string text = Document(40, 0, 0);
    list->AddPreset(Text(IDS_MORE_CONTRAST).c_str(), static_cast<int>(text.size() + 1), text.c_str());
}

bool CExposureAutoDlg::IsPerChannel()
{
    auto* button = qobject_cast<QAbstractButton*>(Item(IDC_AUTO_PER_CHANNEL));
    return button && button->isChecked();
}

void CExposureAutoDlg::SetMode(bool perChannel)
{
    if (auto* button = qobject_cast<QAbstractButton*>(Item(IDC_AUTO_PER_CHANNEL)))
        button->setChecked(perChannel);
    if (auto* button = qobject_cast<QAbstractButton*>(Item(IDC_AUTO_COMMON)))
        button->setChecked(!perChannel);
}
