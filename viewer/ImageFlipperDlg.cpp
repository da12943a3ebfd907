#include "viewer/ImageFlipperDlg.h"

#include "core/ProgramHelp.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "viewer/ZoomToDlg.h"

#include <QSignalBlocker>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kDelaySteps[] = {0,       30,      100,     500,     1000,     2000,     3000,     4000,
                               5000,    6000,    7000,    8000,    9000,     10000,    15000,    20000,
                               30000,   45000,   60000,   120000,  180000,   240000,   300000,   360000,
                               420000,  480000,  540000,  600000,  1200000,  1800000,  2400000,  3600000,
                               7200000, 14400000, 28800000, 86400000, 864000000};
constexpr int kStepCount = static_cast<int>(std::size(kDelaySteps));

constexpr char kNoDelayText[] = "(不延時)";
// Seconds, minutes, hours, days (one and several: the same word).
constexpr const char* kUnits[] = {"秒", "分鐘", "小時", "天"};

constexpr ControlHelpTopic kHelpTopics[] = {
    {10097, 11101}, {IDC_FLIP_FORWARD, 11101}, {IDC_FLIP_BACKWARD, 11101}, {IDC_FLIP_RANDOM, 11101},
    {IDC_FLIP_REPEAT, 11102}, {IDC_FLIP_DELAY_SLIDER, 11103}, {IDC_FLIP_PLAY_AUDIO, 11104},
};
constexpr int kDialogHelpTopic = 11100;

const DialogItemResource kItems[] = {
    {"Button", "放映順序(&Q)", 10097, 7, 7, 196, 64, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "正向放映", IDC_FLIP_FORWARD, 14, 20, 120, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "反向放映", IDC_FLIP_BACKWARD, 14, 32, 120, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "隨機放映", IDC_FLIP_RANDOM, 14, 44, 120, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "重復放映(&R)", IDC_FLIP_REPEAT, 14, 56, 120, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
    {"Button", "圖像顯示間隔(&D)", -1, 7, 76, 196, 50, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"msctls_trackbar32", "", IDC_FLIP_DELAY_SLIDER, 14, 88, 182, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP},
    {"Edit", "", IDC_FLIP_DELAY_EDIT, 14, 108, 60, 12, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_BORDER | ES_NUMBER},
    {"Static", "毫秒(&M)", -1, 78, 110, 30, 8, WS_VISIBLE},
    {"Static", "(%d 秒)", IDC_FLIP_DELAY_TEXT, 110, 110, 86, 8, WS_VISIBLE},
    {"Button", "聲音", -1, 7, 131, 196, 26, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "播放音訊剪輯(&P)", IDC_FLIP_PLAY_AUDIO, 14, 143, 150, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
    {"Button", "開始", IDOK, 43, 164, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 98, 164, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", "說明(&H)", IDHELP, 153, 164, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kDialog = {"自動播放", 0, 0, 210, 185, DS_SETFONT, "MS Shell Dlg", 8, kItems,
                                std::size(kItems)};

HINSTANCE FlipperResources()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = ViewerResourceModule();
        RegisterDialog(instance, IDD_IMAGE_FLIPPER, kDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { FlipperResources(); });

constexpr int kSequenceButtons[] = {IDC_FLIP_FORWARD, IDC_FLIP_BACKWARD, IDC_FLIP_RANDOM};

} // namespace

int GetDelayStepCount()
{
    return kStepCount;
}

int GetDelayStep(int index)
{
    return index >= 0 && index < kStepCount ? kDelaySteps[index] : 0;
}

int NearestDelayIndex(long long delay)
{
    int index = 0;
    while (index + 1 < kStepCount && std::llabs(kDelaySteps[index + 1] - delay) <= std::llabs(kDelaySteps[index] - delay))
        ++index;
    return index;
}

std::string FormatDelay(long long d)
{
    if (d == 0)
        return kNoDelayText;
    if (d < 1000)
        return "";
    long long n = 0;
    int unit = 0;
    if (d < 60000) {
        n = (d + 500) / 1000;
    } else if (d < 3600000) {
        n = (d + 30000) / 60000;
        unit = 1;
    } else if (d < 86400000) {
        n = (d + 1800000) / 3600000;
        unit = 2;
    } else {
        n = (d + 43200000) / 86400000;
        unit = 3;
    }
    char text[128];
    std::snprintf(text, sizeof text, "(%lld %s)", n, kUnits[unit]);
    return text;
}

bool ParseDelay(const std::string& text, int* delay)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // A delay beyond the scale (and beyond what a signed delay holds) is the largest step.
    *delay = static_cast<int>(std::min<long long>(std::stoll(text), kDelaySteps[kStepCount - 1]));
    return true;
}

// ---- The dialog -------------------------------------------------------------------------------

CImageFlipperDlg::CImageFlipperDlg(LockedSharedPtr<CViewerOptions> viewerOptions, QWidget* parent)
    : DialogBase(parent), viewerOptions_(std::move(viewerOptions))
{
    LoadTemplate(FlipperResources(), IDD_IMAGE_FLIPPER);
    if (QSlider* slider = Slider())
        connect(slider, &QSlider::valueChanged, this, [this](int index) { OnSliderMoved(index); });
    ControlHelp(this, kHelpTopics, kDialogHelpTopic);
}

QSlider* CImageFlipperDlg::Slider()
{
    return qobject_cast<QSlider*>(Item(IDC_FLIP_DELAY_SLIDER));
}

BOOL CImageFlipperDlg::OnInitDialog()
{
    ConnectButtons();
    if (!viewerOptions_.IsEmpty()) {
        LockHolder<CViewerOptions> o(viewerOptions_);
        sequence = o->ssSequenceMode == 3 ? 2 : o->ssSequenceMode;
        repeat = o->ssWrap;
        delay = o->ssFlipDelay;
        playAudio = o->ssPlayAudio;
    }
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(this, kSequenceButtons[i], sequence == i ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_FLIP_REPEAT, repeat ? BST_CHECKED : BST_UNCHECKED);
    if (QSlider* slider = Slider()) {
        const QSignalBlocker quiet(slider);
        slider->setRange(0, kStepCount - 1);
        slider->setTickInterval(3);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setPageStep(3);
        slider->setValue(NearestDelayIndex(delay));
    }
    settingEdit_ = true;
    SetDlgItemText(this, IDC_FLIP_DELAY_EDIT, std::to_string(static_cast<unsigned>(delay)).c_str());
    settingEdit_ = false;
    SetDlgItemText(this, IDC_FLIP_DELAY_TEXT, FormatDelay(delay).c_str());
    CheckDlgButton(this, IDC_FLIP_PLAY_AUDIO, playAudio ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CImageFlipperDlg::OnSliderMoved(int index)
{
    delay = GetDelayStep(index);
    settingEdit_ = true;
    SetDlgItemText(this, IDC_FLIP_DELAY_EDIT, std::to_string(delay).c_str());
    settingEdit_ = false;
    SetDlgItemText(this, IDC_FLIP_DELAY_TEXT, FormatDelay(delay).c_str());
}

void CImageFlipperDlg::OnControlNotify(int id, WORD code)
{
    if (id != IDC_FLIP_DELAY_EDIT || code != EN_CHANGE || settingEdit_)
        return;
    int typed = 0;
    if (!ParseDelay(GetDlgItemText(this, IDC_FLIP_DELAY_EDIT), &typed))
        return;
    // The slider follows quietly, so the edit keeps what was typed.
    if (QSlider* slider = Slider()) {
        const QSignalBlocker quiet(slider);
        slider->setValue(NearestDelayIndex(typed));
    }
    SetDlgItemText(this, IDC_FLIP_DELAY_TEXT, FormatDelay(typed).c_str());
    delay = typed;
}

bool CImageFlipperDlg::OnCommand(UINT id)
{
    for (int i = 0; i < 3; ++i)
        if (static_cast<int>(id) == kSequenceButtons[i]) {
            sequence = i;
            return true;
        }
    switch (id) {
    case IDC_FLIP_REPEAT:
        repeat = IsDlgButtonChecked(this, IDC_FLIP_REPEAT) == BST_CHECKED ? 1 : 0;
        return true;
    case IDC_FLIP_PLAY_AUDIO:
        playAudio = IsDlgButtonChecked(this, IDC_FLIP_PLAY_AUDIO) == BST_CHECKED ? 1 : 0;
        return true;
    case IDHELP:
        OpenProgramHelp(kDialogHelpTopic);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CImageFlipperDlg::OnOK()
{
    if (!viewerOptions_.IsEmpty()) {
        LockHolder<CViewerOptions> o(viewerOptions_);
        o->ssSequenceMode = sequence;
        o->ssWrap = repeat;
        o->ssFlipDelay = delay;
        o->ssPlayAudio = playAudio;
        o->Save();
    }
    EndDialog(IDOK);
}

