#include "comparator/ExposureThresholdDlg.h"

#include "comparator/ComparatorResources.h"
#include "comparator/ImageComparator.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QPainter>

namespace {

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kStatic = DWORD{WS_VISIBLE};

const DialogItemResource kItems[] = {
    {"Button", "曝光不足", -1, 7, 7, 250, 56, kStatic | BS_GROUPBOX},
    {"Static", "", IDC_UE_SWATCH, 14, 20, 49, 32, kStatic},
    {"CFancySlider", "", IDC_UE_SLIDER, 70, 18, 180, 30, kChild},
    {"Static", "比這個值暗的像素在影像上會以綠色顯示。", -1, 70, 50, 180, 10, kStatic},
    {"Button", "曝光過度", -1, 7, 68, 250, 56, kStatic | BS_GROUPBOX},
    {"Static", "", IDC_OE_SWATCH, 14, 81, 49, 32, kStatic},
    {"CFancySlider", "", IDC_OE_SLIDER, 70, 79, 180, 30, kChild},
    {"Static", "比這個值亮的像素在影像上會以紅色顯示。", -1, 70, 111, 180, 10, kStatic},
    {"Button", "確定", IDOK, 152, 130, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 207, 130, 50, 14, kChild | BS_PUSHBUTTON},
};
const DialogResource kDialog = {"曝光警告臨界值", 0, 0, 264, 151, DS_SETFONT, "MS Shell Dlg", 8, kItems,
                                std::size(kItems)};

HINSTANCE DialogModule()
{
    static const HINSTANCE module = [] {
        RegisterFancySliderClass();
        HINSTANCE instance = ComparatorInstance();
        RegisterDialog(instance, IDD_EXPOSURE_THRESHOLD, kDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { DialogModule(); });

} // namespace

CExposureWarningThresholdDlg::CExposureWarningThresholdDlg(QWidget* parent) : DialogBase(parent)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(DialogModule(), IDD_EXPOSURE_THRESHOLD)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
}

void CExposureWarningThresholdDlg::SetUnderThreshold(int value)
{
    under_ = value;
    if (created_)
        underSlider_.SetPos(value);
}

void CExposureWarningThresholdDlg::SetOverThreshold(int value)
{
    over_ = value;
    if (created_)
        overSlider_.SetPos(value);
}

BOOL CExposureWarningThresholdDlg::OnInitDialog()
{
    const int under = under_;
    const int over = over_;
    underSlider_.SubclassDlgItem(IDC_UE_SLIDER, this);
    underSlider_.Configure({ComparatorString(IDS_COMPARE_BELOW_THRESHOLD), 1, 128, float(under), 0});
    underSlider_.CreateChildren();
    overSlider_.SubclassDlgItem(IDC_OE_SLIDER, this);
    overSlider_.Configure({ComparatorString(IDS_COMPARE_ABOVE_THRESHOLD), 128, 254, float(over), 0});
    overSlider_.CreateChildren();
    created_ = true;
    SetUnderThreshold(under);
    SetOverThreshold(over);
    return TRUE;
}

LRESULT CExposureWarningThresholdDlg::WindowProc(Message& message)
{
    if (message.message != WM_SLIDEREDIT_CHANGED)
        return DialogBase::WindowProc(message);
    update();
    under_ = underSlider_.GetPos();
    over_ = overSlider_.GetPos();
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), WM_EXPOSURE_THRESHOLDS, WPARAM(under_), LPARAM(over_));
    return 0;
}

QColor CExposureWarningThresholdDlg::SwatchColour(int id) const
{
    const int v = (id == IDC_UE_SWATCH ? under_ : over_) & 0xFF;
    return QColor(v, v, v);
}

void CExposureWarningThresholdDlg::paintEvent(QPaintEvent* event)
{
    DialogBase::paintEvent(event);
    QPainter painter(this);
    for (int id : {IDC_UE_SWATCH, IDC_OE_SWATCH})
        if (QWidget* swatch = GetDlgItem(this, id))
            painter.fillRect(swatch->geometry(), SwatchColour(id));
}
