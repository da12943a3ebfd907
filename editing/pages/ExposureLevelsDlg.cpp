#include "editing/pages/ExposureLevelsDlg.h"

#include "controls/SpinButton.h"
#include "editing/manager/CommandDocument.h"
#include "editing/tools/PickingTools.h"
#include "editing/widgets/HistogramCtrl.h"
#include "editing/widgets/HistogramMarker.h"
#include "editing/widgets/NumEdit.h"
#include "imaging/Color.h"
#include "imaging/Quantize.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

enum : UINT {
    IDS_LEVELS_NAME = 26631,
    IDS_LEVELS_BRIGHTEN_SHADOWS = 26671,
    IDS_DARKEN = 26672,
    IDS_MIDTONES_ONLY = 26673,
    IDS_LEVELS_PRESETS = 26751,
    IDS_WARNING_TIP = 26816,
    IDS_PICK_WHITE_TIP = 26280,
    IDS_PICK_BLACK_TIP = 26281,
    IDS_PICK_MID_TIP = 26282,
    IDS_CHANNEL_LUMINANCE = 26696,
    IDS_LEVELS_CHANNEL_RED = 26697,
    IDS_LEVELS_CHANNEL_GREEN = 26698,
    IDS_LEVELS_CHANNEL_BLUE = 26699,
};

const StringResource kLevelsStrings[] = {
    {IDS_LEVELS_NAME, "色階調整"},
    {IDS_LEVELS_BRIGHTEN_SHADOWS, "加亮陰影"},
    {IDS_DARKEN, "變暗"},
    {IDS_MIDTONES_ONLY, "僅中間色度"},
    {IDS_LEVELS_PRESETS, "色階調整 2"},
    {IDS_WARNING_TIP, "曝光警告"},
    {IDS_PICK_WHITE_TIP, "白點"},
    {IDS_PICK_BLACK_TIP, "黑點"},
    {IDS_PICK_MID_TIP, "中間點"},
    {IDS_CHANNEL_LUMINANCE, "亮度"},
    {IDS_LEVELS_CHANNEL_RED, "紅"},
    {IDS_LEVELS_CHANNEL_GREEN, "綠"},
    {IDS_LEVELS_CHANNEL_BLUE, "藍"},
};

constexpr DWORD kLevelsChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kOwnerDraw = 0xB; // BS_OWNERDRAW
const DialogItemResource kLevelsItems[] = {
    {"Static", "通道:", 0xFFFF, 7, 38, 30, 9, WS_VISIBLE},
    {"ComboBox", "", IDC_LEVELS_CHANNEL, 40, 36, 70, 14, kLevelsChild | CBS_DROPDOWNLIST},
    {"Button", "", IDC_LEVELS_HISTOGRAM, 7, 53, 182, 58, DWORD{WS_VISIBLE} | kOwnerDraw},
    {"Static", "", IDC_LEVELS_MARKERS, 4, 112, 188, 8, WS_VISIBLE},
    {"Static", "陰影區", 0xFFFF, 7, 124, 50, 9, WS_VISIBLE},
    {"Edit", "", IDC_LEVELS_BLACK, 7, 134, 30, 12, kLevelsChild | ES_NUMBER | WS_BORDER},
    {"msctls_updown32", "", IDC_LEVELS_BLACK_SPIN, 37, 134, 10, 12, WS_VISIBLE},
    {"Static", "中間色區", 0xFFFF, 72, 124, 50, 9, WS_VISIBLE},
    {"Edit", "", IDC_LEVELS_GAMMA, 72, 134, 30, 12, kLevelsChild | WS_BORDER},
    {"msctls_updown32", "", IDC_LEVELS_GAMMA_SPIN, 102, 134, 10, 12, WS_VISIBLE},
    {"Static", "高光區", 0xFFFF, 142, 124, 50, 9, WS_VISIBLE},
    {"Edit", "", IDC_LEVELS_WHITE, 142, 134, 30, 12, kLevelsChild | ES_NUMBER | WS_BORDER},
    {"msctls_updown32", "", IDC_LEVELS_WHITE_SPIN, 172, 134, 10, 12, WS_VISIBLE},
    {"Static", "被裁色度%", 0xFFFF, 7, 150, 60, 9, WS_VISIBLE},
    {"Edit", "", IDC_LEVELS_BLACK_SHARE, 7, 160, 30, 12, kLevelsChild | WS_BORDER},
    {"msctls_updown32", "", IDC_LEVELS_BLACK_SHARE_SPIN, 37, 160, 10, 12, WS_VISIBLE},
    {"Edit", "", IDC_LEVELS_WHITE_SHARE, 142, 160, 30, 12, kLevelsChild | WS_BORDER},
    {"msctls_updown32", "", IDC_LEVELS_WHITE_SHARE_SPIN, 172, 160, 10, 12, WS_VISIBLE},
    {"Button", "", IDC_LEVELS_PICK_BLACK, 7, 178, 20, 20, kLevelsChild},
    {"Button", "", IDC_LEVELS_PICK_MID, 30, 178, 20, 20, kLevelsChild},
    {"Button", "", IDC_LEVELS_PICK_WHITE, 53, 178, 20, 20, kLevelsChild},
    {"Button", "自動...", IDC_LEVELS_AUTO, 90, 181, 45, 14, kLevelsChild},
    {"Button", "重設", IDC_LEVELS_RESET, 142, 181, 45, 14, kLevelsChild},
    {"Button", "", IDC_EXPOSURE_WARNING, 7, 206, 16, 14, kLevelsChild | BS_AUTOCHECKBOX},
    {"Static", "曝光警告", IDC_EXPOSURE_WARNING_LABEL, 26, 209, 80, 9, WS_VISIBLE},
};
const DialogResource kLevelsTemplate = {
    "", 0, 0, 196, 226, DS_SETFONT, "MS Shell Dlg", 8, kLevelsItems, std::size(kLevelsItems)};

const DialogItemResource kToleranceItems[] = {
    {"Static", "輸入黑白色階調整度% ", 0xFFFF, 7, 9, 100, 9, WS_VISIBLE},
    {"Edit", "", IDC_TOLERANCE_EDIT, 108, 7, 30, 12, kLevelsChild | WS_BORDER},
    {"msctls_updown32", "", IDC_TOLERANCE_SPIN, 138, 7, 10, 12, WS_VISIBLE},
    {"Button", "確定", IDOK, 40, 28, 45, 14, kLevelsChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 92, 28, 45, 14, kLevelsChild},
};
const DialogResource kToleranceTemplate = {
    "誤差設定", 0, 0, 160, 48, DS_SETFONT, "MS Shell Dlg", 8, kToleranceItems, std::size(kToleranceItems)};

const MenuResource kAutoMenu[] = {
    {0, ID_LEVELS_CONTRAST, "調整對比度(&A)"},
    {0, ID_LEVELS_COLOUR_CONTRAST, "調整顏色和對比度(&C)"},
    {0, ID_LEVELS_COLOUR_BRIGHTNESS, "調整顏色和亮度(&B)"},
    {MF_SEPARATOR, 0, ""},
    {0, ID_LEVELS_TOLERANCE, "誤差(&T)..."},
};

struct DefaultLevelsPreset {
    UINT name;
    int black;
    double gamma;
    int white;
};
constexpr DefaultLevelsPreset kDefaultLevelsPresets[] = {
    {IDS_LEVELS_BRIGHTEN_SHADOWS, 0, 2.7, 255},
    {IDS_DARKEN, 0, 0.44, 255},
    {IDS_MIDTONES_ONLY, 94, 1.0, 156},
};

// The channel list's entries in order, as channel indexes.
constexpr int kLevelsListChannels[] = {3, 0, 2, 1};

HINSTANCE LevelsModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("LumvexEditingExposureLevels", kLevelsStrings);
        RegisterDialog(m, IDD_EXPOSURE_LEVELS, kLevelsTemplate);
        RegisterDialog(m, IDD_LEVELS_TOLERANCE, kToleranceTemplate);
        RegisterMenu(m, IDM_LEVELS_AUTO, kAutoMenu);
        RegisterIconGroup(m, IDI_EXPOSURE_WARNING, {ExposureWarningIcon()});
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kLevelsTemplatesListed = ListDialogTemplates([] { LevelsModule(); });

std::string LevelsText(UINT id)
{
    const char* text = FindResourceString(LevelsModule(), id);
    return text ? text : "";
}

std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%5.2f", value);
    return text;
}

// A number as the numeric edits take it: a comma counts as the decimal point.
bool ParseNumber(const std::string& text, double* value)
{
    bool ok = false;
    *value = QString::fromStdString(text).replace(',', '.').trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

bool ParseLevel(const std::string& text, int* value)
{
    bool ok = false;
    *value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok;
}

// A spin that replaces the template's placeholder; buddy-integer spins write their edit.
CSpinButtonCtrl* MakeSpin(QWidget* dialog, int id, int lower, int upper, int buddy)
{
    auto* spin = new CSpinButtonCtrl;
    if (!ReplaceDlgItem(dialog, id, spin)) {
        delete spin;
        return nullptr;
    }
    spin->SetRange(lower, upper);
    if (buddy) {
        spin->SetBuddy(qobject_cast<QLineEdit*>(GetDlgItem(dialog, buddy)));
        spin->SetBuddyInt(true);
    }
    return spin;
}

// A numeric edit in place of the template's edit, reporting its changes as the template's did.
void MakeNumEdit(DialogBase* dialog, int id, int flags)
{
    auto* edit = new CNumEdit(flags);
    if (!edit->SubclassDlgItem(id, dialog)) {
        delete edit;
        return;
    }
    QObject::connect(edit, &QLineEdit::textChanged, dialog, [dialog, id] { dialog->OnControlNotify(id, EN_CHANGE); });
}

} // namespace

// ---- The tolerance dialog ------------------------------------------------------------------------

CExposureLevelsToleranceDlg::CExposureLevelsToleranceDlg(double value, int limit, QWidget* parent)
    : DialogBase(parent), value_(value), limit_(limit)
{
    LoadTemplate(LevelsModule(), IDD_LEVELS_TOLERANCE);
    setWindowTitle(QString::fromUtf8(kToleranceTemplate.caption));
}

BOOL CExposureLevelsToleranceDlg::OnInitDialog()
{
    MakeNumEdit(this, IDC_TOLERANCE_EDIT, CNumEdit::kAllowDecimal | CNumEdit::kAllowNegative);
    MakeSpin(this, IDC_TOLERANCE_SPIN, 0, 10, 0);
    if (auto* edit = qobject_cast<QLineEdit*>(Item(IDC_TOLERANCE_EDIT)))
        connect(edit, &QLineEdit::editingFinished, this, [this] { TakeEdit(); });
    SetDlgItemText(this, IDC_TOLERANCE_EDIT, Fixed(value_).c_str());
    return TRUE;
}

void CExposureLevelsToleranceDlg::TakeEdit()
{
    double typed = 0;
    if (!ParseNumber(GetDlgItemText(this, IDC_TOLERANCE_EDIT), &typed))
        typed = value_;
    value_ = std::clamp(typed, 0.0, double(limit_));
    if (value_ != typed)
        SetDlgItemText(this, IDC_TOLERANCE_EDIT, Fixed(value_).c_str());
}

void CExposureLevelsToleranceDlg::OnOK()
{
    TakeEdit();
    DialogBase::OnOK();
}

LRESULT CExposureLevelsToleranceDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == IDC_TOLERANCE_SPIN) {
            double shown = value_;
            ParseNumber(GetDlgItemText(this, IDC_TOLERANCE_EDIT), &shown);
            const double stepped = shown + 0.01 * notice->iDelta;
            if (stepped >= 0 && stepped <= 10)
                SetDlgItemText(this, IDC_TOLERANCE_EDIT, Fixed(stepped).c_str());
            return 0;
        }
    }
    return DialogBase::WindowProc(message);
}

// ---- The page: values, documents and render ------------------------------------------------------

CExposureLevelsDlg::CExposureLevelsDlg() : CTabFilterPage(IDD_EXPOSURE_LEVELS)
{
    Commands().On(IDC_EXPOSURE_WARNING, [this] {
        WriteExposureWarningValue(IsWarningTicked() ? 1 : 0);
        AskForPreview();
    });
    Commands().On(IDC_LEVELS_PICK_BLACK, [this] { OnPickButton(1); });
    Commands().On(IDC_LEVELS_PICK_MID, [this] { OnPickButton(2); });
    Commands().On(IDC_LEVELS_PICK_WHITE, [this] { OnPickButton(3); });
    Commands().On(IDC_LEVELS_RESET, [this] { OnReset(); });
    Commands().On(IDC_LEVELS_AUTO, [this] { PopUpAutoMenu(); });
    Commands().On(ID_LEVELS_CONTRAST, [this] { OnAutoContrast(); });
    Commands().On(ID_LEVELS_COLOUR_CONTRAST, [this] { OnAutoColourContrast(); });
    Commands().On(ID_LEVELS_COLOUR_BRIGHTNESS, [this] { OnAutoColourBrightness(); });
    Commands().On(ID_LEVELS_TOLERANCE, [this] { OnTolerance(); });
    toleranceRunner_ = [](CExposureLevelsToleranceDlg& dialog) { return dialog.DoModal(); };
}

BOOL CExposureLevelsDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(LevelsModule(), parent);
}

BOOL CExposureLevelsDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 71;
    CopyFilterName(info->Name, LevelsText(IDS_LEVELS_NAME));
    return TRUE;
}

int CExposureLevelsDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, LevelsText(IDS_LEVELS_NAME));
}

int CExposureLevelsDlg::GetPresetKey(char* buffer)
{
    return CopyFilterName(buffer, LevelsText(IDS_LEVELS_PRESETS));
}

BOOL CExposureLevelsDlg::SupportsPixelFormat(int code)
{
    return code == PF_RGB24 || code == PF_RGB48 ? TRUE : FALSE;
}

BOOL CExposureLevelsDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                      void* progressContext, const RenderOptions* options)
{
    if (!source || !result)
        return FALSE;
    const bool preview = options && options->preview;
    const bool overlay = preview && ((IsWarningTicked() != 0) != (options && options->showWarning));
    Dib* made = values_.Render(source, overlay, progress, progressContext);
    if (!made)
        return FALSE;
    *result = made;
    return TRUE;
}

void CExposureLevelsDlg::WriteSettingsDocument(std::string* out)
{
    *out = values_.Document(IsWarningTicked() ? 1 : 0);
}

void CExposureLevelsDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    values_.Read(document);
    SetChannel(values_.luminanceMode ? ExposureLevelsSettings::kLuminance : 0);
    SelectListEntry(channel_);
    RefreshFields();
    RefreshDisplay();
    int warning = 0;
    document.GetIntParameter("Warning", &warning);
    SetWarningBox(warning ? TRUE : FALSE);
    AskForPreview();
}

void CExposureLevelsDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const DefaultLevelsPreset& preset : kDefaultLevelsPresets) {
        ExposureLevelsSettings values;
        values.black[3] = preset.black;
        values.gamma[3] = preset.gamma;
        values.white[3] = preset.white;
        const std::string text = values.Document(0);
        list->AddPreset(LevelsText(preset.name).c_str(), static_cast<int>(text.size() + 1), text.c_str());
    }
}

void CExposureLevelsDlg::ResetSettings()
{
    values_.Reset();
    values_.luminanceMode = channel_ == ExposureLevelsSettings::kLuminance;
    RefreshFields();
    AskForPreview();
}

void CExposureLevelsDlg::OnPageActivated()
{
    if (IFilterCB* host = GetHost()) {
        host->SelectTool(kColorSelectToolId);
        if (CEditViewTool* tool = host->GetTool()) {
            tool->Attach(this);
            tool->SetColorPickMode(pickMode_ ? pickMode_ + 1 : 0);
        }
    }
    SetWarningBox(ReadExposureWarningValue() ? TRUE : FALSE);
}

void CExposureLevelsDlg::SetHistogramSource(Dib* image)
{
    if (histogram_)
        histogram_->SetDib(image);
}

void CExposureLevelsDlg::RefreshFromCurrentImage()
{
    Dib* source = GetHost() ? GetHost()->GetSourceDib(FALSE) : nullptr;
    if (source && histogram_)
        histogram_->SetDib(source);
}

// ---- Building the window -------------------------------------------------------------------------

BOOL CExposureLevelsDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    BuildControls();
    auto* list = qobject_cast<QComboBox*>(Item(IDC_LEVELS_CHANNEL));
    if (list) {
        for (UINT id :
             {IDS_CHANNEL_LUMINANCE, IDS_LEVELS_CHANNEL_RED, IDS_LEVELS_CHANNEL_GREEN, IDS_LEVELS_CHANNEL_BLUE})
            list->addItem(QString::fromStdString(LevelsText(id)));
        list->setCurrentIndex(0);
    }
    SetChannel(ExposureLevelsSettings::kLuminance);
    if (histogram_) {
        histogram_->rangeEnabled = 0;
        histogram_->frame = 1;
        RefreshFromCurrentImage();
    }
    RefreshDisplay();
    RefreshFields();
    SetWarningBox(ReadExposureWarningValue() ? TRUE : FALSE);
    return TRUE;
}

void CExposureLevelsDlg::BuildControls()
{
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING))) {
        box->setIcon(QIcon(QPixmap::fromImage(LoadIconImage(LevelsModule(), IDI_EXPOSURE_WARNING, 16, 16))));
        box->setToolTip(QString::fromStdString(LevelsText(IDS_WARNING_TIP)));
    }
    MakeSpin(this, IDC_LEVELS_BLACK_SPIN, 0, 255, IDC_LEVELS_BLACK);
    MakeSpin(this, IDC_LEVELS_WHITE_SPIN, 0, 255, IDC_LEVELS_WHITE);
    MakeSpin(this, IDC_LEVELS_GAMMA_SPIN, 0, 10, 0);
    MakeSpin(this, IDC_LEVELS_BLACK_SHARE_SPIN, 0, 100, 0);
    MakeSpin(this, IDC_LEVELS_WHITE_SHARE_SPIN, 0, 100, 0);
    for (int id : {IDC_LEVELS_GAMMA, IDC_LEVELS_BLACK_SHARE, IDC_LEVELS_WHITE_SHARE})
        MakeNumEdit(this, id, CNumEdit::kAllowDecimal);
    for (int id :
         {IDC_LEVELS_BLACK, IDC_LEVELS_GAMMA, IDC_LEVELS_WHITE, IDC_LEVELS_BLACK_SHARE, IDC_LEVELS_WHITE_SHARE})
        if (auto* edit = qobject_cast<QLineEdit*>(Item(id)))
            connect(edit, &QLineEdit::editingFinished, this, [this, id] { CorrectEdit(id); });
    histogram_ = new HistogramCtrl;
    if (!ReplaceDlgItem(this, IDC_LEVELS_HISTOGRAM, histogram_)) {
        delete histogram_;
        histogram_ = nullptr;
    }
    if (QWidget* placeholder = Item(IDC_LEVELS_MARKERS)) {
        markers_ = new CHistogramMarker(this);
        markers_->CreateInPlace(placeholder, IDC_LEVELS_MARKERS);
        markers_->show();
    }
    const struct {
        int id;
        UINT icon, tip;
    } droppers[] = {{IDC_LEVELS_PICK_BLACK, IDI_DROPPER_EMPTY, IDS_PICK_BLACK_TIP},
                    {IDC_LEVELS_PICK_MID, IDI_DROPPER_GREY, IDS_PICK_MID_TIP},
                    {IDC_LEVELS_PICK_WHITE, IDI_DROPPER_WHITE, IDS_PICK_WHITE_TIP}};
    for (const auto& d : droppers)
        if (auto* button = qobject_cast<QPushButton*>(Item(d.id))) {
            button->setIcon(QIcon(QPixmap::fromImage(DropperIcon(d.icon))));
            button->setIconSize(QSize(24, 24));
            button->setToolTip(QString::fromStdString(LevelsText(d.tip)));
        }
}

// ---- Showing the state ---------------------------------------------------------------------------

void CExposureLevelsDlg::SetChannel(int channel)
{
    channel_ = channel >= 0 && channel <= 3 ? channel : ExposureLevelsSettings::kLuminance;
    values_.luminanceMode = channel_ == ExposureLevelsSettings::kLuminance;
}

void CExposureLevelsDlg::SelectListEntry(int channel)
{
    auto* list = qobject_cast<QComboBox*>(Item(IDC_LEVELS_CHANNEL));
    if (!list)
        return;
    const auto at = std::find(std::begin(kLevelsListChannels), std::end(kLevelsListChannels), channel);
    list->setCurrentIndex(static_cast<int>(at - std::begin(kLevelsListChannels)));
}

void CExposureLevelsDlg::RefreshDisplay()
{
    if (!histogram_)
        return;
    const int c = channel_;
    const LevelsCurve curve{values_.gamma[c], values_.white[c], values_.black[c], 255, 0};
    histogram_->SetDisplay(c, c == kHistogramRed, c == kHistogramGreen, c == kHistogramBlue, c == kHistogramCombined,
                           &curve, 1);
}

void CExposureLevelsDlg::PlaceMarkers()
{
    if (!markers_)
        return;
    markers_->SetLevels(values_.black[channel_], values_.white[channel_], values_.gamma[channel_]);
    markers_->update();
}

void CExposureLevelsDlg::SetEditText(int id, const std::string& text)
{
    SetDlgItemText(this, id, text.c_str());
}

// The five edits from the stored values; their handlers stay out, as nothing changes.
void CExposureLevelsDlg::RefreshFields()
{
    const int c = channel_;
    lastBlackText_ = std::to_string(values_.black[c]);
    lastWhiteText_ = std::to_string(values_.white[c]);
    lastBlackClipText_ = Fixed(ShareBelow(values_.black[c]));
    lastWhiteClipText_ = Fixed(ShareAbove(values_.white[c]));
    writing_ = true;
    SetEditText(IDC_LEVELS_BLACK, lastBlackText_);
    SetEditText(IDC_LEVELS_WHITE, lastWhiteText_);
    SetEditText(IDC_LEVELS_GAMMA, Fixed(values_.gamma[c]));
    SetEditText(IDC_LEVELS_BLACK_SHARE, lastBlackClipText_);
    SetEditText(IDC_LEVELS_WHITE_SHARE, lastWhiteClipText_);
    writing_ = false;
    PlaceMarkers();
}

double CExposureLevelsDlg::ShareBelow(int level) const
{
    double below = 0;
    if (histogram_)
        histogram_->GetData().GetStatistics(channel_, level, values_.white[channel_], &below, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    return below;
}

double CExposureLevelsDlg::ShareAbove(int level) const
{
    double above = 0;
    if (histogram_)
        histogram_->GetData().GetStatistics(channel_, values_.black[channel_], level, nullptr, nullptr, nullptr,
                                            nullptr, &above, nullptr, nullptr, nullptr);
    return above;
}

// ---- Edits, spins and markers --------------------------------------------------------------------

void CExposureLevelsDlg::OnControlNotify(int id, WORD code)
{
    if (code == CBN_SELCHANGE && id == IDC_LEVELS_CHANNEL) {
        auto* list = qobject_cast<QComboBox*>(Item(IDC_LEVELS_CHANNEL));
        const int index = list ? list->currentIndex() : 0;
        SetChannel(index >= 0 && index < 4 ? kLevelsListChannels[index] : ExposureLevelsSettings::kLuminance);
        RefreshDisplay();
        RefreshFields();
        return;
    }
    if (code != EN_CHANGE || writing_)
        return;
    switch (id) {
    case IDC_LEVELS_BLACK:
        OnBlackChanged();
        break;
    case IDC_LEVELS_WHITE:
        OnWhiteChanged();
        break;
    case IDC_LEVELS_GAMMA:
        OnGammaChanged();
        break;
    case IDC_LEVELS_BLACK_SHARE:
        OnBlackShareChanged();
        break;
    case IDC_LEVELS_WHITE_SHARE:
        OnWhiteShareChanged();
        break;
    default:
        break;
    }
}

void CExposureLevelsDlg::OnBlackChanged()
{
    blackSync_ = false;
    const std::string text = GetDlgItemText(this, IDC_LEVELS_BLACK);
    int v = 0;
    if (text != lastBlackText_ && ParseLevel(text, &v) && v >= 0 && v <= values_.white[channel_] - 2) {
        values_.black[channel_] = v;
        lastBlackClipText_ = Fixed(ShareBelow(v));
        SetEditText(IDC_LEVELS_BLACK_SHARE, lastBlackClipText_);
        if (markers_) {
            markers_->SetMarker(kMarkerBlack, v);
            markers_->update();
        }
        RefreshDisplay();
        AskForPreview();
    }
    blackSync_ = true;
}

void CExposureLevelsDlg::OnWhiteChanged()
{
    whiteSync_ = false;
    const std::string text = GetDlgItemText(this, IDC_LEVELS_WHITE);
    int v = 0;
    if (text != lastWhiteText_ && ParseLevel(text, &v) && v >= values_.black[channel_] + 2 && v <= 255) {
        values_.white[channel_] = v;
        lastWhiteClipText_ = Fixed(ShareAbove(v));
        SetEditText(IDC_LEVELS_WHITE_SHARE, lastWhiteClipText_);
        if (markers_) {
            markers_->SetMarker(kMarkerWhite, v);
            markers_->update();
        }
        RefreshDisplay();
        AskForPreview();
    }
    whiteSync_ = true;
}

void CExposureLevelsDlg::OnGammaChanged()
{
    double g = 0;
    if (!ParseNumber(GetDlgItemText(this, IDC_LEVELS_GAMMA), &g) || g < 0.1 || g > 10)
        return;
    values_.gamma[channel_] = g;
    if (markers_) {
        markers_->SetGamma(g);
        markers_->update();
    }
    RefreshDisplay();
    AskForPreview();
}

// The black point that clips the typed share of the pixels. The level is kept at most
// white - 2: empty bins above the limit could otherwise put it on the white point.
void CExposureLevelsDlg::OnBlackShareChanged()
{
    const std::string text = GetDlgItemText(this, IDC_LEVELS_BLACK_SHARE);
    double p = 0;
    if (text == lastBlackClipText_ || !ParseNumber(text, &p) || !histogram_)
        return;
    const int white = values_.white[channel_];
    if (p < 0 || p > ShareBelow(white - 2))
        return;
    const int level = std::min(histogram_->GetData().FindLevel(channel_, p / 100, true), white - 2);
    lastBlackText_ = std::to_string(level);
    if (blackSync_)
        SetEditText(IDC_LEVELS_BLACK, lastBlackText_);
    if (markers_) {
        markers_->SetMarker(kMarkerBlack, level);
        markers_->update();
    }
    if (blackSync_)
        values_.black[channel_] = level;
    RefreshDisplay();
    AskForPreview();
}

void CExposureLevelsDlg::OnWhiteShareChanged()
{
    const std::string text = GetDlgItemText(this, IDC_LEVELS_WHITE_SHARE);
    double p = 0;
    if (text == lastWhiteClipText_ || !ParseNumber(text, &p) || !histogram_)
        return;
    const int black = values_.black[channel_];
    if (p < 0 || p > ShareAbove(black + 2))
        return;
    const int level = std::max(histogram_->GetData().FindLevel(channel_, p / 100, false), black + 2);
    lastWhiteText_ = std::to_string(level);
    if (whiteSync_)
        SetEditText(IDC_LEVELS_WHITE, lastWhiteText_);
    if (markers_) {
        markers_->SetMarker(kMarkerWhite, level);
        markers_->update();
    }
    if (whiteSync_)
        values_.white[channel_] = level;
    RefreshDisplay();
    AskForPreview();
}

void CExposureLevelsDlg::CorrectEdit(int id)
{
    const std::string text = GetDlgItemText(this, id);
    double v = 0;
    if (!ParseNumber(text, &v))
        return;
    const int c = channel_;
    std::string corrected;
    if (id == IDC_LEVELS_BLACK)
        corrected = std::to_string(std::clamp(static_cast<int>(v), 0, values_.white[c] - 2));
    else if (id == IDC_LEVELS_WHITE)
        corrected = std::to_string(std::clamp(static_cast<int>(v), values_.black[c] + 2, 255));
    else if (id == IDC_LEVELS_GAMMA)
        corrected = v > 10 || v < 0.1 ? Fixed(std::clamp(v, 0.1, 10.0)) : text;
    else
        corrected = v > 100 || v < 0 ? Fixed(std::clamp(v, 0.0, 100.0)) : text;
    if (corrected != text)
        SetEditText(id, corrected);
}

bool CExposureLevelsDlg::OnSpin(int id, int delta)
{
    const auto shown = [this](int edit) {
        double v = 0;
        ParseNumber(GetDlgItemText(this, edit), &v);
        return v;
    };
    const double step = 0.01 * delta;
    if (id == IDC_LEVELS_GAMMA_SPIN) {
        const double g = shown(IDC_LEVELS_GAMMA) + step;
        if (g >= 0.1 && g <= 10)
            SetEditText(IDC_LEVELS_GAMMA, Fixed(g));
    } else if (id == IDC_LEVELS_BLACK_SHARE_SPIN) {
        const double p = shown(IDC_LEVELS_BLACK_SHARE) + step;
        if (p >= 0 && p + shown(IDC_LEVELS_WHITE_SHARE) < 100)
            SetEditText(IDC_LEVELS_BLACK_SHARE, Fixed(p));
    } else if (id == IDC_LEVELS_WHITE_SHARE_SPIN) {
        const double p = shown(IDC_LEVELS_WHITE_SHARE) + step;
        if (p >= 0 && p <= 100 && shown(IDC_LEVELS_BLACK_SHARE) + p < 100)
            SetEditText(IDC_LEVELS_WHITE_SHARE, Fixed(p));
    } else {
        return false;
    }
    return true;
}

void CExposureLevelsDlg::OnMarkerMoved(int marker, int level)
{
    if (marker == kMarkerBlack) {
        SetEditText(IDC_LEVELS_BLACK, std::to_string(level));
    } else if (marker == kMarkerWhite) {
        SetEditText(IDC_LEVELS_WHITE, std::to_string(level));
    } else if (marker == kMarkerMid && markers_) {
        // The gamma keeps the two decimals its text shows.
        const std::string text = Fixed(markers_->GetGamma());
        double g = 1.0;
        ParseNumber(text, &g);
        values_.gamma[channel_] = std::clamp(g, 0.1, 10.0);
        SetEditText(IDC_LEVELS_GAMMA, text);
    }
}

LRESULT CExposureLevelsDlg::WindowProc(Message& message)
{
    if (message.message == WM_MARKER_CHANGED) {
        OnMarkerMoved(static_cast<int>(message.lParam & 0xFFFF), static_cast<int>((message.lParam >> 16) & 0xFFFF));
        return 0;
    }
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS && OnSpin(static_cast<int>(notice->hdr.idFrom), notice->iDelta))
            return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

// ---- Droppers --------------------------------------------------------------------------------------

void CExposureLevelsDlg::OnPickButton(int mode)
{
    pickMode_ = pickMode_ == mode ? 0 : mode;
    const int ids[] = {IDC_LEVELS_PICK_BLACK, IDC_LEVELS_PICK_MID, IDC_LEVELS_PICK_WHITE};
    for (int i = 0; i < 3; ++i)
        if (auto* button = qobject_cast<QPushButton*>(Item(ids[i]))) {
            button->setCheckable(true);
            button->setChecked(pickMode_ == i + 1);
        }
    if (pickMode_)
        if (QWidget* list = Item(IDC_LEVELS_CHANNEL))
            list->setFocus();
    IFilterCB* host = GetHost();
    if (CEditViewTool* tool = host ? host->GetTool() : nullptr)
        tool->SetColorPickMode(pickMode_ ? pickMode_ + 1 : 0);
    AskForPreview();
}

double CExposureLevelsDlg::LevelsGammaFromPick(int black, int value, int white)
{
    const int d = white == black + 2 ? 1 : white - black - 2;
    return std::pow(10.0, 2.0 * (value - black - 1) / d - 1);
}

// A picked colour sets the point of the shown channel from its luminance, then those of red,
// green and blue from their own components. A pick can put a black point above a white one
// (pure white picked for black): each channel is brought back into order.
void CExposureLevelsDlg::OnSubjectChanged(int code, const void* data)
{
    if (code != 0 || pickMode_ == 0 || !data)
        return;
    const auto* bgr = static_cast<const BYTE*>(data);
    const int b = bgr[0], g = bgr[1], r = bgr[2];
    const int luminance = static_cast<int>(0.59 * g + 0.30 * r + 0.11 * b);
    const int component[3] = {r, b, g}; // by channel index
    if (pickMode_ == 1 || pickMode_ == 3) {
        int* levels = pickMode_ == 1 ? values_.black : values_.white;
        levels[channel_] = luminance;
        for (int c = 0; c < 3; ++c)
            levels[c] = component[c];
    } else {
        values_.gamma[channel_] = LevelsGammaFromPick(values_.black[channel_], r, values_.white[channel_]);
        for (int c = 0; c < 3; ++c)
            values_.gamma[c] = LevelsGammaFromPick(values_.black[c], component[c], values_.white[c]);
    }
    for (int c = 0; c < 4; ++c)
        values_.ClampChannel(c);
    RefreshDisplay();
    RefreshFields();
    AskForPreview();
}

// ---- Reset and the automatic commands ------------------------------------------------------------

void CExposureLevelsDlg::OnReset()
{
    SelectListEntry(ExposureLevelsSettings::kLuminance);
    SetChannel(ExposureLevelsSettings::kLuminance);
    ResetSettings();
    RefreshFields();
    RefreshDisplay();
}

void CExposureLevelsDlg::PopUpAutoMenu()
{
    QMenu menu(this);
    const MenuTable table = FindMenu(LevelsModule(), IDM_LEVELS_AUTO);
    for (std::size_t i = 0; i < table.count; ++i) {
        const MenuResource& item = table.items[i];
        if (item.flags & MF_SEPARATOR)
            menu.addSeparator();
        else
            menu.addAction(QString::fromUtf8(item.text))->setData(item.id);
    }
    QWidget* button = Item(IDC_LEVELS_AUTO);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    if (QAction* chosen = menu.exec(at))
        OnCommand(chosen->data().toUInt());
}

namespace {

// A level of a deep picture's 65536-level histogram on the page's 0..255 scale.
int ToPageLevel(int level, bool deep)
{
    return deep ? static_cast<int>(static_cast<long long>(level) * 255 / 65535) : level;
}

} // namespace

void CExposureLevelsDlg::OnAutoContrast()
{
    IFilterCB* host = GetHost();
    Dib* source = host ? host->GetSourceDib(FALSE) : nullptr;
    const Histogram* counts = host ? host->GetHistogram(nullptr) : nullptr;
    int black = 0, white = 0;
    if (!source || !source->header ||
        !FindLevelPointsFromHistogram(source->header, source->bits, &black, &white, counts, clipTolerance_,
                                      clipTolerance_, nullptr, nullptr))
        return;
    const bool deep = source->IsDeep();
    const int c = ExposureLevelsSettings::kLuminance;
    values_.black[c] = ToPageLevel(black, deep);
    values_.white[c] = ToPageLevel(white, deep);
    values_.gamma[c] = 1.0;
    values_.ClampChannel(c);
    SetChannel(c);
    SelectListEntry(c);
    RefreshDisplay();
    RefreshFields();
    AskForPreview();
}

void CExposureLevelsDlg::OnAutoColourContrast()
{
    IFilterCB* host = GetHost();
    Dib* source = host ? host->GetSourceDib(FALSE) : nullptr;
    int black[3] = {}, white[3] = {}; // by channel index: red, blue, green
    if (!source || !source->header ||
        !FindShadowHighlightColors(source->header, source->bits, &black[0], &white[0], &black[2], &white[2], &black[1],
                                   &white[1], clipTolerance_, clipTolerance_, nullptr, nullptr))
        return;
    for (int c = 0; c < 3; ++c) {
        values_.black[c] = black[c];
        values_.white[c] = white[c];
        values_.ClampChannel(c);
    }
    SetChannel(0);
    SelectListEntry(0);
    RefreshDisplay();
    RefreshFields();
    AskForPreview();
}

// The levels of a deep picture's histogram are brought to the page's scale here as in the
// contrast command; taken as they are they would all clamp to 255.
void CExposureLevelsDlg::OnAutoColourBrightness()
{
    IFilterCB* host = GetHost();
    Dib* source = host ? host->GetSourceDib(FALSE) : nullptr;
    const Histogram* counts = host ? host->GetHistogram(nullptr) : nullptr;
    int black[3] = {}, white[3] = {};
    if (!source || !source->header ||
        !FindChannelLevelPointsFromHistogram(source->header, source->bits, &black[0], &white[0], &black[2], &white[2],
                                             &black[1], &white[1], counts, clipTolerance_, clipTolerance_, nullptr,
                                             nullptr))
        return;
    const bool deep = source->IsDeep();
    for (int c = 0; c < 3; ++c) {
        values_.black[c] = ToPageLevel(black[c], deep);
        values_.white[c] = ToPageLevel(white[c], deep);
        values_.gamma[c] = 1.0;
        values_.ClampChannel(c);
    }
    SetChannel(0);
    SelectListEntry(0);
    RefreshDisplay();
    RefreshFields();
    AskForPreview();
}

// The dialog opens at 0.50 whatever the last tolerance was; the shares then clip the new
// tolerance at both ends of the shown channel.
void CExposureLevelsDlg::OnTolerance()
{
    CExposureLevelsToleranceDlg dialog(0.5, 10, this);
    if (toleranceRunner_ && toleranceRunner_(dialog) == IDOK)
        clipTolerance_ = dialog.Value();
    SetEditText(IDC_LEVELS_BLACK_SHARE, Fixed(clipTolerance_));
    SetEditText(IDC_LEVELS_WHITE_SHARE, Fixed(clipTolerance_));
    RefreshDisplay();
    RefreshFields();
}

// ---- The warning box -------------------------------------------------------------------------------

BOOL CExposureLevelsDlg::IsWarningTicked()
{
    auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING));
    return box && box->isChecked() ? TRUE : FALSE;
}

void CExposureLevelsDlg::SetWarningBox(BOOL ticked)
{
    if (auto* box = qobject_cast<QAbstractButton*>(Item(IDC_EXPOSURE_WARNING)))
        box->setChecked(ticked != 0);
}

void CExposureLevelsDlg::AskForPreview()
{
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}
