#include "sharing/ShareDialogs.h"

#include "sharing/Registration.h"
#include "sharing/ShareCommands.h"
#include "sharing/SharingResources.h"

#include <QLineEdit>

namespace {

// Only literal text of these dialogs: the system shows it untranslated.
constexpr const char* kPasswordsDiffer = "Passwords do not match!";

void LimitText(QWidget* dialog, int id, int length)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog, id)))
        edit->setMaxLength(length);
}

void SetCheck(QWidget* dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void ShowMismatch(QWidget* dialog)
{
    MessageBox(WindowHandle(dialog), kPasswordsDiffer, nullptr, MB_OK);
}

} // namespace

CPhotoServerSharesChildPropertiesDlg::CPhotoServerSharesChildPropertiesDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SharingInstance(), IDD_SHARE_PROPERTIES);
}

BOOL CPhotoServerSharesChildPropertiesDlg::OnInitDialog()
{
    LimitText(this, IDC_SHARE_PASSWORD, kMaxPassword);
    LimitText(this, IDC_SHARE_PASSWORD_AGAIN, kMaxPassword);
    SetDlgItemText(this, IDC_SHARE_NAME, name.c_str());
    SetDlgItemText(this, IDC_SHARE_LOCATION, location.c_str());
    SetDlgItemText(this, IDC_SHARE_PAGE_TITLE, pageTitle.c_str());
    const char* shown = password.empty() ? "" : kPasswordPlaceholder;
    SetDlgItemText(this, IDC_SHARE_PASSWORD, shown);
    SetDlgItemText(this, IDC_SHARE_PASSWORD_AGAIN, shown);
    SetCheck(this, IDC_SHARE_RECURSIVE, recursive);
    SetCheck(this, IDC_SHARE_FULL_RESOLUTION, fullResolution);
    return TRUE;
}

void CPhotoServerSharesChildPropertiesDlg::OnOK()
{
    const std::string typed = GetDlgItemText(this, IDC_SHARE_PASSWORD);
    if (typed != GetDlgItemText(this, IDC_SHARE_PASSWORD_AGAIN)) {
        ShowMismatch(this);
        return;
    }
    name = GetDlgItemText(this, IDC_SHARE_NAME);
    pageTitle = GetDlgItemText(this, IDC_SHARE_PAGE_TITLE);
    if (typed != kPasswordPlaceholder)
        password = typed;
    recursive = ButtonChecked(this, IDC_SHARE_RECURSIVE);
    fullResolution = ButtonChecked(this, IDC_SHARE_FULL_RESOLUTION);
    EndDialog(IDOK);
}

int RunSharePropertiesDialog(SharePropertiesRequest& request)
{
    CPhotoServerSharesChildPropertiesDlg dialog(request.parent);
    dialog.name = request.name;
    dialog.location = request.location;
    dialog.pageTitle = request.pageTitle;
    dialog.password = request.password;
    dialog.recursive = request.recursive;
    dialog.fullResolution = request.fullResolution;
    const int result = dialog.DoModal();
    if (result != IDOK)
        return result;
    request.name = dialog.name;
    request.pageTitle = dialog.pageTitle;
    request.password = dialog.password;
    request.recursive = dialog.recursive;
    request.fullResolution = dialog.fullResolution;
    return IDOK;
}

CPhotoServerSharesPropOnlyDlg::CPhotoServerSharesPropOnlyDlg(QWidget* parent, const std::string& name)
    : DialogBase(parent), name(name), pageTitle(name)
{
    LoadTemplate(SharingInstance(), IDD_SHARE_PANEL);
}

BOOL CPhotoServerSharesPropOnlyDlg::OnInitDialog()
{
    SetDlgItemText(this, IDC_SHARE_NAME, name.c_str());
    SetDlgItemText(this, IDC_SHARE_PAGE_TITLE, pageTitle.c_str());
    SetCheck(this, IDC_SHARE_RECURSIVE, recursive);
    SetCheck(this, IDC_SHARE_FULL_RESOLUTION, fullResolution);
    ConnectButtons();
    return TRUE;
}

void CPhotoServerSharesPropOnlyDlg::UpdateData()
{
    name = GetDlgItemText(this, IDC_SHARE_NAME);
    pageTitle = GetDlgItemText(this, IDC_SHARE_PAGE_TITLE);
    recursive = ButtonChecked(this, IDC_SHARE_RECURSIVE);
    fullResolution = ButtonChecked(this, IDC_SHARE_FULL_RESOLUTION);
}

bool CPhotoServerSharesPropOnlyDlg::OnCommand(UINT id)
{
    if (id != IDC_SHARE_SET_PASSWORD)
        return DialogBase::OnCommand(id);
    COptionsPhotoServerWebserverSetpassDlg dialog(this);
    dialog.password = password;
    if (dialog.DoModal() == IDOK)
        password = dialog.password;
    return true;
}

COptionsPhotoServerWebserverSetpassDlg::COptionsPhotoServerWebserverSetpassDlg(QWidget* parent) : DialogBase(parent)
{
    LoadTemplate(SharingInstance(), IDD_SHARE_SET_PASSWORD);
}

BOOL COptionsPhotoServerWebserverSetpassDlg::OnInitDialog()
{
    LimitText(this, IDC_SETPASS_NEW, CPhotoServerSharesChildPropertiesDlg::kMaxPassword);
    LimitText(this, IDC_SETPASS_AGAIN, CPhotoServerSharesChildPropertiesDlg::kMaxPassword);
    SetDlgItemText(this, IDC_SETPASS_NEW, password.c_str());
    SetDlgItemText(this, IDC_SETPASS_AGAIN, password.c_str());
    return TRUE;
}

void COptionsPhotoServerWebserverSetpassDlg::OnOK()
{
    const std::string typed = GetDlgItemText(this, IDC_SETPASS_NEW);
    if (typed != GetDlgItemText(this, IDC_SETPASS_AGAIN)) {
        // Unlike the share properties, the server's password dialog has its text in the table.
        ResourceMessageBox(SharingInstance(), IDS_SHARE_PASSWORDS_DIFFER, MB_OK | MB_ICONEXCLAMATION,
                           WindowHandle(this));
        return;
    }
    // The registration service takes letters and digits only; an empty entry is allowed.
    if (!IsValidAccountPassword(typed)) {
        ResourceMessageBox(SharingInstance(), IDS_SHARE_PASSWORD_CHARACTERS, MB_OK | MB_ICONEXCLAMATION,
                           WindowHandle(this));
        return;
    }
    password = typed;
    EndDialog(IDOK);
}
