#include "editing/pages/RotatePages.h"

#include "controls/SpinButton.h"
#include "editing/manager/CommandDocument.h"
#include "editing/manager/EditMgr.h"
#include "editing/pages/PageSupport.h"
#include "editing/tools/PickingTools.h"
#include "editing/tools/RotateAngleTool.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Convert.h"
#include "imaging/Geometry.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

using namespace pagesupport;

namespace {

enum : UINT {
    IDD_ROTATE_PAGE = 26006,
    IDD_FLIP_PAGE = 26025,
    IDS_ROTATE = 26628,
    IDS_FLIP = 26647,
    IDS_ROTATE_PRESET_KEY = 26749,
    IDS_PRESET_90 = 26687,
    IDS_PRESET_UPSIDE_DOWN = 26688,
    IDS_PRESET_45 = 26689,
    IDS_PRESET_MIRROR = 26690,
};
enum : int {
    IDC_NO_TURN = 26415,
    IDC_TURN_LEFT = 26384,
    IDC_UPSIDE_DOWN = 26385,
    IDC_TURN_RIGHT = 26386,
    IDC_CUSTOM = 26387,
    IDC_DIAL = 26388,
    IDC_ANGLE_BOX = 26431,
    IDC_ANGLE_SPIN = 26433,
    IDC_BACKGROUND_LABEL = 26450,
    IDC_BACKGROUND = 26412,
    IDC_STRAIGHTEN_VERTICAL = 26448,
    IDC_STRAIGHTEN_HORIZONTAL = 26449,
    IDC_FLIP_VERTICAL = 26416,
    IDC_FLIP_HORIZONTAL = 26417,
};

constexpr int kRadios[] = {IDC_NO_TURN, IDC_TURN_LEFT, IDC_UPSIDE_DOWN, IDC_TURN_RIGHT, IDC_CUSTOM};
constexpr const char* kRadioTexts[] = {"0", "90", "180", "270", nullptr};
// Below this remainder of a quarter turn an angle is a quarter turn.
constexpr double kQuarterSlack = 0.01;

const StringResource kRotateStrings[] = {
    {IDS_ROTATE, "旋轉"},
    {IDS_FLIP, "翻轉"},
    {IDS_ROTATE_PRESET_KEY, "旋轉 2"},
    {IDS_PRESET_90, "90 度"},
    {IDS_PRESET_UPSIDE_DOWN, "顛倒"},
    {IDS_PRESET_45, "45 度"},
    {IDS_PRESET_MIRROR, "鏡像"},
};

constexpr DWORD kRotateChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr DWORD kRotateRadio = kRotateChild | BS_RADIOBUTTON;
const DialogItemResource kRotateItems[] = {
    {"Button", "不旋轉", IDC_NO_TURN, 7, 36, 80, 10, kRotateRadio | DWORD{WS_GROUP}},
    {"Button", "左轉 90 度", IDC_TURN_LEFT, 7, 50, 80, 10, kRotateRadio},
    {"Button", "180 度", IDC_UPSIDE_DOWN, 7, 64, 80, 10, kRotateRadio},
    {"Button", "右轉 90 度", IDC_TURN_RIGHT, 7, 78, 80, 10, kRotateRadio},
    {"Button", "自訂角度", IDC_CUSTOM, 7, 92, 80, 10, kRotateRadio},
    {"Static", "角度", -1, 110, 36, 40, 8, WS_VISIBLE},
    {"AngleControl", "", IDC_DIAL, 110, 46, 40, 40, kRotateChild},
    {"Edit", "", IDC_ANGLE_BOX, 90, 91, 40, 13, kRotateChild | DWORD{WS_BORDER}},
    {"msctls_updown32", "", IDC_ANGLE_SPIN, 130, 91, 10, 13, kRotateChild},
    {"Static", "背景顏色", IDC_BACKGROUND_LABEL, 7, 112, 60, 8, WS_VISIBLE},
    {"ColorPicker", "", IDC_BACKGROUND, 70, 110, 30, 13, kRotateChild},
    {"Static", "在圖像上畫一條線，以之為準將圖像取直或取平。", -1, 7, 130, 140, 20, WS_VISIBLE},
    {"Button", "|", IDC_STRAIGHTEN_VERTICAL, 150, 130, 18, 18, kRotateChild | BS_AUTOCHECKBOX},
    {"Button", "-", IDC_STRAIGHTEN_HORIZONTAL, 170, 130, 18, 18, kRotateChild | BS_AUTOCHECKBOX},
};
const DialogItemResource kFlipItems[] = {
    {"Button", "垂直翻轉", IDC_FLIP_VERTICAL, 7, 36, 100, 10, kRotateChild | BS_AUTOCHECKBOX},
    {"Button", "水平翻轉", IDC_FLIP_HORIZONTAL, 7, 50, 100, 10, kRotateChild | BS_AUTOCHECKBOX},
};
const DialogResource kRotate = {
    "", 0, 0, 196, 156, DS_SETFONT, "MS Shell Dlg", 8, kRotateItems, std::size(kRotateItems)};
const DialogResource kFlip = {"", 0, 0, 196, 70, DS_SETFONT, "MS Shell Dlg", 8, kFlipItems, std::size(kFlipItems)};

HINSTANCE RotateModule()
{
    static HINSTANCE module = [] {
        RegisterAngleControlClass();
        RegisterColorPickerClasses();
        HINSTANCE m = RegisterStringTable("LumvexEditingRotate", kRotateStrings);
        RegisterDialog(m, IDD_ROTATE_PAGE, kRotate);
        RegisterDialog(m, IDD_FLIP_PAGE, kFlip);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kRotateTemplatesListed = ListDialogTemplates([] { RotateModule(); });

std::string RotateText(UINT id)
{
    const char* text = FindResourceString(RotateModule(), id);
    return text ? text : "";
}

std::string WrittenRotation(CommandDocument& document)
{
    std::string text;
    document.Write(text);
    return text;
}

struct FreeRotatedDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using HeldRotation = std::unique_ptr<Dib, FreeRotatedDib>;

bool IsQuarterTurn(double angle)
{
    return std::fmod(angle, 90.0) < kQuarterSlack;
}

Dib* TurnFreely(const Dib* source, double turn, COLORREF background, ProgressFn progress, void* context)
{
    const PixelFormat format = source->GetPixelFormat();
    if (format == PF_RGB24 || format == PF_RGB48 || format == PF_GREY16)
        return RotateDibByAngle(source, turn, true, background, progress, context);
    HeldRotation colour(ConvertDibToFormat(const_cast<Dib*>(source), PF_RGB24, progress, context, nullptr, 0));
    if (!colour || colour.get() == source)
        return nullptr;
    HeldRotation turned(RotateDibByAngle(colour.get(), turn, true, background, progress, context));
    if (!turned)
        return nullptr;
    const int colours = static_cast<int>(GetDibColorCount(source->header));
    Dib* back = ConvertDibToFormat(turned.get(), format, progress, context,
                                   colours ? source->GetColorTable() : nullptr, colours);
    if (back == turned.get())
        return turned.release();
    return back;
}

} // namespace

double NormalizeAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

double ReadAngleText(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        if (c == ',')
            c = '.';
    std::size_t at = s.find_first_not_of(" \t");
    if (at == std::string::npos)
        return 0.0;
    if (s[at] == '+')
        ++at;
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data() + at, s.data() + s.size(), value);
    if (error != std::errc())
        return 0.0;
    return NormalizeAngle(value);
}

// ---- Rotate -----------------------------------------------------------------------------------

CRotateAngleDlg::CRotateAngleDlg() : CTabFilterPage(IDD_ROTATE_PAGE)
{
    for (int i = 0; i < 5; ++i)
        Commands().On(static_cast<UINT>(kRadios[i]), [this, i] { ChooseRadio(i); });
    Commands().On(IDC_STRAIGHTEN_VERTICAL, [this] { StartStraighten(false); });
    Commands().On(IDC_STRAIGHTEN_HORIZONTAL, [this] { StartStraighten(true); });
}

BOOL CRotateAngleDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(RotateModule(), parent);
}

BOOL CRotateAngleDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 37;
    CopyFilterName(info->Name, RotateText(IDS_ROTATE));
    return TRUE;
}

int CRotateAngleDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, RotateText(IDS_ROTATE));
}

int CRotateAngleDlg::GetPresetKey(char* buffer)
{
    return CopyFilterName(buffer, RotateText(IDS_ROTATE_PRESET_KEY));
}

CRotateAngleTool* CRotateAngleDlg::Tool()
{
    IFilterCB* host = GetHost();
    return host ? dynamic_cast<CRotateAngleTool*>(host->GetTool()) : nullptr;
}

BOOL CRotateAngleDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (auto* box = qobject_cast<QLineEdit*>(Item(IDC_ANGLE_BOX)))
        // Three whole digits and two decimals, no sign, when typed.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}([.,][0-9]{0,2})?"), box));
    // The up-down control steps the box in whole degrees (wrapping round, see WindowProc).
    auto* spin = new CSpinButtonCtrl;
    if (ReplaceDlgItem(this, IDC_ANGLE_SPIN, spin)) {
        spin->SetRange(0, 359);
        spin->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_ANGLE_BOX)));
        spin->SetBuddyInt(true);
    } else {
        delete spin;
    }
    if (QWidget* picker = Item(IDC_BACKGROUND))
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, static_cast<LPARAM>(background_));
    CheckButton(this, IDC_NO_TURN, true);
    radio_ = kNoTurn;
    RadioUpdate();
    if (QWidget* dial = Item(IDC_DIAL))
        SendMessage(WindowHandle(dial), ANG_SETNOTIFYMODE, 0, 1);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(IDC_ANGLE_SPIN)))
        spin->SetPos(0);
    return TRUE;
}

void CRotateAngleDlg::SetDial(double degrees)
{
    if (QWidget* dial = Item(IDC_DIAL)) {
        double value = degrees;
        SendMessage(WindowHandle(dial), ANG_SETDEGREESF, 0, reinterpret_cast<LPARAM>(&value));
        dial->update();
    }
}

void CRotateAngleDlg::EndStraighten()
{
    if (inProgress_)
        return;
    if (CRotateAngleTool* tool = Tool()) {
        tool->lineMode = CRotateAngleTool::kNoLine;
        tool->SetActive(FALSE);
    }
    CheckButton(this, IDC_STRAIGHTEN_VERTICAL, false);
    CheckButton(this, IDC_STRAIGHTEN_HORIZONTAL, false);
}

void CRotateAngleDlg::UpdateBackgroundEnable()
{
    auto* manager = dynamic_cast<IEditMgr*>(GetHost());
    const bool enable = !(manager && manager->HasMask());
    if (QWidget* picker = Item(IDC_BACKGROUND))
        SendMessage(WindowHandle(picker), CPK_SETENABLED, 0, enable ? 1 : 0);
    EnableDlgItem(this, IDC_BACKGROUND_LABEL, enable);
    if (QWidget* dial = Item(IDC_DIAL))
        dial->update();
}

void CRotateAngleDlg::RadioUpdate()
{
    EndStraighten();
    for (const int id : kRadios)
        CheckButton(this, id, false);
    UpdateBackgroundEnable();
    if (radio_ < kNoTurn || radio_ > kCustom)
        radio_ = kNoTurn;
    CheckButton(this, kRadios[radio_], true);
    if (kRadioTexts[radio_])
        SetDlgItemText(this, IDC_ANGLE_BOX, kRadioTexts[radio_]);
    AskForPreview(GetHost());
    update();
}

void CRotateAngleDlg::ChooseRadio(int index)
{
    radio_ = index;
    RadioUpdate();
}

void CRotateAngleDlg::WriteBoxFromAngle()
{
    char text[64];
    // The box shows two decimals, as many as it lets the user type.
    std::snprintf(text, sizeof text, "%.2f", angle_);
    echo_ = true;
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(IDC_ANGLE_SPIN)))
        spin->SetPos(static_cast<int>(angle_ + 0.5));
    echo_ = false;
    SetDlgItemText(this, IDC_ANGLE_BOX, text);
}

void CRotateAngleDlg::SelectCustomIfFree(double angle)
{
    if (std::fmod(angle, 90.0) < kQuarterSlack || ButtonChecked(this, IDC_CUSTOM))
        return;
    CheckButton(this, IDC_CUSTOM, true);
    radio_ = kCustom;
    RadioUpdate();
}

void CRotateAngleDlg::AngleBoxChanged()
{
    EndStraighten();
    angle_ = ReadAngleText(GetDlgItemText(this, IDC_ANGLE_BOX));
    SetDial(NormalizeAngle(angle_ + 90.0));
    SelectCustomIfFree(angle_);
    AskForPreview(GetHost());
}

void CRotateAngleDlg::DialChanged(double degrees)
{
    EndStraighten();
    const double a = NormalizeAngle(degrees - 90.0);
    if (std::fabs(a - angle_) < kQuarterSlack)
        return;
    angle_ = a;
    SelectCustomIfFree(a);
    WriteBoxFromAngle();
    AskForPreview(GetHost());
}

void CRotateAngleDlg::StartStraighten(bool horizontal)
{
    inProgress_ = true;
    verticalLine_ = !horizontal;
    if (!ButtonChecked(this, IDC_CUSTOM)) {
        CheckButton(this, IDC_CUSTOM, true);
        radio_ = kCustom;
        RadioUpdate();
    }
    if (CRotateAngleTool* tool = Tool()) {
        tool->lineMode = horizontal ? CRotateAngleTool::kHorizontalLine : CRotateAngleTool::kVerticalLine;
        tool->SetActive(TRUE);
    }
    angle_ = 0;
    radio_ = kCustom;
    WriteBoxFromAngle();
    CheckButton(this, horizontal ? IDC_STRAIGHTEN_VERTICAL : IDC_STRAIGHTEN_HORIZONTAL, false);
    CheckButton(this, horizontal ? IDC_STRAIGHTEN_HORIZONTAL : IDC_STRAIGHTEN_VERTICAL, true);
    if (QWidget* dial = Item(IDC_DIAL))
        dial->update();
    inProgress_ = false;
}

void CRotateAngleDlg::OnSubjectChanged(int code, const void* data)
{
    if (code != 0 || !data)
        return;
    const double x = *static_cast<const double*>(data);
    if (verticalLine_)
        angle_ = x == 0 ? 90.0 : x > 0 ? 270.0 + x : x + 90.0;
    else
        angle_ = x + 360.0;
    CheckButton(this, IDC_STRAIGHTEN_VERTICAL, false);
    CheckButton(this, IDC_STRAIGHTEN_HORIZONTAL, false);
    WriteBoxFromAngle();
    EndStraighten();
    AskForPreview(GetHost());
    UpdateBackgroundEnable();
    update();
}

void CRotateAngleDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_ANGLE_BOX && code == EN_CHANGE && !echo_)
        AngleBoxChanged();
}

LRESULT CRotateAngleDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_NOTIFY:
        if (const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
            notice && notice->hdr.code == UDN_DELTAPOS && notice->hdr.idFrom == IDC_ANGLE_SPIN) {
            // Past either end the steps go round: 359 up to 0, 0 down to 359.
            const int stepped = notice->iPos + notice->iDelta;
            if (stepped >= 0 && stepped <= 359)
                return 0;
            const int wrapped = stepped < 0 ? 359 : 0;
            if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(Item(IDC_ANGLE_SPIN)))
                spin->SetPos(wrapped);
            SetDlgItemText(this, IDC_ANGLE_BOX, std::to_string(wrapped).c_str());
            return 1;
        }
        return CTabFilterPage::WindowProc(message);
    case WM_CTRL_CHANGED:
        if (message.lParam)
            DialChanged(*reinterpret_cast<const double*>(message.lParam));
        return 0;
    case CPK_COLORCHANGED:
        if (QWidget* picker = Item(IDC_BACKGROUND))
            background_ = static_cast<COLORREF>(SendMessage(WindowHandle(picker), CPK_GETCOLOR, 0, 0));
        AskForPreview(GetHost());
        return 0;
    default:
        return CTabFilterPage::WindowProc(message);
    }
}

void CRotateAngleDlg::OnPageActivated()
{
    if (IFilterCB* host = GetHost()) {
        host->SelectTool(kRotateAngleToolId);
        if (CEditViewTool* tool = host->GetTool())
            tool->Attach(this);
    }
    CheckButton(this, IDC_STRAIGHTEN_VERTICAL, false);
    CheckButton(this, IDC_STRAIGHTEN_HORIZONTAL, false);
}

void CRotateAngleDlg::ResetSettings()
{
    for (const int id : kRadios)
        CheckButton(this, id, id == IDC_NO_TURN);
    angle_ = 0;
    radio_ = kNoTurn;
    SetDial(90.0);
    WriteBoxFromAngle();
    UpdateBackgroundEnable();
    AskForPreview(GetHost());
}

BOOL CRotateAngleDlg::IsModified()
{
    return std::fabs(angle_) >= kQuarterSlack;
}

BOOL CRotateAngleDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                   void* progressContext, const RenderOptions*)
{
    if (!source || !source->header || !result)
        return FALSE;
    const double angle = NormalizeAngle(angle_);
    if (IsQuarterTurn(angle))
        return TakeResult(
            RotateDibQuarterTurns(source, 360 - static_cast<int>(angle + 0.5), progress, progressContext), result);
    const double turn = NormalizeAngle(360.0 - angle);
    return TakeResult(TurnFreely(source, turn, background_, progress, progressContext), result);
}

void CRotateAngleDlg::WriteSettingsDocument(std::string* out)
{
    CommandDocument document;
    document.CreateCommandDocument("AngleRotate");
    document.SetIntParameter("AngleRadio", radio_);
    document.SetFloatParameter("Angle", std::floor(angle_ * 100 + 0.5) / 100);
    document.SetIntParameter("Color", static_cast<int>(background_));
    document.SetStringParameter("CustomAngle", GetDlgItemText(this, IDC_ANGLE_BOX).c_str());
    document.Write(*out);
}

void CRotateAngleDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    radio_ = ReadInt(document, "AngleRadio");
    double stored = 0;
    document.GetFloatParameter("Angle", &stored);
    char custom[9] = {};
    document.GetStringParameter("CustomAngle", custom, sizeof custom);
    background_ = static_cast<COLORREF>(ReadInt(document, "Color"));
    if (QWidget* picker = Item(IDC_BACKGROUND))
        SendMessage(WindowHandle(picker), CPK_SETCOLOR, 0, static_cast<LPARAM>(background_));
    RadioUpdate();
    SetDlgItemText(this, IDC_ANGLE_BOX, custom);
    // The stored angle wins over the box and the radio.
    angle_ = NormalizeAngle(stored);
    AskForPreview(GetHost());
}

void CRotateAngleDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    struct Preset {
        UINT name;
        int radio;
        double angle;
        const char* text;
    };
    static constexpr Preset kPresets[] = {
        {IDS_PRESET_90, kTurnRight, 90, "90.00"},
        {IDS_PRESET_UPSIDE_DOWN, kUpsideDown, 180, "180.00"},
        {IDS_PRESET_45, kCustom, 45, "45.00"},
    };
    for (const Preset& p : kPresets) {
        CommandDocument document;
        document.CreateCommandDocument("AngleRotate");
        document.SetIntParameter("AngleRadio", p.radio);
        document.SetFloatParameter("Angle", p.angle);
        document.SetIntParameter("Color", 0);
        document.SetStringParameter("CustomAngle", p.text);
        AddPresetDocument(list, RotateText(p.name), WrittenRotation(document));
    }
}

// ---- Flip -------------------------------------------------------------------------------------

CFlipDlg::CFlipDlg() : CTabFilterPage(IDD_FLIP_PAGE)
{
    for (const int id : {IDC_FLIP_VERTICAL, IDC_FLIP_HORIZONTAL})
        Commands().On(static_cast<UINT>(id), [this] { AskForPreview(GetHost()); });
}

BOOL CFlipDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(RotateModule(), parent);
}

BOOL CFlipDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 71;
    info->PreviewFlags = 37;
    CopyFilterName(info->Name, RotateText(IDS_FLIP));
    return TRUE;
}

int CFlipDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, RotateText(IDS_FLIP));
}

BOOL CFlipDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    CheckButton(this, IDC_FLIP_VERTICAL, false);
    CheckButton(this, IDC_FLIP_HORIZONTAL, false);
    return TRUE;
}

BOOL CFlipDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                            void* progressContext, const RenderOptions*)
{
    if (!source || !source->header || !result)
        return FALSE;
    return TakeResult(FlipDib(source, ButtonChecked(this, IDC_FLIP_HORIZONTAL), ButtonChecked(this, IDC_FLIP_VERTICAL), progress,
                              progressContext),
                      result);
}

void CFlipDlg::WriteSettingsDocument(std::string* out)
{
    CommandDocument document;
    document.CreateCommandDocument("Flip");
    document.SetIntParameter("Vertical", ButtonChecked(this, IDC_FLIP_VERTICAL) ? 1 : 0);
    document.SetIntParameter("Horizontal", ButtonChecked(this, IDC_FLIP_HORIZONTAL) ? 1 : 0);
    document.Write(*out);
}

void CFlipDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    CheckButton(this, IDC_FLIP_HORIZONTAL, ReadInt(document, "Horizontal") != 0);
    CheckButton(this, IDC_FLIP_VERTICAL, ReadInt(document, "Vertical") != 0);
    AskForPreview(GetHost());
}

void CFlipDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    CommandDocument document;
    document.CreateCommandDocument("Flip");
    document.SetIntParameter("Vertical", 0);
    document.SetIntParameter("Horizontal", 1);
    AddPresetDocument(list, RotateText(IDS_PRESET_MIRROR), WrittenRotation(document));
}

void CFlipDlg::ResetSettings()
{
    CheckButton(this, IDC_FLIP_VERTICAL, false);
    CheckButton(this, IDC_FLIP_HORIZONTAL, false);
    AskForPreview(GetHost());
}

BOOL CFlipDlg::IsModified()
{
    return ButtonChecked(this, IDC_FLIP_VERTICAL) || ButtonChecked(this, IDC_FLIP_HORIZONTAL);
}

// ---- The sheet --------------------------------------------------------------------------------

CRotateDlg::CRotateDlg(int pixelFormat) : CTabFilterSheet("Rotate/Flip")
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&rotate_, &flip_})
        if (page->SupportsPixelFormat(pixelFormat))
            AddPage(page);
}
