#include "browser/search/SearchRationalDlg.h"

#include "browser/search/SearchResources.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = DWORD{WS_VISIBLE} | WS_TABSTOP;

const DialogItemResource kRationalItems[] = {
    {"Static", "請使用下面提供的兩個方塊輸入數字。", -1, 7, 7, 160, 10, kVisible},
    {"Edit", "", IDC_RATIONAL_NUMERATOR, 7, 21, 60, 14, kTab | WS_BORDER | ES_NUMBER},
    {"Static", "/", -1, 71, 23, 8, 10, kVisible | SS_CENTER},
    {"Edit", "", IDC_RATIONAL_DENOMINATOR, 82, 21, 60, 14, kTab | WS_BORDER | ES_NUMBER},
    {"Button", "底片", IDC_RATIONAL_NEGATIVE, 7, 41, 80, 10, kTab | BS_AUTOCHECKBOX},
    {"Static", "顯示為:", -1, 7, 57, 40, 10, kVisible},
    {"Static", "", IDC_RATIONAL_PREVIEW, 50, 57, 100, 10, kVisible},
    {"Button", "確定", IDOK, 62, 75, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON | WS_DISABLED},
    {"Button", "取消", IDCANCEL, 117, 75, 50, 14, kTab},
};
const DialogResource kRational = {"編輯", 0, 0, 174, 96, DS_SETFONT, "MS Shell Dlg", 8, kRationalItems,
                                  std::size(kRationalItems)};

std::int32_t Magnitude(std::int32_t value)
{
    // The most negative value has no positive twin: the largest one stands in for it.
    if (value == std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::max();
    return value < 0 ? -value : value;
}

// Registering again only replaces the same table.
void RegisterTemplate()
{
    RegisterDialog(SearchModule(), IDD_SEARCH_RATIONAL, kRational);
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates(&RegisterTemplate);

} // namespace

CSearchRationalDlg::CSearchRationalDlg(QWidget* parent, std::int32_t numerator, std::int32_t denominator,
                                       bool negative)
    : DialogBase(parent), numerator_(Magnitude(numerator)), denominator_(Magnitude(denominator)), negative_(negative)
{
    RegisterTemplate();
    LoadTemplate(SearchModule(), IDD_SEARCH_RATIONAL);
}

BOOL CSearchRationalDlg::OnInitDialog()
{
    WriteEdit(IDC_RATIONAL_NUMERATOR, numerator_);
    WriteEdit(IDC_RATIONAL_DENOMINATOR, denominator_);
    Apply(numerator_, denominator_, negative_);
    return TRUE;
}

void CSearchRationalDlg::Apply(std::int32_t numerator, std::int32_t denominator, bool negative)
{
    numerator_ = numerator;
    negative_ = negative;
    CheckDlgButton(this, IDC_RATIONAL_NEGATIVE, negative ? BST_CHECKED : BST_UNCHECKED);
    if (denominator == 0) {
        EnableDlgItem(this, IDOK, false);
        return;
    }
    denominator_ = denominator;
    const std::string preview =
        (negative ? "-" : "") + std::to_string(numerator) + "/" + std::to_string(denominator);
    SetDlgItemText(this, IDC_RATIONAL_PREVIEW, preview.c_str());
    EnableDlgItem(this, IDOK, true);
}

void CSearchRationalDlg::OnControlNotify(int id, WORD code)
{
    if (code != EN_CHANGE || writing_)
        return;
    std::int32_t value = 0;
    if (id == IDC_RATIONAL_NUMERATOR) {
        if (ReadEdit(id, &value))
            Apply(value, denominator_, NegativeTicked());
    } else if (id == IDC_RATIONAL_DENOMINATOR) {
        // An emptied box is the user about to type a new denominator: it is left alone.
        if (!ReadEdit(id, &value))
            return;
        if (value != 0)
            Apply(numerator_, value, NegativeTicked());
        else
            WriteEdit(id, denominator_);
    }
}

bool CSearchRationalDlg::OnCommand(UINT id)
{
    if (id != IDC_RATIONAL_NEGATIVE)
        return false;
    Apply(numerator_, denominator_, NegativeTicked());
    return true;
}

bool CSearchRationalDlg::ReadEdit(int id, std::int32_t* value)
{
    const std::string text = GetDlgItemText(this, id);
    if (text.empty())
        return false;
    // Digits only; a number past the largest value is held at it.
    const long long read = std::strtoll(text.c_str(), nullptr, 10);
    *value = read > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                              : static_cast<std::int32_t>(read);
    return true;
}

void CSearchRationalDlg::WriteEdit(int id, std::int32_t value)
{
    writing_ = true;
    SetDlgItemText(this, id, std::to_string(value).c_str());
    writing_ = false;
}

bool CSearchRationalDlg::NegativeTicked()
{
    return IsDlgButtonChecked(this, IDC_RATIONAL_NEGATIVE) == BST_CHECKED;
}
