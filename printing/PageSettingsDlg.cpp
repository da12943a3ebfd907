// The page-settings tab of the print dialog: position, margins, copies of each picture, and
// for full pages turning and fitting.

#include "printing/PageSettingsDlg.h"

#include "controls/SpinButton.h"
#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct MarginControl {
    int edit, spin;
};
const MarginControl kMargins[] = {{IDC_MARGIN_TOP, IDC_MARGIN_TOP_SPIN},
                                  {IDC_MARGIN_BOTTOM, IDC_MARGIN_BOTTOM_SPIN},
                                  {IDC_MARGIN_LEFT, IDC_MARGIN_LEFT_SPIN},
                                  {IDC_MARGIN_RIGHT, IDC_MARGIN_RIGHT_SPIN}};
const int kFullPageOnly[] = {IDC_PAGE_POSITION, IDC_AUTO_ROTATE, IDC_KEEP_ASPECT};

int MarginIndex(int id)
{
    for (std::size_t i = 0; i < std::size(kMargins); ++i)
        if (kMargins[i].edit == id)
            return static_cast<int>(i);
    return -1;
}

void SelectAll(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
    }
}

}  // namespace

CPageSettingsDlg::CPageSettingsDlg(CPrintDlg* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Widget);
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(PrintingInstance(), IDD_PAGE_SETTINGS)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    for (const MarginControl& margin : kMargins) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, margin.spin, spin);
        spin->SetRange(100, 0);
        spin->SetBuddy(qobject_cast<QLineEdit*>(Item(margin.edit)));
    }
    auto* copies = new CSpinButtonCtrl;
    ReplaceDlgItem(this, IDC_PICTURE_COPIES_SPIN, copies);
    copies->SetRange(100, 0);
    copies->SetBuddy(qobject_cast<QLineEdit*>(Item(IDC_PICTURE_COPIES)));
    hide();
}

bool CPageSettingsDlg::Create()
{
    if (!owner_)
        return false;
    ConnectButtons();
    if (auto* positions = qobject_cast<QComboBox*>(Item(IDC_PAGE_POSITION)))
        for (UINT i = 0; i < 9; ++i)
            positions->addItem(QString::fromStdString(PrintString(IDS_POSITION_FIRST + i)));
    UpdateFromFormat();
    ready_ = true;
    return true;
}

// The page in inches; kept as it was while a resolution is unknown.
void CPageSettingsDlg::MeasurePage()
{
    const CPrintDlgState& state = owner_->State();
    if (state.pixelsPerInchX > 0)
        pageWidth_ = static_cast<double>(state.pageWidth) / state.pixelsPerInchX;
    if (state.pixelsPerInchY > 0)
        pageHeight_ = static_cast<double>(state.pageHeight) / state.pixelsPerInchY;
}

void CPageSettingsDlg::SetNumber(int id, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    SetDlgItemText(this, id, text);
}

void CPageSettingsDlg::UpdateFromFormat()
{
    ready_ = false;
    MeasurePage();
    CPrintDlgState& state = owner_->State();
    const bool full = state.mode == 1;
    if (state.mode == 1 || state.mode == 2) {
        std::int8_t& position = full ? state.fullPage.nPosition : state.contactSheet.nPosition;
        if (position < 0 || position > 8)
            position = 1;
        if (auto* positions = qobject_cast<QComboBox*>(Item(IDC_PAGE_POSITION)))
            positions->setCurrentIndex(position);
        for (bool& guard : guard_)
            guard = true;
        for (const MarginControl& margin : kMargins)
            SetNumber(margin.edit, *Margin(margin.edit) * state.unitFactor);
        for (bool& guard : guard_)
            guard = false;
        copiesGuard_ = true;
        SetDlgItemText(this, IDC_PICTURE_COPIES, std::to_string(state.copiesPerPicture).c_str());
        copiesGuard_ = false;
    }
    if (full) {
        CheckDlgButton(this, IDC_AUTO_ROTATE, state.fullPage.fIsAutoRotate ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(this, IDC_CROP_TO_FIT, state.fullPage.fIsCropToFit ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(this, IDC_SHRINK_TO_FIT, state.fullPage.fIsCropToFit ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(this, IDC_KEEP_ASPECT, state.fullPage.fMaintainAspect ? BST_CHECKED : BST_UNCHECKED);
    }
    for (int id : kFullPageOnly)
        EnableDlgItem(this, id, full);
    const bool fit = full && state.fullPage.fMaintainAspect;
    EnableDlgItem(this, IDC_CROP_TO_FIT, fit);
    EnableDlgItem(this, IDC_SHRINK_TO_FIT, fit);
    ready_ = true;
}

void CPageSettingsDlg::EnableAspectOptions(bool enable)
{
    EnableDlgItem(this, IDC_KEEP_ASPECT, enable);
    const bool fit = enable && IsDlgButtonChecked(this, IDC_KEEP_ASPECT) == BST_CHECKED;
    EnableDlgItem(this, IDC_CROP_TO_FIT, fit);
    EnableDlgItem(this, IDC_SHRINK_TO_FIT, fit);
}

// The margin of the current layout that the edit shows; null in the output mode.
float* CPageSettingsDlg::Margin(int id)
{
    CPrintDlgState& state = owner_->State();
    if (state.mode != 1 && state.mode != 2)
        return nullptr;
    const bool full = state.mode == 1;
    switch (id) {
    case IDC_MARGIN_TOP: return full ? &state.fullPage.MarginTop : &state.contactSheet.MarginTop;
    case IDC_MARGIN_BOTTOM: return full ? &state.fullPage.MarginBottom : &state.contactSheet.MarginBottom;
    case IDC_MARGIN_LEFT: return full ? &state.fullPage.MarginLeft : &state.contactSheet.MarginLeft;
    case IDC_MARGIN_RIGHT: return full ? &state.fullPage.MarginRight : &state.contactSheet.MarginRight;
    default: return nullptr;
    }
}

// ---- Commands and notifications ----------------------------------------------------------------

bool CPageSettingsDlg::OnCommand(UINT id)
{
    FullPageFormat& format = owner_->State().fullPage;
    const bool checked = IsDlgButtonChecked(this, static_cast<int>(id)) == BST_CHECKED;
    switch (id) {
    case IDC_AUTO_ROTATE:
        if (checked != (format.fIsAutoRotate != 0)) {
            format.fIsAutoRotate = checked ? 1 : 0;
            owner_->StartLayout();
        }
        return true;
    case IDC_KEEP_ASPECT:
        format.fMaintainAspect = checked ? 1 : 0;
        owner_->StartLayout();
        EnableDlgItem(this, IDC_CROP_TO_FIT, checked);
        EnableDlgItem(this, IDC_SHRINK_TO_FIT, checked);
        return true;
    case IDC_CROP_TO_FIT:
    case IDC_SHRINK_TO_FIT:
        format.fIsCropToFit = (id == IDC_CROP_TO_FIT) == checked ? 1 : 0;
        owner_->StartLayout();
        return true;
    default: return DialogBase::OnCommand(id);
    }
}

void CPageSettingsDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PAGE_POSITION && code == CBN_SELCHANGE) {
        MeasurePage();
        const int index = qobject_cast<QComboBox*>(Item(IDC_PAGE_POSITION))->currentIndex();
        FullPageFormat& format = owner_->State().fullPage;
        if (index >= 0 && index != format.nPosition) {
            format.nPosition = static_cast<std::int8_t>(index);
            owner_->StartLayout();
        }
    } else if (code == EN_CHANGE && MarginIndex(id) >= 0) {
        OnMarginEdit(id);
    } else if (code == EN_CHANGE && id == IDC_PICTURE_COPIES) {
        OnCopiesEdit();
    }
}

LRESULT CPageSettingsDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS) {
            OnSpin(static_cast<int>(notice->hdr.idFrom), notice->iDelta);
            return 1;
        }
    }
    return DialogBase::WindowProc(message);
}

void CPageSettingsDlg::OnSpin(int spinId, int delta)
{
    if (spinId == IDC_PICTURE_COPIES_SPIN) {
        const int copies = std::atoi(GetDlgItemText(this, IDC_PICTURE_COPIES).c_str()) - delta;
        if (copies >= 1 && copies <= 9999)
            SetDlgItemText(this, IDC_PICTURE_COPIES, std::to_string(copies).c_str());
        else
            owner_->beep();
        return;
    }
    for (const MarginControl& margin : kMargins)
        if (margin.spin == spinId)
            SetNumber(margin.edit, ParseLocaleNumber(GetDlgItemText(this, margin.edit)) - delta * 0.1);
}

// Wrong input never reaches the record: letters, a minus sign and negative numbers give 0, and
// a margin larger than the page (once the page is known) gives the page's size.
void CPageSettingsDlg::OnMarginEdit(int id)
{
    const int index = MarginIndex(id);
    if (guard_[index])
        return;
    guard_[index] = true;
    CPrintDlgState& state = owner_->State();
    const std::string text = GetDlgItemText(this, id);
    double value = ParseLocaleNumber(text);
    bool corrected = false;
    if (text.empty() || owner_->IsInvalidNumberText(text) || value < 0) {
        value = 0;
        corrected = true;
    }
    const bool vertical = id == IDC_MARGIN_TOP || id == IDC_MARGIN_BOTTOM;
    const bool known = (vertical ? state.pageHeight : state.pageWidth) > 0;
    const double limit = state.unitFactor * (vertical ? pageHeight_ : pageWidth_);
    if (known && value > limit) {
        value = limit;
        corrected = true;
    }
    if (corrected) {
        SetNumber(id, value);
        SelectAll(Item(id));
    }
    float* margin = Margin(id);
    bool changed = true;
    if (margin) {
        const auto stored = static_cast<float>(value / state.unitFactor);
        changed = stored != *margin;
        *margin = stored;
    }
    guard_[index] = false;
    if (id != IDC_MARGIN_TOP || changed)
        owner_->StartLayout();
}

void CPageSettingsDlg::OnCopiesEdit()
{
    if (copiesGuard_)
        return;
    copiesGuard_ = true;
    const std::string text = GetDlgItemText(this, IDC_PICTURE_COPIES);
    int copies = text.empty() ? 0 : std::atoi(text.c_str());
    if (copies < 1 || copies > 9999) {
        owner_->beep();
        copies = 1;
        SetDlgItemText(this, IDC_PICTURE_COPIES, "1");
    }
    owner_->State().copiesPerPicture = copies;
    copiesGuard_ = false;
    owner_->StartLayout();
}
