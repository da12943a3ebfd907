#include "printlayout/composer/SettingsDialogs.h"

#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Units.h"

#include <QComboBox>
#include <QLineEdit>

#include <mutex>

namespace {

enum : int {
    IDC_GRID_WIDTH = 1000,
    IDC_GRID_HEIGHT = 1001,
    IDC_GRID_UNIT = 1002,
    IDC_GRID_SNAP = 1004,
    IDC_GRID_COLOUR = 1009,
    IDC_GRID_VISIBLE = 1077,
    IDC_GRID_WIDTH_SPIN = 1135,
    IDC_GRID_HEIGHT_SPIN = 1136,
    IDC_LEFT = 1125,
    IDC_RIGHT = 1126,
    IDC_LEFT_UNIT = 1129,
    IDC_RIGHT_UNIT = 1130,
    IDC_TOP = 1131,
    IDC_BOTTOM = 1132,
    IDC_TOP_UNIT = 1133,
    IDC_BOTTOM_UNIT = 1134,
    IDC_TOP_SPIN = 1137,
    IDC_BOTTOM_SPIN = 1138,
    IDC_LEFT_SPIN = 1140,
    IDC_RIGHT_SPIN = 1141,
};

constexpr DWORD kSettingsChild = dialogstyles::kVisible | WS_TABSTOP;

const DialogItemResource kGridItems[] = {
    {"Button", "格線可視(&V)", IDC_GRID_VISIBLE, 7, 7, 90, 10, kSettingsChild | BS_AUTOCHECKBOX},
    {"Button", "與格線對齊(&S)", IDC_GRID_SNAP, 7, 21, 90, 10, kSettingsChild | BS_AUTOCHECKBOX},
    {"Static", "寬度:", -1, 7, 39, 40, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_GRID_WIDTH, 50, 37, 60, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_GRID_WIDTH_SPIN, 112, 37, 12, 13, kSettingsChild},
    {"Static", "高度:", -1, 7, 57, 40, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_GRID_HEIGHT, 50, 55, 60, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_GRID_HEIGHT_SPIN, 112, 55, 12, 13, kSettingsChild},
    {"Static", "單位:", -1, 7, 75, 40, 10, dialogstyles::kVisible},
    {"ComboBox", "", IDC_GRID_UNIT, 50, 73, 60, 13, kSettingsChild | CBS_DROPDOWNLIST},
    {"Static", "顏色:", -1, 7, 93, 40, 10, dialogstyles::kVisible},
    {"Button", "", IDC_GRID_COLOUR, 50, 91, 30, 14, kSettingsChild | BS_PUSHBUTTON},
    {"Button", "確定", IDOK, 30, 115, 50, 14, kSettingsChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 87, 115, 50, 14, kSettingsChild | BS_PUSHBUTTON},
};

const DialogItemResource kMarginItems[] = {
    {"Static", "左:", -1, 7, 9, 30, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_LEFT, 40, 7, 50, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_LEFT_SPIN, 92, 7, 12, 13, kSettingsChild},
    {"Static", "", IDC_LEFT_UNIT, 108, 9, 50, 10, dialogstyles::kVisible},
    {"Static", "右:", -1, 7, 27, 30, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_RIGHT, 40, 25, 50, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_RIGHT_SPIN, 92, 25, 12, 13, kSettingsChild},
    {"Static", "", IDC_RIGHT_UNIT, 108, 27, 50, 10, dialogstyles::kVisible},
    {"Static", "上:", -1, 7, 45, 30, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_TOP, 40, 43, 50, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_TOP_SPIN, 92, 43, 12, 13, kSettingsChild},
    {"Static", "", IDC_TOP_UNIT, 108, 45, 50, 10, dialogstyles::kVisible},
    {"Static", "下:", -1, 7, 63, 30, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_BOTTOM, 40, 61, 50, 13, kSettingsChild | WS_BORDER},
    {"CFloatSpin", "", IDC_BOTTOM_SPIN, 92, 61, 12, 13, kSettingsChild},
    {"Static", "", IDC_BOTTOM_UNIT, 108, 63, 50, 10, dialogstyles::kVisible},
    {"Button", "確定", IDOK, 30, 85, 50, 14, kSettingsChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 87, 85, 50, 14, kSettingsChild | BS_PUSHBUTTON},
};

template <std::size_t N>
DialogResource Form(const char* caption, short cx, short cy, const DialogItemResource (&items)[N])
{
    return {caption, 0, 0, cx, cy, DS_SETFONT, "MS Shell Dlg", 9, items, N};
}

void RegisterDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource grid = Form("格線", 150, 136, kGridItems);
        static const DialogResource margins = Form("邊界", 165, 106, kMarginItems);
        RegisterDialog(ComposerInstance(), GridDialog::IDD, grid);
        RegisterDialog(ComposerInstance(), MarginDialog::IDD, margins);
        CFloatSpin::RegisterClass();
    });
}
[[maybe_unused]] const bool kSettingsTemplatesListed = ListDialogTemplates([] { RegisterDialogs(); });

COLORREF ToColorRef(const QColor& c)
{
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QColor FromColorRef(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void AttachSpin(QWidget* dialog, int spinId, CFloatEdit& buddy)
{
    if (auto* spin = dynamic_cast<CFloatSpin*>(GetDlgItem(dialog, spinId)))
        spin->SetBuddy(&buddy);
}

} // namespace

GridDialog::GridDialog(CLayoutSettings& settings, QWidget* parent) : DialogBase(parent), settings_(settings)
{
    RegisterDialogs();
    LoadTemplate(ComposerInstance(), IDD);
}

double GridDialog::MinimumStep(int unit)
{
    return unit == engine::UNIT_INCH ? 0.038 : 1.0;
}

BOOL GridDialog::OnInitDialog()
{
    const CPageDim& grid = settings_.grid;
    width_.Attach(Item(IDC_GRID_WIDTH));
    height_.Attach(Item(IDC_GRID_HEIGHT));
    units_.Attach(Item(IDC_GRID_UNIT));
    colour_.Attach(Item(IDC_GRID_COLOUR));
    for (CFloatEdit* edit : {&width_, &height_})
        edit->SetDecimalPlaces(GetUnitDecimalPlaces(grid.GetUnitType()));
    CheckDlgButton(this, IDC_GRID_SNAP, settings_.snapToGrid ? 1 : 0);
    CheckDlgButton(this, IDC_GRID_VISIBLE, settings_.showGrid ? 1 : 0);
    colour_.SetColor(ToColorRef(settings_.gridColor));
    width_.SetValue(grid.GetWidth());
    height_.SetValue(grid.GetHeight());
    AttachSpin(this, IDC_GRID_WIDTH_SPIN, width_);
    AttachSpin(this, IDC_GRID_HEIGHT_SPIN, height_);
    units_.Init();
    units_.SetCurSel(grid.GetUnitType());
    return TRUE;
}

void GridDialog::OnControlNotify(int id, WORD code)
{
    if (id == IDC_GRID_UNIT && code == CBN_SELCHANGE)
        OnUnitChange();
}

// The converted step is kept at once, so that a Cancel afterwards still leaves it.
void GridDialog::OnUnitChange()
{
    const int unit = units_.GetCurSel();
    if (unit < 0)
        return;
    CPageDim grid(width_.GetValue(), height_.GetValue(), settings_.grid.GetUnitType());
    grid.SetUnitType(unit);
    settings_.grid = grid;
    for (CFloatEdit* edit : {&width_, &height_})
        edit->SetDecimalPlaces(GetUnitDecimalPlaces(unit));
    width_.SetValue(grid.GetWidth());
    height_.SetValue(grid.GetHeight());
}

void GridDialog::OnOK()
{
    const int unit = units_.GetCurSel() >= 0 ? units_.GetCurSel() : settings_.grid.GetUnitType();
    settings_.snapToGrid = IsDlgButtonChecked(this, IDC_GRID_SNAP) ? 1 : 0;
    settings_.showGrid = IsDlgButtonChecked(this, IDC_GRID_VISIBLE) ? 1 : 0;
    settings_.gridColor = FromColorRef(colour_.GetColor());
    // A negative or unreadable step is raised as a small one is: a grid of it cannot be drawn.
    const double least = MinimumStep(unit);
    const auto step = [least](double v) { return v >= least ? v : least; };
    settings_.grid = CPageDim(step(width_.GetValue()), step(height_.GetValue()), unit);
    EndDialog(IDOK);
}

MarginDialog::MarginDialog(CPage& page, QWidget* parent) : DialogBase(parent), page_(page)
{
    RegisterDialogs();
    LoadTemplate(ComposerInstance(), IDD);
}

bool MarginDialog::MarginsFit(double left, double top, double right, double bottom, double width, double height)
{
    // Written so that a NaN fails every comparison and is refused.
    return left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && top + bottom < height && left + right < width;
}

BOOL MarginDialog::OnInitDialog()
{
    const CMarginDim margins = page_.GetMargins();
    const int unit = margins.GetUnitType();
    for (int id : {IDC_LEFT_UNIT, IDC_RIGHT_UNIT, IDC_TOP_UNIT, IDC_BOTTOM_UNIT})
        SetDlgItemText(this, id, GetUnitShortName(unit));
    const struct {
        CFloatEdit& edit;
        int id, spin;
        double value;
    } fields[] = {{left_, IDC_LEFT, IDC_LEFT_SPIN, margins.GetLeft()},
                  {right_, IDC_RIGHT, IDC_RIGHT_SPIN, margins.GetRight()},
                  {top_, IDC_TOP, IDC_TOP_SPIN, margins.GetTop()},
                  {bottom_, IDC_BOTTOM, IDC_BOTTOM_SPIN, margins.GetBottom()}};
    for (const auto& field : fields) {
        field.edit.Attach(Item(field.id));
        field.edit.SetDecimalPlaces(GetUnitDecimalPlaces(unit));
        field.edit.SetValue(field.value);
        AttachSpin(this, field.spin, field.edit);
    }
    return TRUE;
}

void MarginDialog::OnOK()
{
    const int unit = page_.GetMargins().GetUnitType();
    const CPageDim& dim = page_.GetPageDim();
    const double width = ConvertUnits(dim.GetWidth(), dim.GetUnitType(), unit);
    const double height = ConvertUnits(dim.GetHeight(), dim.GetUnitType(), unit);
    const double left = left_.GetValue(), right = right_.GetValue(), top = top_.GetValue();
    const double bottom = bottom_.GetValue();
    if (!MarginsFit(left, top, right, bottom, width, height)) {
        MessageBox(nullptr, ComposerString(IDS_TC_MARGINS_OUTSIDE).c_str(), "TemplateComposer", MB_OK | MB_ICONWARNING);
        OnInitDialog();
        return;
    }
    page_.SetMargins(CMarginDim(left, top, right, bottom, unit));
    EndDialog(IDOK);
}
