#include "viewer/ZoomToDlg.h"

#include "platform/ui/DialogTemplates.h"

#include <iterator>
#include <mutex>

namespace {

// Selection value of each choice button, in the order of the template.
struct ChoiceButton {
    int id;
    int selection;
};
constexpr ChoiceButton kChoices[] = {
    {IDC_ZOOM_ACTUAL, 0},      {IDC_ZOOM_FIT_WIDTH, 1},  {IDC_ZOOM_FIT_HEIGHT, 2},
    {IDC_ZOOM_FIT_PICTURE, 3}, {IDC_ZOOM_BY_PERCENT, 5},
};

const DialogItemResource kItems[] = {
    {"Button", "實際大小", IDC_ZOOM_ACTUAL, 7, 7, 110, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "適應寬度", IDC_ZOOM_FIT_WIDTH, 7, 20, 110, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "適應高度", IDC_ZOOM_FIT_HEIGHT, 7, 33, 110, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "適應圖像", IDC_ZOOM_FIT_PICTURE, 7, 46, 110, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "縮放比例", IDC_ZOOM_BY_PERCENT, 7, 59, 60, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Edit", "", IDC_ZOOM_PERCENT, 70, 58, 40, 12, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | ES_NUMBER},
    {"Static", "%", -1, 113, 60, 10, 8, WS_VISIBLE},
    {"Button", "縮放鎖定", IDC_ZOOM_LOCK, 7, 76, 110, 10, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 130, 7, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 130, 24, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kDialog = {"縮放至", 0, 0, 187, 94, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};

} // namespace

HINSTANCE ViewerResourceModule()
{
    // The viewer's resources belong to the program's module.
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", nullptr, 0);
        RegisterDialog(instance, IDD_ZOOM_TO, kDialog);
        return instance;
    }();
    return module;
}

CZoomToDlg::CZoomToDlg(QWidget* parent, ZoomToChoice* choice) : DialogBase(parent), choice_(choice)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(ViewerResourceModule(), IDD_ZOOM_TO)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
}

BOOL CZoomToDlg::OnInitDialog()
{
    SetDlgItemText(this, IDC_ZOOM_PERCENT, choice_->percentText.c_str());
    for (const ChoiceButton& button : kChoices)
        CheckDlgButton(this, button.id, button.selection == choice_->selection ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_ZOOM_LOCK, choice_->lock ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CZoomToDlg::OnOK()
{
    choice_->percentText = GetDlgItemText(this, IDC_ZOOM_PERCENT);
    for (const ChoiceButton& button : kChoices)
        if (IsDlgButtonChecked(this, button.id) == BST_CHECKED)
            choice_->selection = button.selection;
    choice_->lock = IsDlgButtonChecked(this, IDC_ZOOM_LOCK) == BST_CHECKED;
    EndDialog(IDOK);
}
