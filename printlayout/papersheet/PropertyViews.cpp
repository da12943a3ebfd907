#include "printlayout/papersheet/PropertyViews.h"

#include "platform/ui/DialogTemplateList.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/papersheet/PaperSheetPage.h"
#include "printlayout/papersheet/PaperSheetStrings.h"
#include "printlayout/papersheet/PaperTypes.h"

#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLocale>

#include <cstdio>
#include <mutex>
#include <strings.h>

namespace papersheet {

namespace {

constexpr DWORD kLabel = WS_VISIBLE;
constexpr DWORD kChild = kLabel | WS_TABSTOP;

const DialogItemResource kFullItems[] = {
    {"Static", "", IDC_NAME_LABEL, 7, 7, 150, 10, kLabel},
    {"Static", "", IDC_SIZE_LABEL, 7, 20, 150, 10, kLabel},
    {"Button", "方向", IDC_ORIENTATION_GROUP, 7, 35, 150, 38, kLabel | BS_GROUPBOX},
    {"Button", "直印(&P)", IDC_PORTRAIT, 14, 47, 70, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "橫印(&L)", IDC_LANDSCAPE, 14, 59, 70, 10, kChild | BS_AUTORADIOBUTTON},
    {"Button", "頁面顏色", IDC_COLOR_GROUP, 7, 78, 150, 28, kLabel | BS_GROUPBOX},
    {"Button", "選用背景顏色(&B)", IDC_USE_BGCOLOR, 14, 90, 90, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "", IDC_COLOR, 110, 88, 40, 14, kChild | BS_PUSHBUTTON},
    {"Button", "紙張大小管理", IDC_SIZE_GROUP, 7, 111, 150, 30, kLabel | BS_GROUPBOX},
    {"Button", "新增尺寸...", IDC_NEW_SIZE, 14, 122, 64, 14, kChild | BS_PUSHBUTTON},
    {"Button", "刪除尺寸", IDC_DELETE_SIZE, 86, 122, 64, 14, kChild | BS_PUSHBUTTON},
    {"Button", "確定", IDC_VIEW_OK, 50, 150, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDC_VIEW_CANCEL, 107, 150, 50, 14, kChild | BS_PUSHBUTTON},
};

const DialogItemResource kLimitedItems[] = {
    {"Static", "", IDC_NAME_LABEL, 7, 7, 150, 10, kLabel},
    {"Static", "", IDC_SIZE_LABEL, 7, 20, 150, 10, kLabel},
    {"Button", "方向", IDC_ORIENTATION_GROUP, 7, 35, 150, 38, kLabel | BS_GROUPBOX},
    {"Button", "直印(&P)", IDC_PORTRAIT, 14, 47, 70, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "橫印(&L)", IDC_LANDSCAPE, 14, 59, 70, 10, kChild | BS_AUTORADIOBUTTON},
    {"Button", "頁面顏色", IDC_COLOR_GROUP, 7, 78, 150, 28, kLabel | BS_GROUPBOX},
    {"Button", "選用背景顏色(&B)", IDC_USE_BGCOLOR, 14, 90, 90, 10, kChild | BS_AUTOCHECKBOX},
    {"Button", "", IDC_COLOR, 110, 88, 40, 14, kChild | BS_PUSHBUTTON},
    {"Button", "確定", IDC_VIEW_OK, 50, 115, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDC_VIEW_CANCEL, 107, 115, 50, 14, kChild | BS_PUSHBUTTON},
};

const DialogItemResource kCustomItems[] = {
    {"Static", "名稱:", -1, 7, 9, 40, 10, kLabel},
    {"Edit", "", IDC_NAME, 50, 7, 107, 13, kChild | WS_BORDER},
    {"Static", "寬度:", -1, 7, 27, 40, 10, kLabel},
    {"Edit", "", IDC_WIDTH, 50, 25, 80, 13, kChild | WS_BORDER},
    {"CFloatSpin", "", IDC_WIDTH_SPIN, 132, 25, 25, 13, kChild},
    {"Static", "高度:", -1, 7, 45, 40, 10, kLabel},
    {"Edit", "", IDC_HEIGHT, 50, 43, 80, 13, kChild | WS_BORDER},
    {"CFloatSpin", "", IDC_HEIGHT_SPIN, 132, 43, 25, 13, kChild},
    {"Static", "單位:", -1, 7, 63, 40, 10, kLabel},
    {"ComboBox", "", IDC_UNIT, 50, 61, 80, 13, kChild | CBS_DROPDOWNLIST},
    {"Button", "確定", IDC_VIEW_OK, 50, 85, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDC_VIEW_CANCEL, 107, 85, 50, 14, kChild | BS_PUSHBUTTON},
};

const DialogItemResource kAddItems[] = {
    {"Static", "名稱:", -1, 7, 9, 40, 10, kLabel},
    {"Edit", "", IDC_NAME, 50, 7, 110, 13, kChild | WS_BORDER},
    {"Static", "寬度:", -1, 7, 27, 40, 10, kLabel},
    {"Edit", "", IDC_WIDTH, 50, 25, 60, 13, kChild | WS_BORDER},
    {"Static", "高度:", -1, 7, 45, 40, 10, kLabel},
    {"Edit", "", IDC_HEIGHT, 50, 43, 60, 13, kChild | WS_BORDER},
    {"Static", "單位:", -1, 7, 63, 40, 10, kLabel},
    {"Edit", "", IDC_UNIT, 50, 61, 60, 13, kChild | WS_BORDER},
    {"ComboBox", "", IDC_UNIT_LIST, 50, 61, 60, 13, kChild | CBS_DROPDOWNLIST},
    {"Button", "確定", IDOK, 53, 85, 50, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDC_ADD_CANCEL, 110, 85, 50, 14, kChild | BS_PUSHBUTTON},
};

const DialogItemResource kContentItems[] = {
    {"Static", "", IDC_MARGINS_LABEL, 7, 7, 150, 52, kLabel},
};

template <std::size_t N>
DialogResource Form(const char* caption, short cx, short cy, const DialogItemResource (&items)[N])
{
    return {caption, 0, 0, cx, cy, DS_SETFONT, "MS Shell Dlg", 9, items, N};
}

std::string Printf(const char* format, auto... values)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string PageName(CPaperSheetPage& page)
{
    char name[512] = {};
    return page.GetName(name, sizeof name);
}

void ShowString(UINT id, UINT type = MB_OK)
{
    ResourceMessageBox(Module(), id, type);
}

void MessageWithCaption(const std::string& text, UINT captionId, UINT type)
{
    MessageBox(nullptr, text.c_str(), Text(captionId), type);
}

} // namespace

void RegisterDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource full = Form("", 164, 171, kFullItems);
        static const DialogResource limited = Form("", 164, 136, kLimitedItems);
        static const DialogResource custom = Form("", 164, 106, kCustomItems);
        static const DialogResource add = Form("添加紙張類型", 167, 106, kAddItems);
        static const DialogResource content = Form("頁面內容", 164, 62, kContentItems);
        RegisterDialog(Module(), IDD_PROPERTIES, full);
        RegisterDialog(Module(), IDD_PROPERTIES_LIMITED, limited);
        RegisterDialog(Module(), IDD_CUSTOM_PAGE, custom);
        RegisterDialog(Module(), IDD_ADD_PAPER_TYPE, add);
        RegisterDialog(Module(), IDD_PAGE_CONTENT, content);
        CFloatSpin::RegisterClass();
    });
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { RegisterDialogs(); });

std::string FormatPaperSizeText(const CPaperSheetPage& page)
{
    const CPageDim& dim = page.GetPageDim();
    return Printf(Text(IDS_PAPER_SIZE_FORMAT), dim.GetWidth(), dim.GetHeight(), GetUnitShortName(dim.GetUnitType()));
}

std::string FormatMarginsText(CPaperSheetPage& page)
{
    const CMarginDim& m = page.GetMargins();
    const char* unit = GetUnitShortName(m.GetUnitType());
    return Printf(Text(IDS_MARGINS_FORMAT), m.GetLeft(), unit, m.GetRight(), unit, m.GetTop(), unit, m.GetBottom(),
                  unit);
}

} // namespace papersheet

using namespace papersheet;

// ---- Full view ---------------------------------------------------------------------------

CPaperSheetPropView::CPaperSheetPropView(CPaperSheetPage* page, UINT templateId)
    : CPropertiesView(Module(), templateId), page_(page), pendingColor_(page->GetBGColor())
{
    RegisterDialogs();
    SetPage(page);
}

void CPaperSheetPropView::OnShowView()
{
    CheckDlgButton(this, page_->IsPortrait() ? IDC_PORTRAIT : IDC_LANDSCAPE, BST_CHECKED);
    CheckDlgButton(this, page_->IsPortrait() ? IDC_LANDSCAPE : IDC_PORTRAIT, BST_UNCHECKED);
    CheckDlgButton(this, IDC_USE_BGCOLOR, page_->GetUseBGColor() == 1 ? BST_CHECKED : BST_UNCHECKED);
    colorButton_.Attach(GetDlgItem(this, IDC_COLOR));
    colorButton_.SetColor(page_->GetBGColor());
    SetDlgItemText(this, IDC_NAME_LABEL, Printf(Text(IDS_NAME_LINE), PageName(*page_).c_str()).c_str());
    SetDlgItemText(this, IDC_SIZE_LABEL, Printf(Text(IDS_SIZE_LINE), FormatPaperSizeText(*page_).c_str()).c_str());
    if (page_->IsInEditor() == 1 && !page_->Query(kQuerySizeLocked, nullptr))
        return;
    if (page_->IsInEditorOverride()) {
        if (QWidget* name = GetDlgItem(this, IDC_NAME_LABEL))
            name->hide();
        for (int id : {IDC_SIZE_LABEL, IDC_ORIENTATION_GROUP, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_COLOR_GROUP,
                       IDC_USE_BGCOLOR, IDC_COLOR, IDC_SIZE_GROUP, IDC_NEW_SIZE, IDC_DELETE_SIZE})
            if (QWidget* control = GetDlgItem(this, id))
                control->move(control->x(), control->y() - 25);
        for (int id : {IDC_VIEW_OK, IDC_VIEW_CANCEL})
            if (QWidget* control = GetDlgItem(this, id))
                control->move(control->x(), control->y() - 20);
        return;
    }
    for (int id : {IDC_ORIENTATION_GROUP, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_SIZE_GROUP, IDC_NEW_SIZE, IDC_DELETE_SIZE})
        EnableDlgItem(this, id, false);
}

void CPaperSheetPropView::TakeLook(bool colourOnlyWhenUsed)
{
    page_->SetUseBGColor(IsDlgButtonChecked(this, IDC_USE_BGCOLOR) == BST_CHECKED ? 1 : 0);
    if (!colourOnlyWhenUsed || page_->GetUseBGColor() == 1)
        page_->SetBGColor(pendingColor_);
    page_->SetPortrait(IsDlgButtonChecked(this, IDC_PORTRAIT) == BST_CHECKED ? 1 : 0);
}

void CPaperSheetPropView::OnViewOK()
{
    TakeLook(true);
    page_->PageHasChanged(0);
    CPropertiesView::OnViewOK();
}

bool CPaperSheetPropView::OnCommand(UINT id)
{
    switch (id) {
    case IDC_COLOR:
        OnChooseColor();
        return true;
    case IDC_NEW_SIZE:
        OnNewSize();
        return true;
    case IDC_DELETE_SIZE:
        OnDeleteSize();
        return true;
    default:
        return CPropertiesView::OnCommand(id);
    }
}

void CPaperSheetPropView::OnChooseColor()
{
    colorButton_.Attach(GetDlgItem(this, IDC_COLOR));
    if (!colorButton_.ChooseColorA())
        return;
    CheckDlgButton(this, IDC_USE_BGCOLOR, BST_CHECKED);
    pendingColor_ = colorButton_.GetColor();
}

void CPaperSheetPropView::OnNewSize()
{
    AddPaperTypeDialog dialog(Text(IDS_INCHES), false, this);
    for (;;) {
        if (dialog.DoModal() != IDOK)
            return;
        if (!(dialog.width > 0) || dialog.width > kMaxPaperSize) {
            ShowString(IDS_INVALID_WIDTH);
            continue;
        }
        if (!(dialog.height > 0) || dialog.height > kMaxPaperSize) {
            ShowString(IDS_INVALID_HEIGHT);
            continue;
        }
        const std::string name = dialog.name + " " + Printf("%.2f", dialog.width) + "x" + Printf("%.2f", dialog.height);
        const int index = page_->AddPaperTypeBeforePlaceholder(dialog.unitIndex + 1, dialog.width, dialog.height, name);
        if (index < 0) {
            ShowString(IDS_NAME_EXISTS);
            continue;
        }
        if (!SavePaperTypes(*page_)) {
            ShowString(IDS_WRITE_TYPES_FAILED);
            return;
        }
        page_->SetCurrentStyle(index);
        break;
    }
    QWidget* list = GetDlgItem(this, IDC_PAPER_LIST);
    if (list && list->isVisible())
        FillPaperList();
    else if (parentWidget())
        SendMessage(WindowHandle(parentWidget()), kPaperTypesChanged, 0, 0);
}

void CPaperSheetPropView::FillPaperList()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_PAPER_LIST));
    if (!combo)
        return;
    combo->clear();
    const std::string current = PageName(*page_);
    for (int i = 0; i < page_->GetNumPaperTypes(); ++i) {
        const std::string name = page_->GetPaperTypeName(i);
        if (name == CPaperSheetPage::PlaceholderName())
            continue;
        combo->addItem(QString::fromStdString(name));
        if (SameName(name, current))
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void CPaperSheetPropView::OnDeleteSize()
{
    const std::string name = PageName(*page_);
    if (MessageBox(nullptr, Printf(Text(IDS_CONFIRM_DELETE), name.c_str()).c_str(), Text(IDS_CONFIRM_DELETE_CAPTION),
                   MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (!page_->RemovePaperType(page_->GetCurrentStyle())) {
        MessageWithCaption(Printf(Text(IDS_DELETE_FAILED), name.c_str()), IDS_CONFIRM_DELETE_CAPTION,
                           MB_OK | MB_ICONWARNING);
        return;
    }
    if (!SavePaperTypes(*page_)) {
        MessageWithCaption(Text(IDS_WRITE_TYPES_FAILED), IDS_CONFIRM_DELETE_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // The page stays on a paper that exists.
    page_->SetCurrentStyle(std::min(page_->GetCurrentStyle(), page_->GetNumPaperTypes() - 1));
    OnViewRestart();
}

// ---- Reduced view ------------------------------------------------------------------------

CPaperSheetPropViewLimited::CPaperSheetPropViewLimited(CPaperSheetPage* page)
    : CPaperSheetPropView(page, IDD_PROPERTIES_LIMITED)
{
}

void CPaperSheetPropViewLimited::OnShowView()
{
    CPaperSheetPropView::OnShowView();
    shownDim_ = Page()->GetPageDim();
    shownPortrait_ = Page()->IsPortrait();
    shownUse_ = Page()->GetUseBGColor();
    shownColor_ = Page()->GetBGColor();
}

void CPaperSheetPropViewLimited::OnViewOK()
{
    CPaperSheetPage* page = Page();
    TakeLook(false);
    if (page->IsInEditor()) {
        const std::string name = PageName(*page);
        for (int i = 0; i < page->GetNumPaperTypes(); ++i) {
            if (!SameName(page->GetPaperTypeName(i), name))
                continue;
            if (page->SetCurrentStyle(i) == 1) {
                CMarginDim margins = page->GetMargins();
                margins.SetUnitType(page->GetPageDim().GetUnitType());
                page->SetMargins(margins);
            }
            break;
        }
    }
    const bool turned = page->IsPortrait() != shownPortrait_;
    if (turned) {
        // The page takes its turned size before its tools follow.
        page->SetCurrentStyle(page->GetCurrentStyle());
        for (int i = 0; i < page->GetNumTools(); ++i)
            page->GetToolAt(i)->RotateWithPage();
    }
    if (turned || page->GetBGColor() != shownColor_ || page->GetUseBGColor() != shownUse_) {
        CPageManager* manager = page->GetPageManager();
        if (manager && (manager->GetSettings().usePrinterMargin == 1 || manager->GetSettings().showMargin == 1))
            page->GetMargins();
        page->PageHasChanged(0);
    }
    CPropertiesView::OnViewOK();
}

// ---- Custom paper-type view --------------------------------------------------------------

CCustomPagePropView::CCustomPagePropView(CPaperSheetPage* page)
    : CPropertiesView(Module(), IDD_CUSTOM_PAGE), page_(page)
{
    RegisterDialogs();
    SetPage(page);
}

void CCustomPagePropView::OnShowView()
{
    SetDlgItemText(this, IDC_NAME, PageName(*page_).c_str());
    width_.Attach(GetDlgItem(this, IDC_WIDTH));
    height_.Attach(GetDlgItem(this, IDC_HEIGHT));
    width_.SetDecimalPlaces(2);
    height_.SetDecimalPlaces(2);
    width_.SetValue(page_->GetPageDim().GetWidth());
    height_.SetValue(page_->GetPageDim().GetHeight());
    unit_.Attach(GetDlgItem(this, IDC_UNIT));
    unit_.Init();
    unit_.SetCurSel(page_->GetPageDim().GetUnitType());
    if (auto* spin = dynamic_cast<CFloatSpin*>(GetDlgItem(this, IDC_WIDTH_SPIN)))
        spin->SetBuddy(&width_);
    if (auto* spin = dynamic_cast<CFloatSpin*>(GetDlgItem(this, IDC_HEIGHT_SPIN)))
        spin->SetBuddy(&height_);
}

void CCustomPagePropView::OnViewOK()
{
    const int index = page_->GetCurrentStyle();
    const std::string name = GetDlgItemText(this, IDC_NAME);
    const int unit = unit_.GetCurSel();
    const double width = width_.GetValue(), height = height_.GetValue();
    // Only inches and millimetres are paper units.
    if ((unit != engine::UNIT_INCH && unit != engine::UNIT_MILLIMETRE) ||
        !page_->InsertPaperType(name, unit, width, height, index)) {
        ResourceMessageBox(Module(), IDS_INVALID_TYPE, MB_OK);
        return;
    }
    page_->SetPaperTypeSize(page_->GetNumPaperTypes() - 1, unit, width, height);
    if (!SavePaperTypes(*page_))
        ResourceMessageBox(Module(), IDS_WRITE_TYPES_FAILED, MB_OK);
    page_->SetCurrentStyle(index);
    OnViewRestart();
}

// ---- Add paper type ----------------------------------------------------------------------

AddPaperTypeDialog::AddPaperTypeDialog(std::string unit, bool fixed, QWidget* parent)
    : DialogBase(parent), unitText(std::move(unit)), unitsFixed(fixed ? 1 : 0)
{
    RegisterDialogs();
    LoadTemplate(Module(), IDD_ADD_PAPER_TYPE);
}

BOOL AddPaperTypeDialog::OnInitDialog()
{
    SetDlgItemText(this, IDC_NAME, name.c_str());
    SetDlgItemText(this, IDC_WIDTH, Printf("%g", width).c_str());
    SetDlgItemText(this, IDC_HEIGHT, Printf("%g", height).c_str());
    SetDlgItemText(this, IDC_UNIT, unitText.c_str());
    auto* units = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_UNIT_LIST));
    if (unitsFixed) {
        for (int id : {IDC_WIDTH, IDC_HEIGHT, IDC_UNIT})
            EnableDlgItem(this, id, false);
        if (units)
            units->hide();
        return TRUE;
    }
    if (QWidget* unit = GetDlgItem(this, IDC_UNIT))
        unit->hide();
    if (units) {
        units->clear();
        units->addItem(Text(IDS_INCHES));
        units->addItem(Text(IDS_MILLIMETRES));
        units->setCurrentIndex(QLocale().measurementSystem() == QLocale::MetricSystem ? 1 : 0);
    }
    return TRUE;
}

void AddPaperTypeDialog::OnOK()
{
    name = GetDlgItemText(this, IDC_NAME);
    width = std::atof(GetDlgItemText(this, IDC_WIDTH).c_str());
    height = std::atof(GetDlgItemText(this, IDC_HEIGHT).c_str());
    unitText = GetDlgItemText(this, IDC_UNIT);
    if (!unitsFixed)
        if (auto* units = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_UNIT_LIST)))
            unitIndex = std::max(0, units->currentIndex());
    DialogBase::OnOK();
}

bool AddPaperTypeDialog::OnCommand(UINT id)
{
    if (id == IDC_ADD_CANCEL) {
        OnCancel();
        return true;
    }
    return DialogBase::OnCommand(id);
}

// ---- Page content ------------------------------------------------------------------------

PageContentDialog::PageContentDialog(CPaperSheetPage* page, QWidget* parent) : DialogBase(parent), page_(page)
{
    RegisterDialogs();
    LoadTemplate(Module(), IDD_PAGE_CONTENT);
}

PageContentDialog::~PageContentDialog()
{
    page_->ReleasePropertiesFormView();
}

BOOL PageContentDialog::OnInitDialog()
{
    CPageManager* manager = page_->GetPageManager();
    QWidget* label = GetDlgItem(this, IDC_MARGINS_LABEL);
    int top = 0;
    if (manager && manager->GetSettings().usePrinterMargin == 1 && label) {
        std::string margins = FormatMarginsText(*page_);
        if (margins.size() > 255)
            margins.resize(255);
        SetDlgItemText(this, IDC_MARGINS_LABEL, Printf(Text(IDS_PAPER_MARGINS), margins.c_str()).c_str());
        top = label->geometry().bottom() + 1;
    } else if (label) {
        label->hide();
    }
    QSize size(0, top);
    if (!page_->CreatePropertiesFormViewLimited(this, size))
        return FALSE;
    resize(std::max(size.width(), width()), size.height());
    return TRUE;
}

bool PageContentDialog::OnCommand(UINT id)
{
    switch (id) {
    case IDOK:
        page_->OnViewOK();
        return true;
    case IDCANCEL:
        page_->OnViewCancel();
        return true;
    case ID_VIEW_ENDED_OK:
        EndDialog(IDOK);
        return true;
    case ID_VIEW_ENDED_CANCEL:
        EndDialog(IDCANCEL);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

LRESULT PageContentDialog::WindowProc(::Message& message)
{
    if (message.message == WM_COMMAND && (message.wParam >> 16) == 0) {
        OnCommand(static_cast<UINT>(message.wParam & 0xFFFF));
        return 0;
    }
    return DialogBase::WindowProc(message);
}
