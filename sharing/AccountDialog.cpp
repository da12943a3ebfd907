#include "sharing/AccountDialog.h"

#include "sharing/AccountWizard.h"
#include "sharing/PhotoServerPostDlg.h"
#include "sharing/Registration.h"
#include "sharing/ShareDialogs.h"
#include "sharing/SharingResources.h"

#include <QComboBox>

UINT AccountChangeMessage(int status)
{
    switch (status) {
    case 0: return 0;
    case 100: return IDS_SHARE_CANNOT_CONNECT;
    case 101: return IDS_SHARE_CANNOT_UPDATE;
    case 102: return IDS_SHARE_CANNOT_CREATE;
    case 103: return IDS_SHARE_SITE_TAKEN;
    case 105:
    case 107: return IDS_SHARE_BAD_PASSWORD;
    case 106: return IDS_SHARE_BAD_SITE_NAME;
    case 108: return IDS_SHARE_NO_ACCOUNT;
    case 109: return IDS_SHARE_ACCOUNT_EMAIL_INVALID;
    default: return IDS_SHARE_GENERAL_ERROR;
    }
}

COptionsPhotoServerDNS::COptionsPhotoServerDNS(const PhotoServerDnsRecord& record, QWidget* parent)
    : DialogBase(parent), record(record), newPassword_(record.password)
{
    LoadTemplate(SharingInstance(), IDD_ACCOUNT);
}

BOOL COptionsPhotoServerDNS::OnInitDialog()
{
    SetDlgItemText(this, IDC_ACCOUNT_SITE, record.name.c_str());
    SetDlgItemText(this, IDC_ACCOUNT_EMAIL, record.email.c_str());
    auto* list = qobject_cast<QComboBox*>(Item(IDC_ACCOUNT_DOMAIN_LIST));
    if (domains.size() == 1) {
        SetDlgItemText(this, IDC_ACCOUNT_DOMAIN_EDIT, domains[0].c_str());
        if (QWidget* edit = Item(IDC_ACCOUNT_DOMAIN_EDIT))
            edit->show();
    } else if (list && !domains.empty()) {
        for (const std::string& domain : domains)
            list->addItem(QString::fromStdString(domain));
        list->show();
        list->setEnabled(true);
        const int found = record.domain.empty()
                              ? -1
                              : list->findText(QString::fromStdString(record.domain), Qt::MatchStartsWith);
        list->setCurrentIndex(found);
    }
    return TRUE;
}

std::string COptionsPhotoServerDNS::ChosenDomain()
{
    if (domains.size() == 1)
        return GetDlgItemText(this, IDC_ACCOUNT_DOMAIN_EDIT);
    auto* list = qobject_cast<QComboBox*>(Item(IDC_ACCOUNT_DOMAIN_LIST));
    return list && list->currentIndex() >= 0 ? list->currentText().toStdString() : std::string();
}

void COptionsPhotoServerDNS::Message(UINT text)
{
    ResourceMessageBox(SharingInstance(), text, MB_OK | MB_ICONEXCLAMATION, WindowHandle(this));
}

UINT COptionsPhotoServerDNS::CheckEntries(const std::string& site, const std::string& domain,
                                          const std::string& email) const
{
    if (site.empty())
        return IDS_SHARE_ENTER_SITE;
    if (domain.empty())
        return IDS_SHARE_CHOOSE_DOMAIN;
    if (email.empty())
        return IDS_SHARE_ENTER_EMAIL;
    if (newPassword_.empty())
        return IDS_SHARE_ENTER_YOUR_PASSWORD;
    if (!IsValidSiteName(site))
        return IDS_SHARE_SITE_CHARACTERS;
    if (!IsValidEmailAddress(email))
        return IDS_SHARE_EMAIL_INVALID;
    return 0;
}

void COptionsPhotoServerDNS::OnOK()
{
    const std::string site = GetDlgItemText(this, IDC_ACCOUNT_SITE);
    const std::string email = GetDlgItemText(this, IDC_ACCOUNT_EMAIL);
    const std::string domain = ChosenDomain();
    if (site == record.name && domain == record.domain && email == record.email && newPassword_ == record.password) {
        EndDialog(IDOK);
        return;
    }
    if (const UINT refusal = CheckEntries(site, domain, email)) {
        Message(refusal);
        return;
    }
    if (SendChange(site, domain, email))
        EndDialog(IDOK);
}

// The form goes over the service's secured address with every value encoded.
bool COptionsPhotoServerDNS::SendChange(const std::string& site, const std::string& domain, const std::string& email)
{
    CPhotoServerPostDlg post(this);
    post.url = RegistrationUrl(record.server, "/modifysite.php");
    post.formBody = EncodeForm({{"kOldSite", record.name},
                                {"kOldDomainName", record.domain},
                                {"kOldPassword", record.password},
                                {"kNewSite", site},
                                {"kNewDomain", domain},
                                {"knewPassword", newPassword_},
                                {"kNewEmail", email}});
    if (post.url.empty() || post.DoModal() != IDOK) {
        Message(IDS_SHARE_UNREACHABLE);
        return false;
    }
    RegistrationReply reply;
    if (!ParseRegistrationReply(post.answer, reply)) {
        Message(IDS_SHARE_GENERAL_ERROR);
        return false;
    }
    if (const UINT refusal = AccountChangeMessage(reply.status)) {
        Message(refusal);
        return false;
    }
    record.name = site;
    record.domain = domain;
    record.password = newPassword_;
    record.email = email;
    return true;
}

bool COptionsPhotoServerDNS::OnCommand(UINT id)
{
    if (id == IDC_ACCOUNT_SET_PASSWORD) {
        COptionsPhotoServerWebserverSetpassDlg dialog(this);
        dialog.password = newPassword_;
        if (dialog.DoModal() == IDOK)
            newPassword_ = dialog.password;
        return true;
    }
    if (id == IDC_ACCOUNT_CHANGE) {
        CPhotoServerDNSWizard wizard(record, IDS_DNS_WIZARD_CAPTION, this, 0);
        if (wizard.DoModal() == ID_WIZFINISH) {
            record = wizard.record;
            EndDialog(IDOK);
        }
        return true;
    }
    return DialogBase::OnCommand(id);
}
