#include "editing/pages/RedeyeDlg.h"

#include "core/RegKey.h"
#include "editing/manager/CommandDocument.h"
#include "editing/tools/PickingTools.h"
#include "editing/tools/RedeyeTool.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>

#include <iterator>
#include <memory>

namespace {

enum : UINT {
    IDD_REDEYE_PAGE = 26023,
    IDS_REDEYE_NAME = 26621,
    IDS_AMOUNT = 26723,
};
enum : int {
    IDC_REDEYE_AMOUNT = 26363,
    IDC_REDEYE_COLOR = 26369,
    IDC_REDEYE_OUTLINE = 26407,
};

constexpr char kSettingsKey[] = "Software\\Qor Systems\\Fenwork\\Version 1.0";
constexpr char kOutlineValue[] = "Redeye-ShowOutline";

const StringResource kRedeyeStrings[] = {
    {IDS_REDEYE_NAME, "紅眼"},
    {IDS_AMOUNT, "數值"},
};

constexpr DWORD kRedeyeChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
const DialogItemResource kRedeyeItems[] = {
    {"Static",
     "若要去除紅眼， 可按下滑鼠並拖選紅眼區域, "
     "然後改變\"數值\"滑桿直到消除紅眼，再按一下套用，如此這般重復修改每個紅眼。",
     -1, 7, 4, 182, 40, WS_VISIBLE},
    {"CFancySlider", "", IDC_REDEYE_AMOUNT, 5, 46, 186, 30, kRedeyeChild},
    {"Static", "眼睛顏色:", -1, 7, 84, 50, 8, WS_VISIBLE},
    {"ComboBox", "", IDC_REDEYE_COLOR, 60, 82, 80, 80, kRedeyeChild | CBS_DROPDOWNLIST},
    {"Button", "顯示輪廓(&S)", IDC_REDEYE_OUTLINE, 7, 100, 100, 10, kRedeyeChild | BS_AUTOCHECKBOX},
};
const DialogResource kRedeyePage = {
    "", 0, 0, 196, 116, DS_SETFONT, "MS Shell Dlg", 8, kRedeyeItems, std::size(kRedeyeItems)};

const char* const kEyeColors[] = {"藍色", "褐色", "綠色", "灰色", "自訂..."};

HINSTANCE RedeyeModule()
{
    static HINSTANCE module = [] {
        RegisterFancySliderClass();
        HINSTANCE m = RegisterStringTable("LumvexEditingRedeye", kRedeyeStrings);
        RegisterDialog(m, IDD_REDEYE_PAGE, kRedeyePage);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kRedeyeTemplatesListed = ListDialogTemplates([] { RedeyeModule(); });

std::string RedeyeText(UINT id)
{
    const char* text = FindResourceString(RedeyeModule(), id);
    return text ? text : "";
}

using Picture = std::unique_ptr<Dib, void (*)(Dib*)>;

} // namespace

CRedeyeDlg::CRedeyeDlg() : CTabFilterPage(IDD_REDEYE_PAGE)
{
    customColors_.fill(0xFFFFFF);
}

CRedeyeDlg::~CRedeyeDlg()
{
    WriteOutlinePreference();
}

BOOL CRedeyeDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(RedeyeModule(), parent);
}

BOOL CRedeyeDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 196;
    info->PreviewFlags = 21;
    CopyFilterName(info->Name, RedeyeText(IDS_REDEYE_NAME));
    return TRUE;
}

int CRedeyeDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, RedeyeText(IDS_REDEYE_NAME));
}

CRedeyeTool* CRedeyeDlg::Tool()
{
    IFilterCB* host = GetHost();
    return host ? dynamic_cast<CRedeyeTool*>(host->GetTool()) : nullptr;
}

BOOL CRedeyeDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    auto* colours = qobject_cast<QComboBox*>(Item(IDC_REDEYE_COLOR));
    for (const char* name : kEyeColors)
        colours->addItem(QString::fromUtf8(name));
    colours->setCurrentIndex(0);
    amount_.SubclassDlgItem(IDC_REDEYE_AMOUNT, this);
    amount_.Configure(SliderEditSettings{RedeyeText(IDS_AMOUNT), 0, 255, 128, 0});
    amount_.CreateChildren();
    if (IFilterCB* host = GetHost())
        host->SelectTool(kRedeyeToolId);
    CRedeyeTool* tool = Tool();
    if (tool) {
        tool->Attach(this);
        tool->showCorrection = 0;
    }
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kSettingsKey);
    const BOOL outline = key.ReadDword(kOutlineValue, 1) != 0;
    CheckDlgButton(this, IDC_REDEYE_OUTLINE, outline ? BST_CHECKED : BST_UNCHECKED);
    outlineRead_ = true;
    if (tool) {
        tool->SetShowOutline(outline);
        tool->showCorrection = 1;
        tool->SetAmount(amount_.GetPos());
    }
    Commands().On(IDC_REDEYE_OUTLINE, [this] { ClickShowOutline(); });
    return TRUE;
}

void CRedeyeDlg::WriteOutlinePreference()
{
    if (!outlineRead_)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kSettingsKey);
    key.WriteDword(kOutlineValue, IsDlgButtonChecked(this, IDC_REDEYE_OUTLINE) == BST_CHECKED ? 1 : 0);
}

void CRedeyeDlg::ClickShowOutline()
{
    if (CRedeyeTool* tool = Tool())
        tool->SetShowOutline(IsDlgButtonChecked(this, IDC_REDEYE_OUTLINE) == BST_CHECKED);
}

void CRedeyeDlg::ChooseColor(int index)
{
    auto* colours = qobject_cast<QComboBox*>(Item(IDC_REDEYE_COLOR));
    if (colours && index >= 0 && index < colours->count())
        colours->setCurrentIndex(index);
    CRedeyeTool* tool = Tool();
    if (index != kCustomColor) {
        if (tool)
            tool->SetEyeColor(index);
        return;
    }
    COLORREF chosen = customColor_;
    if (!RunColorDialog(this, customColor_, chosen, customColors_)) {
        // Cancelled: the list shows the method the tool still has.
        if (colours && tool)
            colours->setCurrentIndex(tool->eyeColor);
        return;
    }
    customColor_ = chosen;
    if (tool)
        tool->SetCustomColor(customColor_);
}

void CRedeyeDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_REDEYE_COLOR && code == CBN_SELCHANGE)
        ChooseColor(qobject_cast<QComboBox*>(Item(IDC_REDEYE_COLOR))->currentIndex());
}

LRESULT CRedeyeDlg::WindowProc(Message& message)
{
    if (message.message == WM_SLIDEREDIT_CHANGED) {
        if (CRedeyeTool* tool = Tool())
            tool->SetAmount(amount_.GetPos());
        return 0;
    }
    return CTabFilterPage::WindowProc(message);
}

void CRedeyeDlg::ResetSettings()
{
    if (CRedeyeTool* tool = Tool())
        tool->AttachView(nullptr);
}

BOOL CRedeyeDlg::IsModified()
{
    CRedeyeTool* tool = Tool();
    if (!tool)
        return FALSE;
    const RECT r = tool->GetEyeRect();
    return r.right > r.left && r.bottom > r.top;
}

void CRedeyeDlg::RefreshFromCurrentImage()
{
    IFilterCB* host = GetHost();
    if (host && host->GetHostKind() != 1 && host->GetSourceDib(FALSE))
        if (CRedeyeTool* tool = Tool())
            tool->AttachView(nullptr);
}

BOOL CRedeyeDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                              void* progressContext, const RenderOptions*)
{
    CRedeyeTool* tool = Tool();
    if (!source || !source->header || !result || !tool)
        return FALSE;
    const RECT r = tool->GetEyeRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return FALSE;
    Picture region(NewDib(w, h, source->header->biBitCount), DeleteDib);
    if (!region)
        return FALSE;
    PasteDibAt(region.get(), source, POINT{-r.left, -r.top}, nullptr, nullptr);
    Picture corrected(RemoveRedEyeDib(region.get(), amount_.GetPos(), RECT{0, 0, w, h}, tool->eyeColor,
                                      tool->customColor, progress, progressContext),
                      DeleteDib);
    if (!corrected)
        return FALSE;
    auto* copy = new Dib;
    if (!copy->Assign(*source)) {
        delete copy;
        return FALSE;
    }
    PasteDibAt(copy, corrected.get(), POINT{r.left, r.top}, nullptr, nullptr);
    *result = copy;
    return TRUE;
}

// ---- The document -----------------------------------------------------------------------------

void CRedeyeDlg::WriteSettingsDocument(std::string* out)
{
    auto* colours = qobject_cast<QComboBox*>(Item(IDC_REDEYE_COLOR));
    CommandDocument document;
    document.CreateCommandDocument("Redeye");
    document.SetIntParameter("Amount", amount_.GetPos());
    document.SetIntParameter("Color", colours ? colours->currentIndex() : 0);
    document.SetIntParameter("ShowOutline", IsDlgButtonChecked(this, IDC_REDEYE_OUTLINE) == BST_CHECKED);
    document.SetIntParameter("CustomColor", static_cast<int>(customColor_));
    document.Write(*out);
}

void CRedeyeDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    if (settings)
        document.ReadSettings(*settings);
    const auto read = [&document](const char* id) {
        int value = 0;
        document.GetIntParameter(id, &value);
        return value;
    };
    const int colour = read("Color"), amount = read("Amount"), outline = read("ShowOutline");
    if (auto* colours = qobject_cast<QComboBox*>(Item(IDC_REDEYE_COLOR));
        colours && colour >= 0 && colour < colours->count())
        colours->setCurrentIndex(colour);
    amount_.SetPos(amount);
    CheckDlgButton(this, IDC_REDEYE_OUTLINE, outline ? BST_CHECKED : BST_UNCHECKED);
    if (CRedeyeTool* tool = Tool()) {
        tool->SetEyeColor(colour);
        tool->SetAmount(amount);
        tool->SetShowOutline(outline);
        if (colour == kCustomColor)
            tool->SetCustomColor(static_cast<COLORREF>(read("CustomColor")));
    }
    if (IFilterCB* host = GetHost())
        host->RequestPreview(FALSE);
}

// ---- The sheet --------------------------------------------------------------------------------

CRedEyeDlgParent::CRedEyeDlgParent(int pixelFormat) : CTabFilterSheet("Redeye")
{
    if (page_.SupportsPixelFormat(pixelFormat))
        AddPage(&page_);
}
